#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// Copies of the database file taken and put back through SQLite, never byte by byte: another
// program may be writing meanwhile, and a journal beside a file belongs to that file only.
namespace lanhe {

// Copies the database `source` into the database file `target` as one transaction of `target`:
// a snapshot of `source` (its writers wait until the copy is done), and `target` holds either
// its old database or the whole copy, even after a crash part-way. Waits for other programs'
// locks as the data module does. Throws TDbError.
void CopyDatabase(const QString& source, const QString& target);

// A snapshot of the database `live` as the file `target`: copied into a temporary file beside
// it (owner-only), checked with quick_check, then renamed over `target`. False when any step
// fails; `target` is then exactly as it was and no temporary file or journal is left.
// The folder of `target` is first added to CopyFolders(), so that a copy cut off part-way by
// the end of the program is found there by a later start.
bool SnapshotDatabase(const QString& live, const QString& target);

// Every folder SnapshotDatabase has written into from this program folder (the list
// "lanhe.copies" in the program folder), whatever the backup and exit-copy folders are now.
QStringList CopyFolders();

// What a file offered for a restore is.
enum class TRestoreSource { Fits, Damaged, WrongShape, NoOperator };
// A restore source fits when it is a sound database (quick_check), has every table of this
// system as a table (not a view) with every column, and at least one operator to log in with.
TRestoreSource CheckRestoreSource(const QString& path);

// Removes the temporary copies this program leaves beside database files when it is stopped
// mid-copy (names "<database name>.XXXXXX" and their journals) from `folders`, once they are
// older than a day; a copy under way in another instance is younger.
void RemoveStaleCopies(const QStringList& folders, const QDateTime& now);

} // namespace lanhe
