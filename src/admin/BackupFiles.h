#pragma once
#include <QString>

// File work behind backup and restore of the database, kept apart from the dialog.
namespace lanhe {

// True when both texts name the same file or folder: blanks around them, letter case and a
// closing separator do not count; relative paths are taken from the working folder and links
// are followed where the path exists.
bool SameFilePath(const QString& a, const QString& b);

// Whether a folder chosen for backups can take files.
enum class TFolderWrite { Writable, ReadOnlyMedia, NotWritable };
// Read-only media are known from the volume; otherwise a folder "data" is made in `folder`
// and removed again. A "data" that is there already is left alone and counts as writable.
TFolderWrite CheckFolderWritable(const QString& folder, bool readOnlyMedia);

} // namespace lanhe
