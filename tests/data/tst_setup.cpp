// The setup tool as the start script runs it: it refuses a folder of shipped files that does not
// exist, and a program folder inside the folder of shipped files, with a message and without
// making anything.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestSetup : public QObject
{
    Q_OBJECT

    // Runs the tool; its exit code, and its message on stderr.
    static std::pair<int, QString> Setup(const QStringList& args)
    {
        QProcess setup;
        // LANHE_SETUP must expand to a string literal, as QStringLiteral needs one; it is the
        // tool's path.
        setup.start(QStringLiteral(LANHE_SETUP), args);
        // Waits up to 60 seconds. If the tool does not end, qFatal stops the whole run, not just
        // this test.
        if (!setup.waitForFinished(60000))
            qFatal("lanhe-setup did not end");
        // A crash reports -1, so it counts neither as a refusal (above 0) nor as success (0).
        return {setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1, QString::fromLocal8Bit(setup.readAllStandardError())};
    }

    // Every file and folder below `root`.
    static QStringList Tree(const QString& root)
    {
        QStringList names;
        // Without FollowSymlinks the link is listed but not entered, so shipped files are not
        // listed twice.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(root).relativeFilePath(it.next());
        // Sorted so that two listings compare equal whatever order the iterator walked in.
        names.sort();
        return names;
    }

private slots:
    // Paths are relative to the work folder; `message` is text the tool's stderr must contain.
    void refused_data()
    {
        QTest::addColumn<QString>("folder");    // below the work folder
        QTest::addColumn<QString>("shipped");
        QTest::addColumn<QString>("message");
        QTest::newRow("shipped folder missing") << "office" << "gone" << "does not exist";
        QTest::newRow("shipped folder is a file") << "office" << "shipped/lanhe.conf" << "does not exist";
        QTest::newRow("program folder inside, made earlier") << "shipped/office" << "shipped" << "lies in";
        QTest::newRow("program folder inside, to be made") << "shipped/new/office" << "shipped" << "lies in";
        QTest::newRow("program folder is the shipped folder") << "shipped" << "shipped" << "lies in";
        // "link" points at "shipped", so "link/office" is really "shipped/office".
        QTest::newRow("program folder inside, through a link") << "link/office" << "shipped" << "lies in";
        // Resolves to "shipped/office", so the ".." must be cleaned away before the paths are
        // compared.
        QTest::newRow("program folder inside, spelt with ..") << "office/../shipped/office" << "shipped" << "lies in";
    }

    void refused()
    {
        QFETCH(QString, folder);
        QFETCH(QString, shipped);
        QFETCH(QString, message);
        QTemporaryDir work;
        const QDir root(work.path());
        // Shipped files, a database already inside them, and a program folder beside them, so the
        // refused cases can start from existing folders.
        QVERIFY(root.mkpath(QStringLiteral("shipped/report")) && root.mkpath(QStringLiteral("shipped/office"))
                && root.mkpath(QStringLiteral("office")));
        for (const char* name : {"shipped/lanhe.conf", "shipped/report/st.rpt", "shipped/office/qmkDemo.db"}) {
            QFile file(root.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        }
        QVERIFY(QFile::link(root.filePath(QStringLiteral("shipped")), root.filePath(QStringLiteral("link"))));
        const QStringList before = Tree(work.path());
        const auto [code, text] = Setup({root.filePath(folder), root.filePath(shipped)});
        QVERIFY2(code > 0, qPrintable(text));
        QVERIFY2(text.contains(message), qPrintable(text));
        // No file or folder may be added or removed by a refused run; only names are compared.
        QCOMPARE(Tree(work.path()), before);
    }

    // A program folder beside the shipped files, and one that holds them, get the files and the
    // database.
    void placesFilesAndDatabase_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("shipped");
        QTest::newRow("beside") << "office" << "shipped";
        // The reverse nesting, shipped files inside the program folder, is allowed.
        QTest::newRow("shipped files inside the program folder") << "office" << "office/shipped";
        // "shipped-office" begins with "shipped" but is not inside it, so a plain prefix test on
        // names would wrongly refuse it.
        QTest::newRow("name that begins like the shipped folder") << "shipped-office" << "shipped";
    }

    void placesFilesAndDatabase()
    {
        QFETCH(QString, folder);
        QFETCH(QString, shipped);
        QTemporaryDir work;
        const QDir root(work.path());
        QVERIFY(root.mkpath(shipped + QStringLiteral("/report")));
        QFile file(root.filePath(shipped + QStringLiteral("/report/st.rpt")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        // Only report/st.rpt is shipped; afterwards the program folder must hold a copy of it and
        // a qmkDemo.db.
        const auto [code, text] = Setup({root.filePath(folder), root.filePath(shipped)});
        QVERIFY2(code == 0, qPrintable(text));
        QVERIFY(QFileInfo(root.filePath(folder + QStringLiteral("/report/st.rpt"))).isFile());
        QVERIFY(QFileInfo(root.filePath(folder + QStringLiteral("/qmkDemo.db"))).isFile());
    }
};

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
