#pragma once
#include <QString>

class Tdbhouse;

// A fresh database for one test: creates qmkDemo.db with the schema and the administrator
// (password "1" unless a lanhe.conf in the folder says otherwise) in the program folder,
// replacing any file there, and opens `dbhouse` on it, creating `dbhouse` when there is none.
// Point the program folder at a TestFolder first:
//
//     TestFolder folder;
//     TestDatabase db;
//     dbhouse->qcx.SetSql("select * from zgxxb ");
//
// When it goes, it closes the connection and deletes the `dbhouse` it created.
// Throws TDbError when the database cannot be made or opened.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    QString path() const;   // the database file

private:
    Tdbhouse* m_created = nullptr;
};

// While it lives, the program waits only a moment for another program's lock (connections
// opened meanwhile), so a test that holds a lock on purpose need not wait ten seconds.
class ShortLockWait
{
public:
    ShortLockWait();
    ~ShortLockWait();
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;

private:
    int m_usual;
};
