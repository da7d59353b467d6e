#include "data/LockWait.h"

#include "data/dbware.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <iterator>
#include <thread>

#include <sqlite3.h>

namespace {

// Pauses between looks at the lock, in milliseconds, as SQLite's own busy handler takes them:
// short at first, so that another counter's save of a few milliseconds holds this one up no
// longer than it lasts, then a tenth of a second.
constexpr int LockLookPausesMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

// A wait shows once it has lasted this long: the short waits behind another counter's save, many
// a minute in a busy office, pass without the cursor flickering.
constexpr std::chrono::milliseconds ShowWaitAfter{200};

TLockWait::THook& Hook()
{
    static TLockWait::THook hook;
    return hook;
}

} // namespace

TLockWait& TLockWait::Current()
{
    static TLockWait wait;
    return wait;
}

void TLockWait::SetHook(THook hook) { Hook() = std::move(hook); }

void TLockWait::Install(sqlite3* connection) { sqlite3_busy_handler(connection, &TLockWait::OnBusy, &Current()); }

int TLockWait::OnBusy(void* self, int tries) { return static_cast<TLockWait*>(self)->Wait(tries) ? 1 : 0; }

bool TLockWait::Wait(int tries)
{
    const Clock::time_point now = Clock::now();
    if (m_state == State::GivenUp)
        return false;
    if (m_state == State::Idle) {
        m_state = State::Waiting;
        m_start = now;
        m_deadline = now + std::chrono::milliseconds(Tdbhouse::BusyTimeoutMs());
        // Back in the event loop the action is over, whatever ran its statements.
        if (!m_endPosted && QCoreApplication::instance()) {
            m_endPosted = true;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { EndAtEventLoop(); }, Qt::QueuedConnection);
        }
    }
    if (now >= m_deadline) {
        Show(false);
        m_state = State::GivenUp;
        return false;
    }
    if (!m_shown && now - m_start >= ShowWaitAfter)
        Show(true);
    const size_t look = std::min(size_t(std::max(tries, 0)), std::size(LockLookPausesMs) - 1);
    const Clock::duration pause = std::chrono::milliseconds(LockLookPausesMs[look]);
    std::this_thread::sleep_for(std::min(pause, m_deadline - now));
    return true;
}

void TLockWait::Show(bool waiting)
{
    if (m_shown == waiting)
        return;
    m_shown = waiting;
    // Called from inside SQLite: nothing may be thrown through it.
    try {
        if (Hook())
            Hook()(waiting);
    } catch (...) {
    }
}

void TLockWait::End()
{
    Show(false);
    m_state = State::Idle;
}

void TLockWait::EndAtEventLoop()
{
    m_endPosted = false;
    if (m_state != State::Idle)
        End();
}
