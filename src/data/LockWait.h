#pragma once
#include <chrono>
#include <functional>

struct sqlite3;

// The wait of democnn for another counter's lock. SQLite asks it, statement by statement, whether
// to look at the lock once more; it keeps one deadline for all the statements of an action, so an
// action whose statements all find the file locked waits the busy timeout once and then fails,
// instead of waiting once per statement. The wait ends when a statement gets through (the other
// counter let go: a later wait is a new one) or, once given up, when the program is back in its
// event loop (the next action may wait again).
class TLockWait
{
public:
    using THook = std::function<void(bool waiting)>;

    // Told true when a wait has gone on long enough to show, false when that wait ends. It runs
    // inside SQLite's call: it may change the cursor, but must run no event loop (a timer's action
    // could run statements on the waiting connection).
    static void SetHook(THook hook);

    // Becomes the connection's busy handler.
    static void Install(sqlite3* connection);
    // A statement of the connection got through: the wait, if any, is over.
    static void Passed()
    {
        if (Current().m_state != State::Idle)
            Current().End();
    }

private:
    using Clock = std::chrono::steady_clock;
    enum class State { Idle, Waiting, GivenUp };

    State m_state = State::Idle;
    bool m_shown = false;
    bool m_endPosted = false;
    Clock::time_point m_start;
    Clock::time_point m_deadline;

    static TLockWait& Current();
    static int OnBusy(void* self, int tries);
    bool Wait(int tries);
    void Show(bool waiting);
    void End();
    void EndAtEventLoop();
};
