/*
 * Exercises the report engine below the designer. It covers bracketed expressions in text
 * evaluated against named datasets, value formatting, the text-to-number check and conditions. It
 * also covers laying bands out onto pages, reading and writing templates as XML, loading template
 * files and laying text into its box. Helpers build text objects, bands and margin-free A4
 * templates, plus a household dataset whose amount column holds ten times the row number as text.
 * Most tests prepare a report and compare the texts, band kinds and positions on its pages.
 */
#include "report/Report.h"
#include "report/ReportEngine.h"
#include "report/ReportExpression.h"
#include "report/ReportPainter.h"
#include "report/TemplatePrint.h"

#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QtTest>
#include <bit>

#include <cmath>

using namespace lanhe::report;

namespace {

// Defaults to a 60 by 6 mm text box at the band's top-left corner.
TReportObject textObject(const QString& text, double x = 0, double y = 0, double w = 60, double h = 6)
{
    TReportObject o;
    o.rect = QRectF(x, y, w, h);
    o.text = text;
    return o;
}

TReportBand band(BandKind kind, double height, std::vector<TReportObject> objects = {}, const QString& dataset = {})
{
    TReportBand b;
    b.kind = kind;
    b.height = height;
    b.dataset = dataset;
    b.objects = std::move(objects);
    return b;
}

// An A4 sheet with no margins: three 99 mm bills fill it.
TReportTemplate a4Bills(std::vector<TReportBand> bands)
{
    TReportTemplate t;
    t.page = TPageSetup{210, 297, false, 0, 0, 0, 0};
    t.bands = std::move(bands);
    // Sorting puts the bands into kind order, so the tests may list them in any order.
    t.sortBands();
    return t;
}

// Households with amounts, some of them zero or Null.
struct Households
{
    // Row i holds household `H` with i zero-padded to three digits, a name numbered i, and `je` =
    // i × 10 as text, so H002 has 20.
    TMemoryDataset set{{QStringLiteral("yhbh"), QStringLiteral("yhmc"), QStringLiteral("je")}};
    TDatasetMap map;
    explicit Households(int rows)
    {
        for (int i = 1; i <= rows; ++i)
            set.AddRow({QStringLiteral("H%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("住户%1").arg(i),
                        QString::number(i * 10)});
        map[QStringLiteral("qkdst_s")] = &set;
    }
};

// The texts of a prepared page's items, in the order the page holds them.
QStringList texts(const TPreparedPage& page)
{
    QStringList out;
    for (const TPageItem& item : page.items)
        out << item.text;
    return out;
}

QList<BandKind> kinds(const TPreparedPage& page)
{
    QList<BandKind> out;
    for (const TPlacedBand& b : page.bands)
        out << b.kind;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(TReportTemplate)

class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    void expressions_data();
    void expressions();
    void badExpressionShowsAsWritten();
    void formats_data();
    void formats();
    void textNumbers_data();
    void textNumbers();
    void conditions_data();
    void conditions();
    void bandOrderAndPageBreaks();
    void threeBillsPerA4Page();
    void sumInFootersAndSummary();
    void pagesInAnyOrderShowTheSame();
    void emptyDatasetStillPrintsFooters();
    void masterWithoutDatasetPrintsOnce();
    void xmlRoundTrip();
    void xmlRejectsOtherFiles();
    void missingTemplateKeepsHeld();
    void songFontMapsToInstalledFace();
    void textLaidOutInsideItsBox_data();
    void textLaidOutInsideItsBox();
};

void TestReportEngine::expressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Row 1 of the master dataset is the second household, so its number is H002.
    QTest::newRow("field") << "[qkdst_s.yhbh]" << "H002";
    QTest::newRow("field in text") << "户号：[qkdst_s.yhbh] 户名：[qkdst_s.yhmc]" << "户号：H002 户名：住户2";
    // Field names are matched without regard to case.
    QTest::newRow("field name case") << "[qkdst_s.YHBH]" << "H002";
    QTest::newRow("literal") << "['收据']" << "收据";
    QTest::newRow("concatenation &") << "['No.' & qkdst_s.yhbh & '号']" << "No.H002号";
    QTest::newRow("concatenation +") << "[qkdst_s.yhbh + '/' + qkdst_s.yhmc]" << "H002/住户2";
    // A doubled single quote inside a literal stands for one quote.
    QTest::newRow("quote in literal") << "['it''s']" << "it's";
    // Both page numbers are 1 when a text is evaluated on its own, outside a prepared report.
    QTest::newRow("page of pages") << "第[PAGE]页 共[PAGES]页" << "第1页 共1页";
    // The date prints as year-month-day and the time without a leading zero on the hour, both
    // taken from the context's `now`.
    QTest::newRow("date") << "[DATE]" << "2026-03-04";
    QTest::newRow("time") << "[TIME]" << "9:05:07";
    // SUM covers only the master rows already printed: `masterRowsDone` is 2, so 10 + 20 = 30.
    QTest::newRow("sum of the master rows printed") << "[SUM(qkdst_s.je)]" << "30";
    // Two opening brackets stand for one literal bracket, so the text after them is not evaluated.
    QTest::newRow("bracket of its own") << "[[1]" << "[1]";
    QTest::newRow("unknown field is Null") << "<[qkdst_s.nope]>" << "<>";
    QTest::newRow("unknown dataset is Null") << "<[qkdtz_s.hh]>" << "<>";
    // A comparison that holds prints as the word given here, not as a number.
    QTest::newRow("comparison") << "[qkdst_s.je = 20]" << "是";
}

void TestReportEngine::expressions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Households h(3);
    TEvalContext ctx;
    ctx.datasets = &h.map;
    ctx.master = &h.set;
    ctx.masterRow = 1;
    ctx.masterRowsDone = 2;
    ctx.now = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7));
    QCOMPARE(TTextTemplate::Parse(text).Evaluate(ctx, QString(), false), expected);
}

void TestReportEngine::badExpressionShowsAsWritten()
{
    QString error;
    // Each bad expression, whether a trailing dot, an unclosed literal or an unknown name, is
    // reported invalid, with an error text when one is asked for.
    QVERIFY(!TExpression::Parse(QStringLiteral("qkdst_s."), &error).isValid());
    QVERIFY(!error.isEmpty());
    QVERIFY(!TExpression::Parse(QStringLiteral("'open"), &error).isValid());
    QVERIFY(!TExpression::Parse(QStringLiteral("FOO"), &error).isValid());
    TEvalContext ctx;
    // A bracket that fails to parse is printed exactly as written, brackets included.
    QCOMPARE(TTextTemplate::Parse(QStringLiteral("a[qkdst_s.]b")).Evaluate(ctx, QString(), false),
             QStringLiteral("a[qkdst_s.]b"));
}

void TestReportEngine::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("blankZero");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two decimals") << QVariant(12.5) << "0.00" << false << "12.50";
    QTest::newRow("three decimals") << QVariant(1.2) << "0.000" << false << "1.200";
    // A text that reads as a number takes the format: "35" becomes 35.00.
    QTest::newRow("text number formatted") << QVariant(QStringLiteral("35")) << "0.00" << false << "35.00";
    // A text that is not a number is printed as it stands, even with blankZero set.
    QTest::newRow("text kept when not a number") << QVariant(QStringLiteral("面积:85.5")) << "0.00" << true
                                                 << "面积:85.5";
    QTest::newRow("zero shown") << QVariant(0.0) << "0.00" << false << "0.00";
    // Zero is blanked only when blankZero is set; Null prints empty whether or not it is.
    QTest::newRow("zero blank") << QVariant(0.0) << "0.00" << true << "";
    QTest::newRow("zero text blank") << QVariant(QStringLiteral("0")) << "" << true << "";
    QTest::newRow("Null blank") << QVariant() << "0.00" << false << "";
    QTest::newRow("Null blank too") << QVariant() << "" << true << "";
    QTest::newRow("empty text") << QVariant(QString()) << "0.00" << true << "";
    // Formatting rounds to the format's decimals: -3.456 becomes -3.46.
    QTest::newRow("negative") << QVariant(-3.456) << "0.00" << true << "-3.46";
    // With no format, a double prints in its shortest form, an integer as digits and a date as
    // year-month-day.
    QTest::newRow("double shortest") << QVariant(2.5) << "" << false << "2.5";
    QTest::newRow("integer") << QVariant(7) << "" << false << "7";
    QTest::newRow("date") << QVariant(QDate(2026, 1, 2)) << "" << false << "2026-01-02";
}

void TestReportEngine::formats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(bool, blankZero);
    QFETCH(QString, expected);
    QCOMPARE(FormatValue(value, format, blankZero), expected);
}

void TestReportEngine::textNumbers_data()
{
    QTest::addColumn<QString>("text");
    for (const char* text : {"12.5", "  12.5 ", "\t7", "+3", "-0.5", ".5", "1e3", "1E-2", "inf", "-inf", "NaN", "0x10",
                             "A00001", "住户12", "", "  ", "e5", "2024-03-20 08:05:09", "１２", "٣", "- 5", "Infinity",
                             "-INF", "1,5", "13812340001", "7 kg", "A00001", "1.", "+.5", "1e", "1e+", "1.2.3", "--1", "1e5x",
                             "0001", "12e-3", "+nan", "Nan", "1_000", "-0", "0.1", "0.30000000000000004", "2.675",
                             "1e400", "-1e400", "1e-400", "1e-310", "4.9406564584124654e-324", "1.7976931348623157e308",
                             "2.2250738585072014e-308", "123456789012345678901234567890", "9007199254740993",
                             "0.000000000000000000000000000000000000000000000000000000000000000001", "5.", "-.25e+2"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

// The quick look at the characters turns away no text the full conversion takes, and a text read
// without the full conversion gives its very number.
void TestReportEngine::textNumbers()
{
    QFETCH(QString, text);
    bool expected = false;
    // The reference is Qt's full conversion of the trimmed text; ToNumber must accept exactly the
    // texts it accepts.
    const double value = text.trimmed().toDouble(&expected);
    double number = 0;
    QCOMPARE(ToNumber(QVariant(text), number), expected);
    // NaN is excluded because its bits need not match. Every other value must match bit for bit,
    // so -0 and 0 count as different.
    if (expected && !std::isnan(value))   // the very same double, to the last bit and sign
        QCOMPARE(std::bit_cast<quint64>(number), std::bit_cast<quint64>(value));
}

void TestReportEngine::conditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("expected");
    QTest::newRow("text equal") << "qkdst_s.yhbh = 'H001'" << true;
    QTest::newRow("text differs") << "qkdst_s.yhbh <> 'H001'" << false;
    // `je` holds the text "10" and is compared as a number. Compared as text, "10" would sort
    // before "9", so the false result of `je < 9` shows the comparison is numeric.
    QTest::newRow("numeric text compare") << "qkdst_s.je > 9" << true;
    QTest::newRow("numeric not lexical") << "qkdst_s.je < 9" << false;
    // A Null field compares equal to an empty literal, but on its own Null, like 0.0, tests false,
    // while non-empty text tests true.
    QTest::newRow("Null equals empty") << "qkdst_s.bz = ''" << true;
    QTest::newRow("Null is false") << "qkdst_s.bz" << false;
    QTest::newRow("non-empty text is true") << "qkdst_s.yhmc" << true;
    QTest::newRow("zero is false") << "qkdst_s.zero" << false;
    QTest::newRow("le") << "qkdst_s.je <= 10" << true;
    QTest::newRow("ge") << "qkdst_s.je >= 11" << false;
    QTest::newRow("parentheses") << "(qkdst_s.je) = (10)" << true;
}

void TestReportEngine::conditions()
{
    QFETCH(QString, condition);
    QFETCH(bool, expected);
    TMemoryDataset set({QStringLiteral("yhbh"), QStringLiteral("yhmc"), QStringLiteral("je"), QStringLiteral("bz"),
                        QStringLiteral("zero")});
    set.AddRow({QStringLiteral("H001"), QStringLiteral("张三"), QStringLiteral("10"), QVariant(), 0.0});
    TDatasetMap map{{QStringLiteral("qkdst_s"), &set}};
    TEvalContext ctx;
    ctx.datasets = &map;
    // Parsed without an error pointer; `Test` then reads the result as true or false.
    const TExpression e = TExpression::Parse(condition);
    QVERIFY(e.isValid());
    QCOMPARE(e.Test(ctx), expected);
}

void TestReportEngine::bandOrderAndPageBreaks()
{
    // 297 mm page, 10 mm margins: body 277 - footer 10 = 267; headers take 20 + 10 + 10 on page 1.
    TReportTemplate t = a4Bills({
        band(BandKind::PageFooter, 10, {textObject(QStringLiteral("第[PAGE]页/共[PAGES]页"))}),
        band(BandKind::MasterData, 50, {textObject(QStringLiteral("[qkdst_s.yhbh]"))}, QStringLiteral("qkdst_s")),
        band(BandKind::ReportTitle, 20, {textObject(QStringLiteral("台账"))}),
        band(BandKind::Summary, 10, {textObject(QStringLiteral("合计"))}),
        band(BandKind::ColumnHeader, 10, {textObject(QStringLiteral("户号"))}),
        band(BandKind::PageHeader, 10, {textObject(QStringLiteral("页眉"))}),
        band(BandKind::MasterFooter, 10, {textObject(QStringLiteral("脚"))}),
    });
    t.page.top = t.page.bottom = 10;
    Households h(8);
    const TPreparedReport r = PrepareReport(t, h.map);
    // Page 1: 20+10+10 = 40 of headers, 227 left: four rows. Page 2: 20 of headers, 247: four rows,
    // then footer (10) fits at 230, the summary too (240..250).
    QCOMPARE(r.pageCount(), 2);
    using K = BandKind;
    QCOMPARE(kinds(r.Page(0)), (QList<K>{K::ReportTitle, K::PageHeader, K::ColumnHeader, K::MasterData,
                                          K::MasterData, K::MasterData, K::MasterData, K::PageFooter}));
    QCOMPARE(kinds(r.Page(1)), (QList<K>{K::PageHeader, K::ColumnHeader, K::MasterData, K::MasterData,
                                          K::MasterData, K::MasterData, K::MasterFooter, K::Summary, K::PageFooter}));
    // The title starts at the 10 mm top margin; the first master row then follows title, page
    // header and column header at 10 + 20 + 10 + 10 = 50.
    QCOMPARE(r.Page(0).bands[0].top, 10.0);
    QCOMPARE(r.Page(0).bands[3].top, 50.0);
    QCOMPARE(r.Page(0).bands.back().top, 277.0);   // the page footer sits on the bottom margin
    // The first master band on page 2 is row 4 counted from 0, the fifth household, since page 1
    // held rows 0 to 3.
    QCOMPARE(r.Page(1).bands[2].row, 4);
    QVERIFY(texts(r.Page(1)).contains(QStringLiteral("户号")));   // the column header on every page
    QVERIFY(!texts(r.Page(1)).contains(QStringLiteral("台账")));  // the title only on the first
    QVERIFY(texts(r.Page(0)).contains(QStringLiteral("第1页/共2页")));
    QVERIFY(texts(r.Page(1)).contains(QStringLiteral("第2页/共2页")));
    // The last item is the page footer's text, at the left edge (there is no left margin) and 277
    // mm down.
    QCOMPARE(r.Page(1).items.back().origin, QPointF(0, 277));
}

void TestReportEngine::threeBillsPerA4Page()
{
    // Three 99 mm bands take exactly the 297 mm page, so 10 households need four pages, holding 3,
    // 3, 3 and 1.
    const TReportTemplate t = a4Bills({band(BandKind::MasterData, 99, {textObject(QStringLiteral("[qkdst_s.yhbh]"))},
                                            QStringLiteral("qkdst_s"))});
    Households h(10);
    const TPreparedReport r = PrepareReport(t, h.map);
    QCOMPARE(r.pageCount(), 4);
    QCOMPARE(texts(r.Page(0)), (QStringList{"H001", "H002", "H003"}));
    QCOMPARE(texts(r.Page(2)), (QStringList{"H007", "H008", "H009"}));
    QCOMPARE(texts(r.Page(3)), (QStringList{"H010"}));
    // The third bill starts at 2 × 99 = 198 mm.
    QCOMPARE(r.Page(0).items[2].origin.y(), 198.0);
}

void TestReportEngine::sumInFootersAndSummary()
{
    TReportObject total = textObject(QStringLiteral("合计：[SUM(qkdst_s.je)]"));
    total.format = QStringLiteral("0.00");
    // Zero-height footer and summary bands still fit after three 99 mm rows fill the page. The
    // page footer's SUM runs from the first row, so page 2 shows 100, not 40. The master footer's
    // format makes 100.00, while the summary, without a format, prints 100.
    const TReportTemplate t = a4Bills({
        band(BandKind::MasterData, 99, {textObject(QStringLiteral("[qkdst_s.je]"))}, QStringLiteral("qkdst_s")),
        band(BandKind::MasterFooter, 0, {total}),
        band(BandKind::Summary, 0, {textObject(QStringLiteral("总计[SUM(qkdst_s.je)]"))}),
        band(BandKind::PageFooter, 0, {textObject(QStringLiteral("本页止[SUM(qkdst_s.je)]"))}),
    });
    Households h(4);
    const TPreparedReport r = PrepareReport(t, h.map);
    QCOMPARE(r.pageCount(), 2);
    QCOMPARE(texts(r.Page(0)), (QStringList{"10", "20", "30", "本页止60"}));
    QCOMPARE(texts(r.Page(1)), (QStringList{"40", "合计：100.00", "总计100", "本页止100"}));
}

// A page's objects are evaluated when the page is first asked for; whichever page comes first, and
// in a copy of the report too, every page shows what it shows when the pages are taken in order.
void TestReportEngine::pagesInAnyOrderShowTheSame()
{
    // Highlighted from 50 upwards and, for the object at 120 mm, shown only from 70 upwards.
    TReportObject highlighted = textObject(QStringLiteral("[qkdst_s.yhmc]"), 60);
    highlighted.highlightWhen = QStringLiteral("qkdst_s.je > 40");
    TReportObject hidden = textObject(QStringLiteral("大户"), 120);
    hidden.visibleWhen = QStringLiteral("qkdst_s.je >= 70");
    const TReportTemplate t = a4Bills({
        band(BandKind::ReportTitle, 10, {textObject(QStringLiteral("[DATE] 共[PAGES]页"))}),
        band(BandKind::MasterData, 60, {textObject(QStringLiteral("[qkdst_s.yhbh]")), highlighted, hidden},
             QStringLiteral("qkdst_s")),
        band(BandKind::Summary, 10, {textObject(QStringLiteral("总计[SUM(qkdst_s.je)]"))}),
        band(BandKind::PageFooter, 10, {textObject(QStringLiteral("第[PAGE]页 本页止[SUM(qkdst_s.je)]"))}),
    });
    // With 60 mm rows and the 10 mm title and page footer, pages hold rows 1–4, 5–8 and 9–11, and
    // the summary follows on page 3. The total is 10 + 20 + … + 110 = 660.
    Households h(11);
    const QDateTime now(QDate(2024, 3, 20), QTime(8, 5, 9));
    auto shown = [](const TPreparedReport& r, int p) {
        QStringList lines;
        for (const TPageItem& item : r.Page(p).items)
            lines << QStringLiteral("%1 %2 %3 %4").arg(item.text).arg(item.origin.x()).arg(item.origin.y()).arg(item.highlighted);
        return lines;
    };
    const TPreparedReport inOrder = PrepareReport(t, h.map, {}, now);
    QCOMPARE(inOrder.pageCount(), 3);
    QList<QStringList> expected;
    for (int p = 0; p < inOrder.pageCount(); ++p)
        expected << shown(inOrder, p);
    QVERIFY(expected[0].contains(QStringLiteral("2024-03-20 共3页 0 0 0")));
    QCOMPARE(expected[1].filter(QStringLiteral("大户")).size(), 2);   // rows 7 and 8 (je 70, 80), not 5 and 6
    // Row 5 heads page 2 at y 0; its name sits at x 60 and is highlighted because 50 > 40.
    QVERIFY(expected[1].contains(QStringLiteral("住户5 60 0 1")));
    QVERIFY(expected[2].last().startsWith(QStringLiteral("第3页 本页止660 ")));
    // A fresh preparation whose pages are first asked for last to first. Its copy is taken before
    // any page is asked for, and both must match the in-order pages.
    const TPreparedReport backwards = PrepareReport(t, h.map, {}, now);
    const TPreparedReport copy = backwards;
    for (int p = backwards.pageCount() - 1; p >= 0; --p)
        QCOMPARE(shown(backwards, p), expected[p]);
    QCOMPARE(shown(copy, 1), expected[1]);
}

void TestReportEngine::emptyDatasetStillPrintsFooters()
{
    const TReportTemplate t = a4Bills({
        band(BandKind::ColumnHeader, 10, {textObject(QStringLiteral("户号"))}),
        band(BandKind::MasterData, 99, {textObject(QStringLiteral("[qkdst_s.yhbh]"))}, QStringLiteral("qkdst_s")),
        band(BandKind::Summary, 10, {textObject(QStringLiteral("合计[SUM(qkdst_s.je)]"))}),
    });
    Households h(0);
    const TPreparedReport r = PrepareReport(t, h.map);
    QCOMPARE(r.pageCount(), 1);
    // With no rows the column header and summary still print, and the sum over nothing is 0.
    QCOMPARE(texts(r.Page(0)), (QStringList{"户号", "合计0"}));
    // An empty template still gives one page, with no items on it.
    const TPreparedReport none = PrepareReport(TReportTemplate(), h.map);
    QCOMPARE(none.pageCount(), 1);
    QVERIFY(none.Page(0).items.empty());
}

void TestReportEngine::masterWithoutDatasetPrintsOnce()
{
    // A master band bound to no dataset prints once, not once per household.
    const TReportTemplate t = a4Bills({band(BandKind::MasterData, 20, {textObject(QStringLiteral("单张"))})});
    Households h(5);
    const TPreparedReport r = PrepareReport(t, h.map);
    QCOMPARE(texts(r.Page(0)), QStringList{"单张"});
}

void TestReportEngine::xmlRoundTrip()
{
    // The text holds markup characters, quotes and a line break, all of which must survive the
    // XML.
    TReportObject text = textObject(QStringLiteral("金额 <[qkdst_s.je]> & \"引号\"\n第二行"), 1.5, 2.25, 30, 8);
    text.font = TFontSpec{QStringLiteral("黑体"), 12.5, true, true, true};
    text.align = Qt::AlignRight | Qt::AlignBottom;
    text.wordWrap = true;
    text.frames = FrameLeft | FrameBottom;
    text.frameWidth = 0.5;
    text.format = QStringLiteral("0.000");
    text.blankZero = true;
    text.visibleWhen = QStringLiteral("qkdst_s.je <> ''");
    text.highlightWhen = QStringLiteral("qkdst_s.je > 100");
    text.highlightColor = QColor(255, 0, 0);
    text.printable = false;
    TReportObject line;
    line.kind = ObjectKind::Line;
    line.rect = QRectF(0, 5, 100, 0);
    line.frameWidth = 0.3;
    TReportObject rect;
    rect.kind = ObjectKind::Rect;
    rect.rect = QRectF(0, 0, 100, 40);
    rect.frames = FrameAll;
    TReportObject picture;
    picture.kind = ObjectKind::Picture;
    picture.rect = QRectF(2, 2, 20, 10);
    picture.text = QStringLiteral("logo.png");
    TReportTemplate t = a4Bills({band(BandKind::MasterData, 93, {text, line, rect, picture}, QStringLiteral("qkdst_s")),
                                 band(BandKind::PageHeader, 12)});
    t.page = TPageSetup{241, 93, true, 5, 6, 7, 8};
    TReportTemplate back;
    QString error;
    QVERIFY2(ReadTemplateXml(TemplateXml(t), back, &error), qPrintable(error));
    QCOMPARE(back.bands.size(), size_t(2));
    // Sorting puts the page header before the master band, and reading back keeps that order.
    QCOMPARE(back.bands[0].kind, BandKind::PageHeader);
    QCOMPARE(back.bands[1].objects[0].text, text.text);
    QVERIFY(back == t);
}

void TestReportEngine::xmlRejectsOtherFiles()
{
    TReportTemplate t;
    // Rejects a root other than report, an unknown band kind, the same band kind twice, an unknown
    // element inside a band, and an unfinished document.
    QVERIFY(!ReadTemplateXml("<html/>", t));
    QVERIFY(!ReadTemplateXml("<report><band kind=\"nonsense\"/></report>", t));
    QVERIFY(!ReadTemplateXml("<report><band kind=\"summary\"/><band kind=\"summary\"/></report>", t));
    QVERIFY(!ReadTemplateXml("<report><band kind=\"summary\"><circle/></band></report>", t));
    QVERIFY(!ReadTemplateXml("<report><band kind=\"summary\">", t));
}

void TestReportEngine::missingTemplateKeepsHeld()
{
    TestFolder folder;
    QDir().mkpath(folder.file(QStringLiteral("report")));
    const TReportTemplate held = a4Bills({band(BandKind::Summary, 10, {textObject(QStringLiteral("旧模板"))})});
    QVERIFY(WriteTemplate(folder.file(QStringLiteral("report/st.rpt")), held));
    QFile junk(folder.file(QStringLiteral("report/bad.rpt")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a template");
    junk.close();

    TReport report;
    QVERIFY(report.Template().isEmpty());                     // nothing held at start
    // LoadFromFile adds the missing suffix, and the file name it keeps has the suffix.
    QVERIFY(report.LoadFromFile(folder.file(QStringLiteral("report/st"))));   // ".rpt" added
    QCOMPARE(report.FileName(), folder.file(QStringLiteral("report/st.rpt")));
    QVERIFY(report.Template() == held);
    // A load that fails, whether on a missing file or an unreadable one, keeps the template and
    // file name already held.
    QVERIFY(!report.LoadFromFile(folder.file(QStringLiteral("report/st2.rpt"))));
    QVERIFY(!report.LoadFromFile(folder.file(QStringLiteral("report/bad.rpt"))));
    QVERIFY(report.Template() == held);
    QCOMPARE(report.FileName(), folder.file(QStringLiteral("report/st.rpt")));
    report.PrepareReport();
    QCOMPARE(texts(report.Prepared().Page(0)), QStringList{"旧模板"});
    // A backslash-separated relative path resolves to the same file inside the test folder.
    QCOMPARE(TemplatePath(QStringLiteral("report\\st.rpt")), folder.file(QStringLiteral("report/st.rpt")));
}

void TestReportEngine::songFontMapsToInstalledFace()
{
    QCOMPARE(InstalledFontFamily(QStringLiteral("宋体")), QStringLiteral("AR PL UMing CN"));
    QCOMPARE(InstalledFontFamily(QStringLiteral("黑体")), QStringLiteral("Noto Sans CJK SC"));
    // A name that needs no mapping comes back unchanged.
    QCOMPARE(InstalledFontFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}

void TestReportEngine::textLaidOutInsideItsBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSizeF>("box");       // mm
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("align");
    QTest::addColumn<QStringList>("lines");   // the lines shown; "…" ends a line cut short
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const QString name50 = QString(QStringLiteral("欧阳春花")).repeated(12) + QStringLiteral("小区");
    // At size 9, a 9 mm box holds two lines and a 5 mm box holds one.
    QTest::newRow("two lines in a box for two") << "请于月底前交清\n逾期收取滞纳金" << QSizeF(80, 9) << true << left
                                                << QStringList{"请于月底前交清", "逾期收取滞纳金"};
    QTest::newRow("Windows line breaks") << "请于月底前交清\r\n逾期收取滞纳金" << QSizeF(80, 9) << true << left
                                         << QStringList{"请于月底前交清", "逾期收取滞纳金"};
    QTest::newRow("line breaks kept without wrap") << "第一行\n第二行" << QSizeF(80, 9) << false << left
                                                   << QStringList{"第一行", "第二行"};
    QTest::newRow("two lines in a box for one") << "请于月底前交清\n逾期收取滞纳金" << QSizeF(80, 5) << true << left
                                                << QStringList{"请于月底前交清"};
    // Bottom alignment still shows the text's beginning: the first two lines are kept, and the
    // last of them sits on the box's bottom edge.
    QTest::newRow("three lines in a box for two, bottom") << "一\n二\n三" << QSizeF(80, 9) << true
                                                         << int(Qt::AlignLeft | Qt::AlignBottom)
                                                         << QStringList{"一", "二"};
    QTest::newRow("long note wrapped") << QString(QStringLiteral("水费按阶梯价格计收，")).repeated(4) << QSizeF(60, 9)
                                       << true << left << QStringList{"*", "*"};
    // Without wrapping, a text too wide for its box is cut to a single line ending in the ellipsis
    // mark.
    QTest::newRow("50-character name cut") << name50 << QSizeF(53.75, 5) << false << left << QStringList{"…"};
    QTest::newRow("right-aligned amount too long") << "1234567890123456789012345" << QSizeF(21, 5) << false
                                                   << int(Qt::AlignRight | Qt::AlignVCenter) << QStringList{"…"};
    QTest::newRow("long word wrapped anywhere") << "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ" << QSizeF(30, 9) << true << left
                                                << QStringList{"*", "*"};
    // Each of these characters is a surrogate pair, so a cut must fall between pairs, never inside
    // one.
    QTest::newRow("pair of surrogates at the cut") << QString(QStringLiteral("𠀀")).repeated(40) << QSizeF(20, 5)
                                                   << false << left << QStringList{"…"};
}

// A text is painted inside its box: whole lines as high as the box holds, each line of whole
// characters and no wider than the box; what is shown is the text's beginning.
void TestReportEngine::textLaidOutInsideItsBox()
{
    QFETCH(QString, text);
    QFETCH(QSizeF, box);
    QFETCH(bool, wrap);
    QFETCH(int, align);
    QFETCH(QStringList, lines);
    TReportObject o = textObject(QString(), 0, 0, box.width(), box.height());
    // The test puts size 9 into the font spec, which the 5 and 9 mm box heights above are chosen
    // against.
    o.font.size = 9;
    o.wordWrap = wrap;
    o.align = align;
    const std::vector<TTextLine> laid = LayOutText(o, text);
    QCOMPARE(int(laid.size()), lines.size());
    // Lines must fit inside the box less 0.5 mm on each side.
    const QRectF room = QRectF(QPointF(0, 0), box).adjusted(0.5, 0, -0.5, 0);
    // With the line breaks removed, each laid line must be the next part of this text, so the
    // lines are consecutive pieces starting from its beginning.
    QString rest = QString(text).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const QFontMetricsF metrics(PaintFont(o.font));
    for (int i = 0; i < lines.size(); ++i) {
        const TTextLine& line = laid[size_t(i)];
        QVERIFY2(room.adjusted(-1e-3, -1e-3, 1e-3, 1e-3).contains(line.rect),
                 qPrintable(QStringLiteral("line %1 at %2,%3 %4 x %5").arg(i).arg(line.rect.x()).arg(line.rect.y())
                                .arg(line.rect.width()).arg(line.rect.height())));
        QVERIFY(!line.text.isEmpty());
        QVERIFY2(rest.startsWith(line.text), qPrintable(line.text));   // whole characters, in order
        rest.remove(0, line.text.size());
        // No line may end on the first half of a surrogate pair.
        QVERIFY(!line.text.back().isHighSurrogate());
        if (lines[i] == u"…") {
            // Cut after the last character that fits: one more would not.
            QVERIFY(!rest.isEmpty());
            const int next = rest.front().isHighSurrogate() ? 2 : 1;
            // The advance is divided by 100 to compare with the room's millimetres, so the test
            // reads the paint font's metrics in hundredths of a millimetre. Adding the next
            // character, a whole pair if it is one, must overflow the room.
            QVERIFY(metrics.horizontalAdvance(line.text + rest.left(next)) / 100 > room.width());
            // A cut line starts at the room's left edge even when the object is right-aligned.
            QCOMPARE(line.rect.left(), room.left());
        } else if (lines[i] != u"*") {
            QCOMPARE(line.text, lines[i]);
        }
        // Each line starts no higher than the previous one ends, so lines never overlap.
        if (i > 0)
            QVERIFY(line.rect.top() >= laid[size_t(i - 1)].rect.bottom() - 1e-6);
    }
    if ((align & Qt::AlignVertical_Mask) == Qt::AlignBottom)
        QVERIFY(qAbs(laid.back().rect.bottom() - box.height()) < 1e-6);
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
