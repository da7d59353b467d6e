/*
 * Shows a field's lookup button only while the field or the button has the focus, by filtering the
 * focus events of both. The filter is a child of the field and goes with it.
 */
#include "common/widgets/LookupButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>

namespace lanhe {

TLookupButton::TLookupButton(QWidget& field, QAbstractButton& button)
    : QObject(&field), m_field(field), m_button(button)
{
    m_button.setVisible(false);
    m_field.installEventFilter(this);
    m_button.installEventFilter(this);
}

bool TLookupButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == &m_field) {
        m_button.setVisible(true);
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<const QFocusEvent&>(*event).reason();
        // When the focus leaves for another window or a popup, the button keeps its state, so the
        // operator finds it unchanged on return.
        const bool leftWindow = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        // The check comes after the focus has moved, so when the field loses the focus to the
        // button, the button stays visible.
        if (!leftWindow && (watched == &m_button || QApplication::focusWidget() != &m_button))
            m_button.setVisible(false);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lanhe
