// Snapshots and restores of the database: a copy that fails leaves nothing of its own behind, the
// copies left behind by an instance stopped mid-copy are found by a later start and nothing else
// is taken with them, and a restored database has this program's shape whatever the backup's.
#include "OtherConnection.h"
#include "SmallDisk.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "data/DatabaseCopy.h"
#include "data/Schema.h"
#include "data/dbware.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <optional>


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

const QDateTime Now = QDateTime::currentDateTime();

// A file of `name` in `folder` last written `hours` ago.
void OldFile(const QString& folder, const QString& name, int hours)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1 || !file.flush()
        || !file.setFileTime(Now.addSecs(-3600 * hours), QFileDevice::FileModificationTime))
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The monthly copies and renamed copies an office keeps beside the database and its copies.
const QStringList OfficeCopies{"qmkDemo.db.202403", "qmkDemo.db.backup", "qmkDemo.db.OLD001",
                               "2024031512qmkdemo.db.keep01", "qmkDemo.db.a1B2c3"};

// The definitions of the tables and indexes of a database, as this program's shape shows in them.
QStringList Definitions(const QString& path)
{
    OtherConnection db(path);
    return db.Value("select group_concat(sql, ';') from (select sql from sqlite_schema where sql is not null "
                    "and name not like 'sqlite_%' order by name)")
        .toString()
        .split(u';');
}

// Whether the file's header asks for a rollback journal (not WAL): bytes 18 and 19 are 1.
bool RollbackJournal(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header[18] == 1 && header[19] == 1;
}

} // namespace

class TestDatabaseCopy : public QObject
{
    Q_OBJECT
private slots:
    void removesOnlyOwnStaleCopies_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");   // file, link (to an office file) or folder
        QTest::addColumn<int>("hoursOld");
        QTest::addColumn<bool>("removed");
        QTest::newRow("restore copy, a day and more") << "~qmkDemo.db.复制中.a1B2c3" << "file" << 25 << true;
        QTest::newRow("restore copy, younger than a day") << "~qmkDemo.db.复制中.a1B2c3" << "file" << 23 << false;
        QTest::newRow("exit copy under way") << "~2024031514qmkdemo.db.复制中.Zz09xy" << "file" << 48 << true;
        QTest::newRow("journal of a copy") << "~qmkDemo.db.复制中.a1B2c3-journal" << "file" << 48 << true;
        QTest::newRow("the database") << "qmkDemo.db" << "file" << 48 << false;
        QTest::newRow("the database's journal") << "qmkDemo.db-journal" << "file" << 48 << false;
        QTest::newRow("an exit copy") << "2024031514qmkdemo.db" << "file" << 48 << false;
        for (const QString& name : OfficeCopies)
            QTest::addRow("office's copy %s", qPrintable(name)) << name << "file" << 48 << false;
        QTest::newRow("another program's file") << "~notes.db.复制中.a1B2c3" << "file" << 48 << false;
        QTest::newRow("other ending") << "~qmkDemo.db.复制中.abc" << "file" << 48 << false;
        QTest::newRow("a link of a copy's name") << "~qmkDemo.db.复制中.a1B2c3" << "link" << 48 << false;
        QTest::newRow("a folder of a copy's name") << "~qmkDemo.db.复制中.a1B2c3" << "folder" << 48 << false;
    }

    void removesOnlyOwnStaleCopies()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(int, hoursOld);
        QFETCH(bool, removed);
        TestFolder folder;
        const QString path = folder.file(name);
        if (kind == u"file") {
            OldFile(folder.path(), name, hoursOld);
        } else if (kind == u"link") {
            OldFile(folder.path(), QStringLiteral("qmkDemo.db.202403"), hoursOld);
            QVERIFY(QFile::link(folder.file(QStringLiteral("qmkDemo.db.202403")), path));
        } else {
            QVERIFY(QDir().mkdir(path));
        }
        lanhe::RemoveStaleCopies({QString(), folder.path()}, Now);
        QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !removed);
        QVERIFY(QFileInfo(folder.file(QStringLiteral("qmkDemo.db.202403"))).exists() || kind != u"link");
    }

    // An exit copy cut off for real: the instance making it is killed while it waits for another
    // counter's write. A day later the start removes what it left, and only that: the office's
    // copies beside it, and a link of the unfinished copy's name, stay.
    void killedCopyRemovedOfficeCopiesKept()
    {
        TestFolder folder;
        TestDatabase db;
        const QString backup = folder.file(QStringLiteral("backup"));
        QVERIFY(QDir().mkdir(backup));
        for (const QString& name : OfficeCopies)
            OldFile(backup, name, 48);
        QVERIFY(QFile::link(backup + QStringLiteral("/qmkDemo.db.202403"), backup + QStringLiteral("/~2024031514qmkdemo.db.复制中.Lnk001")));
        const QStringList office = Entries(backup);

        OtherConnection writer(db.path());
        writer.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
        QProcess copying;
        copying.start(QStringLiteral(LANHE_SNAPSHOT),
                      {folder.path(), db.path(), backup + QStringLiteral("/2024031514qmkdemo.db")});
        QVERIFY(copying.waitForStarted());
        QStringList left;
        QTRY_VERIFY_WITH_TIMEOUT(!(left = QDir(backup).entryList({QStringLiteral("~2024031514qmkdemo.db.复制中.??????")},
                                                                  QDir::Files | QDir::NoSymLinks)).isEmpty(),
                                 8000);
        copying.kill();
        QVERIFY(copying.waitForFinished());
        QCOMPARE(copying.exitStatus(), QProcess::CrashExit);
        writer.Exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(left.size(), 1);
        QCOMPARE(Entries(backup).size(), office.size() + 1);
        QCOMPARE(lanhe::CopyFolders(), (QStringList{QDir::cleanPath(folder.path()), QDir::cleanPath(backup)}));

        // The same day the copy might still be under way in another instance.
        lanhe::RemoveStaleCopies(lanhe::CopyFolders(), Now);
        QVERIFY(Entries(backup).contains(left.front()));
        QFile cutOff(backup + u'/' + left.front());
        QVERIFY(cutOff.open(QIODevice::ReadWrite) && cutOff.setFileTime(Now.addDays(-2), QFileDevice::FileModificationTime));
        cutOff.close();
        lanhe::RemoveStaleCopies(lanhe::CopyFolders(), Now);
        QCOMPARE(Entries(backup), office);
    }

    // Lines of the folder list that the program did not write are not followed: a folder an
    // operator added by hand, and the pieces of a list damaged by hand.
    void handWrittenFolderLinesPassedOver()
    {
        TestFolder folder;
        TestDatabase db;
        const QString home = folder.file(QStringLiteral("home"));
        const QString work = folder.file(QStringLiteral("work"));
        const QString chosen = folder.file(QStringLiteral("chosen"));
        for (const QString& f : {home, work + QStringLiteral("/backup"), chosen})
            QVERIFY(QDir().mkpath(f));
        QVERIFY(lanhe::SnapshotDatabase(db.path(), chosen + QStringLiteral("/qmkDemo.db")));
        QFile list(folder.file(QStringLiteral("lanhe.copies")));
        QVERIFY(list.open(QIODevice::Append));
        list.write(QStringLiteral("/\n%1\nbackup\n%1/../home\n%1\tabc\n\n").arg(home).toUtf8());
        list.close();
        // Files there even of the very name of an unfinished copy.
        for (const QString& f : {home, work + QStringLiteral("/backup")})
            OldFile(f, QStringLiteral("~qmkDemo.db.复制中.Ab12Cd"), 48);
        QCOMPARE(lanhe::CopyFolders(), (QStringList{QDir::cleanPath(folder.path()), QDir::cleanPath(chosen)}));
        QDir::setCurrent(work);
        lanhe::RemoveStaleCopies(lanhe::CopyFolders(), Now);
        QDir::setCurrent(QDir::tempPath());
        QCOMPARE(Entries(home), QStringList{"~qmkDemo.db.复制中.Ab12Cd"});
        QCOMPARE(Entries(work + QStringLiteral("/backup")), QStringList{"~qmkDemo.db.复制中.Ab12Cd"});
    }

    // A folder whose name holds a line break or a tab is listed whole: no piece of its name
    // becomes a folder of its own, and a copy cut off there is still found.
    void folderNameNeverSplits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("line break at the end") << "copies\n";
        QTest::newRow("line break inside") << "a\nb";
        QTest::newRow("carriage return") << "a\rb";
        QTest::newRow("tab") << "a\tb";
        QTest::newRow("percent sign like an escape") << "a%0Ab";
        QTest::newRow("Chinese name") << "备份 三月";
    }

    void folderNameNeverSplits()
    {
        QFETCH(QString, name);
        TestFolder folder;
        TestDatabase db;
        const QString chosen = folder.file(name);
        QVERIFY(QDir().mkpath(chosen));
        QVERIFY(QDir().mkpath(folder.file(QStringLiteral("a"))));
        QVERIFY(lanhe::SnapshotDatabase(db.path(), chosen + QStringLiteral("/qmkDemo.db")));
        QVERIFY(lanhe::SnapshotDatabase(db.path(), chosen + QStringLiteral("/qmkDemo.db")));
        QCOMPARE(lanhe::CopyFolders(), (QStringList{QDir::cleanPath(folder.path()), QDir::cleanPath(chosen)}));
        OldFile(chosen, QStringLiteral("~qmkDemo.db.复制中.Ab12Cd"), 48);
        lanhe::RemoveStaleCopies(lanhe::CopyFolders(), Now);
        QCOMPARE(Entries(chosen), QStringList{"qmkDemo.db"});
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
        QCOMPARE(lanhe::CopyFolders(), (QStringList{QDir::cleanPath(folder.path()), QDir(chosen).absolutePath()}));
        const QString cutOff = chosen + QStringLiteral("/~qmkDemo.db.复制中.Ab12Cd");
        QVERIFY(QFile::copy(db.path(), cutOff));
        QFile file(cutOff);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(Now.addDays(-2), QFileDevice::FileModificationTime));
        file.close();
        lanhe::RemoveStaleCopies(lanhe::CopyFolders(), Now);
        QCOMPARE(QDir(chosen).entryList(QDir::Files), QStringList{"qmkDemo.db"});
    }

    // A database an older version's restore left in WAL mode: its copies are in the program's
    // journal mode and leave no "-wal" or "-shm" file beside them.
    void snapshotOfAWalDatabaseLeavesNoWalFiles()
    {
        TestFolder folder;
        TestDatabase db;
        dbhouse->CloseConnection();
        QCOMPARE(OtherConnection(db.path()).Value("PRAGMA journal_mode=WAL").toString(), QStringLiteral("wal"));
        const QString copies = folder.file(QStringLiteral("copies"));
        QVERIFY(QDir().mkdir(copies));
        QVERIFY(lanhe::SnapshotDatabase(db.path(), copies + QStringLiteral("/qmkDemo.db")));
        QCOMPARE(Entries(copies), QStringList{"qmkDemo.db"});
        QVERIFY(RollbackJournal(copies + QStringLiteral("/qmkDemo.db")));
        QCOMPARE(OtherConnection(copies + QStringLiteral("/qmkDemo.db")).Value("select count(*) from zgxxb").toInt(), 1);
    }

    // Whatever shape the backup's tables and file have, the restored database has this program's
    // tables, keys, indexes and journal mode, with the backup's rows and keys.
    void restoreBringsOwnShape_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("tables without keys (create table as select)") << "keyless";
        QTest::newRow("WAL mode") << "wal";
        QTest::newRow("WAL mode, rows still in the WAL file") << "walfile";
        QTest::newRow("without indexes, with tables and columns of its own") << "extra";
        QTest::newRow("another page size") << "pagesize";
    }

    void restoreBringsOwnShape()
    {
        QFETCH(QString, kind);
        TestFolder folder;
        TestDatabase db;
        const QString fresh = folder.file(QStringLiteral("fresh.db"));
        QVERIFY(lanhe::CreateDatabaseIfMissing(fresh));
        const QString source = folder.file(QStringLiteral("backup.db"));
        QVERIFY(QFile::copy(db.path(), source));
        std::optional<OtherConnection> other(std::in_place, source);
        other->Exec("insert into x_ssqyb (ssqy) values ('东区'), ('西区'), ('南区')");
        other->Exec("delete from x_ssqyb where ssqy = '西区'");
        other->Exec("insert into x_dfdjb (djh, yhbh, nf, yf, zje, sfxz) values ('202403000001', 'A1', 2024, 3, 12.5, 1)");
        if (kind == u"keyless") {
            for (const QString& table : lanhe::TableNames()) {
                other->Exec(QStringLiteral("create table %1_copy as select * from %1").arg(table));
                other->Exec(QStringLiteral("drop table %1").arg(table));
                other->Exec(QStringLiteral("alter table %1_copy rename to %1").arg(table));
            }
        } else if (kind == u"wal" || kind == u"walfile") {
            other->Exec("PRAGMA journal_mode=WAL");
            if (kind == u"walfile") {
                other->Exec("PRAGMA wal_autocheckpoint=0");
                other->Exec("insert into x_ssqyb (ssqy) values ('北区')");
                QVERIFY(QFile::copy(source, folder.file(QStringLiteral("saved.db"))));
                QVERIFY(QFile::copy(source + QStringLiteral("-wal"), folder.file(QStringLiteral("saved.db-wal"))));
            }
        } else if (kind == u"extra") {
            other->Exec("create table notes (body text)");
            other->Exec("alter table x_ssqyb add column note text");
            for (const QString& statement : lanhe::CreateIndexStatements())
                other->Exec(QStringLiteral("drop index %1").arg(statement.section(u' ', 5, 5)));
        } else {
            other->Exec("PRAGMA page_size=1024");
            other->Exec("VACUUM");
        }
        other.reset();
        const QString restoreFrom = kind == u"walfile" ? folder.file(QStringLiteral("saved.db")) : source;
        const QString areas = kind == u"walfile" ? QStringLiteral("1东区,3南区,4北区") : QStringLiteral("1东区,3南区");
        QCOMPARE(lanhe::CheckRestoreSource(restoreFrom), lanhe::TRestoreSource::Fits);
        dbhouse->CloseConnection();
        lanhe::RestoreDatabase(restoreFrom, db.path());
        QCOMPARE(Definitions(db.path()), Definitions(fresh));
        QVERIFY(RollbackJournal(db.path()));
        QCOMPARE(Entries(folder.path()).filter(QStringLiteral("qmkDemo")), QStringList{"qmkDemo.db"});
        OtherConnection restored(db.path());
        QCOMPARE(restored.Value("select group_concat(iid || ssqy) from (select * from x_ssqyb order by iid)").toString(), areas);
        QCOMPARE(restored.Value("select djh || zje || sfxz from x_dfdjb").toString(), QStringLiteral("20240300000112.51"));
        QCOMPARE(restored.Value("PRAGMA quick_check").toString(), QStringLiteral("ok"));
        // A new row gets the next key.
        restored.Exec("insert into x_ssqyb (ssqy) values ('新区')");
        QVERIFY(restored.Value("select iid from x_ssqyb where ssqy = '新区'").toInt() > 3);
    }

    // Rows that a table without the key took without one come after the rows with keys, in the
    // order they were stored.
    void rowsWithoutKeysComeLast()
    {
        TestFolder folder;
        TestDatabase db;
        const QString source = folder.file(QStringLiteral("backup.db"));
        QVERIFY(QFile::copy(db.path(), source));
        {
            OtherConnection other(source);
            other.Exec("insert into x_ssqyb (ssqy) values ('东区'), ('西区')");
            other.Exec("create table keyless as select * from x_ssqyb");
            other.Exec("drop table x_ssqyb");
            other.Exec("alter table keyless rename to x_ssqyb");
            other.Exec("insert into x_ssqyb (ssqy) values ('后一'), ('后二')");
        }
        dbhouse->CloseConnection();
        lanhe::RestoreDatabase(source, db.path());
        QCOMPARE(OtherConnection(db.path()).Value("select group_concat(iid || ssqy, ',') from (select * from x_ssqyb order by iid)").toString(),
                 QStringLiteral("1东区,2西区,3后一,4后二"));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseCopy)
#include "tst_databasecopy.moc"
