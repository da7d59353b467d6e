#include "WritingProgram.h"

WritingProgram::WritingProgram(const QString& database, int milliseconds)
{
    m_process.start(QStringLiteral(LANHE_DBWRITER), {database, QString::number(milliseconds)});
    if (!m_process.waitForReadyRead(30000) || m_process.readLine().trimmed() != "writing")
        qFatal("the writing program did not start");
}

WritingProgram::~WritingProgram() { Finish(); }

int WritingProgram::Finish()
{
    m_process.waitForFinished(60000);
    return m_process.readAllStandardOutput().trimmed().toInt();
}
