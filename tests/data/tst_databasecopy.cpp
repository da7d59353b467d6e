// Snapshots of the database: a copy that fails leaves nothing of its own behind, and the copies
// left behind by an instance stopped mid-copy are found by a later start.
#include "OtherConnection.h"
#include "SmallDisk.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "data/DatabaseCopy.h"
#include "data/dbware.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>


namespace {

QByteArray Digest(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// Remarks of about `kilobytes` in all, so the database file grows to that size.
void GrowDatabase(const QString& path, int kilobytes)
{
    OtherConnection(path).Exec(QStringLiteral("insert into x_kxlbb (kxlb) with recursive n(i) as (select 1 union all "
                                              "select i + 1 from n where i < %1) select hex(randomblob(512)) from n")
                                   .arg(kilobytes));
}

} // namespace

class TestDatabaseCopy : public QObject
{
    Q_OBJECT
private slots:
    void removesOnlyOwnStaleCopies_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("hoursOld");
        QTest::addColumn<bool>("removed");
        QTest::newRow("restore copy, a day and more") << "qmkDemo.db.a1B2c3" << 25 << true;
        QTest::newRow("restore copy, younger than a day") << "qmkDemo.db.a1B2c3" << 23 << false;
        QTest::newRow("exit copy under way") << "2024031514qmkdemo.db.Zz09xy" << 48 << true;
        QTest::newRow("journal of a copy") << "qmkDemo.db.a1B2c3-journal" << 48 << true;
        QTest::newRow("the database") << "qmkDemo.db" << 48 << false;
        QTest::newRow("the database's journal") << "qmkDemo.db-journal" << 48 << false;
        QTest::newRow("an exit copy") << "2024031514qmkdemo.db" << 48 << false;
        QTest::newRow("another program's file") << "notes.db.a1B2c3" << 48 << false;
        QTest::newRow("other ending") << "qmkDemo.db.abc" << 48 << false;
    }

    void removesOnlyOwnStaleCopies()
    {
        QFETCH(QString, name);
        QFETCH(int, hoursOld);
        QFETCH(bool, removed);
        TestFolder folder;
        const QDateTime now = QDateTime::currentDateTime();
        QFile file(folder.file(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("x") == 1 && file.flush());
        QVERIFY(file.setFileTime(now.addSecs(-3600 * hoursOld), QFileDevice::FileModificationTime));
        file.close();
        lanhe::RemoveStaleCopies({QString(), folder.path()}, now);
        QCOMPARE(QFile::exists(folder.file(name)), !removed);
    }

    // A backup onto a disk that fills up part-way, with more or less room left by the other files
    // on it: the earlier copy stays as it was, and neither the unfinished copy nor its journal is
    // left beside it.
    void copyOntoAFullDiskLeavesNothing_data()
    {
        QTest::addColumn<int>("roomKb");
        QTest::newRow("no room") << 0;
        QTest::newRow("room for a journal") << 64;
        QTest::newRow("room for part of the copy") << 512;
    }

    void copyOntoAFullDiskLeavesNothing()
    {
        QFETCH(int, roomKb);
        TestFolder folder;
        TestDatabase db;
        dbhouse->CloseConnection();
        const QString disk = folder.file(QStringLiteral("stick"));
        SmallDisk small(disk, "1m");
        if (!small.mounted())
            QSKIP(qPrintable(QStringLiteral("a small filesystem cannot be mounted here (%1); the full disk is not tried").arg(small.error)));
        const QString copy = disk + QStringLiteral("/qmkDemo.db");
        QVERIFY(lanhe::SnapshotDatabase(db.path(), copy));
        const QByteArray earlier = Digest(copy);
        small.FillLeaving(qint64(roomKb) * 1024);
        GrowDatabase(db.path(), 1500);
        QVERIFY(!lanhe::SnapshotDatabase(db.path(), copy));
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList{"other files", "qmkDemo.db"}));
        QCOMPARE(Digest(copy), earlier);
        QCOMPARE(OtherConnection(copy).Value("PRAGMA quick_check").toString(), QStringLiteral("ok"));
    }

    // A copy cut off in a backup folder chosen anywhere is removed by a start a day later, though
    // that folder is neither the program's nor the exit copy's.
    void staleCopyInAChosenFolderFound()
    {
        TestFolder folder;
        TestDatabase db;
        const QString chosen = folder.file(QStringLiteral("elsewhere/backups"));
        QDir().mkpath(chosen);
        QVERIFY(lanhe::SnapshotDatabase(db.path(), chosen + QStringLiteral("/qmkDemo.db")));
        QVERIFY(lanhe::SnapshotDatabase(db.path(), chosen + QStringLiteral("/qmkDemo.db")));
        QCOMPARE(lanhe::CopyFolders(), QStringList{QDir(chosen).absolutePath()});
        const QString cutOff = chosen + QStringLiteral("/qmkDemo.db.Ab12Cd");
        QVERIFY(QFile::copy(db.path(), cutOff));
        const QDateTime now = QDateTime::currentDateTime();
        QFile file(cutOff);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(now.addDays(-2), QFileDevice::FileModificationTime));
        file.close();
        lanhe::RemoveStaleCopies(lanhe::CopyFolders(), now);
        QCOMPARE(QDir(chosen).entryList(QDir::Files), QStringList{"qmkDemo.db"});
    }
};

QTEST_GUILESS_MAIN(TestDatabaseCopy)
#include "tst_databasecopy.moc"
