// The copy of the database made at exit: its name per clock hour, the folder, and that one
// hour keeps one copy.
#include "app/ExitCopy.h"
#include "data/dbware.h"

#include "OtherConnection.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "WritingProgram.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestExitCopy : public QObject
{
    Q_OBJECT

    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        // Returns an empty array when the file cannot be opened, so comparing a missing copy with
        // good contents fails.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void addArea(const QString& name)
    {
        // The connection is opened first, because MakeExitCopy leaves dbhouse disconnected.
        dbhouse->OpenDatabaseConnection();
        dbhouse->qin.SetSql(QStringLiteral("insert into x_ssqyb (ssqy) values (:ssqy)"));
        dbhouse->qin.ParamByName(QStringLiteral("ssqy"), name);
        dbhouse->qin.ExecSQL();
    }

    // What another program reading the copy finds: quick_check's result and the estate areas.
    static QString check(const QString& path) { return OtherConnection(path).Value("PRAGMA quick_check").toString(); }
    static QString areas(const QString& path)
    {
        // The ordered subquery keeps the joined names in a fixed order; an empty table gives NULL,
        // which is read as an empty string.
        return OtherConnection(path).Value("select group_concat(ssqy, '|') from (select ssqy from x_ssqyb order by ssqy)").toString();
    }

    static QDateTime at(const QString& text)
    {
        // Parses the fixed format as local time; the tests pass these times into MakeExitCopy and
        // ExitCopyName in place of the clock.
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

private slots:
    void name_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("name");
        // The name is the date and hour followed by qmkdemo.db; minutes and seconds are dropped,
        // so 23:59:59 still gives hour 23.
        QTest::newRow("afternoon") << "2024-03-15 14:05:33" << "2024031514qmkdemo.db";
        QTest::newRow("midnight") << "2024-01-02 00:00:00" << "2024010200qmkdemo.db";
        QTest::newRow("last second of the year") << "2024-12-31 23:59:59" << "2024123123qmkdemo.db";
    }

    void name()
    {
        QFETCH(QString, now);
        QFETCH(QString, name);
        QCOMPARE(lanhe::ExitCopyName(at(now)), name);
    }

    void copyIntoANewFolder()
    {
        TestFolder folder;
        TestDatabase db;
        const QString backup = folder.file(QStringLiteral("backup"));
        lanhe::MakeExitCopy(backup, at(QStringLiteral("2024-03-15 14:05:33")));
        // Making the copy leaves the program's connection closed.
        QVERIFY(!dbhouse->Connected());
        const QString copy = backup + QStringLiteral("/2024031514qmkdemo.db");
        QVERIFY(QFile::exists(copy));
        QCOMPARE(check(copy), QStringLiteral("ok"));
        QCOMPARE(OtherConnection(copy).Value("select count(*) from zgxxb").toInt(), 1);
        // The copy must have no read or write bits for group or others.
        QCOMPARE(QFile::permissions(copy) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                             | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(QDir(backup).entryList(QDir::Files), QStringList{QStringLiteral("2024031514qmkdemo.db")});
    }

    void twoExitsInOneHourLeaveTheLaterCopy()
    {
        TestFolder folder;
        TestDatabase db;
        const QString backup = folder.file(QStringLiteral("backup"));
        lanhe::MakeExitCopy(backup, at(QStringLiteral("2024-03-15 14:05:00")));
        const QString copy = backup + QStringLiteral("/2024031514qmkdemo.db");
        // The first copy in the 14:00 hour has no areas; a later exit in the same hour overwrites
        // it with the new area, and 15:00 gives a second file.
        QCOMPARE(areas(copy), QString());
        addArea(QStringLiteral("东园"));

        lanhe::MakeExitCopy(backup, at(QStringLiteral("2024-03-15 14:59:59")));
        QCOMPARE(QDir(backup).entryList(QDir::Files), QStringList{QStringLiteral("2024031514qmkdemo.db")});
        QCOMPARE(areas(copy), QStringLiteral("东园"));

        lanhe::MakeExitCopy(backup, at(QStringLiteral("2024-03-15 15:00:00")));
        QCOMPARE(QDir(backup).entryList(QDir::Files).size(), 2);
    }

    // Another program writes all along: every copy is a sound snapshot.
    void copyWhileAnotherProgramWrites()
    {
        TestFolder folder;
        TestDatabase db;
        const QString backup = folder.file(QStringLiteral("backup"));
        WritingProgram other(db.path(), 3000);
        int copies = 0;
        // Each pass uses the next clock hour, so every copy gets its own file; the loop ends when
        // the writer stops or after ten copies.
        while (other.Running() && copies < 10) {
            const QDateTime now = at(QStringLiteral("2024-03-15 00:00:00")).addSecs(3600 * copies);
            lanhe::MakeExitCopy(backup, now);
            const QString copy = backup + u'/' + lanhe::ExitCopyName(now);
            QCOMPARE(check(copy), QStringLiteral("ok"));
            QVERIFY(OtherConnection(copy).Value("select count(*) from x_kxlbb").toInt() > 0);
            ++copies;
        }
        // Finish's result must be greater than the number of copies made, and at least two copies
        // must have been made while the writes ran.
        QVERIFY(other.Finish() > copies);
        QVERIFY(copies >= 2);
    }

    // A copy that fails its check never replaces the good copy of that hour.
    void damagedDatabaseLeavesEarlierCopy()
    {
        TestFolder folder;
        TestDatabase db;
        const QString backup = folder.file(QStringLiteral("backup"));
        addArea(QStringLiteral("东园"));
        lanhe::MakeExitCopy(backup, at(QStringLiteral("2024-03-15 14:05:00")));
        const QString copy = backup + QStringLiteral("/2024031514qmkdemo.db");
        const QByteArray good = contents(copy);
        // The database file is damaged until quick_check fails; a second exit in the same hour
        // must then leave the earlier copy unchanged, byte for byte.
        DamageDatabaseFile(db.path());
        QVERIFY(check(db.path()) != QStringLiteral("ok"));
        lanhe::MakeExitCopy(backup, at(QStringLiteral("2024-03-15 14:30:00")));
        QCOMPARE(contents(copy), good);
        QCOMPARE(QDir(backup).entryList(QDir::Files), QStringList{QStringLiteral("2024031514qmkdemo.db")});
    }

    void noCopyWhereTheFolderCannotBeMade_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("parent missing") << "missing/backup";
        QTest::newRow("no folder set") << "";
    }

    void noCopyWhereTheFolderCannotBeMade()
    {
        QFETCH(QString, folder);
        TestFolder program;
        TestDatabase db;
        const QStringList before = QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // An empty folder is passed as it is; otherwise the path lies under a parent folder that
        // does not exist. Either way nothing may appear in the program folder, and the connection
        // is left closed.
        const QString target = folder.isEmpty() ? folder : program.file(folder);
        lanhe::MakeExitCopy(target, at(QStringLiteral("2024-03-15 14:05:00")));
        QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(!dbhouse->Connected());
    }
};

QTEST_MAIN(TestExitCopy)
#include "tst_exitcopy.moc"
