#pragma once

// Every user action that writes several statements runs inside one of these: it begins on
// democnn, and rolls back unless Commit() was called before it goes out of scope.
// The outermost one takes the write lock at its start (waiting for other programs' writes), so
// what it reads stays true until it commits; an inner one is a savepoint of the outer.
// A commit that fails rolls the whole transaction back and throws: nothing of it is stored, and
// the connection is out of any transaction again, so the next action stands on its own.
class TTransaction
{
public:
    // What the transaction writes: the stored tables, or only the connection's own print and
    // summary tables (CreateConnectionTables). The second takes no write lock, so a print neither
    // waits for the other counters' saves nor holds them up while it fills its table; it still
    // reads one state of the file throughout.
    enum class TWrites { StoredTables, ConnectionTables };
    // Throws TDbError when no transaction can begin.
    explicit TTransaction(TWrites writes = TWrites::StoredTables);
    ~TTransaction();
    void Commit();                       // throws TDbError
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

private:
    bool m_done = false;
    int m_level = 0;                     // nesting depth: an inner transaction is a savepoint
};
