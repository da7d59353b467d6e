/*
 * Stores bills through ConvertBill, which turns control names and their texts into a bill or
 * throws BillSaveError naming the field, and SaveBill. SaveBill writes the header to x_dfdjb and
 * one x_djmxb line per nonzero charge, records list words and an unknown household, and given a
 * TBillAsRead snapshot replaces that bill. The first slots call both directly on EntryPageBill's
 * texts and read tables back with SqlRows. The later slots click TPageBillEntry's save button and
 * check messages, the settings file and the page. OtherConnection plays another counter sharing
 * the database file.
 */
#include "Control.h"
#include "OtherConnection.h"
#include "ReadOnlyFile.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "TestSettings.h"
#include "TestSql.h"
#include "TypeText.h"
#include "common/Rights.h"
#include "billing/BillSave.h"
#include "billing/PageBillEntry.h"
#include "common/Numbering.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QSqlQuery>
#include "TestBills.h"

#include <QtTest>
#include <memory>

using namespace lanhe;

namespace {


// Returns a copy of the texts with one control's text set, so each slot changes one field of the
// full bill from EntryPageBill without building a new map.
BillTexts With(BillTexts t, const QString& control, const QString& text)
{
    t.insert(control, text);
    return t;
}

// A bill stored earlier (by the import) with two lines.
void StoreImportedBill(const QString& djh)
{
    // All rows carry 2024-05-06 in drrq, the value a correction must keep; the header's 55 need
    // not match its lines of 55 and 10. Columns not listed are left to the table, and the
    // staleness rows "remark from Null to empty" and "reading from Null to 0" rely on them reading
    // as NULL.
    ExecSql(QStringLiteral("insert into x_dfdjb (djh, yhbh, yhmc, nf, yf, je1, ysje, ssje, drrq) values ('%1', 'A01', '张三', 2024, 2, 55, 55, 55, '2024-05-06')").arg(djh));
    ExecSql(QStringLiteral("insert into x_djmxb (djh, yhbh, kxnr, je, drrq) values ('%1', 'A01', '水费', 55, '2024-05-06')").arg(djh));
    ExecSql(QStringLiteral("insert into x_djmxb (djh, yhbh, kxnr, je, drrq) values ('%1', 'A01', '卫生费', 10, '2024-05-06')").arg(djh));
}

// The stored bill of that number as 修改 reads it, for its correction.
TBillAsRead Stored(const QString& djh)
{
    // Builds from row 0 of the stored bill the snapshot the correction slots pass to SaveBill;
    // when the stored row changes after this read, SaveBill refuses with StaleBillError.
    TQuery q(QStringLiteral("read"));
    q.SetSql(QStringLiteral("select * from x_dfdjb where djh= :djh "));
    q.ParamByName(QStringLiteral("djh"), djh);
    q.Open();
    return TBillAsRead::FromRow(q, 0);
}

} // namespace

class TestBillSave : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TestSettings> settings;

private slots:
    void init()
    {
        folder = std::make_unique<TestFolder>();
        db = std::make_unique<TestDatabase>();
        settings = std::make_unique<TestSettings>(*folder);
        // Rights for all, so direct saves and page slots pass the rights check; checksInOrder
        // refills Memo2 for its own rows.
        Memo2.Fill(QStringLiteral("所有|"));
    }
    void cleanup()
    {
        settings.reset();
        db.reset();
        folder.reset();
    }

    void storesBillRow()
    {
        // nullptr means no bill was read before, so a new bill is stored under a new number.
        const QString djh = SaveBill(ConvertBill(EntryPageBill()), nullptr);
        QCOMPARE(djh, QStringLiteral("202403000007"));
        // The water columns agree with each other: 123 − 100 = 23 used, plus 1.15 is 24.15, and
        // 24.15 × 2.5 = 60.375, stored rounded as 60.38.
        QCOMPARE(SqlRows("select djh,yhbh,yhmc,pyzjh,qm1,zm1,cjdl1,ss1,hj1,dj1,je1,sbzsm from x_dfdjb"),
                 QStringList{QStringLiteral("202403000007|A01|张三|zs|100|123|23|1.15|24.15|2.5|60.38|3月水")});
        // The second meter is 80 − 50 = 30 at 0.6 = 18; the third meter and its amount are 0 with
        // an empty remark.
        QCOMPARE(SqlRows("select qm2,zm2,cjdl2,ss2,hj2,dj2,je2,dbzsm,qm3,zm3,je3,dbzsm3 from x_dfdjb"),
                 QStringList{QStringLiteral("50|80|30|0|30|0.6|18|3月电|0|0|0|")});
        // The total 184.38 is 96 + 60.38 + 18 + 10, the property fee, water, lighting and the
        // first item; it equals 180 plus 4.38, and 200 received less 180 receivable leaves 20. zsl
        // 54.15 is 24.15 + 30. With dyf 是, sfrq is the entry date; a bill entered here gets drrq
        // 1990-01-01.
        QCOMPARE(SqlRows("select zje,scjy,ysje,ssje,bcjy,zsl,skr,cbr,nf,yf,dyf,drq,sfrq,drrq,ssqy,bzsm from x_dfdjb"),
                 QStringList{QStringLiteral("184.38|4.38|180|200|20|54.15|李收|王抄|2024|3|是|2024-03-15|2024-03-15|1990-01-01|东区|备注")});
        QCOMPARE(SqlRows("select mj,dj,wysl,wyje,wybzsm,kxnr1,kxlb1,kxje1,kxnr2,kxlb2,kxje2,kxnr3,kxje3 from x_dfdjb"),
                 QStringList{QStringLiteral("80|1.2|1|96|一季度|卫生费|全年|10|停车费||0||0")});
    }

    void storesOneLinePerCharge()
    {
        SaveBill(ConvertBill(EntryPageBill()), nullptr);
        const QString common = QStringLiteral("|202403000007|A01|张三|2024|3|2024-03-15|是|2024-03-15|东区|1990-01-01");
        // By iid the lines come as property fee, water, lighting and the first item; the second
        // item, 停车费 at 0, gets none. Each line repeats the number, household, year, month, dates,
        // paid mark and area of the header.
        QCOMPARE(SqlRows("select kxnr,kxlb,je,bzsm,djh,yhbh,yhmc,nf,yf,drq,dyf,sfrq,ssqy,drrq from x_djmxb order by iid"),
                 (QStringList{QStringLiteral("物业费|物业费|96|一季度") + common, QStringLiteral("水费|水费|60.38|3月水") + common,
                              QStringLiteral("照明电费|照明电费|18|3月电") + common, QStringLiteral("卫生费|卫生费|10|全年") + common}));
    }

    void linesOfCharges_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("lines");
        // Each row overwrites controls of the full bill before conversion; zeroing Edit62, Edit8,
        // Edit13 and Edit45 removes the usual lines, so only the line under test is left. With
        // Edit71 at 7.5 the power line appears with Edit72 as remark, a negative amount still gets
        // a line, and the third item comes from ComboBox18, Edit47 and ComboBox19.
        QTest::newRow("all charges zero") << QStringList{"Edit62=0", "Edit8=0", "Edit13=0", "Edit45=0"} << QStringList{};
        QTest::newRow("power with its remark") << QStringList{"Edit62=0", "Edit8=0", "Edit13=0", "Edit45=0", "Edit71=7.5", "Edit72=动力备注"}
                                               << QStringList{"动力电费|7.5|动力备注"};
        QTest::newRow("negative amount") << QStringList{"Edit62=0", "Edit8=-3", "Edit13=0", "Edit45=0"} << QStringList{"水费|-3|3月水"};
        QTest::newRow("third item") << QStringList{"Edit62=0", "Edit8=0", "Edit13=0", "Edit45=0", "ComboBox18=押金", "Edit47=50", "ComboBox19=退还"}
                                    << QStringList{"押金|50|退还"};
    }
    void linesOfCharges()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, lines);
        BillTexts texts = EntryPageBill();
        // section(u'=', 1) keeps everything after the first '=', so a value may itself hold one.
        for (const QString& f : fields)
            texts.insert(f.section(u'=', 0, 0), f.section(u'=', 1));
        SaveBill(ConvertBill(texts), nullptr);
        QCOMPARE(SqlRows("select kxnr,je,bzsm from x_djmxb order by iid"), lines);
        // Whatever the lines, the header row is stored exactly once.
        QCOMPARE(SqlRows("select count(*) from x_dfdjb"), QStringList{"1"});
    }

    void paidDate_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("sfrq");
        // Only the text 是 stores the entry date as sfrq; 否 and any other text store NULL, which
        // SqlRows shows as <null>.
        QTest::newRow("paid") << "是" << "2024-03-15";
        QTest::newRow("unpaid") << "否" << "<null>";
        QTest::newRow("other text") << "x" << "<null>";
    }
    void paidDate()
    {
        QFETCH(QString, paid);
        QFETCH(QString, sfrq);
        SaveBill(ConvertBill(With(EntryPageBill(), "cbdy", paid)), nullptr);
        QCOMPARE(SqlRows("select sfrq from x_dfdjb"), QStringList{sfrq});
        // distinct collapses all lines to one value, so every line carries the same sfrq as the
        // header.
        QCOMPARE(SqlRows("select distinct sfrq from x_djmxb"), QStringList{sfrq});
    }

    void noPropertyFeeStoresZeros()
    {
        // With a fee of 0 the area, price, months, fee and remark are stored as zeros and an empty
        // text, and no property-fee line is written.
        BillTexts texts = With(EntryPageBill(), "Edit62", "0");
        texts.insert("Edit59", "not a number");   // not read without a fee
        SaveBill(ConvertBill(texts), nullptr);
        QCOMPARE(SqlRows("select mj,dj,wysl,wyje,wybzsm from x_dfdjb"), QStringList{"0|0|0|0|"});
        QCOMPARE(SqlRows("select count(*) from x_djmxb where kxnr='物业费'"), QStringList{"0"});
    }

    void replacesLoadedBillKeepingImportDate()
    {
        // Two stored bills, so the correction must touch only its own number. It keeps
        // 202403000007, replaces the header's 55 by 60.38 and its two lines by three, with no item
        // line since Edit45 is 0, and copies drrq 2024-05-06 onto header and every new line;
        // 202403000008 keeps both lines.
        StoreImportedBill("202403000007");
        StoreImportedBill("202403000008");
        const TBillAsRead read = Stored("202403000007");
        const QString djh = SaveBill(ConvertBill(With(EntryPageBill(), "Edit45", "0")), &read);
        QCOMPARE(djh, QStringLiteral("202403000007"));
        QCOMPARE(SqlRows("select djh,je1,drrq from x_dfdjb order by djh"),
                 (QStringList{"202403000007|60.38|2024-05-06", "202403000008|55|2024-05-06"}));
        QCOMPARE(SqlRows("select kxnr,drrq from x_djmxb where djh='202403000007' order by iid"),
                 (QStringList{"物业费|2024-05-06", "水费|2024-05-06", "照明电费|2024-05-06"}));
        QCOMPARE(SqlRows("select count(*) from x_djmxb where djh='202403000008'"), QStringList{"2"});
    }

    void correctedPaidBillKeepsItsPaymentDate_data()
    {
        QTest::addColumn<QString>("storedPaid");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("sfrq");
        // A bill already paid keeps its stored 2024-04-02 while still paid, loses it when marked
        // unpaid, and a bill paid only now gets the entry date 2024-03-15.
        QTest::newRow("paid, still paid") << "是" << "是" << "2024-04-02";
        QTest::newRow("paid, now unpaid") << "是" << "否" << "<null>";
        QTest::newRow("unpaid, now paid") << "否" << "是" << "2024-03-15";
    }
    void correctedPaidBillKeepsItsPaymentDate()
    {
        QFETCH(QString, storedPaid);
        QFETCH(QString, paid);
        QFETCH(QString, sfrq);
        StoreImportedBill("202403000007");
        // No where clause is needed, since only one bill is stored.
        ExecSql(QStringLiteral("update x_dfdjb set dyf='%1', sfrq=%2").arg(storedPaid, storedPaid == "是" ? "'2024-04-02'" : "null"));
        const TBillAsRead read = Stored("202403000007");
        SaveBill(ConvertBill(With(EntryPageBill(), "cbdy", paid)), &read);
        QCOMPARE(SqlRows("select sfrq from x_dfdjb"), QStringList{sfrq});
        QCOMPARE(SqlRows("select distinct sfrq from x_djmxb"), QStringList{sfrq});
    }

    // Another counter changes the stored bill after 修改 read it: any column but the tick, the
    // bill deleted, or corrected (stored anew under a new key). The correction then writes
    // nothing; a tick, or a change to another bill, does not stop it.
    void correctionOfABillChangedMeanwhile_data()
    {
        // Each row's statements run on a second connection after the read. Writing '' over a NULL
        // remark or 0 over a NULL reading counts as a change. "corrected" copies the bill under a
        // new iid and deletes the original row iid 1, so the number stays but the row does not.
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<bool>("refused");
        const QString x = QStringLiteral(" where djh='202403000007'");
        QTest::newRow("paid") << QStringList{"update x_dfdjb set dyf='是', sfrq='2024-03-20'" + x} << true;
        QTest::newRow("amount") << QStringList{"update x_dfdjb set ssje=56" + x} << true;
        QTest::newRow("month") << QStringList{"update x_dfdjb set yf=3" + x} << true;
        QTest::newRow("remark from Null to empty") << QStringList{"update x_dfdjb set bzsm=''" + x} << true;
        QTest::newRow("reading from Null to 0") << QStringList{"update x_dfdjb set zm3=0" + x} << true;
        QTest::newRow("import date") << QStringList{"update x_dfdjb set drrq='2024-05-07'" + x} << true;
        QTest::newRow("deleted") << QStringList{"delete from x_djmxb" + x, "delete from x_dfdjb" + x} << true;
        QTest::newRow("corrected") << QStringList{"insert into x_dfdjb (djh,yhbh,yhmc,nf,yf,je1,ysje,ssje,drrq) select "
                                                  "djh,yhbh,yhmc,nf,yf,je1,ysje,ssje,drrq from x_dfdjb" + x,
                                                  "delete from x_dfdjb where iid=1"}
                                   << true;
        QTest::newRow("ticked") << QStringList{"update x_dfdjb set sfxz=1" + x} << false;
        QTest::newRow("another bill") << QStringList{"update x_dfdjb set ssje=1 where djh='202403000008'"} << false;
    }
    void correctionOfABillChangedMeanwhile()
    {
        QFETCH(QStringList, change);
        QFETCH(bool, refused);
        StoreImportedBill("202403000007");
        StoreImportedBill("202403000008");
        const TBillAsRead read = Stored("202403000007");
        {
            // The second connection lives only in this block, so it is closed before SaveBill
            // runs.
            OtherConnection other(db->path());
            for (const QString& sql : change)
                other.Exec(sql);
        }
        // Full snapshots of both tables after the change, to show that a refused correction writes
        // nothing at all.
        const QStringList bills = SqlRows("select * from x_dfdjb order by iid");
        const QStringList lines = SqlRows("select * from x_djmxb order by iid");
        try {
            SaveBill(ConvertBill(EntryPageBill()), &read);
            QVERIFY(!refused);
        } catch (const StaleBillError& e) {
            QVERIFY(refused);
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("该单据已被其他操作员修改或删除，请重新查询。"));
        }
        if (refused) {
            QCOMPARE(SqlRows("select * from x_dfdjb order by iid"), bills);
            QCOMPARE(SqlRows("select * from x_djmxb order by iid"), lines);
            // A refused correction also registers neither list words nor the household, both of
            // which an accepted save writes.
            QCOMPARE(SqlRows("select count(*) from x_kxnrb"), QStringList{"0"});
            QCOMPARE(SqlRows("select count(*) from x_yhmcb"), QStringList{"0"});
        } else {
            // An accepted correction stores the new water amount and received 200 and keeps the
            // stored drrq.
            QCOMPARE(SqlRows("select je1,ssje,drrq from x_dfdjb where djh='202403000007'"),
                     QStringList{"60.38|200|2024-05-06"});
        }
    }

    void newBillNumberTakenMeanwhileDrawsNext()
    {
        StoreImportedBill("202403000007");
        // DrawNext with 202403000007 already stored puts the bill under 202403000008; the stored
        // bill keeps its amount and two lines, the new one gets four lines and drrq 1990-01-01.
        const QString djh = SaveBill(ConvertBill(EntryPageBill()), nullptr, TakenNumber::DrawNext, QDate(2024, 3, 20));
        QCOMPARE(djh, QStringLiteral("202403000008"));
        QCOMPARE(SqlRows("select djh,je1,drrq from x_dfdjb order by djh"),
                 (QStringList{"202403000007|55|2024-05-06", "202403000008|60.38|1990-01-01"}));
        QCOMPARE(SqlRows("select count(*) from x_djmxb where djh='202403000007'"), QStringList{"2"});
        QCOMPARE(SqlRows("select count(*) from x_djmxb where djh='202403000008'"), QStringList{"4"});
    }

    // A printed bill already shows its number: a taken number stores nothing at all.
    void printedBillNumberTakenMeanwhileIsRefused()
    {
        StoreImportedBill("202403000007");
        // With Refuse the taken number throws TakenBillNumberError and nothing is written: the
        // stored bill, its two lines and the empty word list are as before.
        QVERIFY_THROWS_EXCEPTION(TakenBillNumberError,
                                 SaveBill(ConvertBill(EntryPageBill()), nullptr, TakenNumber::Refuse, QDate(2024, 3, 20)));
        QCOMPARE(SqlRows("select djh,je1 from x_dfdjb order by djh"), QStringList{"202403000007|55"});
        QCOMPARE(SqlRows("select count(*) from x_djmxb"), QStringList{"2"});
        QCOMPARE(SqlRows("select count(*) from x_kxnrb"), QStringList{"0"});
    }

    void recordsListWordsOnce()
    {
        // 卫生费 is stored twice before the save and once after it, still first by iid, and the
        // missing 停车费 is added although that item's amount is 0; the first item's 全年 goes into
        // x_kxlbb.
        ExecSql("insert into x_kxnrb (kxnr) values ('卫生费')");
        ExecSql("insert into x_kxnrb (kxnr) values ('卫生费')");
        SaveBill(ConvertBill(EntryPageBill()), nullptr);
        QCOMPARE(SqlRows("select kxnr from x_kxnrb order by iid"), (QStringList{"卫生费", "停车费"}));
        QCOMPARE(SqlRows("select kxlb from x_kxlbb order by iid"), QStringList{"全年"});
    }

    void registersNewHousehold_data()
    {
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("row");
        // The household row takes name, 'zs', number, sequence number 7 and both prices from the
        // bill; a fee of 96 stores area 80, price 1.2 and 是, a fee of 0 stores zeros and 否; ddj2
        // and sshbl stay NULL.
        QTest::newRow("with property fee") << "96" << "张三|zs|A01|7|2.5|0.6|80|1.2|是|东区|<null>|<null>";
        QTest::newRow("without property fee") << "0" << "张三|zs|A01|7|2.5|0.6|0|0|否|东区|<null>|<null>";
    }
    void registersNewHousehold()
    {
        QFETCH(QString, fee);
        QFETCH(QString, row);
        SaveBill(ConvertBill(With(EntryPageBill(), "Edit62", fee)), nullptr);
        QCOMPARE(SqlRows("select yhmc,pyzjh,yhbh,xh,sdj,ddj,mj,dj,sfmj,ssqy,ddj2,sshbl from x_yhmcb"), QStringList{row});
    }

    void knownHouseholdUnchanged()
    {
        // A01 is already registered, so its row keeps the old name, sequence number and price; a
        // bad sequence number does not stop this save, while "7a" stops it for the unregistered
        // A01 in failureLeavesStoredBillIntact.
        ExecSql("insert into x_yhmcb (yhbh, yhmc, xh, sdj) values ('A01', '旧名', 3, 9)");
        SaveBill(ConvertBill(With(EntryPageBill(), "exh", "not a number")), nullptr);
        QCOMPARE(SqlRows("select yhbh,yhmc,xh,sdj from x_yhmcb"), QStringList{"A01|旧名|3|9"});
    }

    void failureLeavesStoredBillIntact_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("seqNo");
        QTest::addColumn<QString>("message");
        // Two triggers make SQLite abort an insert: one refuses the lighting line, written after
        // the old lines of the corrected bill are deleted, the other the household row, written
        // last. Both messages add SQLite's text to the fixed prefix; the third row fails on the
        // sequence number with no trigger.
        QTest::newRow("line refused after the delete")
            << "create trigger refuse before insert on x_djmxb when new.kxnr='照明电费' begin select raise(abort, 'disk full'); end"
            << "7" << "单据没有保存，数据库中的单据保持原样：disk full";
        QTest::newRow("household refused last")
            << "create trigger refuse before insert on x_yhmcb begin select raise(abort, 'disk full'); end"
            << "7" << "单据没有保存，数据库中的单据保持原样：disk full";
        QTest::newRow("sequence number not an integer") << "" << "7a" << "序号“7a”不是有效的整数，单据没有保存。";
    }
    void failureLeavesStoredBillIntact()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, seqNo);
        QFETCH(QString, message);
        StoreImportedBill("202403000007");
        // The trigger is created before the snapshots, so only the save itself is refused.
        if (!trigger.isEmpty())
            ExecSql(trigger);
        const QStringList bills = SqlRows("select * from x_dfdjb");
        const QStringList lines = SqlRows("select * from x_djmxb");
        const TBillAsRead read = Stored("202403000007");
        try {
            SaveBill(ConvertBill(With(EntryPageBill(), "exh", seqNo)), &read);
            QFAIL("saved");
        } catch (const BillSaveError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        // The stored bill and its lines read back exactly as before, so writes done before the
        // failure do not persist, and neither list words nor a household row are left behind.
        QCOMPARE(SqlRows("select * from x_dfdjb"), bills);
        QCOMPARE(SqlRows("select * from x_djmxb"), lines);
        QCOMPARE(SqlRows("select count(*) from x_kxnrb"), QStringList{"0"});
        QCOMPARE(SqlRows("select count(*) from x_yhmcb"), QStringList{"0"});
    }

    void conversionNamesTheField_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Each message names the field and quotes the text. Dates must be real dates in yyyy-MM-dd
        // form, so 2024-02-30 fails like 2024/03/15; an empty receivable is rejected, not taken as
        // 0; Edit59 is converted because EntryPageBill carries a fee, unlike in
        // noPropertyFeeStoresZeros.
        QTest::newRow("reading") << "Edit6" << "12a" << "水表本次抄见“12a”不是有效的数字，单据没有保存。";
        QTest::newRow("empty receivable") << "Edit24" << "" << "应收金额“”不是有效的数字，单据没有保存。";
        QTest::newRow("year") << "ComboBox5" << "2024年" << "年份“2024年”不是有效的整数，单据没有保存。";
        QTest::newRow("date") << "Edit2" << "2024/03/15" << "填单日期“2024/03/15”不是有效的日期（yyyy-MM-dd），单据没有保存。";
        QTest::newRow("impossible date") << "Edit2" << "2024-02-30" << "填单日期“2024-02-30”不是有效的日期（yyyy-MM-dd），单据没有保存。";
        QTest::newRow("area with a fee") << "Edit59" << "-" << "面积“-”不是有效的数字，单据没有保存。";
    }
    void conversionNamesTheField()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            // ConvertBill alone throws BillSaveError, before any save is attempted.
            ConvertBill(With(EntryPageBill(), control, text));
            QFAIL("converted");
        } catch (const BillSaveError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // ---- the page's handlers ----

    void checksInOrder_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QStringList>("empty");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Rows empty some controls and expect only the first message, which fixes the check order:
        // rights, received amount, household, entry date, paid mark, area. 修改删除 alone lacks the
        // save right, while 单据录入保存 passes it. Only the area row checks focus, which moves to its
        // field.
        QTest::newRow("no right") << "修改删除|" << QStringList{"Edit42"} << "您没有此权限！" << "";
        QTest::newRow("save right passes") << "单据录入保存|" << QStringList{"Edit1"} << "户号不能为空！" << "";
        QTest::newRow("received first") << "所有|" << QStringList{"cbssqy", "Edit1", "Edit42"} << "实收金额不能为空！" << "";
        QTest::newRow("household before date") << "所有|" << QStringList{"Edit2", "Edit1"} << "户号不能为空！" << "";
        QTest::newRow("date") << "所有|" << QStringList{"cbdy", "Edit2"} << "填单日期不能为空！" << "";
        QTest::newRow("paid") << "所有|" << QStringList{"cbssqy", "cbdy"} << "是否收费不能为空！" << "";
        QTest::newRow("area takes the focus") << "所有|" << QStringList{"cbssqy"} << "所属区域不能为空！" << "cbssqy";
    }
    void checksInOrder()
    {
        QFETCH(QString, rights);
        QFETCH(QStringList, empty);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Memo2.Fill(rights);
        ScriptedDialogs dialogs;
        TPageBillEntry page;
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        PutHousehold(page);
        // TypeText with an empty text selects all and deletes, which empties a line edit or a
        // combo box's edit.
        for (const QString& name : empty)
            TypeText(page.findChild<QWidget*>(name), QString());
        FindControl<QLineEdit>(page, "Edit6")->setFocus();
        QTest::mouseClick(FindControl<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
        QCOMPARE(dialogs.texts(), QStringList{message});
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget(), page.findChild<QWidget*>(focus));
        QCOMPARE(SqlRows("select count(*) from x_dfdjb"), QStringList{"0"});
        // A failed check stops before the settings file is written, and no bill reaches x_dfdjb.
        QVERIFY(!QFile::exists(settings->IniPath()));
    }

    void zeroReceivedQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void zeroReceivedQuestion()
    {
        QFETCH(bool, yes);
        ScriptedDialogs dialogs;
        // The one scripted answer is taken by the question the zero received amount asks.
        dialogs.answers.push_back(yes);
        TPageBillEntry page;
        page.show();
        PutHousehold(page);
        TypeText(FindControl<QLineEdit>(page, "Edit42"), "0");
        TypeText(FindControl<QComboBox>(page, "ComboBox7"), "李收");
        TypeText(FindControl<QLineEdit>(page, "esbzsm"), "3月水");
        const QString djh = FindControl<QLineEdit>(page, "Edit3")->text();
        QTest::mouseClick(FindControl<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QCOMPARE(dialogs.shown[0].kind, QStringLiteral("ask"));
        QCOMPARE(dialogs.shown[0].title, QStringLiteral("询问"));
        QCOMPARE(dialogs.shown[0].text, QStringLiteral("实收金额为零，您确定要保存吗？"));
        // The collector and remarks reach the file whatever the answer.
        TGlobal reread(settings->IniPath());
        QCOMPARE(reread.str_skr, QStringLiteral("李收"));
        QCOMPARE(reread.ss_sbzsm, QStringLiteral("3月水"));
        // Yes stores the bill under the number shown with 0 received and resets the page: Edit1
        // empty, Edit43 at 0 and the next bill number shown.
        QCOMPARE(SqlRows("select djh,ssje from x_dfdjb"), yes ? QStringList{djh + "|0"} : QStringList{});
        if (yes) {
            QCOMPARE(FindControl<QLineEdit>(page, "Edit1")->text(), QString());
            QCOMPARE(FindControl<QLineEdit>(page, "Edit43")->text(), QStringLiteral("0"));
            QCOMPARE(FindControl<QLineEdit>(page, "Edit3")->text(), NextBillNumber());
        } else {
            // Declined: formerly empty number fields show "0" and the bill stays on the page.
            QCOMPARE(FindControl<QLineEdit>(page, "Edit1")->text(), QStringLiteral("A01"));
            QCOMPARE(FindControl<QLineEdit>(page, "Edit65")->text(), QStringLiteral("0"));
            QCOMPARE(FindControl<QLineEdit>(page, "exh")->text(), QStringLiteral("0"));
        }
    }

    void saveThroughPageKeepsItemsAndRegisters()
    {
        ScriptedDialogs dialogs;
        TPageBillEntry page;
        page.show();
        PutHousehold(page);
        // The reading 123 overwrites PutHousehold's 115: 123 − 100 = 23 at 2.5 is 57.5, and with
        // the item of 10 the received amount follows the receivable to 67.5.
        TypeText(FindControl<QLineEdit>(page, "exh"), "12");
        TypeText(FindControl<QComboBox>(page, "ComboBox14"), "卫生费");
        TypeText(FindControl<QLineEdit>(page, "Edit45"), "10");
        TypeText(FindControl<QLineEdit>(page, "Edit6"), "123");
        QCOMPARE(FindControl<QLineEdit>(page, "Edit42")->text(), QStringLiteral("67.5"));
        QTest::mouseClick(FindControl<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
        QCOMPARE(dialogs.texts(), QStringList{});
        // The new household is registered with the typed sequence number 12 and price 2.5, and the
        // price also reaches GlobalSettings->strdj1.
        QCOMPARE(SqlRows("select yhbh,zm1,qm1,je1,kxje1,ysje,ssje from x_dfdjb"), QStringList{"A01|123|100|57.5|10|67.5|67.5"});
        QCOMPARE(SqlRows("select yhbh,xh,sdj from x_yhmcb"), QStringList{"A01|12|2.5"});
        QCOMPARE(GlobalSettings->strdj1, QStringLiteral("2.5"));
        // The fee item stays for the next household; the bill number moves on.
        QCOMPARE(FindControl<QComboBox>(page, "ComboBox14")->currentText(), QStringLiteral("卫生费"));
        QCOMPARE(FindControl<QLineEdit>(page, "Edit45")->text(), QStringLiteral("10"));
        QCOMPARE(FindControl<QLineEdit>(page, "Edit24")->text(), QStringLiteral("10"));
        // ComboBox15 ends with no entries while the item name and amount stay, so the next bill
        // starts with a receivable of 10.
        QCOMPARE(FindControl<QComboBox>(page, "ComboBox15")->count(), 0);
    }

    // A bill is stored under the number this page shows (by another counter, or by an import
    // numbered from this page): the bill goes under the next free number, and the operator is
    // told which, since that is the number to write down; the message names no one.
    void numberTakenMeanwhileIsTold()
    {
        ScriptedDialogs dialogs;
        TPageBillEntry page;
        page.show();
        PutHousehold(page);
        const QString shown = FindControl<QLineEdit>(page, "Edit3")->text();
        // The next number keeps the first six characters and adds one to the rest, padded to six
        // digits: 202403000007 would give 202403000008.
        const QString next = shown.left(6) + QStringLiteral("%1").arg(shown.mid(6).toInt() + 1, 6, 10, QLatin1Char('0'));
        OtherConnection other(db->path());
        // The other connection stores a bill for B02 under the number this page shows, after the
        // page drew it.
        other.Exec(QStringLiteral("insert into x_dfdjb (djh, yhbh, yhmc, nf, yf, drrq) values ('%1', 'B02', '李四', 2024, 3, '1990-01-01')").arg(shown));
        QTest::mouseClick(FindControl<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
        QCOMPARE(dialogs.shown.size(), size_t(1));
        QCOMPARE(dialogs.shown.front().kind, QStringLiteral("inform"));
        QCOMPARE(dialogs.shown.front().title, QStringLiteral("提示"));
        QCOMPARE(dialogs.shown.front().text, QStringLiteral("单据编号%1已被占用，本单据已保存为单据编号%2。").arg(shown, next));
        // The B02 bill stays; the page's bill went under the next number with one line.
        QCOMPARE(other.Value(QStringLiteral("select yhbh from x_dfdjb where djh='%1'").arg(shown)).toString(), QStringLiteral("B02"));
        QCOMPARE(other.Value(QStringLiteral("select yhbh from x_dfdjb where djh='%1'").arg(next)).toString(), QStringLiteral("A01"));
        QCOMPARE(other.Value(QStringLiteral("select count(*) from x_djmxb where djh='%1'").arg(next)).toInt(), 1);
        QVERIFY(FindControl<QLineEdit>(page, "Edit1")->text().isEmpty());
        // The page then shows a number one past the one used, with the same first six characters.
        QCOMPARE(FindControl<QLineEdit>(page, "Edit3")->text().left(6), shown.left(6));
        QCOMPARE(FindControl<QLineEdit>(page, "Edit3")->text().mid(6).toInt(), next.mid(6).toInt() + 1);
    }

    void failedSaveKeepsPage()
    {
        ScriptedDialogs dialogs;
        TPageBillEntry page;
        page.show();
        PutHousehold(page);
        TypeText(FindControl<QComboBox>(page, "ComboBox5"), "二〇二四");
        QTest::mouseClick(FindControl<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
        QCOMPARE(dialogs.texts(), QStringList{"年份“二〇二四”不是有效的整数，单据没有保存。"});
        QCOMPARE(SqlRows("select count(*) from x_dfdjb"), QStringList{"0"});
        QCOMPARE(FindControl<QLineEdit>(page, "Edit1")->text(), QStringLiteral("A01"));
    }

    // Another program reads the bills while this one saves: the save cannot commit. The operator
    // is told, nothing of that bill is stored, and the saves after it are in the file at once.
    void lockedCommitIsReportedAndLaterSavesStored()
    {
        ScriptedDialogs dialogs;
        TPageBillEntry page;
        page.show();
        // A 100 ms busy timeout lets the save give up soon against the read lock the other
        // connection holds, instead of waiting longer.
        QSqlQuery(dbhouse->democnn()).exec(QStringLiteral("PRAGMA busy_timeout=100"));
        OtherConnection other(db->path());
        other.HoldReadLock();
        PutHousehold(page);
        QTest::mouseClick(FindControl<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
        QCOMPARE(dialogs.texts().size(), 1);
        QVERIFY(dialogs.texts().first().startsWith(QStringLiteral("单据没有保存")));
        QVERIFY(dialogs.texts().first().contains(QStringLiteral("locked")));
        // The failed save keeps the bill on the page, which the second click below stores.
        QCOMPARE(FindControl<QLineEdit>(page, "Edit1")->text(), QStringLiteral("A01"));
        other.Release();
        QCOMPARE(other.Value("select count(*) from x_dfdjb").toInt(), 0);

        // The second click stores the page's bill with no message, and the direct SaveBill adds a
        // second bill with four lines; x_yhmcb still holds one row, so A01 is not registered
        // again.
        QTest::mouseClick(FindControl<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
        const QString second = SaveBill(ConvertBill(EntryPageBill()), nullptr);
        QCOMPARE(dialogs.texts().size(), 1);
        QCOMPARE(other.Value("select count(*) from x_dfdjb").toInt(), 2);
        QCOMPARE(other.Value(QStringLiteral("select count(*) from x_djmxb where djh='%1'").arg(second)).toInt(), 4);
        QCOMPARE(other.Value("select count(*) from x_yhmcb").toInt(), 1);
    }

    // The settings cannot be written: the save stops with a message that says what to do, before
    // anything reaches the database.
    void readOnlySettingsStopSave()
    {
        ScriptedDialogs dialogs;
        TPageBillEntry page;
        page.show();
        PutHousehold(page);
        // The file is written first so that it exists to be made read-only; ReadOnlyFile keeps it
        // so until the slot ends.
        GlobalSettings->SaveToIni();
        ReadOnlyFile readOnly(GlobalSettings->IniPath());
        // esbzsm is one of the texts the save writes to the settings file, as zeroReceivedQuestion
        // shows for ss_sbzsm.
        TypeText(FindControl<QLineEdit>(page, "esbzsm"), "三月");
        QTest::mouseClick(FindControl<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
        // The path in the message uses native separators.
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("设置文件 %1 无法写入，请检查文件权限。")
                                                  .arg(QDir::toNativeSeparators(GlobalSettings->IniPath()))});
        QCOMPARE(SqlRows("select count(*) from x_dfdjb"), QStringList{"0"});
        QCOMPARE(SqlRows("select count(*) from x_yhmcb"), QStringList{"0"});
    }

    void resaveOfLoadedBill()
    {
        StoreImportedBill("202402000001");
        ScriptedDialogs dialogs;
        TPageBillEntry page;
        page.show();
        TQuery& q = dbhouse->qdjcx;
        q.SetSql("select * from x_dfdjb");
        q.Open();
        // LoadStoredBill loads the bill at the query's row and keeps its number for the resave;
        // number fields with no stored value show 0 except Edit6, which stays empty, and gb1 stays
        // hidden.
        page.LoadStoredBill(q);
        QCOMPARE(page.LoadedBillNumber(), QStringLiteral("202402000001"));
        QCOMPARE(FindControl<QLineEdit>(page, "Edit3")->text(), QStringLiteral("202402000001"));
        QCOMPARE(FindControl<QLineEdit>(page, "Edit8")->text(), QStringLiteral("55"));
        QCOMPARE(FindControl<QLineEdit>(page, "Edit65")->text(), QStringLiteral("0"));
        QCOMPARE(FindControl<QLineEdit>(page, "Edit6")->text(), QString());
        QCOMPARE(FindControl<QLineEdit>(page, "exh")->text(), QStringLiteral("0"));
        QVERIFY(FindControl<QGroupBox>(page, "gb1")->isHidden());
        // Date, area and paid mark are filled so the checks pass; the readings 10 and 32 at 3 give
        // 22 × 3 = 66.
        TypeText(FindControl<QLineEdit>(page, "Edit2"), "2024-02-10");
        TypeText(FindControl<QComboBox>(page, "cbssqy"), "东区");
        TypeText(FindControl<QComboBox>(page, "cbdy"), "否");
        TypeText(FindControl<QLineEdit>(page, "Edit5"), "10");
        TypeText(FindControl<QLineEdit>(page, "Edit35"), "3");
        TypeText(FindControl<QLineEdit>(page, "Edit6"), "32");
        QTest::mouseClick(FindControl<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
        QCOMPARE(dialogs.texts().join(u'/'), QString());
        // The resave keeps the number and drrq 2024-05-06, stores 66 as received, and replaces
        // both old lines with the single water line; the loaded number is cleared afterwards.
        QCOMPARE(SqlRows("select djh,je1,ssje,drrq from x_dfdjb"), QStringList{"202402000001|66|66|2024-05-06"});
        QCOMPARE(SqlRows("select kxnr,je,drrq from x_djmxb"), QStringList{"水费|66|2024-05-06"});
        QVERIFY(page.LoadedBillNumber().isEmpty());
    }

    void hiddenSaveAfterPrint()
    {
        ScriptedDialogs dialogs;
        GlobalSettings->str_skr = QStringLiteral("李收");
        TPageBillEntry page;
        page.show();
        PutHousehold(page);
        TypeText(FindControl<QLineEdit>(page, "exh"), QString());
        TypeText(FindControl<QLineEdit>(page, "Edit42"), "0");   // no question in the print path
        TypeText(FindControl<QLineEdit>(page, "Edit45"), "0");
        const QString djh = FindControl<QLineEdit>(page, "Edit3")->text();
        // Without a sequence number a new household cannot be registered: nothing is stored.
        QVERIFY(!page.BitBtn23Click());
        QCOMPARE(dialogs.texts(), QStringList{"序号“”不是有效的整数，单据没有保存。"});
        QCOMPARE(SqlRows("select count(*) from x_dfdjb"), QStringList{"0"});
        QCOMPARE(FindControl<QLineEdit>(page, "Edit1")->text(), QStringLiteral("A01"));
        dialogs.clear();
        TypeText(FindControl<QLineEdit>(page, "exh"), "5");
        // With sequence number 5 the print save stores the bill with 0 received and registers A01
        // with that number.
        QVERIFY(page.BitBtn23Click());
        QCOMPARE(dialogs.texts(), QStringList{});
        QCOMPARE(SqlRows("select djh,ssje from x_dfdjb"), QStringList{djh + "|0"});
        QCOMPARE(SqlRows("select xh from x_yhmcb"), QStringList{"5"});
        // Emptied in place: no new number, the sequence number "0", "0" amounts of items kept.
        QCOMPARE(FindControl<QLineEdit>(page, "Edit3")->text(), djh);
        QCOMPARE(FindControl<QLineEdit>(page, "Edit1")->text(), QString());
        QCOMPARE(FindControl<QLineEdit>(page, "exh")->text(), QStringLiteral("5"));
        QCOMPARE(FindControl<QLineEdit>(page, "Edit45")->text(), QStringLiteral("0"));
        QCOMPARE(FindControl<QComboBox>(page, "ComboBox7")->currentText(), QStringLiteral("李收"));
        QCOMPARE(FindControl<QComboBox>(page, "cbdy")->currentText(), QStringLiteral("否"));
        // A second print from the same preview stores nothing.
        QVERIFY(!page.BitBtn23Click());
        QCOMPARE(dialogs.texts(), QStringList{"您已经打印过了，请先关闭打印界面！"});
        QCOMPARE(SqlRows("select count(*) from x_dfdjb"), QStringList{"1"});
    }

private:
    // A household not yet registered, typed by hand: water 100 -> 115 at 2.5, unpaid, 东区.
    void PutHousehold(TPageBillEntry& page)
    {
        // Resets the page first, so each slot starts from the reset state. No Return follows
        // Edit1, so no search runs and A01 stays unregistered; the price goes into Edit35 by hand,
        // giving 115 − 100 = 15 at 2.5 = 37.5.
        page.BitBtn4Click();
        TypeText(FindControl<QLineEdit>(page, "Edit1"), "A01");
        TypeText(FindControl<QLineEdit>(page, "Edit38"), "张三");
        TypeText(FindControl<QComboBox>(page, "ComboBox5"), "2024");
        TypeText(FindControl<QComboBox>(page, "ComboBox6"), "03");
        TypeText(FindControl<QLineEdit>(page, "Edit2"), "2024-03-15");
        TypeText(FindControl<QComboBox>(page, "cbssqy"), "东区");
        TypeText(FindControl<QLineEdit>(page, "Edit5"), "100");
        TypeText(FindControl<QLineEdit>(page, "Edit35"), "2.5");
        TypeText(FindControl<QLineEdit>(page, "Edit6"), "115");
    }
};

QTEST_MAIN(TestBillSave)
#include "tst_billsave.moc"
