#pragma once
#include "common/Dialogs.h"

#include <QObject>
#include <exception>
#include <utility>

namespace lanhe {

// Runs one user action. An error it does not catch itself (a failed statement, a failed
// conversion) ends only that action and is shown in the plain message box with the error icon;
// the window lives on.
template <class Action>
void RunGuarded(Action&& action) noexcept
{
    try {
        std::forward<Action>(action)();
    } catch (const std::exception& e) {
        Dialogs().ShowMessage(QString::fromUtf8(e.what()), TMessageIcon::Error);
    } catch (...) {
        Dialogs().ShowMessage(QStringLiteral("Unknown error"), TMessageIcon::Error);
    }
}

// Connects a signal (a button's clicked, a list's change) to a handler that runs guarded.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler](auto&&...) { RunGuarded(handler); });
}

} // namespace lanhe
