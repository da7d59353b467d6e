// Cost of one "仅保存" of a full bill (water, lighting and power readings, a property fee and three
// fee items) against a database the size of a busy office: 5,000 households and 300,000 bills with
// their lines. Three figures per save, each the median of many:
//   bare  - the same statements on the same connection, prepared once and bound positionally,
//           in one SQLite transaction: what the database itself needs;
//   core  - converting the page's texts and SaveBill: the save as the program runs it;
//   page  - the whole 仅保存 on the entry page: checks, settings file, empty fields to "0",
//           save, and the reset with the next bill number.
// Goal: core and page at most twice bare.
#include "BusyOffice.h"
#include "common/Rights.h"
#include "billing/BillSave.h"
#include "billing/PageBillEntry.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "settings/Global.h"
#include "settings/ProgramFolder.h"

#include "../Median.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lanhe;
using namespace busy_office;

namespace {

constexpr int Saves = 300;

// The texts of a full bill of one household, as the page holds them.
BillTexts FullBill(const QString& djh, const QString& yhbh)
{
    BillTexts t;
    const std::pair<const char*, const char*> fields[] = {
        {"Edit38", "住户"}, {"exh", "7"}, {"ComboBox5", "2026"}, {"ComboBox6", "12"}, {"Edit2", "2026-12-12"},
        {"cbdy", "是"}, {"cbssqy", "1区"}, {"ComboBox7", "李收"}, {"ComboBox13", "王抄"},
        {"Edit6", "660"}, {"Edit5", "590"}, {"Edit7", "70"}, {"Edit31", "1.4"}, {"Edit33", "71.4"},
        {"Edit35", "3.2"}, {"Edit8", "228.48"}, {"esbzsm", "12月水"},
        {"Edit11", "1300"}, {"Edit10", "1180"}, {"Edit12", "120"}, {"Edit32", "0"}, {"Edit34", "120"},
        {"Edit36", "0.58"}, {"Edit13", "69.6"}, {"edbzsm", "12月电"},
        {"Edit65", "1900"}, {"Edit66", "1770"}, {"Edit67", "130"}, {"Edit68", "0"}, {"Edit69", "130"},
        {"Edit70", "0.92"}, {"Edit71", "119.6"}, {"Edit72", "动力"},
        {"Edit59", "88.5"}, {"Edit60", "1.2"}, {"Edit61", "1"}, {"Edit62", "106.2"}, {"ewybz", "12月"},
        {"ComboBox14", "款项1"}, {"Edit45", "15"}, {"ComboBox15", "备注1"},
        {"ComboBox16", "款项2"}, {"Edit46", "8.5"}, {"ComboBox17", "备注2"},
        {"ComboBox18", "款项3"}, {"Edit47", "20"}, {"ComboBox19", "备注3"},
        {"Edit44", "567.38"}, {"Edit41", "0"}, {"Edit24", "567.38"}, {"Edit42", "567.38"}, {"Edit43", "0"},
        {"Memo1", ""},
    };
    for (const auto& [name, text] : fields)
        t.insert(QString::fromUtf8(name), QString::fromUtf8(text));
    t.insert(QStringLiteral("Edit3"), djh);
    t.insert(QStringLiteral("Edit1"), yhbh);
    return t;
}

// The statements of one save of a new bill, prepared once: lookup, bill, seven lines, six list
// words, household count.
class BareSave
{
public:
    BareSave()
    {
        const QSqlDatabase db = dbhouse->democnn();
        lookup = QSqlQuery(db);
        lookup.prepare(QStringLiteral("select *  from x_dfdjb where djh= ? "));
        bill = QSqlQuery(db);
        QStringList marks;
        for (int i = 0; i < 58; ++i)
            marks.append(QStringLiteral("?"));
        bill.prepare(QStringLiteral("insert into x_dfdjb( djh,yhbh,yhmc,pyzjh,qm1,zm1,qm2,zm2,cjdl1,cjdl2,ss1,ss2,hj1,hj2,dj1,dj2,je1,je2,zje,skr,drq,nf,yf,dyf,scjy,ssje,bcjy,cbr,zsl,ysje"
                                    ",kxnr1,kxlb1,kxje1,kxnr2,kxlb2,kxje2,kxnr3,kxlb3,kxje3,bzsm,sfrq,mj,dj,wysl,wyje,wybzsm,ssqy"
                                    ",sbzsm,dbzsm,qm3,zm3,cjdl3,ss3,hj3,dj3,je3,dbzsm3,drrq) values(")
                     + marks.join(u',') + u')');
        line = QSqlQuery(db);
        line.prepare(QStringLiteral("insert into x_djmxb(djh,yhbh,yhmc,kxnr,kxlb,je,nf,yf,drq,dyf,sfrq,ssqy,bzsm,drrq) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (const char* table : {"x_kxnrb", "x_kxlbb"}) {
            const QString field = QLatin1String(table) == QLatin1String("x_kxnrb") ? QStringLiteral("kxnr") : QStringLiteral("kxlb");
            words.emplace_back(db);
            words.back().prepare(QStringLiteral("delete from %1 where %2= ? ").arg(QLatin1String(table), field));
            words.emplace_back(db);
            words.back().prepare(QStringLiteral("insert into %1(%2) values(?)").arg(QLatin1String(table), field));
        }
        count = QSqlQuery(db);
        count.prepare(QStringLiteral("select count(*) as expr1001 from x_yhmcb where yhbh= ? "));
    }

    void Save(const QString& djh, const QString& yhbh)
    {
        Exec(QStringLiteral("begin"));
        lookup.bindValue(0, djh);
        Run(lookup);
        while (lookup.next()) {
        }
        bill.bindValue(0, djh);
        bill.bindValue(1, yhbh);
        bill.bindValue(2, QStringLiteral("住户"));
        bill.bindValue(3, QStringLiteral("zh"));
        const double numbers[] = {590, 660, 1180, 1300, 70, 120, 1.4, 0, 71.4, 120, 3.2, 0.58, 228.48, 69.6, 567.38};
        int i = 4;
        for (double n : numbers)
            bill.bindValue(i++, n);
        bill.bindValue(i++, QStringLiteral("李收"));
        bill.bindValue(i++, QStringLiteral("2026-12-12"));
        bill.bindValue(i++, 2026);
        bill.bindValue(i++, 12);
        bill.bindValue(i++, QStringLiteral("是"));
        for (double n : {0.0, 567.38, 0.0})
            bill.bindValue(i++, n);
        bill.bindValue(i++, QStringLiteral("王抄"));
        bill.bindValue(i++, 191.4);
        bill.bindValue(i++, 567.38);
        for (int k = 1; k <= 3; ++k) {
            bill.bindValue(i++, QStringLiteral("款项%1").arg(k));
            bill.bindValue(i++, QStringLiteral("备注%1").arg(k));
            bill.bindValue(i++, 10.0 * k);
        }
        bill.bindValue(i++, QString(""));
        bill.bindValue(i++, QStringLiteral("2026-12-12"));
        for (double n : {88.5, 1.2, 1.0, 106.2})
            bill.bindValue(i++, n);
        bill.bindValue(i++, QStringLiteral("12月"));
        bill.bindValue(i++, QStringLiteral("1区"));
        bill.bindValue(i++, QStringLiteral("12月水"));
        bill.bindValue(i++, QStringLiteral("12月电"));
        for (double n : {1770.0, 1900.0, 130.0, 0.0, 130.0, 0.92, 119.6})
            bill.bindValue(i++, n);
        bill.bindValue(i++, QStringLiteral("动力"));
        bill.bindValue(i++, QStringLiteral("1990-01-01"));
        Run(bill);
        const char* names[] = {"物业费", "水费", "照明电费", "动力电费", "款项1", "款项2", "款项3"};
        for (const char* name : names) {
            const QVariant values[] = {djh, yhbh, QStringLiteral("住户"), QString::fromUtf8(name), QString::fromUtf8(name),
                                       12.5, 2026, 12, QStringLiteral("2026-12-12"), QStringLiteral("是"),
                                       QStringLiteral("2026-12-12"), QStringLiteral("1区"), QStringLiteral("备注"),
                                       QStringLiteral("1990-01-01")};
            for (int v = 0; v < 14; ++v)
                line.bindValue(v, values[v]);
            Run(line);
        }
        for (int k = 1; k <= 3; ++k) {
            for (size_t w = 0; w < words.size(); ++w) {
                words[w].bindValue(0, (w < 2 ? QStringLiteral("款项%1") : QStringLiteral("备注%1")).arg(k));
                Run(words[w]);
            }
        }
        count.bindValue(0, yhbh);
        Run(count);
        count.next();
        Exec(QStringLiteral("commit"));
    }

private:
    QSqlQuery lookup, bill, line, count;
    std::vector<QSqlQuery> words;
};

void Type(TPageBillEntry& page, const char* field, const QString& text)
{
    auto* edit = page.findChild<QLineEdit*>(QLatin1String(field));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Tdbhouse house;
    OpenNewDatabase(house, dir.path());
    TGlobal settings(dir.filePath(QStringLiteral("bench.ini")));
    GlobalSettings = &settings;
    settings.s_xsd = QStringLiteral("2");
    settings.ss_qmkss = QStringLiteral("是");
    Memo2.Fill(QStringLiteral("所有|"));

    QElapsedTimer fill;
    fill.start();
    Populate();
    std::printf("database: %d households, %d bills, %d lines, filled in %.1f s\n", Households, StoredBills,
                2 * StoredBills, fill.elapsed() / 1000.0);

    TPageBillEntry page;
    page.FillYearList(QDate(2026, 12, 12));
    page.BitBtn4Click();
    page.SetPeriod(QDate(2026, 12, 12));
    page.show();
    // Fee items the operator keeps for every household.
    for (int k = 1; k <= 3; ++k) {
        page.findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(12 + 2 * k))->setEditText(QStringLiteral("款项%1").arg(k));
        Type(page, QStringLiteral("Edit%1").arg(44 + k).toLatin1().constData(), QString::number(5 * k));
    }

    BareSave bare;
    std::vector<double> bareTimes, coreTimes, pageTimes;
    QElapsedTimer t;
    for (int i = 0; i < Saves; ++i) {
        const QString yhbh = HouseholdNumber(i * 13 % Households + 1);

        t.start();
        bare.Save(QStringLiteral("203001%1").arg(i + 1, 6, 10, QLatin1Char('0')), yhbh);
        bareTimes.push_back(t.nsecsElapsed() / 1000.0);

        const BillTexts texts = FullBill(QStringLiteral("203002%1").arg(i + 1, 6, 10, QLatin1Char('0')), yhbh);
        t.start();
        SaveBill(ConvertBill(texts), false);
        coreTimes.push_back(t.nsecsElapsed() / 1000.0);

        // The operator's part, not timed: the household is searched and its readings typed.
        page.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(yhbh);
        page.BitBtn1Click();
        Type(page, "Edit6", QStringLiteral("660"));
        Type(page, "Edit11", QStringLiteral("1300"));
        Type(page, "Edit65", QStringLiteral("1900"));
        t.start();
        page.BitBtn3Click();
        pageTimes.push_back(t.nsecsElapsed() / 1000.0);
        if (!page.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text().isEmpty())
            qFatal("the page did not save");
    }
    // Two parts of the page figure that are no database work: the settings file written before
    // the save, and the reset that draws the next bill number.
    std::vector<double> iniTimes, resetTimes;
    for (int i = 0; i < Saves; ++i) {
        t.start();
        settings.SaveToIni();
        iniTimes.push_back(t.nsecsElapsed() / 1000.0);
        t.start();
        page.BitBtn4Click();
        resetTimes.push_back(t.nsecsElapsed() / 1000.0);
    }
    const double b = Median(bareTimes), c = Median(coreTimes), p = Median(pageTimes);
    std::printf("median of %d saves of a full bill (7 lines, 6 list words):\n", Saves);
    std::printf("  bare SQLite transaction   %8.0f us\n", b);
    std::printf("  core: convert + SaveBill  %8.0f us   %.2fx bare\n", c, c / b);
    std::printf("  page: 仅保存 with reset    %8.0f us   %.2fx bare\n", p, p / b);
    std::printf("    of which settings file %6.0f us, reset with next number %6.0f us\n", Median(iniTimes), Median(resetTimes));
    std::printf("goal: at most 2x bare\n");
    return 0;
}
