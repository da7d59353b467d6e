#pragma once
#include <QString>

// The program folder holds the database, the INI file, lanhe.conf, report/, 导入模板/ and backup/.
// It is the executable's folder unless pointed elsewhere: by the environment variable
// LANHE_PROGRAM_FOLDER at start (scripts/start.sh), or by each test to its own.
namespace lanhe {

// Absolute path with a closing '/'.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// Takes the program folder from LANHE_PROGRAM_FOLDER when that is set.
void TakeProgramFolderFromEnvironment();

// Puts every file of the shipped folder (lanhe.conf, the report templates, the import template)
// into the program folder `folder` where that file is missing, making the folders it needs. A
// file the office has there, changed or not, is left as it is. Returns the files put in place,
// relative to `folder`; throws std::runtime_error naming the file that could not be put there.
QStringList PutShippedFiles(const QString& shipped, const QString& folder);

// Full path of the running executable; the INI file is named after it.
QString ExecutablePath();
void SetExecutablePath(const QString& path);

} // namespace lanhe
