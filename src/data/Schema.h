#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace lanhe {

// Creates the twelve tables, their indexes and the administrator operator in an empty
// database file; used by the setup step and by tests. Throws TDbError.
void CreateSchema(QSqlDatabase db);

// Creates the indexes a database made by an older version lacks; one that has them all is not
// written to. Throws TDbError.
void CreateMissingIndexes(QSqlDatabase db);

// Gives the connection its own print tables (tb_fhzb, x_tzdyb, x_cbmxb) and summary table
// (x_tjlsb): temporary tables with the columns of the stored ones, which they shadow, since an
// unqualified name finds the temporary table first. A print or summary fills its table and reads
// it back; with two or three counters on one file each then reads what it filled itself, whatever
// the others fill meanwhile. They are kept in memory, and start with the rows of the stored
// tables: the last finished print that any counter kept there (KeepConnectionTable).
// Throws TDbError.
void CreateConnectionTables(QSqlDatabase db);

// Stores the rows of the data module's own table `table` (one of those four) in the stored table
// it shadows, in one transaction, so that the next run, and this one after the connection is
// opened again, shows the last finished print or summary. False when that cannot be written
// (another counter holding the file too long, a full disk): the stored table then keeps the
// rows it had.
bool KeepConnectionTable(const QString& table);

// The statements creating the twelve tables with their keys, and those creating their indexes.
QStringList CreateTableStatements();
QStringList CreateIndexStatements();

// The twelve tables of this system's database; a file without them is not one of ours.
QStringList TableNames();
// The columns of one of those tables, as created; empty for a name that is none of them.
QStringList TableColumns(const QString& table);

// Creates the database file with the schema when none exists; never touches an existing one.
// Returns true when it created the file. The file is readable and writable by its owner only.
bool CreateDatabaseIfMissing(const QString& path);

// libsodium crypto_pwhash_str hash of a password, and its check.
QString HashPassword(const QString& password);
bool VerifyPassword(const QString& storedHash, const QString& password);

} // namespace lanhe
