// Print preview of a result grid: nothing for an empty grid, the orientation chosen by its text,
// the shown columns fitted to the page width, the rows spread over pages under the titles, the
// grid's sum footer under the last row, and the pages painted on a PDF device.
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
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <numeric>

namespace {

// Household i gets a number padded to four digits and the area 100 - i, so household 1 has the
// largest area (99) and three households total 294.
void AddHouseholds(int count)
{
    for (int i = 1; i <= count; ++i)
        AddHousehold(i, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("住户%1").arg(i), 100.0 - i);
}

// Every cell is textLength copies of one CJK character, so the widths depend only on the column
// count and textLength.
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

// Numbering the first cell of each row lets a test find the last row in the painted text; the
// footer's distinct total is searched for on each page.
lanhe::TGridPrintTable TableWithFooter(int rows)
{
    lanhe::TGridPrintTable table = Table(3, rows, 2);
    for (int r = 0; r < rows; ++r)
        table.rows[size_t(r)][0] = QStringLiteral("第%1行").arg(r + 1);
    table.footer = QStringList{QStringLiteral("合计："), QString(), QStringLiteral("12345678.91")};
    return table;
}

// A page of paper as a paint device that keeps the texts drawn on it, page by page.
class TTextPages final : public QPaintDevice
{
public:
    // The engine is bound to this device, and pages starts with one empty page, so text drawn
    // before any NewPage has a page to go to.
    TTextPages() : m_engine(*this) {}

    std::vector<QStringList> pages{{}};

    // A painter opened on this device draws through Engine, which records the texts.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    // Called by the page-break callback given to PaintGridPages.
    void NewPage() { pages.emplace_back(); }

protected:
    // 800 × 600 pixels at 96 dpi: 800 / 96 × 25.4 ≈ 211.7 mm and 600 / 96 × 25.4 = 158.75 mm,
    // given as 211 and 159.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 800;
        case PdmHeight: return 600;
        case PdmWidthMM: return 211;
        case PdmHeightMM: return 159;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmNumColors: return 256;
        case PdmDepth: return 32;
        }
        // Any other metric reads as 0.
        return 0;
    }

private:
    // Only text is recorded: pixmaps, paths and polygons are dropped.
    class Engine final : public QPaintEngine
    {
    public:
        explicit Engine(TTextPages& pages) : m_pages(pages) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // Each text item goes to the newest page.
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_pages.pages.back() << item.text(); }
        Type type() const override { return User; }

    private:
        TTextPages& m_pages;
    };
    // Mutable because paintEngine is const but has to hand out a non-const engine.
    mutable Engine m_engine;
};

} // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TResultGrid> m_grid;
    // Filled by the modal runner set in init.
    QStringList m_shown;   // class and title of each preview shown
    // Taken from the preview's printer when the dialog is run.
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;

private slots:
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        m_db = std::make_unique<TestDatabase>();
        AddHouseholds(3);
        m_grid = HouseholdGrid();
        m_shown.clear();
        // Modal dialogs are not run: the runner records each dialog's class and title, keeps a
        // preview's orientation, and returns Rejected, so nothing is printed and the test never
        // waits on a dialog.
        lanhe::SetModalRunner([this](QDialog& d) {
            m_shown << QString::fromLatin1(d.metaObject()->className()) + u' ' + d.windowTitle();
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&d))
                m_orientation = preview->printer()->pageLayout().orientation();
            return int(QDialog::Rejected);
        });
    }

    void cleanup()
    {
        // Clearing the runner lets later code run dialogs as usual; the rest is reset in the
        // reverse order of init.
        lanhe::SetModalRunner({});
        m_grid.reset();
        m_db.reset();
        m_folder.reset();
    }

    void nothingIsShownForAnEmptyOrClosedGrid()
    {
        // Both a closed query and an empty result set must open no preview.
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
        // Only lowercase "s" gives portrait; any other text, "S" and an empty one included, gives
        // landscape.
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
        // Hiding column 2 removes it from both titles and cells.
        m_grid->setColumnHidden(2, true);   // 户号
        m_grid->sortByColumn(4, Qt::AscendingOrder);   // 面积: the last household first
        const lanhe::TGridPrintTable table = lanhe::GridPrintTable(*m_grid);
        QCOMPARE(table.titles, (QStringList{"序号", "用户名称", "面积"}));
        QCOMPARE(table.rows.size(), size_t(3));
        // Sorting by area ascending puts household 3 (area 97) first and household 1 (99) last.
        QCOMPARE(table.rows[0], (QStringList{"3", "住户3", "97"}));
        QCOMPARE(table.rows[2], (QStringList{"1", "住户1", "99"}));
    }

    // The grid's footer under the shown columns, as the grid draws it; none when it shows none.
    void tableHoldsTheFooter_data()
    {
        QTest::addColumn<bool>("sums");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("footer");
        // The footer has one cell per shown column: the label under 户号 and the total 99 + 98 + 97
        // = 294 with two decimals under 面积.
        QTest::newRow("total and text") << true << true << QStringList{"", "合计：", "", "294.00"};
        QTest::newRow("no footer") << false << true << QStringList{};
        QTest::newRow("footer switched off") << true << false << QStringList{};
    }

    void tableHoldsTheFooter()
    {
        QFETCH(bool, sums);
        QFETCH(bool, shown);
        QFETCH(QStringList, footer);
        if (sums) {
            m_grid->SetSumFields({QStringLiteral("mj")});
            m_grid->SetFooterText(QStringLiteral("yhbh"), QStringLiteral("合计："));
        }
        m_grid->SetFooterVisible(shown);
        QCOMPARE(lanhe::GridPrintTable(*m_grid).footer, footer);
    }

    // The footer takes a line after the last row: on the last page when it has room, else the
    // last page holds the last row and the footer.
    void footerFollowsTheLastRow_data()
    {
        // A count that is not positive is relative to a full page: with "one page full", perPage
        // rows give perPage - 1 on the first page and one row with the footer on the second.
        QTest::addColumn<int>("extraRows");   // rows beyond one full page
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("room on the one page") << -1 << QList<int>{-1};
        QTest::newRow("one page full") << 0 << QList<int>{-1, 1};
        QTest::newRow("three rows on a second page") << 3 << QList<int>{0, 3};
    }

    void footerFollowsTheLastRow()
    {
        QFETCH(int, extraRows);
        QFETCH(QList<int>, counts);   // rows of each page, counted from a full page when not positive
        QImage device(800, 600, QImage::Format_RGB32);
        const auto layout = [&](const lanhe::TGridPrintTable& table) {
            return lanhe::LayoutGridPrint(table, m_grid->font(), lanhe::GridPrintTitleFont(), device, 800, 600);
        };
        // perPage is the row count of the first page of a long table with no footer, on the same
        // font and device.
        const int perPage = layout(Table(3, 200, 2)).pages.front().second;
        const lanhe::TGridPrintLayout withFooter = layout(TableWithFooter(perPage + extraRows));
        QCOMPARE(withFooter.pages.size(), size_t(counts.size()));
        int next = 0;
        for (size_t p = 0; p < withFooter.pages.size(); ++p) {
            const auto [first, count] = withFooter.pages[p];
            QCOMPARE(first, next);
            QCOMPARE(count, counts[qsizetype(p)] > 0 ? counts[qsizetype(p)] : perPage + counts[qsizetype(p)]);
            // The footer takes one row height, on the last page only.
            const int footer = p + 1 == withFooter.pages.size() ? 1 : 0;
            // The page header, title row, rows and any footer must fit within the 600-pixel page
            // height.
            QVERIFY(withFooter.headerHeight + (1 + count + footer) * withFooter.rowHeight <= 600);
            next += count;
        }
        // Every row is placed once, with no gap and no repeat.
        QCOMPARE(next, perPage + extraRows);
    }

    // The printed list ends with the totals the grid shows, after its last row.
    void printedListEndsWithTheTotals()
    {
        TTextPages paper;
        const lanhe::TGridPrintTable table = TableWithFooter(40);
        // The callback opens a new text page at each page break, so the texts can be checked page
        // by page.
        lanhe::PaintGridPages(paper, QSizeF(800, 600), [&paper] { paper.NewPage(); }, QStringLiteral("费用明细表"),
                              lanhe::TGridHeaderLine::None, table, m_grid->font());
        QVERIFY(paper.pages.size() > 1);
        // A text may be drawn in pieces (of one script each): the page's texts run together.
        const QString last = paper.pages.back().join(QString());
        // The last page ends with the last row, 第40行 followed by two two-character cells, then the
        // footer label, the empty middle cell and the total.
        QVERIFY2(last.endsWith(QStringLiteral("第40行户户户户合计：12345678.91")), qPrintable(last));
        // The total appears on no earlier page, so the footer is not repeated on each page.
        for (size_t p = 0; p + 1 < paper.pages.size(); ++p)
            QVERIFY(!paper.pages[p].contains(QStringLiteral("12345678.91")));
    }

    void titleIsASongFaceOfTwelveBoldPoints()
    {
        const QFont font = lanhe::GridPrintTitleFont();
        QCOMPARE(font.pointSize(), 12);
        QVERIFY(font.bold());
        const QString family = QFontInfo(font).family();
        // QFontInfo gives the family actually resolved, which must be one of the installed CJK
        // serif families.
        QVERIFY2(family.startsWith(QStringLiteral("AR PL UMing")) || family.startsWith(QStringLiteral("Noto Serif CJK")),
                 qPrintable(family));
    }

    void columnsFillThePageWidth_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<bool>("shrinks");
        // Two columns of three characters are widened to fill 800 pixels; 17 columns of 12
        // characters are too wide at full size, so the font is scaled below 1.
        QTest::newRow("narrow grid widens") << 2 << 3 << false;
        QTest::newRow("wide grid shrinks") << 17 << 12 << true;
    }

    void columnsFillThePageWidth()
    {
        QFETCH(int, columns);
        QFETCH(int, textLength);
        QFETCH(bool, shrinks);
        // A tall page, so the five rows fit on one page.
        QImage device(800, 1100, QImage::Format_RGB32);
        const lanhe::TGridPrintLayout layout = lanhe::LayoutGridPrint(
            Table(columns, 5, textLength), m_grid->font(), lanhe::GridPrintTitleFont(), device, 800, 1100);
        QCOMPARE(layout.columnWidths.size(), size_t(columns));
        const double total = std::accumulate(layout.columnWidths.begin(), layout.columnWidths.end(), 0.0);
        // The widths, summed as doubles, fill the page width to within 0.001.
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
        // Pages follow each other in row order, and none is empty.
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
            // The writer is destroyed at the end of this block, which finishes the file before it
            // is read.
            QPdfWriter pdf(file);
            pdf.setPageOrientation(QPageLayout::Portrait);
            lanhe::PaintGridPages(pdf, QStringLiteral("住户记录表"), lanhe::TGridHeaderLine::Double, Table(4, 150, 3),
                                  m_grid->font());
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // \b after Page keeps "/Pages" objects out of the count, since the s that follows is a
        // word character.
        const qsizetype pages = QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b")));
        QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
    }
};

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
