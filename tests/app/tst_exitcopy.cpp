// The copy of the database made at exit: its name per clock hour, the folder, and that one
// hour keeps one copy.
#include "app/ExitCopy.h"
#include "data/dbware.h"

#include "TestDatabase.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestExitCopy : public QObject
{
    Q_OBJECT

    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void addArea(const QString& name)
    {
        dbhouse->OpenDatabaseConnection();
        dbhouse->qin.SetSql(QStringLiteral("insert into x_ssqyb (ssqy) values (:ssqy)"));
        dbhouse->qin.ParamByName(QStringLiteral("ssqy"), name);
        dbhouse->qin.ExecSQL();
    }

    static QDateTime at(const QString& text)
    {
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

private slots:
    void name_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("name");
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
        QVERIFY(!dbhouse->Connected());
        const QString copy = backup + QStringLiteral("/2024031514qmkdemo.db");
        QVERIFY(QFile::exists(copy));
        QCOMPARE(contents(copy), contents(db.path()));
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
        const QByteArray first = contents(db.path());
        addArea(QStringLiteral("东园"));
        dbhouse->CloseConnection();
        const QByteArray later = contents(db.path());
        QVERIFY(later != first);

        lanhe::MakeExitCopy(backup, at(QStringLiteral("2024-03-15 14:59:59")));
        QCOMPARE(QDir(backup).entryList(QDir::Files), QStringList{QStringLiteral("2024031514qmkdemo.db")});
        QCOMPARE(contents(backup + QStringLiteral("/2024031514qmkdemo.db")), later);

        lanhe::MakeExitCopy(backup, at(QStringLiteral("2024-03-15 15:00:00")));
        QCOMPARE(QDir(backup).entryList(QDir::Files).size(), 2);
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
        const QString target = folder.isEmpty() ? folder : program.file(folder);
        lanhe::MakeExitCopy(target, at(QStringLiteral("2024-03-15 14:05:00")));
        QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(!dbhouse->Connected());
    }
};

QTEST_MAIN(TestExitCopy)
#include "tst_exitcopy.moc"
