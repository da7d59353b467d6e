#pragma once
#include <QString>
#include <QStringList>

// Runs one statement on the open database; a statement that fails stops the test program,
// so a broken fixture never passes as an empty table.
void ExecSql(const QString& sql);

// The rows of a query on the open database as "a|b|c" texts, Nulls as "<null>"; a statement
// that fails stops the test program.
QStringList SqlRows(const QString& sql);
