/*
 * Exercises the FeeCalc fee model through a scripted page. A fake context supplies the decimals
 * setting, the water-loss setting and a loss ratio for each household, and helpers write field
 * texts either whole or keystroke by keystroke. Each test then compares groups of field texts with
 * expected strings. The data-driven test resets the page, writes a setup, clears failures and
 * types the input. It also checks that a mirror filled only from textChanged matches the model, so
 * every change the model makes must be announced. Other tests cover a settled page that emits
 * nothing, a recalculation stopped when it never settles, and an unknown field name that throws.
 */
#include "billing/FeeCalc.h"

#include <QHash>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace lanhe;

namespace {

// Settings and loss ratios as the options page and the household register would give them.
// Households: A01 loses 5 % of its water, Z00 0 %; ERR cannot be read; any other is not registered.
class TestContext : public FeeCalcContext
{
public:
    // Returned as is by DecimalsSetting; the rows take "1", "3" and "0" as places and treat a
    // non-numeric text as 3.
    QString decimals = QStringLiteral("2");
    // Only exactly 是 turns on the computed loss; the rows with 否 and with Y both give a loss of 0.
    QString waterLoss = QStringLiteral("是");
    // Counts every LossRatioPercent call, including those that throw; the nesting test uses it to
    // show that many runs happened.
    int ratioReads = 0;
    // When set, each read returns the running read count as the percent, ahead of the household
    // checks, so no two runs see the same ratio.
    bool ratioChangesEveryRead = false;

    QString DecimalsSetting() const override { return decimals; }
    QString WaterLossSetting() const override { return waterLoss; }
    double LossRatioPercent(const QString& yhbh) override
    {
        ++ratioReads;
        if (ratioChangesEveryRead)
            return ratioReads;
        // Thrown as a standard exception; the calculation rows expect the model to use a loss of 0
        // and to emit nothing through failed.
        if (yhbh == QLatin1String("ERR"))
            throw std::runtime_error("database is locked");
        return yhbh == QLatin1String("A01") ? 5.0 : 0.0;
    }
};

// The entry page after its reset: the reset's last writes of the amounts and the total.
void ResetPage(FeeCalc& calc)
{
    // After these three writes, afterReset expects every fee field to read 0 and the capitals to
    // read 元整.
    calc.setText(FeeCalc::Edit8, QStringLiteral("0"));
    calc.setText(FeeCalc::Edit13, QStringLiteral("0"));
    calc.setText(FeeCalc::Edit44, QStringLiteral("0"));
}

// "Edit5=100;Edit6=123": whole texts written in turn, as the page writes a loaded household.
void WriteFields(FeeCalc& calc, const QString& writes)
{
    // Each entry needs an '='; the text after the first '=' becomes the field's text in a single
    // write.
    for (const QString& w : writes.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = w.indexOf(u'=');
        // Uses the name overload of setText, which throws std::out_of_range for a name it does not
        // know (see unknownFieldIsRefused).
        calc.setText(w.left(eq), w.mid(eq + 1));
    }
}

// "Edit6=123;comje": the operator clears the field and types the value key by key
// ("", "1", "12", "123"); "comje" presses 重新计算金额.
void Type(FeeCalc& calc, const QString& keys)
{
    for (const QString& k : keys.split(u';', Qt::SkipEmptyParts)) {
        if (k == QLatin1String("comje")) {
            // The result is ignored here; only the tests below check what the press returns.
            calc.comjeClick();
            continue;
        }
        const qsizetype eq = k.indexOf(u'=');
        const QString field = k.left(eq);
        const QString value = k.mid(eq + 1);
        // n runs from 0 to size inclusive, so the first write is the empty text that clears the
        // field and the last is the whole value; every prefix reaches the model, which is how
        // partial texts such as 12. or 1.2a get tested.
        for (qsizetype n = 0; n <= value.size(); ++n)
            calc.setText(field, value.left(n));
    }
}

// The order of each list must match the "|"-joined columns expected in calculation_data.
const QList<FeeCalc::Field> kWater{FeeCalc::Edit7, FeeCalc::Edit31, FeeCalc::Edit33, FeeCalc::Edit8};
const QList<FeeCalc::Field> kLighting{FeeCalc::Edit12, FeeCalc::Edit34, FeeCalc::Edit13};
const QList<FeeCalc::Field> kPower{FeeCalc::Edit67, FeeCalc::Edit69, FeeCalc::Edit71};
const QList<FeeCalc::Field> kFees{FeeCalc::Edit62, FeeCalc::Edit44, FeeCalc::Edit24,
                                  FeeCalc::Edit42, FeeCalc::Edit43, FeeCalc::Edit25};

// Empty fields give empty strings, so "|||0" means three blank water fields followed by an amount
// of 0.
QStringList Texts(const FeeCalc& calc, const QList<FeeCalc::Field>& fields)
{
    QStringList texts;
    for (FeeCalc::Field f : fields)
        texts << calc.text(f);
    return texts;
}

} // namespace

// Each private slot is a separate test; calculation runs once for every row of calculation_data.
class TestFeeCalc : public QObject
{
    Q_OBJECT
private slots:
    void afterReset();
    void calculation_data();
    void calculation();
    void settledPageRecalculatesNothing();
    void nestingThatNeverSettlesIsStopped();
    void unknownFieldIsRefused();
};

void TestFeeCalc::afterReset()
{
    TestContext context;
    FeeCalc calc(context);
    ResetPage(calc);
    // The water and lighting amounts hold the written 0 while their consumptions and totals stay
    // blank; power, never written, is blank throughout.
    QCOMPARE(Texts(calc, kWater).join(u'|'), QStringLiteral("|||0"));
    QCOMPARE(Texts(calc, kLighting).join(u'|'), QStringLiteral("||0"));
    QCOMPARE(Texts(calc, kPower).join(u'|'), QStringLiteral("||"));
    // Charges of 0 carry through to receivable, received and balance, all 0, with capitals 元整.
    QCOMPARE(Texts(calc, kFees).join(u'|'), QStringLiteral("0|0|0|0|0|元整"));
    // The property-fee inputs and the previous balance Edit41 also read 0, unlike the blank
    // readings.
    for (FeeCalc::Field f : {FeeCalc::Edit59, FeeCalc::Edit60, FeeCalc::Edit61, FeeCalc::Edit41})
        QCOMPARE(calc.text(f), QStringLiteral("0"));
}

// Every row starts from a reset page; "setup" is written field by field, "typed" key by key.
// The expected texts, "|" between fields:
//   water    consumption Edit7 | loss Edit31 | total Edit33 | amount Edit8
//   lighting consumption Edit12 | total Edit34 | amount Edit13
//   power    consumption Edit67 | total Edit69 | amount Edit71
//   fees     property fee Edit62 | charges Edit44 | receivable Edit24 | received Edit42 |
//            balance Edit43 | capitals Edit25
void TestFeeCalc::calculation_data()
{
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<QString>("waterLoss");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("water");
    QTest::addColumn<QString>("lighting");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("fees");
    QTest::addColumn<QString>("error");

    // Household A01 has a 5 % ratio: previous 100 and current 123 give consumption 23, loss 23 x 5
    // % = 1.15, total 24.15 and amount 24.15 x 2.5 = 60.375, shown as 60.38.
    const QString household = QStringLiteral("Edit1=A01;Edit5=100;Edit35=2.5");
    // A water page already settled at consumption 23 with no household, so rows that type into it
    // change one input only.
    const QString settled = QStringLiteral("Edit5=100;Edit35=2.5;Edit6=123");

    // Water with the household's loss ratio; 24.15 x 2.5 = 60.375 goes up.
    QTest::newRow("loss 5%, 24.15 x 2.5 = 60.38")
        << "2" << "是" << household << "Edit6=123"
        << "23|1.15|24.15|60.38" << "||0" << "||" << "0|60.38|60.38|60.38|0|陆拾元叁角捌分" << "";
    QTest::newRow("no computed loss: total is the consumption")
        << "2" << "否" << household << "Edit6=123"
        << "23|0|23|57.5" << "||0" << "||" << "0|57.5|57.5|57.5|0|伍拾柒元伍角" << "";
    QTest::newRow("loss setting other than 是 computes none")
        << "2" << "Y" << household << "Edit6=123"
        << "23|0|23|57.5" << "||0" << "||" << "0|57.5|57.5|57.5|0|伍拾柒元伍角" << "";
    QTest::newRow("household not registered: loss 0")
        << "2" << "是" << "Edit1=B02;Edit5=100;Edit35=2.5" << "Edit6=123"
        << "23|0|23|57.5" << "||0" << "||" << "0|57.5|57.5|57.5|0|伍拾柒元伍角" << "";
    QTest::newRow("loss ratio 0")
        << "2" << "是" << "Edit1=Z00;Edit5=100;Edit35=2.5" << "Edit6=123"
        << "23|0|23|57.5" << "||0" << "||" << "0|57.5|57.5|57.5|0|伍拾柒元伍角" << "";
    QTest::newRow("ratio unreadable: loss 0, no message")
        << "2" << "是" << "Edit1=ERR;Edit5=100;Edit35=2.5" << "Edit6=123"
        << "23|0|23|57.5" << "||0" << "||" << "0|57.5|57.5|57.5|0|伍拾柒元伍角" << "";
    QTest::newRow("typed loss, no computed loss")
        << "2" << "否" << settled << "Edit31=1.15"
        << "23|1.15|24.15|60.38" << "||0" << "||" << "0|60.38|60.38|60.38|0|陆拾元叁角捌分" << "";
    // The typed 3 is overwritten by the loss from A01's ratio, so the result matches the first
    // row.
    QTest::newRow("typed loss replaced by the household's ratio")
        << "2" << "是" << household + ";Edit6=123" << "Edit31=3"
        << "23|1.15|24.15|60.38" << "||0" << "||" << "0|60.38|60.38|60.38|0|陆拾元叁角捌分" << "";
    // With no readings only the loss is set; the total stays blank and the amount keeps its reset
    // 0.
    QTest::newRow("typed loss without consumption")
        << "2" << "否" << "Edit35=2.5" << "Edit31=2"
        << "|2||0" << "||0" << "||" << "0|0|0|0|0|元整" << "";

    // Decimals of money: s_xsd.
    QTest::newRow("s_xsd 1")
        << "1" << "是" << household << "Edit6=123"
        << "23|1.15|24.15|60.4" << "||0" << "||" << "0|60.4|60.4|60.4|0|陆拾元肆角" << "";
    QTest::newRow("s_xsd 3")
        << "3" << "是" << household << "Edit6=123"
        << "23|1.15|24.15|60.375" << "||0" << "||" << "0|60.375|60.375|60.375|0|陆拾元叁角柒分伍" << "";
    // Consumption 1.23456 x price 1 rounds to three places as 1.235, while consumption and total
    // keep the typed text.
    QTest::newRow("s_xsd of another text: 3")
        << "abc" << "否" << "Edit35=1" << "Edit6=1.23456"
        << "1.23456|0|1.23456|1.235" << "||0" << "||" << "0|1.235|1.235|1.235|0|壹元贰角叁分伍" << "";
    // 124.2 - 100 = 24.2 and 24.2 x 2.5 = 60.5, which rounds to 61 with no decimals; in the next
    // row -0.2 x 2.5 = -0.5 goes to 0, so halves round toward positive.
    QTest::newRow("s_xsd 0: 60.5 gives 61")
        << "0" << "否" << "Edit5=100;Edit35=2.5" << "Edit6=124.2"
        << "24.2|0|24.2|61" << "||0" << "||" << "0|61|61|61|0|陆拾壹元整" << "";
    QTest::newRow("s_xsd 0: -0.5 gives 0")
        << "0" << "否" << "Edit5=100;Edit35=2.5" << "Edit6=99.8"
        << "-0.2|0|-0.2|0" << "||0" << "||" << "0|0|0|0|0|元整" << "";

    // The product is formed in extended precision (doubles would give 0.58 and 2.97).
    QTest::newRow("0.23 x 2.5 = 0.57")
        << "2" << "否" << "Edit35=2.5" << "Edit6=0.23"
        << "0.23|0|0.23|0.57" << "||0" << "||" << "0|0.57|0.57|0.57|0|元伍角柒分" << "";
    // 1.19 x 2.5 is exactly 2.975 and the row expects 2.98, the half rounded up; lighting uses the
    // same rounding as water.
    QTest::newRow("1.19 x 2.5 = 2.98 (lighting)")
        << "2" << "否" << "Edit36=2.5" << "Edit11=1.19"
        << "|||0" << "1.19|1.19|2.98" << "||" << "0|2.98|2.98|2.98|0|贰元玖角捌分" << "";

    // Consumption.
    QTest::newRow("previous blank: current stands as consumption (water)")
        << "2" << "否" << "Edit35=2" << "Edit6=50"
        << "50|0|50|100" << "||0" << "||" << "0|100|100|100|0|壹佰元整" << "";
    QTest::newRow("previous zero: current stands as consumption (lighting)")
        << "2" << "否" << "Edit10=0;Edit36=0.5" << "Edit11=50"
        << "|||0" << "50|50|25" << "||" << "0|25|25|25|0|贰拾伍元整" << "";
    QTest::newRow("previous zero: current stands as consumption (power)")
        << "2" << "否" << "Edit66=0;Edit70=2" << "Edit65=50"
        << "|||0" << "||0" << "50|50|100" << "0|100|100|100|0|壹佰元整" << "";
    // Clearing the current reading leaves consumption 23 and every value derived from it
    // unchanged.
    QTest::newRow("current cleared: consumption keeps its text")
        << "2" << "否" << settled << "Edit6="
        << "23|0|23|57.5" << "||0" << "||" << "0|57.5|57.5|57.5|0|伍拾柒元伍角" << "";
    // A consumption typed directly is used even without a current reading: 30 x 2.5 = 75.
    QTest::newRow("consumption typed with a previous but no current reading")
        << "2" << "否" << "Edit5=100;Edit35=2.5" << "Edit7=30"
        << "30|0|30|75" << "||0" << "||" << "0|75|75|75|0|柒拾伍元整" << "";
    // A negative consumption is kept as it is: -10 x 2.5 = -25, and the capitals take a negative
    // prefix.
    QTest::newRow("negative consumption")
        << "2" << "否" << "Edit5=100;Edit35=2.5" << "Edit6=90"
        << "-10|0|-10|-25" << "||0" << "||" << "0|-25|-25|-25|0|负贰拾伍元整" << "";
    // The prefix 12 gives consumption 12 - 100 = -88 and amount -220; the prefix 12a then changes
    // nothing.
    QTest::newRow("letters in a reading stop the run at the consumption")
        << "2" << "否" << settled << "Edit6=12a"
        << "-88|0|-88|-220" << "||0" << "||" << "0|-220|-220|-220|0|负贰佰贰拾元整" << "";
    // Typing into Edit5 passes through the empty prefix, so the consumption becomes the current
    // reading 123 alone (123 x 2.5 = 307.5), and x leaves it there.
    QTest::newRow("letters in the previous reading")
        << "2" << "否" << settled << "Edit5=x"
        << "123|0|123|307.5" << "||0" << "||" << "0|307.5|307.5|307.5|0|叁佰零柒元伍角" << "";

    // A consumption whose own text differs from its number settles when the loss is 0 or blank.
    QTest::newRow("12. while the computed loss is 0 ends")
        << "2" << "是" << "Edit1=Z00;Edit35=2.5" << "Edit6=12."
        << "12.|0|12.|30" << "||0" << "||" << "0|30|30|30|0|叁拾元整" << "";
    // Consumption and total keep the text 050, while the amount uses its value: 50 x 2.5 = 125.
    QTest::newRow("050 while the loss is blank ends")
        << "2" << "否" << "Edit35=2.5" << "Edit6=050"
        << "050|0|050|125" << "||0" << "||" << "0|125|125|125|0|壹佰贰拾伍元整" << "";
    QTest::newRow("12. typed as consumption ends")
        << "2" << "否" << "Edit5=100;Edit35=2.5" << "Edit7=12."
        << "12.|0|12.|30" << "||0" << "||" << "0|30|30|30|0|叁拾元整" << "";

    // Lighting and power totals from a typed loss.
    QTest::newRow("lighting consumption typed, no loss: waits")
        << "2" << "否" << "Edit10=100;Edit36=0.5" << "Edit12=40"
        << "|||0" << "40||0" << "||" << "0|0|0|0|0|元整" << "";
    // Pressing comje afterwards fills in the total 40 and the amount 40 x 0.5 = 20, which typing
    // alone left blank and 0.
    QTest::newRow("lighting consumption typed, no loss: next calculation")
        << "2" << "否" << "Edit10=100;Edit36=0.5" << "Edit12=40;comje"
        << "|||0" << "40|40|20" << "||" << "0|20|20|20|0|贰拾元整" << "";
    // With a loss of 2 present, typing the consumption updates the total to 42 and the amount to
    // 21 at once.
    QTest::newRow("lighting consumption typed beside a loss")
        << "2" << "否" << "Edit10=100;Edit36=0.5;Edit32=2" << "Edit12=40"
        << "|||0" << "40|42|21" << "||" << "0|21|21|21|0|贰拾壹元整" << "";
    // Power consumption is 20 - 10 = 10, the total with loss 0.5 is 10.5, and at price 1 the
    // amount is 10.5.
    QTest::newRow("power with a loss")
        << "2" << "否" << "Edit66=10;Edit70=1;Edit68=0.5" << "Edit65=20"
        << "|||0" << "||0" << "10|10.5|10.5" << "0|10.5|10.5|10.5|0|壹拾元伍角" << "";

    // Amounts.
    QTest::newRow("price zero: amount keeps its text")
        << "2" << "否" << settled << "Edit35=0"
        << "23|0|23|57.5" << "||0" << "||" << "0|57.5|57.5|57.5|0|伍拾柒元伍角" << "";
    // A current reading equal to the previous one gives consumption 0 and an amount of 0, even
    // though a price is set.
    QTest::newRow("total 0: amount 0")
        << "2" << "否" << settled << "Edit6=100"
        << "0|0|0|0" << "||0" << "||" << "0|0|0|0|0|元整" << "";

    // Property fee.
    QTest::newRow("property fee 80 x 1.2 x 1")
        << "2" << "否" << "Edit59=80;Edit60=1.2" << "Edit61=1"
        << "|||0" << "||0" << "||" << "96|96|96|96|0|玖拾陆元整" << "";
    // 12.5 x 0.333 x 3 = 12.4875 stays unrounded in Edit62, but the charges round to 12.49.
    QTest::newRow("property fee added unrounded")
        << "2" << "否" << "Edit59=12.5;Edit60=0.333" << "Edit61=3"
        << "|||0" << "||0" << "||" << "12.4875|12.49|12.49|12.49|0|壹拾贰元肆角玖分" << "";
    // A fee typed into Edit62 does not reach the charges, which keep the 96 computed from the
    // inputs.
    QTest::newRow("property fee typed directly: no effect")
        << "2" << "否" << "Edit59=80;Edit60=1.2;Edit61=1" << "Edit62=50"
        << "|||0" << "||0" << "||" << "50|96|96|96|0|玖拾陆元整" << "";
    QTest::newRow("property fee typed directly: next calculation recomputes it")
        << "2" << "否" << "Edit59=80;Edit60=1.2;Edit61=1" << "Edit62=50;comje"
        << "|||0" << "||0" << "||" << "96|96|96|96|0|玖拾陆元整" << "";
    // The text 1.2a is rejected, so the fee computed from 1.2 stays in place.
    QTest::newRow("property fee of letters keeps the fee")
        << "2" << "否" << "Edit59=80;Edit60=1.2;Edit61=1" << "Edit60=1.2a"
        << "|||0" << "||0" << "||" << "96|96|96|96|0|玖拾陆元整" << "";

    // Receivable, received amount and balance.
    QTest::newRow("every amount less the previous balance")
        << "2" << "否"
        << settled + ";Edit36=0.5;Edit11=40;Edit45=10;Edit46=20;Edit59=80;Edit60=1.2;Edit61=1;Edit41=5.5"
        << "Edit47=30"
        << "23|0|23|57.5" << "40|40|20" << "||" << "96|233.5|228|228|0|贰佰贰拾捌元整" << "";
    // The receivable is the charges 57.5 less the previous balance 10, and the received amount
    // follows it at 47.5.
    QTest::newRow("previous balance 10 lowers the receivable")
        << "2" << "否" << settled << "Edit41=10"
        << "23|0|23|57.5" << "||0" << "||" << "0|57.5|47.5|47.5|0|肆拾柒元伍角" << "";
    QTest::newRow("previous balance -10 raises the receivable")
        << "2" << "否" << settled << "Edit41=-10"
        << "23|0|23|57.5" << "||0" << "||" << "0|57.5|67.5|67.5|0|陆拾柒元伍角" << "";
    // Received 300 exceeds the receivable 296.38 by 3.62, which becomes the balance; the capitals
    // spell out the received amount.
    QTest::newRow("received 300 against 296.38")
        << "2" << "否" << "Edit45=296.38" << "Edit42=300"
        << "|||0" << "||0" << "||" << "0|296.38|296.38|300|3.62|叁佰元整" << "";
    // Received keeps the text 300.50, while the balance 4.12 and the capitals use its value.
    QTest::newRow("capitals of the received amount as typed")
        << "2" << "否" << "Edit45=296.38" << "Edit42=300.50"
        << "|||0" << "||0" << "||" << "0|296.38|296.38|300.50|4.12|叁佰元伍角" << "";
    // Changing a fee input moves the receivable to 297.38 and overwrites the received 300 with it.
    QTest::newRow("a new receivable replaces the received amount")
        << "2" << "否" << "Edit45=296.38" << "Edit42=300;Edit46=1"
        << "|||0" << "||0" << "||" << "0|297.38|297.38|297.38|0|贰佰玖拾柒元叁角捌分" << "";
    // A recalculation that leaves the receivable at 296.38 leaves the typed 300 untouched.
    QTest::newRow("an unchanged receivable keeps the received amount")
        << "2" << "否" << "Edit45=296.38" << "Edit42=300;comje"
        << "|||0" << "||0" << "||" << "0|296.38|296.38|300|3.62|叁佰元整" << "";
    // An unparseable received text stays on the page, the balance reads 0, the capitals show the
    // receivable, and failed carries the parse message.
    QTest::newRow("received amount of letters")
        << "2" << "否" << "Edit45=296.38" << "Edit42=abc"
        << "|||0" << "||0" << "||" << "0|296.38|296.38|abc|0|贰佰玖拾陆元叁角捌分"
        << "'abc' is not a valid floating point value";
    QTest::newRow("received amount of a lone minus")
        << "2" << "否" << "Edit45=296.38" << "Edit42=-"
        << "|||0" << "||0" << "||" << "0|296.38|296.38|-|0|贰佰玖拾陆元叁角捌分"
        << "'-' is not a valid floating point value";
    // Unlike letters, an empty received text is not reported as a failure.
    QTest::newRow("received amount cleared stays empty")
        << "2" << "否" << "Edit45=296.38" << "Edit42="
        << "|||0" << "||0" << "||" << "0|296.38|296.38||0|贰佰玖拾陆元叁角捌分" << "";
    // A receivable typed directly replaces the one computed from the charges, and the received
    // amount copies it.
    QTest::newRow("receivable typed: the received amount follows")
        << "2" << "否" << "Edit45=296.38" << "Edit24=100"
        << "|||0" << "||0" << "||" << "0|296.38|100|100|0|壹佰元整" << "";
}

void TestFeeCalc::calculation()
{
    QFETCH(QString, decimals);
    QFETCH(QString, waterLoss);
    QFETCH(QString, setup);
    QFETCH(QString, typed);
    QFETCH(QString, water);
    QFETCH(QString, lighting);
    QFETCH(QString, power);
    QFETCH(QString, fees);
    QFETCH(QString, error);

    TestContext context;
    context.decimals = decimals;
    context.waterLoss = waterLoss;
    FeeCalc calc(context);

    // A page bound to the model: each field shows what the model announced, the typed text included.
    QHash<QString, QString> page;
    // Records the last text announced for each field name, so the check at the end fails if the
    // model changes a field without announcing it.
    connect(&calc, &FeeCalc::textChanged, this, [&page](const QString& name, const QString& text) { page[name] = text; });
    QStringList failures;
    connect(&calc, &FeeCalc::failed, this, [&failures](const QString& message) { failures << message; });

    ResetPage(calc);
    WriteFields(calc, setup);
    // Drops failures raised while writing the setup, so only those caused by the typed input
    // count.
    failures.clear();
    Type(calc, typed);

    QCOMPARE(Texts(calc, kWater).join(u'|'), water);
    QCOMPARE(Texts(calc, kLighting).join(u'|'), lighting);
    QCOMPARE(Texts(calc, kPower).join(u'|'), power);
    QCOMPARE(Texts(calc, kFees).join(u'|'), fees);
    // Only the last message is compared, so earlier failures from intermediate prefixes are
    // allowed.
    QCOMPARE(failures.isEmpty() ? QString() : failures.last(), error);
    // FieldNames lists the fields to check; a field never announced must also be empty in the
    // model, since page.value then gives an empty string.
    for (const QString& name : FeeCalc::FieldNames())
        QCOMPARE(page.value(name), calc.text(name));
}

void TestFeeCalc::settledPageRecalculatesNothing()
{
    TestContext context;
    FeeCalc calc(context);
    ResetPage(calc);
    WriteFields(calc, QStringLiteral("Edit1=A01;Edit5=100;Edit35=2.5;Edit6=123;Edit45=20;Edit41=3"));
    QSignalSpy changes(&calc, &FeeCalc::textChanged);
    // On a settled page a recalculation returns true and changes no text.
    QVERIFY(calc.comjeClick());
    QCOMPARE(changes.count(), 0);
    // Writing the value a field already holds returns true and sets off nothing.
    QVERIFY(calc.setText(QStringLiteral("Edit6"), QStringLiteral("123")));
    QCOMPARE(changes.count(), 0);
}

void TestFeeCalc::nestingThatNeverSettlesIsStopped()
{
    // A loss ratio that differs at every read gives a new loss, total and amount at every run.
    TestContext context;
    FeeCalc calc(context);
    ResetPage(calc);
    WriteFields(calc, QStringLiteral("Edit5=100;Edit35=2.5;Edit6=123"));
    context.ratioChangesEveryRead = true;
    QSignalSpy failures(&calc, &FeeCalc::failed);

    QVERIFY(calc.setText(QStringLiteral("Edit1"), QStringLiteral("A01")));
    // The press cannot settle and returns false; exactly one failure is emitted across both calls,
    // and its message contains 计算已中止.
    QVERIFY(!calc.comjeClick());
    QCOMPARE(failures.count(), 1);
    QVERIFY(failures.at(0).at(0).toString().contains(QStringLiteral("计算已中止")));
    // More than kMaxNesting / 4 ratio reads shows that the runs really repeated before the stop.
    QVERIFY(context.ratioReads > FeeCalc::kMaxNesting / 4);

    // The stop leaves the model usable: with a steady ratio the page settles again.
    context.ratioChangesEveryRead = false;
    // With the ratio steady again the next press settles, and the water fields match the 5 % case
    // of calculation_data.
    QVERIFY(calc.comjeClick());
    QCOMPARE(Texts(calc, kWater).join(u'|'), QStringLiteral("23|1.15|24.15|60.38"));
}

void TestFeeCalc::unknownFieldIsRefused()
{
    TestContext context;
    FeeCalc calc(context);
    // Edit38 is not a field name, so the name overload of setText throws std::out_of_range.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, calc.setText(QStringLiteral("Edit38"), QStringLiteral("x")));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestFeeCalc)
#include "tst_feecalc.moc"
