/*
 * Drives the household picker TFormdcyh and the date picker TBrDateForm through real input: key
 * clicks, input-method commits, mouse clicks and double-clicks, and wheel events built by hand.
 * Every test gets a fresh folder, database and ScriptedDialogs from init, seeded with two areas
 * and five households, and cleanup destroys the picker before the database it reads. The household
 * picker starts from the rows in the shared dbhouse->qdcyh query, so the caller's search must run
 * before the picker is built. Choosing a row leaves it as qdcyh's current record, and
 * ScriptedDialogs records any message a picker raises.
 */
#include "Control.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "billing/DatePicker.h"
#include "billing/HouseholdPicker.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// Households entered out of sequence, so that the picker's order by xh shows; the last one
// has neither name, initials nor number and is never listed.
void AddHouseholds()
{
    TQuery& q = dbhouse->qin;
    // Areas are inserted as 西区 then 东区, while the picker lists 东区 first, so its area list does not
    // follow insertion order.
    for (const char* area : {"西区", "东区"}) {
        q.SetSql("insert into x_ssqyb (ssqy) values (:ssqy)");
        q.ParamByName("ssqy", QString::fromUtf8(area));
        q.ExecSQL();
    }
    struct Row
    {
        int xh;
        const char* ssqy;
        QVariant yhbh, yhmc, pyzjh;
    };
    // Sorted by xh, the listed numbers read 0101, 0102, 0201, 0301, which differs from both
    // insertion order and number order.
    const Row rows[] = {
        {3, "东区", "0201", "张三", "zs"},
        {1, "东区", "0101", "王小明", "wxm"},
        {4, "西区", "0301", "王五", "ww"},
        {2, "西区", "0102", "李四", "ls"},
        {5, "西区", QVariant(), QVariant(), QVariant()},
    };
    for (const Row& r : rows) {
        // Every row gets the same price, area-size and flag values, so the choice test can check
        // any of them, such as ddj2 = 0.9, against the chosen row.
        q.SetSql("insert into x_yhmcb (xh,ssqy,yhbh,yhmc,pyzjh,sdj,ddj,ddj2,mj,dj,sfmj) "
                 "values (:xh,:ssqy,:yhbh,:yhmc,:pyzjh,:sdj,:ddj,:ddj2,:mj,:dj,:sfmj)");
        q.ParamByName("xh", r.xh);
        q.ParamByName("ssqy", QString::fromUtf8(r.ssqy));
        q.ParamByName("yhbh", r.yhbh);
        q.ParamByName("yhmc", r.yhmc);
        q.ParamByName("pyzjh", r.pyzjh);
        q.ParamByName("sdj", 2.5);
        q.ParamByName("ddj", 0.6);
        q.ParamByName("ddj2", 0.9);
        q.ParamByName("mj", 88.5);
        q.ParamByName("dj", 1.2);
        q.ParamByName("sfmj", QString("是"));
        q.ExecSQL();
    }
}

// The bill entry page's own search, which leaves its candidates in qdcyh before the picker opens.
void CallerSearch(const QString& text, const QString& order = "order by xh, yhbh ")
{
    // The order clause is appended to the SQL as text, while the search text is bound three times
    // wrapped in %, which makes a substring match. An empty text gives %%, which matches any
    // non-null value; the fifth household is null in all three fields, and NULL LIKE anything is
    // never true, so it never appears.
    TQuery& q = dbhouse->qdcyh;
    q.Close();
    q.SetSql("select * from x_yhmcb where yhmc like :yhmc or pyzjh like :pyzjh  or yhbh like :yhbh " + order);
    for (const char* p : {"yhmc", "pyzjh", "yhbh"})
        q.ParamByName(p, "%" + text + "%");
    q.Open();
}

// Household numbers as the grid shows them, top to bottom.
QStringList GridNumbers(const TFormdcyh& picker)
{
    const TResultGrid& grid = Control<TResultGrid>(picker, "DBGrid1");
    const QAbstractItemModel* m = grid.model();
    // The yhbh column is found by field name rather than by position, so the numbers are read
    // correctly in whatever order the grid shows its columns.
    const int column = grid.Model()->ColumnOfField("yhbh");
    QStringList numbers;
    for (int row = 0; row < m->rowCount(); ++row)
        numbers << m->index(row, column).data().toString();
    return numbers;
}

QPoint CellCentre(const QTableView& view, const QModelIndex& index) { return view.visualRect(index).center(); }

void ClickRow(TFormdcyh& picker, int row)
{
    TResultGrid& grid = Control<TResultGrid>(picker, "DBGrid1");
    // Clicks the centre of the row's cell in column 1, on the viewport, which is where a table
    // view takes its mouse input.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(grid, grid.model()->index(row, 1)));
}

void Wheel(QWidget* target, int delta)
{
    const QPointF at(target->rect().center());
    // A delta of 120 is one notch, in Qt's eighths of a degree; it is negative when the wheel
    // turns toward the user. sendEvent delivers the event at once.
    QWheelEvent e(at, target->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

// Typed as an operator would: Latin letters by key, Chinese characters through the input method.
void Type(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        // The split is by code point: anything below 0x80 becomes a key click, and every other
        // character is committed by its own input-method event.
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, c.toLatin1());
        } else {
            QInputMethodEvent e;
            e.setCommitString(c);
            QApplication::sendEvent(target, &e);
        }
    }
}

// Press, release, then the second press that the window system reports as a double-click.
void DoubleClick(QWidget* target, QPoint at)
{
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
}

void ShowActive(QDialog& dialog)
{
    dialog.show();
    // Waiting for activation lets the tests' checks of QApplication::focusWidget see the dialog's
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

// The calendar's cell showing a day of the shown month.
QModelIndex DayCell(TBrDateForm& picker, int day)
{
    const QCalendarWidget& calendar = Control<QCalendarWidget>(picker, "Calendar");
    const QAbstractItemModel* m = calendar.findChild<QTableView*>()->model();
    // The first of the shown month is used only to learn how many days that month has.
    const QDate shown(calendar.yearShown(), calendar.monthShown(), 1);
    // Days of the neighbouring months fill the first and last week rows; day d of the shown
    // month is the first cell with its number after the first "1".
    bool inMonth = false;
    for (int row = 0; row < m->rowCount(); ++row)
        for (int col = 0; col < m->columnCount(); ++col) {
            const QString text = m->index(row, col).data().toString();
            inMonth = inMonth || text == "1";
            // A day past the month's end never matches, so an invalid index comes back, as it also
            // does when no cell carries the number.
            if (inMonth && text == QString::number(day) && day <= shown.daysInMonth())
                return m->index(row, col);
        }
    return {};
}

QString DateParts(const TBrDateForm& picker)
{
    // Year, month and day show without zero padding, so 7 March 2026 reads 2026-3-7.
    return Control<QLabel>(picker, "nf").text() + "-" + Control<QLabel>(picker, "yf").text() + "-" + Control<QLabel>(picker, "rq").text();
}

} // namespace

// Household tests use the picker held in m_picker, while date tests build their own TBrDateForm on
// the stack.
class TestPickers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void householdPickerShowsCallersRows();
    void householdSearch_data();
    void householdSearch();
    void householdChosen_data();
    void householdChosen();
    void householdNotChosenOnEmptyGrid_data();
    void householdNotChosenOnEmptyGrid();
    void householdPickerCancelled_data();
    void householdPickerCancelled();
    void householdWheelSteps_data();
    void householdWheelSteps();
    void householdSearchErrorKeepsDialog();

    void dateStartsOnTodayAndOkReturnsIt();
    void dateSteps_data();
    void dateSteps();
    void dateAccelerators_data();
    void dateAccelerators();
    void dateDayClickedAndChosen();
    void dateClosed_data();
    void dateClosed();

private:
    // These are optional so that init can build fresh ones for each test and cleanup can end them
    // in a set order.
    std::optional<TestFolder> m_folder;
    std::optional<TestDatabase> m_db;
    std::optional<ScriptedDialogs> m_dialogs;
    // This is owned here so that cleanup can destroy the picker before the database and scripted
    // dialogs it uses.
    std::unique_ptr<TFormdcyh> m_picker;

    TFormdcyh& OpenPicker(const QString& callerText);
};

void TestPickers::init()
{
    m_folder.emplace();
    m_db.emplace();
    m_dialogs.emplace();
    AddHouseholds();
}

void TestPickers::cleanup()
{
    m_picker.reset();
    m_dialogs.reset();
    m_db.reset();
    m_folder.reset();
}

TFormdcyh& TestPickers::OpenPicker(const QString& callerText)
{
    CallerSearch(callerText);
    m_picker = std::make_unique<TFormdcyh>();
    m_picker->show();
    // QVERIFY returns without a value, which a function returning a reference cannot do, so a
    // failure to activate only produces a warning here.
    if (!QTest::qWaitForWindowActive(m_picker.get()))
        qWarning("household picker did not become active");
    return *m_picker;
}

void TestPickers::householdPickerShowsCallersRows()
{
    // The caller sorts by number, descending, unlike the picker's own xh order, so the grid must
    // show the caller's rows as they are: 0301 before 0101.
    CallerSearch("王", "order by yhbh desc ");
    const QString callerSql = dbhouse->qdcyh.Sql();
    TFormdcyh picker;
    ShowActive(picker);
    QCOMPARE(GridNumbers(picker), QStringList({"0301", "0101"}));
    // Opening must not rerun or replace the caller's query.
    QCOMPARE(dbhouse->qdcyh.Sql(), callerSql);
    const QComboBox& cbssqy = Control<QComboBox>(picker, "cbssqy");
    // The filter starts on 所有, the entry that shows every area, listed ahead of the areas
    // themselves.
    QCOMPARE(cbssqy.currentText(), QString("所有"));
    QStringList areas;
    for (int i = 0; i < cbssqy.count(); ++i)
        areas << cbssqy.itemText(i);
    QCOMPARE(areas, QStringList({"所有", "东区", "西区"}));
    QCOMPARE(QApplication::focusWidget(), &Control<TResultGrid>(picker, "DBGrid1"));
    QCOMPARE(dbhouse->qcx.Active(), false);
}

void TestPickers::householdSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("areas");   // chosen from the list, in this order
    QTest::addColumn<QString>("typedArea");   // then typed into the area's edit
    QTest::addColumn<QStringList>("expected");

    // Results come back in xh order from a substring match on number, name or initials: 02 is in
    // 0102 (xh 2) and 0201 (xh 3), and w is in the initials wxm and ww.
    QTest::newRow("number") << "02" << QStringList() << "" << QStringList({"0102", "0201"});
    QTest::newRow("name") << "王" << QStringList() << "" << QStringList({"0101", "0301"});
    QTest::newRow("initials") << "zs" << QStringList() << "" << QStringList({"0201"});
    QTest::newRow("one initial") << "w" << QStringList() << "" << QStringList({"0101", "0301"});
    QTest::newRow("no match") << "赵" << QStringList() << "" << QStringList();
    // An emptied field still searches; the fifth household stays out, so four rows appear.
    QTest::newRow("cleared: all by xh") << "\b" << QStringList() << "" << QStringList({"0101", "0102", "0201", "0301"});
    QTest::newRow("area chosen") << "" << QStringList({"东区"}) << "" << QStringList({"0101", "0201"});
    QTest::newRow("area and name") << "王" << QStringList({"西区"}) << "" << QStringList({"0301"});
    QTest::newRow("area back to all") << "" << QStringList({"东区", "所有"}) << ""
                                      << QStringList({"0101", "0102", "0201", "0301"});
    // Typing into the editable area box filters in the same way as choosing from the list: 西区
    // gives 0102 and 0301.
    QTest::newRow("area typed") << "" << QStringList() << "西区" << QStringList({"0102", "0301"});
    // The underscore is passed on as a LIKE wildcard for any one character, so 0_0 matches 010 in
    // 0101 and 0102, 020 in 0201 and 030 in 0301.
    QTest::newRow("wildcard as typed") << "0_0" << QStringList() << "" << QStringList({"0101", "0102", "0201", "0301"});
}

void TestPickers::householdSearch()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, areas);
    QFETCH(QString, typedArea);
    QFETCH(QStringList, expected);

    TFormdcyh& picker = OpenPicker("0");
    QComboBox& cbssqy = Control<QComboBox>(picker, "cbssqy");
    for (const QString& area : areas)
        cbssqy.setCurrentIndex(cbssqy.findText(area));
    if (!typedArea.isEmpty()) {
        // Selecting all first makes the typed area replace 所有 instead of adding to it.
        cbssqy.lineEdit()->selectAll();
        Type(cbssqy.lineEdit(), typedArea);
    }
    // "\b" types one character and takes it back: an emptied search field.
    QLineEdit& edit1 = Control<QLineEdit>(picker, "Edit1");
    if (typed == "\b") {
        Type(&edit1, "x");
        QTest::keyClick(&edit1, Qt::Key_Backspace);
    } else {
        Type(&edit1, typed);
    }
    QCOMPARE(GridNumbers(picker), expected);
    // A search, even one with no match, must raise no message and must leave the dialog open.
    QVERIFY(m_dialogs->shown.empty());
    QVERIFY(picker.isVisible());
}

void TestPickers::householdChosen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("keypad Enter") << "keypad";
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("确定") << "ok";
}

void TestPickers::householdChosen()
{
    QFETCH(QString, how);
    TFormdcyh& picker = OpenPicker("");
    // Typing 0 lists the four households in xh order, so row 2 is 0201: 张三 in 东区, xh 3.
    Type(&Control<QLineEdit>(picker, "Edit1"), "0");
    TResultGrid& grid = Control<TResultGrid>(picker, "DBGrid1");
    grid.setFocus();
    const QModelIndex third = grid.model()->index(2, 1);
    if (how == "double-click") {
        DoubleClick(grid.viewport(), CellCentre(grid, third));
    } else {
        ClickRow(picker, 2);
        if (how == "enter")
            QTest::keyClick(&grid, Qt::Key_Return);
        else if (how == "keypad")
            QTest::keyClick(&grid, Qt::Key_Enter, Qt::KeypadModifier);
        else
            QTest::mouseClick(&Control<QPushButton>(picker, "BitBtn1"), Qt::LeftButton);
    }
    QVERIFY(!picker.isVisible());
    QCOMPARE(picker.result(), TFormdcyh::mrYes);
    // The choice is handed back through the shared qdcyh query, which stays open with the chosen
    // household as its current record.
    const TQuery& q = dbhouse->qdcyh;
    QVERIFY(q.Active());
    QCOMPARE(q.AsString("yhbh"), QString("0201"));
    QCOMPARE(q.AsString("yhmc"), QString("张三"));
    QCOMPARE(q.AsString("ssqy"), QString("东区"));
    QCOMPARE(q.AsInteger("xh"), 3);
    QCOMPARE(q.AsFloat("ddj2"), 0.9);
}

void TestPickers::householdNotChosenOnEmptyGrid_data()
{
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("how");
    // Each way of choosing is tried on a grid emptied in two ways: a search that matches nothing,
    // or the caller's query closed under the picker.
    for (const char* how : {"enter", "double-click"}) {
        QTest::addRow("no row, %s", how) << false << how;
        QTest::addRow("closed, %s", how) << true << how;
    }
}

void TestPickers::householdNotChosenOnEmptyGrid()
{
    QFETCH(bool, closed);
    QFETCH(QString, how);
    TFormdcyh& picker = OpenPicker("");
    if (closed)
        dbhouse->qdcyh.Close();
    else
        Type(&Control<QLineEdit>(picker, "Edit1"), "赵");
    TResultGrid& grid = Control<TResultGrid>(picker, "DBGrid1");
    QCOMPARE(grid.model()->rowCount(), 0);
    grid.setFocus();
    if (how == "enter")
        QTest::keyClick(&grid, Qt::Key_Return);
    else
        DoubleClick(grid.viewport(), grid.viewport()->rect().center());
    QVERIFY(picker.isVisible());
    // A result of 0 means the dialog was never finished: nothing was chosen and nothing was
    // cancelled.
    QCOMPARE(picker.result(), 0);
    QVERIFY(m_dialogs->shown.empty());
}

void TestPickers::householdPickerCancelled_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("取消") << "cancel";
    QTest::newRow("Escape") << "escape";
}

void TestPickers::householdPickerCancelled()
{
    QFETCH(QString, how);
    TFormdcyh& picker = OpenPicker("");
    // Enter in the search field chooses nothing: the picker has no default button.
    QTest::keyClick(&Control<QLineEdit>(picker, "Edit1"), Qt::Key_Return);
    QVERIFY(picker.isVisible());
    if (how == "cancel")
        QTest::mouseClick(&Control<QPushButton>(picker, "BitBtn2"), Qt::LeftButton);
    else
        QTest::keyClick(&Control<TResultGrid>(picker, "DBGrid1"), Qt::Key_Escape);
    QVERIFY(!picker.isVisible());
    QCOMPARE(picker.result(), TFormdcyh::mrNo);
    // Cancelling leaves qdcyh open for the caller.
    QVERIFY(dbhouse->qdcyh.Active());
}

void TestPickers::householdWheelSteps_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("row");
    // Each notch moves the current row by one: toward the user moves down, away moves up, and the
    // move stops at the first and last of the four rows.
    QTest::newRow("toward the user: next") << QList<int>{-120} << 1;
    QTest::newRow("two notches") << QList<int>{-120, -120} << 2;
    QTest::newRow("away: previous") << QList<int>{-120, -120, 120} << 1;
    QTest::newRow("stops at the first") << QList<int>{120, 120} << 0;
    QTest::newRow("stops at the last") << QList<int>{-120, -120, -120, -120, -120} << 3;
}

void TestPickers::householdWheelSteps()
{
    QFETCH(QList<int>, deltas);
    QFETCH(int, row);
    TFormdcyh& picker = OpenPicker("");
    TResultGrid& grid = Control<TResultGrid>(picker, "DBGrid1");
    QCOMPARE(grid.currentIndex().row(), 0);
    for (int delta : deltas)
        Wheel(grid.viewport(), delta);
    QCOMPARE(grid.currentIndex().row(), row);
    // The query's record position follows the grid's current row and counts from 0, like the row.
    QCOMPARE(dbhouse->qdcyh.RecNo(), row);
    // The wheel moves the current row instead of scrolling the view.
    QCOMPARE(grid.verticalScrollBar()->value(), 0);
}

void TestPickers::householdSearchErrorKeepsDialog()
{
    TFormdcyh& picker = OpenPicker("");
    // Dropping the household table makes the next search fail inside the database.
    dbhouse->qup.SetSql("drop table x_yhmcb");
    dbhouse->qup.ExecSQL();
    Type(&Control<QLineEdit>(picker, "Edit1"), "w");
    // The failure is reported by exactly one message, and the picker stays open for another try.
    QCOMPARE(m_dialogs->shown.size(), size_t(1));
    QCOMPARE(m_dialogs->shown[0].kind, QString("message"));
    QVERIFY(picker.isVisible());
}

void TestPickers::dateStartsOnTodayAndOkReturnsIt()
{
    // The start date is passed in, not read from the clock, so the result does not depend on when
    // the test runs.
    TBrDateForm picker(nullptr, QDate(2026, 3, 7));
    ShowActive(picker);
    QCOMPARE(DateParts(picker), QString("2026-3-7"));
    QCOMPARE(QApplication::focusWidget()->parentWidget(), &Control<QCalendarWidget>(picker, "Calendar"));
    QTest::mouseClick(&Control<QPushButton>(picker, "OKBtn"), Qt::LeftButton);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.SelectedDate(), QDate(2026, 3, 7));
    // The labels drop zero padding, but the returned value is a full QDate.
    QCOMPARE(picker.SelectedDate().toString("yyyy-MM-dd"), QString("2026-03-07"));
}

void TestPickers::dateSteps_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QDate>("expected");

    // A month step keeps the day unless the new month is shorter; then the day clamps to that
    // month's last day, so 31 January becomes 28 February, or 29 in a leap year.
    QTest::newRow("31 Jan, next month") << QDate(2025, 1, 31) << QStringList{"NextMonthBtn"} << QDate(2025, 2, 28);
    QTest::newRow("31 Jan leap, next month") << QDate(2024, 1, 31) << QStringList{"NextMonthBtn"} << QDate(2024, 2, 29);
    QTest::newRow("1 Jan, previous month") << QDate(2025, 1, 1) << QStringList{"PrevMonthBtn"} << QDate(2024, 12, 1);
    QTest::newRow("31 Mar, previous month") << QDate(2025, 3, 31) << QStringList{"PrevMonthBtn"} << QDate(2025, 2, 28);
    QTest::newRow("15 Dec, next month") << QDate(2025, 12, 15) << QStringList{"NextMonthBtn"} << QDate(2026, 1, 15);
    // Each step starts from the date shown, not from the original day: 31 January goes to 28
    // February, then to 28 March rather than 31.
    QTest::newRow("clamped day stays") << QDate(2025, 1, 31) << QStringList{"NextMonthBtn", "NextMonthBtn"}
                                       << QDate(2025, 3, 28);
    QTest::newRow("next year") << QDate(2025, 6, 10) << QStringList{"nextyear"} << QDate(2026, 6, 10);
    QTest::newRow("previous year") << QDate(2025, 6, 10) << QStringList{"prioryear"} << QDate(2024, 6, 10);
    QTest::newRow("29 Feb, next year") << QDate(2024, 2, 29) << QStringList{"nextyear"} << QDate(2025, 2, 28);
    QTest::newRow("29 Feb, previous year") << QDate(2024, 2, 29) << QStringList{"prioryear"} << QDate(2023, 2, 28);
    // Year steps clamp 29 February in the same way. Four steps end on 28 February 2028, although
    // 2028 is a leap year, because the first step already made it the 28th.
    QTest::newRow("29 Feb, four years on") << QDate(2024, 2, 29) << QStringList(4, "nextyear") << QDate(2028, 2, 28);
}

void TestPickers::dateSteps()
{
    QFETCH(QDate, start);
    QFETCH(QStringList, buttons);
    QFETCH(QDate, expected);

    TBrDateForm picker(nullptr, start);
    ShowActive(picker);
    for (const QString& name : buttons)
        QTest::mouseClick(picker.findChild<QAbstractButton*>(name), Qt::LeftButton);
    QCOMPARE(picker.SelectedDate(), expected);
    QCOMPARE(DateParts(picker), QString("%1-%2-%3").arg(expected.year()).arg(expected.month()).arg(expected.day()));
    // The calendar's shown page must follow the picked date, as the labels do.
    QCOMPARE(Control<QCalendarWidget>(picker, "Calendar").yearShown(), expected.year());
    QCOMPARE(Control<QCalendarWidget>(picker, "Calendar").monthShown(), expected.month());
    QVERIFY(picker.isVisible());
    QTest::keyClick(&Control<QCalendarWidget>(picker, "Calendar"), Qt::Key_Return);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.SelectedDate(), expected);
}

void TestPickers::dateAccelerators_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QDate>("expected");
    // From 20 May 2025, P and N step the year back and forward, and S and X step the month back
    // and forward.
    QTest::newRow("Alt+P") << int(Qt::Key_P) << QDate(2024, 5, 20);
    QTest::newRow("Alt+N") << int(Qt::Key_N) << QDate(2026, 5, 20);
    QTest::newRow("Alt+S") << int(Qt::Key_S) << QDate(2025, 4, 20);
    QTest::newRow("Alt+X") << int(Qt::Key_X) << QDate(2025, 6, 20);
}

void TestPickers::dateAccelerators()
{
    QFETCH(int, key);
    QFETCH(QDate, expected);
    TBrDateForm picker(nullptr, QDate(2025, 5, 20));
    ShowActive(picker);
    QTest::keyClick(&picker, Qt::Key(key), Qt::AltModifier);
    // An accelerator presses its button with a short animation before the click.
    QTRY_COMPARE(picker.SelectedDate(), expected);
}

void TestPickers::dateDayClickedAndChosen()
{
    TBrDateForm picker(nullptr, QDate(2025, 5, 20));
    ShowActive(picker);
    // The day cells live in the calendar's internal QTableView, so clicks go to that view's
    // viewport.
    const auto* view = Control<QCalendarWidget>(picker, "Calendar").findChild<QTableView*>();
    const QModelIndex day9 = DayCell(picker, 9);
    QVERIFY(day9.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CellCentre(*view, day9));
    // A single click picks the day and updates the labels, but the dialog stays open; only the
    // double-click below accepts.
    QCOMPARE(picker.SelectedDate(), QDate(2025, 5, 9));
    QCOMPARE(DateParts(picker), QString("2025-5-9"));
    QVERIFY(picker.isVisible());

    const QModelIndex day27 = DayCell(picker, 27);
    DoubleClick(view->viewport(), CellCentre(*view, day27));
    QVERIFY(!picker.isVisible());
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.SelectedDate(), QDate(2025, 5, 27));
}

void TestPickers::dateClosed_data()
{
    QTest::addColumn<QString>("how");
    // Each of the three ways must reject the dialog rather than accept the shown date.
    QTest::newRow("关闭") << "close";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Alt+C") << "alt-c";
}

void TestPickers::dateClosed()
{
    QFETCH(QString, how);
    TBrDateForm picker(nullptr, QDate(2025, 5, 20));
    ShowActive(picker);
    if (how == "close")
        QTest::mouseClick(&Control<QPushButton>(picker, "cancelBtn"), Qt::LeftButton);
    else if (how == "escape")
        QTest::keyClick(&Control<QCalendarWidget>(picker, "Calendar"), Qt::Key_Escape);
    else
        QTest::keyClick(&picker, Qt::Key_C, Qt::AltModifier);
    // Polled because the Alt+C accelerator animates its button press before the click.
    QTRY_VERIFY(!picker.isVisible());
    QCOMPARE(picker.result(), int(QDialog::Rejected));
}

// QTEST_MAIN creates a full QApplication, which the widgets and input events need.
QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
