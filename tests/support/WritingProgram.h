#pragma once
#include <QProcess>
#include <QString>

// Another program (a child process) writing into a database file for a while: the constructor
// returns once its first write is stored, Finish waits for its end.
class WritingProgram
{
public:
    WritingProgram(const QString& database, int milliseconds);
    ~WritingProgram();
    WritingProgram(const WritingProgram&) = delete;
    WritingProgram& operator=(const WritingProgram&) = delete;

    bool Running() const { return m_process.state() == QProcess::Running; }
    int Finish();   // the number of transactions it stored

private:
    QProcess m_process;
};
