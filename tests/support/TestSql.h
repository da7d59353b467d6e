#pragma once
#include <QString>

// Runs one statement on the open database; a statement that fails stops the test program,
// so a broken fixture never passes as an empty table.
void ExecSql(const QString& sql);
