/*
 * Tests the TGlobal settings object, which reads and saves an ini file, along with its ini path
 * rules and the lanhe system config lookups. Each test makes a TestFolder, builds a TGlobal on a
 * path inside it and changes fields. It then saves, either with SaveToIni or by letting the
 * destructor run. Results are checked from the raw bytes read back with ReadFile, or from a second
 * TGlobal opened on the same file. The tests cover key order, case-insensitive sections and keys,
 * foreign lines that must survive, GBK input, failed writes, line breaks inside values and skipped
 * rewrites.
 */
#include "ReadOnlyFile.h"
#include "TestFolder.h"
#include "settings/Gbk.h"
#include "settings/Global.h"
#include "settings/ProgramFolder.h"
#include "settings/SystemConfig.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <optional>

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as an empty array, so content checks fail instead of
// crashing.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes exactly as given, with no encoding step, so tests can lay down CRLF endings or
// GBK bytes.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestGlobal : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWithoutFile_data();
    void defaultsWithoutFile();
    void firstSaveWritesAllKeysInOrder();
    void lowerCaseSectionUpdatedInPlace();
    void keysCompareWithoutCase();
    void foreignContentKept();
    void gbkFileReadAndSavedAsUtf8();
    void writeFailureThrows_data();
    void writeFailureThrows();
    void lineBreaksWrittenAsBlanks_data();
    void lineBreaksWrittenAsBlanks();
    void destructorSavesAndSwallowsErrors();
    void unchangedFileNotRewritten();
    void iniPathFor_data();
    void iniPathFor();
    void defaultPathFollowsExecutable();
    void systemConfig();
};

void TestGlobal::defaultsWithoutFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Each pair becomes a data row named by its key; the value is what a first save writes when no
    // file exists yet.
    const std::pair<const char*, const char*> defaults[] = {
        {"str_zg", ""}, {"str_kj", ""}, {"str_skr", ""}, {"str_bt", ""}, {"str_qy", ""},
        {"strdyf", "N"}, {"strdyfs1", "Y"}, {"strdyfs2", "N"}, {"str_dwz", ""}, {"str_cbr", ""},
        {"str_2d", "N"}, {"strpos58", "N"}, {"strdj1", "0"}, {"strdj2", "0"}, {"strautopath", ""},
        {"strjczy", "913"}, {"strdydx", "1"}, {"s_next", "否"}, {"s_qyczy", "否"}, {"s_jxm", ""},
        {"s_xsd", "2"}, {"ss_gsmc", "岚禾软件"}, {"ss_sbzsm", ""}, {"ss_dbzsm", ""},
        {"ss_xmbzsm1", ""}, {"ss_xmbzsm2", ""}, {"ss_xmbzsm3", ""}, {"ss_wybzsm", ""},
        {"ss_qmkss", "是"}};
    for (const auto& [key, value] : defaults)
        QTest::newRow(key) << QString(key) << QString(value);
}

// The defaults as the first save writes them.
void TestGlobal::defaultsWithoutFile()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TestFolder folder;
    TGlobal g(folder.file("lanhe.ini"));
    g.SaveToIni();
    // Matching the whole line "key=value" also requires that a fresh file puts no blanks around
    // '='.
    const QStringList lines = QString::fromUtf8(ReadFile(g.IniPath())).split('\n');
    QVERIFY(lines.contains(key + '=' + expected));
}

void TestGlobal::firstSaveWritesAllKeysInOrder()
{
    TestFolder folder;
    const QString ini = folder.file("lanhe.ini");
    {
        TGlobal g(ini);
        g.strautopath = folder.path() + "backup";
        g.SaveToIni();
    }
    const QStringList lines = QString::fromUtf8(ReadFile(ini)).split('\n', Qt::SkipEmptyParts);
    const QStringList keys{"str_zg", "str_kj", "str_skr", "str_bt", "str_qy", "strdyf", "strdyfs1",
                           "strdyfs2", "str_dwz", "str_cbr", "str_2d", "strpos58", "strdj1", "strdj2",
                           "strautopath", "strjczy", "strdydx", "s_next", "s_qyczy", "s_jxm", "s_xsd",
                           "ss_gsmc", "ss_sbzsm", "ss_dbzsm", "ss_xmbzsm1", "ss_xmbzsm2", "ss_xmbzsm3",
                           "ss_wybzsm", "ss_qmkss"};
    // The expected 30 lines are the "[Judge]" header plus 29 keys; SkipEmptyParts drops the empty
    // piece after the final newline.
    QCOMPARE(lines.size(), 30);
    QCOMPARE(lines[0], "[Judge]");
    // section('=', 0, 0) keeps the text before the first '=', so this loop checks only key order,
    // not values.
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(lines[i + 1].section('=', 0, 0), keys[i]);
    QVERIFY(lines.contains("strautopath=" + folder.path() + "backup"));
    QVERIFY(lines.contains("s_next=否"));
    TGlobal again(ini);
    QCOMPARE(again.strautopath, folder.path() + "backup");
    QCOMPARE(again.ss_gsmc, "岚禾软件");
}

void TestGlobal::lowerCaseSectionUpdatedInPlace()
{
    TestFolder folder;
    const QString ini = folder.file("lanhe.ini");
    // The lowercase "[judge]" section is followed by a blank line and a foreign section, which
    // must stay after it.
    WriteFile(ini, "[judge]\nstrdyf=Y\ns_xsd=1\n\n[print]\nwidth=80\n");
    TGlobal g(ini);
    QCOMPARE(g.strdyf, "Y");
    QCOMPARE(g.s_xsd, "1");
    g.strdyf = "N";
    g.SaveToIni();
    const QString text = QString::fromUtf8(ReadFile(ini));
    QVERIFY(text.startsWith("[judge]\nstrdyf=N\ns_xsd=1\n"));
    QVERIFY(!text.contains("[Judge]"));
    QCOMPARE(text.count("strdyf="), 1);
    QVERIFY(text.endsWith("ss_qmkss=是\n\n[print]\nwidth=80\n"));
}

void TestGlobal::keysCompareWithoutCase()
{
    TestFolder folder;
    const QString ini = folder.file("lanhe.ini");
    // The upper-case section and key are found, and the blanks around the value are trimmed on
    // reading, giving "3.5".
    WriteFile(ini, "[JUDGE]\nSTRDJ1 = 3.5 \n");
    TGlobal g(ini);
    QCOMPARE(g.strdj1, "3.5");
    g.strdj1 = "4";
    g.SaveToIni();
    const QString text = QString::fromUtf8(ReadFile(ini));
    // On update, the text before '=' is kept as written (including its blank), and only the value
    // is replaced. The case-insensitive count of 1 shows that no lowercase duplicate key was
    // appended.
    QVERIFY(text.contains("STRDJ1 =4\n"));
    QCOMPARE(text.count("strdj1", Qt::CaseInsensitive), 1);
}

void TestGlobal::foreignContentKept()
{
    TestFolder folder;
    const QString ini = folder.file("lanhe.ini");
    // The "str_zg" under "[other]" must be neither read nor rewritten, and the CRLF line endings
    // must survive.
    const QByteArray head = "; kept comment\r\n[other]\r\nstr_zg=not ours\r\n";
    WriteFile(ini, head + "[Judge]\r\nlegacy=old value\r\nstr_zg=zg\r\n");
    TGlobal g(ini);
    QCOMPARE(g.str_zg, "zg");
    g.SaveToIni();
    const QByteArray text = ReadFile(ini);
    // The unknown "legacy" key is kept, and keys the file lacked are appended after the existing
    // ones using the file's CRLF endings. The count of 2 is one "str_zg=" in each section.
    QVERIFY(text.startsWith(head + "[Judge]\r\nlegacy=old value\r\nstr_zg=zg\r\nstr_kj=\r\n"));
    QCOMPARE(text.count("str_zg="), 2);
}

void TestGlobal::gbkFileReadAndSavedAsUtf8()
{
    TestFolder folder;
    const QString ini = folder.file("lanhe.ini");
    WriteFile(ini, lanhe::ToGbk(u"[judge]\nss_gsmc=岚禾物业\nstr_skr=张三\n"));
    // This guard proves the file is really not UTF-8, so the GBK reading path is the one being
    // tested.
    QVERIFY(!lanhe::IsValidUtf8(ReadFile(ini)));
    TGlobal g(ini);
    QCOMPARE(g.ss_gsmc, "岚禾物业");
    QCOMPARE(g.str_skr, "张三");
    g.SaveToIni();
    const QByteArray saved = ReadFile(ini);
    // The whole file, not just the changed lines, is written back as UTF-8.
    QVERIFY(lanhe::IsValidUtf8(saved));
    QVERIFY(saved.contains(QString("ss_gsmc=岚禾物业\n").toUtf8()));
}

void TestGlobal::writeFailureThrows_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << "missing/lanhe.ini";
    QTest::newRow("path is a folder") << "folder.ini";
    QTest::newRow("read-only file") << "lanhe.ini";
}

// The operator is told in Chinese which file it is and what to do.
void TestGlobal::writeFailureThrows()
{
    QFETCH(QString, name);
    TestFolder folder;
    QVERIFY(QDir(folder.path()).mkdir("folder.ini"));
    WriteFile(folder.file("lanhe.ini"), "[judge]\nstrdj1=1\n");
    // The lock is taken only for the read-only row and is lifted when the optional is destroyed at
    // the end of the test.
    std::optional<ReadOnlyFile> readOnly;
    if (name == "lanhe.ini")
        readOnly.emplace(folder.file(name));
    TGlobal g(folder.file(name));
    g.strdj1 = "7.5";
    try {
        g.SaveToIni();
        QFAIL("the settings were saved");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("设置文件 %1 无法写入，请检查文件权限。").arg(QDir::toNativeSeparators(folder.file(name))));
    }
    // A failed save keeps the value in memory, so the user can fix the cause and save again.
    QCOMPARE(g.strdj1, "7.5");
    QCOMPARE(ReadFile(folder.file("lanhe.ini")), "[judge]\nstrdj1=1\n");
}

void TestGlobal::lineBreaksWrittenAsBlanks_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");
    // Each row's pasted text tries to start a new line, key or section; the stored form replaces
    // each break with a single blank.
    QTest::newRow("a section and a key") << "title\n[judge]\nstrjczy=x" << "title [judge] strjczy=x";
    // "\r\n" counts as one break, giving one blank, not two.
    QTest::newRow("Windows line break") << "甲\r\n乙" << "甲 乙";
    QTest::newRow("carriage return") << "甲\r[other]" << "甲 [other]";
    // U+2028 is treated as a line break, just like '\n' and '\r'.
    QTest::newRow("line separator") << QString("甲") + QChar(0x2028) + "strdj1=9" << "甲 strdj1=9";
}

// A value pasted with line breaks stays one value: it adds no key and no section.
void TestGlobal::lineBreaksWrittenAsBlanks()
{
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    TestFolder folder;
    const QString ini = folder.file("lanhe.ini");
    {
        TGlobal g(ini);
        g.ss_gsmc = pasted;
        g.strjczy = "913";
        g.strdj1 = "2.5";
        g.SaveToIni();
    }
    const TGlobal again(ini);
    QCOMPARE(again.ss_gsmc, stored);
    // strjczy and strdj1 keep the values set here, so the "strjczy=x" and "strdj1=9" inside the
    // pasted text did not become keys.
    QCOMPARE(again.strjczy, "913");
    QCOMPARE(again.strdj1, "2.5");
    const QStringList lines = QString::fromUtf8(ReadFile(ini)).split(u'\n', Qt::SkipEmptyParts);
    // The file still has exactly the header plus 29 keys, and only one line starting with '['.
    QCOMPARE(lines.size(), 30);
    QCOMPARE(lines.filter(QRegularExpression("^\\[")).size(), 1);
}

void TestGlobal::destructorSavesAndSwallowsErrors()
{
    TestFolder folder;
    {
        TGlobal g(folder.file("lanhe.ini"));
        // SaveToIni is never called; the value reaches the file only through the destructor.
        g.strdj2 = "1.25";
    }
    // The second scope ends with a destructor whose save must fail because the folder is missing.
    // The test passes only if no exception escapes that destructor.
    QCOMPARE(TGlobal(folder.file("lanhe.ini")).strdj2, "1.25");
    { TGlobal unwritable(folder.file("missing/lanhe.ini")); }
}

// The file replaced by a save is a new file; one left alone keeps its inode.
void TestGlobal::unchangedFileNotRewritten()
{
    TestFolder folder;
    const QString path = folder.file("lanhe.ini");
    auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    TGlobal g(path);
    g.strdj1 = "7.5";
    g.SaveToIni();
    const ino_t first = inode();
    QVERIFY(first != 0);
    // A second save with nothing changed must leave the same inode in place.
    g.SaveToIni();
    QCOMPARE(inode(), first);
    g.strdj1 = "8";
    g.SaveToIni();
    // A changed value gives the path a different inode.
    QVERIFY(inode() != first);
    QCOMPARE(TGlobal(path).strdj1, "8");
}

void TestGlobal::iniPathFor_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("expected");
    // IniPathFor drops the executable's last suffix and keeps only its file name. The folder
    // argument always supplies the directory, adding a '/' when it lacks one: "a.b.c" becomes
    // "a.b.ini", and "/x/fee.exe" yields a file in the given folder, not in "/x".
    QTest::newRow("no extension") << "/opt/fee/" << "/opt/fee/lanhe" << "/opt/fee/lanhe.ini";
    QTest::newRow("windows name") << "/opt/fee/" << "/opt/fee/lanhe.exe" << "/opt/fee/lanhe.ini";
    QTest::newRow("dots in name") << "/opt/fee" << "/opt/fee/a.b.c" << "/opt/fee/a.b.ini";
    QTest::newRow("chinese folder") << "/opt/收 费/" << "/x/fee.exe" << "/opt/收 费/fee.ini";
}

void TestGlobal::iniPathFor()
{
    QFETCH(QString, folder);
    QFETCH(QString, exe);
    QFETCH(QString, expected);
    QCOMPARE(TGlobal::IniPathFor(folder, exe), expected);
}

void TestGlobal::defaultPathFollowsExecutable()
{
    TestFolder folder;
    lanhe::SetExecutablePath("/somewhere/else/fee.exe");
    {
        TGlobal g;
        // The default path is expected to be the executable's base name plus ".ini" inside the
        // test folder, not in "/somewhere/else".
        QCOMPARE(g.IniPath(), folder.file("fee.ini"));
    }
    lanhe::SetExecutablePath(QString());
    // The file exists only after the scope closes, which shows the default-path object also saved
    // in its destructor.
    QVERIFY(QFile::exists(folder.file("fee.ini")));
}

void TestGlobal::systemConfig()
{
    TestFolder folder;
    // Before any lanhe.conf exists, the default password is "1".
    QCOMPARE(lanhe::DefaultOperatorPassword(), "1");
    WriteFile(folder.file("lanhe.conf"),
              "; shipped values\n[login]\ndefault_password = 7\n[support]\nphone=0571-1234\n");
    QCOMPARE(lanhe::SystemConfigPath(), folder.file("lanhe.conf"));
    QCOMPARE(lanhe::DefaultOperatorPassword(), "7");
    // "Support/Phone" finds "phone" under "[support]", so section and key are matched without
    // regard to case. A missing key, or a key given without its section, returns the fallback.
    QCOMPARE(lanhe::SystemConfigValue("Support/Phone", "x"), "0571-1234");
    QCOMPARE(lanhe::SystemConfigValue("support/mail", "none"), "none");
    QCOMPARE(lanhe::SystemConfigValue("phone", "none"), "none");
}

QTEST_GUILESS_MAIN(TestGlobal)
#include "tst_global.moc"
