#include "common/FloatText.h"
#include "printing/SingleBill.h"

#include "TestBills.h"

#include <QtTest>

using namespace lanhe::printing;

namespace {

// The entry page's bill when "打印并保存" fills the print row, with a two-line note and the
// issuing unit.
QHash<QString, QString> PageBill()
{
    QHash<QString, QString> t = EntryPageBill();
    // The print row reads neither the serial number nor the paid state.
    t.remove(QStringLiteral("exh"));
    t.remove(QStringLiteral("cbdy"));
    t.insert(QStringLiteral("Memo1"), QStringLiteral("备注\n第二行"));
    t.insert(QStringLiteral("Edit37"), QStringLiteral("岚禾物业"));
    return t;
}

} // namespace

class TestSingleBill : public QObject
{
    Q_OBJECT
private slots:
    void readsOnlyTheNamedControls();
    void columns_data();
    void columns();
    void everyColumnOfThePrintTable();
    void notANumberFails();
};

void TestSingleBill::readsOnlyTheNamedControls()
{
    const QStringList names = SingleBillControlNames();
    const QHash<QString, QString> bill = PageBill();
    for (auto it = bill.cbegin(); it != bill.cend(); ++it)
        QVERIFY2(names.contains(it.key()), qPrintable(it.key()));
    QCOMPARE(names.size(), bill.size());
}

void TestSingleBill::columns_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("expected");
    const QVariant blank = QString();
    QTest::newRow("bill number") << "" << "" << "djh" << QVariant("202403000007");
    QTest::newRow("mnemonic of the name") << "" << "" << "pyzjh" << QVariant("zs");
    QTest::newRow("water reading as typed") << "Edit6" << "0012" << "zm1" << QVariant("0012");
    QTest::newRow("power reading as its number") << "Edit65" << "0012" << "zm3" << QVariant("12");
    QTest::newRow("power reading 12.50") << "Edit66" << "12.50" << "qm3" << QVariant("12.5");
    QTest::newRow("zero loss blank") << "Edit32" << "0" << "ss2" << blank;
    QTest::newRow("loss typed 0.00 blank") << "Edit31" << "0.00" << "ss1" << blank;
    QTest::newRow("price three decimals") << "Edit35" << "2.5" << "dj1" << QVariant("2.500");
    QTest::newRow("zero price blank") << "Edit36" << "0" << "dj2" << blank;
    QTest::newRow("amount two decimals") << "Edit13" << "18" << "je2" << QVariant("18.00");
    QTest::newRow("total") << "" << "" << "zje" << QVariant("184.38");
    QTest::newRow("power price") << "Edit70" << "0.8" << "dj3" << QVariant("0.800");
    QTest::newRow("received 35") << "Edit42" << "35" << "ssje" << QVariant("35.00");
    QTest::newRow("received 0") << "Edit42" << "0" << "ssje" << QVariant("0");
    QTest::newRow("capitals of the text") << "Edit42" << "35" << "jedx" << QVariant("叁拾伍元整");
    QTest::newRow("capitals of 0") << "Edit42" << "0" << "jedx" << QVariant("元整");
    QTest::newRow("paid prints 否") << "cbdy" << "是" << "dyf" << QVariant("否");
    QTest::newRow("receivable as typed") << "Edit24" << "0" << "ysje" << QVariant("0");
    QTest::newRow("previous balance a number") << "Edit41" << "4.38" << "scjy" << QVariant(4.38);
    QTest::newRow("new balance a number") << "Edit43" << "20" << "bcjy" << QVariant(20.0);
    QTest::newRow("fee item amount 0 kept") << "Edit46" << "0" << "kxje2" << QVariant(0.0);
    QTest::newRow("area 85.5") << "Edit59" << "85.5" << "mj" << QVariant("面积:85.5");
    QTest::newRow("area 0") << "Edit59" << "0" << "mj" << blank;
    QTest::newRow("property fee 120") << "Edit62" << "120" << "wyje" << QVariant("120.00");
    QTest::newRow("property price as typed") << "Edit60" << "1.20" << "dj" << QVariant("1.20");
    QTest::newRow("property name") << "" << "" << "wymc" << QVariant("物业费");
    QTest::newRow("property remark") << "" << "" << "wybzsm" << QVariant("一季度");
    QTest::newRow("no property fee, no name") << "Edit62" << "0" << "wymc" << blank;
    QTest::newRow("no property fee, no remark") << "Edit62" << "0" << "wybzsm" << blank;
    QTest::newRow("note with its line break") << "" << "" << "bzsm" << QVariant("备注\n第二行");
    QTest::newRow("issuing unit") << "" << "" << "dwz" << QVariant("岚禾物业");
    QTest::newRow("report title") << "" << "" << "gsmc" << QVariant("岚禾物业收费单");
}

void TestSingleBill::columns()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QVariant, expected);
    QHash<QString, QString> texts = PageBill();
    if (!control.isEmpty())
        texts.insert(control, typed);
    const TPrintRow row = SingleBillPrintRow(texts, QStringLiteral("岚禾物业收费单"));
    QVERIFY(row.contains(column));
    QCOMPARE(row.value(column).typeId(), expected.typeId());
    QCOMPARE(row.value(column), expected);
}

void TestSingleBill::everyColumnOfThePrintTable()
{
    const TPrintRow row = SingleBillPrintRow(PageBill(), QString());
    QCOMPARE(row.size(), 59);
}

void TestSingleBill::notANumberFails()
{
    QHash<QString, QString> texts = PageBill();
    texts.insert(QStringLiteral("Edit8"), QStringLiteral("12a"));
    QVERIFY_THROWS_EXCEPTION(lanhe::ConversionError, SingleBillPrintRow(texts, QString()));
}

QTEST_MAIN(TestSingleBill)
#include "tst_singlebill.moc"
