/*
 * Watches the window's events until its first paint, then stops watching, queues `then` and
 * deletes itself after running it.
 */
#include "app/AfterFirstPaint.h"

#include "common/widgets/Guarded.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace lanhe {

TAfterFirstPaint::TAfterFirstPaint(QWidget& window, std::function<void()> then)
    : QObject(&window), m_then(std::move(then))
{
    window.installEventFilter(this);
}

bool TAfterFirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // A zero-delay timer lets the paint finish before `then` runs.
        QTimer::singleShot(0, this, [this] {
            RunGuarded(m_then);
            deleteLater();
        });
    }
    return false;
}

} // namespace lanhe
