// The bill query page over a real database: the filters alone and together, the order, the
// footer, the tick marks, the checks before a query, the paid filter, the grid's colours and
// rows handed out in batches, deletion and the paid-status change.
#include "common/ChineseCapitals.h"
#include "common/DisplayText.h"
#include "common/Rights.h"
#include "common/TableFilesBlocks.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"
#include "queries/PageBillQuery.h"
#include "queries/PaidStatusDialog.h"
#include "billing/HouseholdPicker.h"
#include "report/Report.h"
#include "settings/Global.h"

#include "Control.h"
#include "OtherConnection.h"
#include "OtherReaders.h"
#include "TestBills.h"
#include "TestProgram.h"
#include "TestSql.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <functional>
#include <memory>
#include <string_view>

namespace {

// Joins one field of every row of dbhouse->qdjcx with commas, in the query's order. The field is
// the bill number unless a test asks for sfxz or iid.
QString Listed(const QString& field = QStringLiteral("djh"))
{
    TQuery& q = dbhouse->qdjcx;
    QStringList values;
    for (int r = 0; r < q.RecordCount(); ++r)
        values << q.Value(r, q.FieldIndex(field)).toString();
    return values.join(u',');
}

// The pages of a PDF and the texts on them as they are printed: words of one line that touch
// are one text, so a number or title broken over two lines, or squeezed into its neighbour,
// does not come back whole. Also counts words drawn over one another. The office suite sets
// Chinese and Latin letters 1.8 points apart; a blank is wider.
const char* const PrintedTexts = R"py(
import html, json, re, subprocess, sys
out = subprocess.run(['pdftotext', '-bbox', sys.argv[1], '-'], capture_output=True, text=True, check=True).stdout
pages, texts, overlaps = [], set(), 0
for page in re.finditer(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', out, re.S):
    pages.append([round(float(page.group(1))), round(float(page.group(2)))])
    words = sorted(((float(y0) + float(y1)) / 2, float(x0), float(x1), html.unescape(t)) for x0, y0, x1, y1, t in
                   re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>',
                              page.group(3)))
    lines = []
    for y, x0, x1, t in words:
        if lines and abs(lines[-1][0] - y) < 3:
            lines[-1][1].append((x0, x1, t))
        else:
            lines.append((y, [(x0, x1, t)]))
    for _, line in lines:
        line.sort()
        text, end = None, None
        for x0, x1, t in line:
            if end is not None and x0 < end - 0.5:
                overlaps += 1
            if end is not None and x0 - end < 2.2:
                text += t
            else:
                if text is not None:
                    texts.add(text)
                text = t
            end = max(end or x1, x1)
        texts.add(text)
print(json.dumps({'pages': pages, 'overlaps': overlaps, 'texts': sorted(texts)}))
)py";

} // namespace

// Each test gets a fresh program, page and report, the five seeded bills and a fixed today of
// 2024-06-01. Assertions read the database and dbhouse->qdjcx directly, as well as the grid.
class TestBillQuery : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> program;
    // Declared before report, so by default it would be destroyed after it. cleanup() resets the
    // page first, so the page is gone before the report it was handed.
    std::unique_ptr<TPageBillQuery> page;
    std::unique_ptr<lanhe::report::TReport> report;

    QLineEdit& edit(const char* name) { return Control<QLineEdit>(*page, name); }
    QComboBox& combo(const char* name) { return Control<QComboBox>(*page, name); }
    QAbstractButton& button(const char* name) { return Control<QAbstractButton>(*page, name); }
    TResultGrid& grid() { return Control<TResultGrid>(*page, "dbgrid1"); }
    // Triggers a menu action found by object name, as if the operator chose it.
    void menu(const char* item) { Control<QAction>(*page, item).trigger(); }

    // Filters that list every bill: no household, year, month, area or dates.
    void listAll()
    {
        edit("Edit9").clear();
        combo("ComboBox8").setEditText({});
        combo("ComboBox9").setEditText({});
        // The area is set to 所有 rather than left empty, because an empty area matches only bills
        // whose area is empty (the row "area emptied by hand" lists 0005 alone).
        combo("ComboBox28").setEditText(QStringLiteral("所有"));
        edit("Edit14").clear();
        edit("Edit19").clear();
    }

    // Fields not given take AddBill's defaults. By the filter rows below, these put 0001 and 0004
    // in A区 and leave them unpaid. Footer example for year 2024 (0001, 0002, 0003 and 0005): zje
    // 10.5 + 20 + 30.25 = 60.75 and ssje 20 + 20 + 30 = 70.
    void addFiveBills()
    {
        AddBill("0001", {{"yhbh", "1201"}, {"yhmc", "张三"}, {"zje", 10.5}, {"scjy", 1}, {"ysje", 9.5},
                         {"ssje", 20}, {"bcjy", 10.5}});
        AddBill("0002", {{"yhbh", "1202"}, {"yhmc", "李四"}, {"yf", 2}, {"ssqy", "B区"}, {"drq", "2024-02-05"},
                         {"dyf", "是"}, {"sfrq", "2024-02-10"}, {"zje", 20}, {"ssje", 20}});
        AddBill("0003", {{"yhbh", "2301"}, {"yhmc", "王五"}, {"yf", 2}, {"drq", "2024-02-20"}, {"dyf", "是"},
                         {"sfrq", "2024-03-01"}, {"zje", 30.25}, {"ssje", 30}});
        AddBill("0004", {{"yhbh", "1201"}, {"yhmc", "张三"}, {"nf", 2023}, {"yf", 12}, {"drq", "2023-12-05"}});
        AddBill("0005", {{"yhbh", "3001"}, {"yhmc", "12号楼"}, {"yf", 3}, {"ssqy", ""}, {"drq", "2024-03-05"}});
    }

private slots:
    void init()
    {
        // Everything is allowed unless a test narrows the rights list.
        program = std::make_unique<TestProgram>();
        Memo2.Fill(QStringLiteral("所有|"));
        page = std::make_unique<TPageBillQuery>();
        report = std::make_unique<lanhe::report::TReport>();
        // The report goes to the page before AttachData, and the year list, dates and areas are
        // filled from a fixed day, so the start values do not depend on the clock.
        page->SetReport(report.get());
        page->AttachData();
        const QDate today(2024, 6, 1);
        page->FillYearList(today);
        page->SetYearAndMonth(today);
        // startValues expects the range to run from 2022-06-12 to 2024-06-01, that is 720 days
        // back from today.
        page->SetDateRange(today);
        // Two areas plus the 所有 entry make the three items startValues counts.
        page->SetAreaFilterList({QStringLiteral("A区"), QStringLiteral("B区")});
        // The bills are added after the page is attached, so nothing is listed until a query runs.
        addFiveBills();
    }

    void cleanup()
    {
        lanhe::SetModalRunner({});
        page.reset();
        report.reset();
        program.reset();
        // Empties the rights list so no test starts with rights left over from the one before.
        Memo2.Fill({});
    }

    void startValues()
    {
        QCOMPARE(combo("ComboBox8").currentText(), QStringLiteral("2024"));
        // 81 years in the list around 2024, with 2024 current.
        QCOMPARE(combo("ComboBox8").count(), 81);
        QCOMPARE(combo("ComboBox9").currentText(), QString());
        QCOMPARE(combo("ComboBox28").currentText(), QStringLiteral("所有"));
        QCOMPARE(combo("ComboBox28").count(), 3);
        QCOMPARE(edit("Edit14").text(), QStringLiteral("2022-06-12"));
        QCOMPARE(edit("Edit19").text(), QStringLiteral("2024-06-01"));
        QVERIFY(Control<QCheckBox>(*page, "ccbb1").isChecked());
        QVERIFY(Control<QRadioButton>(*page, "rbb1").isChecked());
        QCOMPARE(grid().model()->columnCount(), 56);   // the serial column and the bill's 55
    }

    void filters_data()
    {
        QTest::addColumn<QString>("household");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("dateKind");   // ccbb1 or ccbb2
        QTest::addColumn<QString>("paid");       // rbb1, rbb2, rbb3
        QTest::addColumn<QString>("bills");

        // "12" matches household numbers 1201 and 1202 and also the name 12号楼 of 0005, whose
        // number is 3001. With the payment kind and no dates, unpaid bills stay listed. In "all
        // together", prefix "1" matches 0001, 0002, 0004 and 0005; year 2024 drops 0004, A区 drops
        // 0002 and 0005, and unpaid drops 0002, leaving 0001.
        QTest::newRow("nothing") << "" << "" << "" << "所有" << "" << "" << "ccbb1" << "rbb1" << "0001,0002,0003,0004,0005";
        QTest::newRow("number or name prefix") << "12" << "" << "" << "所有" << "" << "" << "ccbb1" << "rbb1"
                                               << "0001,0002,0004,0005";
        QTest::newRow("name prefix") << "张" << "" << "" << "所有" << "" << "" << "ccbb1" << "rbb1" << "0001,0004";
        QTest::newRow("year") << "" << "2024" << "" << "所有" << "" << "" << "ccbb1" << "rbb1" << "0001,0002,0003,0005";
        QTest::newRow("year and month") << "" << "2024" << "2" << "所有" << "" << "" << "ccbb1" << "rbb1" << "0002,0003";
        QTest::newRow("area") << "" << "" << "" << "A区" << "" << "" << "ccbb1" << "rbb1" << "0001,0003,0004";
        QTest::newRow("area emptied by hand") << "" << "" << "" << "" << "" << "" << "ccbb1" << "rbb1" << "0005";
        QTest::newRow("bill dates, to-date included") << "" << "" << "" << "所有" << "2024-02-01" << "2024-02-20"
                                                      << "ccbb1" << "rbb1" << "0002,0003";
        QTest::newRow("payment from-date") << "" << "" << "" << "所有" << "2024-02-01" << "" << "ccbb2" << "rbb1"
                                           << "0002,0003";
        QTest::newRow("payment to-date") << "" << "" << "" << "所有" << "" << "2024-02-28" << "ccbb2" << "rbb1" << "0002";
        // From 08:00 on 2024-02-05 leaves out 0002, dated that day at midnight, while 23:59:59
        // keeps 0003, dated 2024-02-20.
        QTest::newRow("bill dates with times") << "" << "" << "" << "所有" << "2024-02-05 08:00" << "2024-02-20 23:59:59"
                                               << "ccbb1" << "rbb1" << "0003";
        // 0003 was paid on 2024-03-01, so a to-date at 10:00 that day keeps it, and the plain
        // to-date 2024-02-28 does not.
        QTest::newRow("payment to-date with a time") << "" << "" << "" << "所有" << "" << "2024-03-01 10:00" << "ccbb2"
                                                     << "rbb1" << "0002,0003";
        QTest::newRow("payment kind, no dates") << "" << "" << "" << "所有" << "" << "" << "ccbb2" << "rbb1"
                                                << "0001,0002,0003,0004,0005";
        QTest::newRow("paid") << "" << "" << "" << "所有" << "" << "" << "ccbb1" << "rbb2" << "0002,0003";
        QTest::newRow("unpaid") << "" << "" << "" << "所有" << "" << "" << "ccbb1" << "rbb3" << "0001,0004,0005";
        QTest::newRow("all together") << "1" << "2024" << "" << "A区" << "2024-01-01" << "2024-12-31" << "ccbb1"
                                      << "rbb3" << "0001";
    }

    void filters()
    {
        QFETCH(QString, household);
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, area);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, dateKind);
        QFETCH(QString, paid);
        QFETCH(QString, bills);
        edit("Edit9").setText(household);
        combo("ComboBox8").setEditText(year);
        combo("ComboBox9").setEditText(month);
        combo("ComboBox28").setEditText(area);
        edit("Edit14").setText(from);
        edit("Edit19").setText(to);
        // The two date kinds are set one by one, so each row decides both boxes.
        Control<QCheckBox>(*page, "ccbb1").setChecked(dateKind == "ccbb1");
        Control<QCheckBox>(*page, "ccbb2").setChecked(dateKind == "ccbb2");
        Control<QRadioButton>(*page, qPrintable(paid)).setChecked(true);
        button("BitBtn6").click();
        QCOMPARE(Listed(), bills);
        // A query leaves the first listed bill current.
        QCOMPARE(dbhouse->qdjcx.RecNo(), 0);
        QVERIFY(program->dialogs.texts().isEmpty());
    }

    void footerSums()
    {
        combo("ComboBox8").setEditText(QStringLiteral("2024"));
        button("BitBtn6").click();
        TQueryModel& model = *grid().Model();
        QCOMPARE(grid().FooterText(model.ColumnOfField("dyf")), QStringLiteral("合计："));
        QCOMPARE(grid().FooterText(model.ColumnOfField("zje")), QStringLiteral("60.75"));
        QCOMPARE(grid().FooterText(model.ColumnOfField("scjy")), QStringLiteral("1.00"));
        QCOMPARE(grid().FooterText(model.ColumnOfField("ysje")), QStringLiteral("9.50"));
        QCOMPARE(grid().FooterText(model.ColumnOfField("ssje")), QStringLiteral("70.00"));
        QCOMPARE(grid().FooterText(model.ColumnOfField("bcjy")), QStringLiteral("10.50"));
        QCOMPARE(grid().FooterText(model.ColumnOfField("je1")), QString());
        QVERIFY(grid().FooterVisible());
    }

    void queryClearsTicksOfItsYear_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("stillTicked");
        QTest::newRow("2024") << "2024" << "0004";
        QTest::newRow("any year") << "" << "";
    }

    // Every bill is ticked first. A query clears the ticks of its year, so 2024 leaves 0004 (2023)
    // ticked, and an empty year clears them all.
    void queryClearsTicksOfItsYear()
    {
        QFETCH(QString, year);
        QFETCH(QString, stillTicked);
        ExecSql(QStringLiteral("update x_dfdjb set sfxz=1"));
        listAll();
        combo("ComboBox8").setEditText(year);
        button("BitBtn6").click();
        QCOMPARE(SqlRows("select djh from x_dfdjb where sfxz<>0 order by djh").join(u','), stillTicked);
    }

    // Prefix "12" lists 0001, 0002, 0004 and 0005. Ticking all writes sfxz for exactly those and
    // lists them again by household, then bill number: 1201 (0001, 0004), 1202 (0002), 3001
    // (0005). Unticking clears the ticks again.
    void tickAllMarksListedAndReordersByHousehold()
    {
        listAll();
        edit("Edit9").setText(QStringLiteral("12"));
        button("BitBtn6").click();
        QCOMPARE(Listed(), QStringLiteral("0001,0002,0004,0005"));
        Control<QCheckBox>(*page, "cbxz1").setChecked(true);
        QCOMPARE(SqlRows("select djh from x_dfdjb where sfxz<>0 order by djh").join(u','),
                 QStringLiteral("0001,0002,0004,0005"));
        QCOMPARE(Listed(), QStringLiteral("0001,0004,0002,0005"));   // household first, then bill number
        QCOMPARE(Listed("sfxz"), QStringLiteral("1,1,1,1"));
        Control<QCheckBox>(*page, "cbxz1").setChecked(false);
        QCOMPARE(SqlRows("select count(*) from x_dfdjb where sfxz<>0"), QStringList{"0"});
    }

    // With no date kind, the re-query after ticking all leaves out the date range, so all five
    // come back in household order, with 2301 (0003) before 3001 (0005). The tick itself went only
    // to 0005, the one bill listed when the box was ticked.
    void tickAllWithoutDateKindListsEveryDate()
    {
        listAll();
        edit("Edit14").setText(QStringLiteral("2024-03-01"));
        button("BitBtn6").click();
        QCOMPARE(Listed(), QStringLiteral("0005"));
        Control<QCheckBox>(*page, "ccbb1").setChecked(false);
        edit("Edit14").setText(QStringLiteral("not a date"));   // not read without a date kind
        Control<QCheckBox>(*page, "cbxz1").setChecked(true);
        QCOMPARE(SqlRows("select djh from x_dfdjb where sfxz<>0"), QStringList{"0005"});   // the one listed
        QCOMPARE(Listed(), QStringLiteral("0001,0004,0002,0003,0005"));   // re-listed without a date range
        QVERIFY(program->dialogs.texts().isEmpty());
    }

    // With no open result, ticking all writes nothing and opens no list.
    void tickAllWithoutResultDoesNothing()
    {
        dbhouse->qdjcx.Close();
        Control<QCheckBox>(*page, "cbxz1").setChecked(true);
        QCOMPARE(SqlRows("select count(*) from x_dfdjb where sfxz<>0"), QStringList{"0"});
        QVERIFY(!dbhouse->qdjcx.Active());
    }

    // Row 2 in bill-number order is 0003. A click on its tick cell flips sfxz in the database and
    // makes it the remembered bill. Keys here are given in insertion order, so the key of a sixth
    // bill less three is 0003's. A click on another cell only moves the remembered bill.
    void clickOnTickCellTogglesTheBillAndRemembersIt()
    {
        listAll();
        button("BitBtn6").click();
        TQueryModel& model = *grid().Model();
        const QModelIndex tick = model.index(2, model.ColumnOfField("sfxz"));
        QCOMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        grid().clicked(tick);
        QCOMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(SqlRows("select djh from x_dfdjb where sfxz<>0"), QStringList{"0003"});
        QCOMPARE(CurrentRowId, AddBill("0006") - 3);
        grid().clicked(tick);
        QCOMPARE(SqlRows("select count(*) from x_dfdjb where sfxz<>0"), QStringList{"0"});
        grid().clicked(model.index(0, model.ColumnOfField("yhmc")));   // another cell marks, never ticks
        QCOMPARE(SqlRows("select count(*) from x_dfdjb where sfxz<>0"), QStringList{"0"});
        QCOMPARE(CurrentRowId, SqlRows("select iid from x_dfdjb where djh='0001'").first().toLongLong());
    }

    void paidRowsInRed()
    {
        listAll();
        button("BitBtn6").click();
        TQueryModel& model = *grid().Model();
        for (int row = 0; row < model.rowCount(); ++row) {
            const bool paid = model.index(row, model.ColumnOfField("dyf")).data().toString() == QStringLiteral("是");
            // Columns 1, the bill number and the remark are checked: red for a paid bill, an
            // invalid colour for an unpaid one.
            for (int column : {1, model.ColumnOfField("djh"), model.ColumnOfField("bzsm")})
                QCOMPARE(model.index(row, column).data(Qt::ForegroundRole).value<QColor>(),
                         paid ? QColor(Qt::red) : QColor());
        }
    }

    // A filter text that does not convert: the ticks stay as they were, and the list of the
    // last query goes, so that no action works on bills the filter texts no longer describe.
    void invalidTextsLeaveTheTicksAndNoList_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("message");
        QTest::newRow("year") << "20x4" << "" << "" << "'20x4' is not a valid integer value";
        QTest::newRow("month") << "2024" << "1月" << "" << "'1月' is not a valid integer value";
        QTest::newRow("date") << "2024" << "" << "2024-13-01" << "'2024-13-01' is not a valid date and time";
        QTest::newRow("no such day") << "2024" << "" << "2024-02-30" << "'2024-02-30' is not a valid date and time";
    }

    // The first query lists all five, so the test can see the failed query empty the grid and hide
    // the footer. All five ticks survive, so the tick clearing of a query did not run.
    void invalidTextsLeaveTheTicksAndNoList()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, from);
        QFETCH(QString, message);
        listAll();
        button("BitBtn6").click();
        QCOMPARE(grid().model()->rowCount(), 5);
        ExecSql(QStringLiteral("update x_dfdjb set sfxz=1"));
        combo("ComboBox8").setEditText(year);
        combo("ComboBox9").setEditText(month);
        edit("Edit14").setText(from);
        button("BitBtn6").click();
        QCOMPARE(program->dialogs.texts(), QStringList{message});
        QVERIFY(!dbhouse->qdjcx.Active());
        QCOMPARE(grid().model()->rowCount(), 0);
        QVERIFY(!grid().FooterShown());
        QCOMPARE(SqlRows("select count(*) from x_dfdjb where sfxz<>0"), QStringList{"5"});
        // The next query that converts lists again.
        listAll();
        button("BitBtn6").click();
        QCOMPARE(Listed(), QStringLiteral("0001,0002,0003,0004,0005"));
        QVERIFY(grid().FooterShown());
    }

    // The re-query after 选择 with a text that does not convert leaves no list either.
    void invalidTextAtTheRequeryLeavesNoList()
    {
        // Ticking all re-queries with the filter texts, and the impossible date 2024-02-30 makes
        // that re-query fail and close the list.
        listAll();
        button("BitBtn6").click();
        edit("Edit14").setText(QStringLiteral("2024-02-30"));
        Control<QCheckBox>(*page, "cbxz1").click();
        QCOMPARE(program->dialogs.texts(), QStringList{QStringLiteral("'2024-02-30' is not a valid date and time")});
        QVERIFY(!dbhouse->qdjcx.Active());
        QCOMPARE(grid().model()->rowCount(), 0);
    }

    void noDateKindAsks()
    {
        // With neither date kind ticked, the query stops at the message and opens no list.
        Control<QCheckBox>(*page, "ccbb1").setChecked(false);
        button("BitBtn6").click();
        QCOMPARE(program->dialogs.texts(), QStringList{QStringLiteral("请钩选好是按填单日期还是收费日期查询")});
        QVERIFY(!dbhouse->qdjcx.Active());
    }

    // Ticking one date kind unticks the other and relabels the range. Unticking the ticked one
    // leaves neither. Entering the page ticks the bill date again and queries.
    void dateKindsExcludeEachOther()
    {
        auto& ccbb1 = Control<QCheckBox>(*page, "ccbb1");
        auto& ccbb2 = Control<QCheckBox>(*page, "ccbb2");
        ccbb2.click();
        QVERIFY(ccbb2.isChecked() && !ccbb1.isChecked());
        QCOMPARE(Control<QLabel>(*page, "Label18").text(), QStringLiteral("收费日期从"));
        ccbb1.click();
        QVERIFY(ccbb1.isChecked() && !ccbb2.isChecked());
        QCOMPARE(Control<QLabel>(*page, "Label18").text(), QStringLiteral("填单日期从"));
        ccbb1.click();
        QVERIFY(!ccbb1.isChecked() && !ccbb2.isChecked());
        page->Entered();   // entering the page ticks the bill date and lists
        QVERIFY(ccbb1.isChecked());
        QVERIFY(dbhouse->qdjcx.Active());
    }

    // The from-label names the date kind ticked, also when entering the page ticks it.
    void enteringThePageNamesTheBillDate()
    {
        auto& ccbb2 = Control<QCheckBox>(*page, "ccbb2");
        ccbb2.click();
        ccbb2.click();   // both unticked, the label still naming the payment date
        QCOMPARE(Control<QLabel>(*page, "Label18").text(), QStringLiteral("收费日期从"));
        page->Entered();
        QVERIFY(Control<QCheckBox>(*page, "ccbb1").isChecked());
        QCOMPARE(Control<QLabel>(*page, "Label18").text(), QStringLiteral("填单日期从"));
    }

    // Choosing another paid filter closes the list until the next query. With rbb2, that query
    // lists the paid bills 0002 and 0003.
    void paidFilterClosesTheList()
    {
        listAll();
        button("BitBtn6").click();
        Control<QRadioButton>(*page, "rbb2").click();
        QVERIFY(!dbhouse->qdjcx.Active());
        QCOMPARE(grid().model()->rowCount(), 0);
        button("BitBtn6").click();
        QCOMPARE(Listed(), QStringLiteral("0002,0003"));
    }

    // A thousand bills with zje 1.5 each. The model hands the grid fewer rows than it holds, yet
    // the footer sums all of them: 1000 × 1.5 = 1500.00. Moving the query to its last row makes
    // the grid fetch down to row 999, bill 01000.
    void rowsHandedToTheGridInBatches()
    {
        ExecSql(QStringLiteral("delete from x_dfdjb"));
        ExecSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<1000) "
                               "insert into x_dfdjb (djh,yhbh,yhmc,nf,yf,ssqy,drq,dyf,zje,sfxz) "
                               "select printf('%05d',i),'1001','住户',2024,1,'A区','2024-01-05','否',1.5,0 from n"));
        listAll();
        button("BitBtn6").click();
        TQueryModel& model = *grid().Model();
        QCOMPARE(model.AllRowCount(), 1000);
        QVERIFY(model.rowCount() < 1000);
        QCOMPARE(grid().FooterText(model.ColumnOfField("zje")), QStringLiteral("1500.00"));
        dbhouse->qdjcx.Last();   // the current row far down is handed to the grid too
        QCOMPARE(grid().currentIndex().row(), 999);
        QCOMPARE(grid().currentIndex().siblingAtColumn(model.ColumnOfField("djh")).data().toString(),
                 QStringLiteral("01000"));
    }

    void deleteAsksThenRemovesBillAndLines()
    {
        // Two lines on 0002 and one on 0003, so the test can see that only the deleted bill's
        // lines go.
        AddBillLine("0002", QStringLiteral("水费"), 12);
        AddBillLine("0002", QStringLiteral("物业费"), 8);
        AddBillLine("0003", QStringLiteral("水费"), 5);
        listAll();
        button("BitBtn6").click();
        dbhouse->qdjcx.Locate("djh", QStringLiteral("0002"));
        // The first question is answered no and deletes nothing. The second is answered yes and
        // removes 0002 and its two lines, then lists again with the first bill current.
        program->dialogs.answers = {false};
        button("BitBtn10").click();
        QCOMPARE(SqlRows("select count(*) from x_dfdjb"), QStringList{"5"});
        QCOMPARE(program->dialogs.shown.back().title, QStringLiteral("询问"));
        QCOMPARE(program->dialogs.shown.back().text, QStringLiteral("您确定要删除此条选中的记录吗？"));
        program->dialogs.answers = {true};
        button("BitBtn10").click();
        QCOMPARE(SqlRows("select djh from x_dfdjb order by djh").join(u','), QStringLiteral("0001,0003,0004,0005"));
        QCOMPARE(SqlRows("select djh from x_djmxb"), QStringList{"0003"});
        QCOMPARE(Listed(), QStringLiteral("0001,0003,0004,0005"));
        QCOMPARE(dbhouse->qdjcx.RecNo(), 0);
    }

    // A trigger makes every bill delete fail. The error reaches the operator, and 0002's line is
    // still there, so its lines do not go without the bill.
    void deleteThatFailsKeepsTheLines()
    {
        AddBillLine("0002", QStringLiteral("水费"), 12);
        ExecSql(QStringLiteral("create trigger keep before delete on x_dfdjb begin select raise(abort, 'bill kept'); end"));
        listAll();
        button("BitBtn6").click();
        dbhouse->qdjcx.Locate("djh", QStringLiteral("0002"));
        program->dialogs.answers = {true};
        button("BitBtn10").click();
        QVERIFY(program->dialogs.texts().last().contains(QStringLiteral("bill kept")));
        QCOMPARE(SqlRows("select djh from x_djmxb"), QStringList{"0002"});
        QCOMPARE(SqlRows("select count(*) from x_dfdjb"), QStringList{"5"});
    }

    void correctionAndDeletionNeedTheRight_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("修改") << "BitBtn7";
        QTest::newRow("删除") << "BitBtn10";
        QTest::newRow("导出Excel") << "BitBtn8";
    }

    // The rights list lacks the right each button needs, so the button refuses even with nothing
    // listed. With the rights but a closed list it does nothing and says nothing, and the
    // correction hook is never called. The slot is named button, so the member has to be reached
    // as this->button.
    void correctionAndDeletionNeedTheRight()
    {
        QFETCH(QString, button);
        Memo2.Fill(QStringLiteral("单据录入保存|批量打印|"));
        int loaded = 0;
        page->SetCorrection([&](const TQuery&) { ++loaded; });
        this->button(qPrintable(button)).click();   // also with the list closed
        QCOMPARE(program->dialogs.texts(), QStringList{QStringLiteral("您没有此权限！")});
        Memo2.Fill(QStringLiteral("修改删除|明细汇总及导出|"));
        program->dialogs.clear();
        this->button(qPrintable(button)).click();   // closed list: silent
        QVERIFY(program->dialogs.shown.empty());
        QCOMPARE(loaded, 0);
    }

    // The correction hook is handed the query standing on the current bill, here 0003. Correcting
    // writes nothing by itself.
    void correctionHandsTheCurrentBillOver()
    {
        listAll();
        button("BitBtn6").click();
        dbhouse->qdjcx.Locate("djh", QStringLiteral("0003"));
        QString handed;
        page->SetCorrection([&](const TQuery& bill) { handed = bill.AsString("djh"); });
        button("BitBtn7").click();
        QCOMPARE(handed, QStringLiteral("0003"));
        QCOMPARE(SqlRows("select count(*) from x_dfdjb"), QStringList{"5"});
    }

    // The unpaid list holds 0001, 0004 and 0005, with lines only on 0001 and 0005, and 0004
    // ticked. "Ticked paid" changes only 0004, which has no lines. "9:30" is stored as 09:30:00. A
    // status other than 是 leaves every bill and line unpaid with no date. After the change the
    // unpaid list is queried again: empty when all were paid, otherwise on 0004 when it is still
    // listed, else the first bill.
    void paidStatus_data()
    {
        QTest::addColumn<bool>("tickedOnly");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("bills");   // "djh dyf sfrq" of 0001, 0004, 0005
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("current");   // the unpaid list again: the bill last clicked, else the first

        QTest::newRow("all paid") << false << "是" << "2024-05-01"
                                  << "0001|是|2024-05-01 0004|是|2024-05-01 0005|是|2024-05-01"
                                  << "0001|是|2024-05-01 0005|是|2024-05-01" << "";
        QTest::newRow("ticked paid") << true << "是" << "2024-05-01"
                                     << "0001|否|<null> 0004|是|2024-05-01 0005|否|<null>" << "0001|否|<null> 0005|否|<null>" << "0001";
        QTest::newRow("paid at a time of day") << false << "是" << "2024-05-01 9:30"
                                               << "0001|是|2024-05-01 09:30:00 0004|是|2024-05-01 09:30:00 0005|是|2024-05-01 09:30:00"
                                               << "0001|是|2024-05-01 09:30:00 0005|是|2024-05-01 09:30:00" << "";
        QTest::newRow("typed other status") << false << "已收" << "2024-05-01" << "0001|否|<null> 0004|否|<null> 0005|否|<null>"
                                            << "0001|否|<null> 0005|否|<null>" << "0004";
    }

    void paidStatus()
    {
        QFETCH(bool, tickedOnly);
        QFETCH(QString, status);
        QFETCH(QString, date);
        QFETCH(QString, bills);
        QFETCH(QString, lines);
        QFETCH(QString, current);
        AddBillLine("0001", QStringLiteral("水费"), 3);
        AddBillLine("0005", QStringLiteral("水费"), 4);
        listAll();
        Control<QRadioButton>(*page, "rbb3").setChecked(true);
        button("BitBtn6").click();
        QCOMPARE(Listed(), QStringLiteral("0001,0004,0005"));
        TQueryModel& model = *grid().Model();
        // Row 1 of the unpaid list is 0004.
        grid().clicked(model.index(1, model.ColumnOfField("sfxz")));   // ticks 0004 and remembers it
        QString preset;
        // The hook records what the dialog starts with (否 and today), fills in the row's status
        // and date, and presses BitBtn1. The dialog's own result goes back as the answer.
        lanhe::SetModalRunner([&](QDialog& d) {
                        preset = Control<QComboBox>(d, "ComboBox1").currentText() + u' ' + Control<QLineEdit>(d, "Edit1").text();
            Control<QComboBox>(d, "ComboBox1").setEditText(status);
            Control<QLineEdit>(d, "Edit1").setText(date);
            Control<QPushButton>(d, "BitBtn1").click();
            return d.result();
        });
        menu(tickedOnly ? "MenuItem2" : "MenuItem1");
        QCOMPARE(preset, QStringLiteral("否 ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(SqlRows("select djh,dyf,sfrq from x_dfdjb where djh in ('0001','0004','0005') order by djh").join(u' '),
                 bills);
        QCOMPARE(SqlRows("select djh,dyf,sfrq from x_djmxb order by djh").join(u' '), lines);
        QCOMPARE(dbhouse->qdjcx.AsString("djh"), current);
        QVERIFY(program->dialogs.texts().isEmpty());
    }

    // Bill 0002 and its line start paid with a date. Setting every listed bill to 否 clears the
    // payment date in both tables, and the re-listed rows lose their red.
    void unpaidClearsThePaymentDate()
    {
        AddBillLine("0002", QStringLiteral("水费"), 3);
        ExecSql(QStringLiteral("update x_djmxb set dyf='是', sfrq='2024-02-10'"));
        listAll();
        button("BitBtn6").click();
        lanhe::SetModalRunner([&](QDialog& d) {
                        Control<QComboBox>(d, "ComboBox1").setEditText(QStringLiteral("否"));
            Control<QPushButton>(d, "BitBtn1").click();
            return d.result();
        });
        menu("MenuItem1");
        // distinct gives a single row only when every bill ended as 否 with no date.
        QCOMPARE(SqlRows("select distinct dyf || '/' || ifnull(sfrq,'null') from x_dfdjb"), QStringList{"否/null"});
        QCOMPARE(SqlRows("select dyf || '/' || ifnull(sfrq,'null') from x_djmxb"), QStringList{"否/null"});
        for (int row = 0; row < grid().model()->rowCount(); ++row)
            QCOMPARE(grid().model()->index(row, 1).data(Qt::ForegroundRole).value<QColor>(), QColor());
    }

    void paidStatusFailures_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("lockLines");
        QTest::addColumn<QString>("message");
        QTest::newRow("date not a date") << "2024-5-x" << false << "'2024-5-x' is not a valid date and time";
        QTest::newRow("lines cannot be written") << "2024-05-01" << true << "lines kept";
    }

    // A date that does not convert stops before writing. A trigger that refuses line updates makes
    // the whole change fail, so the bills keep their paid state too (0002 and 0003 stay the only
    // paid ones) and the list stays open.
    void paidStatusFailures()
    {
        QFETCH(QString, date);
        QFETCH(bool, lockLines);
        QFETCH(QString, message);
        AddBillLine("0001", QStringLiteral("水费"), 3);
        if (lockLines)
            ExecSql(QStringLiteral("create trigger keep before update on x_djmxb begin select raise(abort, 'lines kept'); end"));
        listAll();
        button("BitBtn6").click();
        lanhe::SetModalRunner([&](QDialog& d) {
                        Control<QComboBox>(d, "ComboBox1").setEditText(QStringLiteral("是"));
            Control<QLineEdit>(d, "Edit1").setText(date);
            Control<QPushButton>(d, "BitBtn1").click();
            return d.result();
        });
        menu("MenuItem1");
        QVERIFY(program->dialogs.texts().join(u'\n').contains(message));
        QCOMPARE(SqlRows("select count(*) from x_dfdjb where dyf='是'"), QStringList{"2"});   // as before
        QVERIFY(dbhouse->qdjcx.Active());
    }

    // The hook presses BitBtn2, which cancels. With nothing listed no dialog opens; after a query
    // the dialog opens once and the cancel writes nothing.
    void paidStatusCancelledOrUnlisted()
    {
        int shown = 0;
        lanhe::SetModalRunner([&](QDialog& d) {
            ++shown;
            Control<QPushButton>(d, "BitBtn2").click();
            return d.result();
        });
        menu("MenuItem1");   // nothing listed: no dialog
        QCOMPARE(shown, 0);
        listAll();
        button("BitBtn6").click();
        menu("MenuItem1");
        QCOMPARE(shown, 1);
        QCOMPARE(SqlRows("select count(*) from x_dfdjb where dyf='是'"), QStringList{"2"});
    }

    // Ten bills listed, three of them ticked: the batch prints all ten or the three, in the
    // grid's order; the preview of a missing template is named and not opened.
    void batchPrintOfListedOrTickedBills_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("printed");
        QTest::newRow("listed") << "N1" << "0001,0002,0003,0004,0005,0006,0007,0008,0009,0010";
        QTest::newRow("ticked") << "N2" << "0003,0007,0009";
    }

    void batchPrintOfListedOrTickedBills()
    {
        QFETCH(QString, item);
        QFETCH(QString, printed);
        // The ten bills are stored from 0010 down to 0001, so their keys run opposite to the bill
        // numbers, and the printed order has to come from the grid, not from the keys.
        ExecSql(QStringLiteral("delete from x_dfdjb"));
        for (int n = 10; n >= 1; --n)
            AddBill(QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')));
        listAll();
        button("BitBtn6").click();
        TQueryModel& model = *grid().Model();
        // Rows 2, 6 and 8 in bill-number order are 0003, 0007 and 0009.
        for (int row : {2, 6, 8})
            grid().clicked(model.index(row, model.ColumnOfField("sfxz")));
        // The current row is moved to the last one so the test can see the print put it back on
        // the first.
        dbhouse->qdjcx.Last();
        BatchPrintFlag = false;
        GlobalSettings->strdydx = QStringLiteral("1");
        menu(qPrintable(item));
        QCOMPARE(SqlRows("select djh from tb_fhzb order by iid").join(u','), printed);
        QVERIFY(BatchPrintFlag);
        QCOMPARE(dbhouse->qdjcx.RecNo(), 0);
        // The one dialog is the message naming st.rpt, so the preview of a missing template is not
        // opened.
        QCOMPARE(program->dialogs.texts().size(), 1);
        QVERIFY(program->dialogs.texts().first().contains(QStringLiteral("st.rpt")));
    }

    // A title click sorts the grid by household name, and the batch is printed in the grid's new
    // order, not the query's.
    void batchPrintFollowsATitleSort()
    {
        listAll();
        button("BitBtn6").click();
        grid().horizontalHeader()->sectionClicked(grid().Model()->ColumnOfField("yhmc"));
        menu("N1");
        QStringList names;
        for (int row = 0; row < grid().model()->rowCount(); ++row)
            names << grid().model()->index(row, grid().Model()->ColumnOfField("djh")).data().toString();
        QCOMPARE(SqlRows("select djh from tb_fhzb order by iid").join(u','), names.join(u','));
    }

    // One paid bill with every kind of charge, to check each printed field's form. The name 张三
    // gives the initials zs. dj1 prints with three decimals and je1 and zje with two. ss1, absent,
    // prints empty. The area is printed as 面积:88.5, and drq holds the day of printing.
    void batchPrintRowFormats()
    {
        ExecSql(QStringLiteral("delete from x_dfdjb"));
        AddBill("0001", {{"yhmc", "张三"}, {"qm1", 100}, {"zm1", 112.5}, {"cjdl1", 12.5}, {"dj1", 3.2}, {"je1", 40},
                         {"zje", 160}, {"ysje", 0}, {"ssje", 0}, {"scjy", 0}, {"bcjy", -160}, {"mj", 88.5}, {"dj", 2.5},
                         {"wysl", 1}, {"wyje", 120}, {"wybzsm", "3月"}, {"kxnr1", "卫生费"}, {"kxje1", 0}, {"dyf", "是"},
                         {"sfrq", "2024-02-01"}, {"nf", 2024}, {"yf", 3}});
        GlobalSettings->str_dwz = QStringLiteral("物业处");
        GlobalSettings->ss_gsmc = QStringLiteral("岚禾小区");
        listAll();
        button("BitBtn6").click();
        menu("N1");
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(SqlRows("select yhmc,pyzjh,qm1,zm1,cjdl1,ss1,dj1,je1,zje,drq,nf,yf,dyf from tb_fhzb"),
                 QStringList{"张三|zs|100|112.5|12.5||3.200|40.00|160.00|" + today + "|2024|3|否"});
        QCOMPARE(SqlRows("select ysje,ssje,jedx,scjy,bcjy,mj,dj,wysl,wyje,wymc,wybzsm,kxnr1,kxje1,dwz,gsmc from tb_fhzb"),
                 QStringList{"|0|" + lanhe::MoneyToChineseCapitals("0") + "|0|-160|面积:88.5|2.5|1|120|物业费|3月|卫生费|0|物业处|岚禾小区"});
    }

    // The balances print as their short texts, "0" included; a bill stored without one (an
    // import of an older program) prints nothing there.
    void batchPrintBalances_data()
    {
        QTest::addColumn<QVariant>("scjy");
        QTest::addColumn<QVariant>("bcjy");
        QTest::addColumn<QString>("printed");
        QTest::newRow("zero") << QVariant(0.0) << QVariant(0.0) << "0|0";
        QTest::newRow("amounts") << QVariant(12.5) << QVariant(-3.0) << "12.5|-3";
        QTest::newRow("none") << QVariant() << QVariant() << "|";
        QTest::newRow("previous only") << QVariant(7.0) << QVariant() << "7|";
    }

    // Each row stores one bill with the given balances and reads them back from the print table.
    void batchPrintBalances()
    {
        QFETCH(QVariant, scjy);
        QFETCH(QVariant, bcjy);
        QFETCH(QString, printed);
        ExecSql(QStringLiteral("delete from x_dfdjb"));
        AddBill("0001", {{"scjy", scjy}, {"bcjy", bcjy}});
        listAll();
        button("BitBtn6").click();
        menu("N1");
        QCOMPARE(SqlRows("select scjy, bcjy from tb_fhzb"), QStringList{printed});
    }

    // After a print the grid's current bill is the first one it lists, also after a title click
    // turned the order around.
    void printsEndOnTheFirstListedBill_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("batch") << "N1";
        QTest::newRow("ticked batch") << "N2";
        QTest::newRow("ledger") << "MenuItem5";
        QTest::newRow("ticked ledger") << "MenuItem6";
    }

    // Two clicks on the bill number title sort it descending, so 0005 comes first. Row 2 is made
    // current so the test can see every print put the current bill back on 0005 and the grid on
    // row 0.
    void printsEndOnTheFirstListedBill()
    {
        QFETCH(QString, item);
        listAll();
        button("BitBtn6").click();
        const int column = grid().Model()->ColumnOfField("djh");
        grid().horizontalHeader()->sectionClicked(column);
        grid().horizontalHeader()->sectionClicked(column);   // descending: 0005 first
        TQuery& q = dbhouse->qdjcx;
        q.SetRecNo(2);
        menu(qPrintable(item));
        QCOMPARE(q.AsString(QStringLiteral("djh")), QStringLiteral("0005"));
        QCOMPARE(grid().currentIndex().row(), 0);
    }

    // Without the print right both items refuse, and the row already in tb_fhzb stays, so the
    // table is not emptied before the right is checked.
    void batchPrintNeedsItsRight()
    {
        Memo2.Fill(QStringLiteral("修改删除|"));
        listAll();
        button("BitBtn6").click();
        ExecSql(QStringLiteral("insert into tb_fhzb (djh) values ('earlier')"));
        menu("N1");
        menu("N2");
        QCOMPARE(program->dialogs.texts(), (QStringList{"您没有此权限！", "您没有此权限！"}));
        QCOMPARE(SqlRows("select djh from tb_fhzb"), QStringList{"earlier"});
    }

    // Columns: hh|hm|zm1|qm1|cjdl|shsl|hjsl|dj|je|bzsm|sfsf|jesum. The property fee line is 88.5 ×
    // 1.2 = 106.2, so 0001's subtotal is 40 + 106.2 = 146.2. The 小计： figure runs on over A01's
    // bills: 146.2 + 11.6 + 18 = 175.8 after 0003, and 0004, without charges, repeats 175.8. The
    // fee item 空 of value 0 gets no line.
    void ledgerLines_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("lines");   // hh|hm|zm1|qm1|cjdl|shsl|hjsl|dj|je|bzsm|sfsf|jesum
        QTest::newRow("listed") << "MenuItem5" << QStringList{
            "A01|张三|112|100|12|0.5|12.5|3.2|40|水费|否|40",
            "A01|张三|<null>|<null>|<null>|<null>|88.5|1.2|106.2|物业管理费|否|106.2",
            "|小计：|<null>|<null>|<null>|<null>|<null>|<null>|146.2|||<null>",
            "B02|李四|<null>|<null>|<null>|<null>|<null>|<null>|-5|退款|是|-5",
            "|小计：|<null>|<null>|<null>|<null>|<null>|<null>|-5|||<null>",
            "A01|张三|520|500|20|0|20|0.58|11.6|照明电费|否|11.6",
            "A01|张三|30|10|20|0|20|0.9|18|动力电费|否|18",
            "|小计：|<null>|<null>|<null>|<null>|<null>|<null>|175.8|||<null>",
            "|小计：|<null>|<null>|<null>|<null>|<null>|<null>|175.8|||<null>"};
        QTest::newRow("ticked") << "MenuItem6" << QStringList{
            "B02|李四|<null>|<null>|<null>|<null>|<null>|<null>|-5|退款|是|-5",
            "|小计：|<null>|<null>|<null>|<null>|<null>|<null>|-5|||<null>"};
    }

    // A bill with water and property fee; a refund on a fee item 3 without item 2; the same
    // household's second bill listed apart; a bill without charges whose household had lines.
    void ledgerLines()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, lines);
        ExecSql(QStringLiteral("delete from x_dfdjb"));
        AddBill("0001", {{"yhbh", "A01"}, {"yhmc", "张三"}, {"qm1", 100}, {"zm1", 112}, {"cjdl1", 12}, {"ss1", 0.5},
                         {"hj1", 12.5}, {"dj1", 3.2}, {"je1", 40}, {"mj", 88.5}, {"dj", 1.2}, {"wyje", 106.2}});
        AddBill("0002", {{"yhbh", "B02"}, {"yhmc", "李四"}, {"kxnr3", "退款"}, {"kxje3", -5}, {"dyf", "是"}, {"sfxz", 1}});
        AddBill("0003", {{"yhbh", "A01"}, {"yhmc", "张三"}, {"qm2", 500}, {"zm2", 520}, {"cjdl2", 20}, {"hj2", 20},
                         {"dj2", 0.58}, {"je2", 11.6}, {"qm3", 10}, {"zm3", 30}, {"cjdl3", 20}, {"hj3", 20}, {"dj3", 0.9},
                         {"je3", 18}, {"kxnr2", "空"}, {"kxje2", 0}});
        AddBill("0004", {{"yhbh", "A01"}, {"yhmc", "张三"}});
        listAll();
        button("BitBtn6").click();
        // The query clears the ticks; the refund bill is ticked again on the grid.
        grid().clicked(grid().Model()->index(1, grid().Model()->ColumnOfField("sfxz")));
        dbhouse->qdjcx.Last();
        BatchPrintFlag = false;
        menu(qPrintable(item));
        // je is rounded to six places so float sums like 106.2 compare as text.
        QCOMPARE(SqlRows("select hh,hm,zm1,qm1,cjdl,shsl,hjsl,dj,round(je,6),bzsm,sfsf,jesum from x_tzdyb order by iid"), lines);
        QCOMPARE(SqlRows("select distinct dyrq from x_tzdyb"),
                 QStringList{QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
        QVERIFY(BatchPrintFlag);
        QCOMPARE(dbhouse->qdjcx.RecNo(), 0);
        QVERIFY(program->dialogs.texts().first().contains(QStringLiteral("sttzd22.rpt")));
    }

    // With nothing ticked, the ticked ledger empties its table and writes no rows.
    void ledgerOfNoTickedBillIsEmpty()
    {
        ExecSql(QStringLiteral("insert into x_tzdyb (hh) values ('earlier')"));
        listAll();
        button("BitBtn6").click();
        menu("MenuItem6");
        QCOMPARE(SqlRows("select count(*) from x_tzdyb"), QStringList{"0"});
    }

    // With no result, none of the four prints touches the ledger table, sets BatchPrintFlag or
    // opens a dialog.
    void ledgerAndBatchWithoutResultDoNothing()
    {
        ExecSql(QStringLiteral("insert into x_tzdyb (hh) values ('earlier')"));
        BatchPrintFlag = false;
        for (const char* item : {"N1", "N2", "MenuItem5", "MenuItem6"})
            menu(item);
        QCOMPARE(SqlRows("select hh from x_tzdyb"), QStringList{"earlier"});
        QVERIFY(!BatchPrintFlag);
        QVERIFY(program->dialogs.shown.empty());
    }

    void householdLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pickerAnswer");   // -1: no picker expected
        QTest::addColumn<QString>("result");
        QTest::newRow("one by pinyin") << "zs" << -1 << "1201";
        QTest::newRow("several, chosen") << "12" << int(TFormdcyh::mrYes) << "1201";
        QTest::newRow("several, cancelled") << "12" << int(TFormdcyh::mrNo) << "12";
        QTest::newRow("none") << "99" << -1 << "99";
    }

    void householdLookup()
    {
        QFETCH(QString, typed);
        QFETCH(int, pickerAnswer);
        QFETCH(QString, result);
        // Households 1201 (initials zs) and 1202 (ls). "12" matches both and needs the picker,
        // "zs" matches one, "99" matches none.
        ExecSql(QStringLiteral("insert into x_yhmcb (xh,yhbh,yhmc,pyzjh) values (1,'1201','张三','zs'), (2,'1202','李四','ls')"));
        int pickers = 0;
        lanhe::SetModalRunner([&](QDialog& d) {
            ++pickers;
            // done() sets the picker's result before the hook answers. mrYes takes the picker's
            // current row, its first household, 1201.
            d.done(pickerAnswer);
            return pickerAnswer;
        });
        edit("Edit9").setText(typed);
        button("BitBtn12").click();
        QCOMPARE(edit("Edit9").text(), result);
        QCOMPARE(pickers, pickerAnswer < 0 ? 0 : 1);
    }

    // The date lookup button shows only while the from-date edit or the button itself has the
    // focus. QTRY waits, because the focus change reaches the page through events.
    void lookupButtonsFollowTheFocus()
    {
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QAbstractButton& lookup = button("BitBtn20");
        QVERIFY(!lookup.isVisible());
        edit("Edit14").setFocus();
        QTRY_VERIFY(lookup.isVisible());
        lookup.setFocus();   // a click on the button keeps it
        QVERIFY(lookup.isVisible());
        edit("Edit9").setFocus();
        QTRY_VERIFY(!lookup.isVisible());
        QVERIFY(button("BitBtn12").isVisible());
    }

    void datePickerFillsFromDate()
    {
        page->show();
        // Accepting without touching the calendar takes its starting date, today. Afterwards the
        // button hides again.
        lanhe::SetModalRunner([](QDialog& d) {
            d.accept();
            return int(QDialog::Accepted);
        });
        edit("Edit14").setFocus();
        button("BitBtn20").click();
        QCOMPARE(edit("Edit14").text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(!button("BitBtn20").isVisible());
    }

    // A trigger refuses the tick of 0002 alone. Ticking all skips that bill without a message and
    // ticks the other four.
    void tickAllSkipsABillThatCannotBeWritten()
    {
        ExecSql(QStringLiteral("create trigger keep before update of sfxz on x_dfdjb when new.djh='0002' "
                               "begin select raise(abort, 'kept'); end"));
        listAll();
        button("BitBtn6").click();
        Control<QCheckBox>(*page, "cbxz1").setChecked(true);
        QCOMPARE(SqlRows("select djh from x_dfdjb where sfxz<>0 order by djh").join(u','),
                 QStringLiteral("0001,0003,0004,0005"));
        QVERIFY(program->dialogs.texts().isEmpty());
    }

    // Counter B changes bill X after this counter listed it: B corrects it in a process of its
    // own (stored again under a new key), deletes it, or sets it paid. Whatever this counter then
    // does with X, it writes nothing, says so, and lists the bills again as they are now.
    void actionOnABillAnotherCounterChanged_data()
    {
        QTest::addColumn<QString>("change");   // corrected, deleted, paid
        QTest::addColumn<QString>("action");
        for (const char* change : {"corrected", "deleted", "paid"}) {
            for (const char* action : {"删除", "更改收费状态", "钩选好的的记录更改状态", "钩选", "选择", "批量打印",
                                       "选择好的记录打印", "打印台账", "修改"})
                QTest::addRow("%s, then %s", change, action) << change << action;
        }
    }

    void actionOnABillAnotherCounterChanged()
    {
        QFETCH(QString, change);
        QFETCH(QString, action);
        // X is given a twelve-character bill number and two lines (60.38 and 96), so deletion and
        // the paid change have lines to act on.
        const QString x = QStringLiteral("202403000007");
        AddBill(x, {{"yhbh", "A01"}, {"yhmc", "张三"}, {"nf", 2024}, {"yf", 3}, {"ssje", 180}});
        AddBillLine(x, QStringLiteral("水费"), 60.38);
        AddBillLine(x, QStringLiteral("物业费"), 96);
        listAll();
        button("BitBtn6").click();
        TQueryModel& model = *grid().Model();
        QVERIFY(dbhouse->qdjcx.Locate("djh", x));
        const int rowX = dbhouse->qdjcx.RecNo();
        // Clicking X's tick cell ticks it and makes it the remembered bill, before the other
        // counter acts.
        grid().clicked(model.index(rowX, model.ColumnOfField("sfxz")));   // ticks X, remembers it
        QVERIFY(program->dialogs.texts().isEmpty());
        QVERIFY(dbhouse->qdjcx.Locate("djh", x));

        if (change == QLatin1String("corrected")) {
            QProcess other;
            other.start(QStringLiteral(LANHE_OTHERCOUNTER), {program->folder.path(), x});
            QVERIFY(other.waitForFinished(30000));
            QVERIFY2(other.exitCode() == 0, other.readAllStandardError().constData());
            // The other counter stores its corrected bill under a new, larger key than the one
            // listed here.
            QVERIFY(other.readAllStandardOutput().trimmed().toLongLong() > dbhouse->qdjcx.AsInteger("iid"));
        } else {
            OtherConnection counter(program->db.path());
            counter.Exec(change == QLatin1String("deleted")
                             ? QStringLiteral("delete from x_dfdjb where djh='%1'").arg(x)
                             : QStringLiteral("update x_dfdjb set dyf='是', sfrq='2024-03-20' where djh='%1'").arg(x));
        }
        // A snapshot of both tables after the other counter's change. The action must leave them
        // exactly like this.
        const QStringList bills = SqlRows("select * from x_dfdjb order by iid");
        const QStringList lines = SqlRows("select * from x_djmxb order by iid");

        // The delete question is answered yes, and the hook sets bills paid on 2024-05-01, so each
        // action would write if it did not first notice the change.
        program->dialogs.answers = {true};
        lanhe::SetModalRunner([&](QDialog& d) {
            Control<QComboBox>(d, "ComboBox1").setEditText(QStringLiteral("是"));
            Control<QLineEdit>(d, "Edit1").setText(QStringLiteral("2024-05-01"));
            Control<QPushButton>(d, "BitBtn1").click();
            return d.result();
        });
        int loaded = 0;
        page->SetCorrection([&](const TQuery&) { ++loaded; });
        const QHash<QString, std::function<void()>> actions = {
            {QStringLiteral("删除"), [&] { button("BitBtn10").click(); }},
            {QStringLiteral("更改收费状态"), [&] { menu("MenuItem1"); }},
            {QStringLiteral("钩选好的的记录更改状态"), [&] { menu("MenuItem2"); }},
            {QStringLiteral("钩选"), [&] { grid().clicked(model.index(rowX, model.ColumnOfField("sfxz"))); }},
            {QStringLiteral("选择"), [&] { Control<QCheckBox>(*page, "cbxz1").setChecked(true); }},
            {QStringLiteral("批量打印"), [&] { menu("N1"); }},
            {QStringLiteral("选择好的记录打印"), [&] { menu("N2"); }},
            {QStringLiteral("打印台账"), [&] { menu("MenuItem5"); }},
            {QStringLiteral("修改"), [&] { button("BitBtn7").click(); }},
        };
        actions.value(action)();

        // Exactly one refusal message. Deletion also shows its question first, so it has two
        // texts.
        QCOMPARE(program->dialogs.texts().filter(QStringLiteral("该单据已被其他操作员修改或删除，请重新查询。")).size(), 1);
        QCOMPARE(program->dialogs.texts().size(), action == QStringLiteral("删除") ? 2 : 1);   // and the question
        QCOMPARE(SqlRows("select * from x_dfdjb order by iid"), bills);
        QCOMPARE(SqlRows("select * from x_djmxb order by iid"), lines);
        QCOMPARE(SqlRows("select count(*) from tb_fhzb"), QStringList{"0"});
        QCOMPARE(SqlRows("select count(*) from x_tzdyb"), QStringList{"0"});
        QCOMPARE(loaded, 0);
        // The list is compared by key, sorted, because it is ordered by bill number. Equal sets
        // show the bills were listed again as stored now.
        QStringList listed = Listed("iid").split(u',');
        listed.sort();
        QStringList stored = SqlRows("select iid from x_dfdjb");
        stored.sort();
        QCOMPARE(listed, stored);
    }

    // A change by another counter to one listed bill does not hold up the work on another one.
    void unchangedBillActedOnWhileAnotherChanged()
    {
        // 0001 is changed after the query. The delete of 0003 still asks only its question, and it
        // removes 0003 and 0003's only line.
        AddBillLine("0003", QStringLiteral("水费"), 5);
        listAll();
        button("BitBtn6").click();
        ExecSql(QStringLiteral("update x_dfdjb set dyf='是' where djh='0001'"));
        QVERIFY(dbhouse->qdjcx.Locate("djh", QStringLiteral("0003")));
        program->dialogs.answers = {true};
        button("BitBtn10").click();
        QCOMPARE(program->dialogs.texts(), QStringList{"您确定要删除此条选中的记录吗？"});
        QCOMPARE(SqlRows("select djh from x_dfdjb order by djh").join(u','), QStringLiteral("0001,0002,0004,0005"));
        QCOMPARE(SqlRows("select count(*) from x_djmxb"), QStringList{"0"});
    }

    // 选择 and 更改收费状态 over bills listed in another order than they were stored in (the list
    // goes by bill number, the file by key): a change of any kind to any one listed bill refuses
    // the whole action; a change of its tick alone, or a bill added meanwhile, does not.
    void bulkWriteChecksEveryListedBill_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("action");
        const QString x = QStringLiteral(" where djh='0008'");
        const std::pair<const char*, QString> changes[] = {
            {"text", "update x_dfdjb set skr='别人'" + x},
            {"Null to empty text", "update x_dfdjb set bzsm=''" + x},
            {"amount", "update x_dfdjb set zje=10.25" + x},
            {"month", "update x_dfdjb set yf=4" + x},
            {"bill date", "update x_dfdjb set drq='2024-01-06'" + x},
            {"deleted", "delete from x_dfdjb" + x},
            {"corrected", "insert into x_dfdjb (djh,yhbh,yhmc,nf,yf,zje,drq,dyf,drrq) select djh,yhbh,yhmc,nf,yf,zje,drq,"
                          "dyf,drrq from x_dfdjb" + x + "; delete from x_dfdjb where iid=(select min(iid) from x_dfdjb" + x + ")"},
            {"ticked", "update x_dfdjb set sfxz=1" + x},
            {"bill added", "insert into x_dfdjb (djh,yhbh,yhmc,nf,yf) values ('0010','9','新',2024,1)"},
        };
        for (const auto& [name, sql] : changes) {
            const bool refused = std::string_view(name) != "ticked" && std::string_view(name) != "bill added";
            for (const char* action : {"选择", "更改收费状态"})
                QTest::addRow("%s, then %s", name, action) << sql << refused << action;
        }
    }

    void bulkWriteChecksEveryListedBill()
    {
        QFETCH(QString, change);
        QFETCH(bool, refused);
        QFETCH(QString, action);
        // Bills 0009 down to 0006 are stored in that order, so the file order by key differs from
        // the listed order 0001 to 0009.
        for (const char* djh : {"0009", "0008", "0007", "0006"})
            AddBill(djh, {{"yhbh", "5"}, {"yhmc", "赵六"}, {"zje", 10.5}});
        for (const char* djh : {"0001", "0006", "0008", "0009"})
            AddBillLine(djh, QStringLiteral("水费"), 3);
        listAll();
        button("BitBtn6").click();
        QCOMPARE(Listed(), QStringLiteral("0001,0002,0003,0004,0005,0006,0007,0008,0009"));
        {
            OtherConnection counter(program->db.path());
            // The "corrected" change is two statements split at the semicolon: a copy of 0008
            // under a new key, then the delete of the older key.
            for (const QString& sql : change.split(u';'))
                counter.Exec(sql);
        }
        // A snapshot after the change. A refused action must leave both tables exactly like this.
        const QStringList bills = SqlRows("select * from x_dfdjb order by iid");
        const QStringList lines = SqlRows("select * from x_djmxb order by iid");
        lanhe::SetModalRunner([&](QDialog& d) {
            Control<QComboBox>(d, "ComboBox1").setEditText(QStringLiteral("是"));
            Control<QLineEdit>(d, "Edit1").setText(QStringLiteral("2024-05-01"));
            Control<QPushButton>(d, "BitBtn1").click();
            return d.result();
        });
        if (action == QStringLiteral("选择"))
            Control<QCheckBox>(*page, "cbxz1").setChecked(true);
        else
            menu("MenuItem1");

        // A refusal shows only the message and writes nothing, not even to the bills listed before
        // the changed one.
        if (refused) {
            QCOMPARE(program->dialogs.texts(), QStringList{"该单据已被其他操作员修改或删除，请重新查询。"});
            QCOMPARE(SqlRows("select * from x_dfdjb order by iid"), bills);
            QCOMPARE(SqlRows("select * from x_djmxb order by iid"), lines);
            return;
        }
        QVERIFY(program->dialogs.texts().isEmpty());
        // The nine listed bills, and no other.
        const QString what = action == QStringLiteral("选择") ? QStringLiteral("sfxz<>0") : QStringLiteral("dyf='是' and sfrq='2024-05-01'");
        // All nine listed bills were written, and the bill added after the query was not. For the
        // paid change, the four lines all end up 是 with the same date.
        QCOMPARE(SqlRows("select count(*) from x_dfdjb where djh<>'0010' and " + what), QStringList{"9"});
        QCOMPARE(SqlRows("select count(*) from x_dfdjb where djh='0010' and (sfxz<>0 or dyf='是')"), QStringList{"0"});
        if (action != QStringLiteral("选择"))
            QCOMPARE(SqlRows("select count(*), dyf||sfrq from x_djmxb group by 2"), QStringList{"4|是2024-05-01"});
    }

    void failedPrintKeepsTheEarlierTable_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("table");
        QTest::newRow("batch") << "N1" << "tb_fhzb";
        QTest::newRow("ledger") << "MenuItem5" << "x_tzdyb";
    }

    // Every bill gets a fee item so each has a ledger line. A trigger refuses the row for bill
    // 0003, or for its household 2301. The print table keeps its earlier row, so a fill that fails
    // partway leaves the previous contents whole.
    void failedPrintKeepsTheEarlierTable()
    {
        QFETCH(QString, item);
        QFETCH(QString, table);
        const QString column = table == QLatin1String("tb_fhzb") ? QStringLiteral("djh") : QStringLiteral("hh");
        ExecSql(QStringLiteral("insert into %1 (%2) values ('earlier')").arg(table, column));
        ExecSql(QStringLiteral("update x_dfdjb set kxnr1='卫生费', kxje1=5"));
        ExecSql(QStringLiteral("create trigger full before insert on %1 when new.%2='0003' or new.%2='2301' "
                               "begin select raise(abort, 'table full'); end").arg(table, column));
        listAll();
        button("BitBtn6").click();
        menu(qPrintable(item));
        QCOMPARE(program->dialogs.texts().size(), 1);   // the error, and no preview step after it
        QVERIFY(program->dialogs.texts().first().contains(QStringLiteral("table full")));
        QCOMPARE(SqlRows(QStringLiteral("select %1 from %2").arg(column, table)), QStringList{"earlier"});
    }

    // The 55 columns of the list in an RTF file as the office suite prints it: every title, number
    // and date whole on one line and nothing drawn over its neighbour; the columns that do not
    // fit beside each other go on over further landscape A4 pages.
    void wideListToRtfStaysReadable()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("no pdftotext to read the printed pages");
        // A bill with long texts and long numbers in every column, to test wrapping and page
        // splitting.
        QVariantHash bill = {{"yhbh", "A12区3栋405室"}, {"yhmc", "欧阳修远"}, {"ssqy", "东区三期"}, {"skr", "王会计"}, {"dyf", "是"},
                             {"drq", "2024-01-05"}, {"sfrq", "2024-02-10"}, {"sbzsm", "2024.01.05-2024.02.04"},
                             {"dbzsm", "一月照明电"}, {"dbzsm3", "一月动力电"}, {"wybzsm", "一季度物业费"},
                             {"bzsm", "本月水表更换 新表从零开始计数 旧表 2024.01.05-2024.02.04 读数 98765.4 已结清 "
                                      "表号 WMQ20240000000000000000000000000001"}};
        const char* const numbers[] = {"qm1", "zm1", "cjdl1", "ss1", "hj1", "dj1", "je1", "qm2", "zm2", "cjdl2",
                                       "ss2", "hj2", "dj2", "je2", "qm3", "zm3", "cjdl3", "ss3", "hj3", "dj3",
                                       "je3", "kxje1", "kxje2", "kxje3", "mj", "dj", "wysl", "wyje", "zje",
                                       "scjy", "ysje", "ssje", "bcjy"};
        // Each number differs, 12345678.25 plus 1111.11 for each step, so no two cells print the
        // same text.
        for (size_t i = 0; i < std::size(numbers); ++i)
            bill.insert(QString::fromLatin1(numbers[i]), 12345678.25 + 1111.11 * double(i));
        for (int i = 1; i <= 3; ++i) {
            bill.insert(QStringLiteral("kxnr%1").arg(i), QStringLiteral("垃圾清运费"));
            bill.insert(QStringLiteral("kxlb%1").arg(i), QStringLiteral("全年"));
        }
        AddBill("0009", bill);
        listAll();
        button("BitBtn6").click();
        program->dialogs.clear();
        // The queued file type 5 and name make the export write 单据.rtf into the test folder.
        program->dialogs.fileTypes = {5};
        program->dialogs.files = {program->folder.file(QStringLiteral("单据"))};
        button("BitBtn8").click();
        QVERIFY(program->dialogs.texts().contains(QStringLiteral("导出成功  ")));
        // The conversion gives a null name when no office suite is found, and the test is then
        // skipped.
        const QString pdf = OfficeConvert(program->folder.file(QStringLiteral("单据.rtf")), QStringLiteral("pdf"),
                                          QStringLiteral("pdf"), program->folder.path());
        if (pdf.isNull())
            QSKIP("no office suite to print with");
        const QJsonObject printed =
            QJsonDocument::fromJson(RunPython(QString::fromLatin1(PrintedTexts), {pdf}).toUtf8()).object();

        const QJsonArray pages = printed[QStringLiteral("pages")].toArray();
        QVERIFY2(pages.size() > 1, "the columns do not go on over further pages");
        // Every page must be 842 by 595 points: A4 landscape.
        for (const QJsonValue page : pages)
            QCOMPARE(page.toArray(), (QJsonArray{842, 595}));
        QCOMPARE(printed[QStringLiteral("overlaps")].toInt(), 0);
        QSet<QString> texts;
        for (const QJsonValue text : printed[QStringLiteral("texts")].toArray())
            texts.insert(text.toString());
        // The expected texts come from the same export table: every title, every cell except the
        // remark, which wraps, and every footer sum. Empty cells are dropped because they print
        // nothing.
        const lanhe::TExportTable table = lanhe::GridExportTable(grid());
        QCOMPARE(table.titles.size(), 55);
        QStringList expected = table.titles;
        std::vector<lanhe::TExportCell> cells(table.titles.size());
        for (int r = 0; r < table.rowCount; ++r) {
            std::fill(cells.begin(), cells.end(), lanhe::TExportCell());
            table.row(r, cells.data());
            for (int c = 0; c < int(table.titles.size()); ++c)
                if (table.titles[c] != QStringLiteral("备注说明"))
                    expected << lanhe::CellText(cells[c]);
        }
        for (const QVariant& sum : table.footer)
            expected << lanhe::DisplayText(sum);
        // The long remark wraps, at blanks (and hyphens), but keeps its numbers and codes whole,
        // even one wider than a remark's column would be.
        expected << QStringLiteral("98765.4") << QStringLiteral("WMQ20240000000000000000000000000001");
        expected.removeAll(QString());
        for (const QString& text : expected)
            QVERIFY2(texts.contains(text), qPrintable(text));
    }
};

QTEST_MAIN(TestBillQuery)
#include "tst_billquery.moc"
