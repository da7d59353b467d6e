/*
 * Drives TPageBillEntry the way an operator does, with keystrokes, mouse clicks and input-method
 * commits, against a test database holding four households. It checks the text of named controls,
 * the control holding focus and the messages ScriptedDialogs records. init builds a fresh folder,
 * database, settings, message recorder and shown page for every slot. cleanup drops any scripted
 * modal runner and then destroys them in reverse order. The slots cover the Enter path, key
 * filtering in the property-fee fields, the running arithmetic of a typed bill, the reset button,
 * search and the picker, previous values, the next-household button and the date button.
 */
#include "Control.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "TestSettings.h"
#include "TestSql.h"
#include "TypeText.h"
#include "billing/DatePicker.h"
#include "common/Rights.h"
#include "billing/HouseholdPicker.h"
#include "billing/PageBillEntry.h"
#include "common/Numbering.h"
#include "common/widgets/Modal.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Gives the shown text of a control looked up by object name, so expectations can name combo boxes
// and line edits alike: a combo box with that name yields its current text, and any other name
// goes to FindControl as a line edit.
QString TextOf(const QWidget& page, const QString& name)
{
    if (auto* combo = page.findChild<QComboBox*>(name))
        return combo->currentText();
    return FindControl<QLineEdit>(page, name)->text();
}

// Households: A01 (water 2.5, lighting 0.6, power 0.9, loss 5 %, initial readings 100/200/300),
// A02 with a property fee by area 80 at 1.2, B01 and B02 sharing the name fragment 王; sequence
// numbers 1, 2, 4, 5 (3 is missing).
void AddHouseholds()
{
    // Sequence numbers 1, 2, 4 and 5 leave the gap at 3 that the "gap" row of nextHousehold runs
    // into. A01 has no bills yet, so a search for it falls back to the 100, 200 and 300 given
    // here. A02's area 80 at 1.2 becomes the fee 80 × 1.2 × 1 = 96 that areaFeeShowsGroup expects.
    ExecSql("insert into x_yhmcb (xh,ssqy,yhbh,yhmc,pyzjh,sdj,ddj,ddj2,sfmj,mj,dj,sqcsl,dqcsl1,dqcsl2,sshbl) values "
         "(1,'东区','A01','张三','zs',2.5,0.6,0.9,'否',50,1,100,200,300,5)");
    ExecSql("insert into x_yhmcb (xh,ssqy,yhbh,yhmc,pyzjh,sdj,ddj,ddj2,sfmj,mj,dj,sqcsl,dqcsl1,dqcsl2,sshbl) values "
         "(2,'东区','A02','李四','ls',3,0.5,0,'是',80,1.2,0,0,0,0)");
    // B01 and B02 both hold 王 in their names, so searching 王 matches two households and opens the
    // picker in pickerAmongSeveral.
    ExecSql("insert into x_yhmcb (xh,ssqy,yhbh,yhmc,pyzjh,sdj,ddj,sfmj) values (4,'西区','B01','王五','ww',2,0.5,'否')");
    ExecSql("insert into x_yhmcb (xh,ssqy,yhbh,yhmc,pyzjh,sdj,ddj,sfmj) values (5,'西区','B02','王六','wl',2,0.5,'否')");
}

// A bill of A01: "djh,nf,bcjy,zm1,zm2,zm3".
void AddBill(const QString& values)
{
    // Splitting is on plain commas, so no value may hold one, and six values are required or v[5]
    // is out of range. Only djh is quoted in the SQL, so the others go in as SQL literals: "null"
    // as the balance stores a NULL, which the "Null balance shows 0" row uses. Every bill is for
    // month 1.
    const QStringList v = values.split(u',');
    ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,nf,yf,bcjy,zm1,zm2,zm3) values ('%1','A01',%2,1,%3,%4,%5,%6)")
             .arg(v[0], v[1], v[2], v[3], v[4], v[5]));
}

} // namespace

class TestBillEntry : public QObject
{
    Q_OBJECT

private:
    // Created anew by init for each slot and destroyed by cleanup in reverse order, so the page
    // goes first, before the message recorder, settings and database set up ahead of it.
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TestSettings> settings;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TPageBillEntry> page;

    QString text(const QString& name) const { return TextOf(*page, name); }
    QLineEdit* edit(const char* name) const { return FindControl<QLineEdit>(*page, QLatin1String(name)); }
    // An empty name when nothing holds focus, so a comparison with a field name fails instead of
    // dereferencing null.
    QString focusName() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

    // Replaces whatever Edit1 held with the given text and presses Return there, which starts the
    // page's household lookup; the slots then read the fields it filled and where focus went.
    void Search(const QString& household)
    {
        TypeText(edit("Edit1"), household);
        QTest::keyClick(edit("Edit1"), Qt::Key_Return);
    }

private slots:
    void init()
    {
        folder = std::make_unique<TestFolder>();
        db = std::make_unique<TestDatabase>();
        settings = std::make_unique<TestSettings>(*folder);
        // These settings come back as page defaults: after a reset, resetEmptiesTheHousehold
        // expects ComboBox7, ComboBox13, esbzsm and ComboBox15 to show str_skr, str_cbr, ss_sbzsm
        // and ss_xmbzsm1.
        settings->s_xsd = QStringLiteral("2");
        settings->ss_qmkss = QStringLiteral("是");
        settings->str_skr = QStringLiteral("李收");
        settings->str_cbr = QStringLiteral("王抄");
        settings->ss_sbzsm = QStringLiteral("水备注");
        settings->ss_xmbzsm1 = QStringLiteral("项目备注");
        // The rights text 所有| lets the operator past the rights check, as the checksInOrder rows
        // in tst_billsave show.
        Memo2.Fill(QStringLiteral("所有|"));
        AddHouseholds();
        dialogs = std::make_unique<ScriptedDialogs>();
        page = std::make_unique<TPageBillEntry>();
        // Every date here is 15 March 2024, which fixes the year list and the period the page
        // starts from; dateButton relies on Edit2 holding 2024-03-15 when the calendar is
        // cancelled.
        page->FillYearList(QDate(2024, 3, 15));
        page->BitBtn4Click();
        page->SetPeriod(QDate(2024, 3, 15));
        page->show();
        // Focus checks need the page to be the active window, so init fails the slot if it never
        // becomes active.
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }
    void cleanup()
    {
        // The runner installed by pickerAmongSeveral captures that slot's locals by reference, so
        // it is cleared here before a later slot could run it with those locals gone.
        lanhe::SetModalRunner({});
        page.reset();
        dialogs.reset();
        settings.reset();
        db.reset();
        folder.reset();
    }

    // Each row names the field that gets focus, whether group gb1 is visible and the control
    // expected to hold focus after Return. gb1 is made visible whenever Edit59 to Edit62 are used.
    void enterPath_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("areaFee");
        QTest::addColumn<QString>("to");
        // Pairs of source and target in Enter order. Several fields end on Edit42 (cbdy and
        // Edit24) and on BitBtn19 (Edit42, ComboBox7 and ComboBox13), and Edit41 leads to Edit24.
        const char* const path[][2] = {
            {"Edit38", "exh"}, {"exh", "ComboBox5"}, {"ComboBox5", "ComboBox6"}, {"ComboBox6", "Edit2"},
            {"Edit2", "Edit6"}, {"Edit6", "Edit5"}, {"Edit5", "Edit7"}, {"Edit7", "Edit31"}, {"Edit31", "Edit33"},
            {"Edit33", "Edit35"}, {"Edit35", "Edit8"}, {"Edit8", "Edit11"}, {"Edit11", "Edit10"}, {"Edit10", "Edit12"},
            {"Edit12", "Edit32"}, {"Edit32", "Edit34"}, {"Edit34", "Edit36"}, {"Edit36", "Edit13"},
            {"Edit59", "Edit60"}, {"Edit60", "Edit61"}, {"Edit61", "Edit62"}, {"Edit62", "ewybz"},
            {"ewybz", "ComboBox14"}, {"ComboBox14", "Edit45"}, {"Edit45", "ComboBox15"}, {"ComboBox15", "ComboBox16"},
            {"ComboBox16", "Edit46"}, {"Edit46", "ComboBox17"}, {"ComboBox17", "ComboBox18"},
            {"ComboBox18", "Edit47"}, {"Edit47", "ComboBox19"}, {"ComboBox19", "cbdy"}, {"cbdy", "Edit42"},
            {"Edit41", "Edit24"}, {"Edit24", "Edit42"}, {"Edit42", "BitBtn19"}, {"ComboBox7", "BitBtn19"},
            {"ComboBox13", "BitBtn19"},
        };
        // Row names are the source fields, and all these rows keep gb1 visible so the property-fee
        // fields can take focus.
        for (const auto& step : path)
            QTest::newRow(step[0]) << QString::fromLatin1(step[0]) << true << QString::fromLatin1(step[1]);
        // Only Edit13 depends on gb1: with the group shown Return enters Edit59, with it hidden it
        // skips the group and goes to ComboBox14.
        QTest::newRow("Edit13 with property fee") << "Edit13" << true << "Edit59";
        QTest::newRow("Edit13 without property fee") << "Edit13" << false << "ComboBox14";
        // Fields without an Enter step keep the focus.
        QTest::newRow("power row") << "Edit65" << false << "Edit65";
        QTest::newRow("area") << "cbssqy" << false << "cbssqy";
        QTest::newRow("total") << "Edit44" << false << "Edit44";
    }
    // gb1's visibility is set before the field is focused, since a hidden widget cannot take
    // focus. No message may appear afterwards, so Return on the empty start-up fields must not
    // raise a conversion error.
    void enterPath()
    {
        QFETCH(QString, from);
        QFETCH(bool, areaFee);
        QFETCH(QString, to);
        FindControl<QGroupBox>(*page, "gb1")->setVisible(areaFee);
        QWidget* field = FindControl<QWidget>(*page, from);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(focusName(), to);
        QVERIFY(dialogs->texts().isEmpty());
    }

    void propertyFeeKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        // Each row types raw keys into one of the four property-fee fields and gives the text that
        // remains: letters, blanks, plus signs and commas are dropped, while digits, the decimal
        // point in Edit59 and the minus sign in Edit60 are kept.
        QTest::newRow("letters dropped") << "Edit59" << "8a0b.5" << "80.5";
        QTest::newRow("minus and blanks") << "Edit60" << "- 1+2" << "-12";
        QTest::newRow("months") << "Edit61" << "1x2" << "12";
        QTest::newRow("fee") << "Edit62" << "9,6" << "96";
    }
    // Backspace still removes the last kept character ("80.5" becomes "80."), and Return leaves
    // that text unchanged while moving focus off the field.
    void propertyFeeKeys()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        FindControl<QGroupBox>(*page, "gb1")->setVisible(true);
        QLineEdit* e = FindControl<QLineEdit>(*page, field);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, keys);
        QCOMPARE(e->text(), shown);
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), shown.chopped(1));
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(e->text(), shown.chopped(1));
        QVERIFY(QApplication::focusWidget() != e);
    }

    // The operator types a bill of A01 along the Enter path; every field holds what the
    // arithmetic reaches after each key.
    void typingABill()
    {
        // The search leaves focus on the name field Edit38; the five Returns walk Edit38, exh,
        // ComboBox5, ComboBox6 and Edit2 into Edit6.
        Search("A01");
        QCOMPARE(focusName(), QStringLiteral("Edit38"));
        for (int i = 0; i < 5; ++i)   // 户名, 序号, 年份, 月份, 填单日期
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("Edit6"));
        // With no bill yet, the previous reading is A01's initial 100, and the typed 123 goes into
        // Edit6 against it.
        QCOMPARE(text("Edit5"), QStringLiteral("100"));
        QTest::keyClicks(QApplication::focusWidget(), "123");
        // 23 used, 5 % lost: 24.15 at 2.5 = 60.375, rounded up.
        QCOMPARE(text("Edit7"), QStringLiteral("23"));
        QCOMPARE(text("Edit31"), QStringLiteral("1.15"));
        QCOMPARE(text("Edit33"), QStringLiteral("24.15"));
        QCOMPARE(text("Edit8"), QStringLiteral("60.38"));
        // The water amount also becomes the receivable in Edit24, and the received amount in
        // Edit42 follows it.
        QCOMPARE(text("Edit24"), QStringLiteral("60.38"));
        QCOMPARE(text("Edit42"), QStringLiteral("60.38"));
        // Seven Returns go from Edit6 through Edit5, Edit7, Edit31, Edit33, Edit35 and Edit8 to
        // Edit11.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("Edit11"));
        QTest::keyClicks(QApplication::focusWidget(), "250");
        // 250 against the previous 200 gives 50 used, and at 0.6 that is 30; the total 90.38 is
        // the 60.38 water amount plus these 30.
        QCOMPARE(text("Edit12"), QStringLiteral("50"));
        QCOMPARE(text("Edit34"), QStringLiteral("50"));
        QCOMPARE(text("Edit13"), QStringLiteral("30"));
        QCOMPARE(text("Edit44"), QStringLiteral("90.38"));
        // Seven Returns go through Edit10, Edit12, Edit32, Edit34, Edit36 and Edit13; A01 has no
        // property fee, so gb1 is hidden and Edit13 skips to ComboBox14.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("ComboBox14"));
        // The item name is Chinese, so it arrives through an input-method commit; Return moves to
        // Edit45, where 9.62 brings the receivable to 90.38 + 9.62 = 100.
        TypeText(QApplication::focusWidget(), QStringLiteral("卫生费"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "9.62");
        QCOMPARE(text("Edit24"), QStringLiteral("100"));
        // Nine Returns go through ComboBox15, ComboBox16, Edit46, ComboBox17, ComboBox18, Edit47,
        // ComboBox19 and cbdy to Edit42.
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("Edit42"));
        TypeText(QApplication::focusWidget(), QStringLiteral("300"));
        // Edit43 is the received 300 less the receivable 100, and Edit25 spells out the received
        // 300 in words.
        QCOMPARE(text("Edit43"), QStringLiteral("200"));
        QCOMPARE(text("Edit25"), QStringLiteral("叁佰元整"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("BitBtn19"));
        QVERIFY(dialogs->texts().isEmpty());
    }

    void receivedNotANumber()
    {
        // A lone minus reaches the received field but cannot be converted, so the recalculation it
        // sets off reports the conversion message once, with the error icon.
        TypeText(edit("Edit42"), QStringLiteral("-"));
        QCOMPARE(dialogs->texts(), QStringList{"'-' is not a valid floating point value"});
        QCOMPARE(dialogs->shown.front().icon, lanhe::TMessageIcon::Error);
    }

    // Typing the fee itself leaves the receivable at 0. Only the comje button or an edit of area,
    // price or months recomputes Edit62 and carries it into Edit24, here 80 × 1.2 × 1 = 96.
    void recalculateButton()
    {
        FindControl<QGroupBox>(*page, "gb1")->setVisible(true);
        TypeText(edit("Edit62"), QStringLiteral("96"));
        QCOMPARE(text("Edit24"), QStringLiteral("0"));
        QTest::mouseClick(FindControl<QPushButton>(*page, "comje"), Qt::LeftButton);
        // The fee follows area x price x months, here 0.
        QCOMPARE(text("Edit62"), QStringLiteral("0"));
        TypeText(edit("Edit59"), QStringLiteral("80"));
        TypeText(edit("Edit60"), QStringLiteral("1.2"));
        TypeText(edit("Edit61"), QStringLiteral("1"));
        QCOMPARE(text("Edit62"), QStringLiteral("96"));
        QCOMPARE(text("Edit24"), QStringLiteral("96"));
    }

    void resetEmptiesTheHousehold_data()
    {
        QTest::addColumn<QString>("itemAmount");
        QTest::addColumn<QStringList>("expected");
        // In every row the household and reading fields go empty, charge amounts go to 0, and
        // collector, reader and remarks return to the settings values. B01's sequence number and
        // the year, month, entry date and item name typed before the reset stay.
        const QStringList common = {
            "Edit1=", "Edit38=", "cbssqy=", "Edit5=", "Edit6=", "Edit7=", "Edit31=", "Edit33=", "Edit35=",
            "Edit10=", "Edit11=", "Edit12=", "Edit32=", "Edit34=", "Edit36=", "Edit65=", "Edit70=", "Edit71=",
            "Edit72=", "Edit8=0", "Edit13=0", "Edit59=0", "Edit60=0", "Edit61=0", "Edit62=0", "Edit41=0",
            "ComboBox7=李收", "ComboBox13=王抄", "cbdy=否", "esbzsm=水备注", "ComboBox15=项目备注",
            "exh=4", "ComboBox5=2023", "ComboBox6=11", "Edit2=2023-11-30", "ComboBox14=卫生费",
        };
        // An empty item amount leaves Edit45 empty and Edit25 with only its fixed ending; a typed
        // 0 is emptied too; 30 stays and carries total and receivable to 30, so Edit43 is the
        // received 0 less 30.
        QTest::newRow("no item amount")
            << "" << common + QStringList{"Edit45=", "Edit44=0", "Edit24=0", "Edit42=0", "Edit43=0", "Edit25=元整"};
        QTest::newRow("item amount 0 emptied")
            << "0" << common + QStringList{"Edit45=", "Edit44=0", "Edit24=0", "Edit42=0", "Edit43=0"};
        QTest::newRow("item amount kept")
            << "30" << common + QStringList{"Edit45=30", "Edit44=30", "Edit24=30", "Edit42=0", "Edit43=-30"};
    }
    void resetEmptiesTheHousehold()
    {
        QFETCH(QString, itemAmount);
        QFETCH(QStringList, expected);
        // B01 is searched and then year, month, date, reading, the power row, the item and the
        // received amount are typed, so every field in the expectations has something to clear or
        // keep.
        Search("B01");
        TypeText(FindControl<QComboBox>(*page, "ComboBox5"), "2023");
        TypeText(FindControl<QComboBox>(*page, "ComboBox6"), "11");
        TypeText(edit("Edit2"), "2023-11-30");
        TypeText(edit("Edit6"), "88");
        TypeText(edit("Edit65"), "5");
        TypeText(edit("Edit72"), "x");
        TypeText(FindControl<QComboBox>(*page, "ComboBox14"), QStringLiteral("卫生费"));
        TypeText(edit("Edit45"), itemAmount);
        TypeText(edit("Edit42"), "7");
        // Inserted after the page was built, so the count of 1 checked below for ComboBox17 is
        // taken after the reset, against this one x_kxlbb row.
        ExecSql("insert into x_kxlbb (kxlb) values ('新备注')");
        const QString before = text("Edit3");
        QTest::mouseClick(FindControl<QPushButton>(*page, "BitBtn4"), Qt::LeftButton);
        // Each expectation is rebuilt as name=text from the control, so a failure names the
        // control whose text differs.
        for (const QString& e : expected)
            QCOMPARE(e.section(u'=', 0, 0) + u'=' + text(e.section(u'=', 0, 0)), e);
        QCOMPARE(text("Edit3"), lanhe::NextBillNumber());
        QCOMPARE(text("Edit3"), before);   // nothing saved, so the same number is drawn again
        QCOMPARE(FindControl<QComboBox>(*page, "ComboBox17")->count(), 1);
        QCOMPARE(focusName(), QStringLiteral("Edit1"));
    }

    void collectorLockedToOperator()
    {
        // With s_qyczy set to 是, the reset puts s_jxm into both combo boxes and disables
        // ComboBox7. After switching to 否 only ApplyCollectorRule is called, and ComboBox13 is
        // enabled again without a reset.
        settings->s_qyczy = QStringLiteral("是");
        settings->s_jxm = QStringLiteral("赵操作");
        page->BitBtn4Click();
        QCOMPARE(text("ComboBox7"), QStringLiteral("赵操作"));
        QCOMPARE(text("ComboBox13"), QStringLiteral("赵操作"));
        QVERIFY(!FindControl<QComboBox>(*page, "ComboBox7")->isEnabled());
        settings->s_qyczy = QStringLiteral("否");
        page->ApplyCollectorRule();
        QVERIFY(FindControl<QComboBox>(*page, "ComboBox13")->isEnabled());
    }

    void searchLoadsOneHousehold()
    {
        // "zs" is no household number but matches only A01 by its stored 'zs'. The page loads A01,
        // writes its number into Edit1, fills area, sequence number and the three prices, hides
        // gb1 and puts focus on Edit38.
        Search("zs");
        QCOMPARE(text("Edit1"), QStringLiteral("A01"));
        QCOMPARE(text("Edit38"), QStringLiteral("张三"));
        QCOMPARE(text("cbssqy"), QStringLiteral("东区"));
        QCOMPARE(text("exh"), QStringLiteral("1"));
        QCOMPARE(text("Edit35"), QStringLiteral("2.5"));
        QCOMPARE(text("Edit36"), QStringLiteral("0.6"));
        QCOMPARE(text("Edit70"), QStringLiteral("0.9"));
        QVERIFY(FindControl<QGroupBox>(*page, "gb1")->isHidden());
        QCOMPARE(focusName(), QStringLiteral("Edit38"));
        QVERIFY(dialogs->texts().isEmpty());
    }

    void searchWithoutMatch()
    {
        // With no match the typed number stays in Edit1, the name typed before stays, no previous
        // reading is looked up and no message appears; focus still moves to Edit38.
        TypeText(edit("Edit38"), QStringLiteral("旧名"));
        Search("Q9");
        QCOMPARE(focusName(), QStringLiteral("Edit38"));
        QCOMPARE(text("Edit1"), QStringLiteral("Q9"));
        QCOMPARE(text("Edit38"), QStringLiteral("旧名"));
        QCOMPARE(text("Edit5"), QString());
        QVERIFY(dialogs->texts().isEmpty());
    }

    void areaFeeShowsGroup()
    {
        // A02 shows gb1 and its fee 96, which becomes the receivable; loading A01 afterwards hides
        // the group and sets fee and receivable to 0, so A02's fee does not carry over.
        Search("A02");
        QVERIFY(!FindControl<QGroupBox>(*page, "gb1")->isHidden());
        QCOMPARE(text("Edit59"), QStringLiteral("80"));
        QCOMPARE(text("Edit60"), QStringLiteral("1.2"));
        QCOMPARE(text("Edit61"), QStringLiteral("1"));
        QCOMPARE(text("Edit62"), QStringLiteral("96"));
        QCOMPARE(text("Edit24"), QStringLiteral("96"));
        Search("A01");
        QVERIFY(FindControl<QGroupBox>(*page, "gb1")->isHidden());
        QCOMPARE(text("Edit62"), QStringLiteral("0"));
        QCOMPARE(text("Edit24"), QStringLiteral("0"));
    }

    void pickerAmongSeveral_data()
    {
        // search is typed into Edit1, answer is the picker's scripted result, chosen is where the
        // picker query is moved, listed is how many rows it must hold and household is what Edit1
        // shows afterwards. mrNo leaves the typed 王; an empty search lists all four households.
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("household");
        QTest::newRow("chosen") << QStringLiteral("王") << int(TFormdcyh::mrYes) << "B02" << 2 << "B02";
        QTest::newRow("cancelled") << QStringLiteral("王") << int(TFormdcyh::mrNo) << "B02" << 2 << "王";
        QTest::newRow("empty text lists all") << QString() << int(TFormdcyh::mrYes) << "A02" << 4 << "A02";
    }
    void pickerAmongSeveral()
    {
        QFETCH(QString, search);
        QFETCH(int, answer);
        QFETCH(QString, chosen);
        QFETCH(int, listed);
        QFETCH(QString, household);
        int shown = 0;
        // Stands in for running the dialog: it counts the rows of the picker query, aborts the
        // process if another dialog appears, moves the query to the chosen household and returns
        // the scripted answer. It captures shown, chosen and answer by reference, so cleanup must
        // clear it.
        lanhe::SetModalRunner([&](QDialog& dialog) {
            shown = dbhouse->qdcyh.RecordCount();
            if (!qobject_cast<TFormdcyh*>(&dialog))
                qFatal("not the household picker");
            dbhouse->qdcyh.Locate("yhbh", chosen);
            return answer;
        });
        Search(search);
        QCOMPARE(shown, listed);
        QCOMPARE(text("Edit1"), household);
        // The previous values are looked up for whatever household number stands.
        QCOMPARE(text("Edit5"), QStringLiteral("0"));
    }

    void previousValues_data()
    {
        // Each bill is "djh,nf,bcjy,zm1,zm2,zm3" for AddBill; expected holds Edit41, Edit5, Edit10
        // and Edit66 joined by blanks, so an empty balance shows as a leading blank. The lookup
        // takes the bill of the chosen year with the greatest number, even over higher readings,
        // and fills each zero reading from an older bill or the initial readings.
        QTest::addColumn<QStringList>("bills");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("expected");   // Edit41 Edit5 Edit10 Edit66
        QTest::newRow("no bill: initial readings") << QStringList{} << "2024" << " 100 200 300";
        QTest::newRow("last bill") << QStringList{"202401000001,2024,5,110,210,310", "202402000001,2024,-7.5,120,220,320"}
                                   << "2024" << "-7.5 120 220 320";
        QTest::newRow("later years ignored") << QStringList{"202301000001,2023,5,110,210,310", "202402000001,2024,-7.5,120,220,320"}
                                             << "2023" << "5 110 210 310";
        QTest::newRow("greatest number, not latest month")
            << QStringList{"202403000001,2024,8,130,230,330", "202404000001,2024,9,125,225,325"} << "2024" << "9 125 225 325";
        QTest::newRow("zero readings skipped")
            << QStringList{"202401000001,2024,5,110,210,310", "202402000001,2024,6,0,220,0"} << "2024" << "6 110 220 310";
        QTest::newRow("zero everywhere: initial readings")
            << QStringList{"202402000001,2024,6,0,0,0"} << "2024" << "6 100 200 300";
        QTest::newRow("Null balance shows 0") << QStringList{"202402000001,2024,null,120,220,320"} << "2024" << " 120 220 320";
    }
    void previousValues()
    {
        QFETCH(QStringList, bills);
        QFETCH(QString, year);
        QFETCH(QString, expected);
        for (const QString& b : bills)
            AddBill(b);
        // The year is chosen before the search, since the lookup uses the year shown in ComboBox5.
        TypeText(FindControl<QComboBox>(*page, "ComboBox5"), year);
        Search("A01");
        QCOMPARE(QStringList({text("Edit41"), text("Edit5"), text("Edit10"), text("Edit66")}).join(u' '), expected);
        // The received amount follows the receivable: nothing used yet, less the balance.
        QCOMPARE(text("Edit42"), text("Edit24"));
        // Without a balance the field shows "0" from the first recalculation on.
        TypeText(edit("Edit6"), "500");
        QCOMPARE(text("Edit41"), expected.section(u' ', 0, 0).isEmpty() ? QStringLiteral("0") : expected.section(u' ', 0, 0));
    }

    void yearNotAnInteger()
    {
        // "20x4" fails integer conversion during the lookup: the message appears, and the name has
        // already been loaded while the previous readings stay empty.
        AddBill("202402000001,2024,5,110,210,310");
        TypeText(FindControl<QComboBox>(*page, "ComboBox5"), "20x4");
        Search("A01");
        QCOMPARE(dialogs->texts(), QStringList{"'20x4' is not a valid integer value"});
        QCOMPARE(text("Edit38"), QStringLiteral("张三"));
        QCOMPARE(text("Edit5"), QString());
    }

    void nextHousehold_data()
    {
        QTest::addColumn<QString>("seqNo");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("household");
        QTest::addColumn<QString>("seqNoAfter");
        QTest::addColumn<QString>("focus");
        // With A01 in Edit1, BitBtn45 loads the next sequence number: 1 gives A02 with 2 and focus
        // on Edit6. An empty number keeps A01 with focus on exh; the gap after 2 shows 3, empties
        // Edit1 and focuses exh; a non-integer empties Edit1 and focuses it.
        QTest::newRow("next found") << "1" << "" << "A02" << "2" << "Edit6";
        QTest::newRow("empty") << "" << "序号不能为空！" << "" << "" << "exh";
        QTest::newRow("gap") << "2" << "没有找到您需的数据，请先确定你输入的序号是否正确！" << "" << "3" << "exh";
        QTest::newRow("not an integer") << "x" << "'x' is not a valid integer value" << "" << "x" << "Edit1";
    }
    void nextHousehold()
    {
        QFETCH(QString, seqNo);
        QFETCH(QString, message);
        QFETCH(QString, household);
        QFETCH(QString, seqNoAfter);
        QFETCH(QString, focus);
        TypeText(edit("Edit1"), "A01");
        TypeText(edit("exh"), seqNo);
        QTest::mouseClick(FindControl<QPushButton>(*page, "BitBtn45"), Qt::LeftButton);
        QCOMPARE(dialogs->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(text("exh"), seqNoAfter);
        QCOMPARE(text("Edit1"), household.isEmpty() && seqNo.isEmpty() ? QStringLiteral("A01") : household);
        QCOMPARE(focusName(), focus);
        // Loading A02 this way also fills its property fee, as a search does.
        if (household == QLatin1String("A02"))
            QCOMPARE(text("Edit62"), QStringLiteral("96"));
    }

    void dateButton()
    {
        // BitBtn2 shows while Edit2 or the button itself has focus and hides when another field
        // takes focus; activating another window leaves it shown.
        QPushButton* button = FindControl<QPushButton>(*page, "BitBtn2");
        edit("Edit2")->setFocus();
        QVERIFY(!button->isHidden());
        {
            // Another window in front leaves the button for when the operator comes back.
            QWidget other;
            // The extra window lives only in this block, so it is gone before the page is
            // activated again.
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QVERIFY(!button->isHidden());
        }
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        edit("Edit1")->setFocus();
        QVERIFY(button->isHidden());
        edit("Edit2")->setFocus();
        // Moving focus from Edit2 onto the button must keep the button shown, or the click below
        // could not reach it.
        button->setFocus();
        QVERIFY(!button->isHidden());

        // The runner picks 29 February 2024 on the dialog's calendar and then cancels, so Edit2
        // keeps 2024-03-15 and the button hides.
        lanhe::SetModalRunner([](QDialog& dialog) {
            FindControl<QCalendarWidget>(dialog, "Calendar")->setSelectedDate(QDate(2024, 2, 29));
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(text("Edit2"), QStringLiteral("2024-03-15"));
        QVERIFY(button->isHidden());

        edit("Edit2")->setFocus();
        // Accepting with 29 February 2024 writes that date into Edit2 and moves focus to Edit6,
        // the same field Return in Edit2 leads to.
        lanhe::SetModalRunner([](QDialog& dialog) {
            FindControl<QCalendarWidget>(dialog, "Calendar")->setSelectedDate(QDate(2024, 2, 29));
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(text("Edit2"), QStringLiteral("2024-02-29"));
        QCOMPARE(focusName(), QStringLiteral("Edit6"));
        QVERIFY(button->isHidden());
    }
};

QTEST_MAIN(TestBillEntry)
#include "tst_billentry.moc"
