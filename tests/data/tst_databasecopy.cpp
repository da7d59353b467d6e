// Copies of the database left behind by an instance stopped mid-copy.
#include "TestFolder.h"
#include "data/DatabaseCopy.h"

#include <QDir>
#include <QFile>
#include <QtTest>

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
};

QTEST_GUILESS_MAIN(TestDatabaseCopy)
#include "tst_databasecopy.moc"
