// The word lists: estate areas (kept as typed, twice when saved twice, deleted after a question,
// and the signals that refresh the other pages' lists), fee-item names and remark words (kept
// once, replaced by a new row when saved again, deleted without a question).
#include "basedata/AreaGroup.h"
#include "basedata/HouseholdGroup.h"
#include "basedata/WordLists.h"
#include "basedata/WordListsGroup.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include "Control.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// The rows of a table as "iid:text", in iid order.
QStringList Rows(const QString& table, const QString& column)
{
    // Closes the shared qcx query before and after reading. Each row is "iid:text", so a
    // re-inserted word can be told apart by its new iid.
    TQuery& q = dbhouse->qcx;
    q.Close();
    q.SetSql(QStringLiteral("select iid,%1 from %2 order by iid").arg(column, table));
    q.Open();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next())
        rows << q.AsString(QStringLiteral("iid")) + QLatin1Char(':') + q.AsString(column);
    q.Close();
    return rows;
}

QStringList Texts(const QStringList& rows)
{
    // section(':', 1) keeps everything after the first colon, so a colon inside the text survives.
    QStringList texts;
    for (const QString& row : rows)
        texts << row.section(u':', 1);
    return texts;
}

QStringList GridTexts(const TResultGrid& grid)
{
    // Reads column 1 of each grid row in display order, which can differ from the iid order of
    // Rows.
    QStringList texts;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        texts << grid.model()->index(r, 1).data().toString();
    return texts;
}

} // namespace

// Each test gets a fresh folder, database and set of scripted message boxes; the groups are built
// inside the tests, so each test sets up only what it needs.
class TestWordLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs;

private slots:
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        m_db = std::make_unique<TestDatabase>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }

    void cleanup()
    {
        m_dialogs.reset();
        m_db.reset();
        m_folder.reset();
    }

    void areaSavedTwiceIsListedTwice()
    {
        TAreaGroup group;
        group.show();
        group.AttachData();
        group.Entered();
        QSignalSpy added(&group, &TAreaGroup::areaAdded);
        // Areas are saved as typed: the spaces around 东区 stay, and 西区 saved twice gives two rows.
        // Each save empties the field and emits areaAdded. The grid and AreaNames come out sorted,
        // with the leading space putting " 东区 " first.
        for (const QString& area : {QStringLiteral("西区"), QStringLiteral(" 东区 "), QStringLiteral("西区")}) {
            Control<QLineEdit>(group, "ejzssqy").setText(area);
            Control<QPushButton>(group, "BitBtn52").click();
            QCOMPARE(Control<QLineEdit>(group, "ejzssqy").text(), QString());
        }
        QVERIFY(m_dialogs->shown.empty());
        QCOMPARE(added.count(), 3);
        QCOMPARE(Texts(Rows("x_ssqyb", "ssqy")), (QStringList{"西区", " 东区 ", "西区"}));
        QCOMPARE(GridTexts(Control<TResultGrid>(group, "DBGrid10")), (QStringList{" 东区 ", "西区", "西区"}));
        QCOMPARE(lanhe::AreaNames(), (QStringList{" 东区 ", "西区", "西区"}));

        // The household page's area field offers it twice and is left empty.
        THouseholdGroup households;
        // The household page's area box takes the three names, drops the typed "旧" and shows no
        // current area.
        Control<QComboBox>(households, "cbjzqy").setEditText(QStringLiteral("旧"));
        households.SetAreaList(lanhe::AreaNames());
        QCOMPARE(Control<QComboBox>(households, "cbjzqy").count(), 3);
        QCOMPARE(Control<QComboBox>(households, "cbjzqy").itemText(2), QStringLiteral("西区"));
        QCOMPARE(Control<QComboBox>(households, "cbjzqy").currentText(), QString());
    }

    void emptyAreaIsRefused()
    {
        TAreaGroup group;
        group.show();
        group.AttachData();
        QSignalSpy added(&group, &TAreaGroup::areaAdded);
        // With nothing typed, the save shows one message, returns focus to the field, emits
        // nothing and writes no row.
        Control<QPushButton>(group, "BitBtn52").click();
        QCOMPARE(m_dialogs->texts(), QStringList{"区号不能为空！"});
        QCOMPARE(group.focusWidget(), &Control<QLineEdit>(group, "ejzssqy"));
        QCOMPARE(added.count(), 0);
        QVERIFY(Rows("x_ssqyb", "ssqy").isEmpty());
    }

    void areaIsDeletedOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("yes") << true << QStringList{"东区"};
        QTest::newRow("no") << false << QStringList{"西区", "东区"};
    }

    void areaIsDeletedOnlyWhenConfirmed()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        lanhe::AddArea(QStringLiteral("西区"));
        lanhe::AddArea(QStringLiteral("东区"));
        TAreaGroup group;
        group.AttachData();
        group.Entered();
        QSignalSpy deleted(&group, &TAreaGroup::areaDeleted);
        Control<QLineEdit>(group, "ejzssqy").setText(QStringLiteral("typed"));
        dbhouse->qjzqy.SetRecNo(1);   // 西区
        // The scripted answer to the question decides which of the two data rows applies.
        m_dialogs->answers.push_back(yes);
        Control<QPushButton>(group, "BitBtn53").click();
        // The question is asked exactly once, whatever the answer.
        QCOMPARE(m_dialogs->shown.size(), size_t(1));
        QCOMPARE(m_dialogs->shown[0].kind, QStringLiteral("ask"));
        QCOMPARE(m_dialogs->shown[0].title, QStringLiteral("询问"));
        QCOMPARE(m_dialogs->shown[0].text, QStringLiteral("您确定要删除你选择的这条记录吗？"));
        QCOMPARE(Texts(Rows("x_ssqyb", "ssqy")), left);
        QCOMPARE(deleted.count(), yes ? 1 : 0);
        // Only a confirmed delete empties the typed field and emits areaDeleted; a refused one
        // keeps both as they were.
        QCOMPARE(Control<QLineEdit>(group, "ejzssqy").text(), yes ? QString() : QStringLiteral("typed"));
        QStringList sorted = left;
        sorted.sort();
        // The grid shows what is left, in sorted order.
        QCOMPARE(GridTexts(Control<TResultGrid>(group, "DBGrid10")), sorted);
    }

    void deleteOnAnEmptyListDoesNothing()
    {
        TAreaGroup group;
        group.AttachData();
        group.Entered();
        // Each delete button on an empty list returns without a question or message, including the
        // area one, which asks when a row exists.
        Control<QPushButton>(group, "BitBtn53").click();
        TWordListsGroup words;
        words.AttachData();
        words.Entered();
        Control<QPushButton>(words, "BitBtn29").click();
        Control<QPushButton>(words, "BitBtn31").click();
        QVERIFY(m_dialogs->shown.empty());
    }

    void wordSavedTwiceIsKeptOnce_data()
    {
        QTest::addColumn<bool>("feeItems");
        QTest::newRow("fee-item names") << true;
        QTest::newRow("remarks") << false;
    }

    void wordSavedTwiceIsKeptOnce()
    {
        QFETCH(bool, feeItems);
        TWordListsGroup group;
        group.AttachData();
        group.Entered();
        // Fee-item names and remarks run the same steps, each with its own field, button, grid,
        // table and column.
        QLineEdit& edit = Control<QLineEdit>(group, feeItems ? "Edit48" : "Edit49");
        QPushButton& save = Control<QPushButton>(group, feeItems ? "BitBtn28" : "BitBtn30");
        const TResultGrid& grid = Control<TResultGrid>(group, feeItems ? "DBGrid5" : "DBGrid6");
        const QString table = feeItems ? QStringLiteral("x_kxnrb") : QStringLiteral("x_kxlbb");
        const QString column = feeItems ? QStringLiteral("kxnr") : QStringLiteral("kxlb");

        for (const QString& word : {QStringLiteral("垃圾费"), QStringLiteral("车位费"), QStringLiteral("垃圾费")}) {
            edit.setText(word);
            save.click();
            QCOMPARE(edit.text(), QString());
        }
        const QStringList rows = Rows(table, column);
        // Saving 垃圾费 again removes its row 1 and adds row 3, leaving 2:车位费 and 3:垃圾费 in iid order.
        QCOMPARE(Texts(rows), (QStringList{"车位费", "垃圾费"}));
        QCOMPARE(rows.last().section(u':', 0, 0), QStringLiteral("3"));   // a new row for the second save
        QCOMPARE(GridTexts(grid), (QStringList{"垃圾费", "车位费"}));
        QVERIFY(m_dialogs->shown.empty());
    }

    void emptyWordOnlyRefreshesTheGrid()
    {
        TWordListsGroup group;
        group.AttachData();
        group.Entered();
        // SaveWord writes the table, but the open grid stays at 0 rows. Clicking save with the
        // field empty writes nothing and only reopens the grid, which then shows the one row.
        lanhe::SaveWord(lanhe::TWordList::FeeItems, QStringLiteral("水费"));
        QCOMPARE(Control<TResultGrid>(group, "DBGrid5").model()->rowCount(), 0);
        Control<QPushButton>(group, "BitBtn28").click();
        QCOMPARE(Control<TResultGrid>(group, "DBGrid5").model()->rowCount(), 1);
        QCOMPARE(Rows("x_kxnrb", "kxnr").size(), 1);
        QVERIFY(m_dialogs->shown.empty());
    }

    void wordIsDeletedWithoutAQuestion_data()
    {
        QTest::addColumn<bool>("feeItems");
        QTest::newRow("fee-item names") << true;
        QTest::newRow("remarks") << false;
    }

    void wordIsDeletedWithoutAQuestion()
    {
        QFETCH(bool, feeItems);
        const lanhe::TWordList list = feeItems ? lanhe::TWordList::FeeItems : lanhe::TWordList::Remarks;
        lanhe::SaveWord(list, QStringLiteral("甲"));
        lanhe::SaveWord(list, QStringLiteral("乙"));
        TWordListsGroup group;
        group.AttachData();
        group.Entered();
        TQuery& q = feeItems ? dbhouse->qkxnrsz : dbhouse->qkxlb;
        q.SetRecNo(1);   // 甲, after 乙 in the list's order
        // The delete runs without a question and leaves only 乙, both in the table and in the grid.
        Control<QPushButton>(group, feeItems ? "BitBtn29" : "BitBtn31").click();
        QVERIFY(m_dialogs->shown.empty());
        QCOMPARE(Texts(Rows(feeItems ? "x_kxnrb" : "x_kxlbb", feeItems ? "kxnr" : "kxlb")), QStringList{"乙"});
        QCOMPARE(Control<TResultGrid>(group, feeItems ? "DBGrid5" : "DBGrid6").model()->rowCount(), 1);
    }

    void failedSaveKeepsTheOldRow()
    {
        lanhe::SaveWord(lanhe::TWordList::Remarks, QStringLiteral("欠费"));
        TQuery& q = dbhouse->qup;
        // The trigger aborts every insert into x_kxlbb, so only the second save meets it.
        q.SetSql(QStringLiteral("create trigger refuse before insert on x_kxlbb "
                                "begin select raise(abort, 'disk full'); end"));
        q.ExecSQL();
        // Saving an existing word again throws TDbError when its new row can't be inserted, and
        // the old row stays with iid 1.
        QVERIFY_THROWS_EXCEPTION(TDbError, lanhe::SaveWord(lanhe::TWordList::Remarks, QStringLiteral("欠费")));
        QCOMPARE(Rows("x_kxlbb", "kxlb"), QStringList{"1:欠费"});
    }
};

QTEST_MAIN(TestWordLists)
#include "tst_wordlists.moc"
