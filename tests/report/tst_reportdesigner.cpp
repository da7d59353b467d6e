/*
 * Drives the report designer over a two-band bill slip that is written to a template file and
 * loaded into a report with a two-row in-memory dataset. Each test gets a fresh folder, report and
 * visible designer from init. It then edits through the canvas with mouse and keys, through
 * actions found by object name, or through the designer's own methods. It checks the designer's
 * template, its undo stack and the saved file. Edits are expected to undo step by step, stay
 * clamped within the template limits, and stay out of the report until saved.
 */
#include "report/Report.h"
#include "report/ReportDesigner.h"
#include "report/ReportLimits.h"
#include "report/ReportPageSetup.h"
#include "report/ReportPreview.h"

#include "ScriptedDialogs.h"
#include "TestFolder.h"

#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace lanhe::report;

namespace {

// A bill slip: a title band and a master band with the household's number.
TReportTemplate slip()
{
    // The numbers here are the baseline the tests compare against: a 15 mm title band at index 0,
    // and a 40 mm master band at index 1 bound to `qkdst_s` whose only object is the household
    // number box at (10, 10), 40 by 8 mm.
    TReportTemplate t;
    t.page = TPageSetup{241, 93, false, 5, 5, 5, 5};
    TReportBand title;
    title.kind = BandKind::ReportTitle;
    title.height = 15;
    TReportObject caption;
    caption.rect = QRectF(60, 3, 100, 9);
    caption.text = QStringLiteral("收费单");
    title.objects.push_back(caption);
    TReportBand master;
    master.kind = BandKind::MasterData;
    master.height = 40;
    master.dataset = QStringLiteral("qkdst_s");
    TReportObject number;
    number.rect = QRectF(10, 10, 40, 8);
    number.text = QStringLiteral("[qkdst_s.yhbh]");
    master.objects.push_back(number);
    t.bands = {title, master};
    return t;
}

} // namespace

class TestReportDesigner : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void opensTheHeldTemplate();
    void insertsFieldsFromTheFieldList();
    void mouseMovesAndResizesObjects_data();
    void mouseMovesAndResizesObjects();
    void mouseDragsBandHeight();
    void arrowKeysNudge_data();
    void arrowKeysNudge();
    void copyPasteDelete();
    void propertyPanelEdits();
    void undoAndRedoEveryStep();
    void pageSetupAndBands();
    void editsStayWithinTheLimits_data();
    void editsStayWithinTheLimits();
    void pageSetupOffersTheLimits();
    void savesToTheTemplateFile();
    void closingUnsavedAsks();
    void previewShowsCurrentRows();

private:
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TReport> m_report;
    std::unique_ptr<TMemoryDataset> m_bills;
    std::unique_ptr<TReportDesigner> m_designer;
    QString m_file;
};

void TestReportDesigner::init()
{
    // The old designer goes first, because it was built on the old report that is replaced further
    // down.
    m_designer.reset();
    m_folder = std::make_unique<TestFolder>();
    QDir().mkpath(m_folder->file(QStringLiteral("report")));
    m_file = m_folder->file(QStringLiteral("report/st.rpt"));
    QVERIFY(WriteTemplate(m_file, slip()));
    m_report = std::make_unique<TReport>();
    QVERIFY(m_report->LoadFromFile(m_file));
    m_bills = std::make_unique<TMemoryDataset>(QStringList{"yhbh", "yhmc"});
    m_bills->AddRow({QStringLiteral("B-01"), QStringLiteral("李四")});
    m_bills->AddRow({QStringLiteral("B-02"), QStringLiteral("王五")});
    // Registers two rows under the name the master band uses, so the field list and the preview
    // have data to show.
    m_report->SetDataset(QStringLiteral("qkdst_s"), m_bills.get());
    m_designer = std::make_unique<TReportDesigner>(*m_report);
    // Mouse and key tests need the canvas mapped on screen, so init waits until the window is
    // exposed.
    m_designer->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_designer.get()));
}

void TestReportDesigner::opensTheHeldTemplate()
{
    QVERIFY(m_designer->Template() == slip());
    auto* fields = m_designer->findChild<QTreeWidget*>(QStringLiteral("fields"));
    QCOMPARE(fields->topLevelItemCount(), 3);
    QCOMPARE(fields->topLevelItem(0)->text(0), QStringLiteral("qkdst_s"));
    QCOMPARE(fields->topLevelItem(0)->childCount(), 2);                 // the registered dataset's fields
    QCOMPARE(fields->topLevelItem(1)->child(1)->text(0), QStringLiteral("hh"));   // the ledger's columns
}

void TestReportDesigner::insertsFieldsFromTheFieldList()
{
    // Selects the master band with no object in it, so the inserted field lands in that band.
    m_designer->Select(1, -1);
    auto* fields = m_designer->findChild<QTreeWidget*>(QStringLiteral("fields"));
    QTreeWidgetItem* name = fields->topLevelItem(0)->child(1);
    emit fields->itemDoubleClicked(name, 0);
    const auto& objects = m_designer->Template().bands[1].objects;
    QCOMPARE(objects.size(), size_t(2));
    QCOMPARE(objects.back().text, QStringLiteral("[qkdst_s.yhmc]"));
    QCOMPARE(m_designer->Selected().object, 1);
    m_designer->UndoStack().undo();
    m_designer->UndoStack().undo();
    QCOMPARE(m_designer->Template().bands[1].objects.size(), size_t(1));
}

void TestReportDesigner::mouseMovesAndResizesObjects_data()
{
    QTest::addColumn<QPointF>("grab");   // mm in the band
    QTest::addColumn<QRectF>("expected");
    // Grabbing (20, 14) inside the box and dragging 10 mm right and down moves its corner from
    // (10, 10) to (20, 20).
    QTest::newRow("move") << QPointF(20, 14) << QRectF(20, 20, 40, 8);
    // Grabbing just inside the bottom-right corner (50, 18) resizes instead: width 40 + 10 = 50,
    // height 8 + 10 = 18.
    QTest::newRow("resize by the corner") << QPointF(49.5, 17.5) << QRectF(10, 10, 50, 18);
}

void TestReportDesigner::mouseMovesAndResizesObjects()
{
    QFETCH(QPointF, grab);
    QFETCH(QRectF, expected);
    QWidget* canvas = m_designer->Canvas();
    // Converts millimetres inside band 1 to canvas pixels, so the grab points above stay valid
    // whatever the canvas scale.
    const QPoint from = m_designer->CanvasPoint(1, grab);
    const QPoint to = m_designer->CanvasPoint(1, grab + QPointF(10, 10));
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QCOMPARE(m_designer->Selected().object, 0);
    // The move is built by hand so that it carries the held left button.
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    QCOMPARE(m_designer->Template().bands[1].objects[0].rect, expected);
    // A whole press, move and release makes a single undo step, and undoing it restores the slip's
    // original box.
    QCOMPARE(m_designer->UndoStack().count(), 1);
    m_designer->UndoStack().undo();
    QCOMPARE(m_designer->Template().bands[1].objects[0].rect, QRectF(10, 10, 40, 8));
}

void TestReportDesigner::mouseDragsBandHeight()
{
    QWidget* canvas = m_designer->Canvas();
    const QPoint from = m_designer->CanvasPoint(0, QPointF(150, 15));   // the title band's bottom edge
    // 5 mm at 96 pixels per inch is 5 × 96 / 25.4 ≈ 18.9, rounded to 19 pixels, which brings the
    // title band from 15 to 20 mm. The master band below keeps its 40 mm.
    const QPoint to = from + QPoint(0, qRound(5 * 96 / 25.4));
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    QCOMPARE(m_designer->Template().bands[0].height, 20.0);
    QCOMPARE(m_designer->Template().bands[1].height, 40.0);
}

void TestReportDesigner::arrowKeysNudge_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QRectF>("expected");
    // Plain arrows move the box by 0.5 mm, while Shift with an arrow resizes it by 0.5 mm: right
    // widens it and up makes it lower.
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << QRectF(10.5, 10, 40, 8);
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << QRectF(10, 9.5, 40, 8);
    QTest::newRow("wider") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QRectF(10, 10, 40.5, 8);
    QTest::newRow("lower") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << QRectF(10, 10, 40, 7.5);
}

void TestReportDesigner::arrowKeysNudge()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QRectF, expected);
    // A click at (12, 12) falls inside the box, which selects it before the key is sent.
    QTest::mouseClick(m_designer->Canvas(), Qt::LeftButton, {}, m_designer->CanvasPoint(1, QPointF(12, 12)));
    QTest::keyClick(m_designer->Canvas(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_designer->Template().bands[1].objects[0].rect, expected);
}

void TestReportDesigner::copyPasteDelete()
{
    m_designer->Select(1, 0);
    m_designer->findChild<QAction*>(QStringLiteral("copy"))->trigger();
    m_designer->findChild<QAction*>(QStringLiteral("paste"))->trigger();
    const auto& objects = m_designer->Template().bands[1].objects;
    QCOMPARE(objects.size(), size_t(2));
    QCOMPARE(objects[1].text, objects[0].text);
    // The pasted copy is offset 2 mm right and down from the original, so it does not sit exactly
    // on top of it.
    QCOMPARE(objects[1].rect, QRectF(12, 12, 40, 8));
    QCOMPARE(m_designer->Selected().object, 1);
    m_designer->Select(1, 0);
    m_designer->findChild<QAction*>(QStringLiteral("delete"))->trigger();
    QCOMPARE(m_designer->Template().bands[1].objects.size(), size_t(1));
    // Deleting object 0 removes the original, leaving the copy, which now takes index 0.
    QCOMPARE(m_designer->Template().bands[1].objects[0].rect, QRectF(12, 12, 40, 8));
    m_designer->Select(0, -1);   // a band with nothing selected in it goes as a whole
    m_designer->DeleteSelected();
    QCOMPARE(m_designer->Template().bands.size(), size_t(1));
}

void TestReportDesigner::propertyPanelEdits()
{
    m_designer->Select(1, 0);
    auto* text = m_designer->findChild<QLineEdit*>(QStringLiteral("textProperty"));
    QVERIFY(text->isVisible());
    QCOMPARE(text->text(), QStringLiteral("[qkdst_s.yhbh]"));
    text->setText(QStringLiteral("户号：[qkdst_s.yhbh]"));
    // The panel commits its text only on editingFinished, as a single undoable change to the
    // selected object.
    emit text->editingFinished();
    QCOMPARE(m_designer->Template().bands[1].objects[0].text, QStringLiteral("户号：[qkdst_s.yhbh]"));
    m_designer->UndoStack().undo();
    QCOMPARE(text->text(), QStringLiteral("[qkdst_s.yhbh]"));   // the panel follows undo
}

void TestReportDesigner::undoAndRedoEveryStep()
{
    const TReportTemplate start = m_designer->Template();
    m_designer->AddObject(ObjectKind::Rect);
    m_designer->MoveSelected(3, 0);
    m_designer->SetBandHeight(1, 60);
    const TReportTemplate end = m_designer->Template();
    QCOMPARE(m_designer->UndoStack().count(), 3);
    // The actions and the stack share one history: the first undo through the action takes back
    // the band height, and two more through the stack reach the start. Redo then replays all three
    // steps, mixing the stack and the action.
    m_designer->findChild<QAction*>(QStringLiteral("undo"))->trigger();
    QCOMPARE(m_designer->Template().bands[1].height, 40.0);
    m_designer->UndoStack().undo();
    m_designer->UndoStack().undo();
    QVERIFY(m_designer->Template() == start);
    m_designer->UndoStack().redo();
    m_designer->UndoStack().redo();
    m_designer->findChild<QAction*>(QStringLiteral("redo"))->trigger();
    QVERIFY(m_designer->Template() == end);
}

void TestReportDesigner::pageSetupAndBands()
{
    TPageSetup a4{210, 297, true, 10, 10, 10, 10};
    m_designer->ApplyPageSetup(a4);
    QVERIFY(m_designer->Template().page == a4);
    m_designer->AddBand(BandKind::PageFooter);
    m_designer->AddBand(BandKind::ColumnHeader);
    m_designer->AddBand(BandKind::ColumnHeader);   // one of each kind
    QList<BandKind> kinds;
    for (const TReportBand& b : m_designer->Template().bands)
        kinds << b.kind;
    // Bands stay in kind order whatever order they are added in, so the new column header lands
    // between the title and the master band.
    QCOMPARE(kinds, (QList<BandKind>{BandKind::ReportTitle, BandKind::ColumnHeader, BandKind::MasterData,
                                     BandKind::PageFooter}));
    // The selection ends on the column header, at index 1 after sorting.
    QCOMPARE(m_designer->Selected().band, 1);
}

void TestReportDesigner::editsStayWithinTheLimits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QRectF>("object");   // the household number's box after the edit
    QTest::addColumn<double>("band");     // the master band's height
    QTest::addColumn<QSizeF>("paper");
    const QRectF box(10, 10, 40, 8);
    const QSizeF paper(241, 93);
    // A move of 5000 mm to the right stops with the left edge at 2000 mm.
    QTest::newRow("moved far right") << "move 5000 0" << QRectF(2000, 10, 40, 8) << 40.0 << paper;
    // Moving up stops at -100 mm, so an object may sit partly above its band, within that limit.
    QTest::newRow("moved far up") << "move 0 -5000" << QRectF(10, -100, 40, 8) << 40.0 << paper;
    QTest::newRow("made huge") << "resize 5000 5000" << QRectF(10, 10, 2000, 2000) << 40.0 << paper;
    QTest::newRow("band made huge") << "band 5000" << box << 1000.0 << paper;
    // A 9999 by 1 mm paper is clamped at both ends, to 2000 by 10 mm.
    QTest::newRow("paper too big and too small") << "paper 9999 1" << box << 40.0 << QSizeF(2000, 10);
}

// Whatever the edit, the template keeps within the limits a saved report is read within.
void TestReportDesigner::editsStayWithinTheLimits()
{
    QFETCH(QString, edit);
    QFETCH(QRectF, object);
    QFETCH(double, band);
    QFETCH(QSizeF, paper);
    // The first word picks the edit and the next two are its numbers. `value(2)` gives an empty
    // string, and so 0, when only one number follows, as for `band`.
    const QStringList words = edit.split(u' ');
    const double a = words[1].toDouble(), b = words.value(2).toDouble();
    m_designer->Select(1, 0);
    if (words[0] == u"move")
        m_designer->MoveSelected(a, b);
    else if (words[0] == u"resize")
        m_designer->ResizeSelected(a, b);
    else if (words[0] == u"band")
        m_designer->SetBandHeight(1, a);
    else
        m_designer->ApplyPageSetup(TPageSetup{a, b, false, 5, 5, 5, 5});
    const TReportTemplate& t = m_designer->Template();
    QCOMPARE(t.bands[1].objects[0].rect, object);
    QCOMPARE(t.bands[1].height, band);
    QCOMPARE(QSizeF(t.page.width, t.page.height), paper);
    // Beyond the specific clamps, the whole template must still pass the same check a saved report
    // is read with.
    QVERIFY(WithinDesignerLimits(t));
}

// The page setup offers what the designer's limits allow.
void TestReportDesigner::pageSetupOffersTheLimits()
{
    TPageSetupDialog dialog(TPageSetup{241, 93, false, 5, 5, 5, 5});
    for (const char* name : {"width", "height"}) {
        auto* size = dialog.findChild<QDoubleSpinBox*>(QLatin1String(name));
        QCOMPARE(size->minimum(), limits::MinPaper);
        QCOMPARE(size->maximum(), limits::MaxPaper);
    }
    for (const char* name : {"left", "top", "right", "bottom"}) {
        auto* margin = dialog.findChild<QDoubleSpinBox*>(QLatin1String(name));
        QCOMPARE(margin->minimum(), 0.0);
        QCOMPARE(margin->maximum(), limits::MaxMargin);
    }
    // With nothing edited, the dialog gives back exactly the setup it was opened with.
    QCOMPARE(dialog.Setup(), (TPageSetup{241, 93, false, 5, 5, 5, 5}));
}

void TestReportDesigner::savesToTheTemplateFile()
{
    m_designer->Select(1, 0);
    m_designer->MoveSelected(1, 1);
    // Moving the box leaves the stack dirty; saving writes `m_file` and marks the stack clean
    // again.
    QVERIFY(!m_designer->UndoStack().isClean());
    m_designer->findChild<QAction*>(QStringLiteral("save"))->trigger();
    QVERIFY(m_designer->UndoStack().isClean());
    TReportTemplate saved;
    QVERIFY(ReadTemplate(m_file, saved));
    QVERIFY(saved == m_designer->Template());
    QVERIFY(m_report->Template() == saved);   // the report holds what was saved
}

void TestReportDesigner::closingUnsavedAsks()
{
    ScriptedDialogs dialogs;
    m_designer->MoveSelected(1, 1);   // nothing selected: no change, no question
    // With no unsaved change, closing asks nothing and the dialog simply closes, so it is shown
    // again before the next edit.
    m_designer->reject();
    QVERIFY(dialogs.shown.empty());
    m_designer->show();
    m_designer->Select(1, 0);
    m_designer->MoveSelected(1, 1);
    // Answering yes to the question saves, so the file then holds the box moved 1 mm each way, at
    // (11, 11).
    dialogs.answers.push_back(true);
    m_designer->reject();
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("模板已修改，是否保存？")});
    TReportTemplate saved;
    QVERIFY(ReadTemplate(m_file, saved));
    QCOMPARE(saved.bands[1].objects[0].rect, QRectF(11, 11, 40, 8));
}

void TestReportDesigner::previewShowsCurrentRows()
{
    m_designer->Select(1, 0);
    // An unsaved edit, 5 mm down, that the preview must show while the report keeps its saved
    // template.
    m_designer->MoveSelected(0, 5);
    int pages = -1;
    QString second;
    // The preview opens modally and blocks inside trigger, so the inspection is queued first on a
    // zero timer and runs inside the preview's own event loop. It reads the page count, searches
    // for the second household's number, records the page found and closes the preview.
    QTimer::singleShot(0, this, [&] {
        if (auto* preview = qobject_cast<TReportPreview*>(QApplication::activeModalWidget())) {
            pages = preview->PageCount();
            preview->FindText(QStringLiteral("B-02"));
            second = QString::number(preview->CurrentPage());
            preview->reject();
        }
    });
    m_designer->findChild<QAction*>(QStringLiteral("preview"))->trigger();
    QCOMPARE(pages, 2);   // a 93 mm slip holds the title and one bill
    // Page numbers are counted from 0 here, so the second bill is found on page 1.
    QCOMPARE(second, QStringLiteral("1"));
    QCOMPARE(m_report->Template().bands[1].objects[0].rect.y(), 10.0);   // unsaved edits stay in the designer
}

QTEST_MAIN(TestReportDesigner)
#include "tst_reportdesigner.moc"
