// Every value that the batch print and the ledger write for thousands of bills of every kind:
// numbers zero, negative, Null, at a rounding edge, huge or tiny, or held as text; texts empty,
// Null, Chinese, with a byte-order mark, a character beyond the basic plane or a damaged
// sequence; households repeated and listed apart. Each cell of the print table, with its
// storage type and bytes, against the row rules of the two prints written out plainly here.
#include "common/ChineseCapitals.h"
#include "common/Pinyin.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "printing/BatchBills.h"
#include "printing/Ledger.h"
#include "printing/PrintTables.h"

#include "TestProgram.h"
#include "TestSql.h"

#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <random>

using namespace lanhe::printing;

namespace {

constexpr int Bills = 3000;

// Numeric columns of x_dfdjb that each get a plain amount or a value from the awkward pool. Their
// order fixes the order of bind values after nf and yf, so it must stay in step with the column
// list that AddAwkwardBills builds.
const char* const NumberColumns[] = {"qm1",  "zm1",  "qm2", "zm2", "cjdl1", "cjdl2", "ss1", "ss2", "hj1", "hj2", "dj1",
                                     "dj2",  "je1",  "je2", "zje", "scjy",  "ssje",  "bcjy", "ysje", "kxje1", "kxje2",
                                     "kxje3", "mj",  "dj",  "wysl", "wyje", "qm3",   "zm3",  "cjdl3", "ss3", "hj3",
                                     "dj3",  "je3"};
// Text columns. djh and yhbh get their own values in the insert loop, and every other one draws
// from the text pool.
const char* const TextColumns[] = {"djh",   "yhbh",  "yhmc",  "skr",   "cbr",   "ssqy",  "sbzsm", "dbzsm", "dbzsm3",
                                   "bzsm",  "kxnr1", "kxlb1", "kxnr2", "kxlb2", "kxnr3", "kxlb3", "wybzsm", "dyf"};

// Bills with values drawn from pools of the awkward ones and plain amounts, the same every run.
void AddAwkwardBills()
{
    // A fixed seed gives the same bills on every run, so a failing row can be found again.
    std::mt19937 draw(20241220);
    // pick(n) yields 0 to n-1 by modulo, so n must be positive.
    auto pick = [&](int n) { return int(draw() % unsigned(n)); };
    // The pool mixes Null, zero, negatives, values at two- and three-decimal rounding edges, huge
    // and tiny magnitudes, and strings stored into numeric columns.
    const QVariant numbers[] = {QVariant(), 0.0, 1.0, -1.0, 2.5, 2.675, 0.005, 0.0049999, 1.005, 123456.785,
                                99999999.995, 1e15, 1e16, 1.2345678901234567, -0.001, 0.1 + 0.2, 1e-20, 12.5,
                                -56.78, 1234.0, QStringLiteral(""), QStringLiteral("abc")};
    // The text pool holds Null, an empty string, Chinese, a leading byte-order mark, 150 repeated
    // characters, quotes and a character beyond the basic plane.
    const QVariant texts[] = {QVariant(), QStringLiteral(""), QStringLiteral("住户12号"), QStringLiteral("A0001"),
                              QStringLiteral("Ölçü Ab"), QStringLiteral("张三 "), QStringLiteral("\uFEFF前导"),
                              QString(150, QChar(u'长')), QStringLiteral("a'b\"c"), QStringLiteral("汉字\U00020000"),
                              QStringLiteral("东湖花园三期"), QStringLiteral("是")};
    // The order is nf, yf, the numbers, then the texts, and the bind loop below follows the same
    // order.
    QStringList columns{QStringLiteral("nf"), QStringLiteral("yf")};
    for (const char* c : NumberColumns)
        columns << QLatin1String(c);
    for (const char* c : TextColumns)
        columns << QLatin1String(c);
    QSqlQuery q(dbhouse->democnn());
    // All 3000 inserts run in one transaction, and the commit is checked after the loop.
    dbhouse->democnn().transaction();
    QVERIFY(q.prepare(QStringLiteral("insert into x_dfdjb (%1) values (%2)")
                          .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u','))));
    for (int i = 0; i < Bills; ++i) {
        // Rows with i divisible by 7 (0, 7, 14, and so on) take a year from this pool of Null, a
        // fraction, text and a negative. All other rows get 2024.
        const QVariant years[] = {2024, QVariant(), 2023.6, QStringLiteral("x"), -5};
        q.addBindValue(i % 7 ? QVariant(2024) : years[pick(5)]);
        // The month is 1 + i % 12 (i = 13 gives 2), except when i is divisible by 5, which draws
        // from the year pool.
        q.addBindValue(i % 5 ? QVariant(1 + i % 12) : years[pick(5)]);
        // Two draws in three give a plain amount: int(draw() % 2000000) - 400000 lies in
        // -400000..1599999, so dividing by 1000 gives -400.000 to 1599.999.
        for (int c = 0; c < int(std::size(NumberColumns)); ++c)
            q.addBindValue(draw() % 3 ? QVariant(double(int(draw() % 2000000) - 400000) / 1000.0)
                                      : numbers[pick(int(std::size(numbers)))]);
        for (const char* c : TextColumns) {
            // djh is "2024" plus i padded to six digits, so i = 42 gives "2024000042". Ordering by
            // djh therefore follows insert order.
            if (qstrcmp(c, "djh") == 0)
                q.addBindValue(QStringLiteral("2024%1").arg(i, 6, 10, QLatin1Char('0')));
            else if (qstrcmp(c, "yhbh") == 0)   // some 400 households, a few without a number
                q.addBindValue(i % 50 ? QVariant(QStringLiteral("H%1").arg(pick(400))) : texts[pick(2)]);
            else
                q.addBindValue(texts[pick(int(std::size(texts)))]);
        }
        QVERIFY(q.exec());
    }
    QVERIFY(dbhouse->democnn().commit());
    // Texts that are no valid UTF-8: a sequence cut short, a stray byte.
    ExecSql(QStringLiteral("update x_dfdjb set yhmc = cast(x'e4b8' as text), bzsm = cast(x'41ff42' as text), "
                           "kxnr1 = cast(x'c3' as text) where iid % 97 = 0"));
}

// The bills in an order other than their numbers', some left out, as a sorted or ticked list.
std::vector<int> ListedRows(const TQuery& bills)
{
    // Rows with r % 11 == 3 (3, 14, 25, …) are left out. For 3000 bills that drops 273 rows and
    // keeps 2727.
    std::vector<int> rows;
    for (int r = 0; r < bills.RecordCount(); ++r)
        if (r % 11 != 3)
            rows.push_back(r);
    // The fixed seed makes both tests list the same rows in the same shuffled order.
    std::mt19937 draw(7);
    std::shuffle(rows.begin(), rows.end(), draw);
    return rows;
}

// A cell as the tests read it: the storage type, then a text's bytes in hex or a number.
QString Cell(const QVariant& value)
{
    // An invalid QDate counts as Null, which the "settings empty, no date" case relies on.
    if (!value.isValid() || (value.typeId() == QMetaType::QDate && !value.toDate().isValid()))
        return QStringLiteral("null|");   // hex() of Null is empty
    // A double is compared through QVariant::toString, so it must match how SqlRows renders a real
    // value.
    if (value.typeId() == QMetaType::Double)
        return QStringLiteral("real|") + value.toString();
    if (value.typeId() == QMetaType::QDate)
        return QStringLiteral("text|") + QString::fromLatin1(value.toDate().toString(u"yyyy-MM-dd").toUtf8().toHex().toUpper());
    // Any other value is compared by its UTF-8 bytes in uppercase hex, as SQLite's hex() writes
    // them. For example, "是" gives E698AF.
    return QStringLiteral("text|") + QString::fromLatin1(value.toString().toUtf8().toHex().toUpper());
}

// The columns a print writes, without the key.
QStringList PrintColumns(const QString& table)
{
    // TableColumns sets the cell order on both the stored side and the expected side.
    QStringList columns = lanhe::TableColumns(table);
    columns.removeAll(QStringLiteral("iid"));
    return columns;
}

// Each column becomes two values: its storage class, and either the real number or the hex of
// anything else. Rows are read in iid order, which is the order they were written.
QStringList StoredCells(const QString& table)
{
    QStringList cells;
    for (const QString& c : PrintColumns(table))
        cells << QStringLiteral("typeof(%1), case typeof(%1) when 'real' then %1 else hex(%1) end").arg(c);
    return SqlRows(QStringLiteral("select %1 from %2 order by iid").arg(cells.join(u','), table));
}

using TModelRow = std::vector<std::pair<QString, QVariant>>;

// A column that a model row does not name becomes a Null cell. Ledger subtotal lines rely on this
// for their meter columns.
QStringList Cells(const QString& table, const std::vector<TModelRow>& rows)
{
    const QStringList columns = PrintColumns(table);
    QStringList out;
    for (const TModelRow& row : rows) {
        QStringList cells;
        for (const QString& c : columns) {
            // Linear search by name, so if a name appeared twice the first pair would be used.
            const auto it = std::find_if(row.begin(), row.end(), [&](const auto& cell) { return cell.first == c; });
            cells << (it == row.end() ? Cell(QVariant()) : Cell(it->second));
        }
        out << cells.join(u'|');
    }
    return out;
}

// The bill row of the batch print, rule by rule.
TModelRow BillRow(const TQuery& bills, int r, const TBatchSettings& settings)
{
    auto v = [&](const char* c) { return bills.Value(r, bills.FieldIndex(QLatin1String(c))); };
    auto n = [&](const char* c) { return v(c).toDouble(); };
    TModelRow row;
    auto put = [&](const char* c, const QVariant& value) { row.emplace_back(QLatin1String(c), value); };
    // Texts go in as QString, so a Null text is expected to be stored as empty text, not as Null.
    for (const char* c : {"djh", "yhbh", "yhmc", "skr", "cbr", "ssqy", "sbzsm", "dbzsm", "dbzsm3", "bzsm", "kxnr1",
                          "kxlb1", "kxnr2", "kxlb2", "kxnr3", "kxlb3"})
        put(c, v(c).toString());
    // Expectations are built with the print library's own formatting helpers. The test therefore
    // checks which rule each column gets, not the formatting itself.
    for (const char* c : {"qm1", "zm1", "qm2", "zm2", "cjdl1", "cjdl2", "ss1", "ss2", "hj1", "hj2", "zm3", "qm3", "cjdl3",
                          "ss3", "hj3", "dj", "wysl", "wyje"})
        put(c, ShortTextOrBlank(n(c)));
    for (const char* c : {"dj1", "dj2", "dj3"})
        put(c, FixedTextOrBlank(n(c), 3));
    for (const char* c : {"je1", "je2", "je3", "zje", "ysje"})
        put(c, FixedTextOrBlank(n(c), 2));
    // Extra-item amounts stay doubles, so they are expected as real values, not text.
    for (const char* c : {"kxje1", "kxje2", "kxje3"})
        put(c, n(c));
    // Only a real Null gives an empty text. "" and "abc" are not Null and go through ShortText as
    // 0.
    for (const char* c : {"scjy", "bcjy"})
        put(c, v(c).isNull() ? QString() : ShortText(n(c)));
    // "x" converts to 0 and is written as "0", and -5 is written as "-5".
    for (const char* c : {"nf", "yf"})
        put(c, v(c).isNull() ? QString() : QString::number(v(c).toLongLong()));
    put("pyzjh", lanhe::PinyinInitials(v("yhmc").toString()));
    // An invalid date here gives a Null cell through Cell.
    put("drq", settings.today);
    put("dyf", QStringLiteral("否"));
    // The capital-letter amount is built from the unformatted number. Null and non-numeric amounts
    // count as 0.
    put("jedx", lanhe::MoneyToChineseCapitals(ShortText(n("ssje"))));
    // A zero amount is written as plain "0" instead of being given two decimals.
    put("ssje", n("ssje") != 0 ? FixedText(n("ssje"), 2) : QStringLiteral("0"));
    put("mj", n("mj") != 0 ? QStringLiteral("面积:") + ShortText(n("mj")) : QString());
    put("wymc", n("wyje") != 0 ? QStringLiteral("物业费") : QString());
    // The remark is kept only when there is a property fee, even if the stored bill has one.
    put("wybzsm", n("wyje") != 0 ? v("wybzsm").toString() : QString());
    // A null dwz and an empty gsmc both give empty text cells.
    put("dwz", settings.dwz);
    put("gsmc", settings.gsmc);
    return row;
}

// The ledger lines of the listed bills, rule by rule, with each household's running sum.
std::vector<TModelRow> LedgerLines(const TQuery& bills, const std::vector<int>& rows, const QDate& today)
{
    std::vector<TModelRow> lines;
    // Running sums are keyed by the household text and never reset. A household on several listed
    // bills keeps adding up, and Null and empty numbers share the key "".
    QHash<QString, double> sums;
    for (int r : rows) {
        auto v = [&](const char* c) { return bills.Value(r, bills.FieldIndex(QLatin1String(c))); };
        auto n = [&](const char* c) { return v(c).toDouble(); };
        const QString hh = v("yhbh").toString();
        // Appends one detail line. jesum carries the line's own amount, while the household sum
        // grows by it.
        auto line = [&](QVariant zm1, QVariant qm1, QVariant cjdl, QVariant shsl, QVariant hjsl, QVariant dj, double je,
                        const QString& bzsm) {
            lines.push_back({{"dyrq", today}, {"hh", hh}, {"hm", v("yhmc").toString()}, {"zm1", zm1}, {"qm1", qm1},
                             {"cjdl", cjdl}, {"shsl", shsl}, {"hjsl", hjsl}, {"dj", dj}, {"je", je}, {"bzsm", bzsm},
                             {"sfsf", v("dyf").toString()}, {"jesum", je}});
            sums[hh] += je;
        };
        // Per meter: reading, previous reading, consumption, loss, total, price, amount, label.
        // All three meters fill the same zm1 and qm1 columns.
        const char* const meters[][8] = {{"zm1", "qm1", "cjdl1", "ss1", "hj1", "dj1", "je1", "水费"},
                                         {"zm2", "qm2", "cjdl2", "ss2", "hj2", "dj2", "je2", "照明电费"},
                                         {"zm3", "qm3", "cjdl3", "ss3", "hj3", "dj3", "je3", "动力电费"}};
        // A meter line appears only when consumption is nonzero, even if its amount is not.
        for (const auto& m : meters)
            if (n(m[2]) != 0)
                line(n(m[0]), n(m[1]), n(m[2]), n(m[3]), n(m[4]), n(m[5]), n(m[6]), QString::fromUtf8(m[7]));
        // Extra items leave every meter column Null.
        for (const auto& item : {std::pair{"kxje1", "kxnr1"}, std::pair{"kxje2", "kxnr2"}, std::pair{"kxje3", "kxnr3"}})
            if (n(item.first) != 0)
                line({}, {}, {}, {}, {}, {}, n(item.first), v(item.second).toString());
        if (n("wyje") != 0)
            line({}, {}, {}, {}, n("mj"), n("dj"), n("wyje"), QStringLiteral("物业管理费"));
        // After each bill, a subtotal shows the household's sum so far when that sum is nonzero.
        // For example, bills of 10 then 5 for one household give subtotals 10 and 15, and a bill
        // with no lines still gets one if earlier bills left a sum.
        if (sums.value(hh) != 0)
            lines.push_back({{"dyrq", today}, {"hh", QString()}, {"hm", QStringLiteral("小计：")}, {"je", sums.value(hh)},
                             {"bzsm", QString()}, {"sfsf", QString()}});
    }
    return lines;
}

// The first differing cell of two tables, for a message that shows it.
QString FirstDifference(const QString& table, const QStringList& stored, const QStringList& expected)
{
    // Each row is "type|value" cells joined with '|', so split parts come in pairs and c / 2 is
    // the column index.
    const QStringList columns = PrintColumns(table);
    for (qsizetype i = 0; i < std::min(stored.size(), expected.size()); ++i) {
        if (stored[i] == expected[i])
            continue;
        const QStringList a = stored[i].split(u'|'), b = expected[i].split(u'|');
        for (qsizetype c = 0; c + 1 < std::min(a.size(), b.size()); c += 2)
            if (a[c] != b[c] || a[c + 1] != b[c + 1])
                return QStringLiteral("row %1, %2: stored %3 %4, expected %5 %6")
                    .arg(i)
                    .arg(columns.value(c / 2), a[c], a[c + 1], b[c], b[c + 1]);
        // Reached when all the paired parts match but the rows still differ, for example in
        // length.
        return QStringLiteral("row %1:\nstored   %2\nexpected %3").arg(i).arg(stored[i], expected[i]);
    }
    // When every shared row matches, only the row counts differ.
    return QStringLiteral("%1 rows stored, %2 expected").arg(stored.size()).arg(expected.size());
}

} // namespace

// One program and one bill set serve both tests for the whole run.
class TestBatchRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> m_program;

private slots:
    void initTestCase()
    {
        m_program = std::make_unique<TestProgram>();
        AddAwkwardBills();
        // Ordering by djh makes row index r the same as insert index i.
        dbhouse->qdjcx.SetSql(QStringLiteral("select * from x_dfdjb order by djh"));
        dbhouse->qdjcx.Open();
        QCOMPARE(dbhouse->qdjcx.RecordCount(), Bills);
    }
    void cleanupTestCase()
    {
        dbhouse->qdjcx.Close();
        m_program.reset();
    }

    void batchOfBillsWritesEveryColumnByItsRule_data()
    {
        QTest::addColumn<QString>("dwz");
        QTest::addColumn<QString>("gsmc");
        QTest::addColumn<QDate>("today");
        QTest::newRow("settings given") << QStringLiteral("岚禾物业") << QStringLiteral("收费通知单") << QDate(2024, 12, 20);
        QTest::newRow("settings empty, no date") << QString() << QStringLiteral("") << QDate();
    }

    void batchOfBillsWritesEveryColumnByItsRule()
    {
        QFETCH(QString, dwz);
        QFETCH(QString, gsmc);
        QFETCH(QDate, today);
        const TQuery& bills = dbhouse->qdjcx;
        // The stored rows are read in iid order, so the print must write them in the listed order
        // for the comparison to hold.
        const std::vector<int> rows = ListedRows(bills);
        const TBatchSettings settings{dwz, gsmc, today};
        FillBatchBills(bills, rows, settings);
        std::vector<TModelRow> expected;
        for (int r : rows)
            expected.push_back(BillRow(bills, r, settings));
        const QStringList stored = StoredCells(QStringLiteral("tb_fhzb"));
        const QStringList wanted = Cells(QStringLiteral("tb_fhzb"), expected);
        QVERIFY2(stored == wanted, qPrintable(FirstDifference(QStringLiteral("tb_fhzb"), stored, wanted)));
    }

    void ledgerWritesEveryLineByItsRule()
    {
        const TQuery& bills = dbhouse->qdjcx;
        const std::vector<int> rows = ListedRows(bills);
        FillLedger(bills, rows, QDate(2024, 12, 20));
        const QStringList stored = StoredCells(QStringLiteral("x_tzdyb"));
        const QStringList wanted = Cells(QStringLiteral("x_tzdyb"), LedgerLines(bills, rows, QDate(2024, 12, 20)));
        // The ledger must write more lines than there are bills, so detail and subtotal lines are
        // really exercised.
        QVERIFY(stored.size() > Bills);
        QVERIFY2(stored == wanted, qPrintable(FirstDifference(QStringLiteral("x_tzdyb"), stored, wanted)));
    }
};

QTEST_MAIN(TestBatchRows)
#include "tst_batchrows.moc"
