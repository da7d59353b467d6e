/*
 * Checks the database each test gets from a TestFolder and then a TestDatabase, made in that order
 * so that a `lanhe.conf` written between them shapes the new file. It covers the column lists of
 * every table, and the four print and summary tables that each connection holds as its own
 * temporary copies. It also checks keys, defaults and case-blind text, the seeded administrator
 * and its hashed password, and how a new file is created and an existing one left alone. Finally
 * it checks that query indexes are added or replaced when an older file is opened, and that the
 * bill queries' plans use them.
 */
#include "TestDatabase.h"
#include "TestFolder.h"
#include "data/DatabaseCopy.h"
#include "data/Schema.h"
#include "data/dbware.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void tablesAndColumns_data();
    void tablesAndColumns();
    void connectionTablesAreTheirOwn();
    void keyGrowsAfterDeletes();
    void newBillIsNotTicked();
    void textComparesWithoutCase();
    void administratorOperator();
    void administratorTakesShippedPassword();
    void createdOwnerOnlyWithoutLeftovers();
    void existingFileNeverTouched();
    void passwordHash();
    void olderDatabaseGetsTheIndexesOnce();
    void olderHouseholdIndexIsReplaced();
    void billQueryUsesItsIndexes_data();
    void billQueryUsesItsIndexes();
};

void TestSchema::tablesAndColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::newRow("x_dfdjb")
        << "x_dfdjb"
        << "djh yhbh yhmc pyzjh qm1 zm1 qm2 zm2 cjdl1 cjdl2 ss1 ss2 hj1 hj2 dj1 dj2 je1 je2 zje skr drq nf "
           "yf dyf scjy ssje bcjy cbr zsl ysje kxnr1 kxlb1 kxje1 kxnr2 kxlb2 kxje2 kxnr3 kxlb3 kxje3 bzsm "
           "sfrq mj dj wysl wyje wybzsm ssqy sbzsm dbzsm qm3 zm3 cjdl3 ss3 hj3 dj3 je3 dbzsm3 drrq sfxz iid";
    QTest::newRow("x_djmxb") << "x_djmxb"
                             << "djh yhbh yhmc kxnr kxlb je nf yf drq dyf sfrq ssqy bzsm drrq iid";
    QTest::newRow("x_yhmcb") << "x_yhmcb"
                             << "yhmc pyzjh yhbh xh lxdh sdj ddj bzsm mj dj sfmj ssqy ddj2 sqcsl dqcsl1 "
                                "dqcsl2 sshbl iid";
    QTest::newRow("x_ssqyb") << "x_ssqyb" << "ssqy iid";
    QTest::newRow("x_kxnrb") << "x_kxnrb" << "kxnr iid";
    QTest::newRow("x_kxlbb") << "x_kxlbb" << "kxlb iid";
    QTest::newRow("zgxxb") << "zgxxb" << "py zgxm bz mm qxmc iid";
    QTest::newRow("x_chjlb") << "x_chjlb" << "nf yf yhbh yhmc ssqy drrq iid";
    QTest::newRow("x_tjlsb") << "x_tjlsb" << "yhbh yhmc zje ssje wsje ysje ssqy";
    QTest::newRow("tb_fhzb")
        << "tb_fhzb"
        << "djh yhbh yhmc pyzjh qm1 zm1 qm2 zm2 cjdl1 cjdl2 ss1 ss2 hj1 hj2 dj1 dj2 je1 je2 zje skr drq nf "
           "yf dyf jedx dwz scjy ssje bcjy cbr ysje kxnr1 kxlb1 kxje1 kxnr2 kxlb2 kxje2 kxnr3 kxlb3 kxje3 "
           "bzsm mj dj wysl wyje wybzsm wymc gsmc ssqy sbzsm dbzsm qm3 zm3 cjdl3 ss3 hj3 dj3 je3 dbzsm3 iid";
    QTest::newRow("x_cbmxb") << "x_cbmxb" << "yhbh yhmc lxdh sqcs bqcs shsl hjsl xmmc ixh dysj iid";
    QTest::newRow("x_tzdyb") << "x_tzdyb"
                             << "dyrq hh hm zm1 qm1 cjdl shsl hjsl dj je bzsm sfsf jesum iid";
}

// The table must be among TableNames, and its stored columns must match the expected names in
// order. For the four own tables, the temp schema must hold a definition equal in name, type,
// default and key.
void TestSchema::tablesAndColumns()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    TestFolder folder;
    TestDatabase db;
    QVERIFY(lanhe::TableNames().contains(table));
    // The stored table, and the connection's own print or summary table of the same name, alike.
    auto definition = [&](const QString& schema) {
        QSqlQuery q(dbhouse->democnn());
        if (!q.exec(QStringLiteral("pragma %1.table_info(%2)").arg(schema, table)))
            qFatal("table_info");
        QStringList found;
        while (q.next())
            found << QStringLiteral("%1 %2 %3 %4").arg(q.value("name").toString(), q.value("type").toString(),
                                                       q.value("dflt_value").toString(), q.value("pk").toString());
        return found;
    };
    const QStringList stored = definition(QStringLiteral("main"));
    QStringList names;
    for (const QString& column : stored)
        names << column.section(u' ', 0, 0);
    QCOMPARE(names, columns.split(' '));
    // Only these four tables are also made in the connection's temp schema.
    const bool own = QStringList{"tb_fhzb", "x_tzdyb", "x_cbmxb", "x_tjlsb"}.contains(table);
    QCOMPARE(definition(QStringLiteral("temp")), own ? stored : QStringList());
}

// A print or summary table filled on one connection is seen by no other, lives no longer than its
// connection, and leaves the stored table as it was.
void TestSchema::connectionTablesAreTheirOwn()
{
    TestFolder folder;
    TestDatabase db;
    QSqlQuery q(dbhouse->democnn());
    // An unqualified name finds a temp table before one in main, so this row goes into the
    // connection's own copy.
    QVERIFY(q.exec(QStringLiteral("insert into tb_fhzb (djh) values ('mine')")));
    QVERIFY(q.exec(QStringLiteral("select count(*) from tb_fhzb")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QVERIFY(q.exec(QStringLiteral("select count(*) from main.tb_fhzb")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    // Ends the active statement before a second connection opens the same file.
    q.finish();
    {
        // A plain second connection has no temp copy, so the name resolves to the stored table,
        // which is still empty.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(db.path());
        QVERIFY(other.open());
        QSqlQuery o(other);
        QVERIFY(o.exec(QStringLiteral("select count(*) from tb_fhzb")) && o.next());
        QCOMPARE(o.value(0).toInt(), 0);
    }
    // The connection and its query were scoped above so that both are gone before the connection
    // name is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // Reopening gives new temp tables, so the row written earlier is gone.
    QVERIFY(dbhouse->OpenDatabaseConnection());
    QSqlQuery again(dbhouse->democnn());
    QVERIFY(again.exec(QStringLiteral("select count(*) from tb_fhzb")) && again.next());
    QCOMPARE(again.value(0).toInt(), 0);
}

// Three rows take keys 1 to 3. After all are deleted the next row must get 4, so keys are not
// reused.
void TestSchema::keyGrowsAfterDeletes()
{
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qins;
    for (int i = 0; i < 3; ++i) {
        q.SetSql("insert into x_tzdyb (hh) values (:hh)");
        q.ParamByName("hh", QString::number(i));
        q.ExecSQL();
    }
    q.SetSql("delete from x_tzdyb");
    q.ExecSQL();
    q.SetSql("insert into x_tzdyb (hh) values ('next')");
    q.ExecSQL();
    q.SetSql("select iid from x_tzdyb");
    q.Open();
    QCOMPARE(q.AsInteger("iid"), 4);
}

// The bill is inserted without sfxz, so the column default must read as false, both as 0 and
// through AsBoolean.
void TestSchema::newBillIsNotTicked()
{
    TestFolder folder;
    TestDatabase db;
    dbhouse->qin.SetSql("insert into x_dfdjb (djh, yhbh) values ('202401000001', '001')");
    dbhouse->qin.ExecSQL();
    TQuery& q = dbhouse->qdjcx;
    q.SetSql("select * from x_dfdjb where sfxz= :t0");
    q.ParamByName("t0", false);
    q.Open();
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.FieldByName("sfxz").toInt(), 0);
    QCOMPARE(q.AsBoolean("sfxz"), false);
}

// The key 'ab-01' must find 'Ab-01', and 'wa%' must match 'Wang', so text comparison ignores case.
void TestSchema::textComparesWithoutCase()
{
    TestFolder folder;
    TestDatabase db;
    dbhouse->qin.SetSql("insert into x_yhmcb (yhbh, yhmc) values ('Ab-01', 'Wang')");
    dbhouse->qin.ExecSQL();
    TQuery& q = dbhouse->qcx;
    q.SetSql("select count(*) as expr1001 from x_yhmcb where yhbh= :yhbh ");
    q.ParamByName("yhbh", QString("ab-01"));
    q.Open();
    QCOMPARE(q.AsInteger("expr1001"), 1);
    q.Close();
    q.SetSql("select yhmc from x_yhmcb where yhmc like :yhmc order by yhbh");
    q.ParamByName("yhmc", QString("wa%"));
    q.Open();
    QCOMPARE(q.AsString("yhmc"), "Wang");
}

// A new database holds exactly one operator, with a stored hash of the password "1" rather than
// the password itself.
void TestSchema::administratorOperator()
{
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qzg;
    q.SetSql("select * from zgxxb order by iid");
    q.Open();
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.AsString("py"), "913");
    QVERIFY(!q.AsString("zgxm").isEmpty());
    QCOMPARE(q.AsString("bz"), "收款人");
    QCOMPARE(q.AsString("qxmc"), "所有|");
    QVERIFY(q.AsString("mm") != "1");
    QVERIFY(lanhe::VerifyPassword(q.AsString("mm"), "1"));
}

// The conf file is written before TestDatabase makes the database, so the seeded administrator
// gets 7x in place of 1.
void TestSchema::administratorTakesShippedPassword()
{
    TestFolder folder;
    QFile conf(folder.file("lanhe.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("[login]\ndefault_password=7x\n");
    conf.close();
    TestDatabase db;
    TQuery& q = dbhouse->qzg;
    q.SetSql("select mm from zgxxb");
    q.Open();
    QVERIFY(lanhe::VerifyPassword(q.AsString("mm"), "7x"));
    QVERIFY(!lanhe::VerifyPassword(q.AsString("mm"), "1"));
}

void TestSchema::createdOwnerOnlyWithoutLeftovers()
{
    TestFolder folder;
    const QString path = folder.file("qmkDemo.db");
    QVERIFY(lanhe::CreateDatabaseIfMissing(path));
    // Of the six read and write bits, only the owner's two may be set.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                         | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::ReadOwner | QFile::WriteOwner);
    // The folder is listed for the start's clean-up, in case the making had been cut off.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"lanhe.copies", "qmkDemo.db"}));
    // The cleaned path must match, so "a/./b" and "a/b" count as one folder.
    QCOMPARE(lanhe::CopyFolders(), QStringList{QDir::cleanPath(folder.path())});
}

// CreateDatabaseIfMissing returns true only when it made the file. On an existing file it returns
// false and leaves every byte as it was.
void TestSchema::existingFileNeverTouched()
{
    TestFolder folder;
    const QString path = folder.file("qmkDemo.db");
    QVERIFY(lanhe::CreateDatabaseIfMissing(path));
    Tdbhouse house;
    QVERIFY(house.OpenDatabaseConnection());
    house.qin.SetSql("insert into x_ssqyb (ssqy) values ('东区')");
    house.qin.ExecSQL();
    // Closed before the bytes are read, so they are what the connection left in the file.
    house.CloseConnection();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QVERIFY(!lanhe::CreateDatabaseIfMissing(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

// The hashes are in Argon2's encoded form, and two hashes of one password differ. The plain text
// "1" is no valid hash, so it never verifies, even against "1".
void TestSchema::passwordHash()
{
    const QString hash = lanhe::HashPassword("密码1");
    QVERIFY(hash.startsWith("$argon2"));
    QVERIFY(lanhe::VerifyPassword(hash, "密码1"));
    QVERIFY(!lanhe::VerifyPassword(hash, "密码2"));
    QVERIFY(!lanhe::VerifyPassword(hash, ""));
    QVERIFY(hash != lanhe::HashPassword("密码1"));
    QVERIFY(!lanhe::VerifyPassword("1", "1"));
}


namespace {

// Sorted by name so that whole lists can be compared with QCOMPARE.
QStringList IndexNames()
{
    QSqlQuery q(dbhouse->democnn());
    q.exec(QStringLiteral("select name from sqlite_master where type='index' and name like 'ix_%' order by name"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// SQLite raises schema_version on every schema change, so an unchanged value means no schema
// write.
int SchemaVersion()
{
    QSqlQuery q(dbhouse->democnn());
    q.exec(QStringLiteral("pragma schema_version"));
    q.next();
    return q.value(0).toInt();
}

} // namespace

// A database of an older version, without the query indexes, gets them when it is opened; a
// database that has them all is not written to.
void TestSchema::olderDatabaseGetsTheIndexesOnce()
{
    TestFolder folder;
    TestDatabase db;
    const QStringList all = IndexNames();
    QVERIFY(all.contains(QStringLiteral("ix_dfdjb_nf_ssqy")));
    QVERIFY(all.contains(QStringLiteral("ix_dfdjb_ticked")));
    // Dropping the two indexes makes the file look like one from an older version.
    QSqlQuery(dbhouse->democnn()).exec(QStringLiteral("drop index ix_dfdjb_nf_ssqy"));
    QSqlQuery(dbhouse->democnn()).exec(QStringLiteral("drop index ix_dfdjb_ticked"));
    QCOMPARE(IndexNames().size(), all.size() - 2);
    QVERIFY(dbhouse->OpenDatabaseConnection());
    QCOMPARE(IndexNames(), all);
    // A second open of a complete file must leave schema_version as it was.
    const int version = SchemaVersion();
    QVERIFY(dbhouse->OpenDatabaseConnection());
    QCOMPARE(SchemaVersion(), version);
    QCOMPARE(IndexNames(), all);
}

// The household index of older versions gives way to the household-and-month index.
void TestSchema::olderHouseholdIndexIsReplaced()
{
    TestFolder folder;
    TestDatabase db;
    const QStringList all = IndexNames();
    QSqlQuery q(dbhouse->democnn());
    // The new household-and-month index is swapped for the older household-only index. After
    // reopening, the list must equal the full one, so the old index is dropped and the new one is
    // made.
    QVERIFY(q.exec(QStringLiteral("drop index ix_dfdjb_yhbh_month")));
    QVERIFY(q.exec(QStringLiteral("create index ix_dfdjb_yhbh on x_dfdjb (yhbh)")));
    q.finish();
    QVERIFY(dbhouse->OpenDatabaseConnection());
    QCOMPARE(IndexNames(), all);
}

// Each row pairs a statement with text that its query plan must contain.
void TestSchema::billQueryUsesItsIndexes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("index");
    QTest::newRow("year and area") << "select * from x_dfdjb where (yhbh like 'a%' or yhmc like 'a%') and nf=2024 and ssqy='1区' "
                                      "and drq>='2023-01-01' and drq<='2024-12-31' order by djh,yhbh"
                                   << "ix_dfdjb_nf_ssqy";
    QTest::newRow("payment dates") << "select * from x_dfdjb where (yhbh like 'a%' or yhmc like 'a%') and sfrq>='2024-01-01' "
                                      "and sfrq<='2024-02-01' order by djh,yhbh"
                                   << "ix_dfdjb_sfrq";
    QTest::newRow("ticks of a year") << "update x_dfdjb set sfxz=0 where nf=2024 and sfxz<>0" << "ix_dfdjb_ticked";
    QTest::newRow("every tick") << "update x_dfdjb set sfxz=0 where sfxz<>0" << "ix_dfdjb_ticked";
    // The import's duplicate test, run for every row: the household's bills of one month, not all of its bills.
    QTest::newRow("household's month") << "select count(*) from x_dfdjb where yhbh='H1' and nf=2026 and yf=3"
                                       << "ix_dfdjb_yhbh_month (yhbh=? AND nf=? AND yf=?)";
}

void TestSchema::billQueryUsesItsIndexes()
{
    QFETCH(QString, sql);
    QFETCH(QString, index);
    TestFolder folder;
    TestDatabase db;
    QSqlQuery q(dbhouse->democnn());
    // Each `explain query plan` row holds its detail text in column 3 (id, parent, unused,
    // detail). On failure, the message shows the whole plan.
    QVERIFY(q.exec(QStringLiteral("explain query plan ") + sql));
    QStringList plan;
    while (q.next())
        plan << q.value(3).toString();
    QVERIFY2(plan.join(u'\n').contains(index), qPrintable(plan.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
