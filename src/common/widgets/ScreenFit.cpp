/*
 * Keeps windows inside the available area of a screen. FitOnScreen takes the visible owner's
 * screen, or else the window's own or the primary one, and shrinks the window to the room left
 * once the window frame is taken off. When a dialog's least size still does not fit,
 * ScrollContents first moves its layout into a scroll area. The framed window is then centred on
 * the owner or the screen and pushed back inside the area. TDialogScreenFit watches every Show
 * event of the application and fits each top-level dialog.
 */
#include "common/widgets/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>

namespace lanhe {
namespace {

// This object name marks the contents widget, so a second call finds it and leaves the widget as
// it is.
const char* const ContentsName = "screenFitContents";

// The window frame the desktop draws around a window: known once the window has been shown;
// before that the owner's frame stands in for it.
QMargins frameOf(const QWidget* window, const QWidget* owner)
{
    // The window's own frame comes first; a null margin means the frame is not known yet, so the
    // owner's is tried next.
    for (const QWidget* w : {window, owner}) {
        if (w && w->windowHandle()) {
            const QMargins m = w->windowHandle()->frameMargins();
            if (!m.isNull())
                return m;
        }
    }
    return {};
}

QScreen* screenOf(const QWidget* window, const QWidget* owner)
{
    if (owner && owner->isVisible() && owner->screen())
        return owner->screen();
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

} // namespace

void ScrollContents(QWidget* widget)
{
    QLayout* layout = widget->layout();
    if (!layout || widget->findChild<QWidget*>(QLatin1String(ContentsName), Qt::FindDirectChildrenOnly))
        return;
    auto* area = new QScrollArea(widget);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QLatin1String(ContentsName));
    // Takes the layout off the widget; the controls it holds move with it.
    contents->setLayout(layout);
    area->setWidget(contents);
    auto* outer = new QVBoxLayout(widget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
}

void FitOnScreen(QWidget* window, const QWidget* owner)
{
    const QScreen* screen = screenOf(window, owner);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameOf(window, owner);
    // For example, an area of 1920x1040 with a frame of 8, 31, 8 and 8 leaves room for 1904x1001.
    const QSize room = available.size().shrunkBy(frame);
    window->ensurePolished();
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QSize wanted = window->size().expandedTo(least);
    // A main window's pages scroll of their own; a dialog gets its scroll area here.
    if ((least.width() > room.width() || least.height() > room.height()) && qobject_cast<QDialog*>(window)) {
        ScrollContents(window);
        // Lowers the minimum to the room, so that the resize below can go under it; a smaller
        // minimum stays.
        window->setMinimumSize(window->minimumSize().boundedTo(room));
    }
    window->resize(wanted.boundedTo(room));

    QRect outer(QPoint(), window->size().grownBy(frame));
    outer.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : available.center());
    // QRect's right edge is left + width - 1. With an area spanning 0..1919 and a width of 800,
    // the left edge is held within 0..1120.
    outer.moveLeft(qBound(available.left(), outer.left(), available.right() + 1 - outer.width()));
    outer.moveTop(qBound(available.top(), outer.top(), available.bottom() + 1 - outer.height()));
    window->move(outer.topLeft());
}

TDialogScreenFit::TDialogScreenFit(QWidget* mainWindow) : QObject(mainWindow), m_main(mainWindow)
{
    qApp->installEventFilter(this);
}

TDialogScreenFit::~TDialogScreenFit() { qApp->removeEventFilter(this); }

bool TDialogScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow()) {
            // The dialog's own top-level window is used when it is visible; otherwise the main
            // window is used.
            const QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            FitOnScreen(dialog, parent && parent->isVisible() ? parent : m_main);
        }
    }
    // Returning false lets every event, the Show included, go on to its target unchanged.
    return false;
}

} // namespace lanhe
