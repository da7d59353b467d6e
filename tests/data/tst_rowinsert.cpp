// Rows written by position through TRowInsert reach the file as the same values set by name on
// a TQuery do; a row with values missing or left over, or a failing statement, writes nothing
// and leaves the next row to start empty.
#include "TestDatabase.h"
#include "TestFolder.h"
#include "TestSql.h"
#include "data/RowInsert.h"
#include "data/dbware.h"

#include <QtTest>

#include <functional>

namespace {

// Named parameters in the order djh, yhmc, zje, nf, drq; TRowInsert takes its values by position
// in this same order.
const QString Insert = QStringLiteral("insert into x_dfdjb (djh, yhmc, zje, nf, drq)\n values(:djh, :yhmc, :zje, :nf, :drq)");

// Every stored row as its four value columns, each with its SQLite storage type and quoted value,
// so two rows match only if types match as well as values. Sorting by djh puts the TQuery row '1'
// first, then the UTF-8 row '2' and the text row '3'.
QStringList Stored()
{
    return SqlRows(QStringLiteral("select typeof(yhmc) || ':' || quote(yhmc), typeof(zje) || ':' || quote(zje), "
                                  "typeof(nf) || ':' || quote(nf), typeof(drq) || ':' || quote(drq) from x_dfdjb "
                                  "order by djh"));
}

} // namespace

class TestRowInsert : public QObject
{
    Q_OBJECT
private slots:
    void valuesAsTheQueryBindsThem_data()
    {
        QTest::addColumn<QVariant>("yhmc");
        QTest::addColumn<QVariant>("zje");
        QTest::addColumn<QVariant>("nf");
        QTest::addColumn<QVariant>("drq");
        // The \U00020000 character lies outside the Basic Multilingual Plane, so it takes a
        // surrogate pair in QString and four bytes in UTF-8.
        QTest::newRow("texts, numbers, a date") << QVariant(QStringLiteral("张三 Ölçü\U00020000")) << QVariant(12.5)
                                              << QVariant(2024) << QVariant(QDate(2024, 3, 9));
        QTest::newRow("empty text, text into number columns") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral("12.50"))
                                                             << QVariant(QStringLiteral("x")) << QVariant(QDate(1, 1, 1));
        QTest::newRow("nulls, a date past year 9999") << QVariant() << QVariant() << QVariant() << QVariant(QDate(10000, 1, 2));
        // QString() is a valid variant holding a null string, so `put` sends it through Utf8 or
        // Text, not Null. The value 1 << 40 = 1099511627776 needs more than 32 bits.
        QTest::newRow("no date, a negative whole") << QVariant(QString()) << QVariant(-0.001)
                                                   << QVariant(qlonglong(1) << 40) << QVariant(QDate());
    }

    // Writes one set of values three times: by name through TQuery as djh '1', then by position as
    // '2' with texts given as UTF-8, and as '3' with texts given as QString. All three stored rows
    // must then be alike in type and value.
    void valuesAsTheQueryBindsThem()
    {
        QFETCH(QVariant, yhmc);
        QFETCH(QVariant, zje);
        QFETCH(QVariant, nf);
        QFETCH(QVariant, drq);
        TestFolder folder;
        TestDatabase db;
        TQuery& q = dbhouse->qin;
        q.SetSql(Insert);
        q.ParamByName(QStringLiteral("djh"), QStringLiteral("1"));
        q.ParamByName(QStringLiteral("yhmc"), yhmc);
        q.ParamByName(QStringLiteral("zje"), zje);
        q.ParamByName(QStringLiteral("nf"), nf);
        q.ParamByName(QStringLiteral("drq"), drq);
        QCOMPARE(q.ExecSQL(), 1);

        TRowInsert insert(Insert);
        // This list is the order in which values must be given to the insert.
        QCOMPARE(insert.Params(), QStringList({"djh", "yhmc", "zje", "nf", "drq"}));
        // Each value as the print code gives it: texts as UTF-8 or as strings, numbers in place.
        auto put = [&insert](const QVariant& v, bool asUtf8) {
            // The check order matters: only an invalid variant becomes NULL, and int and qlonglong
            // both fall through to Integer at the end.
            if (!v.isValid())
                insert.Null();
            else if (v.typeId() == QMetaType::QString && asUtf8)
                insert.Utf8(v.toString().toUtf8());
            else if (v.typeId() == QMetaType::QString)
                insert.Text(v.toString());
            else if (v.typeId() == QMetaType::Double)
                insert.Real(v.toDouble());
            else if (v.typeId() == QMetaType::QDate)
                insert.Date(v.toDate());
            else
                insert.Integer(v.toLongLong());
        };
        for (const bool asUtf8 : {true, false}) {
            // djh is written straight into the insert's buffer: room for up to 8 bytes is taken,
            // one byte is filled, and Written(1) says how many were used.
            char* const at = insert.TextRoom(8);
            const char djh = asUtf8 ? '2' : '3';
            *at = djh;
            insert.Written(1);
            for (const QVariant& v : {yhmc, zje, nf, drq})
                put(v, asUtf8);
            // Run writes the five values given since the last row.
            insert.Run();
        }
        const QStringList stored = Stored();
        // Three rows are expected: one from the TQuery and one from each pass of the loop.
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored[1], stored[0]);
        QCOMPARE(stored[2], stored[0]);
    }

    // The count includes djh, and the statement takes five values. So 4 is one short and 6 one
    // over, while 5 fits but meets a trigger that refuses it.
    void rowThatCannotBeWrittenLeavesTheNextEmpty_data()
    {
        QTest::addColumn<int>("values");
        QTest::addColumn<bool>("failingStatement");
        QTest::newRow("a value missing") << 4 << false;
        QTest::newRow("a value left over") << 6 << false;
        QTest::newRow("the statement fails") << 5 << true;
    }

    void rowThatCannotBeWrittenLeavesTheNextEmpty()
    {
        QFETCH(int, values);
        QFETCH(bool, failingStatement);
        TestFolder folder;
        TestDatabase db;
        // The trigger aborts only rows whose djh is 'bad', so the values are right and only the
        // statement fails.
        if (failingStatement)
            ExecSql(QStringLiteral("create trigger refuse before insert on x_dfdjb when new.djh = 'bad' "
                                   "begin select raise(abort, 'refused'); end"));
        TRowInsert insert(Insert);
        insert.Utf8("bad");
        // With djh, this gives exactly `values` values in all: 4, 6 or 5.
        for (int i = 1; i < values; ++i)
            insert.Real(i);
        QVERIFY_THROWS_EXCEPTION(TDbError, insert.Run());
        // Starts again at the first position. Any value kept from the failed row would shift this
        // row or leave it with too many values.
        insert.Utf8("good");
        insert.Text(QStringLiteral("李四"));
        insert.Real(3);
        insert.Integer(2024);
        insert.Date(QDate(2024, 3, 9));
        insert.Run();
        // Only the good row may be stored; the failed row must leave nothing behind.
        QCOMPARE(SqlRows(QStringLiteral("select djh, yhmc, zje, nf, drq from x_dfdjb")),
                 QStringList{QStringLiteral("good|李四|3|2024|2024-03-09")});
    }
};

QTEST_MAIN(TestRowInsert)
#include "tst_rowinsert.moc"
