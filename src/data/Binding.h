#pragma once
#include <QVariant>
#include <vector>

struct sqlite3_stmt;
struct TParsedSql;

// Binds the values given for a statement's names to its positions, as the database driver binds
// them, so the same types reach the file: text stays text (an empty text is "", never Null) and
// goes in as UTF-8, the database's own encoding; a date becomes "yyyy-MM-dd", yes/no 0/1, an
// invalid or null value Null. `slotValues` holds one value per slot of `parsed`. The texts and
// dates are written into `block` and bound in place: it must stay until the run ends. Throws
// TDbError.
void BindValues(sqlite3_stmt* statement, const TParsedSql& parsed, const std::vector<QVariant>& slotValues, QByteArray& block);

// Ends a run of the statement: nothing of it stays in progress on the connection, and no value
// stays bound to it.
void EndRun(sqlite3_stmt* statement);

// A date of the years 1 to 9999 as the database keeps it, "yyyy-MM-dd": DateTextBytes characters
// at `out`.
inline constexpr int DateTextBytes = 10;
void PutDateText(int year, int month, int day, char* out);

// A value as the database keeps it, for comparing fetched values with a given one.
QVariant StoredForm(const QVariant& value);
