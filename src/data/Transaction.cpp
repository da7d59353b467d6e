#include "data/Transaction.h"

#include "data/dbware.h"

namespace {

int& TransactionDepth()
{
    static int depth = 0;
    return depth;
}

// Transactions begin and end through the statement cache, as every statement runs.
void RunStatement(const QString& sql)
{
    static TQuery control(QStringLiteral("transaction"));
    control.SetSql(sql);
    control.ExecSQL();
}

QString SavepointName(int level) { return QStringLiteral("lanhe_%1").arg(level); }

// Ends the outermost transaction without storing anything. SQLite may have ended it already
// (some errors roll back by themselves); a connection that cannot leave it is closed, since
// every later write on it would land in a transaction that is never stored.
// Returns the reason when it had to close the connection.
std::string RollBackOutermost()
{
    std::string failure;
    try {
        if (dbhouse->InTransaction())
            RunStatement(QStringLiteral("ROLLBACK"));
    } catch (const TDbError& e) {
        failure = e.what();
    }
    if (dbhouse->InTransaction()) {
        dbhouse->CloseConnection();
        return "数据库连接无法结束事务，已关闭，请重新启动程序：" + failure;
    }
    return {};
}

} // namespace

TTransaction::TTransaction(TWrites writes)
    : m_level(TransactionDepth() + 1)
{
    // BEGIN also refuses to start inside a transaction left open by anyone else.
    const QString begin = writes == TWrites::StoredTables ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    RunStatement(m_level == 1 ? begin : QStringLiteral("SAVEPOINT ") + SavepointName(m_level));
    TransactionDepth() = m_level;
}

TTransaction::~TTransaction()
{
    if (m_done)
        return;
    TransactionDepth() = m_level - 1;
    if (m_level == 1) {
        RollBackOutermost();
        return;
    }
    try {
        RunStatement(QStringLiteral("ROLLBACK TO ") + SavepointName(m_level));
        RunStatement(QStringLiteral("RELEASE ") + SavepointName(m_level));
    } catch (const TDbError&) {
    }
}

void TTransaction::Commit()
{
    if (m_level > 1) {
        RunStatement(QStringLiteral("RELEASE ") + SavepointName(m_level));
        m_done = true;
        TransactionDepth() = m_level - 1;
        return;
    }
    try {
        RunStatement(QStringLiteral("COMMIT"));
    } catch (const TDbError& e) {
        m_done = true;
        TransactionDepth() = 0;
        const std::string closed = RollBackOutermost();
        throw TDbError(closed.empty() ? std::string(e.what()) : closed);
    }
    m_done = true;
    TransactionDepth() = 0;
}
