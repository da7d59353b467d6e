// The print and summary tables hold the last finished print until the next one, also across runs:
// once the connection is opened again, as at the next start or after a backup, the report datasets
// that the designers' previews read show its rows, and the summary table its rows. The tables of a
// print need no room in the system's temporary folder.
#include "data/dbware.h"
#include "printing/BatchBills.h"
#include "printing/Ledger.h"
#include "printing/MeterSheet.h"
#include "printing/PrintDatasets.h"
#include "printing/PrintPreview.h"
#include "queries/PageFeeSummary.h"
#include "report/Report.h"

#include "Control.h"
#include "OtherConnection.h"
#include "SmallDisk.h"
#include "TestProgram.h"
#include "TestSql.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <numeric>

using namespace lanhe::printing;

namespace {

// `count` households "H00001", ... of the east area, each with one paid bill of water and lighting
// numbered by the household's key.
void AddBills(int count, const QString& prefix = QStringLiteral("H"))
{
    ExecSql(QStringLiteral("insert into x_yhmcb (xh, yhbh, yhmc, ssqy, sqcsl) with recursive n(i) as (select 1 union all "
                           "select i + 1 from n where i < %1) select i, '%2' || substr('0000' || i, -5), '住户' || i, "
                           "'东区', 100 from n")
                .arg(count)
                .arg(prefix));
    ExecSql(QStringLiteral("insert into x_dfdjb (djh, yhbh, yhmc, ssqy, nf, yf, dyf, zm1, cjdl1, je1, zm2, cjdl2, je2, zje, "
                           "ysje, ssje, bzsm) select '202403' || substr('000000' || iid, -6), yhbh, yhmc, ssqy, 2024, 3, "
                           "'是', 120, 20, 50, 80, 30, 18, 68, 68, 68, '三月的水电费' from x_yhmcb where yhbh like '%1%'")
                .arg(prefix));
}

// The bills of these households as the bill query lists them.
TQuery& ListBills(const QString& prefix)
{
    TQuery& bills = dbhouse->qdjcx;
    bills.Close();
    bills.SetSql(QStringLiteral("select * from x_dfdjb where yhbh like :yhbh order by djh"));
    bills.ParamByName(QStringLiteral("yhbh"), prefix + u'%');
    bills.Open();
    return bills;
}

std::vector<int> AllRows(const TQuery& q)
{
    std::vector<int> rows(size_t(q.RecordCount()));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// One column of a report dataset, row by row, as a template reads it.
QStringList Column(lanhe::report::TReportDataset& dataset, const QString& column)
{
    dataset.Open();
    QStringList values;
    for (int r = 0; r < dataset.RowCount(); ++r)
        values << dataset.Value(r, dataset.FieldIndex(column)).toString();
    return values;
}

enum class TKind { Bills, Ledger, MeterSheet, Summary };

} // namespace

class TestLastPrints : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temporary;
    std::unique_ptr<SmallDisk> m_fullTemporaryFolder;

    // One finished print of these households' bills as the pages make it: the table filled, the
    // preview shown and closed; the summary as its 查询 makes it. Returns the rows shown.
    QStringList Print(TKind kind, const QString& prefix)
    {
        if (kind == TKind::Summary) {
            TPageFeeSummary summary;
            summary.AttachData();
            Control<QLineEdit>(summary, "Edit40").setText(QStringLiteral("住户"));
            Control<QComboBox>(summary, "ComboBox11").setEditText(QString());
            Control<QComboBox>(summary, "ComboBox12").setEditText(QString());
            Control<QComboBox>(summary, "ComboBox30").setEditText(QStringLiteral("所有"));
            summary.BitBtn22Click();
            return SqlRows(QStringLiteral("select yhbh || ssje from x_tjlsb"));
        }
        TQuery& bills = ListBills(prefix);
        TPrintTableDatasets datasets(*dbhouse);
        lanhe::report::TReport report;
        report.SetDatasets(datasets.Map());
        TPrintTable table = TPrintTable::Bills;
        QString file = QStringLiteral("report/st.rpt");
        QStringList shown;
        if (kind == TKind::Bills) {
            FillBatchBills(bills, AllRows(bills), {QString(), QString(), QDate(2024, 3, 20)});
        } else if (kind == TKind::Ledger) {
            FillLedger(bills, AllRows(bills), QDate(2024, 3, 20));
            table = TPrintTable::Ledger;
            file = LedgerTemplateFile;
        } else {
            FillMeterSheet([](int, int) {});
            table = TPrintTable::MeterSheet;
            file = MeterSheetTemplateFile;
        }
        QTimer::singleShot(0, this, [] {
            if (QWidget* preview = QApplication::activeModalWidget())
                preview->close();
        });
        if (!ShowPrintPreview(report, table, file))
            qFatal("no preview of %s", qPrintable(file));
        bills.Close();
        return Shown(kind);
    }

    // The rows the designer's preview reads: the report dataset of the print, or the summary table.
    static QStringList Shown(TKind kind)
    {
        TPrintTableDatasets datasets(*dbhouse);
        switch (kind) {
        case TKind::Bills:
            return Column(datasets.qkdst_s, QStringLiteral("djh"));
        case TKind::Ledger:
            return Column(datasets.qkdtz_s, QStringLiteral("hh"));
        case TKind::MeterSheet:
            return Column(datasets.qkdcb_s, QStringLiteral("yhbh"));
        case TKind::Summary:
            break;
        }
        return SqlRows(QStringLiteral("select yhbh || ssje from x_tjlsb"));
    }

private slots:
    // SQLite takes the folder of its temporary files once, when it starts: the full one is in place
    // before the first connection of this program.
    void initTestCase()
    {
        const QString folder = m_temporary.filePath(QStringLiteral("sqlite-temporary"));
        m_fullTemporaryFolder = std::make_unique<SmallDisk>(folder, "1m");
        if (!m_fullTemporaryFolder->mounted())
            return;
        m_fullTemporaryFolder->FillLeaving(0);
        // Only SQLite's: the tests' own folders are made in the usual temporary folder.
        qputenv("SQLITE_TMPDIR", QFile::encodeName(folder));
    }

    void lastPrintShownAfterReopening_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("batch of bills") << int(TKind::Bills);
        QTest::newRow("ledger") << int(TKind::Ledger);
        QTest::newRow("meter-reading sheets") << int(TKind::MeterSheet);
        QTest::newRow("household fee summary") << int(TKind::Summary);
    }

    void lastPrintShownAfterReopening()
    {
        QFETCH(int, kind);
        TestProgram program;
        const QString report = program.folder.file(QStringLiteral("report"));
        QVERIFY(QDir().mkpath(report));
        for (const QString& name : {QStringLiteral("st.rpt"), QStringLiteral("sttzd22.rpt"), QStringLiteral("sttzd2.rpt")})
            QVERIFY(QFile::copy(qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/dist/report/") + name,
                                report + u'/' + name));
        AddBills(3, QStringLiteral("H"));
        QCOMPARE(Print(TKind(kind), QStringLiteral("H")).size() > 0, true);
        AddBills(2, QStringLiteral("K"));
        const QStringList last = Print(TKind(kind), QStringLiteral("K"));
        QVERIFY(!last.isEmpty());
        dbhouse->CloseConnection();
        QVERIFY(dbhouse->OpenDatabaseConnection());
        QCOMPARE(Shown(TKind(kind)), last);
    }

    void lastPrintStoredOnceThePreviewCloses_data()
    {
        QTest::addColumn<bool>("fileHeld");
        QTest::newRow("stored") << false;
        QTest::newRow("file held by another counter") << true;
    }

    // The operator does not wait for the store before the first page: the stored table still holds
    // the print before while the preview is shown, and takes this one when it closes. Where it
    // cannot be written, the preview is shown all the same and the stored table keeps the print
    // before.
    void lastPrintStoredOnceThePreviewCloses()
    {
        QFETCH(bool, fileHeld);
        TestProgram program;
        const QString report = program.folder.file(QStringLiteral("report"));
        QVERIFY(QDir().mkpath(report));
        QVERIFY(QFile::copy(qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/dist/report/st.rpt"),
                            report + QStringLiteral("/st.rpt")));
        AddBills(2, QStringLiteral("H"));
        const QStringList before = Print(TKind::Bills, QStringLiteral("H"));
        AddBills(3, QStringLiteral("K"));
        TQuery& bills = ListBills(QStringLiteral("K"));
        FillBatchBills(bills, AllRows(bills), {QString(), QString(), QDate(2024, 3, 20)});
        bills.Close();
        OtherConnection other(program.db.path());
        const QString stored = QStringLiteral("select group_concat(djh, ',') from (select djh from tb_fhzb order by iid)");
        QString storedWhileShown;
        const int timeout = Tdbhouse::BusyTimeoutMs();
        const auto restore = qScopeGuard([timeout] { Tdbhouse::SetBusyTimeoutMs(timeout); });
        QTimer::singleShot(0, this, [&] {
            storedWhileShown = other.Value(stored).toString();
            if (fileHeld) {
                Tdbhouse::SetBusyTimeoutMs(100);
                other.Exec(QStringLiteral("begin immediate"));
            }
            if (QWidget* preview = QApplication::activeModalWidget())
                preview->close();
        });
        TPrintTableDatasets datasets(*dbhouse);
        lanhe::report::TReport preview;
        preview.SetDatasets(datasets.Map());
        QVERIFY(ShowPrintPreview(preview, TPrintTable::Bills, QStringLiteral("report/st.rpt")));
        if (fileHeld)
            other.Exec(QStringLiteral("rollback"));
        QCOMPARE(storedWhileShown, before.join(u','));
        const QStringList shown = Shown(TKind::Bills);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(other.Value(stored).toString(), fileHeld ? before.join(u',') : shown.join(u','));
    }

    // A batch print of thousands of bills while the system's temporary folder has no room left.
    void batchPrintWithFullTemporaryFolder()
    {
        if (!m_fullTemporaryFolder->mounted())
            QSKIP(qPrintable(QStringLiteral("a small filesystem cannot be mounted here (%1); the full temporary folder is not tried")
                                 .arg(m_fullTemporaryFolder->error)));
        TestProgram program;
        AddBills(8000);
        TQuery& bills = ListBills(QStringLiteral("H"));
        FillBatchBills(bills, AllRows(bills), {QStringLiteral("岚禾物业"), QStringLiteral("收费通知单"), QDate(2024, 3, 20)});
        bills.Close();
        TPrintTableDatasets datasets(*dbhouse);
        const QStringList shown = Column(datasets.qkdst_s, QStringLiteral("djh"));
        QCOMPARE(shown.size(), 8000);
        QCOMPARE(shown.back(), QStringLiteral("202403008000"));
    }
};

QTEST_MAIN(TestLastPrints)
#include "tst_lastprints.moc"
