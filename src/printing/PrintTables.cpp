/*
 * Empties and fills the three print tables and turns numbers into the texts the prints show.
 * BeginPrint sets BatchPrintFlag and deletes the table's rows. The Insert functions then bind a
 * row's values by column name into a statement built on one of the data module's queries, turning
 * numbers bound to text columns into their short text first. The InsertSql functions give the same
 * statements to batch inserters. TFetchedCells reads fetched cells in place where their kind
 * allows, and FixedChars writes fixed decimals with its own rounding.
 */
#include "printing/PrintTables.h"

#include "common/FloatText.h"
#include "data/dbware.h"

#include "data/RowInsert.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace lanhe::printing {

namespace {

// The first three pieces list the columns and the last three the parameters of the same names, so
// a column added to one half must be added to the other at the same position.
const QString BillInsert[] = {
    QStringLiteral("insert into tb_fhzb( djh,yhbh,yhmc,pyzjh,qm1,zm1,qm2,zm2,cjdl1,cjdl2,ss1,ss2,hj1,hj2,dj1,dj2,"
                   "je1,je2,zje,skr,drq,nf,yf,dyf,jedx,dwz,scjy,ssje,bcjy,cbr,ysje  "),
    QStringLiteral(" ,kxnr1,kxlb1,kxje1,kxnr2,kxlb2,kxje2,kxnr3,kxlb3,kxje3,bzsm,mj,dj,wysl,wyje,wybzsm,wymc,gsmc,"
                   "ssqy,sbzsm,dbzsm "),
    QStringLiteral(",qm3,zm3,cjdl3,ss3,hj3,dj3,je3,dbzsm3)"),
    QStringLiteral(" values(:djh,:yhbh,:yhmc,:pyzjh,:qm1,:zm1,:qm2,:zm2,:cjdl1,:cjdl2,:ss1,:ss2,:hj1,:hj2,:dj1,:dj2,"
                   ":je1,:je2,:zje,:skr,:drq,:nf,:yf,:dyf,:jedx,:dwz,:scjy,:ssje,:bcjy,:cbr,:ysje "),
    QStringLiteral(" ,:kxnr1,:kxlb1,:kxje1,:kxnr2,:kxlb2,:kxje2,:kxnr3,:kxlb3,:kxje3,:bzsm,:mj,:dj,:wysl,:wyje,"
                   ":wybzsm,:wymc,:gsmc,:ssqy,:sbzsm,:dbzsm "),
    QStringLiteral(",:qm3,:zm3,:cjdl3,:ss3,:hj3,:dj3,:je3,:dbzsm3)"),
};

// These lists become both the column list and the parameter names of the inserts, so a TRowInsert
// that gives values in order must follow this order.
const QString LedgerColumns = QStringLiteral("dyrq,hh,hm,zm1,qm1,cjdl,shsl,hjsl,dj,je,bzsm,sfsf");
const QString MeterColumns = QStringLiteral("yhbh,yhmc,lxdh,sqcs,bqcs,shsl,hjsl,xmmc,ixh,dysj");

// The text columns of each table; every other column holds numbers or dates.
bool IsTextColumn(TPrintTable table, const QString& column)
{
    static const QStringList billNumbers{QStringLiteral("kxje1"), QStringLiteral("kxje2"), QStringLiteral("kxje3")};
    static const QStringList ledgerTexts{QStringLiteral("hh"), QStringLiteral("hm"), QStringLiteral("bzsm"),
                                         QStringLiteral("sfsf")};
    static const QStringList meterTexts{QStringLiteral("yhbh"), QStringLiteral("yhmc"), QStringLiteral("lxdh"),
                                        QStringLiteral("xmmc"), QStringLiteral("dysj")};
    switch (table) {
    case TPrintTable::Bills:
        // For tb_fhzb every column is text except the three fee amounts; names compare without
        // case, so "KXJE1" is a number too.
        return !billNumbers.contains(column, Qt::CaseInsensitive);
    case TPrintTable::Ledger:
        return ledgerTexts.contains(column, Qt::CaseInsensitive);
    case TPrintTable::MeterSheet:
        return meterTexts.contains(column, Qt::CaseInsensitive);
    }
    return false;
}

// A number bound into a text column would be stored as the database's text of a double.
QVariant ColumnValue(TPrintTable table, const QString& column, const QVariant& value)
{
    if (!IsTextColumn(table, column))
        return value;
    // Only numbers are changed: a double 120.0 bound to the ledger's "hh" becomes "120" and an int
    // 7 becomes "7", while strings, dates and invalid values pass through.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    default:
        return value;
    }
}

void Insert(TQuery& query, TPrintTable table, const TPrintRow& row)
{
    // Values are bound by parameter name, so the hash's order does not matter.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        query.ParamByName(it.key(), ColumnValue(table, it.key(), it.value()));
    query.ExecSQL();
}

// "insert into t(a,b)" and " values(:a,:b) ", the two lines the ledger and the sheets run.
struct TInsertLines
{
    QString insert;
    QString values;

    TInsertLines(const QString& tableName, const QString& columns)
        : insert(QStringLiteral("insert into %1(%2)").arg(tableName, columns))
        , values(QStringLiteral(" values(%1) ").arg(QLatin1Char(':') + QString(columns).replace(QLatin1Char(','), QStringLiteral(",:"))))
    {
    }
};

const TInsertLines& LedgerLine()
{
    // Built once, on the first call, and shared by every later row.
    static const TInsertLines lines(QStringLiteral("x_tzdyb"), LedgerColumns);
    return lines;
}

const TInsertLines& LedgerWithSum()
{
    // jesum comes last, so this statement has thirteen columns and the subtotal line's twelve.
    static const TInsertLines lines(QStringLiteral("x_tzdyb"), LedgerColumns + QStringLiteral(",jesum"));
    return lines;
}

const TInsertLines& MeterSheetLine()
{
    static const TInsertLines lines(QStringLiteral("x_cbmxb"), MeterColumns);
    return lines;
}

// The text is given afresh for every row, so a column missing from the row finds no value
// left from the row before; the query takes its parsed statement back for the same text.
void InsertThroughQins(TPrintTable table, const TInsertLines& lines, const TPrintRow& row)
{
    TQuery& qins = dbhouse->qins;
    // Closing and clearing first keeps the previous row's text from being added to.
    qins.Close();
    qins.ClearSql();
    qins.AddSql(lines.insert);
    qins.AddSql(lines.values);
    Insert(qins, table, row);
}

} // namespace

void BeginPrint(TPrintTable table, bool batch)
{
    // The flag is set before the delete, so it holds even when the delete throws.
    BatchPrintFlag = batch;
    EmptyPrintTable(table);
}

void EmptyPrintTable(TPrintTable table)
{
    // tb_fhzb is emptied through qdel, the two other tables through qup.
    TQuery& query = table == TPrintTable::Bills ? dbhouse->qdel : dbhouse->qup;
    query.Close();
    switch (table) {
    case TPrintTable::Bills:
        query.SetSql(QStringLiteral("delete from tb_fhzb "));
        break;
    case TPrintTable::Ledger:
        query.SetSql(QStringLiteral("delete from x_tzdyb  "));
        break;
    case TPrintTable::MeterSheet:
        query.SetSql(QStringLiteral("delete from x_cbmxb  "));
        break;
    }
    query.ExecSQL();
}

void InsertBillRow(const TPrintRow& row)
{
    TQuery& qin = dbhouse->qin;
    qin.Close();
    qin.ClearSql();
    for (const QString& line : BillInsert)
        qin.AddSql(line);
    Insert(qin, TPrintTable::Bills, row);
}

void InsertLedgerLine(const TPrintRow& row)
{
    // Any "jesum" key, even one holding an invalid QVariant, picks the thirteen-column statement;
    // without the key jesum is not named in the insert at all.
    InsertThroughQins(TPrintTable::Ledger, row.contains(QStringLiteral("jesum")) ? LedgerWithSum() : LedgerLine(), row);
}

void InsertMeterSheetLine(const TPrintRow& row) { InsertThroughQins(TPrintTable::MeterSheet, MeterSheetLine(), row); }

void ClosePrintDataset(TPrintTable table)
{
    // Each case closes the query under that table's report dataset, so its next Open runs the
    // select again.
    switch (table) {
    case TPrintTable::Bills:
        dbhouse->qkdst.Close();
        break;
    case TPrintTable::Ledger:
        dbhouse->qkdtz.Close();
        break;
    case TPrintTable::MeterSheet:
        dbhouse->qkdcb.Close();
        break;
    }
}

QString ShortText(double value) { return FloatToStr(value); }

// The six pieces are joined with newlines.
QString BillInsertSql() { return QStringList(std::begin(BillInsert), std::end(BillInsert)).join(u'\n'); }

QString LedgerInsertSql(bool withSum)
{
    const TInsertLines& lines = withSum ? LedgerWithSum() : LedgerLine();
    return lines.insert + u'\n' + lines.values;
}

QString MeterSheetInsertSql() { return MeterSheetLine().insert + u'\n' + MeterSheetLine().values; }

double TFetchedCells::Number(int column) const
{
    const TQuery::TFetched cell = m_query.Fetched(m_row, column);
    switch (cell.kind) {
    case TQuery::TFetched::Kind::Null:
        return 0;
    case TQuery::TFetched::Kind::Integer:
        return double(cell.integer);
    case TQuery::TFetched::Kind::Real:
        return cell.real;
    default:
        return m_query.Value(m_row, column).toDouble();
    }
}

qlonglong TFetchedCells::Whole(int column) const
{
    const TQuery::TFetched cell = m_query.Fetched(m_row, column);
    return cell.kind == TQuery::TFetched::Kind::Integer ? cell.integer : m_query.Value(m_row, column).toLongLong();
}

bool TFetchedCells::IsNull(int column) const
{
    const TQuery::TFetched cell = m_query.Fetched(m_row, column);
    // Integers and reals are never Null; other kinds ask their QVariant.
    switch (cell.kind) {
    case TQuery::TFetched::Kind::Null:
        return true;
    case TQuery::TFetched::Kind::Integer:
    case TQuery::TFetched::Kind::Real:
        return false;
    default:
        return m_query.Value(m_row, column).isNull();
    }
}

QString TFetchedCells::String(int column) const
{
    const TQuery::TFetched cell = m_query.Fetched(m_row, column);
    // Null gives a null QString and text is decoded as UTF-8; other kinds go through
    // QVariant::toString.
    if (cell.kind == TQuery::TFetched::Kind::Null)
        return QString();
    if (cell.kind == TQuery::TFetched::Kind::Text)
        return QString::fromUtf8(cell.text);
    return m_query.Value(m_row, column).toString();
}

void TFetchedCells::PutText(TRowInsert& insert, int column) const
{
    const TQuery::TFetched cell = m_query.Fetched(m_row, column);
    // A damaged sequence is written as the string shows it, with U+FFFD in its place.
    if (cell.kind == TQuery::TFetched::Kind::Text && cell.text.isValidUtf8())
        insert.Utf8(cell.text);
    else
        insert.Text(String(column));
}

qsizetype FixedChars(double value, int decimals, char* out)
{
    // Decimals outside 0 to 15 are clamped: FixedChars(1, 20, out) writes fifteen decimals.
    decimals = std::clamp(decimals, 0, MaxFixedDecimals);
    // No amount is infinite; should one be, it reads as the number fields show it.
    if (!std::isfinite(value))
        return FloatToChars(value, out);
    char* at = out;
    // Zero, negative zero included, is written without a sign: 0 with 2 decimals gives "0.00".
    if (value == 0) {
        *at++ = '0';
        if (decimals > 0) {
            *at++ = '.';
            at = std::fill_n(at, decimals, '0');
        }
        return at - out;
    }
    // Rounded half away from zero on the 15 digits the number fields show, so 2.675 gives 2.68.
    const RoundedDigits r = RoundTo15Digits(value);
    // digits[i] is the digit of 10^(exponent - i). Numbers below 1 still start at the units place.
    const int high = qMax(r.exponent, 0);
    // The digits for 10^high down to 10^-decimals, behind one place for a carry out of the first.
    std::array<char, FixedCharsRoom> places{};
    const int count = high + decimals + 1;
    for (int p = high, k = 1; p >= -decimals; --p, ++k) {
        const int i = r.exponent - p;
        places[size_t(k)] = i >= 0 && i < r.count ? char(r.digits[size_t(i)] - '0') : 0;
    }
    const int next = r.exponent + decimals + 1;   // index of the first digit dropped
    if (next >= 0 && next < r.count && r.digits[size_t(next)] >= '5') {
        int k = count;
        // A carry runs left through nines: digits 9995 at exponent 0 with 2 decimals turn places
        // 3, 2 and 1 to 0 and set places[0] to 1, giving "10.00".
        while (places[size_t(k)] == 9)
            places[size_t(k--)] = 0;
        ++places[size_t(k)];
    }
    // The carry slot is printed only when a carry reached it.
    const int first = places[0] != 0 ? 0 : 1;
    const bool zero = std::all_of(places.begin() + first, places.begin() + count + 1, [](char d) { return d == 0; });
    // The sign is dropped when every printed digit is zero: -0.001 with 2 decimals gives "0.00",
    // not "-0.00".
    if (value < 0 && !zero)
        *at++ = '-';
    // The point goes before the last `decimals` places: for 35 with 2 decimals, count 4 and
    // integerEnd 3 give "35.00". With 0 decimals integerEnd is past the end, so no point is
    // written.
    const int integerEnd = count + 1 - decimals;
    for (int k = first; k <= count; ++k) {
        if (k == integerEnd)
            *at++ = '.';
        *at++ = char('0' + places[size_t(k)]);
    }
    return at - out;
}

QString FixedText(double value, int decimals)
{
    char out[FixedCharsRoom];
    // The buffer has the room FixedChars needs, and only the returned length is read.
    return QString::fromLatin1(out, FixedChars(value, decimals, out));
}

// The comparison is exact, so only a value of exactly zero, negative zero included, is blank.
QString ShortTextOrBlank(double value) { return value == 0 ? QString() : ShortText(value); }

// Only an exact zero is blank: 0.001 with 2 decimals is not zero, so it prints "0.00".
QString FixedTextOrBlank(double value, int decimals) { return value == 0 ? QString() : FixedText(value, decimals); }

} // namespace lanhe::printing
