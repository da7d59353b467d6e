/*
 * Turns the QVariant values of a statement's slots into SQLite parameter bindings. BindValues
 * first builds a TTextBlock sized for every text and date of the run, then binds each slot in turn
 * at positions 1, 2, .... Texts, and dates with four-digit years, are written into that block and
 * bound without a copy, so the block must outlive the run. Times, other kinds of value and
 * out-of-range dates are bound as copies that SQLite makes. StoredForm applies the same
 * conversions to a single value, so fetched values can be compared with given ones.
 */
#include "data/Binding.h"

#include "data/DatabaseError.h"
#include "data/ParsedSql.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QStringEncoder>
#include <QTime>

#include <algorithm>
#include <iterator>

#include <sqlite3.h>

namespace {

// The texts of one run, written as UTF-8 one after the other into one block and bound in place:
// a save binds some two hundred texts, and a buffer of their own for each, copied again by
// SQLite, cost it a tenth of its time. The block has room for every text and date of the run.
class TTextBlock
{
public:
    // The room is counted per slot, not per value: a value named by two slots is written twice,
    // once for each position.
    TTextBlock(QByteArray& block, const TParsedSql& parsed, const std::vector<QVariant>& slotValues)
    {
        qsizetype room = 0;
        for (const int slot : parsed.slot)
            room += RoomFor(slotValues[size_t(slot)]);
        // Pointers into the block are handed to SQLite, so the block must not be resized or freed
        // until EndRun.
        block.resize(room);
        m_out = block.data();
    }

    int BindText(sqlite3_stmt* statement, int position, QStringView text)
    {
        char* const at = m_out;
        // appendToBuffer returns the end of what it wrote, so the bound length is exactly the
        // bytes written.
        m_out = m_toUtf8.appendToBuffer(m_out, text);
        return sqlite3_bind_text(statement, position, at, int(m_out - at), SQLITE_STATIC);
    }

    // A date as the database keeps it, "yyyy-MM-dd", of the years 1 to 9999.
    int BindDate(sqlite3_stmt* statement, int position, int y, int m, int d)
    {
        char* const at = m_out;
        // Writes exactly DateTextBytes bytes with no terminator, so the length is passed
        // explicitly.
        PutDateText(y, m, d, at);
        m_out += DateTextBytes;
        return sqlite3_bind_text(statement, position, at, DateTextBytes, SQLITE_STATIC);
    }

private:
    QStringEncoder m_toUtf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    char* m_out = nullptr;

    qsizetype RoomFor(const QVariant& value)
    {
        switch (value.typeId()) {
        case QMetaType::QString:
            // requiredSpace gives the most bytes that this many UTF-16 units can take as UTF-8, so
            // the block never falls short.
            return m_toUtf8.requiredSpace(static_cast<const QString*>(value.constData())->size());
        case QMetaType::QDate:
            return DateTextBytes;
        default:
            // Other kinds are bound as numbers, as Null, or as SQLite's own copies, and take no
            // room in the block.
            return 0;
        }
    }
};

// A text other than a given one (a time, a value of another kind as text): bound as a copy.
int BindOwnText(sqlite3_stmt* statement, int position, const QString& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so the temporary array
    // may go right after.
    const QByteArray utf8 = QStringEncoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless)(text);
    return sqlite3_bind_text(statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// PutDateText writes only four year digits; for a year of 12345, y / 1000 is 12, which is no
// digit.
bool HasFourDigitYear(const QDate& date) { return date.year() >= 1 && date.year() <= 9999; }

QString DateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

int BindOne(sqlite3_stmt* statement, int position, const QVariant& value, TTextBlock& texts)
{
    if (!value.isValid())
        return sqlite3_bind_null(statement, position);
    switch (value.typeId()) {
    case QMetaType::QString: {
        const auto* text = static_cast<const QString*>(value.constData());
        // An empty or null text binds as "", never Null, and takes no room in the block.
        if (text->isEmpty())
            return sqlite3_bind_text(statement, position, "", 0, SQLITE_STATIC);
        return texts.BindText(statement, position, *text);
    }
    case QMetaType::QDate: {
        const auto* date = static_cast<const QDate*>(value.constData());
        if (!date->isValid())
            return sqlite3_bind_null(statement, position);
        // Years outside 1..9999 go through QDate::toString and are bound as a copy.
        if (!HasFourDigitYear(*date))
            return BindOwnText(statement, position, DateText(*date));
        int y = 0, m = 0, d = 0;
        date->getDate(&y, &m, &d);
        return texts.BindDate(statement, position, y, m, d);
    }
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, position, value.toBool() ? 1 : 0);
    default:
        break;
    }
    // Texts, dates and yes/no values are handled above this check, so a null QString still binds
    // "" rather than Null.
    if (value.isNull())
        return sqlite3_bind_null(statement, position);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        if (bytes->isNull())
            return sqlite3_bind_null(statement, position);
        return sqlite3_bind_blob(statement, position, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
        return sqlite3_bind_int(statement, position, *static_cast<const int*>(value.constData()));
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, *static_cast<const double*>(value.constData()));
    // An unsigned value may exceed int's range (4000000000, for example), so it is bound as a
    // 64-bit integer.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, position, value.toLongLong());
    case QMetaType::QTime:
        if (value.toTime().isNull())
            return sqlite3_bind_null(statement, position);
        return BindOwnText(statement, position, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    case QMetaType::QDateTime:
        if (value.toDateTime().isNull())
            return sqlite3_bind_null(statement, position);
        return BindOwnText(statement, position, value.toDateTime().toString(Qt::ISODateWithMs));
    default:
        return BindOwnText(statement, position, value.toString());
    }
}

} // namespace

void PutDateText(int y, int m, int d, char* out)
{
    // For 2024, 3 and 5 this gives "2024-03-05": each part is padded with zeros to its width.
    const char text[DateTextBytes] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10), '-',
                                      char('0' + m / 10),   char('0' + m % 10),       '-',
                                      char('0' + d / 10),   char('0' + d % 10)};
    std::copy(std::begin(text), std::end(text), out);
}

void BindValues(sqlite3_stmt* statement, const TParsedSql& parsed, const std::vector<QVariant>& slotValues, QByteArray& block)
{
    TTextBlock texts(block, parsed, slotValues);
    // SQLite counts its parameters from 1; parsed.slot[i] is the index in slotValues of the value
    // for position i + 1.
    for (size_t i = 0; i < parsed.slot.size(); ++i) {
        if (BindOne(statement, int(i) + 1, slotValues[size_t(parsed.slot[i])], texts) != SQLITE_OK) {
            // The message is read before the bindings are cleared, and clearing drops any pointers
            // into the block before the throw.
            const std::string error = SqliteErrorText(sqlite3_db_handle(statement));
            sqlite3_clear_bindings(statement);
            throw TDbError(error);
        }
    }
}

void EndRun(sqlite3_stmt* statement)
{
    // The reset ends any step in progress, and clearing the bindings releases the pointers into
    // the caller's block.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

QVariant StoredForm(const QVariant& value)
{
    if (!value.isValid())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        // A null text is stored as "", matching what BindOne binds for it.
        return text.isNull() ? QVariant(QString("")) : QVariant(text);
    }
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(DateText(value.toDate())) : QVariant();
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    default:
        // All other values keep their own form, and a null one becomes an invalid QVariant, as
        // Null is fetched.
        return value.isNull() ? QVariant() : value;
    }
}
