// The query grids' export to a file the operator names and types: the five file types, the
// extension added to the name, the overwrite question, the messages and the folder shown, and
// the file holding the shown columns, the rows in the grid's order and the footer. A year of
// bill lines goes to a workbook and comes back whole.
#include "common/widgets/GridExport.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include "HouseholdGrid.h"
#include "OtherReaders.h"
#include "TestProgram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>
#include <memory>

namespace {

// Returns an empty array when the file cannot be opened, so a file that was never written never
// matches the non-empty bytes a test expects.
QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The script reads the file as utf-8-sig, which drops a leading byte-order mark, and with
// newline='' so a line break inside a quoted cell stays in that cell; it prints the rows as a JSON
// array of string arrays for QJsonDocument to parse.
const char* const CsvRows = R"(
import csv, json, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    print(json.dumps(list(csv.reader(f))))
)";

// Rows, the first and last data rows, the footer and the sum of column 3 of the data rows.
const char* const WorkbookSummary = R"(
import json, sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
n = s.nrows
print(json.dumps([n, s.row_values(1), s.row_values(n - 2), s.row_values(n - 1),
                  round(sum(s.cell_value(r, 3) for r in range(1, n - 1)), 2)]))
)";

} // namespace

// Each test starts from a fresh program and household grid made in init; the dialogs are scripted,
// so every reply an export will ask for must be queued before ExportGridToFile runs.
class TestGridFileExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> m_program;
    // Built in init over dbhouse->qhz after the program, and reset in cleanup before the program.
    std::unique_ptr<TResultGrid> m_grid;

    // The scripted dialogs kept by the program: tests queue file types, names and confirm answers
    // here, and read back what was shown, the folder offered and the filters.
    ScriptedDialogs& dialogs() { return m_program->dialogs; }
    // Gives an absolute path inside the program's test folder, so a name from here carries its own
    // folder.
    QString file(const QString& name) { return m_program->folder.file(name); }

    // Queues one save-dialog reply: type is the 1-based position in the filter list (1 xls, 2 txt,
    // 3 csv, 4 htm, 5 rtf, as nameAndType checks), and an empty name stands for a cancelled
    // dialog.
    void answerSave(int type, const QString& name)
    {
        dialogs().fileTypes.push_back(type);
        dialogs().files.push_back(name);
    }

private slots:
    void init()
    {
        m_program = std::make_unique<TestProgram>();
        // The households are added before HouseholdGrid opens its query so they show in the grid;
        // the areas 1.5 + 88 + 10 give the 99.5 total that fileFollowsTheGrid expects in the
        // footer.
        AddHousehold(3, QStringLiteral("0101"), QStringLiteral("张三"), 1.5);
        AddHousehold(1, QStringLiteral("0102"), QStringLiteral("李四"), 88);
        AddHousehold(2, QStringLiteral("0103"), QStringLiteral("王五,小"), 10);
        m_grid = HouseholdGrid();
        // The mj column gets a sum in the footer, and the yhbh column shows the footer's label
        // text.
        m_grid->SetSumFields({QStringLiteral("mj")});
        m_grid->SetFooterText(QStringLiteral("yhbh"), QStringLiteral("合计："));
    }

    void cleanup()
    {
        m_grid.reset();
        m_program.reset();
    }

    // The save dialog opens in the user's documents folder (else the home folder) until an export
    // was saved, then in the folder of the last export; a name typed alone is saved in the folder
    // the dialog opened in. Run first: the last export's folder is kept for the whole run.
    void dialogStartsWhereExportsGo()
    {
        // HOME and XDG_CONFIG_HOME are pointed into the test folder so the dialog's default folder
        // and any stored settings stay there; the scope guard puts the old values back even when a
        // QCOMPARE returns early.
        const QString home = file(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });

        // With no Documents folder yet, the dialog opens in home; the cancelled dialog writes
        // nothing.
        answerSave(3, QString());   // cancelled
        lanhe::ExportGridToFile(*m_grid);
        QCOMPARE(dialogs().lastFolder, home);

        const QString documents = home + QStringLiteral("/Documents");
        QVERIFY(QDir().mkpath(documents));
        // Once Documents exists it is preferred, and a name typed without a folder is saved there
        // with .csv added, not at the root of the file system.
        answerSave(3, QStringLiteral("月报"));
        lanhe::ExportGridToFile(*m_grid);
        QCOMPARE(dialogs().lastFolder, documents);
        QVERIFY(QFile::exists(documents + QStringLiteral("/月报.csv")));
        QVERIFY(!QFile::exists(QStringLiteral("/月报.csv")));
        // The folder display that follows the success message shows the Documents path with a
        // trailing slash.
        QCOMPARE(dialogs().shown.back().text, documents + QLatin1Char('/'));

        const QString elsewhere = file(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // A save under an absolute path in elsewhere makes elsewhere the next start folder, so
        // list2, typed alone, is written there as list2.txt.
        answerSave(2, elsewhere + QStringLiteral("/list"));
        lanhe::ExportGridToFile(*m_grid);
        answerSave(2, QStringLiteral("list2"));
        lanhe::ExportGridToFile(*m_grid);
        QCOMPARE(dialogs().lastFolder, elsewhere);
        QVERIFY(QFile::exists(elsewhere + QStringLiteral("/list2.txt")));

        // The Excel 2.1 export of the household list starts there too.
        answerSave(1, QStringLiteral("households"));
        // The household-list export to xls reads and keeps the same remembered folder; type 1 adds
        // .xls.
        lanhe::ExportDataGridToXls(dbhouse->qhz, *m_grid);
        QCOMPARE(dialogs().lastFolder, elsewhere);
        QVERIFY(QFile::exists(elsewhere + QStringLiteral("/households.xls")));

        // A folder removed since is not offered.
        QVERIFY(QDir(elsewhere).removeRecursively());
        // With elsewhere deleted, the dialog falls back to Documents, the folder of the earlier
        // export that still exists.
        answerSave(3, QString());
        lanhe::ExportGridToFile(*m_grid);
        QCOMPARE(dialogs().lastFolder, documents);
    }

    void nameAndType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // The extension of the chosen type is added unless the name already ends with it, dot
        // included, in any letter case: "月报.xls" saved as csv becomes "月报.xls.csv", "report.XLS"
        // is kept, and "mytxt" becomes "mytxt.txt".
        QTest::newRow("txt entry adds .txt") << 2 << "月报" << "月报.txt";
        QTest::newRow("csv entry after .xls") << 3 << "月报.xls" << "月报.xls.csv";
        QTest::newRow("upper-case extension kept") << 1 << "report.XLS" << "report.XLS";
        QTest::newRow("xlsx is another extension") << 1 << "report.xlsx" << "report.xlsx.xls";
        QTest::newRow("ending without the dot") << 2 << "mytxt" << "mytxt.txt";
        QTest::newRow("htm") << 4 << "list.htm" << "list.htm";
        QTest::newRow("rtf") << 5 << "list" << "list.rtf";
    }

    void nameAndType()
    {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        answerSave(type, file(typed));
        lanhe::ExportGridToFile(*m_grid);
        QVERIFY(QFile::exists(file(written)));
        // Exactly one file in the folder contains the typed name, so the export wrote no second
        // file under the bare name.
        QCOMPARE(QDir(m_program->folder.path()).entryList(QDir::Files).filter(typed).size(), 1);
        QCOMPARE(dialogs().lastFilters, lanhe::GridExportFilters);
        QCOMPARE(dialogs().lastFilters,
                 QStringList({"Excel 文档 (*.xls)", "Text files (*.txt)", "Comma separated values (*.csv)",
                              "HTML file (*.htm)", "Word 文档 (*.rtf)"}));
        // The three dialogs are the save dialog, the success message and the folder display.
        QCOMPARE(dialogs().shown.size(), size_t(3));
        QCOMPARE(dialogs().shown[1].title, QStringLiteral("提示"));
        QCOMPARE(dialogs().shown[1].text, QStringLiteral("导出成功  "));
        QCOMPARE(dialogs().shown[1].icon, lanhe::TMessageIcon::Information);
        QCOMPARE(dialogs().shown[2].kind, QStringLiteral("folder"));
        QCOMPARE(dialogs().shown[2].text, m_program->folder.path());
    }

    void existingFile_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("OK replaces") << true;
        QTest::newRow("Cancel keeps") << false;
    }

    // A file holding "old" already sits where the export will write; the queued answer replies to
    // the overwrite question.
    void existingFile()
    {
        QFETCH(bool, overwrite);
        const QString target = file(QStringLiteral("月报.txt"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        answerSave(2, file(QStringLiteral("月报")));
        dialogs().answers.push_back(overwrite);
        lanhe::ExportGridToFile(*m_grid);
        QCOMPARE(dialogs().shown[1].kind, QStringLiteral("confirm"));
        QCOMPARE(dialogs().shown[1].title, QStringLiteral("提示"));
        QCOMPARE(dialogs().shown[1].text, QStringLiteral("文件名已存在，是否覆盖   "));
        // On OK the file is rewritten and the success message and folder display follow, four
        // dialogs in all; on Cancel the export stops after the question, with the old bytes kept.
        QCOMPARE(FileBytes(target) == "old", !overwrite);
        QCOMPARE(dialogs().shown.size(), size_t(overwrite ? 4 : 2));
    }

    void nothingChosen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("cancelled") << QString();
        // A name of spaces only is handled like a cancelled dialog.
        QTest::newRow("blank name") << "   ";
    }

    void nothingChosen()
    {
        QFETCH(QString, name);
        answerSave(2, name);
        lanhe::ExportGridToFile(*m_grid);
        // Only the save dialog was shown: no message, and no .txt file written.
        QCOMPARE(dialogs().shown.size(), size_t(1));
        QCOMPARE(dialogs().shown[0].kind, QStringLiteral("save"));
        QVERIFY(QDir(m_program->folder.path()).entryList({QStringLiteral("*.txt")}).isEmpty());
    }

    void writeErrorIsShownUnderError()
    {
        // The subfolder "missing" does not exist, so the write fails.
        answerSave(3, file(QStringLiteral("missing/月报")));
        lanhe::ExportGridToFile(*m_grid);
        QCOMPARE(dialogs().shown.size(), size_t(2));
        QCOMPARE(dialogs().shown[1].title, QStringLiteral("错误"));
        QCOMPARE(dialogs().shown[1].icon, lanhe::TMessageIcon::Error);
        // The error text names the path that failed, and the busy cursor is restored on this
        // failure path as well.
        QVERIFY(dialogs().shown[1].text.contains(QStringLiteral("missing")));
        QVERIFY(!QApplication::overrideCursor());
    }

    void emptyGridHasNothingToExport()
    {
        // The query is reopened on a condition no row meets, so the grid is empty.
        dbhouse->qhz.Close();
        dbhouse->qhz.SetSql(QStringLiteral("select * from x_yhmcb where iid < 0"));
        dbhouse->qhz.Open();
        lanhe::ExportGridToFile(*m_grid);
        // The message comes first and alone, so an empty grid never opens the save dialog; that is
        // why no save answer is queued.
        QCOMPARE(dialogs().shown.size(), size_t(1));
        QCOMPARE(dialogs().shown[0].title, QStringLiteral("提示"));
        QCOMPARE(dialogs().shown[0].text, QStringLiteral("没有可导出的数据"));
    }

    // Shown columns only, rows as sorted by a title click, then the footer.
    void fileFollowsTheGrid()
    {
        // Column 1 is hidden, so the file leaves it out, both title and cells.
        m_grid->setColumnHidden(1, true);   // 序号
        emit m_grid->horizontalHeader()->sectionClicked(4);
        // Two clicks on the same title sort by area and then reverse the sort, so the rows run 88,
        // 10, 1.5.
        emit m_grid->horizontalHeader()->sectionClicked(4);   // 面积, largest first
        answerSave(3, file(QStringLiteral("list")));
        lanhe::ExportGridToFile(*m_grid);
        // The expected rows are the shown titles, the rows in sorted order and the footer with the
        // 99.5 total; "王五,小" comes back as one cell only if the comma inside it was quoted in the
        // file.
        const QJsonArray expected = {
            QJsonArray{"户号", "用户名称", "面积"},
            QJsonArray{"0102", "李四", "88"},
            QJsonArray{"0103", "王五,小", "10"},
            QJsonArray{"0101", "张三", "1.5"},
            QJsonArray{"合计：", "", "99.5"},
        };
        QCOMPARE(QJsonDocument::fromJson(RunPython(QString::fromLatin1(CsvRows), {file("list.csv")}).toUtf8()).array(),
                 expected);
    }

    // Every kind of cell a listing fetches, read whole-row from the query: whole numbers, reals,
    // texts with each character csv and txt treat apart at the start, inside and at the end, a
    // Null, a date text, a blob, a cell read as a value before and one changed in place.
    void everyKindOfFetchedCell_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("bytes");
        // In the csv, a cell holding a comma, quote or line break is quoted with its quotes
        // doubled; a text starting with =, @ or - gets a leading apostrophe; 9007199254740993
        // (above 2^53) is written exactly; Null is an empty cell; the blob x'41' is written as A.
        QTest::newRow("csv") << 3
                             << QByteArray("\xEF\xBB\xBF"
                                           "i,r,t,z,d,b\r\n"
                                           "7,2.5,\",a,\"\"b\"\"\n\",,2024-01-05,A\r\n"
                                           "-3,1e+20,'=1+2\t中,-12.125,\"'-x,\r\n文\",\r\n"
                                           "9007199254740993,0.1,\"\"\"@\",'@中,,改\r\n");
        // In txt, cells are split by tabs and nothing is quoted: the tab, CR and LF inside a text
        // each become a space, so '-x,' CR LF '文' is written as "'-x,  文" with two spaces.
        QTest::newRow("txt") << 2
                             << QByteArray("\xEF\xBB\xBF"
                                           "i\tr\tt\tz\td\tb\r\n"
                                           "7\t2.5\t,a,\"b\" \t\t2024-01-05\tA\r\n"
                                           "-3\t1e+20\t'=1+2 中\t-12.125\t'-x,  文\t\r\n"
                                           "9007199254740993\t0.1\t\"@\t'@中\t\t改\r\n");
    }

    void everyKindOfFetchedCell()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, bytes);
        TQuery& q = dbhouse->qcx;
        // Three rows joined by union all, each with six columns of different kinds.
        q.SetSql(QStringLiteral("select 7 as i, 2.5 as r, ',a,\"b\"' || char(10) as t, null as z, '2024-01-05' as d, "
                                "x'41' as b union all "
                                "select -3, 1e20, '=1+2' || char(9) || '中', -12.125, '-x,' || char(13, 10) || '文', null "
                                "union all select 9007199254740993, 0.1, '\"@', '@中', null, null"));
        q.Open();
        // Reading -12.125 at row 1, column 3 before the export covers a cell already read as a
        // value; SetValue turns the Null at row 2, column 5 into 改, which the last line of the
        // file must show.
        q.Value(1, 3);   // read as a value before the export
        q.SetValue(2, 5, QStringLiteral("改"));
        TResultGrid grid;
        grid.SetQuery(&q);
        grid.SetColumns({{QStringLiteral("i"), QStringLiteral("i")}, {QStringLiteral("r"), QStringLiteral("r")},
                         {QStringLiteral("t"), QStringLiteral("t")}, {QStringLiteral("z"), QStringLiteral("z")},
                         {QStringLiteral("d"), QStringLiteral("d")}, {QStringLiteral("b"), QStringLiteral("b")}});
        answerSave(type, file(QStringLiteral("kinds")));
        lanhe::ExportGridToFile(grid);
        QCOMPARE(dialogs().shown[1].text, QStringLiteral("导出成功  "));
        const QString name = file(type == 3 ? QStringLiteral("kinds.csv") : QStringLiteral("kinds.txt"));
        QCOMPARE(FileBytes(name), bytes);
    }

    // The export reads every cell as the query fetched it and keeps nothing with the query: no
    // cell is made into a value that stays once the file is written.
    void exportKeepsNothingWithTheQuery_data()
    {
        QTest::addColumn<int>("type");
        // One row per file type, named after its filter text.
        for (int type = 1; type <= 5; ++type)
            QTest::addRow("%s", qPrintable(lanhe::GridExportFilters[type - 1])) << type;
    }

    void exportKeepsNothingWithTheQuery()
    {
        QFETCH(int, type);
        const TQuery& q = dbhouse->qhz;
        // Counts the cells the query holds as values (kind ByValue); an export of any type must
        // leave this count unchanged.
        const auto heldCells = [&q] {
            int held = 0;
            for (int r = 0; r < q.RecordCount(); ++r)
                for (int c = 0; c < q.FieldCount(); ++c)
                    held += q.Fetched(r, c).kind == TQuery::TFetched::Kind::ByValue;
            return held;
        };
        const int before = heldCells();
        answerSave(type, file(QStringLiteral("list")));
        lanhe::ExportGridToFile(*m_grid);
        QCOMPARE(dialogs().shown[1].text, QStringLiteral("导出成功  "));
        QCOMPARE(heldCells(), before);
    }

    void yearOfBillLinesToWorkbookAndBack()
    {
        // The workbook is read back by Python's xlrd, so the test is skipped when it is not
        // installed.
        if (!HasPythonModule(QStringLiteral("xlrd")))
            QSKIP("no python3 with xlrd");
        constexpr int Lines = 60000;
        {
            // All inserts run in one transaction, committed before qmx reads the table.
            TTransaction t;
            TQuery& q = dbhouse->qin;
            q.SetSql(QStringLiteral("insert into x_djmxb (djh,yhmc,kxnr,je,nf) values (:djh,:yhmc,:kxnr,:je,:nf)"));
            for (int i = 0; i < Lines; ++i) {
                // Document numbers are padded to six digits, so "order by djh" sorts them as text
                // from 000000 to 059999, matching the insert order.
                q.ParamByName(QStringLiteral("djh"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
                // For the last line, i = 59999: 59999 % 997 = 179, giving 住户179; 59999 is odd,
                // giving 水费; (99)/4 = 24.75 is its amount.
                q.ParamByName(QStringLiteral("yhmc"), QStringLiteral("住户%1").arg(i % 997));
                q.ParamByName(QStringLiteral("kxnr"), i % 2 ? QStringLiteral("水费") : QStringLiteral("照明电费"));
                q.ParamByName(QStringLiteral("je"), (i % 100) / 4.0);
                q.ParamByName(QStringLiteral("nf"), 2025);
                q.ExecSQL();
            }
            t.Commit();
        }
        TQuery& q = dbhouse->qmx;
        q.SetSql(QStringLiteral("select * from x_djmxb order by djh"));
        q.Open();
        TResultGrid grid;
        grid.SetQuery(&q);
        grid.SetColumns({{QStringLiteral("djh"), QStringLiteral("单据号")},
                         {QStringLiteral("yhmc"), QStringLiteral("户名")},
                         {QStringLiteral("kxnr"), QStringLiteral("项目名称")},
                         {QStringLiteral("je"), QStringLiteral("金额")},
                         {QStringLiteral("nf"), QStringLiteral("年份")}});
        grid.SetSumFields({QStringLiteral("je")});
        grid.SetFooterText(QStringLiteral("djh"), QStringLiteral("合计："));
        answerSave(1, file(QStringLiteral("年度")));
        lanhe::ExportGridToFile(grid);
        QCOMPARE(dialogs().shown[1].text, QStringLiteral("导出成功  "));
        const QJsonArray summary =
            QJsonDocument::fromJson(RunPython(QString::fromLatin1(WorkbookSummary), {file("年度.xls")}).toUtf8())
                .array();
        QCOMPARE(summary.size(), 5);
        // The sheet holds the title row, the 60000 data rows and the footer row.
        QCOMPARE(summary[0].toInt(), Lines + 2);
        QCOMPARE(summary[1].toArray(), (QJsonArray{"000000", "住户0", "照明电费", 0.0, 2025.0}));
        QCOMPARE(summary[2].toArray(), (QJsonArray{"059999", "住户179", "水费", 24.75, 2025.0}));
        // Each block of 100 lines adds 0+1+…+99 = 4950, divided by 4 that is 1237.5, and 600
        // blocks give 742500.
        double sum = 0;
        for (int i = 0; i < Lines; ++i)
            sum += (i % 100) / 4.0;
        // The footer row has its label under 单据号 and the total under 金额; xlrd reads numbers back
        // as floats, hence 2025.0 in the data rows.
        QCOMPARE(summary[3].toArray(), (QJsonArray{"合计：", "", "", sum, ""}));
        // The Python sum of the amount column over the data rows, rounded to two places, must
        // equal the total, so every amount came back whole.
        QCOMPARE(summary[4].toDouble(), sum);
    }
};

QTEST_MAIN(TestGridFileExport)
#include "tst_gridfileexport.moc"
