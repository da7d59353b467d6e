#pragma once
#include <QString>
#include <QVariant>

// A connection of another program to a database file: it holds a read lock across the
// program's commit, or tells what really is in the file. Statements that fail stop the test.
class OtherConnection
{
public:
    explicit OtherConnection(const QString& path);
    ~OtherConnection();
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    void Exec(const QString& sql);
    QVariant Value(const QString& sql);      // first column of the first row
    // Begins a read transaction and reads, so the file stays locked for writers until Release.
    void HoldReadLock();
    void Release();

private:
    QString m_name;
};

// Damage as a failing disk leaves it: one page of the tables in the middle of the file
// overwritten; the file still opens, quick_check finds it.
void DamageDatabaseFile(const QString& path);
