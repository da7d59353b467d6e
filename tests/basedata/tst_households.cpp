// The household register of the base-data page: adding with its checks in order, the change,
// search and electricity-price dialogs, the rights checks, the list's print and export, the
// number fields' key filter and the row that a click marks.
#include "common/Rights.h"
#include "basedata/HouseholdGroup.h"
#include "basedata/HouseholdSearchDialog.h"
#include "basedata/PriceChangeDialog.h"
#include "basedata/HouseholdEditDialog.h"
#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include "Control.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Finds a QLineEdit among form's children by object name through Control and returns it by
// reference, so tests read and set fields on the page and on dialogs the same way.
QLineEdit& Edit(QObject& form, const char* name) { return Control<QLineEdit>(form, name); }

// Households as "xh yhbh yhmc", in iid order.
QStringList Households(const QString& columns = QStringLiteral("xh,yhbh,yhmc"))
{
    // Reads through the shared qcx query, which is closed before the SQL is set and again after
    // reading. The columns string goes into the select as it stands, so "*" gives every column.
    TQuery& q = dbhouse->qcx;
    q.Close();
    q.SetSql(QStringLiteral("select %1 from x_yhmcb order by iid").arg(columns));
    q.Open();
    QStringList rows;
    // Cells are read by record number and column index, so the order of the columns argument
    // decides the order of cells in each row.
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cells;
        for (int c = 0; c < q.FieldCount(); ++c)
            cells << q.Value(q.RecNo(), c).toString();
        // Cells are joined with one space and nothing is quoted. For example, xh 7 with yhbh "
        // 0301" gives "7  0301" with two spaces, and an empty value leaves two neighbouring
        // spaces.
        rows << cells.join(u' ');
    }
    q.Close();
    return rows;
}

// Besides the given fields, every household gets sdj 2.5, mj 88.5, dj 1.2, sfmj '否' and a null
// sshbl. Later tests expect these exact values: 2.5 and 88.5 in the change dialog, 0 for the null
// sshbl, and 0.5 and 0.8 offered as electricity prices.
void AddHousehold(int xh, const QString& yhbh, const QString& yhmc, const QString& ssqy, double ddj = 0.5,
                  double ddj2 = 0.8)
{
    TQuery& q = dbhouse->qin;
    q.SetSql(QStringLiteral("insert into x_yhmcb (xh,yhbh,yhmc,ssqy,sdj,ddj,ddj2,mj,dj,sfmj,sshbl) "
                            "values (:xh,:yhbh,:yhmc,:ssqy,2.5,:ddj,:ddj2,88.5,1.2,'否',null)"));
    q.ParamByName(QStringLiteral("xh"), xh);
    q.ParamByName(QStringLiteral("yhbh"), yhbh);
    q.ParamByName(QStringLiteral("yhmc"), yhmc);
    q.ParamByName(QStringLiteral("ssqy"), ssqy);
    q.ParamByName(QStringLiteral("ddj"), ddj);
    q.ParamByName(QStringLiteral("ddj2"), ddj2);
    q.ExecSQL();
}

// Each call adds one row to x_ssqyb. init adds two, so the change dialog's area box holds 2
// entries and the search dialog's holds 3, counting its extra first entry.
void AddArea(const QString& area)
{
    TQuery& q = dbhouse->qin;
    q.SetSql(QStringLiteral("insert into x_ssqyb (ssqy) values (:ssqy)"));
    q.ParamByName(QStringLiteral("ssqy"), area);
    q.ExecSQL();
}

// Gives the iid of the household with this number, so tests can compare CurrentRowId with a row
// without relying on insert order.
qlonglong IidOf(const QString& yhbh)
{
    TQuery& q = dbhouse->qcx;
    q.Close();
    q.SetSql(QStringLiteral("select iid from x_yhmcb where yhbh= :yhbh"));
    q.ParamByName(QStringLiteral("yhbh"), yhbh);
    q.Open();
    const qlonglong iid = q.AsInteger(QStringLiteral("iid"));
    q.Close();
    return iid;
}

} // namespace

// Every test slot runs between init and cleanup, so each test starts from a fresh folder, database
// and set of scripted message boxes, three households, and a shown, attached page.
class TestHouseholds : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Created in init only after the areas and households are inserted, because AttachData and
    // Entered fill the list and the default fields from the tables.
    std::unique_ptr<THouseholdGroup> m_group;
    QStringList m_modals;   // class names of the dialogs shown, in order

    // The group's controls, found by their names.
    struct Controls
    {
        // Each control is looked up once, right after the group is built. The raw pointers point
        // into the group, so Controls must be dropped before it, as cleanup does.
        explicit Controls(QObject& g)
            : ejzxh(&Edit(g, "ejzxh")), Edit39(&Edit(g, "Edit39")), Edit26(&Edit(g, "Edit26")),
              Edit53(&Edit(g, "Edit53")), esdj(&Edit(g, "esdj")), eddj(&Edit(g, "eddj")), Edit73(&Edit(g, "Edit73")),
              Edit54(&Edit(g, "Edit54")), Edit55(&Edit(g, "Edit55")), Edit58(&Edit(g, "Edit58")),
              Edit74(&Edit(g, "Edit74")), Edit75(&Edit(g, "Edit75")), Edit76(&Edit(g, "Edit76")),
              Edit77(&Edit(g, "Edit77")), cbsfwy(&Control<QComboBox>(g, "cbsfwy")), cbjzqy(&Control<QComboBox>(g, "cbjzqy")),
              BitBtn14(&Control<QPushButton>(g, "BitBtn14")), BitBtn33(&Control<QPushButton>(g, "BitBtn33")),
              BitBtn47(&Control<QPushButton>(g, "BitBtn47")), BitBtn49(&Control<QPushButton>(g, "BitBtn49")),
              BitBtn51(&Control<QPushButton>(g, "BitBtn51")), BitBtn26(&Control<QPushButton>(g, "BitBtn26")),
              DBGrid2(&Control<TResultGrid>(g, "DBGrid2"))
        {
        }
        QLineEdit *ejzxh, *Edit39, *Edit26, *Edit53, *esdj, *eddj, *Edit73, *Edit54, *Edit55, *Edit58, *Edit74,
            *Edit75, *Edit76, *Edit77;
        QComboBox *cbsfwy, *cbjzqy;
        QPushButton *BitBtn14, *BitBtn33, *BitBtn47, *BitBtn49, *BitBtn51, *BitBtn26;
        TResultGrid* DBGrid2;
    };
    std::unique_ptr<Controls> m_controls;
    // Dereferences with no check, so it is usable only between init and cleanup.
    Controls& ui() { return *m_controls; }

    // Every modal dialog is answered by the given step (after being recorded).
    void answerDialogs(std::function<int(QDialog&)> step)
    {
        // Replaces any earlier runner. The dialog's class name is recorded before step runs, so
        // m_modals lists every dialog even when step just rejects it, and step's return value
        // becomes the dialog's result.
        lanhe::SetModalRunner([this, step](QDialog& d) {
            m_modals << QString::fromLatin1(d.metaObject()->className());
            return step(d);
        });
    }

    // A complete new household on the page.
    void fillNew(const QString& xh, const QString& yhbh, const QString& yhmc)
    {
        // Only sequence, number and name are set; every other field keeps the page's current
        // value, such as the 0 the page puts into esdj and eddj.
        ui().ejzxh->setText(xh);
        ui().Edit39->setText(yhbh);
        ui().Edit26->setText(yhmc);
    }

    void clickRow(int row)
    {
        // Clicks the centre of column 1 of the given row on the grid's viewport. A real mouse
        // click is what sets CurrentRowId; moving with the keyboard does not.
        TResultGrid& grid = *ui().DBGrid2;
        const QRect cell = grid.visualRect(grid.model()->index(row, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        m_db = std::make_unique<TestDatabase>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // Filled before any button is clicked. With a string lacking this right, as in the rights
        // test, the guarded buttons refuse.
        Memo2.Fill(QStringLiteral("基础数据管理|"));
        // CurrentRowId is global, so it is reset to keep a row marked by an earlier test out of
        // this one.
        CurrentRowId = 0;
        m_modals.clear();
        // Every dialog is rejected by default, so a dialog a test does not expect still returns
        // and is recorded instead of blocking.
        answerDialogs([](QDialog&) { return int(QDialog::Rejected); });
        AddArea(QStringLiteral("东区"));
        AddArea(QStringLiteral("西区"));
        // Households get iids in insert order. With xh 1 to 3 the page proposes 4 as the next
        // sequence.
        AddHousehold(1, QStringLiteral("0101"), QStringLiteral("张三"), QStringLiteral("东区"));
        AddHousehold(2, QStringLiteral("0102"), QStringLiteral("李四"), QStringLiteral("西区"));
        AddHousehold(3, QStringLiteral("0201"), QStringLiteral("王五"), QStringLiteral("东区"));
        m_group = std::make_unique<THouseholdGroup>();
        m_controls = std::make_unique<Controls>(*m_group);
        m_group->resize(1000, 600);
        m_group->show();
        m_group->AttachData();
        m_group->Entered();
    }

    void cleanup()
    {
        // The runner is cleared first so no later dialog is answered by this test's lambda. The
        // controls go before the group because they point into it.
        lanhe::SetModalRunner({});
        m_controls.reset();
        m_group.reset();
        m_dialogs.reset();
        m_db.reset();
        m_folder.reset();
    }

    void pageStartsWithDefaultsAndTheFullList()
    {
        // 4 is one above the highest xh. After xh 7 is added to four rows the page shows 8, so it
        // follows the highest sequence, not the row count.
        QCOMPARE(ui().ejzxh->text(), QStringLiteral("4"));
        QCOMPARE(ui().esdj->text(), QStringLiteral("0"));
        QCOMPARE(ui().eddj->text(), QStringLiteral("0"));
        QCOMPARE(ui().Edit73->text(), QStringLiteral("0"));
        QCOMPARE(ui().cbsfwy->currentText(), QStringLiteral("是"));
        QCOMPARE(ui().DBGrid2->model()->rowCount(), 3);
        QCOMPARE(ui().DBGrid2->model()->headerData(17, Qt::Horizontal).toString(), QStringLiteral("拼音助记符"));
        QCOMPARE(ui().DBGrid2->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("物业单价"));
    }

    void addStopsAtTheFirstFailedCheck_data()
    {
        QTest::addColumn<QString>("xh");
        QTest::addColumn<QString>("yhbh");
        QTest::addColumn<QString>("yhmc");
        QTest::addColumn<QString>("message");
        // Set for rows that get past the zero check. Only then are the cleared esdj and Edit55
        // turned into 0, so the duplicates and "1.5" zero them, while "abc", the empty checks and
        // the zero checks leave them empty.
        QTest::addColumn<bool>("numbersZeroed");
        QTest::newRow("no name") << "9" << "" << "" << "用户名称不能为空！" << false;
        QTest::newRow("no number") << "9" << "" << "赵六" << "用户号不能为空！" << false;
        QTest::newRow("no sequence") << "" << "0301" << "赵六" << "序号不能为空！" << false;
        QTest::newRow("sequence 0") << "0" << "0301" << "赵六" << "序号不能为0！" << false;
        QTest::newRow("sequence 00") << "00" << "0301" << "赵六" << "序号不能为0！" << false;
        QTest::newRow("sequence 0.0") << "0.0" << "0301" << "赵六" << "序号不能为0！" << false;
        // This row has both a taken sequence (2) and a taken number (0101). The sequence message
        // wins, so the sequence is checked first.
        QTest::newRow("sequence taken before number taken")
            << "2" << "0101" << "赵六" << "存在相同序号，不能保存！" << true;
        QTest::newRow("number taken") << "9" << "0101" << "赵六" << "存在相同的用户号！" << true;
        QTest::newRow("sequence not an integer") << "1.5" << "0301" << "赵六"
                                                 << "'1.5' is not a valid integer value" << true;
        QTest::newRow("sequence not a number") << "abc" << "0301" << "赵六"
                                               << "'abc' is not a valid floating point value" << false;
    }

    void addStopsAtTheFirstFailedCheck()
    {
        QFETCH(QString, xh);
        QFETCH(QString, yhbh);
        QFETCH(QString, yhmc);
        QFETCH(QString, message);
        QFETCH(bool, numbersZeroed);
        // Taken before the click to show that a failed check writes no row.
        const QStringList before = Households();
        fillNew(xh, yhbh, yhmc);
        // Cleared so the test can see whether the add reached the step that turns empty number
        // fields into 0 before it stopped.
        ui().esdj->clear();
        ui().Edit55->clear();
        ui().BitBtn14->click();
        // Exactly one message, so the add stops at the first failed check.
        QCOMPARE(m_dialogs->texts(), QStringList{message});
        QCOMPARE(Households(), before);
        QCOMPARE(ui().esdj->text(), numbersZeroed ? QStringLiteral("0") : QString());
        QCOMPARE(ui().Edit55->text(), numbersZeroed ? QStringLiteral("0") : QString());
        QCOMPARE(ui().Edit26->text(), yhmc);
    }

    void addStoresTheFieldsAndStartsAnewHousehold()
    {
        // The space before the number and the space inside the name are stored as typed; the
        // stored pinyin "zl" comes from the name.
        fillNew(QStringLiteral("7"), QStringLiteral(" 0301"), QStringLiteral("赵 六"));
        ui().Edit53->setText(QStringLiteral("13800000000"));
        ui().esdj->setText(QStringLiteral("2.8"));
        ui().eddj->setText(QStringLiteral("0.56"));
        ui().Edit73->clear();
        ui().Edit54->setText(QStringLiteral("备注一"));
        ui().Edit55->setText(QStringLiteral("96.5"));
        ui().Edit58->setText(QStringLiteral("1.5"));
        ui().cbsfwy->setCurrentIndex(1);
        ui().cbjzqy->setEditText(QStringLiteral("新区"));   // not in the area table: accepted
        ui().Edit74->setText(QStringLiteral("12"));
        ui().Edit77->setText(QStringLiteral("5"));
        ui().BitBtn14->click();

        QVERIFY(m_dialogs->shown.empty());
        // Traced through the columns: empty Edit73 is stored as 0 in ddj2, cbsfwy index 1 gives 否,
        // Edit74's 12 lands in sqcsl, the empty dqcsl1 and dqcsl2 become 0, and Edit77's 5 lands
        // in sshbl.
        QCOMPARE(Households(QStringLiteral("xh,yhbh,yhmc,pyzjh,lxdh,sdj,ddj,ddj2,bzsm,mj,dj,sfmj,ssqy,sqcsl,dqcsl1,"
                                           "dqcsl2,sshbl"))
                     .last(),
                 QStringLiteral("7  0301 赵 六 zl 13800000000 2.8 0.56 0 备注一 96.5 1.5 否 新区 12 0 0 5"));
        // After a save, every listed text field on the page is emptied for the next entry.
        for (QLineEdit* e : {ui().Edit26, ui().Edit39, ui().Edit53, ui().Edit54, ui().Edit55, ui().Edit58, ui().Edit73,
                             ui().Edit74, ui().Edit75, ui().Edit76, ui().Edit77})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QCOMPARE(ui().cbjzqy->currentText(), QString());
        // 8 is the new highest sequence (7) plus one; the prices go back to 0 and cbsfwy goes back
        // to 是.
        QCOMPARE(ui().ejzxh->text(), QStringLiteral("8"));
        QCOMPARE(ui().esdj->text(), QStringLiteral("0"));
        QCOMPARE(ui().eddj->text(), QStringLiteral("0"));
        QCOMPARE(ui().cbsfwy->currentText(), QStringLiteral("是"));
        QCOMPARE(ui().DBGrid2->model()->rowCount(), 4);
        // The list is reopened with its full query, ordered by xh and then ssqy, so it shows all
        // four rows.
        QCOMPARE(dbhouse->qhz.Sql().trimmed(), QStringLiteral("select * from x_yhmcb order by xh,ssqy"));
    }

    void actionsAskForTheBaseDataRight_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("guarded");
        // Four buttons check the right before acting and two do not.
        QTest::newRow("保存") << "BitBtn14" << true;
        QTest::newRow("修改") << "BitBtn33" << true;
        QTest::newRow("批量修改电单价") << "BitBtn49" << true;
        QTest::newRow("导出") << "BitBtn26" << true;
        QTest::newRow("查询户主") << "BitBtn47" << false;
        QTest::newRow("打印列表") << "BitBtn51" << false;
    }

    void actionsAskForTheBaseDataRight()
    {
        QFETCH(QString, button);
        QFETCH(bool, guarded);
        fillNew(QStringLiteral("9"), QStringLiteral("0301"), QStringLiteral("赵六"));
        // The first string lacks the right and the second grants everything, so a guarded button
        // refuses only on the first pass. Messages and dialogs are cleared on each pass so each
        // pass is judged alone.
        for (const QString& rights : {QStringLiteral("单据录入保存|批量打印|"), QStringLiteral("所有|")}) {
            Memo2.Fill(rights);
            m_dialogs->clear();
            m_modals.clear();
            Control<QPushButton>(*m_group, button.toLatin1().constData()).click();
            const bool refused = m_dialogs->texts().contains(QStringLiteral("您没有此权限！"));
            QCOMPARE(refused, guarded && rights != QStringLiteral("所有|"));
            if (refused) {
                // A refusal shows only that one message and opens no dialog.
                QCOMPARE(m_dialogs->shown.size(), size_t(1));
                QVERIFY(m_modals.isEmpty());
            }
        }
        // The household filled before the loop is added only on the second pass, giving four rows.
        if (button == QStringLiteral("BitBtn14"))
            QCOMPARE(Households().size(), 4);   // added once the right was there
    }

    void changeShowsTheRowAndWritesTheDialogsFields()
    {
        // Row 1 in the display order xh,ssqy is household 0102, and the click marks its iid.
        clickRow(1);
        QCOMPARE(CurrentRowId, IidOf(QStringLiteral("0102")));
        QStringList shown;
        answerDialogs([&](QDialog& d) {
            // Read before any change, to show what the dialog was filled from.
            for (const char* name : {"Edit26", "Edit39", "ejzxh", "esdj", "Edit55", "Edit77"})
                shown << Edit(d, name).text();
            auto& area = Control<QComboBox>(d, "cbjzqy");
            shown << Control<QComboBox>(d, "cbsfwy").currentText() << area.currentText() << area.itemText(0)
                  << QString::number(area.count());
            // A duplicate number and an empty loss ratio are written as they stand.
            Edit(d, "Edit26").setText(QStringLiteral("李小四"));
            Edit(d, "Edit39").setText(QStringLiteral("0101"));
            Edit(d, "Edit77").clear();
            return int(QDialog::Accepted);
        });
        ui().BitBtn33->click();
        QCOMPARE(m_modals, QStringList{QStringLiteral("TFormxgzhxx")});
        // Filled from the current row: numbers in their shortest form, a Null number as 0.
        QCOMPARE(shown, (QStringList{"李四", "0102", "2", "2.5", "88.5", "0", "否", "西区", "东区", "2"}));
        QVERIFY(m_dialogs->shown.empty());
        // at(1) is 0102's row by iid. The taken number 0101 is written without a check, the pinyin
        // follows the new name as lxs, and the cleared loss ratio is stored as 0.
        QCOMPARE(Households(QStringLiteral("xh,yhbh,yhmc,pyzjh,sshbl")).at(1), QStringLiteral("2 0101 李小四 lxs 0"));
        // The list stays on the changed row, now showing the new name, while the sequence field is
        // recomputed to 4.
        QCOMPARE(dbhouse->qhz.AsString(QStringLiteral("yhmc")), QStringLiteral("李小四"));
        QCOMPARE(ui().ejzxh->text(), QStringLiteral("4"));
    }

    void changeMakesTheLastClickedRowCurrent_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("current");
        // The first row marks 0201, which is in the list; the second marks iid 999, which no row
        // has.
        QTest::newRow("clicked row in the list") << "0201" << "0201";
        QTest::newRow("row not in the list") << "" << "0101";
    }

    void changeMakesTheLastClickedRowCurrent()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, current);
        CurrentRowId = clicked.isEmpty() ? 999 : IidOf(clicked);
        // The changed row is reached with the keyboard, which marks nothing.
        ui().DBGrid2->setFocus();
        // Record 1 is 0102, the row the dialog changes, while the mark points elsewhere.
        dbhouse->qhz.SetRecNo(1);
        answerDialogs([](QDialog& d) {
            Edit(d, "Edit54").setText(QStringLiteral("改"));
            return int(QDialog::Accepted);
        });
        ui().BitBtn33->click();
        // The change goes to 0102, the keyboard's row. Afterwards the list returns to the marked
        // row, or to its first row 0101 when the marked iid is missing.
        QCOMPARE(Households(QStringLiteral("yhbh,bzsm")).at(1), QStringLiteral("0102 改"));
        QCOMPARE(dbhouse->qhz.AsString(QStringLiteral("yhbh")), current);
    }

    void changeWritesNothingWhenCancelledOrMalformed_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QStringList>("messages");
        // Rejecting writes nothing. An empty or malformed eddj fails the float parse with one
        // message and also writes nothing.
        QTest::newRow("返回") << false << "3" << QStringList();
        QTest::newRow("empty price") << true << "" << QStringList{"'' is not a valid floating point value"};
        QTest::newRow("malformed price") << true << "1-2" << QStringList{"'1-2' is not a valid floating point value"};
    }

    void changeWritesNothingWhenCancelledOrMalformed()
    {
        QFETCH(bool, accept);
        QFETCH(QString, price);
        QFETCH(QStringList, messages);
        const QStringList before = Households(QStringLiteral("*"));
        // Set to 77 to show that the change recomputes it to 4 even when nothing is written.
        ui().ejzxh->setText(QStringLiteral("77"));
        answerDialogs([&](QDialog& d) {
            Edit(d, "Edit26").setText(QStringLiteral("改名"));
            Edit(d, "eddj").setText(price);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        ui().BitBtn33->click();
        QCOMPARE(m_dialogs->texts(), messages);
        // "*" compares every column, so no field of any row may change.
        QCOMPARE(Households(QStringLiteral("*")), before);
        QCOMPARE(ui().ejzxh->text(), QStringLiteral("4"));
    }

    void searchMatchesNumberOrNameWithinTheArea_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("area");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");
        // The text matches part of the number or the name, and 所有 allows any area. "01" is in all
        // three numbers; 东区 narrows that to 0101 and 0201.
        QTest::newRow("name part") << "四" << "所有" << int(QDialog::Accepted) << 1;
        QTest::newRow("number part") << "01" << "所有" << int(QDialog::Accepted) << 3;
        QTest::newRow("number part in an area") << "01" << "东区" << int(QDialog::Accepted) << 2;
        // An empty text matches every household of the area, here only 0102.
        QTest::newRow("empty text in an area") << "" << "西区" << int(QDialog::Accepted) << 1;
        // One row is expected, so the typed underscore matches any single character and picks
        // 0102.
        QTest::newRow("wildcard typed") << "0_02" << "所有" << int(QDialog::Accepted) << 1;
        QTest::newRow("返回 keeps the list") << "四" << "所有" << int(QDialog::Rejected) << 3;
    }

    void searchMatchesNumberOrNameWithinTheArea()
    {
        QFETCH(QString, text);
        QFETCH(QString, area);
        QFETCH(int, answer);
        QFETCH(int, rows);
        // Emptied first so the test shows that a search refills it with 4.
        ui().ejzxh->clear();
        QStringList offered;
        answerDialogs([&](QDialog& d) {
            auto& areas = Control<QComboBox>(d, "cbjzqy");
            offered << areas.currentText() << QString::number(areas.count()) << Edit(d, "Edit1").text();
            Edit(d, "Edit1").setText(text);
            areas.setCurrentText(area);
            return answer;
        });
        ui().BitBtn47->click();
        QCOMPARE(m_modals, QStringList{QStringLiteral("TFormkhcxtj")});
        // The dialog opens on 所有, among three entries (the two areas plus 所有), with an empty text
        // field.
        QCOMPARE(offered, (QStringList{"所有", "3", ""}));
        QCOMPARE(ui().DBGrid2->model()->rowCount(), rows);
        QCOMPARE(ui().ejzxh->text(), QStringLiteral("4"));
    }

    void electricityPricesGoToEveryHouseholdAndTheSearchStays()
    {
        // The list shows one household of 西区 only.
        answerDialogs([](QDialog& d) {
            Control<QComboBox>(d, "cbjzqy").setCurrentText(QStringLiteral("西区"));
            return int(QDialog::Accepted);
        });
        ui().BitBtn47->click();
        QCOMPARE(ui().DBGrid2->model()->rowCount(), 1);
        QStringList offered;
        answerDialogs([&](QDialog& d) {
            // The dialog offers 0.5 and 0.8, which every household got from AddHousehold.
            offered << Edit(d, "Edit1").text() << Edit(d, "Edit2").text();
            Edit(d, "Edit1").setText(QStringLiteral("0.62"));
            Edit(d, "Edit2").setText(QStringLiteral("1.1"));
            return int(QDialog::Accepted);
        });
        ui().BitBtn49->click();
        QCOMPARE(offered, (QStringList{"0.5", "0.8"}));
        QVERIFY(m_dialogs->shown.empty());
        // The new prices reach all three households, not only the one row the search shows.
        QCOMPARE(Households(QStringLiteral("yhbh,ddj,ddj2")),
                 (QStringList{"0101 0.62 1.1", "0102 0.62 1.1", "0201 0.62 1.1"}));
        // The list keeps the search's filter, and its row shows the new ddj.
        QCOMPARE(ui().DBGrid2->model()->rowCount(), 1);
        QCOMPARE(dbhouse->qhz.AsString(QStringLiteral("ddj")), QStringLiteral("0.62"));
    }

    void electricityPricesNeedNumbers()
    {
        answerDialogs([](QDialog& d) {
            Edit(d, "Edit2").clear();
            return int(QDialog::Accepted);
        });
        ui().BitBtn49->click();
        // An empty second price fails the float parse with one message, and ddj2 stays 0.8 in
        // every row.
        QCOMPARE(m_dialogs->texts(), QStringList{"'' is not a valid floating point value"});
        QCOMPARE(Households(QStringLiteral("ddj2")), (QStringList{"0.8", "0.8", "0.8"}));
    }

    void emptyListStopsSilently_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("修改") << "BitBtn33";
        QTest::newRow("批量修改电单价") << "BitBtn49";
        QTest::newRow("打印列表") << "BitBtn51";
        QTest::newRow("导出") << "BitBtn26";
    }

    void emptyListStopsSilently()
    {
        QFETCH(QString, button);
        // With qhz closed the list has no records, and each button returns without a message or a
        // dialog.
        dbhouse->qhz.Close();
        Control<QPushButton>(*m_group, button.toLatin1().constData()).click();
        QVERIFY(m_dialogs->shown.empty());
        QVERIFY(m_modals.isEmpty());
    }

    void printShowsThePreviewInPortrait()
    {
        QPageLayout::Orientation orientation = QPageLayout::Landscape;
        answerDialogs([&](QDialog& d) {
            // The variable starts at Landscape, so Portrait can only come from the preview's
            // printer.
            orientation = static_cast<QPrintPreviewDialog&>(d).printer()->pageLayout().orientation();
            return int(QDialog::Rejected);
        });
        ui().BitBtn51->click();
        QCOMPARE(m_modals, QStringList{QStringLiteral("QPrintPreviewDialog")});
        QCOMPARE(orientation, QPageLayout::Portrait);
    }

    void exportWritesTheListAndEndsOnTheFirstRow()
    {
        const QString file = m_folder->file(QStringLiteral("住户.xls"));
        // This queued file name answers the save-file question the export asks.
        m_dialogs->files.push_back(file);
        ui().ejzxh->clear();
        // Record 2 is selected so the test can see the export end on record 0.
        dbhouse->qhz.SetRecNo(2);
        ui().BitBtn26->click();
        QVERIFY(QFile::exists(file));
        // Three messages in order: one with empty text, the completion message, and the test
        // folder's path.
        QCOMPARE(m_dialogs->texts(), (QStringList{QString(), "数据导出完毕！", m_folder->path()}));
        QCOMPARE(dbhouse->qhz.RecNo(), 0);
        QCOMPARE(ui().ejzxh->text(), QStringLiteral("4"));
    }

    void clickMarksTheRowAndTheKeyboardDoesNot()
    {
        // The click on row 2 marks 0201. Key_Up then moves the list to 0102, while the mark stays
        // on 0201.
        clickRow(2);
        QCOMPARE(CurrentRowId, IidOf(QStringLiteral("0201")));
        QTest::keyClick(ui().DBGrid2, Qt::Key_Up);
        QCOMPARE(dbhouse->qhz.AsString(QStringLiteral("yhbh")), QStringLiteral("0102"));
        QCOMPARE(CurrentRowId, IidOf(QStringLiteral("0201")));
    }

    void numberFieldsTakeOnlyNumberKeys_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // The expected text after typing "a1-.b2": a filtered field keeps only digits, '-' and
        // '.', giving "1-.2", and the other fields take every key.
        QTest::newRow("page price") << "page" << "esdj" << "1-.2";
        QTest::newRow("page loss ratio") << "page" << "Edit77" << "1-.2";
        // Page and dialog differ: Edit73 is filtered only on the dialog, and Edit77 only on the
        // page.
        QTest::newRow("page power price takes any") << "page" << "Edit73" << "a1-.b2";
        QTest::newRow("page sequence takes any") << "page" << "ejzxh" << "a1-.b2";
        QTest::newRow("dialog power price") << "dialog" << "Edit73" << "1-.2";
        QTest::newRow("dialog loss ratio takes any") << "dialog" << "Edit77" << "a1-.b2";
        QTest::newRow("dialog area") << "dialog" << "Edit55" << "1-.2";
    }

    void numberFieldsTakeOnlyNumberKeys()
    {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        // A change dialog is built for every row; the field comes from it or from the page,
        // according to form.
        TFormxgzhxx dialog;
        QObject& owner = form == QStringLiteral("page") ? static_cast<QObject&>(*m_group) : dialog;
        QLineEdit& e = Edit(owner, field.toLatin1().constData());
        e.clear();
        QTest::keyClicks(&e, QStringLiteral("a1-.b2"));
        QCOMPARE(e.text(), typed);
        // Backspace gets through the filter and removes the last character.
        QTest::keyClick(&e, Qt::Key_Backspace);
        QCOMPARE(e.text(), typed.chopped(1));
    }
};

QTEST_MAIN(TestHouseholds)
#include "tst_households.moc"
