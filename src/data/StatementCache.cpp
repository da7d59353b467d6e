#include "data/StatementCache.h"

#include "data/DatabaseError.h"

#include <QHash>

#include <sqlite3.h>

namespace {

// Beyond this many different texts the kept ones are let go and gathered afresh.
constexpr qsizetype KeptStatements = 256;

// Every statement compiled on democnn is here, so Release reaches it.
QHash<QString, std::shared_ptr<TStatement>>& Kept()
{
    static QHash<QString, std::shared_ptr<TStatement>> kept;
    return kept;
}

// The kind the database driver gives a column by its declared type.
QMetaType DeclaredType(const QString& declared)
{
    if (declared == u"integer" || declared == u"int")
        return QMetaType::fromType<int>();
    if (declared == u"double" || declared == u"float" || declared == u"real" || declared.startsWith(u"numeric"))
        return QMetaType::fromType<double>();
    if (declared == u"blob")
        return QMetaType::fromType<QByteArray>();
    if (declared == u"boolean" || declared == u"bool")
        return QMetaType::fromType<bool>();
    return QMetaType::fromType<QString>();
}

// The kind the database driver gives a column without a declared type: by its value.
QMetaType ValueType(int sqliteType)
{
    switch (sqliteType) {
    case SQLITE_INTEGER:
        return QMetaType::fromType<int>();
    case SQLITE_FLOAT:
        return QMetaType::fromType<double>();
    case SQLITE_BLOB:
        return QMetaType::fromType<QByteArray>();
    case SQLITE_TEXT:
        return QMetaType::fromType<QString>();
    default:
        return QMetaType();
    }
}

// A result column that carries a plain name; anything else is an unnamed expression.
bool IsPlainName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const bool first = i == 0;
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        const bool plain = QChar::isLetter(c) || c == u'_' || (!first && QChar::isNumber(c));
        if (!plain)
            return false;
    }
    return true;
}

} // namespace

TResultColumns DescribeColumns(sqlite3_stmt* statement, bool hasRow, bool& allDeclared)
{
    TResultColumns out;
    allDeclared = true;
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) {
        out.fields.append(QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(statement, c))).remove(u'"'));
        const auto* declared = static_cast<const char16_t*>(sqlite3_column_decltype16(statement, c));
        if (declared && *declared) {
            out.types.push_back(DeclaredType(QString::fromUtf16(declared).toLower()));
        } else {
            allDeclared = false;
            out.types.push_back(ValueType(hasRow ? sqlite3_column_type(statement, c) : SQLITE_NULL));
        }
        if (!IsPlainName(out.fields.last()))
            out.exprColumns.push_back(c);
    }
    return out;
}

namespace StatementCache {

std::shared_ptr<TStatement> Find(const QString& sql)
{
    QHash<QString, std::shared_ptr<TStatement>>& kept = Kept();
    if (const auto it = kept.constFind(sql); it != kept.constEnd())
        return *it;
    if (kept.size() >= KeptStatements)
        Release();
    auto statement = std::make_shared<TStatement>();
    statement->sql = sql;
    statement->parsed = ParseSql(sql);
    kept.insert(sql, statement);
    return statement;
}

sqlite3_stmt* Compiled(const std::shared_ptr<TStatement>& held, sqlite3* connection)
{
    if (held->compiled)
        return held->compiled;
    // A statement let go while a query held it is compiled as the kept one of its text, so that
    // Release finds every compiled statement.
    std::shared_ptr<TStatement>& statement = Kept()[held->sql];
    if (!statement)
        statement = held;
    if (statement->compiled)
        return statement->compiled;
    const QString& text = statement->parsed.text;
    sqlite3_stmt* compiled = nullptr;
    const void* tail = nullptr;
    if (sqlite3_prepare16_v2(connection, text.utf16(), int(text.size() * sizeof(char16_t)), &compiled, &tail) != SQLITE_OK) {
        const std::string error = SqliteErrorText(connection);
        sqlite3_finalize(compiled);
        throw TDbError(error);
    }
    if (!compiled)
        throw TDbError("The statement is empty");
    const qsizetype used = static_cast<const char16_t*>(tail) - reinterpret_cast<const char16_t*>(text.utf16());
    if (!QStringView(text).sliced(used).trimmed().isEmpty()) {
        sqlite3_finalize(compiled);
        throw TDbError("Unable to execute multiple statements at a time");
    }
    statement->compiled = compiled;
    return compiled;
}

void Release()
{
    QHash<QString, std::shared_ptr<TStatement>>& kept = Kept();
    for (const std::shared_ptr<TStatement>& statement : std::as_const(kept)) {
        sqlite3_finalize(statement->compiled);
        statement->compiled = nullptr;
        // The next connection may find other columns in the file.
        statement->columns.reset();
    }
    kept.clear();
}

} // namespace StatementCache
