/*
 * Starts the LANHE_DBWRITER helper as a child process and talks to it over its standard streams.
 * Each constructor blocks until the child reports that it is writing or holding a lock. Finish and
 * Release wait for the child to end.
 */
#include "WritingProgram.h"

WritingProgram::WritingProgram(const QString& database, int milliseconds)
{
    m_process.start(QStringLiteral(LANHE_DBWRITER), {database, QString::number(milliseconds)});
    // The helper prints "writing" only after its first commit, so by the time this returns, one
    // transaction is stored. The wait is 30 seconds at most.
    if (!m_process.waitForReadyRead(30000) || m_process.readLine().trimmed() != "writing")
        qFatal("the writing program did not start");
}

WritingProgram::~WritingProgram() { Finish(); }

int WritingProgram::Finish()
{
    m_process.waitForFinished(60000);
    // The helper's last output line is its commit count, and toInt yields 0 when no number was
    // printed.
    return m_process.readAllStandardOutput().trimmed().toInt();
}

ReadLockProgram::ReadLockProgram(const QString& database)
{
    m_process.start(QStringLiteral(LANHE_DBWRITER), {database, QStringLiteral("hold")});
    if (!m_process.waitForReadyRead(30000) || m_process.readLine().trimmed() != "holding")
        qFatal("the reading program did not start");
}

ReadLockProgram::~ReadLockProgram() { Release(); }

void ReadLockProgram::Release()
{
    // This early return makes the destructor's call do nothing after an explicit Release.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing the child's input ends its wait for a line, so it rolls back, releases the read lock
    // and exits.
    m_process.closeWriteChannel();
    m_process.waitForFinished(30000);
}
