// The result grid over a query of the data module: columns, selection kept in step with the
// query's current row, sorting of the shown rows, sum footers and the wheel stepping rows.
#include "common/widgets/GridFindDialog.h"
#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "common/widgets/TextWidths.h"
#include "data/dbware.h"

#include "Control.h"
#include "GridTextCheck.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "TestSql.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <memory>

class TestResultGrid : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestDatabase> m_db;

    // Households in insertion order: name, number, area.
    static void addHousehold(const QString& name, const QString& number, double area)
    {
        TQuery& q = dbhouse->qin;
        q.SetSql(QStringLiteral("insert into x_yhmcb (yhmc,yhbh,mj) values (:yhmc,:yhbh,:mj)"));
        q.ParamByName(QStringLiteral("yhmc"), name);
        q.ParamByName(QStringLiteral("yhbh"), number);
        q.ParamByName(QStringLiteral("mj"), area);
        q.ExecSQL();
    }

    static void openHouseholds()
    {
        dbhouse->qhz.Close();
        dbhouse->qhz.SetSql(QStringLiteral("select * from x_yhmcb order by iid "));
        dbhouse->qhz.Open();
    }

    static void makeGrid(TResultGrid& grid)
    {
        grid.SetQuery(&dbhouse->qhz);
        grid.SetColumns({{QStringLiteral("yhbh"), QStringLiteral("户号")},
                         {QStringLiteral("yhmc"), QStringLiteral("户名")},
                         {QStringLiteral("mj"), QStringLiteral("面积")}});
        grid.resize(500, 300);
    }

    static QString shown(const TResultGrid& grid, int row, int column)
    {
        return grid.model()->index(row, column).data().toString();
    }

    static void wheel(QWidget* target, int dy)
    {
        const QPointF at(target->width() / 2, target->height() / 2);
        QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        m_db = std::make_unique<TestDatabase>();
        addHousehold(QStringLiteral("王五"), QStringLiteral("003"), 80.5);
        addHousehold(QStringLiteral("张三"), QStringLiteral("001"), 100);
        addHousehold(QStringLiteral("李四"), QStringLiteral("002"), 60.25);
        openHouseholds();
    }

    void cleanup()
    {
        lanhe::SetModalRunner({});
        m_db.reset();
        m_folder.reset();
    }

    void showsSerialNumberTitlesAndChosenFields()
    {
        TResultGrid grid;
        makeGrid(grid);
        QCOMPARE(grid.model()->columnCount(), 4);
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("户号"));
        QCOMPARE(grid.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("面积"));
        QCOMPARE(grid.model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(shown(grid, 0, 0), QStringLiteral("1"));
        QCOMPARE(shown(grid, 2, 0), QStringLiteral("3"));
        QCOMPARE(shown(grid, 1, 2), QStringLiteral("张三"));
        QCOMPARE(shown(grid, 2, 3), QStringLiteral("60.25"));
        QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void followsTheQueryWhenItIsOpenedAgain()
    {
        TResultGrid grid;
        makeGrid(grid);
        addHousehold(QStringLiteral("赵六"), QStringLiteral("004"), 1);
        QCOMPARE(grid.model()->rowCount(), 3);
        openHouseholds();
        QCOMPARE(grid.model()->rowCount(), 4);
        dbhouse->qhz.Close();
        QCOMPARE(grid.model()->rowCount(), 0);
    }

    void selectionAndCurrentRowMoveTogether()
    {
        TResultGrid grid;
        makeGrid(grid);
        grid.selectRow(2);
        QCOMPARE(dbhouse->qhz.RecNo(), 2);
        QCOMPARE(dbhouse->qhz.AsString(QStringLiteral("yhmc")), QStringLiteral("李四"));
        QVERIFY(dbhouse->qhz.Locate(QStringLiteral("yhbh"), QStringLiteral("001")));
        QCOMPARE(grid.currentIndex().row(), 1);
        dbhouse->qhz.First();
        QCOMPARE(grid.currentIndex().row(), 0);
    }

    void clickingATitleSortsTheShownRowsOnly()
    {
        TResultGrid grid;
        makeGrid(grid);
        grid.show();
        QHeaderView* header = grid.horizontalHeader();
        const QPoint title(header->sectionViewportPosition(1) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(shown(grid, 0, 1), QStringLiteral("001"));
        QCOMPARE(shown(grid, 2, 1), QStringLiteral("003"));
        QCOMPARE(shown(grid, 0, 0), QStringLiteral("1"));
        QCOMPARE(dbhouse->qhz.Value(0, dbhouse->qhz.FieldIndex(QStringLiteral("yhbh"))).toString(), QStringLiteral("003"));
        grid.selectRow(0);
        QCOMPARE(dbhouse->qhz.AsString(QStringLiteral("yhbh")), QStringLiteral("001"));

        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(shown(grid, 0, 1), QStringLiteral("003"));
        QCOMPARE(grid.currentIndex().row(), 2);   // the selected household stays selected

        const QPoint area(header->sectionViewportPosition(3) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, area);
        QCOMPARE(shown(grid, 0, 3), QStringLiteral("60.25"));   // numbers sort as numbers
        QCOMPARE(shown(grid, 2, 3), QStringLiteral("100"));
    }

    void sumFooterAndItsSwitch()
    {
        TResultGrid grid;
        makeGrid(grid);
        QCOMPARE(grid.FooterText(3), QString());
        grid.SetSumFields({QStringLiteral("mj")});
        QCOMPARE(grid.FooterText(3), QStringLiteral("240.75"));
        QCOMPARE(grid.FooterText(2), QString());
        grid.SetFooterVisible(false);
        QCOMPARE(grid.FooterText(3), QString());
        QVERIFY(!grid.FooterVisible());
    }

    // A fixed text under one column alone makes a footer; the sums are values as well as texts.
    void footerTextsAndValues()
    {
        TResultGrid grid;
        makeGrid(grid);
        QVERIFY(!grid.FooterShown());
        grid.SetFooterText(QStringLiteral("YHMC"), QStringLiteral("合计："));
        QVERIFY(grid.FooterShown());
        QCOMPARE(grid.FooterText(2), QStringLiteral("合计："));
        QCOMPARE(grid.FooterValue(3), QVariant());
        grid.SetSumFields({QStringLiteral("mj")});
        QCOMPARE(grid.FooterValue(3), QVariant(240.75));
        QCOMPARE(grid.FooterValue(2), QVariant(QStringLiteral("合计：")));
        grid.SetFooterVisible(false);
        QCOMPARE(grid.FooterText(2), QString());
        QVERIFY(!grid.FooterValue(3).isValid());
    }

    // The sums are kept between paints, and follow a row changed in place, the rows fetched
    // again and another query.
    void sumsFollowTheRows()
    {
        TResultGrid grid;
        makeGrid(grid);
        grid.SetSumFields({QStringLiteral("mj")});
        QCOMPARE(grid.FooterValue(3), QVariant(240.75));
        TQuery& q = dbhouse->qhz;
        q.SetValue(0, q.FieldIndex(QStringLiteral("mj")), 1000.5);   // 80.5 before
        QCOMPARE(grid.FooterValue(3), QVariant(1160.75));
        addHousehold(QStringLiteral("新户"), QStringLiteral("004"), 9.25);
        openHouseholds();
        QCOMPARE(grid.FooterValue(3), QVariant(250.0));
        TQuery& small = dbhouse->qcx;
        small.SetSql(QStringLiteral("select * from x_yhmcb where mj < 90 order by iid "));
        small.Open();
        grid.SetQuery(&small);
        QCOMPARE(grid.FooterValue(3), QVariant(150.0));
    }

    // The titles and the footer each keep their own strip beside the rows when the grid is shown.
    void titlesAndFooterBothShow()
    {
        TResultGrid grid;
        makeGrid(grid);
        grid.SetSumFields({QStringLiteral("mj")});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.resize(520, 320);
        QApplication::processEvents();
        const QRect rows = grid.viewport()->geometry();
        const QRect titles = grid.horizontalHeader()->geometry();
        QVERIFY(titles.height() > 0);
        QVERIFY(titles.top() >= 0);
        QCOMPARE(rows.top(), titles.bottom() + 1);
        QWidget* footer = nullptr;
        for (QWidget* w : grid.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w->geometry().top() == rows.bottom() + 1 && w->geometry().width() == rows.width())
                footer = w;
        QVERIFY(footer);
        QVERIFY(footer->height() > 0);
        QVERIFY(footer->geometry().bottom() < grid.height());
    }

    // Every footer text is drawn whole, however much wider than the title and the values above
    // it: a total of many millions, a long text under a short column, "合计" under the numbers.
    void footerTextsAreDrawnWhole_data()
    {
        QTest::addColumn<QString>("textField");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sumColumn");
        QTest::newRow("a large total, 合计 under the numbers") << "" << "" << 3;
        QTest::newRow("a long text under a short column") << "yhbh" << "小区名称合计：" << 3;
        QTest::newRow("a text alone") << "mj" << "合计金额（元）：" << -1;
    }

    void footerTextsAreDrawnWhole()
    {
        QFETCH(QString, textField);
        QFETCH(QString, text);
        QFETCH(int, sumColumn);
        ExecSql(QStringLiteral("update x_yhmcb set mj=12000000 where yhbh='001'"));
        ExecSql(QStringLiteral("update x_yhmcb set mj=345000 where yhbh='002'"));
        ExecSql(QStringLiteral("update x_yhmcb set mj=678.9 where yhbh='003'"));
        openHouseholds();
        TResultGrid grid;
        makeGrid(grid);
        if (sumColumn > 0)
            grid.SetSumFields({QStringLiteral("mj")});
        if (!textField.isEmpty())
            grid.SetFooterText(textField, text);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        if (sumColumn > 0)
            QCOMPARE(grid.FooterCell(sumColumn).drawn, QStringLiteral("12345678.90"));
        const QStringList cut = CutFooterTexts(grid);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // A column the operator narrows shows its total shortened at the end, its leading digits
    // kept, and stays as narrow as it was made while the rows change.
    void narrowedByHandKeepsTheLeadingDigits()
    {
        ExecSql(QStringLiteral("update x_yhmcb set mj=case yhbh when '001' then 12345678.9 else 0 end"));
        openHouseholds();
        TResultGrid grid;
        makeGrid(grid);
        grid.SetSumFields({QStringLiteral("mj")});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int narrow = grid.fontMetrics().horizontalAdvance(QStringLiteral("12345")) + 10;
        grid.horizontalHeader()->resizeSection(3, narrow);
        const TResultGrid::TFooterCell cell = grid.FooterCell(3);
        QCOMPARE(cell.text, QStringLiteral("12345678.90"));
        QVERIFY2(cell.drawn.startsWith(QStringLiteral("12")) && cell.drawn.endsWith(QChar(0x2026)), qPrintable(cell.drawn));
        dbhouse->qhz.SetValue(0, dbhouse->qhz.FieldIndex(QStringLiteral("mj")), 99999999.99);
        QCOMPARE(grid.columnWidth(3), narrow);
        openHouseholds();   // a new list fits its texts again
        QVERIFY(CutFooterTexts(grid).isEmpty());
    }

    // A title narrowed by hand is drawn as the grid draws a title that fits: shortened at its end
    // ("应收…"), not its middle clipped on both sides.
    void narrowedTitleKeepsItsStart_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("kept");   // what still fits before "…"
        QTest::newRow("应收金额") << "应收金额" << "应收";
        QTest::newRow("照明电表金额") << "照明电表金额" << "照明电";
    }

    void narrowedTitleKeepsItsStart()
    {
        QFETCH(QString, title);
        QFETCH(QString, kept);
        const QString shortened = kept + QChar(0x2026);
        const auto titled = [](TResultGrid& grid, const QString& text) {
            grid.SetQuery(&dbhouse->qhz);
            grid.SetColumns({{QStringLiteral("mj"), text}});
            grid.show();
        };
        TResultGrid narrowed;
        titled(narrowed, title);
        TResultGrid expected;
        titled(expected, shortened);
        QVERIFY(QTest::qWaitForWindowExposed(&narrowed) && QTest::qWaitForWindowExposed(&expected));
        // Room for the shortened title with a pixel or two to spare, not for one more character.
        const QFontMetrics metrics = narrowed.horizontalHeader()->fontMetrics();
        const int margin = narrowed.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, narrowed.horizontalHeader());
        const int width = metrics.horizontalAdvance(shortened) + 2 * margin + 2;
        QVERIFY(metrics.horizontalAdvance(title.left(kept.size() + 1) + QChar(0x2026)) > width - 2 * margin);
        for (TResultGrid* grid : {&narrowed, &expected})
            grid->horizontalHeader()->resizeSection(1, width);
        const auto drawn = [width](TResultGrid& grid) {
            QHeaderView& header = *grid.horizontalHeader();
            return header.grab(QRect(header.sectionViewportPosition(1), 0, width, header.height())).toImage();
        };
        QCOMPARE(drawn(narrowed), drawn(expected));
    }

    // A grid given the least room its page can give still shows the rows asked for, under its
    // titles, above its footer and a sideways scroll bar.
    void leastShownRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("footer");
        QTest::newRow("four rows") << 4 << false;
        QTest::newRow("four rows and a footer") << 4 << true;
        QTest::newRow("one row") << 1 << false;
    }

    void leastShownRows()
    {
        QFETCH(int, rows);
        QFETCH(bool, footer);
        openHouseholds();
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* grid = new TResultGrid;
        makeGrid(*grid);
        if (footer)
            grid->SetSumFields({QStringLiteral("mj")});
        grid->SetLeastShownRows(rows);
        layout->addWidget(grid);
        page.resize(60, 10);   // narrower than the columns: a sideways scroll bar
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QApplication::processEvents();
        QVERIFY(grid->horizontalScrollBar()->isVisible());
        QCOMPARE(grid->FooterShown(), footer);
        QVERIFY2(grid->viewport()->height() >= rows * grid->verticalHeader()->defaultSectionSize(),
                 qPrintable(QString::number(grid->viewport()->height())));
    }

    // Rows handed to the view as it scrolls widen a column for a longer text further down.
    void rowsHandedLaterWidenTheirColumn()
    {
        ExecSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<400) "
                               "insert into x_yhmcb (yhmc,yhbh,mj) select '张三', printf('%03d', i+3), 1 from n"));
        const QString longName = QStringLiteral("幸福家园东区二十八期高层住宅楼物业管理处");
        ExecSql(QStringLiteral("update x_yhmcb set yhmc='%1' where yhbh='400'").arg(longName));
        openHouseholds();
        TResultGrid grid;
        makeGrid(grid);
        const int needs = grid.fontMetrics().horizontalAdvance(longName);
        QVERIFY(grid.model()->rowCount() < 400);
        QVERIFY(grid.columnWidth(2) < needs);
        QVERIFY(dbhouse->qhz.Locate(QStringLiteral("yhbh"), QStringLiteral("400")));
        QVERIFY(grid.model()->rowCount() >= 400);
        QVERIFY(grid.columnWidth(2) > needs);
    }

    // Every text of the rows handed to the view is drawn whole, as the view's own items measure
    // it, wherever the row stands: in the first screenful, handed later, or sorted to the top.
    // Amounts whose width ends in a fraction of a pixel need that fraction as a whole pixel.
    void everyHandedTextIsDrawnWhole_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("sorted");
        const QString name = QStringLiteral("幸福家园东区二十八期高层住宅楼物业管理处");
        QTest::newRow("a long name, first screenful") << "yhmc" << name << 3 << false;
        QTest::newRow("a long name, handed later") << "yhmc" << name << 400 << false;
        for (const char* amount : {"12345678.9", "1234567.5", "-98765.4", "149.8"}) {
            QTest::addRow("amount %s, first screenful", amount) << "mj" << amount << 3 << false;
            QTest::addRow("amount %s, handed later", amount) << "mj" << amount << 400 << false;
            QTest::addRow("amount %s, sorted to the top", amount) << "mj" << amount << 400 << true;
        }
        QTest::newRow("a code of letters and digits, handed later") << "yhbh" << "AB-2024/0815-WX07" << 400 << false;
    }

    void everyHandedTextIsDrawnWhole()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(bool, sorted);
        ExecSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<400) "
                               "insert into x_yhmcb (yhmc,yhbh,mj) select '张三', printf('%03d', i+3), 1 from n"));
        const bool amount = field == QStringLiteral("mj");
        ExecSql(QStringLiteral("update x_yhmcb set %1=%2 where yhbh='%3'")
                    .arg(field, amount ? text : QStringLiteral("'%1'").arg(text))
                    .arg(row + 1, 3, 10, QLatin1Char('0')));   // rows from 3 on are numbered from 004
        openHouseholds();
        TResultGrid grid;
        makeGrid(grid);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        if (sorted) {
            // The amount comes first, among the rows already handed over.
            grid.model()->sort(3, text.toDouble() < 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
            QCOMPARE(shown(grid, 0, 3), text);
        } else {
            grid.Model()->ShowUpTo(row);
        }
        QCOMPARE(shown(grid, sorted ? 0 : row, grid.Model()->ColumnOfField(field)), text);
        const QStringList cut = CutCellTexts(grid);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // A column is fitted to the width of the text each cell shows, whatever the cell holds: a
    // fetched number or text, a Null, a value read or changed since, the row's serial number;
    // a tick box has no text.
    void fittedToTheShownTexts()
    {
        ExecSql(QStringLiteral("update x_yhmcb set xh=iid*1000+7, lxdh=case yhbh when '001' then '13912345678' end, "
                               "sfmj=yhbh='002'"));
        openHouseholds();
        TResultGrid grid;
        grid.SetQuery(&dbhouse->qhz);
        grid.SetColumns({{QStringLiteral("yhbh"), QStringLiteral("户号")}, {QStringLiteral("yhmc"), QStringLiteral("户名")},
                         {QStringLiteral("mj"), QStringLiteral("面积")}, {QStringLiteral("xh"), QStringLiteral("序号")},
                         {QStringLiteral("lxdh"), QStringLiteral("电话")}, {QStringLiteral("sfmj"), QStringLiteral("按面积")}});
        grid.Model()->SetCheckFields({QStringLiteral("sfmj")});
        TQuery& q = dbhouse->qhz;
        q.Value(0, q.FieldIndex(QStringLiteral("mj")));   // read before
        q.SetValue(1, q.FieldIndex(QStringLiteral("yhmc")), QStringLiteral("欧阳建国"));
        q.SetValue(2, q.FieldIndex(QStringLiteral("mj")), 12345.675);
        const QFontMetricsF metrics(grid.font());
        TTextWidths widths(grid.font());
        for (int r = 0; r < grid.model()->rowCount(); ++r) {
            for (int c = 0; c < grid.model()->columnCount(); ++c) {
                const QVariant text = grid.model()->index(r, c).data();
                const int expected = text.isValid() ? int(std::ceil(metrics.horizontalAdvance(text.toString()))) : -1;
                QCOMPARE(grid.Model()->TextWidth(r, c, widths), expected);
            }
        }
        QCOMPARE(shown(grid, 1, 2), QStringLiteral("欧阳建国"));
        QCOMPARE(shown(grid, 2, 3), QStringLiteral("12345.675"));
        QVERIFY(!grid.model()->index(1, 6).data().isValid());
    }

    // A new list fits its own texts: a column a long name widened narrows again without it.
    void aNewListFitsItsOwnTexts()
    {
        TResultGrid grid;
        makeGrid(grid);
        const int fitted = grid.columnWidth(2);
        ExecSql(QStringLiteral("update x_yhmcb set yhmc='幸福家园东区二十八期高层住宅楼物业管理处' where yhbh='001'"));
        openHouseholds();
        QVERIFY(grid.columnWidth(2) > fitted);
        ExecSql(QStringLiteral("update x_yhmcb set yhmc='张三' where yhbh='001'"));
        openHouseholds();
        QCOMPARE(grid.columnWidth(2), fitted);
    }

    // A column of tick boxes under an empty title is as wide as its boxes, however narrow the
    // titles may be.
    void tickBoxesAreDrawnWhole()
    {
        TResultGrid grid;
        grid.horizontalHeader()->setMinimumSectionSize(1);
        makeGrid(grid);
        grid.SetColumns({{QStringLiteral("yhbh"), QStringLiteral("户号")}, {QStringLiteral("sfmj"), QString()}});
        grid.Model()->SetCheckFields({QStringLiteral("sfmj")});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.model()->index(0, 2).data(Qt::CheckStateRole).isValid(), true);
        const QStringList cut = CutCellTexts(grid);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // "查找下一个" from the current row, in the order shown: a part or the whole of the shown
    // text, one column or all, either direction; at the end of the list the operator says
    // whether to go on from the other end, and hears when nothing matches.
    void findNext_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("wholeCell");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("foundRow");
        QTest::addColumn<QStringList>("told");
        // Rows: 王五 003 80.5, 张三 001 100, 李四 002 60.25, Li Si x04 7.
        const QList<bool> none;
        QTest::newRow("part of a name") << 0 << "三" << -1 << false << false << true << none << 1 << QStringList{};
        QTest::newRow("the next match, not the current") << 1 << "00" << -1 << false << false << true << none << 2
                                                        << QStringList{};
        QTest::newRow("one column only") << 0 << "100" << 1 << false << false << true << none << -1
                                         << QStringList{"ask: 已查找到最后一行，是否从第一行继续查找？"};
        QTest::newRow("a number as shown") << 0 << "60.25" << 3 << false << false << true << none << 2 << QStringList{};
        QTest::newRow("whole cell") << 0 << "0" << -1 << true << false << true << none << -1
                                    << QStringList{"ask: 已查找到最后一行，是否从第一行继续查找？"};
        QTest::newRow("case ignored") << 0 << "LI" << -1 << false << false << true << none << 3 << QStringList{};
        QTest::newRow("case matched") << 0 << "li" << -1 << false << true << true << QList<bool>{true} << -1
                                      << QStringList{"ask: 已查找到最后一行，是否从第一行继续查找？", "inform: 找不到“li”。"};
        QTest::newRow("up") << 3 << "00" << -1 << false << false << false << none << 2 << QStringList{};
        QTest::newRow("at the end, on from the first") << 3 << "王" << -1 << false << false << true << QList<bool>{true}
                                                       << 0 << QStringList{"ask: 已查找到最后一行，是否从第一行继续查找？"};
        QTest::newRow("at the top, on from the last") << 0 << "Li" << -1 << false << false << false << QList<bool>{true}
                                                      << 3 << QStringList{"ask: 已查找到第一行，是否从最后一行继续查找？"};
        QTest::newRow("the current row is the only match") << 1 << "张" << -1 << false << false << true
                                                           << QList<bool>{true} << 1
                                                           << QStringList{"ask: 已查找到最后一行，是否从第一行继续查找？"};
        QTest::newRow("nothing anywhere") << 1 << "赵" << -1 << false << false << true << QList<bool>{true} << -1
                                          << QStringList{"ask: 已查找到最后一行，是否从第一行继续查找？", "inform: 找不到“赵”。"};
    }

    void findNext()
    {
        QFETCH(int, startRow);
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(bool, wholeCell);
        QFETCH(bool, matchCase);
        QFETCH(bool, down);
        QFETCH(QList<bool>, answers);
        QFETCH(int, foundRow);
        QFETCH(QStringList, told);
        addHousehold(QStringLiteral("Li Si"), QStringLiteral("x04"), 7);
        openHouseholds();
        ScriptedDialogs dialogs;
        dialogs.answers.assign(answers.begin(), answers.end());
        TResultGrid grid;
        makeGrid(grid);
        grid.selectRow(startRow);
        QCOMPARE(grid.FindNext({text, column, wholeCell, matchCase, down}), foundRow >= 0);
        const int expected = foundRow >= 0 ? foundRow : startRow;
        QCOMPARE(grid.currentIndex().row(), expected);
        QCOMPARE(dbhouse->qhz.RecNo(), expected);
        QStringList heard;
        for (const auto& shown : dialogs.shown)
            heard << shown.kind + QStringLiteral(": ") + shown.text;
        QCOMPARE(heard, told);
    }

    // The search runs over every row of the list, also those not handed to the view yet, and in
    // the order a title click sorted them.
    void findNextOverTheWholeSortedList()
    {
        ExecSql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<400) "
                               "insert into x_yhmcb (yhmc,yhbh,mj) select '张三', printf('%03d', i+3), 1 from n"));
        ExecSql(QStringLiteral("update x_yhmcb set yhmc='赵六' where yhbh='400'"));
        openHouseholds();
        ScriptedDialogs dialogs;
        TResultGrid grid;
        makeGrid(grid);
        QVERIFY(grid.model()->rowCount() < 400);
        QVERIFY(grid.FindNext({QStringLiteral("赵六"), -1, false, false, true}));
        QCOMPARE(dbhouse->qhz.AsString(QStringLiteral("yhbh")), QStringLiteral("400"));
        grid.Model()->sort(1, Qt::DescendingOrder);
        grid.selectRow(0);
        QCOMPARE(dbhouse->qhz.AsString(QStringLiteral("yhbh")), QStringLiteral("403"));
        QVERIFY(grid.FindNext({QStringLiteral("三"), -1, false, false, true}));
        QCOMPARE(dbhouse->qhz.AsString(QStringLiteral("yhbh")), QStringLiteral("402"));
        QVERIFY(dialogs.shown.empty());
    }

    // Ctrl+F and the grid's menu open the dialog where the grid has it; it starts from the last
    // search and finds row after row while it stays open.
    void findDialog()
    {
        ScriptedDialogs dialogs;
        QWidget window;
        auto* grid = new TResultGrid(&window);
        makeGrid(*grid);
        int opened = 0;
        QString preset;
        lanhe::SetModalRunner([&](QDialog& d) {
            auto* find = qobject_cast<TGridFindDialog*>(&d);
            if (!find)
                return int(QDialog::Rejected);
            ++opened;
            auto& text = Control<QLineEdit>(*find, QStringLiteral("FindText"));
            preset = text.text();
            text.setText(QStringLiteral("0"));
            Control<QAbstractButton>(*find, QStringLiteral("FindNext")).click();
            Control<QAbstractButton>(*find, QStringLiteral("FindNext")).click();
            Control<QAbstractButton>(*find, QStringLiteral("Close")).click();
            return d.result();
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(opened, 0);   // a grid without the dialog

        grid->EnableFindDialog();
        grid->selectRow(0);
        QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(grid->actions().size(), 1);
        QCOMPARE(grid->actions().first()->text(), QStringLiteral("查找(&F)..."));
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(opened, 1);
        QCOMPARE(preset, QString());
        QCOMPARE(grid->currentIndex().row(), 2);   // 王五 003 matches first, then 张三 001, then 李四 002
        grid->actions().first()->trigger();
        QCOMPARE(opened, 2);
        QCOMPARE(preset, QStringLiteral("0"));
        QVERIFY(dialogs.shown.size() >= 1);   // past the end: asked whether to go on from the first row
        QCOMPARE(dialogs.shown.front().kind, QStringLiteral("ask"));
    }

    void wheelStepsOneRow_data()
    {
        QTest::addColumn<bool>("stepsRows");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expectedRow");

        QTest::newRow("down one notch") << true << true << 0 << -120 << 1;
        QTest::newRow("up one notch") << true << true << 2 << 120 << 1;
        QTest::newRow("a big turn is still one row") << true << true << 0 << -480 << 1;
        QTest::newRow("up at the first row stays") << true << true << 0 << 120 << 0;
        QTest::newRow("down at the last row stays") << true << true << 2 << -120 << 2;
        QTest::newRow("focus elsewhere: no step") << true << false << 0 << -120 << 0;
        QTest::newRow("grid that scrolls: no step") << false << true << 0 << -120 << 0;
    }

    void wheelStepsOneRow()
    {
        QFETCH(bool, stepsRows);
        QFETCH(bool, focused);
        QFETCH(int, startRow);
        QFETCH(int, delta);
        QFETCH(int, expectedRow);

        QWidget window;
        auto* filter = new QLineEdit(&window);
        auto* grid = new TResultGrid(&window);
        makeGrid(*grid);
        grid->move(0, 30);
        grid->SetWheelStepsRows(stepsRows);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        grid->selectRow(startRow);
        (focused ? static_cast<QWidget*>(grid) : filter)->setFocus();
        QCOMPARE(grid->hasFocus(), focused);

        wheel(grid->viewport(), delta);
        QCOMPARE(grid->currentIndex().row(), expectedRow);
        QCOMPARE(dbhouse->qhz.RecNo(), expectedRow);
    }
};

QTEST_MAIN(TestResultGrid)
#include "tst_resultgrid.moc"
