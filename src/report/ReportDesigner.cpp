/*
 * A modal template designer. It edits a working copy of the report's template, and the report
 * changes only when Save copies that copy in. The canvas draws the bands stacked under caption
 * strips and turns mouse drags into geometry changes. The property panel mirrors the selected band
 * or object and writes edits back. Every change becomes a whole before/after snapshot on an undo
 * stack, through Edit or commitDrag. Undo and redo install a snapshot through setTemplate, which
 * rechecks the selection against the new template and resizes the canvas.
 */
#include "report/ReportDesigner.h"

#include "common/Dialogs.h"
#include "common/widgets/Guarded.h"
#include "report/Report.h"
#include "report/ReportPageSetup.h"
#include "report/ReportPainter.h"
#include "report/ReportColumns.h"
#include "report/ReportLimits.h"
#include "settings/ProgramFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoCommand>
#include <QVBoxLayout>
#include <cmath>
#include <type_traits>

namespace lanhe::report {
namespace {

constexpr int kCaption = 18;       // px of the band's name strip above it
constexpr int kHandle = 7;         // px of the resize handle at an object's bottom-right corner
constexpr int kEdge = 4;           // px around a band's bottom edge that drag its height
constexpr double kSnap = 0.5;      // mm

// Rounds to the nearest 0.5 mm: 1.26 → round(2.52) = 3 → 1.5, and 1.24 → round(2.48) = 2 → 1.0.
double snap(double mm) { return std::round(mm / kSnap) * kSnap; }

} // namespace

// One edit: the template before and after it.
class TSnapshotCommand : public QUndoCommand
{
public:
    // QUndoStack::push calls redo() at once. That is how Edit's change reaches the designer,
    // through setTemplate(after).
    TSnapshotCommand(TReportDesigner& designer, TReportTemplate before, TReportTemplate after, const QString& text)
        : QUndoCommand(text), m_designer(designer), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_designer.setTemplate(m_before); }
    void redo() override { m_designer.setTemplate(m_after); }

private:
    // A plain reference back to the dialog. ~TReportDesigner clears the stack, deleting every
    // command before the dialog's members go.
    TReportDesigner& m_designer;
    TReportTemplate m_before, m_after;
};

// The page with its bands stacked from top to bottom, each under a strip with its name.
class TDesignCanvas : public QWidget
{
public:
    // Created without a parent; QScrollArea::setWidget in the designer's constructor takes
    // ownership of it.
    explicit TDesignCanvas(TReportDesigner& designer) : QWidget(), m_d(designer)
    {
        setObjectName(QStringLiteral("canvas"));
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }

    double px() const { return ScreenPxPerMm(); }
    const TReportTemplate& tpl() const { return m_d.m_tpl; }

    // The sum of every earlier band's caption and height, rounded once, plus this band's own
    // caption. Example: at 4 px/mm with heights 10 and 20 mm, bandTop(0) = 18 and bandTop(1) = 18
    // + 40 + 18 = 76.
    int bandTop(int band) const
    {
        double y = 0;
        for (int i = 0; i < band; ++i)
            y += kCaption + tpl().bands[size_t(i)].height * px();
        return int(std::round(y)) + kCaption;
    }

    QRectF objectRect(int band, const TReportObject& o) const
    {
        // Object coordinates are millimetres from the page's left margin and from the top of the
        // band's area.
        const QRectF r((tpl().page.left + o.rect.x()) * px(), bandTop(band) + o.rect.y() * px(), o.rect.width() * px(),
                       o.rect.height() * px());
        // normalized() turns a negative width or height into a positive rectangle. A horizontal or
        // vertical line gets 1 px of thickness so it can be outlined and hit.
        return r.normalized().adjusted(0, 0, o.kind == ObjectKind::Line && r.width() == 0 ? 1 : 0,
                                       o.kind == ObjectKind::Line && r.height() == 0 ? 1 : 0);
    }

    void updateSize()
    {
        const int bands = int(tpl().bands.size());
        // The bottom of the last band, or just a caption strip when there are no bands, plus 40 px
        // of room below.
        const int height = bands ? bandTop(bands - 1) + int(tpl().bands.back().height * px()) : kCaption;
        setFixedSize(int(tpl().page.pageWidth() * px()) + 1, height + 40);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(150, 150, 150));
        const double w = tpl().page.pageWidth() * px();
        // Picture objects hold paths relative to the template file's folder; they are resolved
        // against it here.
        const QDir folder = QFileInfo(m_d.m_report.FileName()).absoluteDir();
        for (int b = 0; b < int(tpl().bands.size()); ++b) {
            const TReportBand& band = tpl().bands[size_t(b)];
            const int top = bandTop(b);
            const QRect strip(0, top - kCaption, int(w), kCaption);
            // A band shows as selected only while no object in it is selected.
            const bool bandSelected = m_d.m_selection.band == b && m_d.m_selection.object < 0;
            p.fillRect(strip, bandSelected ? QColor(160, 190, 230) : QColor(215, 215, 215));
            p.setPen(Qt::black);
            p.setFont(QFont(InstalledFontFamily(QStringLiteral("黑体")), 9));
            QString caption = QStringLiteral("%1  %2 mm").arg(BandKindCaption(band.kind)).arg(band.height);
            if (!band.dataset.isEmpty())
                caption += QStringLiteral("  数据集：") + band.dataset;
            p.drawText(strip.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
            const QRectF area(0, top, w, band.height * px());
            p.fillRect(area, Qt::white);
            p.setPen(QPen(QColor(190, 190, 190), 0, Qt::DashLine));
            // Dashed guides at the left and right page margins.
            p.drawLine(QPointF(tpl().page.left * px(), top), QPointF(tpl().page.left * px(), area.bottom()));
            p.drawLine(QPointF(w - tpl().page.right * px(), top), QPointF(w - tpl().page.right * px(), area.bottom()));
            p.save();
            // Clipping keeps an object that reaches past the band's height from drawing over the
            // next band's strip.
            p.setClipRect(area);
            p.setRenderHint(QPainter::Antialiasing);
            // PaintObject draws in band-local millimetres. objectRect uses canvas coordinates,
            // hence the shift back by -top for the outline.
            p.translate(0, top);
            for (int i = 0; i < int(band.objects.size()); ++i) {
                const TReportObject& o = band.objects[size_t(i)];
                PaintObject(p, o, QPointF(tpl().page.left + o.rect.x(), o.rect.y()), o.text, false, px(),
                            o.kind == ObjectKind::Picture ? m_d.m_pictures.Picture(folder.absoluteFilePath(o.text))
                                                          : QImage());
                const QRectF r = objectRect(b, o).translated(0, -top);
                const bool selected = m_d.m_selection.band == b && m_d.m_selection.object == i;
                // Selected objects get a solid blue outline; others are dotted, orange when not
                // printable.
                p.setPen(QPen(selected ? QColor(0, 90, 220) : (o.printable ? QColor(170, 170, 220) : QColor(220, 140, 60)),
                              0, selected ? Qt::SolidLine : Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
                if (selected)
                    p.fillRect(QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle, kHandle)),
                               QColor(0, 90, 220));
            }
            p.restore();
        }
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        setFocus();
        const QPointF pos = e->position();
        // The template at press time. Every move rebuilds from it, so a drag never accumulates
        // rounding, and release compares against it.
        m_start = m_d.m_tpl;
        m_pressed = pos;
        m_mode = Mode::None;
        // A band's bottom edge first: the next band's name strip starts right there.
        if (const int edge = bandEdgeAt(pos); edge >= 0) {
            m_d.Select(edge, -1);
            m_mode = Mode::BandHeight;
            return;
        }
        // Searched from the last band and last object back, so the object painted on top wins.
        // Each outline is grown by 2 px to make thin objects easy to grab.
        for (int b = int(tpl().bands.size()) - 1; b >= 0; --b) {
            const TReportBand& band = tpl().bands[size_t(b)];
            const auto& objects = band.objects;
            for (int i = int(objects.size()) - 1; i >= 0; --i) {
                const QRectF r = objectRect(b, objects[size_t(i)]).adjusted(-2, -2, 2, 2);
                if (r.contains(pos)) {
                    m_d.Select(b, i);
                    // The handle area is kHandle+2 px square at the bottom-right of the grown
                    // outline: press there to resize, anywhere else in the outline to move.
                    const QRectF handle(r.bottomRight() - QPointF(kHandle + 2, kHandle + 2), QSizeF(kHandle + 2, kHandle + 2));
                    m_mode = handle.contains(pos) ? Mode::Resize : Mode::Move;
                    return;
                }
            }
            // A press on the band's name strip or its empty area selects the band itself.
            if (pos.y() >= bandTop(b) - kCaption && pos.y() <= bandTop(b) + band.height * px()) {
                m_d.Select(b, -1);
                return;
            }
        }
        m_d.Select(-1, -1);
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPointF pos = e->position();
        // Without the left button, or after a press that started no drag, movement only updates
        // the cursor.
        if (!(e->buttons() & Qt::LeftButton) || m_mode == Mode::None) {
            updateCursor(pos);
            return;
        }
        // The offset from the press point, in snapped millimetres. At 4 px/mm a 10 px drag is 2.5
        // mm and an 11 px drag is 2.75 → 3.0.
        const double dx = snap((pos.x() - m_pressed.x()) / px());
        const double dy = snap((pos.y() - m_pressed.y()) / px());
        const auto sel = m_d.m_selection;
        TReportTemplate t = m_start;
        // A mode other than None is set only right after Select with valid indices, so sel.band
        // and, for Move or Resize, sel.object point into m_start.
        TReportBand& band = t.bands[size_t(sel.band)];
        if (m_mode == Mode::BandHeight) {
            band.height = qMax(0.0, band.height + dy);
        } else {
            QRectF& r = band.objects[size_t(sel.object)].rect;
            if (m_mode == Mode::Move)
                r.translate(dx, dy);
            else
                r.setSize(QSizeF(qMax(0.0, r.width() + dx), qMax(0.0, r.height() + dy)));
        }
        // The limits are kept on every move, so the canvas never shows a state that Edit would
        // refuse.
        KeepWithinDesignerLimits(t);
        // Written directly with no command, so a drag gives a single undo step, pushed on release.
        m_d.m_tpl = t;
        updateSize();
        m_d.loadProperties();
    }

    // Arrow keys would scroll the canvas's scroll area: the designer nudges the object instead.
    void keyPressEvent(QKeyEvent* e) override { m_d.keyPressEvent(e); }

    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (m_mode == Mode::None)
            return;
        const QString what = m_mode == Mode::BandHeight ? QStringLiteral("带区高度")
                             : m_mode == Mode::Move     ? QStringLiteral("移动")
                                                        : QStringLiteral("改变大小");
        m_mode = Mode::None;
        // commitDrag pushes nothing when the drag ended where it began.
        m_d.commitDrag(m_start, what);
    }

private:
    enum class Mode { None, Move, Resize, BandHeight };

    // Returns the first band whose bottom edge lies within kEdge px of the point. mousePressEvent
    // checks this before any object.
    int bandEdgeAt(const QPointF& pos) const
    {
        for (int b = 0; b < int(tpl().bands.size()); ++b)
            if (std::abs(pos.y() - (bandTop(b) + tpl().bands[size_t(b)].height * px())) <= kEdge)
                return b;
        return -1;
    }

    void updateCursor(const QPointF& pos)
    {
        if (bandEdgeAt(pos) >= 0)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
    }

    TReportDesigner& m_d;
    TReportTemplate m_start;
    QPointF m_pressed;
    Mode m_mode = Mode::None;
};

TReportDesigner::TReportDesigner(TReport& report, QWidget* parent)
    : QDialog(parent), m_report(report), m_tpl(report.Template())
{
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(report.FileName().isEmpty() ? QStringLiteral("未命名")
                                                                            : QFileInfo(report.FileName()).fileName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1200, 800);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new TDesignCanvas(*this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_fields = new QTreeWidget(this);
    // buildToolBar adds to layout(), so the layout must exist first. Added before the splitter,
    // the toolbar sits above it.
    buildToolBar();
    buildFieldList();
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_fields);
    splitter->addWidget(m_scroll);
    splitter->addWidget(buildProperties());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 760, 260});
    layout->addWidget(splitter, 1);
    m_canvas->updateSize();
    // Needs m_propertyPages from buildProperties, so it runs only after every part exists.
    loadProperties();
}

TReportDesigner::~TReportDesigner() { m_undo.clear(); }

QWidget* TReportDesigner::Canvas() const { return m_canvas; }

// Converts millimetres within a band to canvas pixels. Example: left margin 10 mm, x 5 mm, 4 px/mm
// gives x = 60.
QPoint TReportDesigner::CanvasPoint(int band, const QPointF& mm) const
{
    const double px = m_canvas->px();
    return QPoint(int(std::round((m_tpl.page.left + mm.x()) * px)), int(std::round(m_canvas->bandTop(band) + mm.y() * px)));
}

void TReportDesigner::buildToolBar()
{
    auto* bar = new QToolBar(this);
    layout()->addWidget(bar);
    // The object name makes each action findable by name, and the optional key becomes its
    // shortcut.
    auto add = [&](const char* name, const QString& caption, auto slot, QKeySequence key = {}) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        // The preview lays the template out over the print tables, which a database error can end.
        lanhe::ConnectGuarded(a, &QAction::triggered, this, [this, slot] {
            // Chosen at compile time: member pointers such as &TReportDesigner::Save are called on
            // this, lambdas are called directly.
            if constexpr (std::is_member_function_pointer_v<decltype(slot)>)
                (this->*slot)();
            else
                slot();
        });
        return a;
    };
    add("addText", QStringLiteral("文本"), [this] { AddObject(ObjectKind::Text); });
    add("addLine", QStringLiteral("直线"), [this] { AddObject(ObjectKind::Line); });
    add("addRect", QStringLiteral("矩形"), [this] { AddObject(ObjectKind::Rect); });
    add("addPicture", QStringLiteral("图片"), [this] { AddObject(ObjectKind::Picture); });
    auto* bandMenu = new QMenu(this);
    // One menu entry for each BandKind value from 0 up to PageFooter. AddBand ignores a kind the
    // template already has.
    for (int k = 0; k <= int(BandKind::PageFooter); ++k)
        bandMenu->addAction(BandKindCaption(BandKind(k)), this, [this, k] { AddBand(BandKind(k)); });
    auto* bandButton = new QToolButton(bar);
    bandButton->setText(QStringLiteral("添加带区"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bandButton->setMenu(bandMenu);
    bar->addWidget(bandButton);
    bar->addSeparator();
    add("copy", QStringLiteral("复制"), &TReportDesigner::CopySelected, QKeySequence::Copy);
    add("paste", QStringLiteral("粘贴"), &TReportDesigner::Paste, QKeySequence::Paste);
    add("delete", QStringLiteral("删除"), &TReportDesigner::DeleteSelected, QKeySequence::Delete);
    // QUndoStack's actions enable and disable themselves and take their text from the next
    // command.
    QAction* undo = m_undo.createUndoAction(this, QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = m_undo.createRedoAction(this, QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("redo"));
    redo->setShortcut(QKeySequence::Redo);
    bar->addAction(undo);
    bar->addAction(redo);
    bar->addSeparator();
    add("pageSetup", QStringLiteral("页面设置"), [this] {
        TPageSetup setup = m_tpl.page;
        if (TPageSetupDialog::Edit(setup, this))
            ApplyPageSetup(setup);
    });
    add("preview", QStringLiteral("预览"), &TReportDesigner::ShowPreview);
    add("save", QStringLiteral("保存"), &TReportDesigner::Save, QKeySequence::Save);
    // Exit goes through reject(), which offers to save unsaved changes.
    add("exit", QStringLiteral("退出"), &TReportDesigner::reject);
}

void TReportDesigner::buildFieldList()
{
    m_fields->setObjectName(QStringLiteral("fields"));
    m_fields->setHeaderLabel(QStringLiteral("字段（双击插入）"));
    for (const QString& name : PrintDatasetNames()) {
        auto* top = new QTreeWidgetItem(m_fields, {name});
        const auto it = m_report.Datasets().find(name);
        // The live dataset's fields when the report has a dataset of that name, otherwise the
        // fixed print-table columns.
        const QStringList columns = it != m_report.Datasets().end() ? it->second->FieldNames() : PrintDatasetColumns(name);
        for (const QString& column : columns)
            new QTreeWidgetItem(top, {column});
    }
    m_fields->expandAll();
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, &TReportDesigner::fieldActivated);
}

void TReportDesigner::fieldActivated(QTreeWidgetItem* item)
{
    // Only field items have a parent; double-clicking a dataset's top item inserts nothing.
    if (item && item->parent())
        InsertField(item->parent()->text(0), item->text(0));
}

QWidget* TReportDesigner::buildProperties()
{
    // The page order is fixed: 0 is the hint, 1 the band page, 2 the object page. loadProperties
    // switches between them by these indices.
    m_propertyPages = new QStackedWidget(this);
    m_propertyPages->setObjectName(QStringLiteral("properties"));
    m_propertyPages->addWidget(new QLabel(QStringLiteral("点选带区或对象以编辑其属性"), this));

    auto* bandPage = new QWidget(this);
    auto* bandForm = new QFormLayout(bandPage);
    m_band.height = new QDoubleSpinBox(bandPage);
    m_band.height->setRange(0, limits::MaxBandHeight);
    m_band.height->setSuffix(QStringLiteral(" mm"));
    m_band.dataset = new QComboBox(bandPage);
    // The empty first entry lets a band have no dataset.
    m_band.dataset->addItem(QString());
    m_band.dataset->addItems(PrintDatasetNames());
    bandForm->addRow(QStringLiteral("高度"), m_band.height);
    bandForm->addRow(QStringLiteral("数据集"), m_band.dataset);
    // editingFinished rather than valueChanged, so one finished edit is one undo step.
    connect(m_band.height, &QDoubleSpinBox::editingFinished, this,
            [this] { SetBandHeight(m_selection.band, m_band.height->value()); });
    connect(m_band.dataset, &QComboBox::activated, this, [this] {
        const QString name = m_band.dataset->currentText();
        const int b = m_selection.band;
        // Edit runs the lambda before returning, so capturing name and b by reference is enough.
        Edit(QStringLiteral("数据集"), [&](TReportTemplate& t) { t.bands[size_t(b)].dataset = name; });
    });
    m_propertyPages->addWidget(bandPage);

    auto* objPage = new QWidget(this);
    auto* form = new QFormLayout(objPage);
    auto spin = [&](double min, double max, const QString& suffix) {
        auto* s = new QDoubleSpinBox(objPage);
        s->setRange(min, max);
        s->setDecimals(1);
        s->setSuffix(suffix);
        return s;
    };
    auto check = [&](const QString& caption) { return new QCheckBox(caption, objPage); };
    m_obj.text = new QLineEdit(objPage);
    m_obj.text->setObjectName(QStringLiteral("textProperty"));
    m_obj.x = spin(limits::MinObjectPosition, limits::MaxObjectPosition, QStringLiteral(" mm"));
    m_obj.y = spin(limits::MinObjectPosition, limits::MaxObjectPosition, QStringLiteral(" mm"));
    m_obj.w = spin(0, limits::MaxObjectSize, QStringLiteral(" mm"));
    m_obj.h = spin(0, limits::MaxObjectSize, QStringLiteral(" mm"));
    m_obj.font = new QComboBox(objPage);
    m_obj.font->addItems({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋"),
                          QStringLiteral("微软雅黑")});
    m_obj.fontSize = spin(limits::MinFontSize, limits::MaxFontSize, QStringLiteral(" 磅"));
    m_obj.bold = check(QStringLiteral("粗体"));
    m_obj.italic = check(QStringLiteral("斜体"));
    m_obj.underline = check(QStringLiteral("下划线"));
    m_obj.halign = new QComboBox(objPage);
    m_obj.halign->addItems({QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")});
    m_obj.valign = new QComboBox(objPage);
    m_obj.valign->addItems({QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")});
    m_obj.wrap = check(QStringLiteral("自动换行"));
    const char* sides[4] = {"左", "上", "右", "下"};
    auto* frameRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_obj.frames[i] = check(QString::fromUtf8(sides[i]));
        frameRow->addWidget(m_obj.frames[i]);
    }
    m_obj.frameWidth = spin(0, limits::MaxFrameWidth, QStringLiteral(" mm"));
    m_obj.frameWidth->setDecimals(2);
    m_obj.frameWidth->setSingleStep(0.1);
    m_obj.format = new QComboBox(objPage);
    m_obj.format->setEditable(true);
    m_obj.format->addItems({QString(), QStringLiteral("0.00"), QStringLiteral("0.000")});
    m_obj.blankZero = check(QStringLiteral("零或空值不显示"));
    m_obj.visibleWhen = new QLineEdit(objPage);
    m_obj.highlightWhen = new QLineEdit(objPage);
    m_obj.printable = check(QStringLiteral("打印（预印内容不打印）"));
    auto* fontStyle = new QHBoxLayout;
    fontStyle->addWidget(m_obj.bold);
    fontStyle->addWidget(m_obj.italic);
    fontStyle->addWidget(m_obj.underline);
    form->addRow(QStringLiteral("文本"), m_obj.text);
    form->addRow(QStringLiteral("左"), m_obj.x);
    form->addRow(QStringLiteral("上"), m_obj.y);
    form->addRow(QStringLiteral("宽"), m_obj.w);
    form->addRow(QStringLiteral("高"), m_obj.h);
    form->addRow(QStringLiteral("字体"), m_obj.font);
    form->addRow(QStringLiteral("字号"), m_obj.fontSize);
    form->addRow(QString(), fontStyle);
    form->addRow(QStringLiteral("水平对齐"), m_obj.halign);
    form->addRow(QStringLiteral("垂直对齐"), m_obj.valign);
    form->addRow(QString(), m_obj.wrap);
    form->addRow(QStringLiteral("框线"), frameRow);
    form->addRow(QStringLiteral("线宽"), m_obj.frameWidth);
    form->addRow(QStringLiteral("显示格式"), m_obj.format);
    form->addRow(QString(), m_obj.blankZero);
    form->addRow(QStringLiteral("显示条件"), m_obj.visibleWhen);
    form->addRow(QStringLiteral("突出条件"), m_obj.highlightWhen);
    form->addRow(QString(), m_obj.printable);

    const QString prop = QStringLiteral("属性");
    connect(m_obj.text, &QLineEdit::editingFinished, this,
            [=, this] { changeObject(prop, [&](TReportObject& o) { o.text = m_obj.text->text(); }); });
    // The four spin boxes share one handler that rebuilds the whole rectangle from their current
    // values.
    auto geometry = [=, this] {
        changeObject(prop, [&](TReportObject& o) {
            o.rect = QRectF(m_obj.x->value(), m_obj.y->value(), m_obj.w->value(), m_obj.h->value());
        });
    };
    for (QDoubleSpinBox* s : {m_obj.x, m_obj.y, m_obj.w, m_obj.h})
        connect(s, &QDoubleSpinBox::editingFinished, this, geometry);
    connect(m_obj.font, &QComboBox::activated, this,
            [=, this] { changeObject(prop, [&](TReportObject& o) { o.font.family = m_obj.font->currentText(); }); });
    connect(m_obj.fontSize, &QDoubleSpinBox::editingFinished, this,
            [=, this] { changeObject(prop, [&](TReportObject& o) { o.font.size = m_obj.fontSize->value(); }); });
    connect(m_obj.frameWidth, &QDoubleSpinBox::editingFinished, this,
            [=, this] { changeObject(prop, [&](TReportObject& o) { o.frameWidth = m_obj.frameWidth->value(); }); });
    // One handler for every check box and both alignment combos. It rewrites all these flags from
    // the widgets, so any single toggle records a complete state. Example: halign 1 and valign 2
    // give AlignHCenter | AlignBottom.
    auto flags = [=, this] {
        changeObject(prop, [&](TReportObject& o) {
            o.font.bold = m_obj.bold->isChecked();
            o.font.italic = m_obj.italic->isChecked();
            o.font.underline = m_obj.underline->isChecked();
            o.wordWrap = m_obj.wrap->isChecked();
            o.blankZero = m_obj.blankZero->isChecked();
            o.printable = m_obj.printable->isChecked();
            // Cleared first, so unchecked sides drop out before the checked bits are ORed back in.
            o.frames = 0;
            const int bits[4] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
            for (int i = 0; i < 4; ++i)
                o.frames |= m_obj.frames[i]->isChecked() ? bits[i] : 0;
            const int h[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            const int v[3] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
            o.align = h[m_obj.halign->currentIndex()] | v[m_obj.valign->currentIndex()];
        });
    };
    for (QCheckBox* c : {m_obj.bold, m_obj.italic, m_obj.underline, m_obj.wrap, m_obj.blankZero, m_obj.printable,
                         m_obj.frames[0], m_obj.frames[1], m_obj.frames[2], m_obj.frames[3]})
        connect(c, &QCheckBox::toggled, this, flags);
    connect(m_obj.halign, &QComboBox::activated, this, flags);
    connect(m_obj.valign, &QComboBox::activated, this, flags);
    auto format = [=, this] {
        changeObject(prop, [&](TReportObject& o) { o.format = m_obj.format->currentText().trimmed(); });
    };
    connect(m_obj.format, &QComboBox::activated, this, format);
    // An editable combo reports a picked entry through activated and a typed one through the line
    // edit's editingFinished.
    connect(m_obj.format->lineEdit(), &QLineEdit::editingFinished, this, format);
    connect(m_obj.visibleWhen, &QLineEdit::editingFinished, this,
            [=, this] { changeObject(prop, [&](TReportObject& o) { o.visibleWhen = m_obj.visibleWhen->text(); }); });
    connect(m_obj.highlightWhen, &QLineEdit::editingFinished, this,
            [=, this] { changeObject(prop, [&](TReportObject& o) { o.highlightWhen = m_obj.highlightWhen->text(); }); });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(objPage);
    m_propertyPages->addWidget(scroll);
    return m_propertyPages;
}

void TReportDesigner::loadProperties()
{
    // Two guards: blocked signals keep setValue and setChecked from firing handlers, and m_loading
    // makes changeObject refuse anything that still gets through.
    m_loading = true;
    // Covers every editor on both the band and object pages, since all are descendants of the
    // stack.
    const QList<QWidget*> editors = m_propertyPages->findChildren<QWidget*>();
    for (QWidget* w : editors)
        w->blockSignals(true);
    const TReportObject* o = selectedObject();
    if (o) {
        m_propertyPages->setCurrentIndex(2);
        m_obj.text->setText(o->text);
        m_obj.x->setValue(o->rect.x());
        m_obj.y->setValue(o->rect.y());
        m_obj.w->setValue(o->rect.width());
        m_obj.h->setValue(o->rect.height());
        // A family not in the list is added, so setCurrentText can show it.
        if (m_obj.font->findText(o->font.family) < 0)
            m_obj.font->addItem(o->font.family);
        m_obj.font->setCurrentText(o->font.family);
        m_obj.fontSize->setValue(o->font.size);
        m_obj.bold->setChecked(o->font.bold);
        m_obj.italic->setChecked(o->font.italic);
        m_obj.underline->setChecked(o->font.underline);
        // AlignHCenter gives 1, AlignRight 2, anything else 0. Vertically, AlignTop gives 0,
        // AlignBottom 2, and AlignVCenter or no vertical flag gives 1.
        m_obj.halign->setCurrentIndex(o->align & Qt::AlignHCenter ? 1 : (o->align & Qt::AlignRight ? 2 : 0));
        m_obj.valign->setCurrentIndex(o->align & Qt::AlignTop ? 0 : (o->align & Qt::AlignBottom ? 2 : 1));
        m_obj.wrap->setChecked(o->wordWrap);
        const int bits[4] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
        for (int i = 0; i < 4; ++i)
            m_obj.frames[i]->setChecked(o->frames & bits[i]);
        m_obj.frameWidth->setValue(o->frameWidth);
        m_obj.format->setCurrentText(o->format);
        m_obj.blankZero->setChecked(o->blankZero);
        m_obj.visibleWhen->setText(o->visibleWhen);
        m_obj.highlightWhen->setText(o->highlightWhen);
        m_obj.printable->setChecked(o->printable);
    } else if (m_selection.band >= 0) {
        m_propertyPages->setCurrentIndex(1);
        const TReportBand& band = m_tpl.bands[size_t(m_selection.band)];
        m_band.height->setValue(band.height);
        m_band.dataset->setCurrentText(band.dataset);
        // Only a master data band can pick a dataset.
        m_band.dataset->setEnabled(band.kind == BandKind::MasterData);
    } else {
        m_propertyPages->setCurrentIndex(0);
    }
    for (QWidget* w : editors)
        w->blockSignals(false);
    m_loading = false;
}

TReportObject* TReportDesigner::selectedObject()
{
    const auto [b, i] = m_selection;
    // Any stale or negative index gives null, so callers need not check the selection themselves.
    if (b < 0 || b >= int(m_tpl.bands.size()) || i < 0 || i >= int(m_tpl.bands[size_t(b)].objects.size()))
        return nullptr;
    return &m_tpl.bands[size_t(b)].objects[size_t(i)];
}

void TReportDesigner::Select(int band, int object)
{
    m_selection = {band, object};
    // An invalid band clears the selection. An object index past the band's end keeps just the
    // band; a negative index is kept as band-only.
    if (band < 0 || band >= int(m_tpl.bands.size()))
        m_selection = {};
    else if (object >= int(m_tpl.bands[size_t(band)].objects.size()))
        m_selection.object = -1;
    loadProperties();
    m_canvas->update();
}

void TReportDesigner::setTemplate(const TReportTemplate& tpl)
{
    m_tpl = tpl;
    // The old indices are rechecked against the new template, so an object an undo removed leaves
    // its band selected.
    Select(m_selection.band, m_selection.object);
    m_canvas->updateSize();
}

// Copy, change, clamp to the designer's limits, and push only if something differs, so a no-op
// edit adds no undo step. Pushing runs redo, which installs `after`.
void TReportDesigner::Edit(const QString& what, const std::function<void(TReportTemplate&)>& change)
{
    TReportTemplate after = m_tpl;
    change(after);
    KeepWithinDesignerLimits(after);
    if (after == m_tpl)
        return;
    m_undo.push(new TSnapshotCommand(*this, m_tpl, after, what));
}

void TReportDesigner::commitDrag(const TReportTemplate& before, const QString& what)
{
    // Unlike Edit, m_tpl already holds the result here. The command's first redo installs the same
    // template again.
    if (before == m_tpl)
        return;
    m_undo.push(new TSnapshotCommand(*this, before, m_tpl, what));
}

void TReportDesigner::changeObject(const QString& what, const std::function<void(TReportObject&)>& change)
{
    // Ignores edits fired while the panel is being filled, and edits with no object selected.
    if (m_loading || !selectedObject())
        return;
    const auto [b, i] = m_selection;
    Edit(what, [&](TReportTemplate& t) { change(t.bands[size_t(b)].objects[size_t(i)]); });
}

void TReportDesigner::AddBand(BandKind kind)
{
    // A template keeps at most one band of each kind.
    if (m_tpl.band(kind))
        return;
    Edit(QStringLiteral("添加带区"), [&](TReportTemplate& t) {
        TReportBand band;
        band.kind = kind;
        // New bands are 30 mm for master data and 12 mm otherwise.
        band.height = kind == BandKind::MasterData ? 30 : 12;
        t.bands.push_back(band);
        // sortBands may move the new band, so it is found again by kind below before being
        // selected.
        t.sortBands();
    });
    for (int b = 0; b < int(m_tpl.bands.size()); ++b)
        if (m_tpl.bands[size_t(b)].kind == kind)
            Select(b, -1);
}

void TReportDesigner::AddObject(ObjectKind kind)
{
    TReportObject o;
    o.kind = kind;
    switch (kind) {
    case ObjectKind::Text:
        o.rect = QRectF(2, 2, 30, 6);
        o.text = QStringLiteral("文本");
        break;
    case ObjectKind::Line:
        o.rect = QRectF(2, 2, 50, 0);
        break;
    case ObjectKind::Rect:
        o.rect = QRectF(2, 2, 40, 20);
        o.frames = FrameAll;
        break;
    case ObjectKind::Picture: {
        const QString folder = QFileInfo(m_report.FileName()).absolutePath();
        // Cancelling the file dialog adds nothing.
        const QString file = Dialogs().OpenFileName(QStringLiteral("选择图片"), folder,
                                                    QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
        if (file.isEmpty())
            return;
        o.rect = QRectF(2, 2, 30, 20);
        // Relative to the template's folder when the template has a file, so the canvas and the
        // prepared report resolve it from there; otherwise the chosen absolute path.
        o.text = m_report.FileName().isEmpty() ? file : QDir(folder).relativeFilePath(file);
        break;
    }
    }
    // An empty template first gets a master data band, which is its own undo step.
    if (m_tpl.isEmpty())
        AddBand(BandKind::MasterData);
    int band = m_selection.band;
    if (band < 0) {
        const auto it = std::find_if(m_tpl.bands.begin(), m_tpl.bands.end(),
                                     [](const TReportBand& b) { return b.kind == BandKind::MasterData; });
        // With nothing selected, the object goes to the master data band, or to band 0 when there
        // is none.
        band = it == m_tpl.bands.end() ? 0 : int(it - m_tpl.bands.begin());
    }
    const int count = int(m_tpl.bands[size_t(band)].objects.size());
    // Shifted 2 mm per existing object, cycling every ten: with 3 objects the new one lands 6 mm
    // further right and down.
    o.rect.translate(2 * (count % 10), 2 * (count % 10));   // new objects do not hide one another
    Edit(QStringLiteral("添加对象"), [&](TReportTemplate& t) { t.bands[size_t(band)].objects.push_back(o); });
    // count is the index the new object just took.
    Select(band, count);
}

void TReportDesigner::InsertField(const QString& dataset, const QString& field)
{
    // Adds a text object, then rewrites it as the field reference on the selection AddObject left,
    // for example "[qkdst_s.yhbh]". These are two undo steps.
    AddObject(ObjectKind::Text);
    changeObject(QStringLiteral("插入字段"), [&](TReportObject& o) {
        o.name = field;
        o.text = QStringLiteral("[%1.%2]").arg(dataset, field);
        o.rect.setWidth(25);
    });
}

void TReportDesigner::DeleteSelected()
{
    const auto [b, i] = m_selection;
    if (b < 0)
        return;
    Edit(QStringLiteral("删除"), [&](TReportTemplate& t) {
        // A negative object index means the band itself, with all its objects, is removed.
        if (i >= 0)
            t.bands[size_t(b)].objects.erase(t.bands[size_t(b)].objects.begin() + i);
        else
            t.bands.erase(t.bands.begin() + b);
    });
    // Deleting an object leaves its band selected; deleting a band leaves nothing selected.
    Select(i >= 0 ? b : -1, -1);
}

void TReportDesigner::CopySelected()
{
    if (const TReportObject* o = selectedObject())
        m_clipboard = *o;
}

void TReportDesigner::Paste()
{
    if (!m_clipboard || m_tpl.isEmpty())
        return;
    // With no band selected, the paste goes into band 0.
    const int band = qMax(0, m_selection.band);
    TReportObject o = *m_clipboard;
    o.rect.translate(2, 2);
    // The first paste lands 2 mm off the copy, the second 4 mm off, and so on.
    m_clipboard = o;   // each paste lands a little further on
    const int index = int(m_tpl.bands[size_t(band)].objects.size());
    Edit(QStringLiteral("粘贴"), [&](TReportTemplate& t) { t.bands[size_t(band)].objects.push_back(o); });
    Select(band, index);
}

void TReportDesigner::MoveSelected(double dx, double dy)
{
    changeObject(QStringLiteral("移动"), [&](TReportObject& o) { o.rect.translate(dx, dy); });
}

void TReportDesigner::ResizeSelected(double dw, double dh)
{
    changeObject(QStringLiteral("改变大小"), [&](TReportObject& o) {
        // Width and height are clamped at zero.
        o.rect.setSize(QSizeF(qMax(0.0, o.rect.width() + dw), qMax(0.0, o.rect.height() + dh)));
    });
}

void TReportDesigner::SetBandHeight(int band, double height)
{
    if (band < 0 || band >= int(m_tpl.bands.size()))
        return;
    // A negative height is clamped to 0 before KeepWithinDesignerLimits runs in Edit.
    Edit(QStringLiteral("带区高度"), [&](TReportTemplate& t) { t.bands[size_t(band)].height = qMax(0.0, height); });
}

void TReportDesigner::ApplyPageSetup(const TPageSetup& setup)
{
    Edit(QStringLiteral("页面设置"), [&](TReportTemplate& t) { t.page = setup; });
}

bool TReportDesigner::Save()
{
    QString path = m_report.FileName();
    if (path.isEmpty()) {
        path = Dialogs().SaveFileName(QStringLiteral("保存模板"), ProgramFolder() + QStringLiteral("report"),
                                      QStringLiteral("报表模板 (*.rpt)"));
        if (path.isEmpty())
            return false;
        // Given the same ".rpt" suffix that LoadFromFile adds, so the saved template can be loaded
        // under the name shown.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".rpt");
    }
    // When writing fails, the report gets its earlier template back, so the design reaches it only
    // once saved.
    const TReportTemplate held = m_report.Template();
    m_report.SetTemplate(m_tpl);
    if (!m_report.SaveToFile(path)) {
        m_report.SetTemplate(held);
        Dialogs().Inform(QStringLiteral("错误"), QStringLiteral("模板保存失败：%1").arg(path), TMessageIcon::Error);
        return false;
    }
    // Marks the saved state, so reject() asks again only after further edits.
    m_undo.setClean();
    return true;
}

void TReportDesigner::ShowPreview()
{
    // A preview of the design is never the entry page's bill: printing it only prints, whatever
    // BatchPrintFlag says, so it gets the printer but not the print step that saves that bill.
    TReport preview;
    preview.SetTemplate(m_tpl);
    // PrepareReport uses this file name's folder, so pictures resolve exactly as on the design
    // canvas.
    preview.SetFileName(m_report.FileName());
    preview.SetDatasets(m_report.Datasets());
    preview.PrinterInstalled = m_report.PrinterInstalled;
    preview.AskPrintOptions = m_report.AskPrintOptions;
    preview.ShowReport(this);
}

void TReportDesigner::keyPressEvent(QKeyEvent* event)
{
    // Shift with an arrow resizes and a plain arrow moves, each by one snap step of 0.5 mm, as a
    // separate undo step per key press.
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    const double step = kSnap;
    auto nudge = [&](double dx, double dy) { resize ? ResizeSelected(dx, dy) : MoveSelected(dx, dy); };
    switch (event->key()) {
    case Qt::Key_Left:
        nudge(-step, 0);
        break;
    case Qt::Key_Right:
        nudge(step, 0);
        break;
    case Qt::Key_Up:
        nudge(0, -step);
        break;
    case Qt::Key_Down:
        nudge(0, step);
        break;
    default:
        // Other keys, Escape among them, keep the dialog's usual handling.
        QDialog::keyPressEvent(event);
    }
}

void TReportDesigner::reject()
{
    // Asks only when the undo stack is not at its saved state. The dialog closes whether Save
    // succeeds, fails or is cancelled.
    if (!m_undo.isClean() && Dialogs().Ask(QStringLiteral("询问"), QStringLiteral("模板已修改，是否保存？")))
        Save();
    QDialog::reject();
}

} // namespace lanhe::report
