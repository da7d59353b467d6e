/*
 * Tests a dialog that deletes bills (x_dfdjb) and their lines (x_djmxb) for either a whole year or
 * a single year and month. Most tests create a TestFolder and TestDatabase, seed rows with
 * AddBills, and drive the dialog with QTest clicks and keystrokes. ScriptedDialogs records each
 * message box. Left then lists the rows that remain, so the test can compare them with an expected
 * list.
 */
#include "admin/ClearYearDialog.h"

#include "Control.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "data/dbware.h"

#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// These helpers find controls by object name, so the tests depend on the dialog keeping these
// names.
QComboBox* Year(QWidget& d) { return FindControl<QComboBox>(d, "ComboBox1"); }
QComboBox* Month(QWidget& d) { return FindControl<QComboBox>(d, "ComboBox2"); }
QRadioButton* ByYear(QWidget& d) { return FindControl<QRadioButton>(d, "rbb1"); }
QRadioButton* ByMonth(QWidget& d) { return FindControl<QRadioButton>(d, "rbb2"); }
QPushButton* Ok(QWidget& d) { return FindControl<QPushButton>(d, "BitBtn1"); }

// Bills and lines of 2023-03, 2023-04 and 2024-03; each bill has two lines.
void AddBills()
{
    // Rows are written through dbhouse's demo connection, so each caller creates a TestDatabase
    // first.
    QSqlQuery q(dbhouse->democnn());
    const int periods[][2] = {{2023, 3}, {2023, 4}, {2024, 3}};
    int n = 0;
    for (const auto& p : periods) {
        // Bills are numbered B1, B2 and B3 in the order of the periods; both lines of a bill share
        // its number, year and month.
        const QString djh = QStringLiteral("B%1").arg(++n);
        QVERIFY(q.exec(QStringLiteral("insert into x_dfdjb (djh, nf, yf) values ('%1', %2, %3)").arg(djh).arg(p[0]).arg(p[1])));
        for (int line = 0; line < 2; ++line)
            QVERIFY(q.exec(QStringLiteral("insert into x_djmxb (djh, nf, yf) values ('%1', %2, %3)").arg(djh).arg(p[0]).arg(p[1])));
    }
}

// "table:year-month" of every row left, bills first.
QStringList Left()
{
    QStringList out;
    QSqlQuery q(dbhouse->democnn());
    // Bills are listed before lines, and each table is sorted by year and then month, so expected
    // lists do not depend on insertion order.
    for (const char* table : {"x_dfdjb", "x_djmxb"}) {
        q.exec(QStringLiteral("select nf, yf from %1 order by nf, yf").arg(QLatin1String(table)));
        while (q.next())
            out << QStringLiteral("%1:%2-%3").arg(QLatin1String(table)).arg(q.value(0).toInt()).arg(q.value(1).toInt());
    }
    return out;
}

} // namespace

class TstQcsj : public QObject
{
    Q_OBJECT
private slots:
    void startsInYearModeWithEmptyYear();
    void monthModeShowsCurrentMonthAndBackEmptiesIt();
    void clears_data();
    void clears();
    void refusesWithoutYearOrMonth_data();
    void refusesWithoutYearOrMonth();
    void failedLineDeleteKeepsTheBills();
};

// The year list holds 39 items, 2012 through 2050 (2050 - 2012 + 1), yet starts blank; the month
// box is disabled but already filled with 01 to 12.
void TstQcsj::startsInYearModeWithEmptyYear()
{
    TestFolder folder;
    TestDatabase db;
    TFormqcsj dialog;
    QVERIFY(ByYear(dialog)->isChecked());
    QCOMPARE(Year(dialog)->currentText(), QString());
    QCOMPARE(Year(dialog)->count(), 39);
    QCOMPARE(Year(dialog)->itemText(0), QStringLiteral("2012"));
    QCOMPARE(Year(dialog)->itemText(38), QStringLiteral("2050"));
    QVERIFY(!Month(dialog)->isEnabled());
    QCOMPARE(Month(dialog)->itemText(0), QStringLiteral("01"));
    QCOMPARE(Month(dialog)->itemText(11), QStringLiteral("12"));
}

// This test creates no TestFolder or TestDatabase because it checks only control state. It also
// checks that the month is shown as two digits.
void TstQcsj::monthModeShowsCurrentMonthAndBackEmptiesIt()
{
    TFormqcsj dialog;
    dialog.show();
    QTest::mouseClick(ByMonth(dialog), Qt::LeftButton);
    QVERIFY(Month(dialog)->isEnabled());
    QCOMPARE(Month(dialog)->currentText(), QDate::currentDate().toString(QStringLiteral("MM")));
    QTest::mouseClick(ByYear(dialog), Qt::LeftButton);
    QVERIFY(!Month(dialog)->isEnabled());
    QCOMPARE(Month(dialog)->currentText(), QString());
}

void TstQcsj::clears_data()
{
    QTest::addColumn<bool>("byMonth");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("left");
    // Clearing the year 2023 removes B1 and B2 with their four lines, leaving B3's bill and its
    // two lines.
    QTest::newRow("year") << false << "2023" << "" << "数据清空成功！"
                          << QStringList{"x_dfdjb:2024-3", "x_djmxb:2024-3", "x_djmxb:2024-3"};
    // Clearing 2023/04 removes only B2, so "04" still matches rows stored with yf 4.
    QTest::newRow("month, typed with a leading zero") << true << "2023" << "04" << "数据清除成功！"
        << QStringList{"x_dfdjb:2023-3", "x_dfdjb:2024-3", "x_djmxb:2023-3", "x_djmxb:2023-3",
                       "x_djmxb:2024-3", "x_djmxb:2024-3"};
    // 2011 lies below the list's first year but is still accepted; no rows match, so all nine
    // remain and the success text is still shown.
    QTest::newRow("year without bills, typed outside the list") << false << "2011" << "" << "数据清空成功！"
        << QStringList{"x_dfdjb:2023-3", "x_dfdjb:2023-4", "x_dfdjb:2024-3", "x_djmxb:2023-3",
                       "x_djmxb:2023-3", "x_djmxb:2023-4", "x_djmxb:2023-4", "x_djmxb:2024-3", "x_djmxb:2024-3"};
}

void TstQcsj::clears()
{
    QFETCH(bool, byMonth);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, message);
    QFETCH(QStringList, left);
    TestFolder folder;
    TestDatabase db;
    AddBills();
    ScriptedDialogs dialogs;
    TFormqcsj dialog;
    dialog.show();
    // Month mode is chosen before typing, because choosing it preselects the current month; that
    // text is cleared so the typed month replaces it.
    if (byMonth)
        QTest::mouseClick(ByMonth(dialog), Qt::LeftButton);
    QTest::keyClicks(Year(dialog), year);
    if (byMonth) {
        Month(dialog)->clearEditText();
        QTest::keyClicks(Month(dialog), month);
    }
    QTest::mouseClick(Ok(dialog), Qt::LeftButton);
    // Exactly one message box is expected, carrying the given text and the shown title.
    QCOMPARE(dialogs.texts(), QStringList{message});
    QCOMPARE(dialogs.shown.front().title, QStringLiteral("岚禾账通"));
    QCOMPARE(Left(), left);
    // After a successful clear, the dialog is accepted and hidden.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TstQcsj::refusesWithoutYearOrMonth_data()
{
    QTest::addColumn<bool>("byMonth");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("message");
    QTest::newRow("no year") << false << "" << "年度不能为空！";
    QTest::newRow("no year, month mode") << true << "" << "年度不能为空！";
    QTest::newRow("no month") << true << "2023" << "月份不能为空！";
    // A non-numeric year produces the integer conversion error as the message, and no rows are
    // deleted.
    QTest::newRow("year not a number") << false << "20x3" << "'20x3' is not a valid integer value";
}

void TstQcsj::refusesWithoutYearOrMonth()
{
    QFETCH(bool, byMonth);
    QFETCH(QString, year);
    QFETCH(QString, message);
    TestFolder folder;
    TestDatabase db;
    AddBills();
    const QStringList before = Left();
    ScriptedDialogs dialogs;
    TFormqcsj dialog;
    dialog.show();
    if (byMonth) {
        QTest::mouseClick(ByMonth(dialog), Qt::LeftButton);
        // Clearing the preselected month is what makes the "no month" row submit an empty month.
        Month(dialog)->clearEditText();
    }
    QTest::keyClicks(Year(dialog), year);
    QTest::mouseClick(Ok(dialog), Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList{message});
    QCOMPARE(Left(), before);
    // After a refusal, the dialog stays open.
    QVERIFY(dialog.isVisible());
}

void TstQcsj::failedLineDeleteKeepsTheBills()
{
    TestFolder folder;
    TestDatabase db;
    AddBills();
    const QStringList before = Left();
    QSqlQuery q(dbhouse->democnn());
    // The trigger aborts every delete on lines, so clearing 2023 fails; comparing with the earlier
    // snapshot shows the bills are kept as well.
    QVERIFY(q.exec(QStringLiteral("create trigger keep_lines before delete on x_djmxb "
                                  "begin select raise(abort, 'lines are locked'); end")));
    ScriptedDialogs dialogs;
    TFormqcsj dialog;
    dialog.show();
    QTest::keyClicks(Year(dialog), QStringLiteral("2023"));
    QTest::mouseClick(Ok(dialog), Qt::LeftButton);
    // Only one box appears, and it must carry the trigger's text.
    QCOMPARE(dialogs.shown.size(), std::size_t(1));
    QVERIFY2(dialogs.texts().front().contains(QStringLiteral("lines are locked")), qPrintable(dialogs.texts().front()));
    QCOMPARE(Left(), before);
    QVERIFY(dialog.isVisible());
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstQcsj)
#include "tst_clearyear.moc"
