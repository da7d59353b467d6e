#pragma once
#include <QString>
#include <functional>

// File work behind backup and restore of the database, kept apart from the dialog.
namespace lanhe {

// True when both texts name the same file or folder: blanks around them, letter case and a
// closing separator do not count; relative paths are taken from the working folder and links
// are followed where the path exists.
bool SameFilePath(const QString& a, const QString& b);

// Copies the bytes of `source` into `target` (created or emptied); false on any failure.
// The backup and restore steps take it as a parameter so a failing copy can be staged.
using TFileCopier = std::function<bool(const QString& source, const QString& target)>;
bool CopyFileBytes(const QString& source, const QString& target);

// A check the finished copy must pass before it may replace the target.
using TCopyCheck = std::function<bool(const QString& copy)>;

// Copies `source` to a temporary file beside `target` (readable and writable by its owner
// only), and renames it over `target` only when the copy is complete (same size as the
// source) and passes `check`. On failure the temporary file is removed and `target` is left
// exactly as it was.
bool ReplaceFileWithCopy(const QString& source, const QString& target, const TFileCopier& copier,
                         const TCopyCheck& check = {});

// True when the file opens as a sound SQLite database holding every table of this system.
bool IsSystemDatabaseFile(const QString& path);

// Whether a folder chosen for backups can take files.
enum class TFolderWrite { Writable, ReadOnlyMedia, NotWritable };
// Read-only media are known from the volume; otherwise a folder "data" is made in `folder`
// and removed again. A "data" that is there already is left alone and counts as writable.
TFolderWrite CheckFolderWritable(const QString& folder, bool readOnlyMedia);

} // namespace lanhe
