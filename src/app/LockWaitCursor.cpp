/*
 * Pushes the wait cursor on true and pops it on false, so calls must come in pairs.
 */
#include "app/LockWaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace lanhe {

void ShowLockWaitCursor(bool waiting)
{
    if (waiting)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace lanhe
