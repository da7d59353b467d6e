// The bill-line query page against a real database: each filter, the date kind, the paid
// filter, the footer, the list print and export, the household and date pickers.
#include "billing/HouseholdPicker.h"
#include "common/Rights.h"
#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"
#include "queries/PageBillLines.h"

#include "Control.h"
#include "OtherReaders.h"
#include "TestProgram.h"
#include "TestSql.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace {

// Inserts one bill line into x_djmxb from a ready-made SQL value list. The text is pasted into the
// statement, not bound, so the caller quotes every text and gives exactly the thirteen values in
// the column order shown, with null where a value is absent.
void AddLine(const QString& values)
{
    ExecSql(QStringLiteral("insert into x_djmxb (djh,yhbh,yhmc,kxnr,kxlb,je,nf,yf,drq,dyf,sfrq,ssqy,bzsm) values (")
            + values + u')');
}

// Adds one household to x_yhmcb. The three texts are placed inside quotes with arg(), so a text
// that itself contains a quote would break the statement.
void AddHousehold(const QString& yhbh, const QString& yhmc, const QString& pyzjh)
{
    ExecSql(QStringLiteral("insert into x_yhmcb (yhbh,yhmc,pyzjh) values ('%1','%2','%3')").arg(yhbh, yhmc, pyzjh));
}

} // namespace

// Each test slot gets a fresh program, seeded lines and page from init(), and cleanup() tears them
// down. The page runs its query into dbhouse->qmx, which listed() reads back.
class TestBillLines : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> m_program;
    // Declared after m_program, so it would be destroyed first anyway; cleanup() also resets it
    // first, so the page never outlives the program it was built on.
    std::unique_ptr<TPageBillLines> m_page;

    // Finds a child widget of the page by object name through Control, so the tests reach controls
    // by the names the page gives them.
    template <class W>
    W& control(const char* name) { return Control<W>(*m_page, QLatin1String(name)); }
    // The result grid, whose footer and row colours the tests check.
    TResultGrid& grid() { return control<TResultGrid>("dbgrid7"); }
    // Sends a real left mouse click, so the button reacts as it does for an operator, through its
    // clicked signal.
    void click(const char* name) { QTest::mouseClick(&control<QAbstractButton>(name), Qt::LeftButton); }

    // Bill number and charge of every listed line, in the grid's order.
    QStringList listed()
    {
        // Each entry is the bill number and the charge joined by one blank, for example "0001 水费".
        QStringList out;
        const TQuery& q = dbhouse->qmx;
        // A closed query gives an empty list, so "nothing listed" compares equal to an empty
        // expectation instead of reading stale rows.
        for (int r = 0; q.Active() && r < q.RecordCount(); ++r)
            out << q.Value(r, q.FieldIndex(QStringLiteral("djh"))).toString() + u' '
                       + q.Value(r, q.FieldIndex(QStringLiteral("kxnr"))).toString();
        return out;
    }

private slots:
    void init()
    {
        m_program = std::make_unique<TestProgram>();
        // The rights list holds "所有", so every action is allowed; the export test refills it to
        // take a right away.
        Memo2.Fill(QStringLiteral("所有|"));
        // The four lines behind every expectation: bill 0001 has two paid lines dated 2024-01-05,
        // and 0002 and 0003 are unpaid with no payment date. The charges add up to 10 + 5.5 + 20 +
        // 30 = 65.5, the footer sum, and the two water lines to 15.5, the exported sum. Only the
        // remarks of 0001 water and 0002 contain "2024".
        AddLine("'0001','1001','张三','水费','水费',10,2024,1,'2024-01-05','是','2024-01-10','A区','2024.1-2024.2'");
        AddLine("'0002','1002','李四','水费','水费',5.5,2024,2,'2024-02-03','否',null,'B区','备注2024年'");
        AddLine("'0001','1001','张三','照明电费','照明电费',20,2024,1,'2024-01-05','是','2024-01-10','A区',null");
        AddLine("'0003','2001','王五','物业费','物业费',30,2023,12,'2023-12-20','否',null,'A区','x'");
        // Households 1001 and 1002 share the initials ZS, so looking up "ZS" finds two and needs
        // the picker. 2001 is the only household whose name starts with 王 or whose initials are
        // WW.
        AddHousehold(QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("ZS"));
        AddHousehold(QStringLiteral("1002"), QStringLiteral("张四"), QStringLiteral("ZS"));
        AddHousehold(QStringLiteral("2001"), QStringLiteral("王五"), QStringLiteral("WW"));
        // The page is built after the rows exist, and AttachData comes before the filter texts are
        // set.
        m_page = std::make_unique<TPageBillLines>();
        m_page->AttachData();
        // Default filters that let all four lines through: any year, every area and kind, and a
        // date range from 2023-01-01 to 2024-12-31 that holds every line's date.
        control<QComboBox>("ComboBox20").setEditText(QString());
        control<QComboBox>("ComboBox29").setEditText(QStringLiteral("所有"));
        control<QComboBox>("ComboBox22").setEditText(QStringLiteral("所有"));
        control<QLineEdit>("Edit51").setText(QStringLiteral("2023-01-01"));
        control<QLineEdit>("Edit52").setText(QStringLiteral("2024-12-31"));
    }

    void cleanup()
    {
        // Clears a dialog hook a test may have set, so it cannot answer dialogs in the next test.
        lanhe::SetModalRunner({});
        m_page.reset();
        m_program.reset();
    }

    // Each row sets one control to a text, or none at all when the control name is empty, and
    // names the lines the query must list. Prefix "100" matches 1001 and 1002 but not 2001. A
    // to-date keeps lines of its own day, even with a time of day after it. A from-date one second
    // past midnight of 2024-01-05 drops that day's lines.
    void filters_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // The order in which the query lists the four lines.
        const QStringList all = {"0001 水费", "0001 照明电费", "0002 水费", "0003 物业费"};
        QTest::newRow("nothing chosen") << "" << "" << all;
        QTest::newRow("household number prefix") << "Edit50" << "100" << QStringList{"0001 水费", "0001 照明电费", "0002 水费"};
        QTest::newRow("a name lists nothing") << "Edit50" << "张三" << QStringList{};
        QTest::newRow("year") << "ComboBox20" << "2023" << QStringList{"0003 物业费"};
        QTest::newRow("month") << "ComboBox21" << "2" << QStringList{"0002 水费"};
        QTest::newRow("area") << "ComboBox29" << "B区" << QStringList{"0002 水费"};
        QTest::newRow("empty area matches none") << "ComboBox29" << "" << QStringList{};
        QTest::newRow("water") << "ComboBox22" << "水费" << QStringList{"0001 水费", "0002 水费"};
        QTest::newRow("remark anywhere") << "Edit64" << "2024" << QStringList{"0001 水费", "0002 水费"};
        QTest::newRow("from-date") << "Edit51" << "2024-01-06" << QStringList{"0002 水费"};
        QTest::newRow("no from-date") << "Edit51" << "" << all;
        QTest::newRow("to-date, its own day included") << "Edit52" << "2024-01-05"
                                                        << QStringList{"0001 水费", "0001 照明电费", "0003 物业费"};
        QTest::newRow("from after to") << "Edit51" << "2025-01-01" << QStringList{};
        QTest::newRow("to-date with a time of day") << "Edit52" << "2024-01-05 10:00"
                                                    << QStringList{"0001 水费", "0001 照明电费", "0003 物业费"};
        QTest::newRow("from-date past midnight") << "Edit51" << "2024-01-05 0:00:01" << QStringList{"0002 水费"};
    }

    // The named control is tried as a combo box first, then as a line edit.
    void filters()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        if (auto* box = m_page->findChild<QComboBox*>(control))
            box->setEditText(text);
        else if (auto* edit = m_page->findChild<QLineEdit*>(control))
            edit->setText(text);
        // BitBtn32 runs the query with the texts as they now stand.
        click("BitBtn32");
        QVERIFY(dbhouse->qmx.Active());
        QCOMPARE(listed(), lines);
        // Filters that convert raise no message at all.
        QVERIFY(m_program->dialogs.shown.empty());
    }

    // rrbb2 keeps the lines marked paid (0001's two), and rrbb3 keeps the unpaid ones.
    void paidFilter_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("所有数据") << "rrbb1" << QStringList{"0001 水费", "0001 照明电费", "0002 水费", "0003 物业费"};
        QTest::newRow("已收费数据") << "rrbb2" << QStringList{"0001 水费", "0001 照明电费"};
        QTest::newRow("未收费数据") << "rrbb3" << QStringList{"0002 水费", "0003 物业费"};
    }

    // Choosing a paid filter empties the list until the next query.
    void paidFilter()
    {
        // The first query opens a list, so the test can see that choosing the radio button closes
        // it.
        QFETCH(QString, radio);
        QFETCH(QStringList, lines);
        click("BitBtn32");
        click(radio.toLatin1());
        QVERIFY(!dbhouse->qmx.Active());
        click("BitBtn32");
        QCOMPARE(listed(), lines);
    }

    // With the payment date, unpaid lines (no payment date) drop out.
    void paymentDateKind()
    {
        // Ticking the payment date unticks the bill date and relabels the range. The range
        // 2023-01-01 to 2024-12-31, read against the payment date 2024-01-10, keeps only 0001's
        // lines.
        click("ccbb4");
        QVERIFY(control<QCheckBox>("ccbb4").isChecked());
        QVERIFY(!control<QCheckBox>("ccbb3").isChecked());
        QCOMPARE(control<QLabel>("Label50").text(), QStringLiteral("收费日期从"));
        QCOMPARE(control<QLabel>("Label52").text(), QStringLiteral("到"));
        click("BitBtn32");
        QCOMPARE(listed(), (QStringList{"0001 水费", "0001 照明电费"}));
        click("ccbb3");
        QVERIFY(!control<QCheckBox>("ccbb4").isChecked());
        QCOMPARE(control<QLabel>("Label50").text(), QStringLiteral("填单日期从"));
    }

    // The first query lists all four. Clicking the ticked ccbb3 leaves no date kind, so the second
    // query stops at the message and the earlier four rows stay listed.
    void noDateKindStops()
    {
        click("BitBtn32");
        click("ccbb3");   // unticked: neither kind
        click("BitBtn32");
        QCOMPARE(m_program->dialogs.texts(), QStringList{QStringLiteral("请钩选好是按填单日期还是收费日期查询")});
        QCOMPARE(listed().size(), 4);
    }

    void badYearLeavesTheListClosed_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("year") << "ComboBox20";
        QTest::newRow("month") << "ComboBox21";
    }

    // The same conversion message appears for year and month. The list from the first query is
    // closed and its footer hidden, so no later action works on rows the filters no longer
    // describe.
    void badYearLeavesTheListClosed()
    {
        QFETCH(QString, control);
        click("BitBtn32");
        m_page->findChild<QComboBox*>(control)->setEditText(QStringLiteral("20x4"));
        click("BitBtn32");
        QCOMPARE(m_program->dialogs.texts(), QStringList{QStringLiteral("'20x4' is not a valid integer value")});
        QVERIFY(!dbhouse->qmx.Active());
        QVERIFY(!grid().FooterShown());
    }

    // The footer label stands in the bill number column. The charge column shows 65.50, which is
    // 65.5 written with two decimals. The year column has no sum.
    void footerShowsTheSum()
    {
        click("BitBtn32");
        QVERIFY(grid().FooterShown());
        const TQueryModel& model = *grid().Model();
        QCOMPARE(grid().FooterText(model.ColumnOfField(QStringLiteral("djh"))), QStringLiteral("合计："));
        QCOMPARE(grid().FooterText(model.ColumnOfField(QStringLiteral("je"))), QStringLiteral("65.50"));
        QCOMPARE(grid().FooterText(model.ColumnOfField(QStringLiteral("nf"))), QString());
    }

    // Row 0 is 0001 水费, paid, so it is red. Row 2 is 0002, unpaid, so it has no foreground colour
    // at all.
    void paidLinesAreRed()
    {
        click("BitBtn32");
        const TQueryModel& model = *grid().Model();
        QCOMPARE(model.index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!model.index(2, 3).data(Qt::ForegroundRole).value<QColor>().isValid());
    }

    // The hook records each print preview's title and page orientation, then rejects it, so
    // nothing reaches a printer. Printing with nothing listed must show no preview.
    void printShowsAPortraitPreview()
    {
        QStringList shown;
        lanhe::SetModalRunner([&shown](QDialog& d) {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&d))
                shown << d.windowTitle()
                             + (preview->printer()->pageLayout().orientation() == QPageLayout::Portrait ? " portrait"
                                                                                                         : " landscape");
            return int(QDialog::Rejected);
        });
        click("BitBtn54");   // nothing listed yet
        QVERIFY(shown.isEmpty());
        click("BitBtn32");
        click("BitBtn54");
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(QStringLiteral("费用明细表")) && shown[0].endsWith(QStringLiteral(" portrait")),
                 qPrintable(shown[0]));
    }

    // Without the export right the button refuses even over a listed result. With the right but a
    // closed list, it refuses silently.
    void exportNeedsTheRightAndRows()
    {
        Memo2.Fill(QStringLiteral("单据录入保存|"));
        click("BitBtn32");
        click("BitBtn34");
        QCOMPARE(m_program->dialogs.texts(), QStringList{QStringLiteral("您没有此权限！")});
        Memo2.Fill(QStringLiteral("明细汇总及导出|"));
        m_program->dialogs.clear();
        click("rrbb2");   // closes the list
        click("BitBtn34");
        QVERIFY(m_program->dialogs.shown.empty());
    }

    // Only the two water lines are listed. The queued file type and file name answer the save
    // dialog, and the export adds ".csv" to the name.
    void exportWritesTheList()
    {
        control<QComboBox>("ComboBox22").setEditText(QStringLiteral("水费"));
        click("BitBtn32");
        const QString file = m_program->folder.file(QStringLiteral("lines"));
        m_program->dialogs.fileTypes.push_back(3);
        m_program->dialogs.files.push_back(file);
        click("BitBtn34");
        QCOMPARE(m_program->dialogs.shown.back().kind, QStringLiteral("folder"));
        // Python's csv reader with utf-8-sig reads the file whether or not it starts with a byte
        // order mark. The four rows expected are the titles, the two lines and a footer row
        // carrying the 合计： label and the sum 10 + 5.5 = 15.5.
        const QString rows = RunPython(QStringLiteral("import csv,json,sys\n"
                                                      "print(json.dumps(list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))))"),
                                       {file + QStringLiteral(".csv")});
        const QJsonArray table = QJsonDocument::fromJson(rows.toUtf8()).array();
        QCOMPARE(table.size(), 4);
        QCOMPARE(table[0].toArray().first().toString(), QStringLiteral("是否收费"));
        QCOMPARE(table[1].toArray()[6].toString(), QStringLiteral("张三"));
        QCOMPARE(table[3].toArray()[1].toString(), QStringLiteral("合计："));
        QCOMPARE(table[3].toArray()[8].toString(), QStringLiteral("15.5"));
    }

    // "王" and "WW" each match one household and fill its number in without the picker. "赵" matches
    // none, so the text stays. "ZS" matches two and opens the picker.
    void householdLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pick");   // the row chosen in the picker; -1: the picker cancelled
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("pickerShown");
        QTest::newRow("one household by name") << "王" << -1 << "2001" << false;
        QTest::newRow("one by pinyin initials") << "WW" << -1 << "2001" << false;
        QTest::newRow("none: the text stays") << "赵" << -1 << "赵" << false;
        QTest::newRow("several: the picked one") << "ZS" << 1 << "1002" << true;
        QTest::newRow("several, cancelled") << "ZS" << -1 << "ZS" << true;
    }

    void householdLookup()
    {
        QFETCH(QString, typed);
        QFETCH(int, pick);
        QFETCH(QString, result);
        QFETCH(bool, pickerShown);
        bool shown = false;
        // The hook notes whether the dialog was the household picker. To pick, it moves the
        // picker's query to the chosen row before answering mrYes, so row 1 gives 1002.
        lanhe::SetModalRunner([&](QDialog& d) {
            shown = qobject_cast<TFormdcyh*>(&d) != nullptr;
            if (pick < 0)
                return int(TFormdcyh::mrNo);
            dbhouse->qdcyh.SetRecNo(pick);
            return int(TFormdcyh::mrYes);
        });
        control<QLineEdit>("Edit50").setText(typed);
        // Calls the lookup slot directly rather than clicking a button.
        m_page->BitBtn38Click();
        QCOMPARE(control<QLineEdit>("Edit50").text(), result);
        QCOMPARE(shown, pickerShown);
    }

    void datePickers_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("chosen") << true;
        QTest::newRow("closed") << false;
    }

    void datePickers()
    {
        QFETCH(bool, chosen);
        // The hook puts 2024-03-09 into the calendar and then accepts or rejects. Rejected, both
        // edits keep the dates init() set.
        lanhe::SetModalRunner([chosen](QDialog& d) {
            d.findChild<QCalendarWidget*>()->setSelectedDate(QDate(2024, 3, 9));
            return int(chosen ? QDialog::Accepted : QDialog::Rejected);
        });
        // Shown first so the test can see that opening the picker hides the button again.
        control<QPushButton>("BitBtn36").setVisible(true);
        m_page->BitBtn36Click();
        m_page->BitBtn37Click();
        const QString expected = chosen ? QStringLiteral("2024-03-09") : QString();
        QCOMPARE(control<QLineEdit>("Edit51").text(), chosen ? expected : QStringLiteral("2023-01-01"));
        QCOMPARE(control<QLineEdit>("Edit52").text(), chosen ? expected : QStringLiteral("2024-12-31"));
        QVERIFY(control<QPushButton>("BitBtn36").isHidden());
        QVERIFY(control<QPushButton>("BitBtn37").isHidden());
    }
};

QTEST_MAIN(TestBillLines)
#include "tst_billlines.moc"
