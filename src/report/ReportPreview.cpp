/*
 * Shows a TReport's prepared pages in a dialog, with toolbar commands for opening and saving
 * prepared reports, paging, zoom, search, page setup, picture export and printing.
 * TPreviewPageView is a passive widget whose fields refresh() sets: report, page, scale and found
 * item. It paints the page on a grey desk with a shadow and a translucent overlay on the found
 * item. Every change of page, zoom, search, setup, loaded file, print or size ends in refresh(),
 * which recomputes the scale, resizes the view and sets the page box with its signals blocked.
 */
#include "report/ReportPreview.h"

#include "common/Dialogs.h"
#include "common/widgets/Guarded.h"
#include "report/Report.h"
#include "report/ReportPageSetup.h"
#include "report/ReportPainter.h"
#include "settings/ProgramFolder.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace lanhe::report {

// Paints the current page of the prepared report on a grey desk.
class TPreviewPageView : public QWidget
{
public:
    explicit TPreviewPageView(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

    // This pointer does not own the pages; refresh() sets it again on every call.
    const TPreparedReport* report = nullptr;
    int page = 0;
    double scale = 1;
    // Holds the index into the shown page's items to overlay, or -1 for none.
    int foundItem = -1;
    // The grey margin around the paper, in pixels, on each side.
    static constexpr int kDesk = 12;

    QSize pagePixels() const
    {
        const double px = ScreenPxPerMm() * scale;
        return report ? QSize(qRound(report->pageWidth() * px), qRound(report->pageHeight() * px)) : QSize();
    }

    void updateSize() { resize(pagePixels() + QSize(2 * kDesk, 2 * kDesk)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        if (!report || report->pageCount() == 0)
            return;
        const QRect paper(QPoint(kDesk, kDesk), pagePixels());
        p.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
        p.fillRect(paper, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Moves the origin to the paper's corner, so PaintPage's mm coordinates times px land on
        // the paper.
        p.translate(paper.topLeft());
        const double px = ScreenPxPerMm() * scale;
        PaintPage(p, *report, page, px, PaintTarget::Screen);
        const auto& items = report->Page(page).items;
        if (foundItem >= 0 && foundItem < int(items.size())) {
            const TPageItem& item = items[size_t(foundItem)];
            // The overlay covers the object's box: the item's origin and the object's size in mm,
            // times px.
            const QRectF r(item.origin * px, item.object->rect.size() * px);
            p.fillRect(r, QColor(0, 120, 215, 70));
        }
    }
};

TReportPreview::TReportPreview(TReport& report, QWidget* parent) : QDialog(parent), m_report(report)
{
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 760);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);

    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_zoom->addItems({QStringLiteral("整页"), QStringLiteral("页宽"), QStringLiteral("50%"), QStringLiteral("75%"),
                      QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    bar->addWidget(m_zoom);
    // Every command of the toolbar runs guarded: the print step saves the entry page's bill and
    // draws the next bill number, and laying pages out reads the print tables.
    lanhe::ConnectGuarded(m_zoom, &QComboBox::activated, this, [this] { zoomChosen(m_zoom->currentIndex()); });
    bar->addSeparator();

    // Adds an action with an object name and a guarded connection, and returns it so the caller
    // can keep it or give it a shortcut.
    auto addAction = [&](const char* name, const QString& caption, auto slot) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QLatin1String(name));
        lanhe::ConnectGuarded(a, &QAction::triggered, this, slot);
        return a;
    };
    addAction("load", QStringLiteral("打开"), [this] { loadClicked(); });
    addAction("save", QStringLiteral("保存"), [this] { saveClicked(); });
    bar->addSeparator();
    addAction("firstPage", QStringLiteral("首页"), [this] { GoToPage(0); });
    addAction("priorPage", QStringLiteral("上页"), [this] { GoToPage(m_page - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("pageNumber"));
    bar->addWidget(m_pageBox);
    m_pageLabel = new QLabel(bar);
    bar->addWidget(m_pageLabel);
    // The box is 1-based; refresh() blocks its signals when setting it, so only the operator's
    // edits turn pages here.
    lanhe::ConnectGuarded(m_pageBox, &QSpinBox::valueChanged, this, [this] { GoToPage(m_pageBox->value() - 1); });
    addAction("nextPage", QStringLiteral("下页"), [this] { GoToPage(m_page + 1); });
    addAction("lastPage", QStringLiteral("末页"), [this] { GoToPage(PageCount() - 1); });
    bar->addSeparator();
    m_find = new QLineEdit(bar);
    m_find->setObjectName(QStringLiteral("findText"));
    m_find->setPlaceholderText(QStringLiteral("查找内容"));
    m_find->setMaximumWidth(160);
    bar->addWidget(m_find);
    addAction("find", QStringLiteral("查找"), [this] { findClicked(); });
    lanhe::ConnectGuarded(m_find, &QLineEdit::returnPressed, this, [this] { findClicked(); });
    bar->addSeparator();
    m_pageSetup = addAction("pageSetup", QStringLiteral("页面设置"), [this] { pageSetupClicked(); });
    addAction("export", QStringLiteral("导出"), [this] { exportClicked(); });
    addAction("print", QStringLiteral("打印"), [this] { PrintCommand(); })->setShortcut(QKeySequence::Print);
    addAction("exit", QStringLiteral("退出"), [this] { reject(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new TPreviewPageView(m_scroll);
    m_view->report = &m_report.Prepared();
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);
    refresh();
}

int TReportPreview::PageCount() const { return m_report.Prepared().pageCount(); }

double TReportPreview::Scale() const
{
    const TPreparedReport& r = m_report.Prepared();
    // The page's own scroll bar must not push the fitted page into a horizontal one.
    const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Takes off the desk margins on both sides, a vertical scroll bar's width and 4 more pixels.
    // With a 1000-pixel area and a 16-pixel bar this leaves 956, so an A4 page fits its width at
    // about 1.20.
    const QSize area = m_scroll->size() - QSize(2 * TPreviewPageView::kDesk + bar + 4, 2 * TPreviewPageView::kDesk + 4);
    const double px = ScreenPxPerMm();
    const double fitWidth = area.width() / (r.pageWidth() * px);
    switch (m_zoomMode) {
    case ZoomMode::FitWidth:
        // The floor of 0.05 keeps the page positive in a tiny window.
        return qMax(0.05, fitWidth);
    case ZoomMode::WholePage:
        return qMax(0.05, qMin(fitWidth, area.height() / (r.pageHeight() * px)));
    case ZoomMode::Percent:
        break;
    }
    return m_percent / 100.0;
}

void TReportPreview::SetZoom(ZoomMode mode, int percent)
{
    m_zoomMode = mode;
    // The percentage is clamped to 10–800, so 1000 becomes 800. The combo shows the clamped value.
    m_percent = qBound(10, percent, 800);
    const QSignalBlocker block(m_zoom);
    m_zoom->setCurrentText(mode == ZoomMode::WholePage ? QStringLiteral("整页")
                           : mode == ZoomMode::FitWidth ? QStringLiteral("页宽")
                                                        : QStringLiteral("%1%").arg(m_percent));
    refresh();
}

void TReportPreview::zoomChosen(int index)
{
    // Indexes 0 and 1 are the fitted modes; the others are "NN%" items, and chopped drops the
    // sign, so "150%" gives 150.
    if (index == 0)
        SetZoom(ZoomMode::WholePage);
    else if (index == 1)
        SetZoom(ZoomMode::FitWidth);
    else
        SetZoom(ZoomMode::Percent, m_zoom->itemText(index).chopped(1).toInt());
}

void TReportPreview::GoToPage(int page)
{
    // The page is clamped to the existing pages, and is 0 when there are none. Choosing the shown
    // page again does nothing.
    const int target = qBound(0, page, qMax(0, PageCount() - 1));
    if (target == m_page)
        return;
    m_page = target;
    refresh();
}

bool TReportPreview::FindText(const QString& text)
{
    if (text.isEmpty())
        return false;
    const TPreparedReport& report = m_report.Prepared();
    const int pageCount = report.pageCount();
    if (pageCount == 0)
        return false;
    // After a match, the search continues from the next item on the matched page, even when
    // another page is shown now. Otherwise it starts at the shown page's first item.
    int startPage = m_foundPage >= 0 ? m_foundPage : m_page;
    int startItem = m_foundPage >= 0 ? m_foundItem + 1 : 0;
    // One round over every page, starting after the last match and wrapping to the first page.
    for (int step = 0; step <= pageCount; ++step) {
        const int p = (startPage + step) % pageCount;
        const auto& items = report.Page(p).items;
        for (int i = step == 0 ? startItem : 0; i < int(items.size()); ++i)
            if (items[size_t(i)].text.contains(text, Qt::CaseInsensitive)) {
                m_foundPage = p;
                m_foundItem = i;
                m_page = p;
                refresh();
                return true;
            }
    }
    return false;
}

void TReportPreview::findClicked()
{
    if (!FindText(m_find->text()))
        Dialogs().Inform(QStringLiteral("提示"), QStringLiteral("没有找到“%1”。").arg(m_find->text()));
}

void TReportPreview::ApplyPageSetup(const TPageSetup& setup)
{
    // Copies the template, replaces its page setup and prepares the report again. The match
    // indexes are cleared because the items change, and the page is clamped to the new page count.
    TReportTemplate tpl = m_report.Template();
    tpl.page = setup;
    m_report.SetTemplate(tpl);
    m_report.PrepareReport();
    m_foundPage = m_foundItem = -1;
    m_page = qMin(m_page, qMax(0, PageCount() - 1));
    refresh();
}

void TReportPreview::pageSetupClicked()
{
    TPageSetup setup = m_report.Template().page;
    if (TPageSetupDialog::Edit(setup, this))
        ApplyPageSetup(setup);
}

bool TReportPreview::ExportPages(const QString& path)
{
    const TPreparedReport& r = m_report.Prepared();
    if (r.pageCount() == 0 || path.isEmpty())
        return false;
    QFileInfo info(path);
    // Only bmp, jpg and jpeg suffixes are kept; any other path gets ".bmp" added to the whole
    // name, so "out.png" becomes "out.png.bmp".
    QString suffix = info.suffix().toLower();
    QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    if (suffix != u"bmp" && suffix != u"jpg" && suffix != u"jpeg") {
        base = path;
        suffix = QStringLiteral("bmp");
    }
    const QByteArray format = suffix == u"bmp" ? "BMP" : "JPEG";
    for (int p = 0; p < r.pageCount(); ++p) {
        // A single page keeps the name; more pages are numbered from 1, as in "r_1.jpg" and
        // "r_2.jpg".
        const QString file = r.pageCount() == 1 ? base + QLatin1Char('.') + suffix
                                                : QStringLiteral("%1_%2.%3").arg(base).arg(p + 1).arg(suffix);
        // The first failing save stops the export; files already written stay.
        if (!PageImage(r, p, 1).save(file, format.constData()))
            return false;
    }
    return true;
}

void TReportPreview::exportClicked()
{
    const QString path = Dialogs().SaveFileName(QStringLiteral("导出"), ProgramFolder(),
                                                QStringLiteral("BMP 图片 (*.bmp);;JPEG 图片 (*.jpg)"));
    if (!path.isEmpty() && !ExportPages(path))
        Dialogs().Inform(QStringLiteral("错误"), QStringLiteral("导出失败：%1").arg(path), TMessageIcon::Error);
}

namespace {
const QString PreparedFilter = QStringLiteral("已保存的报表 (*.prp)");
}

void TReportPreview::saveClicked()
{
    QString path = Dialogs().SaveFileName(QStringLiteral("保存报表"), ProgramFolder(), PreparedFilter);
    if (path.isEmpty())
        return;
    // ".prp" is added only when the name has no suffix; "a.txt" is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".prp");
    if (!m_report.SavePrepared(path))
        Dialogs().Inform(QStringLiteral("错误"), QStringLiteral("报表保存失败：%1").arg(QDir::toNativeSeparators(path)),
                         TMessageIcon::Error);
}

void TReportPreview::loadClicked()
{
    const QString path = Dialogs().OpenFileName(QStringLiteral("打开报表"), ProgramFolder(), PreparedFilter);
    if (path.isEmpty())
        return;
    if (!m_report.LoadPrepared(path)) {
        Dialogs().Inform(QStringLiteral("错误"),
                         QStringLiteral("无法打开“%1”：它不是保存的报表，或已经损坏。").arg(QDir::toNativeSeparators(path)),
                         TMessageIcon::Error);
        return;
    }
    // A loaded report opens at its first page with the search reset.
    m_page = 0;
    m_foundPage = m_foundItem = -1;
    refresh();
}

bool TReportPreview::PrintCommand()
{
    const bool printed = m_report.PrintFromPreview(m_page, this);
    // refresh() follows whether or not printing succeeded, so the view matches m_report after the
    // print step.
    refresh();
    return printed;
}

void TReportPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Refreshing on resize keeps the fitted zoom modes matched to the scroll area's new size.
    refresh();
}

void TReportPreview::refresh()
{
    // Loaded pages carry no rows to lay out again on other paper.
    m_pageSetup->setEnabled(!m_report.PagesFromFile());
    m_view->report = &m_report.Prepared();
    m_view->page = m_page;
    m_view->scale = Scale();
    // The overlay is shown only when the last match is on the shown page.
    m_view->foundItem = m_foundPage == m_page ? m_foundItem : -1;
    m_view->updateSize();
    m_view->update();
    const QSignalBlocker block(m_pageBox);
    // The range is 0–0 when there are no pages, otherwise 1 to the page count.
    m_pageBox->setRange(PageCount() > 0 ? 1 : 0, PageCount());
    m_pageBox->setValue(m_page + 1);
    m_pageLabel->setText(QStringLiteral(" / %1 ").arg(PageCount()));
}

} // namespace lanhe::report
