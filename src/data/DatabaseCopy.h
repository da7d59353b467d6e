#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryFile;

// Copies of the database file taken and put back through SQLite, never byte by byte: another
// program may be writing meanwhile, and a journal beside a file belongs to that file only.
namespace lanhe {

// Copies the database `source` into the database file `target` as one transaction of `target`:
// a snapshot of `source` (its writers wait until the copy is done), and `target` holds either
// its old database or the whole copy, even after a crash part-way. Waits for other programs'
// locks as the data module does. Throws TDbError.
void CopyDatabase(const QString& source, const QString& target);

// The file a database file `target` is written into until it is complete and renamed:
// "~<name of target>.复制中.XXXXXX" beside it, a name no office gives its own files, created
// owner-only and closed. Its folder is first listed in CopyFolders(), so that a copy cut off
// there by the end of the program is found by a later start. Null when it cannot be created.
std::unique_ptr<QTemporaryFile> UnfinishedCopy(const QString& target);

// A snapshot of the database `live` as the file `target`: copied into an UnfinishedCopy beside
// it, given this program's journal mode, checked with quick_check, then renamed over `target`.
// False when any step fails; `target` is then exactly as it was and no temporary file or journal
// is left.
bool SnapshotDatabase(const QString& live, const QString& target);

// Every folder an unfinished copy was written into from this program folder (the list
// "lanhe.copies" in the program folder), whatever the backup and exit-copy folders are now.
// A line counts only as the program wrote it: an absolute folder path with the check of its
// name; a line added or changed by hand is passed over.
QStringList CopyFolders();

// What a file offered for a restore is.
enum class TRestoreSource { Fits, Damaged, WrongShape, NoOperator };
// A restore source fits when it is a sound database (quick_check) in UTF-8, has every table of
// this system as a table (not a view) with every column, keys `iid` that can be keys (whole
// numbers, none twice; a table made without the key may hold Nulls there), and at least one
// operator to log in with.
TRestoreSource CheckRestoreSource(const QString& path);

// Replaces the data of the database `live` by that of the fitting `source`, brought into this
// program's shape whatever the source's: its rows are copied into a database made afresh with
// this program's tables, keys, indexes and journal mode beside `live` (an UnfinishedCopy), which
// then replaces the data of `live` through CopyDatabase. Rows keep their keys; a row without one
// gets the next after all the others, in the order of the source. Throws TDbError; `live` is
// then as it was.
void RestoreDatabase(const QString& source, const QString& live);

// Removes the unfinished copies this program leaves behind when it is stopped mid-copy (names
// "~<database name>.复制中.XXXXXX" and the journals beside them) from `folders`, once they are
// older than a day; a copy under way in another instance is younger. Only plain files of that
// name are removed, never a link, and only in folders given by an absolute path.
void RemoveStaleCopies(const QStringList& folders, const QDateTime& now);

} // namespace lanhe
