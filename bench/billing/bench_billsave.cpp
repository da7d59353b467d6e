// "仅保存" of a full bill (water, lighting and power readings, a property fee and three fee
// items) into a database the size of a busy office: 5,000 households and 300,000 bills with
// their lines. Side by side, in pairs, each side a run of saves:
//   ours     - converting the page's texts and SaveBill: the save as the program runs it;
//   baseline - the same statements through SQLite's C API on the same connection, prepared once,
//              bound by position with the values already converted, in one transaction a bill.
// Goal: ours at most 1.3 times the baseline, on a real disk and on tmpfs.
// Also, for information, the whole 仅保存 on the entry page (checks, settings file, empty fields
// to "0", the save and the reset with the next bill number) against the same baseline.
//
//     bench_billsave [--dir FOLDER]     (default /var/tmp; --dir /dev/shm for the CPU alone)
#include "BusyOffice.h"
#include "Pairs.h"
#include "BareBillSave.h"
#include "billing/BillSave.h"
#include "billing/PageBillEntry.h"
#include "common/Rights.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <string>

using namespace lanhe;
using namespace busy_office;

namespace {

constexpr int SavesPerSide = 50;
constexpr int Pairs = 31;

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

// The statements of one save of the same new bill, as SaveBill runs them: the number's look-up,
// the bill, seven lines, six list words, the household count, in one transaction.
class BareSave
{
public:
    explicit BareSave(sqlite3* db) : m(db) {}

    void Save(const std::string& djh, const std::string& yhbh)
    {
        bench::ExecBare(m.db, "BEGIN IMMEDIATE");
        m.lookup.Text(1, djh);
        while (m.lookup.Step()) {
        }
        m.lookup.Reset();

        int i = 1;
        auto text = [&](const char* s) { m.bill.Text(i++, s); };
        auto real = [&](double x) { m.bill.Real(i++, x); };
        m.bill.Text(i++, djh);
        m.bill.Text(i++, yhbh);
        text("住户");
        text("zh");
        for (double x : {590.0, 660.0, 1180.0, 1300.0, 70.0, 120.0, 1.4, 0.0, 71.4, 120.0, 3.2, 0.58, 228.48, 69.6, 567.38})
            real(x);
        text("李收");
        text("2026-12-12");
        m.bill.Int(i++, 2026);
        m.bill.Int(i++, 12);
        text("是");
        for (double x : {0.0, 567.38, 0.0})
            real(x);
        text("王抄");
        real(191.4);
        real(567.38);
        text("款项1"), text("备注1"), real(15);
        text("款项2"), text("备注2"), real(8.5);
        text("款项3"), text("备注3"), real(20);
        text("");
        text("2026-12-12");
        for (double x : {88.5, 1.2, 1.0, 106.2})
            real(x);
        text("12月");
        text("1区");
        text("12月水");
        text("12月电");
        for (double x : {1770.0, 1900.0, 130.0, 0.0, 130.0, 0.92, 119.6})
            real(x);
        text("动力");
        text("1990-01-01");
        m.bill.Run();

        struct Line { const char* name; double amount; const char* remark; };
        const Line lines[] = {{"物业费", 106.2, "12月"},  {"水费", 228.48, "12月水"}, {"照明电费", 69.6, "12月电"},
                              {"动力电费", 119.6, "动力"}, {"款项1", 15, "备注1"},      {"款项2", 8.5, "备注2"},
                              {"款项3", 20, "备注3"}};
        for (const Line& l : lines)
            m.Line(djh.c_str(), yhbh.c_str(), "住户", l.name, l.amount, "是", "2026-12-12", "1区", l.remark);
        for (const char* word : {"款项1", "备注1", "款项2", "备注2", "款项3", "备注3"})
            m.ListWord(std::string(word).rfind("款项", 0) == 0, word);
        if (!m.Known(yhbh.c_str()))
            bench::Fail(m.db, "household count");
        bench::ExecBare(m.db, "COMMIT");
    }

private:
    bench::BareBillStatements m;
};

void Type(TPageBillEntry& page, const char* field, const QString& text)
{
    auto* edit = page.findChild<QLineEdit*>(QLatin1String(field));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Every column but the row id and the bill number, as stored.
QStringList StoredBill(const QString& djh)
{
    QStringList out;
    for (const char* sql : {"select * from x_dfdjb where djh=?", "select * from x_djmxb where djh=? order by iid"}) {
        QSqlQuery q(dbhouse->democnn());
        q.prepare(QString::fromLatin1(sql));
        q.addBindValue(djh);
        q.exec();
        while (q.next()) {
            const QSqlRecord r = q.record();
            for (int c = 0; c < r.count(); ++c)
                if (r.fieldName(c) != QLatin1String("iid") && r.fieldName(c) != QLatin1String("djh"))
                    out.append(r.fieldName(c) + u'=' + q.value(c).toString() + u':' + QString::fromLatin1(q.value(c).typeName()));
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string where = bench::BenchDir(argc, argv);
    QTemporaryDir dir(QString::fromStdString(where) + QStringLiteral("/lanhe-billsave-XXXXXX"));
    Tdbhouse house;
    OpenNewDatabase(house, dir.path());
    TGlobal settings(dir.filePath(QStringLiteral("bench.ini")));
    GlobalSettings = &settings;
    settings.s_xsd = QStringLiteral("2");
    settings.ss_qmkss = QStringLiteral("是");
    Memo2.Fill(QStringLiteral("所有|"));

    const double filled = bench::Time([] { Populate(); });
    std::printf("database on %s (%s): %d households, %d bills, %d lines, filled in %.1f s\n", where.c_str(),
                bench::FileSystemKind(where.c_str()), Households, StoredBills, 2 * StoredBills, filled);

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

    BareSave bare(bench::SqliteHandle(house.democnn()));
    int oursNo = 0, bareNo = 0, pageNo = 0;
    auto household = [](int n) { return HouseholdNumber(n * 13 % Households + 1); };
    auto ours = [&] {
        double seconds = 0;
        for (int i = 0; i < SavesPerSide; ++i, ++oursNo) {
            const BillTexts texts = FullBill(QStringLiteral("203002%1").arg(oursNo + 1, 6, 10, QLatin1Char('0')), household(oursNo));
            seconds += bench::Time([&] { SaveBill(ConvertBill(texts), nullptr); });
        }
        return seconds;
    };
    auto baseline = [&] {
        double seconds = 0;
        for (int i = 0; i < SavesPerSide; ++i, ++bareNo) {
            const std::string djh = QStringLiteral("203001%1").arg(bareNo + 1, 6, 10, QLatin1Char('0')).toStdString();
            const std::string yhbh = household(bareNo).toStdString();
            seconds += bench::Time([&] { bare.Save(djh, yhbh); });
        }
        return seconds;
    };
    auto onPage = [&] {
        double seconds = 0;
        for (int i = 0; i < SavesPerSide; ++i, ++pageNo) {
            // The operator's part, not timed: the household is searched and its readings typed.
            page.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(household(pageNo));
            page.BitBtn1Click();
            Type(page, "Edit6", QStringLiteral("660"));
            Type(page, "Edit11", QStringLiteral("1300"));
            Type(page, "Edit65", QStringLiteral("1900"));
            seconds += bench::Time([&] { page.BitBtn3Click(); });
            if (!page.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text().isEmpty())
                qFatal("the page did not save");
        }
        return seconds;
    };

    const bench::PairFigures save = bench::RunPairs(Pairs, ours, baseline);
    // Both sides stored the same bill and lines, value for value and type for type.
    if (StoredBill(QStringLiteral("203001000001")) != StoredBill(QStringLiteral("203002000001")))
        qFatal("the baseline stores another bill than SaveBill:\n%s\n%s", qPrintable(StoredBill(QStringLiteral("203001000001")).join(u' ')),
               qPrintable(StoredBill(QStringLiteral("203002000001")).join(u' ')));
    const bench::PairFigures whole = bench::RunPairs(9, onPage, baseline);

    std::printf("each side of a pair: %d saves of a full bill (7 lines, 6 list words)\n", SavesPerSide);
    bench::PrintPairs("仅保存: converting the texts and SaveBill, against the same statements through the C API", save, 1.3);
    std::printf("  per save: ours %.0f us, baseline %.0f us\n", save.a.median / SavesPerSide * 1e6,
                save.b.median / SavesPerSide * 1e6);
    std::printf("for information, the whole 仅保存 on the page (checks, settings file, save, reset with the next number):\n"
                "  ratio median %.3f (min %.3f, max %.3f) over %d pairs; per save %.0f us\n",
                whole.ratio.median, whole.ratio.min, whole.ratio.max, whole.pairs, whole.a.median / SavesPerSide * 1e6);
    return 0;
}
