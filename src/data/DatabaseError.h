#pragma once
#include <QString>
#include <stdexcept>
#include <string>

struct sqlite3;

// A failing statement or connection: ends the action that ran it; its text is shown to the user.
struct TDbError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The text an operator reads when the database fails: for the common causes (another counter
// holding the file, a full disk, a read-only or damaged file, a missing table or column, a
// connection that is not open) what happened in Chinese, with the driver's own text after it in
// brackets for whoever looks into it; any other failure as the driver words it.
// `resultCode` is SQLite's result code of the failure.
std::string DatabaseErrorText(int resultCode, const QString& driverText);

// Not a result code of SQLite's: the data module's connection is closed.
inline constexpr int NotOpenResult = -1;

// The text of the connection's last failure, as DatabaseErrorText words it.
std::string SqliteErrorText(sqlite3* connection);
