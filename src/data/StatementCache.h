#pragma once
#include "data/ParsedSql.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The columns of a result as the pages read them: names, declared kinds, and the columns that
// carry no plain name, which the old database called expr1000, expr1001, ... in column order.
struct TResultColumns
{
    QStringList fields;
    std::vector<QMetaType> types;
    std::vector<int> exprColumns;
};

// The columns of a statement that has run its first step (`hasRow`: it found a row). A column
// without a declared type takes the kind of its value in the first row, which may differ next
// time: `allDeclared` tells whether the description holds for every run.
TResultColumns DescribeColumns(sqlite3_stmt* statement, bool hasRow, bool& allDeclared);

// One statement text of democnn: its parse, its compiled statement while the connection is open,
// and the columns of its result once they are known for every run.
struct TStatement
{
    QString sql;
    TParsedSql parsed;
    sqlite3_stmt* compiled = nullptr;
    std::optional<TResultColumns> columns;
};

// The statements of democnn by their text, each parsed and compiled once: the program runs a
// few dozen texts over and over, a save some twenty of them.
namespace StatementCache {

// The statement of `sql`, parsed; it is compiled when it first runs.
std::shared_ptr<TStatement> Find(const QString& sql);
// The statement compiled on `connection`. Throws TDbError.
sqlite3_stmt* Compiled(const std::shared_ptr<TStatement>& statement, sqlite3* connection);
// Lets every compiled statement go: before the connection closes, since a statement left
// compiled would keep it open.
void Release();

} // namespace StatementCache
