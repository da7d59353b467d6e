/*
 * Collects one row's values for a cached insert statement and runs it. Text, Utf8, Date, Real,
 * Integer and Null each append one value in parameter order, text bytes going into one shared
 * buffer. Run checks that the count matches the parameters, binds each value by position, steps
 * once, and clears the values for the next row.
 */
#include "data/RowInsert.h"

#include "data/Binding.h"
#include "data/DatabaseError.h"
#include "data/DemocnnHandle.h"
#include "data/LockWait.h"
#include "data/dbware.h"

#include <sqlite3.h>


TRowInsert::TRowInsert(const QString& sql) : m_statement(StatementCache::Find(sql))
{
    m_values.reserve(size_t(Params().size()));
}

void TRowInsert::Text(QStringView text)
{
    // The encoder's worst-case room is reserved first; Written then trims the buffer to the bytes
    // actually produced.
    char* const at = TextRoom(m_toUtf8.requiredSpace(text.size()));
    Written(m_toUtf8.appendToBuffer(at, text) - at);
}

void TRowInsert::Utf8(QByteArrayView utf8)
{
    char* const at = TextRoom(utf8.size());
    std::copy(utf8.begin(), utf8.end(), at);
    Written(utf8.size());
}

char* TRowInsert::TextRoom(qsizetype room)
{
    TValue& value = m_values.emplace_back();
    value.kind = TValue::Kind::Text;
    value.at = m_texts.size();
    // An offset is stored rather than a pointer, since resizing may move the buffer; the returned
    // pointer is good only until the next value is added.
    m_texts.resize(m_texts.size() + size_t(room));
    return m_texts.data() + value.at;
}

void TRowInsert::Written(qsizetype count)
{
    TValue& value = m_values.back();
    value.size = size_t(count);
    m_texts.resize(value.at + value.size);
}

void TRowInsert::Real(double value)
{
    TValue& v = m_values.emplace_back();
    v.kind = TValue::Kind::Real;
    v.real = value;
}

void TRowInsert::Integer(qint64 value)
{
    TValue& v = m_values.emplace_back();
    v.kind = TValue::Kind::Integer;
    v.integer = value;
}

void TRowInsert::Date(const QDate& date)
{
    if (!date.isValid())
        return Null();
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    // A year outside 1 to 9999 is formatted by Qt instead of being written in the fixed
    // DateTextBytes form.
    if (y < 1 || y > 9999)
        return Text(date.toString(QStringLiteral("yyyy-MM-dd")));
    PutDateText(y, m, d, TextRoom(DateTextBytes));
    Written(DateTextBytes);
}

void TRowInsert::Null() { m_values.emplace_back(); }

void TRowInsert::Run()
{
    // Held for the run: a statement let go by the cache meanwhile stays alive.
    const std::shared_ptr<TStatement> statement = m_statement;
    // TNextRow empties the values on every way out, the throws below included, so a failed row's
    // values never reach the next row.
    struct TNextRow
    {
        TRowInsert& insert;
        ~TNextRow()
        {
            insert.m_values.clear();
            insert.m_texts.clear();
        }
    } nextRow{*this};
    if (qsizetype(m_values.size()) != Params().size())
        throw TDbError(QStringLiteral("%1 values for the %2 parameters of %3")
                           .arg(m_values.size())
                           .arg(Params().size())
                           .arg(statement->sql)
                           .toStdString());
    sqlite3_stmt* compiled = statement->compiled ? statement->compiled : StatementCache::Compiled(statement, DemocnnHandle());
    int rc = SQLITE_OK;
    for (size_t i = 0; i < m_values.size() && rc == SQLITE_OK; ++i) {
        const TValue& v = m_values[i];
        const int position = int(i) + 1;
        switch (v.kind) {
        case TValue::Kind::Null:
            rc = sqlite3_bind_null(compiled, position);
            break;
        case TValue::Kind::Text:
            // SQLITE_STATIC binds straight into m_texts, so the buffer must stay untouched until
            // EndRun; TNextRow clears it only after that, on leaving Run. An empty text binds ""
            // and so is stored as empty text, not as Null.
            rc = sqlite3_bind_text(compiled, position, v.size ? m_texts.data() + v.at : "", int(v.size), SQLITE_STATIC);
            break;
        case TValue::Kind::Real:
            rc = sqlite3_bind_double(compiled, position, v.real);
            break;
        case TValue::Kind::Integer:
            rc = sqlite3_bind_int64(compiled, position, v.integer);
            break;
        }
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(compiled);
        // SQLITE_ROW also counts as success, since only one step is taken.
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            TLockWait::Passed();
    }
    const bool failed = rc != SQLITE_DONE && rc != SQLITE_ROW;
    // The message is read before EndRun acts on the statement, so it describes this failure.
    const std::string error = failed ? SqliteErrorText(sqlite3_db_handle(compiled)) : std::string();
    EndRun(compiled);
    if (failed)
        throw TDbError(error);
}
