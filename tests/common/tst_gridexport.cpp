// Export of a result grid to an Excel 2.1 file: the grid's columns (a hidden one left empty)
// over every row of its dataset, read back by an independent reader (xlrd), and what the export
// does around the file: the save dialog, the hourglass while writing with window messages let
// through, the dataset back on its first row, the completion message and the folder shown.
#include "common/widgets/GridExport.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include "HouseholdGrid.h"
#include "OtherReaders.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

// Every cell of the first sheet as [[type, value], ...] per row (type 0 empty, 1 text, 2 number).
const char* const ReadBack = R"(
import json, sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(json.dumps([[[c.ctype, c.value] for c in sheet.row(r)] for r in range(sheet.nrows)]))
)";

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TResultGrid> m_grid;

private slots:
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        m_db = std::make_unique<TestDatabase>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        AddHousehold(3, QStringLiteral("0101"), QStringLiteral("张三"), 1.5);
        AddHousehold(70000, QStringLiteral("0102"), QStringLiteral("李四"), 88);
        // Registered by a bill save: no serial number, no area.
        dbhouse->qin.SetSql(QStringLiteral("insert into x_yhmcb (yhbh,yhmc) values ('0103','王五')"));
        dbhouse->qin.ExecSQL();
        m_grid = HouseholdGrid();
        m_grid->setColumnHidden(2, true);   // 户号
    }

    void cleanup()
    {
        m_grid.reset();
        m_dialogs.reset();
        m_db.reset();
        m_folder.reset();
    }

    void columnsFollowTheGrid()
    {
        const std::vector<lanhe::TXlsGridColumn> columns = lanhe::GridXlsColumns(*m_grid);
        QCOMPARE(columns.size(), size_t(4));
        QCOMPARE(columns[1].title, QStringLiteral("户号"));
        QCOMPARE(columns[1].field, QStringLiteral("yhbh"));
        QVERIFY(!columns[1].visible);
        QVERIFY(columns[2].visible);
    }

    void fileReadsBackWithTitlesAndTheHiddenColumnEmpty()
    {
        if (!HasPythonModule(QStringLiteral("xlrd")))
            QSKIP("no /usr/bin/python3 with xlrd");
        const QString file = m_folder->file(QStringLiteral("list.xls"));
        m_dialogs->files.push_back(file);
        lanhe::ExportDataGridToXls(dbhouse->qhz, *m_grid);
        const QJsonArray rows =
            QJsonDocument::fromJson(RunPython(QString::fromLatin1(ReadBack), {file}).toUtf8()).array();
        QCOMPARE(rows.size(), 4);
        const auto cell = [&](int r, int c) {
            const QJsonArray row = rows[r].toArray();
            return c < row.size() ? row[c].toArray() : QJsonArray{0, QString()};
        };
        QCOMPARE(cell(0, 0), (QJsonArray{1, "序号"}));
        QCOMPARE(cell(0, 1), (QJsonArray{0, ""}));
        QCOMPARE(cell(0, 2), (QJsonArray{1, "用户名称"}));
        QCOMPARE(cell(0, 3), (QJsonArray{1, "面积"}));
        QCOMPARE(cell(1, 0), (QJsonArray{2, 3.0}));
        QCOMPARE(cell(1, 1), (QJsonArray{0, ""}));
        QCOMPARE(cell(1, 2), (QJsonArray{1, "张三"}));
        QCOMPARE(cell(1, 3), (QJsonArray{2, 1.5}));
        // Too big for the integer record: kept as a number.
        QCOMPARE(cell(2, 0), (QJsonArray{2, 70000.0}));
        QCOMPARE(cell(2, 2), (QJsonArray{1, "李四"}));
        // Null numbers are the number 0.
        QCOMPARE(cell(3, 0), (QJsonArray{2, 0.0}));
        QCOMPARE(cell(3, 2), (QJsonArray{1, "王五"}));
        QCOMPARE(cell(3, 3), (QJsonArray{2, 0.0}));
    }

    // The household list's titles and texts read back by the spreadsheet programs, through
    // their own converters to csv: Gnumeric shows no text of a file without a font and a cell
    // format. Gnumeric reads the texts of this format in Windows-1252 whatever the code page
    // record says, so of its Chinese texts only their presence is checked. Each program is
    // skipped where it is not installed.
    void householdListReadsBackInSpreadsheetPrograms_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("Gnumeric") << "ssconvert";
        QTest::newRow("LibreOffice") << "soffice";
    }

    void householdListReadsBackInSpreadsheetPrograms()
    {
        QFETCH(QString, program);
        m_grid->setColumnHidden(2, false);
        const QString file = m_folder->file(QStringLiteral("households.xls"));
        m_dialogs->files.push_back(file);
        lanhe::ExportDataGridToXls(dbhouse->qhz, *m_grid);
        QString csv;
        if (program == QStringLiteral("ssconvert")) {
            const QString ssconvert = QStandardPaths::findExecutable(program);
            if (ssconvert.isEmpty())
                QSKIP("Gnumeric's ssconvert is not installed (apt-get install gnumeric)");
            csv = m_folder->file(QStringLiteral("households.csv"));
            QVERIFY(!RunProgram(ssconvert, {QStringLiteral("--export-type=Gnumeric_stf:stf_csv"), file, csv}).isNull());
        } else {
            QDir().mkpath(m_folder->file(QStringLiteral("out")));
            csv = OfficeConvert(file, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("csv"),
                                m_folder->file(QStringLiteral("out")));
            if (csv.isNull())
                QSKIP("no office suite to convert with");
        }
        QFile read(csv);
        QVERIFY(read.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(read.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")),
                                                                         Qt::SkipEmptyParts);
        const QStringList expected = {QStringLiteral("序号,户号,用户名称,面积"), QStringLiteral("3,0101,张三,1.5"),
                                      QStringLiteral("70000,0102,李四,88"), QStringLiteral("0,0103,王五,0")};
        if (program == QStringLiteral("soffice")) {
            QCOMPARE(lines, expected);
            return;
        }
        QCOMPARE(lines.size(), expected.size());
        for (qsizetype r = 0; r < lines.size(); ++r) {
            const QStringList got = lines[r].split(u',');
            const QStringList want = expected[r].split(u',');
            QCOMPARE(got.size(), want.size());
            for (qsizetype c = 0; c < want.size(); ++c) {
                const bool ascii = std::all_of(want[c].begin(), want[c].end(), [](QChar ch) { return ch.unicode() < 128; });
                if (ascii)
                    QCOMPARE(got[c], want[c]);
                else
                    QVERIFY2(!got[c].isEmpty(), qPrintable(lines[r]));
            }
        }
    }

    void exportEndsOnTheFirstRowAndShowsTheFolder()
    {
        const QString file = m_folder->file(QStringLiteral("sub/list"));
        QDir().mkpath(m_folder->file(QStringLiteral("sub")));
        m_dialogs->files.push_back(file);
        dbhouse->qhz.Last();
        // A message that waits in the queue is handled while the rows go out, under the hourglass.
        bool handled = false;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        QTimer::singleShot(0, [&] {
            handled = true;
            if (const QCursor* c = QApplication::overrideCursor())
                cursor = c->shape();
        });
        lanhe::ExportDataGridToXls(dbhouse->qhz, *m_grid);
        QVERIFY(handled);
        QCOMPARE(cursor, Qt::WaitCursor);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(QFile::exists(file + QStringLiteral(".xls")));
        QCOMPARE(dbhouse->qhz.RecNo(), 0);
        QCOMPARE(m_dialogs->shown.size(), size_t(3));
        QCOMPARE(m_dialogs->shown[0].kind, QStringLiteral("save"));
        QCOMPARE(m_dialogs->shown[1].kind, QStringLiteral("message"));
        QCOMPARE(m_dialogs->shown[1].text, QStringLiteral("数据导出完毕！"));
        QCOMPARE(m_dialogs->shown[2].kind, QStringLiteral("folder"));
        QCOMPARE(m_dialogs->shown[2].text, m_folder->file(QStringLiteral("sub/")));
    }

    void cancelledDialogWritesNothing()
    {
        dbhouse->qhz.Last();
        lanhe::ExportDataGridToXls(dbhouse->qhz, *m_grid);
        QCOMPARE(m_dialogs->shown.size(), size_t(1));
        QCOMPARE(m_dialogs->shown[0].kind, QStringLiteral("save"));
        QCOMPARE(dbhouse->qhz.RecNo(), 2);
        QVERIFY(QDir(m_folder->path()).entryList({QStringLiteral("*.xls")}).isEmpty());
    }

    void emptyOrClosedDatasetAsksNothing_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("no rows") << false;
        QTest::newRow("closed") << true;
    }

    void emptyOrClosedDatasetAsksNothing()
    {
        QFETCH(bool, closed);
        TQuery& q = dbhouse->qhz;
        q.Close();
        if (!closed) {
            q.SetSql(QStringLiteral("select * from x_yhmcb where iid < 0"));
            q.Open();
        }
        m_dialogs->files.push_back(m_folder->file(QStringLiteral("none.xls")));
        lanhe::ExportDataGridToXls(q, *m_grid);
        QVERIFY(m_dialogs->shown.empty());
        QVERIFY(!QFile::exists(m_folder->file(QStringLiteral("none.xls"))));
    }
};

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
