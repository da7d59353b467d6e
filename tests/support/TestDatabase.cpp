/*
 * Rebuilds the database file under dbhouse for each test and tears the connection down after.
 * ShortLockWait shortens the busy timeout for its lifetime.
 */
#include "TestDatabase.h"

#include "data/Schema.h"
#include "data/dbware.h"

#include <QFile>

TestDatabase::TestDatabase()
{
    // m_created is set only when this object made dbhouse, so the destructor deletes nothing it
    // did not create.
    if (!dbhouse) {
        m_created = new Tdbhouse;
        dbhouse = m_created;
    }
    // The connection is closed before the file is removed and recreated, so no open handle refers
    // to the old file.
    dbhouse->CloseConnection();
    QFile::remove(path());
    lanhe::CreateDatabaseIfMissing(path());
    if (!dbhouse->OpenDatabaseConnection())
        throw TDbError(QStringLiteral("Cannot open %1").arg(path()).toStdString());
}

TestDatabase::~TestDatabase()
{
    if (dbhouse)
        dbhouse->CloseConnection();
    delete m_created;
}

QString TestDatabase::path() const { return dbhouse->DatabasePath(); }

ShortLockWait::ShortLockWait()
    : m_usual(Tdbhouse::BusyTimeoutMs())
{
    // The usual timeout is saved in the initializer before it is set to 250 ms, and the destructor
    // puts it back.
    Tdbhouse::SetBusyTimeoutMs(250);
}

ShortLockWait::~ShortLockWait() { Tdbhouse::SetBusyTimeoutMs(m_usual); }
