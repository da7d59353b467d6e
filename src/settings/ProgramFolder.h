#pragma once
#include <QString>

// The program folder holds the database, the INI file, report/ and backup/.
// It is the executable's folder unless pointed elsewhere (each test uses its own).
namespace lanhe {

// Absolute path with a closing '/'.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// Full path of the running executable; the INI file is named after it.
QString ExecutablePath();
void SetExecutablePath(const QString& path);

} // namespace lanhe
