/*
 * Opens a second SQLite connection to a database file under a unique connection name, runs
 * statements on it and stops the test program on any failure. HoldReadLock and Release bracket a
 * read transaction with BEGIN and ROLLBACK. DamageDatabaseFile overwrites one stretch of the file
 * in place.
 */
#include "OtherConnection.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

OtherConnection::OtherConnection(const QString& path)
    : m_name(QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(path));
}

OtherConnection::~OtherConnection()
{
    // Passing false fetches the connection without reopening it; it is closed before its name is
    // removed.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

void OtherConnection::Exec(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QVariant OtherConnection::Value(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

void OtherConnection::HoldReadLock()
{
    Exec(QStringLiteral("BEGIN"));
    // A deferred SQLite transaction takes its shared lock only at its first read, so this count is
    // what actually holds the lock.
    Value(QStringLiteral("select count(*) from x_dfdjb"));
}

void OtherConnection::Release() { Exec(QStringLiteral("ROLLBACK")); }

void DamageDatabaseFile(const QString& path)
{
    QFile file(path);
    // Overwrites the fourth 4096-byte block, starting at byte 12288, with 0xab bytes.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(3 * 4096) || file.write(QByteArray(4096, '\xab')) != 4096)
        qFatal("cannot damage %s", qPrintable(path));
}
