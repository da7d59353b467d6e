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

// Another program (a child process) reading a database file in a transaction: from its
// construction until Release it holds a read lock, so no one can write the file meanwhile.
class ReadLockProgram
{
public:
    explicit ReadLockProgram(const QString& database);
    ~ReadLockProgram();
    ReadLockProgram(const ReadLockProgram&) = delete;
    ReadLockProgram& operator=(const ReadLockProgram&) = delete;

    void Release();

private:
    QProcess m_process;
};
