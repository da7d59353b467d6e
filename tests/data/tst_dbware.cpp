/*
 * Tests the query layer that the program reads and writes its database through, using the shared
 * queries of dbhouse (qin, qcx, qhz, qsum, qzg, qup) and TQuery, TTransaction and TDbError. Most
 * tests open a fresh database with TestFolder and TestDatabase, run statements through those
 * queries, and then check the result through the same queries, through a plain QSqlQuery on
 * dbhouse->democnn(), or through another connection to the file. Comparisons with the QtSql
 * driver's own reads and writes serve as the reference wherever the layer reads or binds below the
 * driver. Tests of locking hold the file from an OtherConnection or from a second thread's
 * connection, and they watch the wait hook through HookCalls.
 */
#include "OtherConnection.h"
#include "ReadOnlyFile.h"
#include "SmallDisk.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "TestSql.h"
#include "data/dbware.h"
#include "settings/ProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <sqlite3.h>
#include <semaphore>
#include <thread>

namespace {

// Three households, xh 1 to 3, one without a telephone.
void AddHouseholds()
{
    TQuery& q = dbhouse->qin;
    // The second household's telephone is a QVariant with no value, so it is stored as Null;
    // locate and valueReadStaysWhereItIs rely on that Null row.
    const std::tuple<const char*, const char*, int, QVariant> rows[] = {
        {"001", "王一", 1, QString("555")}, {"002", "李二", 2, QVariant()}, {"003", "张三", 3, QString("777")}};
    for (const auto& [yhbh, yhmc, xh, lxdh] : rows) {
        // Close and ClearSql start each row from an empty text, so the two AddSql pieces are not
        // appended to the previous row's statement.
        q.Close();
        q.ClearSql();
        q.AddSql("insert into x_yhmcb (yhbh,yhmc,xh,lxdh) ");
        q.AddSql(" values (:yhbh,:yhmc,:xh,:lxdh)");
        q.ParamByName("yhbh", QString(yhbh));
        q.ParamByName("yhmc", QString(yhmc));
        q.ParamByName("xh", xh);
        q.ParamByName("lxdh", lxdh);
        // ExecSQL returns the number of rows changed, so 1 confirms that each household was
        // stored.
        QCOMPARE(q.ExecSQL(), 1);
    }
}

// The table argument is pasted after "from", so callers may also pass a where clause, as in
// "x_yhmcb where lxdh='888'". Because count(*) is the first unnamed expression, its value is read
// under the alias expr1000.
int Count(const QString& table)
{
    TQuery& q = dbhouse->qcx;
    q.SetSql("select count(*) from " + table);
    q.Open();
    return int(q.AsInteger("expr1000"));
}

} // namespace

// Each slot runs as its own QtTest case; the ones whose names end in _data supply table rows to
// the slot of the same name.
class TestDbware : public QObject
{
    Q_OBJECT
private slots:
    void parametersBindByType_data();
    void parametersBindByType();
    void expressionAliases();
    void nullsReadAsEmpty();
    void navigation();
    void emptyResult();
    void locate();
    void signalsForGrids();
    void statementErrors_data();
    void statementErrors();
    void failuresTellTheirCauseInChinese_data();
    void failuresTellTheirCauseInChinese();
    void colonInsideLiteralIsNoParameter();
    void withoutTransactionFirstStatementStays();
    void transactionRollsBackUnlessCommitted();
    void nestedTransaction();
    void failedCommitRollsBackForReal();
    void actionWaitsOnceForAnotherWriter();
    void writerWaitsForAnotherWriter();
    void readThenWriteWhileAnotherWriterStarts();
    void openRefusesMissingOrForeignFile_data();
    void openRefusesMissingOrForeignFile();
    void openInFolderWithBlanksAndChinese();
    void parametersFollowSqlText();
    void statementRunsAgainAfterReconnect();
    void finishedStatementsHoldNothing();
    void runsLeaveNoValueBound();
    void valueChangedInPlace();
    void pageCacheHoldsScatteredBills();
    void datesStoredAsYearMonthDay_data();
    void datesStoredAsYearMonthDay();
    void writesStoreWhatTheDriverStores_data();
    void writesStoreWhatTheDriverStores();
    void namesAsWrittenInAnyCaseOrWithColon();
    void compiledWritesLetTheConnectionClose();
    void rowsReadAsTheDriverReadsThem_data();
    void rowsReadAsTheDriverReadsThem();
    // The rows of rowsReadAsTheDriverReadsThem_data are reused, so both tests run over exactly the
    // same statements.
    void cellsReadInPlaceAsTheDriverReadsThem_data() { rowsReadAsTheDriverReadsThem_data(); }
    void cellsReadInPlaceAsTheDriverReadsThem();
    void failureWhileReadingRowsLeavesNoResult();
    void valueReadStaysWhereItIs();
    void columnsFollowTheTable();
    void textsStoredAsUtf8_data();
    void textsStoredAsUtf8();
    void namesGivenInAnotherOrder();
    void namesGivenInTheSameOrderRunAfterRun();
    void namesInAnyOrderTakeTheirSlots_data();
    void namesInAnyOrderTakeTheirSlots();
    void textsTakenInTurn();
};

void TestDbware::parametersBindByType_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("storedType");
    QTest::addColumn<QString>("storedText");
    QTest::newRow("text") << "yhmc" << QVariant(QString("王一")) << "text" << "王一";
    // An empty QString is bound as the text '' and not as Null, so typeof reports text and the
    // stored value reads back as an empty string.
    QTest::newRow("empty text is no Null") << "yhmc" << QVariant(QString()) << "text" << "";
    QTest::newRow("integer") << "nf" << QVariant(2024) << "integer" << "2024";
    QTest::newRow("double") << "zje" << QVariant(12.5) << "real" << "12.5";
    QTest::newRow("date") << "drq" << QVariant(QDate(2024, 3, 9)) << "text" << "2024-03-09";
    // A year below 1000 is zero-padded to four digits, 999 becoming "0999", so that the stored
    // texts still sort as dates.
    QTest::newRow("date of a three-digit year") << "drq" << QVariant(QDate(999, 12, 31)) << "text" << "0999-12-31";
    QTest::newRow("text beyond the basic plane") << "yhmc" << QVariant(QStringLiteral("𠀋王")) << "text" << "𠀋王";
    // A QVariant with no value is bound as SQL Null; typeof gives "null", and QSqlQuery reads the
    // Null back as an empty string.
    QTest::newRow("absent date") << "sfrq" << QVariant() << "null" << "";
    // Booleans are stored as the integers 1 and 0 and not as the words true and false.
    QTest::newRow("true") << "sfxz" << QVariant(true) << "integer" << "1";
    QTest::newRow("false") << "sfxz" << QVariant(false) << "integer" << "0";
}

void TestDbware::parametersBindByType()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, storedType);
    QFETCH(QString, storedText);
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qin;
    q.Close();
    q.ClearSql();
    q.AddSql("insert into x_dfdjb (djh," + column + ") ");
    q.AddSql(" values (:djh,:" + column + ")");
    q.ParamByName("djh", QString("202403000001"));
    q.ParamByName(column, value);
    q.ExecSQL();
    // The check reads through the driver and not through TQuery, so it sees the column's storage
    // class in the file directly.
    QSqlQuery check(dbhouse->democnn());
    QVERIFY(check.exec("select typeof(" + column + "), " + column + " from x_dfdjb"));
    QVERIFY(check.next());
    QCOMPARE(check.value(0).toString(), storedType);
    QCOMPARE(check.value(1).toString(), storedText);
}

void TestDbware::expressionAliases()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qsum;
    q.Close();
    // Unnamed expressions get the aliases expr1000, expr1001 and so on, counted in order and only
    // among the unnamed ones: count(*) is 1000, max(xh) 1001, min(x_yhmcb.xh) 1002 and the
    // constant 1 is 1003. The plain column yhbh and the alias total take no number, so no expr1004
    // exists.
    q.SetSql("select count(*), max(xh), yhbh, sum(xh) as total, min(x_yhmcb.xh), 1 from x_yhmcb where xh>= :xh");
    q.ParamByName("xh", 2);
    q.Open();
    QCOMPARE(q.AsInteger("expr1000"), 2);
    // The alias lookup ignores case, so EXPR1001 finds expr1001.
    QCOMPARE(q.AsInteger("EXPR1001"), 3);
    QCOMPARE(q.AsInteger("total"), 5);
    QCOMPARE(q.AsInteger("expr1002"), 2);
    QCOMPARE(q.AsInteger("expr1003"), 1);
    QCOMPARE(q.FieldIndex("expr1004"), -1);
    QCOMPARE(q.FieldIndex("YHBH"), 2);
    q.Close();
    // Aliases the SQL already names expr1000 and expr1001 stand as written and are not renumbered.
    q.SetSql("select max(xh) as expr1000, count(*) as expr1001 from x_yhmcb ");
    q.Open();
    QCOMPARE(q.AsInteger("expr1000"), 3);
    QCOMPARE(q.AsInteger("expr1001"), 3);
}

void TestDbware::nullsReadAsEmpty()
{
    TestFolder folder;
    TestDatabase db;
    dbhouse->qin.SetSql("insert into x_dfdjb (djh) values ('1')");
    dbhouse->qin.ExecSQL();
    TQuery& q = dbhouse->qcx;
    // Grouping by djh over the single row makes max(zje) the max of a Null, which is itself Null,
    // so expr1000 reads as an invalid QVariant just as the plain column does.
    q.SetSql("select yhmc, zje, nf, sfrq, max(zje) from x_dfdjb group by djh");
    q.Open();
    QVERIFY(!q.FieldByName("zje").isValid());
    QVERIFY(!q.FieldByName("expr1000").isValid());
    QCOMPARE(q.AsString("yhmc"), "");
    // The typed readers turn a Null into the empty value of their type: "", 0.0, 0, false and an
    // invalid QDate.
    QCOMPARE(q.AsFloat("zje"), 0.0);
    QCOMPARE(q.AsInteger("nf"), 0);
    QCOMPARE(q.AsBoolean("zje"), false);
    QVERIFY(!q.AsDate("sfrq").isValid());
    // A field name absent from the result throws TDbError and does not return an empty value.
    QVERIFY_THROWS_EXCEPTION(TDbError, q.FieldByName("nosuchfield"));
}

void TestDbware::navigation()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qhz;
    q.SetSql("select * from x_yhmcb order by xh ");
    q.Open();
    QVERIFY(q.Active());
    // Open fetches every row at once, so RecordCount is already 3 before any navigation and the
    // cursor starts at Bof on row 0.
    QCOMPARE(q.RecordCount(), 3);
    QVERIFY(q.Bof());
    QVERIFY(!q.Eof());
    QStringList seen;
    while (!q.Eof()) {
        seen << q.AsString("yhbh");
        q.Next();
    }
    QCOMPARE(seen, QStringList({"001", "002", "003"}));
    // Next on the last row sets Eof and leaves the cursor on that row, so the loop ends with RecNo
    // 2 and not 3.
    QCOMPARE(q.RecNo(), 2);
    q.Prior();
    QCOMPARE(q.AsString("yhmc"), "李二");
    // Moving back off the last row clears Eof; on the middle row both Bof and Eof are false.
    QVERIFY(!q.Eof() && !q.Bof());
    q.Prior();
    q.Prior();
    QVERIFY(q.Bof());
    QCOMPARE(q.RecNo(), 0);
    // Last, like Next past the end, sets Eof while the cursor sits on the last row, so the row's
    // values stay readable.
    q.Last();
    QVERIFY(q.Eof());
    QCOMPARE(q.AsString("yhbh"), "003");
    q.SetRecNo(1);
    QCOMPARE(q.AsString("yhbh"), "002");
    // Value takes an explicit row and column and does not move the cursor, which is still on row 1
    // after reading row 2.
    QCOMPARE(q.Value(2, q.FieldIndex("xh")).toInt(), 3);
    q.First();
    QVERIFY(q.Bof());
    QCOMPARE(q.AsString("yhbh"), "001");
    q.Close();
    QVERIFY(!q.Active());
    // Close leaves the query inactive with no rows, and RecNo returns -1 and not 0.
    QCOMPARE(q.RecordCount(), 0);
    QCOMPARE(q.RecNo(), -1);
}

void TestDbware::emptyResult()
{
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qzg;
    // The where clause 1=0 gives a result with columns but no rows.
    q.SetSql("select * from zgxxb where 1=0 ");
    q.Open();
    QVERIFY(q.IsEmpty());
    QVERIFY(q.Bof() && q.Eof());
    QCOMPARE(q.RecNo(), -1);
    // The column names are known even without rows, while FieldByName gives an invalid QVariant
    // because there is no row to read.
    QCOMPARE(q.FieldName(0), "py");
    QVERIFY(!q.FieldByName("py").isValid());
    // Next and Last on an empty result do nothing and leave RecNo at -1.
    q.Next();
    q.Last();
    QCOMPARE(q.RecNo(), -1);
}

void TestDbware::locate()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qhz;
    q.SetSql("select * from x_yhmcb order by xh ");
    q.Open();
    QVERIFY(q.Locate("yhbh", QString("003")));
    QCOMPARE(q.AsString("yhmc"), "张三");
    QVERIFY(q.Locate("xh", 2));
    QCOMPARE(q.AsString("yhbh"), "002");
    // A failed Locate leaves the cursor on the row it was already on, here the second household.
    QVERIFY(!q.Locate("yhbh", QString("004")));
    QCOMPARE(q.AsString("yhbh"), "002");
    // Locating an invalid QVariant matches a Null cell, so it finds household 002, the one without
    // a telephone.
    QVERIFY(q.Locate("lxdh", QVariant()));
    QCOMPARE(q.AsString("yhbh"), "002");
    const qlonglong iid = q.AsInteger("iid");
    q.First();
    // After First, a Locate by iid lands on the middle row, so the search is not limited to the
    // rows after the cursor.
    QVERIFY(q.Locate("iid", iid));
    QCOMPARE(q.RecNo(), 1);
}

void TestDbware::signalsForGrids()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qhz;
    QSignalSpy data(&q, &TQuery::dataChanged);
    QSignalSpy row(&q, &TQuery::currentRowChanged);
    q.SetSql("select * from x_yhmcb order by xh ");
    q.Open();
    // Open emits dataChanged once for the whole result and not once per row.
    QCOMPARE(data.count(), 1);
    q.Next();
    QCOMPARE(row.count(), 1);
    // currentRowChanged carries the new row number, which is 1 after a single Next.
    QCOMPARE(row.last().at(0).toInt(), 1);
    q.Close();
    q.Close();
    // The second Close on a query that is already closed emits nothing, so only two dataChanged
    // signals are counted, one from Open and one from the first Close.
    QCOMPARE(data.count(), 2);
}

void TestDbware::statementErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("param");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");
    // Driver errors that point to a missing table or column are shown with the Chinese cause first
    // and the driver's words in parentheses.
    QTest::newRow("missing table") << "select * from nope" << "" << true
                                   << "数据库中缺少所需的数据表或字段，可能不是本系统的数据库（no such table: nope）";
    // Parameter errors name the query (qcx) so the faulty call site can be found, both for a value
    // never given and for a name absent from the text.
    QTest::newRow("parameter without value") << "select * from zgxxb where py= :py " << "" << true << "Parameter 'py' of qcx has no value";
    QTest::newRow("unknown parameter") << "select * from zgxxb " << "py" << true << "Parameter 'py' not found in qcx";
    QTest::newRow("open on an update") << "update zgxxb set bz='x' where 1=0 " << "" << true << "The statement of qcx returns no rows";
    // The bad column is found by ExecSQL as well as by Open, and it yields the same Chinese
    // message as a missing table.
    QTest::newRow("bad column in update") << "update zgxxb set nope=1 " << "" << false
                                          << "数据库中缺少所需的数据表或字段，可能不是本系统的数据库（no such column: nope）";
}

void TestDbware::statementErrors()
{
    QFETCH(QString, sql);
    QFETCH(QString, param);
    QFETCH(bool, open);
    QFETCH(QString, message);
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qcx;
    q.Close();
    q.SetSql(sql);
    try {
        if (!param.isEmpty())
            q.ParamByName(param, QString("913"));
        if (open)
            q.Open();
        else
            q.ExecSQL();
        QFAIL("no error");
    } catch (const TDbError& e) {
        QCOMPARE(QString::fromStdString(e.what()), message);
    }
    // Whichever step failed, the query is left inactive and holds no partial result.
    QVERIFY(!q.Active());
}

// What the operator reads when a save fails on a real file: the cause in Chinese, the driver's
// own words after it.
void TestDbware::failuresTellTheirCauseInChinese_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");
    QTest::newRow("another counter writing") << "locked" << "数据库正被其他收费电脑或程序使用，请稍后再试（database is locked）";
    QTest::newRow("connection closed") << "closed" << "数据库未打开，请退出本系统后重新登录（The database is not open）";
    QTest::newRow("read-only file")
        << "read-only" << "数据库文件是只读的，数据未能写入（attempt to write a readonly database）";
    QTest::newRow("damaged file") << "damaged" << "数据库文件已损坏，请用备份恢复数据（database disk image is malformed）";
    QTest::newRow("column missing")
        << "column" << "数据库中缺少所需的数据表或字段，可能不是本系统的数据库（table x_kxlbb has no column named kxlb）";
    QTest::newRow("full disk") << "full" << "磁盘已满，数据未能写入，请腾出磁盘空间后再试（database or disk is full）";
}

void TestDbware::failuresTellTheirCauseInChinese()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);
    TestFolder folder;
    std::unique_ptr<SmallDisk> disk;
    if (cause == QLatin1String("full")) {
        disk = std::make_unique<SmallDisk>(folder.file(QStringLiteral("stick")), "1m");
        if (!disk->mounted())
            QSKIP(qPrintable(QStringLiteral("a small filesystem cannot be mounted here (%1)").arg(disk->error)));
        // For the full disk case the program folder is moved onto the small mounted filesystem
        // before TestDatabase is built, so the database file itself lives on that disk.
        lanhe::SetProgramFolder(folder.file(QStringLiteral("stick")));
    }
    TestDatabase db;
    ShortLockWait shortWait;
    QVERIFY(dbhouse->OpenDatabaseConnection());
    OtherConnection other(db.path());
    std::unique_ptr<ReadOnlyFile> readOnly;
    if (cause == QLatin1String("locked")) {
        // BEGIN IMMEDIATE takes the write lock on the other connection, so the save here cannot
        // get it and fails as locked once the wait runs out.
        other.Exec("BEGIN IMMEDIATE");
    } else if (cause == QLatin1String("closed")) {
        dbhouse->CloseConnection();
    } else if (cause == QLatin1String("read-only")) {
        dbhouse->CloseConnection();
        // The connection is closed before the file is made read-only and then reopened, so that
        // the new connection meets the read-only file.
        readOnly = std::make_unique<ReadOnlyFile>(db.path());
        QVERIFY(dbhouse->OpenDatabaseConnection());
    } else if (cause == QLatin1String("damaged")) {
        // The first page of the remarks, which the save writes into, overwritten as a failing disk leaves it.
        const qint64 page = other.Value("select rootpage from sqlite_schema where name='x_kxlbb'").toLongLong();
        const qint64 size = other.Value("PRAGMA page_size").toLongLong();
        dbhouse->CloseConnection();
        QFile file(db.path());
        // SQLite numbers its pages from 1, so page p starts at byte (p - 1) * size; with a root
        // page of 5 and pages of 4096 bytes the overwrite starts at byte 16384.
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek((page - 1) * size));
        QCOMPARE(file.write(QByteArray(int(size), '\xab')), size);
        file.close();
        QVERIFY(dbhouse->OpenDatabaseConnection());
    } else if (cause == QLatin1String("column")) {
        // The rename leaves the table in place but without the column kxlb that the save inserts
        // into.
        other.Exec("alter table x_kxlbb rename column kxlb to kxlb_old");
    } else if (cause == QLatin1String("full")) {
        // Only 32 KB are left on the disk, far less than the insert below needs.
        disk->FillLeaving(32 * 1024);
    }
    QString shown;
    try {
        TTransaction save;
        TQuery& in = dbhouse->qin;
        in.Close();
        // Each of the 400 rows stores the prefix followed by 1200 hex characters from 600 random
        // bytes, about 480 KB in all, which overflows the 32 KB left on the full disk.
        in.SetSql(QStringLiteral("insert into x_kxlbb (kxlb) with recursive n(i) as (select 1 union all select i + 1 from n "
                                 "where i < 400) select :kxlb || hex(randomblob(600)) from n"));
        in.ParamByName(QStringLiteral("kxlb"), QStringLiteral("备注"));
        in.ExecSQL();
        // The failure may surface at ExecSQL or at Commit; either way TDbError is caught and only
        // its message is compared.
        save.Commit();
    } catch (const TDbError& e) {
        shown = QString::fromUtf8(e.what());
    }
    if (cause == QLatin1String("locked"))
        other.Exec("ROLLBACK");
    QCOMPARE(shown, message);
}

void TestDbware::colonInsideLiteralIsNoParameter()
{
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qcx;
    // The colon inside the quoted literal '12:30' is no parameter, and the double-quoted "py" is
    // read as a column name.
    q.SetSql("select '12:30' as t, \"py\" from zgxxb where py= :py");
    // ParamByName accepts the name with or without its leading colon.
    q.ParamByName(":py", QString("913"));
    q.Open();
    QCOMPARE(q.AsString("t"), "12:30");
    QCOMPARE(q.AsString("py"), "913");
}

void TestDbware::withoutTransactionFirstStatementStays()
{
    TestFolder folder;
    TestDatabase db;
    dbhouse->qin.SetSql("insert into x_ssqyb (ssqy) values ('东区')");
    dbhouse->qin.ExecSQL();
    dbhouse->qin.SetSql("insert into x_ssqyb (nope) values ('西区')");
    // Without a TTransaction each statement commits on its own, so the failed second insert leaves
    // the first row stored.
    QVERIFY_THROWS_EXCEPTION(TDbError, dbhouse->qin.ExecSQL());
    QCOMPARE(Count("x_ssqyb"), 1);
}

void TestDbware::transactionRollsBackUnlessCommitted()
{
    TestFolder folder;
    TestDatabase db;
    // The exception leaves the block before Commit, and the destructor of the TTransaction rolls
    // back the first insert as well.
    try {
        TTransaction t;
        dbhouse->qin.SetSql("insert into x_ssqyb (ssqy) values ('东区')");
        dbhouse->qin.ExecSQL();
        dbhouse->qin.SetSql("insert into x_ssqyb (nope) values ('西区')");
        dbhouse->qin.ExecSQL();
        t.Commit();
    } catch (const TDbError&) {
    }
    QCOMPARE(Count("x_ssqyb"), 0);
    {
        TTransaction t;
        dbhouse->qin.SetSql("insert into x_ssqyb (ssqy) values ('东区')");
        dbhouse->qin.ExecSQL();
        t.Commit();
    }
    QCOMPARE(Count("x_ssqyb"), 1);
}

void TestDbware::nestedTransaction()
{
    TestFolder folder;
    TestDatabase db;
    {
        TTransaction outer;
        dbhouse->qin.SetSql("insert into x_ssqyb (ssqy) values ('东区')");
        dbhouse->qin.ExecSQL();
        {
            // The inner transaction ends without Commit, which undoes only its own insert; the
            // outer one still holds 东区, as the count of 1 shows.
            TTransaction inner;
            dbhouse->qin.SetSql("insert into x_ssqyb (ssqy) values ('西区')");
            dbhouse->qin.ExecSQL();
        }
        QCOMPARE(Count("x_ssqyb"), 1);
        outer.Commit();
    }
    QCOMPARE(Count("x_ssqyb"), 1);
    {
        TTransaction outer;
        {
            TTransaction inner;
            dbhouse->qin.SetSql("insert into x_ssqyb (ssqy) values ('南区')");
            dbhouse->qin.ExecSQL();
            // The inner Commit does not make its row permanent: the outer transaction ends without
            // Commit and takes the inner row with it, so the count stays at 1.
            inner.Commit();
        }
    }
    QCOMPARE(Count("x_ssqyb"), 1);
}

namespace {

void InsertArea(const QString& name)
{
    dbhouse->qin.SetSql("insert into x_ssqyb (ssqy) values (:ssqy)");
    dbhouse->qin.ParamByName("ssqy", name);
    dbhouse->qin.ExecSQL();
}

void SetBusyTimeout(int ms)
{
    // busy_timeout is set on the program's own connection, so its waits for a locked file end
    // after the given number of milliseconds.
    QSqlQuery q(dbhouse->democnn());
    QVERIFY(q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(ms)));
}

} // namespace

// Another program reads while this one commits: the commit cannot get the file. It must fail
// loudly and leave the connection out of any transaction, so the saves after it are stored.
void TestDbware::failedCommitRollsBackForReal()
{
    TestFolder folder;
    TestDatabase db;
    // With only 100 ms to wait, the commit gives up quickly while the reader holds its lock.
    SetBusyTimeout(100);
    OtherConnection reader(db.path());
    reader.HoldReadLock();
    {
        TTransaction t;
        InsertArea("东区");
        // Commit throws TDbError, and the TTransaction leaving its block afterwards finds nothing
        // left to roll back or end.
        QVERIFY_THROWS_EXCEPTION(TDbError, t.Commit());
    }
    // After the failed commit the connection is out of any transaction; otherwise the later saves
    // would join a transaction that never ends.
    QVERIFY(!dbhouse->InTransaction());
    reader.Release();
    {
        TTransaction t;
        InsertArea("西区");
        t.Commit();
    }
    InsertArea("南区");
    QVERIFY(!dbhouse->InTransaction());
    OtherConnection fresh(db.path());
    // A fresh connection sees only what reached the file: 西区 and 南区 were stored, 东区 from the
    // failed commit was not.
    QCOMPARE(fresh.Value("select count(*) from x_ssqyb").toInt(), 2);
    QCOMPARE(fresh.Value("select count(*) from x_ssqyb where ssqy='东区'").toInt(), 0);
}

namespace {

// Records the wait hook's calls while it lives.
struct HookCalls
{
    // Each call is recorded as true when a wait begins and false when it ends, so one wait reads
    // as {true, false}.
    std::vector<bool> calls;
    HookCalls()
    {
        // The hook is static on Tdbhouse and affects every connection, which is why the destructor
        // below clears it again.
        Tdbhouse::SetLockWaitHook([this](bool waiting) { calls.push_back(waiting); });
    }
    ~HookCalls() { Tdbhouse::SetLockWaitHook({}); }
};

// One action of the entry page: a few reads that go on when they fail (as the fee calculation
// reads the loss ratio), then the save's transaction. The messages of its failures.
QStringList ActionOfManyStatements()
{
    QStringList failures;
    // Each of the four reads catches its own failure and the action goes on, as the reads of an
    // entry page do.
    for (int i = 0; i < 4; ++i) {
        try {
            Count("x_yhmcb");
        } catch (const TDbError& e) {
            failures.append(QString::fromUtf8(e.what()));
        }
    }
    try {
        TTransaction t;
        InsertArea("东区");
        t.Commit();
    } catch (const TDbError& e) {
        failures.append(QString::fromUtf8(e.what()));
    }
    return failures;
}

} // namespace

// Another program holds the file locked for writing, so that even reads wait: an action of many
// statements waits the busy timeout once, not once per statement, tells the operator why it
// failed, and shows its wait meanwhile. The next action, back from the event loop, waits anew.
void TestDbware::actionWaitsOnceForAnotherWriter()
{
    TestFolder folder;
    TestDatabase db;
    const int usual = Tdbhouse::BusyTimeoutMs();
    // The busy timeout is raised to 1.5 s for this test, and the scope guard restores the usual
    // value even if a check fails early.
    Tdbhouse::SetBusyTimeoutMs(1500);
    const auto restore = qScopeGuard([usual] { Tdbhouse::SetBusyTimeoutMs(usual); });
    HookCalls hook;
    OtherConnection other(db.path());
    // BEGIN EXCLUSIVE also blocks readers, so even the four reads of the action wait for the lock
    // and fail.
    other.Exec("BEGIN EXCLUSIVE");
    const QString locked = QStringLiteral("数据库正被其他收费电脑或程序使用，请稍后再试（database is locked）");
    for (int action = 0; action < 2; ++action) {
        QElapsedTimer clock;
        clock.start();
        const QStringList failures = ActionOfManyStatements();
        // A wait per statement would take five timeouts.
        QVERIFY2(clock.elapsed() < 4500, qPrintable(QString::number(clock.elapsed())));
        // Four failed reads and one failed save give five copies of the same message about the
        // locked database.
        QCOMPARE(failures, QStringList(5, locked));
        // One wait begins and ends for the whole action, so the hook sees exactly one pair of
        // calls.
        QCOMPARE(hook.calls, (std::vector<bool>{true, false}));
        QVERIFY(!dbhouse->InTransaction());
        // Returning to the event loop marks the end of the action, and the second action is
        // expected to wait once again.
        QCoreApplication::processEvents();
        hook.calls.clear();
    }
    other.Exec("ROLLBACK");
    QCOMPARE(Count("x_ssqyb"), 0);
    InsertArea("西区");
    QCOMPARE(Count("x_ssqyb"), 1);
    // Once the file is free, reads and writes take the lock at once, so the hook is never called.
    QVERIFY(hook.calls.empty());
}

// A second writer holds the write lock for a moment: the transaction waits for it instead of
// failing, and both writes are stored.
void TestDbware::writerWaitsForAnotherWriter()
{
    TestFolder folder;
    TestDatabase db;
    std::binary_semaphore locked(0);
    bool otherStored = false;
    std::thread other([&, path = db.path()] {
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "other-writer");
            c.setDatabaseName(path);
            c.open();
            QSqlQuery w(c);
            const bool began = w.exec("BEGIN IMMEDIATE") && w.exec("insert into x_ssqyb (ssqy) values ('北区')");
            // The semaphore is released only after the insert inside BEGIN IMMEDIATE, so the main
            // thread starts its transaction while the write lock is surely held.
            locked.release();
            // The other writer keeps the lock for 600 ms and then commits, so the TTransaction
            // here has to wait rather than fail.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            otherStored = began && w.exec("COMMIT");
            // finish and close run before removeDatabase, so that no query still uses the
            // connection when it is removed.
            w.finish();
            c.close();
        }
        QSqlDatabase::removeDatabase("other-writer");
    });
    locked.acquire();
    HookCalls hook;
    {
        TTransaction t;
        // The wait shows up as soon as the TTransaction is constructed, so the write lock is taken
        // at the start of the transaction and not at the first write.
        QCOMPARE(hook.calls, (std::vector<bool>{true, false}));
        InsertArea("东区");
        t.Commit();
    }
    other.join();
    QVERIFY(otherStored);
    QCOMPARE(Count("x_ssqyb"), 2);
    // Neither the insert nor the commit waits again, so the hook's calls stay the single pair.
    QCOMPARE(hook.calls, (std::vector<bool>{true, false}));
}

// The transaction reads first (the free bill number), then writes. Another instance starting to
// write in between must wait for it: a transaction that took no write lock at its start could
// not write any more, since each would wait for the other.
void TestDbware::readThenWriteWhileAnotherWriterStarts()
{
    TestFolder folder;
    TestDatabase db;
    std::binary_semaphore trying(0);
    bool otherStored = false;
    bool stored = false;
    std::thread other;
    {
        TTransaction t;
        // The transaction reads before it writes, as a save does when it looks up the free bill
        // number.
        QCOMPARE(Count("x_ssqyb"), 0);
        other = std::thread([&, path = db.path()] {
            {
                QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "other-writer");
                c.setDatabaseName(path);
                // With a 10 s busy timeout the other writer waits for this transaction instead of
                // failing at BEGIN IMMEDIATE.
                c.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
                c.open();
                QSqlQuery w(c);
                trying.release();
                otherStored = w.exec("BEGIN IMMEDIATE") && w.exec("insert into x_ssqyb (ssqy) values ('北区')")
                    && w.exec("COMMIT");
                w.finish();
                c.close();
            }
            QSqlDatabase::removeDatabase("other-writer");
        });
        trying.acquire();
        // The 300 ms pause gives the other thread time to reach BEGIN IMMEDIATE and start waiting
        // before this transaction writes.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        try {
            InsertArea("东区");
            t.Commit();
            stored = true;
        } catch (const TDbError&) {
        }
    }
    other.join();
    QVERIFY(stored);
    QVERIFY(otherStored);
    QCOMPARE(Count("x_ssqyb"), 2);
}

void TestDbware::openRefusesMissingOrForeignFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("sqliteOfOtherProgram");
    // An empty content with no database means that no file exists at the path at all.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("text file") << QByteArray("this is no database\n") << false;
    // A real SQLite file of another program, holding an x_dfdjb table that has only djh, is
    // refused just like a text file.
    QTest::newRow("other database") << QByteArray() << true;
}

void TestDbware::openRefusesMissingOrForeignFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, sqliteOfOtherProgram);
    TestFolder folder;
    Tdbhouse house;
    const QString path = folder.file("qmkDemo.db");
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    if (sqliteOfOtherProgram) {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec("create table x_dfdjb (djh text)"));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
    }
    QVERIFY(!house.OpenDatabaseConnection());
    QVERIFY(!house.Connected());
    // A refused open creates no file where none existed, and it does not change a file that was
    // there.
    QCOMPARE(QFile::exists(path), !content.isEmpty() || sqliteOfOtherProgram);
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
}

void TestDbware::openInFolderWithBlanksAndChinese()
{
    TestFolder folder;
    // The folder name contains a blank, Chinese characters, # and %, characters that a URI form of
    // the path would treat specially.
    const QString sub = folder.path() + "收费 数据 #1%";
    QVERIFY(QDir().mkpath(sub));
    lanhe::SetProgramFolder(sub);
    TestDatabase db;
    QVERIFY(dbhouse->Connected());
    QCOMPARE(db.path(), sub + "/qmkDemo.db");
    // TestDatabase starts with one row in zgxxb, so a count of 1 shows that the database at this
    // path was opened.
    QCOMPARE(Count("zgxxb"), 1);
}

void TestDbware::parametersFollowSqlText()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qcx;
    q.SetSql("select count(*) from x_yhmcb where xh>= :xh");
    q.ParamByName("xh", 2);
    q.Open();
    QCOMPARE(q.AsInteger("expr1000"), 2);
    q.SetSql("select count(*) from x_yhmcb where yhbh<> :yhbh");
    // A new SetSql drops the old text's parameters, so xh is unknown until AddSql brings it back.
    QVERIFY_THROWS_EXCEPTION(TDbError, q.ParamByName("xh", 2));
    q.ParamByName("yhbh", QString("002"));
    q.AddSql(" and xh>= :xh");
    q.ParamByName("xh", 2);
    q.Open();
    QCOMPARE(q.AsInteger("expr1000"), 1);
    // The same text again: values given anew.
    q.SetSql("select count(*) from x_yhmcb where xh>= :xh");
    // Setting the same text again does not bring back the earlier values, so the unbound xh makes
    // Open throw.
    QVERIFY_THROWS_EXCEPTION(TDbError, q.Open());
    q.ParamByName("xh", 3);
    q.Open();
    QCOMPARE(q.AsInteger("expr1000"), 1);
}

void TestDbware::statementRunsAgainAfterReconnect()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    for (int round = 0; round < 2; ++round) {
        TQuery& q = dbhouse->qcx;
        q.SetSql("select yhmc from x_yhmcb where yhbh= :yhbh");
        q.ParamByName("yhbh", QString("003"));
        q.Open();
        QCOMPARE(q.AsString("yhmc"), "张三");
        // Opening the database again on a live connection reconnects, and the second round runs
        // the kept statement on the new connection.
        QVERIFY(dbhouse->OpenDatabaseConnection());
    }
}

// Statements are kept compiled between runs; none may stay in progress, or the schema could
// not change and a transaction could not end.
void TestDbware::finishedStatementsHoldNothing()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qcx;
    q.SetSql("select * from x_yhmcb order by xh");
    q.Open();
    q.SetSql("update x_yhmcb set lxdh='1' where 1=0 ");
    // The update only fails because it returns no rows, after it has run, so its compiled
    // statement ends without staying in progress.
    QVERIFY_THROWS_EXCEPTION(TDbError, q.Open());
    {
        TTransaction t;
        dbhouse->qin.SetSql("insert into x_ssqyb (ssqy) values ('东区')");
        dbhouse->qin.ExecSQL();
        t.Commit();
    }
    QCOMPARE(Count("x_ssqyb"), 1);
    // Dropping a table changes the schema, which SQLite refuses while any statement on the
    // connection is still running.
    dbhouse->qup.SetSql("drop table x_yhmcb");
    dbhouse->qup.ExecSQL();
    q.SetSql("select * from x_yhmcb order by xh");
    // With the table gone, the same select text can no longer be compiled and throws instead of
    // using the old statement.
    QVERIFY_THROWS_EXCEPTION(TDbError, q.Open());
}

// The statements stay compiled between runs, but no value of a run stays bound to them: a text
// bound in place would point into memory that the next run writes.
void TestDbware::runsLeaveNoValueBound()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qcx;
    q.SetSql("select yhmc from x_yhmcb where yhbh= :yhbh and xh= :xh");
    q.ParamByName("yhbh", QString("002"));
    q.ParamByName("xh", 2);
    q.Open();
    QCOMPARE(q.AsString("yhmc"), QString("李二"));
    {
        TTransaction t;
        InsertArea("东区");
        t.Commit();
    }
    const QVariant handle = dbhouse->democnn().driver()->handle();
    // For the QSQLITE driver the handle QVariant holds a sqlite3 pointer, from which the compiled
    // statements of the connection can be listed.
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    int withValues = 0;
    // sqlite3_next_stmt walks every statement still compiled on the connection, including those
    // kept between runs.
    for (sqlite3_stmt* s = sqlite3_next_stmt(connection, nullptr); s; s = sqlite3_next_stmt(connection, s)) {
        QVERIFY(!sqlite3_stmt_busy(s));
        if (sqlite3_bind_parameter_count(s) == 0)
            continue;
        ++withValues;
        // sqlite3_expanded_sql writes each bound value into the text and unbound ones as NULL, so
        // an earlier value that was still bound would appear in it; the string is freed with
        // sqlite3_free.
        char* expanded = sqlite3_expanded_sql(s);
        const QString text = QString::fromUtf8(expanded);
        sqlite3_free(expanded);
        for (const char* value : {"002", "李二", "王一", "东区", "555"})
            QVERIFY2(!text.contains(QString::fromUtf8(value)), qPrintable(text));
    }
    // At least three compiled statements take parameters: the household insert, the select by yhbh
    // and xh, and the area insert.
    QVERIFY(withValues >= 3);
}

// A tick set on the grid: the fetched row follows the database without a new fetch.
void TestDbware::valueChangedInPlace()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qhz;
    q.SetSql("select * from x_yhmcb order by iid");
    q.Open();
    QSignalSpy changed(&q, &TQuery::rowChanged);
    const int column = q.FieldIndex("yhmc");
    q.SetValue(1, column, QStringLiteral("改名"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toInt(), 1);
    QCOMPARE(q.Value(1, column).toString(), QStringLiteral("改名"));
    q.SetValue(1, column, QVariant(QMetaType(QMetaType::QString)));   // a Null reads as Null
    QVERIFY(!q.Value(1, column).isValid());
    q.SetValue(99, column, 1);   // outside the result: nothing
    // Only the two calls inside the result emitted rowChanged; the call for row 99 emitted nothing
    // and added no row.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(q.RecordCount(), 3);
}

void TestDbware::pageCacheHoldsScatteredBills()
{
    TestFolder folder;
    TestDatabase db;
    QSqlQuery q(dbhouse->democnn());
    QVERIFY(q.exec("pragma cache_size"));
    QVERIFY(q.next());
    // A negative cache_size is counted in KiB, so -32768 means a page cache of 32 MiB.
    QCOMPARE(q.value(0).toInt(), -32768);
}

void TestDbware::writesStoreWhatTheDriverStores_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    // Three columns times eleven values give 33 rows, each comparing a TQuery write with the
    // driver's own write of the same value.
    for (const char* column : {"yhmc", "zje", "nf"}) {
        const QByteArray c(column);
        QTest::newRow(c + " int") << column << QVariant(-7);
        QTest::newRow(c + " long") << column << QVariant(qlonglong(1) << 40);
        QTest::newRow(c + " unsigned") << column << QVariant(4000000000u);
        QTest::newRow(c + " unsigned long") << column << QVariant(qulonglong(1) << 63);
        QTest::newRow(c + " double") << column << QVariant(0.1 + 0.2);
        QTest::newRow(c + " float") << column << QVariant(2.5f);
        QTest::newRow(c + " time stamp") << column << QVariant(QDateTime(QDate(2024, 3, 9), QTime(8, 5, 9, 120)));
        QTest::newRow(c + " time") << column << QVariant(QTime(23, 59, 1));
        QTest::newRow(c + " bytes") << column << QVariant(QByteArray("ab\0c", 4));
        // A Null of type int and an invalid QDateTime check that typed Nulls also reach the file
        // as the driver writes them.
        QTest::newRow(c + " null int") << column << QVariant(QMetaType::fromType<int>());
        QTest::newRow(c + " null time stamp") << column << QVariant(QDateTime());
    }
}

void TestDbware::datesStoredAsYearMonthDay_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("stored");
    QTest::newRow("a bill date") << QDate(2024, 3, 9) << "text:'2024-03-09'";
    QTest::newRow("first day of year 1") << QDate(1, 1, 1) << "text:'0001-01-01'";
    QTest::newRow("last day of year 9999") << QDate(9999, 12, 31) << "text:'9999-12-31'";
    // A year of five digits is written in full, 10000 giving '10000-01-02'.
    QTest::newRow("beyond four digits") << QDate(10000, 1, 2) << "text:'10000-01-02'";
    // An invalid QDate is stored as Null; quote() shows it as NULL and typeof as null.
    QTest::newRow("no date") << QDate() << "null:NULL";
}

// Dates are kept as "yyyy-MM-dd" texts, which the queries compare and sort as dates.
void TestDbware::datesStoredAsYearMonthDay()
{
    QFETCH(QDate, date);
    QFETCH(QString, stored);
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qin;
    q.SetSql("insert into x_dfdjb (djh,drq) values ('1', :drq)");
    q.ParamByName("drq", date);
    QCOMPARE(q.ExecSQL(), 1);
    QSqlQuery check(dbhouse->democnn());
    QVERIFY(check.exec("select typeof(drq), quote(drq) from x_dfdjb"));
    QVERIFY(check.next());
    QCOMPARE(check.value(0).toString() + ":" + check.value(1).toString(), stored);
    if (date.isValid()) {
        dbhouse->qcx.SetSql("select djh from x_dfdjb");
        dbhouse->qcx.Open();
        // Locate on djh first proves that the row is there; the second Locate then has to match
        // the stored text against the QDate.
        QVERIFY(dbhouse->qcx.Locate("djh", QString("1")));
        dbhouse->qcx.SetSql("select drq from x_dfdjb");
        dbhouse->qcx.Open();
        QVERIFY(dbhouse->qcx.Locate("drq", date));
    }
}

// A write runs below the query layer; what reaches the file must not change for that.
void TestDbware::writesStoreWhatTheDriverStores()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qin;
    q.SetSql("insert into x_dfdjb (djh," + column + ") values ('1', :v)");
    q.ParamByName("v", value);
    QCOMPARE(q.ExecSQL(), 1);
    QSqlQuery driver(dbhouse->democnn());
    // The driver's write uses a positional ? with addBindValue, so its row 2 is the reference for
    // row 1.
    QVERIFY(driver.prepare("insert into x_dfdjb (djh," + column + ") values ('2', ?)"));
    driver.addBindValue(value);
    QVERIFY(driver.exec());
    QSqlQuery check(dbhouse->democnn());
    QVERIFY(check.exec("select typeof(" + column + "), quote(" + column + ") from x_dfdjb order by djh"));
    QVERIFY(check.next());
    const QString ours = check.value(0).toString() + ":" + check.value(1).toString();
    QVERIFY(check.next());
    // typeof and quote together compare the storage class and the exact stored value, so a float
    // stored as text or with other digits would differ.
    QCOMPARE(ours, check.value(0).toString() + ":" + check.value(1).toString());
}

void TestDbware::namesAsWrittenInAnyCaseOrWithColon()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qcx;
    // Rows xh 1, 2 and 3 with low=1 and high=3: xh>=1 and xh<=3 and xh<>2 leaves xh 1 and 3, a
    // count of 2.
    q.SetSql("select count(*) from x_yhmcb where xh>= :Low and xh<= :high and xh<> :low + 1");
    q.ParamByName("LOW", 1);
    q.ParamByName(":High", 3);
    q.Open();
    QCOMPARE(q.AsInteger("expr1000"), 2);
    // With low=2 only xh 2 passes, since xh>=2 and xh<>3, so the count drops to 1.
    q.ParamByName("low", 2);   // both places of the name take the new value
    q.Open();
    QCOMPARE(q.AsInteger("expr1000"), 1);
    // A name must match in full, apart from case and colon; "lo" is no prefix match for low.
    QVERIFY_THROWS_EXCEPTION(TDbError, q.ParamByName("lo", 1));
    TQuery& w = dbhouse->qup;
    w.SetSql("update x_yhmcb set lxdh= :Tel where xh>= :XH");
    w.ParamByName("tel", QString("888"));
    w.ParamByName(":xh", 2);
    // Both households with xh 2 and 3 are changed, so ExecSQL returns 2.
    QCOMPARE(w.ExecSQL(), 2);
    w.SetSql("update x_yhmcb set lxdh= :Tel where xh>= :XH");
    w.ParamByName("tel", QString("999"));
    QVERIFY_THROWS_EXCEPTION(TDbError, w.ExecSQL());   // the same text again: every value anew
    // The failed second update wrote nothing, so the two rows still hold 888.
    QCOMPARE(Count("x_yhmcb where lxdh='888'"), 2);
}

// Writes are kept compiled on the connection; closing it lets them go, so the file is released
// and the next connection compiles them afresh.
void TestDbware::compiledWritesLetTheConnectionClose()
{
    TestFolder folder;
    TestDatabase db;
    for (int round = 0; round < 2; ++round) {
        TQuery& q = dbhouse->qin;
        q.SetSql("insert into x_ssqyb (ssqy) values (:ssqy)");
        q.ParamByName("ssqy", QString("区%1").arg(round));
        QCOMPARE(q.ExecSQL(), 1);
        dbhouse->CloseConnection();
        // Closing while compiled writes are still kept ends with no error on the connection.
        QCOMPARE(dbhouse->democnn().lastError().type(), QSqlError::NoError);
        QVERIFY(dbhouse->OpenDatabaseConnection());
    }
    QCOMPARE(Count("x_ssqyb"), 2);
    TQuery& bad = dbhouse->qup;
    bad.SetSql("insert into x_ssqyb (ssqy) values (:ssqy); delete from x_ssqyb");
    bad.ParamByName("ssqy", QString("北区"));
    // A text of two statements is refused as a whole: the insert does not run and the delete is
    // not reached, so the count stays 2.
    QVERIFY_THROWS_EXCEPTION(TDbError, bad.ExecSQL());
    bad.SetSql("insert into nosuch (ssqy) values (:ssqy)");
    bad.ParamByName("ssqy", QString("北区"));
    QVERIFY_THROWS_EXCEPTION(TDbError, bad.ExecSQL());
    // After both refusals the two rows written before the reconnects are all that is stored.
    QCOMPARE(Count("x_ssqyb"), 2);
}

void TestDbware::rowsReadAsTheDriverReadsThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("declared columns") << "select yhbh, xh, sqcsl, lxdh from x_yhmcb order by xh";
    QTest::newRow("computed columns") << "select count(*), 1.5, 'x', null, x'00ff', xh * 2 from x_yhmcb group by xh order by xh";
    QTest::newRow("empty result") << "select yhbh, xh, count(*) + 1, null from x_yhmcb where xh < 0 group by xh";
    QTest::newRow("quoted name") << "select xh as \"序号\", '' as blank from x_yhmcb order by xh";
    // Household 002 has no telephone, and the other columns left out of AddHouseholds are Null in
    // every row.
    QTest::newRow("every column with a Null") << "select * from x_yhmcb order by xh";
    // The three rows give the same column a different storage class in each row, so types cannot
    // be judged from the first row alone.
    QTest::newRow("kinds changing from row to row")
        << "select 1 as n, 2.5, 'x', null, x'00ff', '', '住户😀' "
           "union all select -9223372036854775807, 1e300, null, 'y', x'', '物业费', 3 "
           "union all select null, -0.1, 7, 4.25, null, ' ', null";
}

// Grids and prints read the fetched rows by their types; reading below the query layer must
// not change a type or a value.
void TestDbware::rowsReadAsTheDriverReadsThem()
{
    QFETCH(QString, sql);
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qcx;
    q.SetSql(sql);
    q.Open();
    QSqlQuery driver(dbhouse->democnn());
    QVERIFY(driver.exec(sql));
    const bool hasRow = driver.next();
    const QSqlRecord record = driver.record();
    QCOMPARE(q.FieldCount(), record.count());
    for (int c = 0; c < record.count(); ++c) {
        QCOMPARE(q.FieldName(c), record.fieldName(c));
        // The types of the columns are compared as well as their names, since grids pick their
        // display from FieldType.
        QCOMPARE(q.FieldType(c), record.field(c).metaType());
    }
    // The driver row was fetched before the record was taken, so hasRow records whether any row
    // exists.
    QCOMPARE(q.RecordCount() > 0, hasRow);
    for (int r = 0; r < q.RecordCount(); ++r, driver.next()) {
        for (int c = 0; c < record.count(); ++c) {
            const QVariant ours = q.Value(r, c);
            const QVariant theirs = driver.value(c);
            // TQuery gives a Null as an invalid QVariant while the driver gives a null QVariant of
            // the column's type, hence the comparison of validity with isNull.
            QCOMPARE(ours.isValid(), !theirs.isNull());
            if (ours.isValid()) {
                QCOMPARE(ours.metaType(), theirs.metaType());
                QCOMPARE(ours, theirs);
            }
        }
    }
}

// Grids measure and add up thousands of cells as fetched, without a QVariant each: a number or
// a text as the driver reads it, a blob, and a value read or set before, only by Value.
void TestDbware::cellsReadInPlaceAsTheDriverReadsThem()
{
    using Kind = TQuery::TFetched::Kind;
    QFETCH(QString, sql);
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qcx;
    q.SetSql(sql);
    q.Open();
    QSqlQuery driver(dbhouse->democnn());
    QVERIFY(driver.exec(sql));
    for (int r = 0; r < q.RecordCount(); ++r) {
        QVERIFY(driver.next());
        for (int c = 0; c < q.FieldCount(); ++c) {
            const QVariant theirs = driver.value(c);
            // Fetched returns the cell without building a QVariant: an integer, a real, a UTF-8
            // text, Null, or ByValue for a cell kept as a QVariant, such as a blob.
            const TQuery::TFetched fetched = q.Fetched(r, c);
            const QString where = QStringLiteral("row %1 column %2").arg(r).arg(c);
            switch (fetched.kind) {
            case Kind::Null:
                QVERIFY2(theirs.isNull(), qPrintable(where));
                break;
            case Kind::Integer:
                QCOMPARE(QVariant(qlonglong(fetched.integer)), theirs);
                break;
            case Kind::Real:
                QCOMPARE(QVariant(fetched.real), theirs);
                break;
            case Kind::Text:
                QCOMPARE(QVariant(QString::fromUtf8(fetched.text)), theirs);
                break;
            case Kind::ByValue:
                QVERIFY2(theirs.metaType().id() == QMetaType::QByteArray, qPrintable(where));
                break;
            }
            // The row read whole gives the same cell.
            const TQuery::TFetched inRow = q.FetchedRow(r)[c];
            // Equal data pointers show that the row and the single cell view the same bytes, so
            // neither makes a copy of the text.
            QVERIFY2(inRow.kind == fetched.kind && inRow.integer == fetched.integer && inRow.real == fetched.real
                         && inRow.text == fetched.text && inRow.text.data() == fetched.text.data(),
                     qPrintable(where));
            q.Value(r, c);
            // After Value has been called on a cell, the cell is kept as a QVariant, so Fetched
            // reports it as ByValue from then on unless it is Null.
            QVERIFY2(fetched.kind == Kind::Null || q.Fetched(r, c).kind == Kind::ByValue, qPrintable(where));
            QCOMPARE(q.FetchedRow(r)[c].kind, q.Fetched(r, c).kind);
        }
    }
    // Rows and columns outside the result, on either side, give Null instead of reading beyond the
    // stored cells.
    QCOMPARE(q.Fetched(q.RecordCount(), 0).kind, Kind::Null);   // outside the result
    QCOMPARE(q.Fetched(0, q.FieldCount()).kind, Kind::Null);
    QCOMPARE(q.FetchedRow(q.RecordCount())[0].kind, Kind::Null);
    QCOMPARE(q.FetchedRow(-1)[0].kind, Kind::Null);
    if (q.RecordCount() > 0) {
        QCOMPARE(q.FetchedRow(0)[q.FieldCount()].kind, Kind::Null);
        QCOMPARE(q.FetchedRow(0)[-1].kind, Kind::Null);
    }
    if (q.RecordCount() > 0) {
        // SetValue stores a QVariant in the cell, which Fetched reports as ByValue afterwards.
        q.SetValue(0, 0, QStringLiteral("改名"));
        QCOMPARE(q.Fetched(0, 0).kind, Kind::ByValue);
    }
}

// A statement that fails on a later row shows no part of its result.
void TestDbware::failureWhileReadingRowsLeavesNoResult()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qcx;
    // json() raises an error on 'x', which is not valid JSON, so the statement fails on the third
    // row after the first two have been read.
    q.SetSql("select yhbh, json(case when xh=3 then 'x' else xh end) from x_yhmcb order by xh");
    QVERIFY_THROWS_EXCEPTION(TDbError, q.Open());
    QVERIFY(!q.Active());
    QCOMPARE(q.RecordCount(), 0);
    QCOMPARE(q.FieldCount(), 0);
    q.SetSql("select yhbh from x_yhmcb order by xh");
    q.Open();
    QCOMPARE(q.RecordCount(), 3);
}

// A grid export reads every cell in place: a value handed out stays valid while later cells
// are read, until the rows are fetched again.
void TestDbware::valueReadStaysWhereItIs()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qcx;
    q.SetSql("select yhmc, xh, lxdh from x_yhmcb order by xh");
    q.Open();
    // A reference to the first cell is kept, and the loop below reads every other cell before it
    // is used again.
    const QVariant& name = q.Value(0, 0);
    const QVariant* const where = &name;
    for (int r = 0; r < q.RecordCount(); ++r)
        for (int c = 0; c < q.FieldCount(); ++c)
            q.Value(r, c);
    // Reading later cells does not move the stored QVariant, so the address taken first is still
    // the cell's address.
    QCOMPARE(&q.Value(0, 0), where);
    QCOMPARE(name, QVariant(QString("王一")));
    QCOMPARE(q.Value(1, 1), QVariant(qlonglong(2)));
    QVERIFY(!q.Value(1, 2).isValid());
    q.SetValue(0, 0, QString("改名"));
    // SetValue changes the cell in place, so the reference taken before sees the new name.
    QCOMPARE(name, QVariant(QString("改名")));
}

// A statement run again describes its columns from memory; a column added to the table meanwhile
// is there all the same.
void TestDbware::columnsFollowTheTable()
{
    TestFolder folder;
    TestDatabase db;
    ExecSql("insert into x_ssqyb (ssqy) values ('东区')");
    TQuery& q = dbhouse->qcx;
    // The second run of the same text reuses the column description from the first run.
    for (int run = 0; run < 2; ++run) {
        q.SetSql("select * from x_ssqyb ");
        q.Open();
        QCOMPARE(q.AsString("ssqy"), QStringLiteral("东区"));
        QCOMPARE(q.FieldIndex("bz"), -1);
    }
    // After the column is added, the same select text has to describe four columns, the new bz
    // among them, with a text type.
    ExecSql("alter table x_ssqyb add column bz text");
    ExecSql("update x_ssqyb set bz='新'");
    q.SetSql("select * from x_ssqyb ");
    q.Open();
    QVERIFY(q.FieldIndex("bz") >= 0);
    QCOMPARE(q.AsString("bz"), QStringLiteral("新"));
    QCOMPARE(q.FieldType(q.FieldIndex("bz")), QMetaType::fromType<QString>());
}

// main may stand before the definitions that follow, because the class above already declares
// every slot that the test runner calls.
QTEST_GUILESS_MAIN(TestDbware)
// Texts reach the file as the UTF-8 they always did, several in one statement side by side with
// a date; a half of a character pair standing alone is stored as '?'.
void TestDbware::textsStoredAsUtf8_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("letters and digits") << QStringLiteral("Ab1") << QByteArray("416231");
    QTest::newRow("accented letter") << QStringLiteral("é") << QByteArray("C3A9");
    QTest::newRow("Chinese") << QStringLiteral("王一") << QByteArray("E78E8BE4B880");
    QTest::newRow("beyond the basic plane") << QStringLiteral("𠀋") << QByteArray("F0A0808B");
    // U+FFFF is the last character of the basic plane and takes three UTF-8 bytes.
    QTest::newRow("last character") << QString(QChar(0xFFFF)) << QByteArray("EFBFBF");
    // Half of a character pair standing alone becomes the replacement character U+FFFD.
    QTest::newRow("first half at the end") << QString::fromUtf16(u"王\xD800") << QByteArray("E78E8BEFBFBD");
    QTest::newRow("first half before a letter") << QString::fromUtf16(u"\xD800" u"b") << QByteArray("EFBFBD62");
    QTest::newRow("second half alone") << QString::fromUtf16(u"\xDC00" u"x") << QByteArray("EFBFBD78");
    // The first D800..DBFF half stands alone and becomes EF BF BD; the pair DBFF DC00 that follows
    // is U+10FC00, stored as F4 8F B0 80.
    QTest::newRow("first half twice") << QString::fromUtf16(u"\xDBFF\xDBFF\xDC00") << QByteArray("EFBFBDF48FB080");
}

void TestDbware::textsStoredAsUtf8()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, utf8);
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qin;
    q.SetSql("insert into x_dfdjb (djh,yhmc,drq,bzsm) values (:djh,:yhmc,:drq,:bzsm)");
    q.ParamByName("djh", QString("1"));
    q.ParamByName("yhmc", text);
    // A date bound among the texts checks that binding several texts does not disturb the date's
    // yyyy-MM-dd text.
    q.ParamByName("drq", QDate(2024, 3, 9));
    q.ParamByName("bzsm", QStringLiteral("尾") + text);
    QCOMPARE(q.ExecSQL(), 1);
    QSqlQuery check(dbhouse->democnn());
    QVERIFY(check.exec("select hex(djh), hex(yhmc), drq, hex(bzsm) from x_dfdjb"));
    QVERIFY(check.next());
    QCOMPARE(check.value(0).toByteArray(), QByteArray("31"));
    QCOMPARE(check.value(1).toByteArray(), utf8);
    QCOMPARE(check.value(2).toString(), "2024-03-09");
    // bzsm is 尾 (E5 B0 BE) followed by the same text, so a second text in the same statement is
    // stored exactly like the first.
    QCOMPARE(check.value(3).toByteArray(), "E5B0BE" + utf8);
}

// A statement run row after row takes each value by its name, whatever order or spelling the
// names come in from one run to the next.
void TestDbware::namesGivenInAnotherOrder()
{
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qin;
    q.SetSql("insert into x_yhmcb (yhbh,yhmc,xh) values (:yhbh,:yhmc,:xh)");
    q.ParamByName("yhbh", QString("001"));
    q.ParamByName("yhmc", QString("王一"));
    q.ParamByName("xh", 1);
    q.ExecSQL();
    // The second run gives the names in another order and yhmc in upper case with a colon, and
    // each value still reaches its own column.
    q.ParamByName("xh", 2);
    q.ParamByName(":YHMC", QString("李二"));
    q.ParamByName("yhbh", QString("002"));
    q.ExecSQL();
    // A name given twice before a run keeps its last value, so "00x" is replaced by "003".
    q.ParamByName("yhbh", QString("00x"));
    q.ParamByName("yhbh", QString("003"));
    q.ParamByName("xh", 3);
    q.ParamByName("yhmc", QString("张三"));
    q.ExecSQL();
    // A name that is not in the statement throws even in the middle of runs, and the values
    // already given are not taken by it.
    QVERIFY_THROWS_EXCEPTION(TDbError, q.ParamByName("yhbhx", QString("004")));
    QSqlQuery check(dbhouse->democnn());
    QVERIFY(check.exec("select yhbh, yhmc, xh from x_yhmcb order by iid"));
    QStringList rows;
    while (check.next())
        rows << check.value(0).toString() + "," + check.value(1).toString() + "," + check.value(2).toString();
    QCOMPARE(rows, QStringList({"001,王一,1", "002,李二,2", "003,张三,3"}));
}

// A statement run household after household is given the same names in the same order, each
// taken at the place it had last time; a name at another place than last time still finds its
// value, and so does the same name as another string.
void TestDbware::namesGivenInTheSameOrderRunAfterRun()
{
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qin;
    q.SetSql("insert into x_yhmcb (yhbh,yhmc,xh) values (:yhbh,:yhmc,:xh)");
    const QString yhbh = QStringLiteral("yhbh"), yhmc = QStringLiteral("yhmc"), xh = QStringLiteral("xh");
    const char* names[] = {"王一", "李二", "张三"};
    for (int i = 0; i < 3; ++i) {
        q.ParamByName(yhbh, QString("00%1").arg(i + 1));
        q.ParamByName(yhmc, QString::fromUtf8(names[i]));
        q.ParamByName(xh, i + 1);
        QCOMPARE(q.ExecSQL(), 1);
    }
    q.ParamByName(yhbh, QString("004"));
    // The name "xh" built here is a different QString from the xh used before, so the lookup
    // compares text and not string identity.
    q.ParamByName(QString("x") + "h", 4);
    q.ParamByName(yhmc, QString("赵四"));
    QCOMPARE(q.ExecSQL(), 1);
    // In this run yhbh is built anew and given first again, while yhmc and xh keep their earlier
    // order.
    q.ParamByName(QString("yh") + "bh", QString("005"));
    q.ParamByName(yhmc, QString("钱五"));
    q.ParamByName(xh, 5);
    QCOMPARE(q.ExecSQL(), 1);
    QCOMPARE(SqlRows("select yhbh,yhmc,xh from x_yhmcb order by iid"),
             QStringList({"001|王一|1", "002|李二|2", "003|张三|3", "004|赵四|4", "005|钱五|5"}));
}

void TestDbware::namesInAnyOrderTakeTheirSlots_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("as the statement writes them") << QStringList{"yhbh", "yhmc", "xh", "bzsm"};
    QTest::newRow("backwards") << QStringList{"bzsm", "xh", "yhmc", "yhbh"};
    QTest::newRow("one left out and given last") << QStringList{"yhbh", "xh", "bzsm", "yhmc"};
    QTest::newRow("spelled otherwise") << QStringList{"YHBH", ":yhmc", "xh", "Bzsm"};
    QTest::newRow("a name given again") << QStringList{"yhbh", "yhmc", "yhbh", "xh", "bzsm"};
    QTest::newRow("the next name given first") << QStringList{"yhmc", "yhbh", "xh", "bzsm"};
}

// Names given in the statement's order, in another order, spelled otherwise or given twice (the
// last value stands) each take their own slot, in the first run of a statement and in the runs
// after it; a name that stands twice in the SQL takes its value at both places.
void TestDbware::namesInAnyOrderTakeTheirSlots()
{
    QFETCH(QStringList, names);
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qin;
    QStringList expected;
    for (int run = 1; run <= 3; ++run) {
        // SetSql of the same text at the start of each run requires every value again, as in
        // namesAsWrittenInAnyCaseOrWithColon.
        q.SetSql("insert into x_yhmcb (yhbh,yhmc,pyzjh,xh,bzsm) values (:yhbh,:yhmc,:yhbh,:xh,:bzsm)");
        // The second time the statement stays for a second run, as it does row after row.
        for (int again = 0; again < (run == 2 ? 2 : 1); ++again) {
            // Runs give n = 10, 20, 21 and 30; run 2 executes twice without a new SetSql, so the
            // statement is run again with values given in the same order.
            const int n = run * 10 + again;
            for (qsizetype i = 0; i < names.size(); ++i) {
                const QString key = names[i].toLower().remove(u':');
                // A name that comes back later in the list gets "stale" first, and the later value
                // has to replace it.
                const bool givenLater = std::any_of(names.begin() + i + 1, names.end(),
                                                    [&](const QString& later) { return later.toLower().remove(u':') == key; });
                q.ParamByName(names[i], givenLater ? QVariant(QString("stale")) : key == "xh" ? QVariant(n) : QVariant(key + QString::number(n)));
            }
            QCOMPARE(q.ExecSQL(), 1);
            // yhbh stands twice in the SQL, for yhbh and for pyzjh, so the expected row holds it
            // twice, e.g. "yhbh20|yhmc20|yhbh20|20|bzsm20".
            expected << QString("yhbh%1|yhmc%1|yhbh%1|%1|bzsm%1").arg(n);
        }
    }
    QCOMPARE(SqlRows("select yhbh,yhmc,pyzjh,xh,bzsm from x_yhmcb order by iid"), expected);
}

// A query running many statements in turn, one of them given in other lines than another of the
// same text: each run takes its own statement's parameters.
void TestDbware::textsTakenInTurn()
{
    TestFolder folder;
    TestDatabase db;
    AddHouseholds();
    TQuery& q = dbhouse->qcx;
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 8; ++k) {
            const QString name = QString("p%1").arg(k);
            // The k=k tail makes each of the eight texts different, so each round runs eight
            // distinct statements one after another.
            q.SetSql("select count(*) from x_yhmcb where xh>= :" + name + " and " + QString::number(k) + "=" + QString::number(k));
            q.ParamByName(name, k % 4);
            q.Open();
            // With xh 1, 2 and 3 and the limit k % 4, the counts are 3, 3, 2, 1: limit 0 gives
            // min(3, 4) = 3 and limit 3 gives min(3, 1) = 1.
            QCOMPARE(q.AsInteger("expr1000"), std::min(3, 4 - k % 4));
        }
        q.SetSql("select count(*) from x_yhmcb\n where xh<= :high");
        q.ParamByName("high", 2);
        q.Open();
        QCOMPARE(q.AsInteger("expr1000"), 2);
        q.ClearSql();
        // The same statement is built with two AddSql calls, after the SetSql version above, and
        // it takes its own value 1 and not the 2 given before.
        q.AddSql("select count(*) from x_yhmcb");
        q.AddSql(" where xh<= :high");
        q.ParamByName("high", 1);
        q.Open();
        QCOMPARE(q.AsInteger("expr1000"), 1);
        q.ClearSql();
        q.AddSql("select count(*) from x_yhmcb");
        q.AddSql(" where xh>= :low");
        // Text built the same way but with :low has no high parameter, so the name from the
        // previous text is refused.
        QVERIFY_THROWS_EXCEPTION(TDbError, q.ParamByName("high", 1));
        q.ParamByName("low", 3);
        q.Open();
        QCOMPARE(q.AsInteger("expr1000"), 1);
    }
}

#include "tst_dbware.moc"
