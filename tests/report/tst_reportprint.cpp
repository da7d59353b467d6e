/*
 * Drives the report engine's print, preview, save and load paths against an in-memory bill dataset
 * and checks what reaches a PDF, an image or a saved pages file. Each test starts from init, which
 * installs a three-bills-to-a-page template and replaces the print dialog, the printer check and
 * the preview's print step with lambdas that count their calls and answer from fields the test
 * sets. Printed output is read back as text by the external pdftotext tool, which puts a form feed
 * after each page. The helpers Changed, FileBytes and WriteBytes damage or stretch a saved pages
 * file so the reader's refusals and limits can be checked.
 */
#include "report/PreparedFile.h"
#include "report/Report.h"
#include "report/ReportPageSetup.h"
#include "report/ReportDesigner.h"
#include "report/ReportPainter.h"
#include "report/ReportPreview.h"
#include "report/TemplatePrint.h"

#include "data/dbware.h"

#include "ScriptedDialogs.h"
#include "TestFolder.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace lanhe::report;

namespace {

// Three bills to an A4 sheet, with a form frame that the pre-printed paper already carries.
TReportTemplate billSheet()
{
    // Portrait A4 with zero margins, so three 99 mm master bands fit a 297 mm page: 4 rows make 2
    // pages and 9 rows make 3.
    TReportTemplate t;
    t.page = TPageSetup{210, 297, false, 0, 0, 0, 0};
    TReportBand master;
    master.kind = BandKind::MasterData;
    master.height = 99;
    master.dataset = QStringLiteral("qkdst_s");
    TReportObject title;
    title.rect = QRectF(10, 5, 150, 10);
    title.text = QStringLiteral("岚禾物业收费单");
    title.font.size = 16;
    TReportObject name;
    name.rect = QRectF(10, 20, 150, 8);
    name.text = QStringLiteral("户号：[qkdst_s.yhbh]  户名：[qkdst_s.yhmc]");
    TReportObject amount;
    amount.rect = QRectF(10, 30, 150, 8);
    amount.text = QStringLiteral("实收[qkdst_s.ssje]元");
    // With format 0.00 a row value of 1.5 prints as 1.50 and 6 as 6.00, which printsAllPagesToPdf
    // looks for.
    amount.format = QStringLiteral("0.00");
    TReportObject form;
    form.rect = QRectF(5, 2, 200, 40);
    form.text = QStringLiteral("预印表格");
    form.frames = FrameAll;
    // Non-printable objects are expected to appear neither in the PDF nor in the saved item counts
    // beyond one per bill; the form is still one of the four objects of each bill.
    form.printable = false;
    // Order matters: savedPagesLoadBackTheSame and the limits tests address objects by index, so
    // index 2 is the name line.
    master.objects = {form, title, name, amount};
    t.bands.push_back(master);
    return t;
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    // With "-" as the output file the text goes to standard output, which is read after the
    // process ends.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A run that takes over 30 seconds gives an empty string, so every content check on that PDF
    // fails instead of hanging.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext ends each page with a form feed, so the count of form feeds is the page count.
int pdfPages(const QString& pdf) { return int(pdfText(pdf).count(QLatin1Char('\f'))); }

} // namespace

// Each slot runs after init, so every test gets a fresh report, dataset and hooks but shares one
// temporary folder for its PDFs.
class TestReportPrint : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void printsAllPagesToPdf();
    void chosenPagesAndCopies_data();
    void chosenPagesAndCopies();
    void refusingPrintStepPrintsNothing();
    void cancelledDialogPrintsNothing();
    void pageListChoosingNothingPrintsNothing_data();
    void pageListChoosingNothingPrintsNothing();
    void noPagesOrNoPrinterDoNothing();
    void previewNavigatesZoomsAndFinds();
    void pageSetupLaysPagesOutAgain();
    void pageSetupDialogNamesAndSetsPapers();
    void exportsPagesAsPictures_data();
    void exportsPagesAsPictures();
    void previewPrintButtonRunsTheCommand();
    void failingPrintStepEndsOnlyThatPrint();
    void designerPreviewPrintsWithoutThePrintStep();
    void failingDesignerPreviewEndsWithAMessage();
    void savedPagesLoadBackTheSame();
    void loadedPagesPrintWithoutThePrintStep();
    void damagedFilesGiveAMessage_data();
    void damagedFilesGiveAMessage();
    void valuesAtTheLimitsOpen_data();
    void valuesAtTheLimitsOpen();
    void reportBeyondTheLimitsIsNotSaved();
    void picturesReadOnceFromRegularFiles_data();
    void picturesReadOnceFromRegularFiles();
    void saveThatFailsGivesAMessage();
    void showTemplatePreviewReadsRowsAtTheCall();
    void designingAMissingTemplateStartsItEmpty();

private:
    // Replaces all rows of the bill dataset with `rows` generated households.
    void feed(int rows);
    // Declared after m_bills? No: declared before it, so it is destroyed after the dataset it
    // points at; the report holds only a raw pointer to m_bills.
    std::unique_ptr<TReport> m_report;
    std::unique_ptr<TMemoryDataset> m_bills;
    // Lives for the whole test run; each test's PDF is a file inside it named by init.
    QTemporaryDir m_dir;
    QString m_pdf;
    // How many times the print options dialog hook was called.
    int m_asked = 0;
    // How many times the preview's print step hook ran.
    int m_stepRuns = 0;
    // What the print step hook returns; false makes the print stop before any output.
    bool m_stepAnswer = true;
    TPrintOptions m_answer;
    bool m_dialogOk = true;
    // The options the report passed into the dialog before it was replaced by m_answer.
    TPrintOptions m_preset;
};

void TestReportPrint::feed(int rows)
{
    // Clear first so each call leaves exactly `rows` rows; row i gets household A-i and amount
    // i*1.5, e.g. row 4 is A-4 and 6.
    m_bills->Clear();
    for (int i = 1; i <= rows; ++i)
        m_bills->AddRow({QStringLiteral("A-%1").arg(i), QStringLiteral("住户%1号").arg(i), QString::number(i * 1.5)});
}

void TestReportPrint::init()
{
    // The field names match the [qkdst_s.field] tags in billSheet, in the column order feed adds
    // them.
    m_bills = std::make_unique<TMemoryDataset>(QStringList{"yhbh", "yhmc", "ssje"});
    m_report = std::make_unique<TReport>();
    m_report->SetTemplate(billSheet());
    m_report->SetDataset(QStringLiteral("qkdst_s"), m_bills.get());
    // A data row's tag goes into the file name with spaces removed, so "two copies collated"
    // writes outtwocopiescollated.pdf and rows never read each other's output.
    m_pdf = m_dir.filePath(QStringLiteral("out%1.pdf").arg(QTest::currentDataTag()).remove(QLatin1Char(' ')));
    // Removing a leftover file is what lets the File::exists checks prove that this test printed
    // or did not.
    QFile::remove(m_pdf);
    m_report->Printer().setOutputFormat(QPrinter::PdfFormat);
    m_report->Printer().setOutputFileName(m_pdf);
    m_asked = m_stepRuns = 0;
    m_stepAnswer = m_dialogOk = true;
    m_answer = TPrintOptions();
    // The tests run without a real printer; noPagesOrNoPrinterDoNothing swaps this for false.
    m_report->PrinterInstalled = [] { return true; };
    // Stands in for the print dialog: records the starting options in m_preset, overwrites them
    // with m_answer and reports OK or Cancel from m_dialogOk.
    m_report->AskPrintOptions = [this](QPrinter& printer, TPrintOptions& options, int, int, QWidget*) {
        ++m_asked;
        // Also the printer of a preview with a report of its own (the designer's).
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdf);
        m_preset = options;
        options = m_answer;
        return m_dialogOk;
    };
    // Stands in for the step the preview runs before printing; counting its runs shows which print
    // paths call it.
    m_report->PreviewPrintHook = [this] {
        ++m_stepRuns;
        return m_stepAnswer;
    };
}

void TestReportPrint::printsAllPagesToPdf()
{
    // Four rows at three bills a page give two pages, the last holding only A-4.
    feed(4);
    m_report->PrepareReport();
    // Prints from page index 0; the dialog and the step must each run exactly once.
    QVERIFY(m_report->PrintFromPreview(0));
    QCOMPARE(m_asked, 1);
    QCOMPARE(m_preset.copies, 1);          // the dialog starts with one copy, collation off
    QCOMPARE(m_preset.collate, false);
    QCOMPARE(m_stepRuns, 1);
    const QString text = pdfText(m_pdf);
    QCOMPARE(pdfPages(m_pdf), 2);
    for (const char* expected : {"岚禾物业收费单", "户号：A-1", "户名：住户1号", "实收1.50元", "户号：A-4", "实收6.00元"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // The form text is only on the non-printable object, so its absence shows that object was
    // skipped.
    QVERIFY(!text.contains(QStringLiteral("预印表格")));   // the pre-printed form stays off the paper
}

void TestReportPrint::chosenPagesAndCopies_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    // With 9 rows the three pages start with A-1, A-4 and A-7, so a page is known by its first
    // household.
    QTest::addColumn<QStringList>("order");   // first household of each printed page
    using R = TPrintOptions::Range;
    QTest::newRow("all") << int(R::All) << "" << 1 << false << QStringList{"A-1", "A-4", "A-7"};
    // The current page is the index passed to PrintFromPreview, 1, so only the page starting with
    // A-4 prints.
    QTest::newRow("current") << int(R::Current) << "" << 1 << false << QStringList{"A-4"};
    QTest::newRow("list") << int(R::List) << "1,3" << 1 << false << QStringList{"A-1", "A-7"};
    QTest::newRow("list range") << int(R::List) << "2-3" << 1 << false << QStringList{"A-4", "A-7"};
    // 3-9 over a 3-page report keeps only page 3; pages past the end are dropped, not an error.
    QTest::newRow("list past end") << int(R::List) << "3-9" << 1 << false << QStringList{"A-7"};
    // Collated copies repeat the whole chosen run, 1 2 1 2; uncollated copies repeat each page in
    // place, 1 1 2 2.
    QTest::newRow("two copies collated") << int(R::List) << "1-2" << 2 << true
                                         << QStringList{"A-1", "A-4", "A-1", "A-4"};
    QTest::newRow("two copies not collated") << int(R::List) << "1-2" << 2 << false
                                             << QStringList{"A-1", "A-1", "A-4", "A-4"};
}

void TestReportPrint::chosenPagesAndCopies()
{
    QFETCH(int, range);
    QFETCH(QString, list);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QStringList, order);
    feed(9);
    m_report->PrepareReport();
    m_answer.range = TPrintOptions::Range(range);
    m_answer.pageList = list;
    m_answer.copies = copies;
    m_answer.collate = collate;
    QVERIFY(m_report->PrintFromPreview(1));
    // Splitting on form feeds gives one string per printed page; SkipEmptyParts drops the empty
    // tail after the last feed.
    const QStringList pages = pdfText(m_pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QStringList firsts;
    // Takes the first household number on each page; a page with no match would add an empty
    // string and fail the comparison.
    static const QRegularExpression household(QStringLiteral("户号：(A-\\d+)"));
    for (const QString& page : pages)
        firsts << household.match(page).captured(1);
    QCOMPARE(firsts, order);
}

void TestReportPrint::refusingPrintStepPrintsNothing()
{
    feed(2);
    m_report->PrepareReport();
    m_stepAnswer = false;
    // A false answer from the step stops the print before anything is written.
    QVERIFY(!m_report->PrintFromPreview(0));
    QCOMPARE(m_stepRuns, 1);
    QVERIFY(!QFile::exists(m_pdf));
    m_stepAnswer = true;   // the preview stays open: a later print goes through
    // The same report prints once the step agrees, so a refusal leaves nothing stuck.
    QVERIFY(m_report->PrintFromPreview(0));
    QVERIFY(QFile::exists(m_pdf));
}

void TestReportPrint::cancelledDialogPrintsNothing()
{
    feed(2);
    m_report->PrepareReport();
    m_dialogOk = false;
    QVERIFY(!m_report->PrintFromPreview(0));
    QCOMPARE(m_asked, 1);
    // The dialog is asked before the step, so a cancelled dialog never reaches the step.
    QCOMPARE(m_stepRuns, 0);   // no save without an OK
    QVERIFY(!QFile::exists(m_pdf));
}

void TestReportPrint::pageListChoosingNothingPrintsNothing_data()
{
    QTest::addColumn<QString>("list");
    // With 4 rows there are 2 pages, so 5-9 chooses none; a list that is not numbers or is empty
    // chooses none too.
    QTest::newRow("past the last page") << "5-9";
    QTest::newRow("not a page list") << "a-b";
    QTest::newRow("empty") << "";
}

void TestReportPrint::pageListChoosingNothingPrintsNothing()
{
    QFETCH(QString, list);
    feed(4);
    m_report->PrepareReport();
    m_answer.range = TPrintOptions::Range::List;
    m_answer.pageList = list;
    // The print is refused after the dialog but before the step, since the chosen list names no
    // page.
    QVERIFY(!m_report->PrintFromPreview(0));
    QCOMPARE(m_stepRuns, 0);   // no bill saved for a print that cannot happen
    QVERIFY(!QFile::exists(m_pdf));
}

void TestReportPrint::noPagesOrNoPrinterDoNothing()
{
    feed(2);
    // Without PrepareReport there are no pages, and the call fails without asking anything.
    QVERIFY(!m_report->PrintFromPreview(0));   // nothing prepared yet
    m_report->PrepareReport();
    // With no printer the call fails before the dialog, which is why m_asked stays 0.
    m_report->PrinterInstalled = [] { return false; };
    QVERIFY(!m_report->PrintFromPreview(0));
    QCOMPARE(m_asked, 0);
    QCOMPARE(m_stepRuns, 0);
    QVERIFY(!QFile::exists(m_pdf));
}

void TestReportPrint::previewNavigatesZoomsAndFinds()
{
    // Seven rows make three pages: rows 1-3, 4-6 and 7.
    feed(7);
    m_report->PrepareReport();
    TReportPreview preview(*m_report);
    preview.resize(800, 600);
    preview.show();
    QCOMPARE(preview.PageCount(), 3);
    QCOMPARE(preview.CurrentPage(), 0);
    preview.findChild<QAction*>(QStringLiteral("lastPage"))->trigger();
    QCOMPARE(preview.CurrentPage(), 2);
    // Next on the last page stays there rather than wrapping or going past the end.
    preview.findChild<QAction*>(QStringLiteral("nextPage"))->trigger();
    QCOMPARE(preview.CurrentPage(), 2);
    preview.findChild<QAction*>(QStringLiteral("priorPage"))->trigger();
    QCOMPARE(preview.CurrentPage(), 1);
    preview.findChild<QAction*>(QStringLiteral("firstPage"))->trigger();
    QCOMPARE(preview.CurrentPage(), 0);

    // A percent zoom of 150 sets the scale to exactly 1.5.
    preview.SetZoom(TReportPreview::ZoomMode::Percent, 150);
    QCOMPARE(preview.Scale(), 1.5);
    preview.SetZoom(TReportPreview::ZoomMode::WholePage);
    const double whole = preview.Scale();
    preview.SetZoom(TReportPreview::ZoomMode::FitWidth);
    QVERIFY(preview.Scale() > whole);   // an A4 page in a wide window: the width fits later

    // Row 5 is on page index 1.
    QVERIFY(preview.FindText(QStringLiteral("住户5号")));
    QCOMPARE(preview.CurrentPage(), 1);
    // The search goes on from the last match, and row 6's title on the same page comes next.
    QVERIFY(preview.FindText(QStringLiteral("收费单")));   // the next match after the last one
    QCOMPARE(preview.CurrentPage(), 1);
    // No match is left after page 1 for this name, so the search wraps round to page 0.
    QVERIFY(preview.FindText(QStringLiteral("住户1号")));   // wraps to the first page
    QCOMPARE(preview.CurrentPage(), 0);
    QVERIFY(!preview.FindText(QStringLiteral("没有的字")));
}

void TestReportPrint::pageSetupLaysPagesOutAgain()
{
    // Six rows give two portrait pages of three bills.
    feed(6);
    m_report->PrepareReport();
    TReportPreview preview(*m_report);
    QCOMPARE(preview.PageCount(), 2);
    TPageSetup landscape = m_report->Template().page;
    // Landscape swaps the sides, so the page is 210 mm high and holds two 99 mm bands: six rows
    // become three pages.
    landscape.landscape = true;   // 210 mm high: two bills a page
    // Applying the setup lays the pages out again and stores the setup back into the report's
    // template.
    preview.ApplyPageSetup(landscape);
    QCOMPARE(preview.PageCount(), 3);
    QCOMPARE(m_report->Prepared().pageWidth(), 297.0);
    QVERIFY(m_report->Template().page.landscape);
}

void TestReportPrint::pageSetupDialogNamesAndSetsPapers()
{
    // 241 by 93 with these margins matches a named paper in the dialog's list, so the combo box
    // shows its name.
    TPageSetupDialog dialog(TPageSetup{241, 93, false, 6, 4, 6, 4});
    auto* paper = dialog.findChild<QComboBox*>(QStringLiteral("paper"));
    QCOMPARE(paper->currentText(), QStringLiteral("A4纸三分之一 (241 x 93)"));
    paper->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated; emitting it runs the handler that copies the
    // paper's size into the setup.
    emit paper->activated(0);
    dialog.findChild<QRadioButton*>(QStringLiteral("landscape"))->setChecked(true);
    // The new paper brings its size while the margins stay as they were, and the landscape flag is
    // kept apart from the width and height.
    QVERIFY(dialog.Setup() == (TPageSetup{210, 297, true, 6, 4, 6, 4}));
    // A width no named paper has switches the combo box to the custom entry.
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("width"))->setValue(200);
    QCOMPARE(paper->currentText(), QStringLiteral("自定义"));
}

void TestReportPrint::exportsPagesAsPictures_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("one page bmp") << 2 << "bill.bmp" << QStringList{"bill.bmp"};
    // More than one page numbers the files _1, _2 before the suffix; one page keeps the name as
    // given.
    QTest::newRow("two pages jpeg") << 4 << "bills.jpg" << QStringList{"bills_1.jpg", "bills_2.jpg"};
    // A name without a suffix is saved as a BMP.
    QTest::newRow("no suffix") << 1 << "plain" << QStringList{"plain.bmp"};
}

void TestReportPrint::exportsPagesAsPictures()
{
    QFETCH(int, rows);
    QFETCH(QString, name);
    QFETCH(QStringList, files);
    feed(rows);
    m_report->PrepareReport();
    TReportPreview preview(*m_report);
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    // ScriptedDialogs answers the next file chooser with this path instead of showing it.
    dialogs.files.push_back(dir.filePath(name));
    preview.findChild<QAction*>(QStringLiteral("export"))->trigger();
    QCOMPARE(dialogs.shown.size(), size_t(1));   // the file chooser, no error box
    QCOMPARE(dialogs.shown[0].kind, QStringLiteral("save"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), files);
    const QImage image(dir.filePath(files.first()));
    // At scale 1 a page is drawn at 96 pixels an inch: 210 mm gives 794 pixels and 297 mm gives
    // 1123.
    QCOMPARE(image.size(), QSize(qRound(210 * 96 / 25.4), qRound(297 * 96 / 25.4)));   // scale 1
    // The household's line is drawn: dark pixels where the text stands.
    const QImage band = image.copy(QRect(QPoint(40, 76), QSize(200, 30)));
    int dark = 0;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            dark += qGray(band.pixel(x, y)) < 128;
    // More than 50 dark pixels shows text was painted there, not an empty white band.
    QVERIFY(dark > 50);
}

void TestReportPrint::previewPrintButtonRunsTheCommand()
{
    feed(1);
    m_report->PrepareReport();
    TReportPreview preview(*m_report);
    preview.show();
    preview.findChild<QAction*>(QStringLiteral("print"))->trigger();
    QCOMPARE(m_asked, 1);
    QCOMPARE(m_stepRuns, 1);
    QVERIFY(QFile::exists(m_pdf));
    // Printing from the button does not close the preview.
    QVERIFY(preview.isVisible());   // the preview stays open
}

// A database error in the print step (the entry page's save, the next bill number) is shown; the
// preview prints nothing, stays open and prints once the step goes through.
void TestReportPrint::failingPrintStepEndsOnlyThatPrint()
{
    feed(1);
    m_report->PrepareReport();
    // Throws on the first run only, so the second trigger shows the print going through once the
    // step does.
    m_report->PreviewPrintHook = [this]() -> bool {
        if (++m_stepRuns == 1)
            throw TDbError("database is locked");
        return true;
    };
    TReportPreview preview(*m_report);
    preview.show();
    ScriptedDialogs dialogs;
    QAction* print = preview.findChild<QAction*>(QStringLiteral("print"));
    print->trigger();
    // The exception's text is shown to the user as it is, with the error icon.
    QCOMPARE(dialogs.texts(), QStringList{"database is locked"});
    QCOMPARE(dialogs.shown.at(0).icon, lanhe::TMessageIcon::Error);
    QVERIFY(!QFile::exists(m_pdf));
    QVERIFY(preview.isVisible());
    print->trigger();
    QCOMPARE(m_stepRuns, 2);
    QVERIFY(QFile::exists(m_pdf));
}

namespace {

// Opens the designer's preview from inside the modal designer and runs `inPreview` inside it.
void InDesignerPreview(TReport& report, const std::function<void(TReportPreview&)>& inPreview)
{
    // Timers bound to `scope` are dropped when it is destroyed at the end of this function, so an
    // inner timer whose preview never opened cannot fire in a later test.
    QObject scope;   // a preview that never opened leaves no step behind for a later test
    // This timer fires once DesignReport's modal loop is running, when the designer is the active
    // modal widget.
    QTimer::singleShot(0, &scope, [&] {
        auto* designer = qobject_cast<TReportDesigner*>(QApplication::activeModalWidget());
        QVERIFY(designer);
        // Queued before the preview opens, so it runs inside the preview's own modal loop with the
        // preview as the active modal widget.
        QTimer::singleShot(0, &scope, [&] {
            // If the preview failed to open, the designer is still the modal widget, the cast
            // gives null and `inPreview` is never called.
            if (auto* preview = qobject_cast<TReportPreview*>(QApplication::activeModalWidget())) {
                inPreview(*preview);
                preview->reject();
            }
        });
        designer->findChild<QAction*>(QStringLiteral("preview"))->trigger();
        // Closing the designer ends the modal loop so DesignReport below returns.
        designer->reject();
    });
    report.DesignReport();
}

// A dataset that cannot be read: the print table is missing or the file is locked.
class TUnreadableDataset final : public TReportDataset
{
public:
    // Open throws as a database read would fail; the other members give an empty dataset with one
    // field name.
    void Open() override { throw TDbError("no such table: tb_fhzb"); }
    int RowCount() const override { return 0; }
    QStringList FieldNames() const override { return {QStringLiteral("yhbh")}; }
    // -1 means no field matches the name.
    int FieldIndex(const QString&) const override { return -1; }
    QVariant Value(int, int) const override { return {}; }
};

} // namespace

// The designer's preview shows the design over the rows now in the print tables; printing it
// prints them and never runs the step that saves the entry page's bill.
void TestReportPrint::designerPreviewPrintsWithoutThePrintStep()
{
    // Rows are fed but PrepareReport is not called: the designer's preview lays out the rows
    // itself.
    feed(2);
    bool printed = false;
    InDesignerPreview(*m_report, [&](TReportPreview& preview) {
        preview.findChild<QAction*>(QStringLiteral("print"))->trigger();
        // Checked inside the preview, while it is still open, right after its print action.
        printed = QFile::exists(m_pdf);
    });
    QVERIFY(printed);
    // The print dialog still runs, but the preview's print step does not.
    QCOMPARE(m_asked, 1);
    QCOMPARE(m_stepRuns, 0);
    QVERIFY(pdfText(m_pdf).contains(QStringLiteral("户号：A-2")));
}

void TestReportPrint::failingDesignerPreviewEndsWithAMessage()
{
    TUnreadableDataset unreadable;
    // The report now reads through a dataset whose Open throws.
    m_report->SetDataset(QStringLiteral("qkdst_s"), &unreadable);
    ScriptedDialogs dialogs;
    bool previewOpened = false;
    InDesignerPreview(*m_report, [&](TReportPreview&) { previewOpened = true; });
    // The exception stops the preview from opening, so the callback never runs.
    QVERIFY(!previewOpened);
    // The thrown text is shown to the user as it is.
    QCOMPARE(dialogs.texts(), QStringList{"no such table: tb_fhzb"});
}

namespace {

// Every page painted as a picture: two reports whose pictures match show the same pages.
QList<QImage> PagePictures(const TPreparedReport& report)
{
    QList<QImage> pictures;
    for (int p = 0; p < report.pageCount(); ++p)
        pictures << PageImage(report, p, 1);
    return pictures;
}

// What a page holds, in words: each band's place and each item's object, place and text.
QStringList PageTexts(const TPreparedReport& report)
{
    QStringList texts;
    for (int p = 0; p < report.pageCount(); ++p) {
        const TPreparedPage& page = report.Page(p);
        for (const TPlacedBand& band : page.bands)
            texts << QStringLiteral("band %1 %2 %3").arg(BandKindName(band.kind)).arg(band.top).arg(band.row);
        for (const TPageItem& item : page.items)
            texts << QStringLiteral("item %1 %2,%3 %4 %5")
                         .arg(item.object->name + item.object->text)
                         .arg(item.origin.x())
                         .arg(item.origin.y())
                         .arg(item.text)
                         .arg(item.highlighted);
        // The separator makes an item that moves to another page change the list.
        texts << QStringLiteral("--");
    }
    return texts;
}

} // namespace

// The preview's "保存" writes the prepared pages; "打开" shows them again, page for page, when the
// print table holds other rows by then. A name without a suffix gets ".prp".
void TestReportPrint::savedPagesLoadBackTheSame()
{
    TReportTemplate tpl = billSheet();
    // Object 2 is the name line; only row A-2 turns it highlighted, so the saved file must keep a
    // per-item flag.
    tpl.bands[0].objects[2].highlightWhen = QStringLiteral("qkdst_s.yhbh = 'A-2'");
    m_report->SetTemplate(tpl);
    feed(4);
    // A fifth row with a newline, a tab and control characters checks that any text survives the
    // file; it also starts a second page.
    m_bills->AddRow({QStringLiteral("A-5"), QStringLiteral("多行\n备注\t\x01\u00ff"), QStringLiteral("7.5")});
    m_report->PrepareReport();
    // What the pages show now, before the rows under them change.
    const QStringList before = PageTexts(m_report->Prepared());
    const QList<QImage> beforePictures = PagePictures(m_report->Prepared());
    QCOMPARE(beforePictures.size(), 2);
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    // The first chooser answer is for saving, the second for opening; save adds .prp to the bare
    // name, so both point at the same file.
    dialogs.files = {dir.filePath(QStringLiteral("bills")), dir.filePath(QStringLiteral("bills.prp"))};
    TReportPreview preview(*m_report);
    preview.findChild<QAction*>(QStringLiteral("save"))->trigger();
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("bills.prp"))));

    // Laying out one row replaces the two pages, so matching pages after the load can only come
    // from the file.
    feed(1);
    m_report->PrepareReport();   // the print table has moved on
    preview.findChild<QAction*>(QStringLiteral("load"))->trigger();
    QCOMPARE(dialogs.shown.size(), size_t(2));   // the two file choosers, no error box
    QCOMPARE(dialogs.shown[1].kind, QStringLiteral("open"));
    QCOMPARE(preview.PageCount(), 2);
    QVERIFY(m_report->PagesFromFile());
    // Loaded pages cannot be laid out again, so page setup is switched off.
    QVERIFY(!preview.findChild<QAction*>(QStringLiteral("pageSetup"))->isEnabled());
    QCOMPARE(PageTexts(m_report->Prepared()), before);
    QVERIFY(before.join(u'\n').contains(QStringLiteral("多行\n备注\t\x01\u00ff")));
    QVERIFY(PagePictures(m_report->Prepared()) == beforePictures);
    // Searching works on loaded pages: A-4 is the first row of page index 1.
    QVERIFY(preview.FindText(QStringLiteral("A-4")));
    QCOMPARE(preview.CurrentPage(), 1);

    // Preparing replaces the loaded pages, and the flag goes back to false.
    m_report->PrepareReport();   // a report laid out again is the report's own once more
    QVERIFY(!m_report->PagesFromFile());
}

// Pages loaded into the entry page's single-bill preview are not that bill: they print, and the
// step that saves the bill does not run.
void TestReportPrint::loadedPagesPrintWithoutThePrintStep()
{
    feed(2);
    m_report->PrepareReport();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.prp"));
    // Two rows make one page holding A-1 and A-2.
    QVERIFY(m_report->SavePrepared(file));
    // The dataset now has one row, so A-2 in the PDF can only come from the loaded pages.
    feed(1);
    m_report->PrepareReport();
    QVERIFY(m_report->LoadPrepared(file));
    // Loaded pages skip the print step: m_stepRuns stays 0.
    QVERIFY(m_report->PrintFromPreview(0));
    QCOMPARE(m_stepRuns, 0);
    QCOMPARE(pdfPages(m_pdf), 1);
    QVERIFY(pdfText(m_pdf).contains(QStringLiteral("户号：A-2")));
    // Once the report is laid out again, printing runs the step as before.
    m_report->PrepareReport();
    QVERIFY(m_report->PrintFromPreview(0));
    QCOMPARE(m_stepRuns, 1);
}

namespace {

// A saved file changed as `change` says: "empty", "truncate", "template" (a template, not
// pages), "append", "random"; "items:N", "bands:N" (the first page holding N), "pages:N" (the
// file holding N), "text:N" (the first item's text N characters long); else "pattern|replacement".
QByteArray Changed(QByteArray bytes, const QString& change)
{
    // For "items:10001" kind is "items" and n is 10001; a change without a colon gives n 0.
    const QString kind = change.section(u':', 0, 0);
    const int n = change.section(u':', 1).toInt();
    auto insertAt = [&](const QByteArray& before, const QByteArray& what) {
        bytes.insert(bytes.indexOf(before), what);
    };
    if (change == u"empty") {
        bytes.clear();
    } else if (change == u"truncate") {
        // Half the bytes leaves the XML cut off mid-element.
        bytes.truncate(bytes.size() / 2);
    } else if (change == u"template") {
        // A template file, well formed but not a pages file.
        bytes = TemplateXml(billSheet());
    } else if (change == u"append") {
        bytes += "<page/>";
    } else if (change == u"random") {
        // A fixed seed gives the same noise on every run; 4096 writes wrap round the file by its
        // size.
        QRandomGenerator noise(20);
        for (int i = 0; i < 4096; ++i)
            bytes[i % bytes.size()] = char(noise.bounded(256));
    } else if (kind == u"items" || kind == u"bands") {
        const qsizetype from = bytes.indexOf("</report>");
        // The first page's text: from the end of the embedded template to the first page's close,
        // where the counts are taken.
        const QByteArray firstPage = bytes.mid(from, bytes.indexOf("</page>") - from);
        const QByteArray one = kind == u"items" ? "<item band=\"masterData\" object=\"1\" x=\"10\" y=\"5\" text=\"x\"/>\n"
                                                : "<band kind=\"masterData\" top=\"0\" row=\"0\"/>\n";
        // Items or bands already on the first page are counted by the first six bytes of `one` and
        // only the shortfall is added, so the page holds exactly n.
        insertAt("</page>", one.repeated(n - int(firstPage.count(one.left(6)))));
    } else if (kind == u"pages") {
        // Only bare <page> tags are counted and the shortfall of empty pages is added before the
        // report's close, so the file holds n pages.
        const int there = int(bytes.count("<page>"));
        insertAt("</preparedReport>", QByteArray("<page/>").repeated(n - there));
    } else if (kind == u"text") {
        const QString text = QString::fromUtf8(bytes);
        static const QRegularExpression firstText(QStringLiteral("(<item [^>]*) text=\"[^\"]*\""));
        // Replaces the first item's text attribute with n copies of one character, keeping the
        // attributes before it.
        bytes = QString(text).replace(text.indexOf(firstText), firstText.match(text).capturedLength(),
                                      firstText.match(text).captured(1) + QStringLiteral(" text=\"%1\"")
                                                                             .arg(QString(n, u'字')))
                    .toUtf8();
    } else {
        const QString text = QString::fromUtf8(bytes);
        // The part before | is a regular expression and the rest its replacement, which may use
        // \1.
        const QString changed = QString(text).replace(QRegularExpression(change.section(u'|', 0, 0)),
                                                      change.section(u'|', 1));
        // A pattern that matches nothing would leave the good file, and the test would not check
        // what its row names, so the run stops.
        if (changed == text)
            qFatal("the change %s finds nothing to change", qPrintable(change));
        bytes = changed.toUtf8();
    }
    return bytes;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only when every byte was written and flushed.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

} // namespace

void TestReportPrint::damagedFilesGiveAMessage_data()
{
    QTest::addColumn<QString>("damage");   // what is done to a good file (see Changed)
    QTest::newRow("missing") << "remove";
    QTest::newRow("empty") << "empty";
    QTest::newRow("cut in half") << "truncate";
    QTest::newRow("a template, not pages") << "template";
    // Each row below is a good file with one value changed to one the reader must refuse.
    QTest::newRow("object beyond the band") << "object=\"0\"|object=\"99\"";
    QTest::newRow("negative object") << "object=\"0\"|object=\"-1\"";
    QTest::newRow("unknown band") << "band=\"masterData\"|band=\"middle\"";
    QTest::newRow("position not a number") << " x=\"[^\"]*\"| x=\"nan\"";
    QTest::newRow("position off any paper") << " y=\"[^\"]*\"| y=\"99999\"";
    QTest::newRow("band row") << "row=\"0\"|row=\"-7\"";
    QTest::newRow("broken text") << "(<item [^>]*) text=\"|\\1 utf16=\"@@@";
    QTest::newRow("unknown version") << "version=\"1\"|version=\"9\"";
    QTest::newRow("stray element") << "<page>|<page><cell/>";
    QTest::newRow("junk after the end") << "append";
    QTest::newRow("random bytes") << "random";
    // Values the designer cannot give, which would show a giant or an empty page.
    QTest::newRow("paper 9,999 mm") << "<page width=\"[^\"]*\" height=\"[^\"]*\"|<page width=\"9999\" height=\"9999\"";
    QTest::newRow("paper 2,001 mm") << "<page width=\"[^\"]*\"|<page width=\"2001\"";
    QTest::newRow("paper 0 mm") << "<page width=\"[^\"]*\"|<page width=\"0\"";
    QTest::newRow("paper negative") << "<page width=\"[^\"]*\"|<page width=\"-210\"";
    QTest::newRow("paper infinite") << "<page width=\"[^\"]*\"|<page width=\"inf\"";
    QTest::newRow("paper not a number") << "<page width=\"[^\"]*\" height=\"[^\"]*\"|<page width=\"210\" height=\"nan\"";
    QTest::newRow("paper 10 km") << "<page width=\"[^\"]*\"|<page width=\"1e7\"";
    QTest::newRow("margin 201 mm") << " left=\"[^\"]*\"| left=\"201\"";
    QTest::newRow("band 1,001 mm") << "(<band kind=\"masterData\") height=\"[^\"]*\"|\\1 height=\"1001\"";
    QTest::newRow("object wider than the designer's") << "(<text [^>]*) w=\"[^\"]*\"|\\1 w=\"2001\"";
    QTest::newRow("object left of the designer's") << "(<text[^>]*) x=\"[^\"]*\"|\\1 x=\"-101\"";
    QTest::newRow("font of 0 points") << " size=\"[^\"]*\"| size=\"0\"";
    // More than a bill, ledger or sheet holds, which would take minutes and gigabytes to show.
    QTest::newRow("text of 65,537 characters") << "text:65537";
    QTest::newRow("10,001 items on a page") << "items:10001";
    QTest::newRow("10,001 bands on a page") << "bands:10001";
    QTest::newRow("1,000,001 pages") << "pages:1000001";
}

// A damaged or foreign file is named in a message; the preview keeps its pages.
void TestReportPrint::damagedFilesGiveAMessage()
{
    QFETCH(QString, damage);
    feed(2);
    m_report->PrepareReport();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.prp"));
    // The file is saved good first, so each row checks only the one change it makes.
    QVERIFY(m_report->SavePrepared(file));
    if (damage == u"remove")
        QFile::remove(file);
    else
        QVERIFY(WriteBytes(file, Changed(FileBytes(file), damage)));
    const QStringList before = PageTexts(m_report->Prepared());
    TPreparedReport untouched;
    // The reader fails and leaves the target without a template, so no half-read pages are left
    // behind.
    QVERIFY(!ReadPreparedReport(file, untouched));
    QVERIFY(!untouched.tpl);

    TReportPreview preview(*m_report);
    ScriptedDialogs dialogs;
    dialogs.files = {file};
    // The load chooser is answered with the damaged file, and the second dialog shown is the error
    // box.
    preview.findChild<QAction*>(QStringLiteral("load"))->trigger();
    QCOMPARE(dialogs.shown.size(), size_t(2));
    QCOMPARE(dialogs.shown[1].icon, lanhe::TMessageIcon::Error);
    // The message names the file in the platform's own path form.
    QCOMPARE(dialogs.shown[1].text, QStringLiteral("无法打开“%1”：它不是保存的报表，或已经损坏。")
                                        .arg(QDir::toNativeSeparators(file)));
    // The preview keeps the pages it had before the failed load.
    QCOMPARE(PageTexts(m_report->Prepared()), before);
    QVERIFY(!m_report->PagesFromFile());
}

void TestReportPrint::valuesAtTheLimitsOpen_data()
{
    QTest::addColumn<QString>("change");   // see Changed
    // Values exactly at the limits that damagedFilesGiveAMessage is one past.
    QTest::newRow("paper 2,000 mm") << "<page width=\"[^\"]*\" height=\"[^\"]*\"|<page width=\"2000\" height=\"2000\"";
    QTest::newRow("paper 10 mm") << "<page width=\"[^\"]*\"|<page width=\"10\"";
    QTest::newRow("text of 65,536 characters") << "text:65536";
    QTest::newRow("10,000 items on a page") << "items:10000";
    QTest::newRow("10,000 bands on a page") << "bands:10000";
    QTest::newRow("1,000,000 pages") << "pages:1000000";
}

// What the designer and a print can make opens: the limits are not one short.
void TestReportPrint::valuesAtTheLimitsOpen()
{
    QFETCH(QString, change);
    feed(2);
    m_report->PrepareReport();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("full.prp"));
    QVERIFY(m_report->SavePrepared(file));
    QVERIFY(WriteBytes(file, Changed(FileBytes(file), change)));
    QString error;
    TPreparedReport opened;
    // On failure the reader's error text becomes the failure message.
    QVERIFY2(ReadPreparedReport(file, opened, &error), qPrintable(error));
    // And what opened saves again as it was.
    const QString again = dir.filePath(QStringLiteral("again.prp"));
    // Writing what was read and reading it again checks the writer keeps to the same limits as the
    // reader.
    QVERIFY2(WritePreparedReport(again, opened, &error), qPrintable(error));
    TPreparedReport reopened;
    QVERIFY(ReadPreparedReport(again, reopened));
    QCOMPARE(reopened.pageCount(), opened.pageCount());
}

// A report holding more than a saved file may is not saved, so every file this program saves
// opens again; an earlier file of that name stays as it was.
void TestReportPrint::reportBeyondTheLimitsIsNotSaved()
{
    TReportTemplate crowded = billSheet();
    // A zero-height band puts every bill on the first page.
    crowded.bands[0].height = 0;   // every bill on the first page
    m_report->SetTemplate(crowded);
    // 2501 bills at four objects each make 10004 items on one page, past the 10000 a file may
    // hold.
    feed(2501);                    // four items a bill
    m_report->PrepareReport();
    QCOMPARE(m_report->Prepared().pageCount(), 1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bills.prp"));
    // An earlier file with known bytes shows a refused save does not touch it.
    QVERIFY(WriteBytes(file, "earlier"));
    QString error;
    QVERIFY(!m_report->SavePrepared(file, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(FileBytes(file), QByteArray("earlier"));
    // 2500 bills make exactly 10000 items, which may be saved.
    feed(2500);
    m_report->PrepareReport();
    QVERIFY2(m_report->SavePrepared(file, &error), qPrintable(error));
}

void TestReportPrint::picturesReadOnceFromRegularFiles_data()
{
    QTest::addColumn<QString>("named");   // what the picture object names
    QTest::addColumn<bool>("opens");      // the saved pages open again
    QTest::addColumn<bool>("shown");      // the picture shows
    QTest::newRow("a picture") << "logo.png" << true << true;
    QTest::newRow("missing") << "gone.png" << true << false;
    // A folder, FIFO, device or file too large never shows; the first three are saved and the file
    // opens, the others make the saved file be refused.
    QTest::newRow("a folder") << "." << true << false;
    QTest::newRow("a FIFO") << "fifo" << false << false;
    QTest::newRow("a device") << "/dev/zero" << false << false;
    QTest::newRow("a file over 8 MB") << "big.png" << false << false;
    QTest::newRow("a picture over 64 MB") << "huge.png" << false << false;
}

// A picture is read from a regular file within the limits, once: a FIFO would block the preview
// for good and a device never end. A saved report naming such a file is refused; a template
// naming one shows nothing there.
void TestReportPrint::picturesReadOnceFromRegularFiles()
{
    QFETCH(QString, named);
    QFETCH(bool, opens);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QVERIFY(logo.save(dir.filePath(QStringLiteral("logo.png"))));
    // A named pipe: reading it would wait for a writer that never comes.
    QVERIFY(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
    QFile big(dir.filePath(QStringLiteral("big.png")));
    // The real PNG bytes then padded to 8 MB plus one byte, 8388609, one past the file size
    // allowed.
    QVERIFY(big.open(QIODevice::WriteOnly) && big.write(FileBytes(dir.filePath(QStringLiteral("logo.png"))))
            && big.resize((8 << 20) + 1));
    big.close();
    // 5000 by 4000 is 20 million pixels, 80 MB at four bytes a pixel, from a small 1-bit file.
    QImage huge(5000, 4000, QImage::Format_Mono);   // a small file that decodes to 80 MB
    huge.fill(1);
    QVERIFY(huge.save(dir.filePath(QStringLiteral("huge.png"))));

    TReportTemplate tpl = billSheet();
    TReportObject picture;
    picture.kind = ObjectKind::Picture;
    // The picture covers 160 to 200 mm across and 5 to 25 mm down, on the right of the bill.
    picture.rect = QRectF(160, 5, 40, 20);
    picture.text = named;
    tpl.bands[0].objects.push_back(picture);
    m_report->SetTemplate(tpl);
    // The template's file name is put in the temporary folder, where the picture files were made.
    m_report->SetFileName(dir.filePath(QStringLiteral("st.rpt")));
    feed(1);
    m_report->PrepareReport();
    // A point 170 mm across and 10 mm down, inside the picture, in screen pixels.
    const QPoint inPicture(qRound(170 * ScreenPxPerMm()), qRound(10 * ScreenPxPerMm()));
    auto blue = [&](const TPreparedReport& r) { return PageImage(r, 0).pixelColor(inPicture) == QColor(Qt::blue); };
    QCOMPARE(blue(m_report->Prepared()), shown);
    const QString file = dir.filePath(QStringLiteral("logo.prp"));
    // Saving works for every row; whether it opens again is what differs.
    QVERIFY(m_report->SavePrepared(file));

    TPreparedReport opened;
    // A saved file naming a FIFO, device or file past the limits is refused on open.
    QCOMPARE(ReadPreparedReport(file, opened), opens);
    if (!opens)
        return;
    QCOMPARE(blue(opened), shown);
    // Read once: the pages show the picture they were opened with.
    QImage other(40, 20, QImage::Format_RGB32);
    other.fill(Qt::red);
    QVERIFY(other.save(dir.filePath(QStringLiteral("logo.png"))));
    // Both the opened pages and the laid-out pages still show the picture as it was first read.
    QCOMPARE(blue(opened), shown);
    QCOMPARE(blue(m_report->Prepared()), shown);
}

void TestReportPrint::saveThatFailsGivesAMessage()
{
    feed(1);
    m_report->PrepareReport();
    QTemporaryDir dir;
    // The folder "gone" does not exist, so the write fails.
    const QString missingFolder = dir.filePath(QStringLiteral("gone/bills.prp"));
    TReportPreview preview(*m_report);
    ScriptedDialogs dialogs;
    dialogs.files = {missingFolder};
    preview.findChild<QAction*>(QStringLiteral("save"))->trigger();
    QCOMPARE(dialogs.shown.size(), size_t(2));
    // The second dialog is the failure message after the file chooser.
    QVERIFY(dialogs.shown[1].text.contains(QStringLiteral("报表保存失败")));
    QVERIFY(!QFile::exists(missingFolder));
}

void TestReportPrint::showTemplatePreviewReadsRowsAtTheCall()
{
    TestFolder folder;
    QDir().mkpath(folder.file(QStringLiteral("report")));
    QVERIFY(WriteTemplate(folder.file(QStringLiteral("report/st.rpt")), billSheet()));
    // The report's own template is emptied so the pages can only come from the file.
    m_report->SetTemplate(TReportTemplate());
    // Five rows are fed before the call and give two pages, showing rows are read at the call.
    feed(5);
    int pages = -1;
    // Runs inside the preview's modal loop, reads its page count and closes it.
    QTimer::singleShot(0, this, [&] {
        auto* preview = qobject_cast<TReportPreview*>(QApplication::activeModalWidget());
        if (preview) {
            pages = preview->PageCount();
            preview->reject();
        }
    });
    // The backslash path names report/st.rpt under the test folder.
    ShowTemplatePreview(*m_report, QStringLiteral("report\\st.rpt"));
    QCOMPARE(pages, 2);
    // The report remembers the file it previewed, resolved to the test folder path.
    QCOMPARE(m_report->FileName(), folder.file(QStringLiteral("report/st.rpt")));
}

// The designer of a template file that is not there never saves over the template loaded last.
void TestReportPrint::designingAMissingTemplateStartsItEmpty()
{
    TestFolder folder;
    QDir().mkpath(folder.file(QStringLiteral("report")));
    QVERIFY(WriteTemplate(folder.file(QStringLiteral("report/st.rpt")), billSheet()));
    // st.rpt is the template loaded last, which the designer must not save over.
    QVERIFY(m_report->LoadFromFile(folder.file(QStringLiteral("report/st.rpt"))));
    bool empty = false;
    QTimer::singleShot(0, this, [&] {
        if (auto* designer = qobject_cast<TReportDesigner*>(QApplication::activeModalWidget())) {
            // The designer of a missing file starts with no bands rather than the loaded template.
            empty = designer->Template().bands.empty();
            // Save writes the empty template to the new file's name, st2.rpt.
            QVERIFY(designer->Save());
            designer->reject();
        }
    });
    DesignTemplate(*m_report, QStringLiteral("report/st2.rpt"));
    QVERIFY(empty);
    QCOMPARE(m_report->FileName(), folder.file(QStringLiteral("report/st2.rpt")));
    TReportTemplate kept;
    // st.rpt still holds the bill sheet, so the save went to st2.rpt.
    QVERIFY(ReadTemplate(folder.file(QStringLiteral("report/st.rpt")), kept));
    QVERIFY(kept == billSheet());
    QVERIFY(QFile::exists(folder.file(QStringLiteral("report/st2.rpt"))));
}

QTEST_MAIN(TestReportPrint)
#include "tst_reportprint.moc"
