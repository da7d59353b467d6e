// Print preview of a result grid: nothing for an empty grid, the orientation chosen by its text,
// the shown columns fitted to the page width, the rows spread over pages under the titles, and
// the pages painted on a PDF device.
#include "common/widgets/GridPrint.h"
#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include "HouseholdGrid.h"
#include "TestDatabase.h"
#include "TestFolder.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <numeric>

namespace {

void AddHouseholds(int count)
{
    for (int i = 1; i <= count; ++i)
        AddHousehold(i, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("住户%1").arg(i), 100.0 - i);
}

lanhe::TGridPrintTable Table(int columns, int rows, int textLength)
{
    lanhe::TGridPrintTable table;
    for (int c = 0; c < columns; ++c)
        table.titles << QStringLiteral("列%1").arg(c);
    for (int r = 0; r < rows; ++r) {
        QStringList& cells = table.rows.emplace_back();
        for (int c = 0; c < columns; ++c)
            cells << QString(textLength, QChar(u'户'));
    }
    return table;
}

} // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TResultGrid> m_grid;
    QStringList m_shown;   // class and title of each preview shown
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;

private slots:
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        m_db = std::make_unique<TestDatabase>();
        AddHouseholds(3);
        m_grid = HouseholdGrid();
        m_shown.clear();
        lanhe::SetModalRunner([this](QDialog& d) {
            m_shown << QString::fromLatin1(d.metaObject()->className()) + u' ' + d.windowTitle();
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&d))
                m_orientation = preview->printer()->pageLayout().orientation();
            return int(QDialog::Rejected);
        });
    }

    void cleanup()
    {
        lanhe::SetModalRunner({});
        m_grid.reset();
        m_db.reset();
        m_folder.reset();
    }

    void nothingIsShownForAnEmptyOrClosedGrid()
    {
        dbhouse->qhz.Close();
        lanhe::PrintGridPreview(*m_grid, nullptr, QStringLiteral("住户记录表"), lanhe::TGridHeaderLine::None,
                                QStringLiteral("s"));
        dbhouse->qhz.SetSql(QStringLiteral("select * from x_yhmcb where iid < 0"));
        dbhouse->qhz.Open();
        lanhe::PrintGridPreview(*m_grid, nullptr, QStringLiteral("住户记录表"), lanhe::TGridHeaderLine::None,
                                QStringLiteral("s"));
        QVERIFY(m_shown.isEmpty());
    }

    void orientationFollowsItsText_data()
    {
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<QPageLayout::Orientation>("expected");
        QTest::newRow("s") << "s" << QPageLayout::Portrait;
        QTest::newRow("h") << "h" << QPageLayout::Landscape;
        QTest::newRow("S") << "S" << QPageLayout::Landscape;
        QTest::newRow("empty") << "" << QPageLayout::Landscape;
    }

    void orientationFollowsItsText()
    {
        QFETCH(QString, orientation);
        QFETCH(QPageLayout::Orientation, expected);
        lanhe::PrintGridPreview(*m_grid, nullptr, QStringLiteral("住户记录表"), lanhe::TGridHeaderLine::None,
                                orientation);
        QCOMPARE(m_shown, QStringList{QStringLiteral("QPrintPreviewDialog 住户记录表")});
        QCOMPARE(m_orientation, expected);
    }

    void tableHoldsTheShownColumnsInTheShownOrder()
    {
        m_grid->setColumnHidden(2, true);   // 户号
        m_grid->sortByColumn(4, Qt::AscendingOrder);   // 面积: the last household first
        const lanhe::TGridPrintTable table = lanhe::GridPrintTable(*m_grid);
        QCOMPARE(table.titles, (QStringList{"序号", "用户名称", "面积"}));
        QCOMPARE(table.rows.size(), size_t(3));
        QCOMPARE(table.rows[0], (QStringList{"3", "住户3", "97"}));
        QCOMPARE(table.rows[2], (QStringList{"1", "住户1", "99"}));
    }

    void titleIsASongFaceOfTwelveBoldPoints()
    {
        const QFont font = lanhe::GridPrintTitleFont();
        QCOMPARE(font.pointSize(), 12);
        QVERIFY(font.bold());
        const QString family = QFontInfo(font).family();
        QVERIFY2(family.startsWith(QStringLiteral("AR PL UMing")) || family.startsWith(QStringLiteral("Noto Serif CJK")),
                 qPrintable(family));
    }

    void columnsFillThePageWidth_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("narrow grid widens") << 2 << 3 << false;
        QTest::newRow("wide grid shrinks") << 17 << 12 << true;
    }

    void columnsFillThePageWidth()
    {
        QFETCH(int, columns);
        QFETCH(int, textLength);
        QFETCH(bool, shrinks);
        QImage device(800, 1100, QImage::Format_RGB32);
        const lanhe::TGridPrintLayout layout = lanhe::LayoutGridPrint(
            Table(columns, 5, textLength), m_grid->font(), lanhe::GridPrintTitleFont(), device, 800, 1100);
        QCOMPARE(layout.columnWidths.size(), size_t(columns));
        const double total = std::accumulate(layout.columnWidths.begin(), layout.columnWidths.end(), 0.0);
        QVERIFY(qAbs(total - 800) < 0.001);
        QCOMPARE(layout.fontScale < 1, shrinks);
        QCOMPARE(layout.pages.size(), size_t(1));
    }

    void rowsSpreadOverPagesInOrder()
    {
        QImage device(800, 600, QImage::Format_RGB32);
        const lanhe::TGridPrintTable table = Table(3, 100, 2);
        const lanhe::TGridPrintLayout layout =
            lanhe::LayoutGridPrint(table, m_grid->font(), lanhe::GridPrintTitleFont(), device, 800, 600);
        QVERIFY(layout.pages.size() > 1);
        int next = 0;
        for (const auto& [first, count] : layout.pages) {
            QCOMPARE(first, next);
            QVERIFY(count > 0);
            // The page header, the title row and the rows stay on the page.
            QVERIFY(layout.headerHeight + (count + 1) * layout.rowHeight <= 600);
            next += count;
        }
        QCOMPARE(next, 100);
    }

    void pagesArePaintedOnAPdf()
    {
        const QString file = m_folder->file(QStringLiteral("list.pdf"));
        {
            QPdfWriter pdf(file);
            pdf.setPageOrientation(QPageLayout::Portrait);
            lanhe::PaintGridPages(pdf, QStringLiteral("住户记录表"), lanhe::TGridHeaderLine::Double, Table(4, 150, 3),
                                  m_grid->font());
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        const qsizetype pages = QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b")));
        QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
    }
};

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
