#include "import/PaymentImport.h"

#include "basedata/Households.h"
#include "billing/BillSave.h"
#include "common/Dialogs.h"
#include "common/FloatText.h"
#include "common/Numbering.h"
#include "common/Pinyin.h"
#include "common/Rounding.h"
#include "common/TextToValue.h"
#include "data/dbware.h"
#include "settings/Global.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"

#include <QHash>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace lanhe {

QString GlobalImportContext::DecimalsSetting() const { return GlobalSettings->s_xsd; }

QString GlobalImportContext::WaterLossSetting() const { return GlobalSettings->ss_qmkss; }

namespace {

const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// A failure that ends the import; the transaction puts everything back.
struct ImportFailure : std::runtime_error
{
    explicit ImportFailure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Decimals of the bill's amounts, of its lines and of the totals, by s_xsd.
struct Decimals
{
    int bill;
    int line;
    int total;
};

Decimals ImportDecimals(const QString& setting)
{
    if (setting == QLatin1String("0"))
        return {0, 0, 0};
    if (setting == QLatin1String("1"))
        return {1, 1, 1};
    if (setting == QLatin1String("2"))
        return {2, 2, 2};
    return {3, 2, 2};
}

// Money is rounded through a 64-bit integer; an amount beyond it cannot be rounded.
double RoundMoney(int decimals, double x)
{
    if (!(std::fabs(x) * std::pow(10.0, decimals) < 9.2e18))
        throw ImportFailure(QStringLiteral("金额%1超出可以计算的范围").arg(FloatToStr(x)));
    return RoundHalfUp(decimals, x);
}

// A cell's text without the blanks and control characters around it.
QStringView TrimText(QStringView text)
{
    while (!text.isEmpty() && text.front().unicode() <= u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back().unicode() <= u' ')
        text = text.chopped(1);
    return text;
}

// A number cell: a text that is no number counts as 0. A number too large for the bill's
// amounts stops the import where that amount is rounded, not here.
double CellNumber(QStringView text)
{
    if (text.isEmpty())
        return 0;
    try {
        const long double value = StrToFloat(text.toString());
        // Beyond a double's range (a typed text, or the largest numbers shown to 15 digits):
        // as unroundable an amount as infinity.
        if (std::fabs(value) > std::numeric_limits<double>::max())
            return value < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return static_cast<double>(value);
    } catch (const ConversionError&) {
        return 0;
    }
}

// A year or month cell: a text that is no whole number stands for today's.
int CellWholeNumber(const QString& text, int today)
{
    try {
        return StrToInt(text);
    } catch (const ConversionError&) {
        return today;
    }
}

std::optional<int> WholeNumber(const QString& text)
{
    try {
        return StrToInt(text);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

void Run(TQuery& q, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params)
{
    q.Close();
    q.SetSql(sql);
    for (const auto& [name, value] : params)
        q.ParamByName(QLatin1String(name), value);
    q.ExecSQL();
}

// Removes the bills and lines of one import date, year and month.
void DeleteBillsOfImport(const QVariant& drrq, int nf, int yf)
{
    for (const char* sql : {"delete from x_dfdjb where drrq= :rq0 and nf= :nf and yf= :yf  ",
                            "delete from x_djmxb where drrq= :rq0 and nf= :nf and yf= :yf "})
        Run(dbhouse->qup, QString::fromLatin1(sql), {{"rq0", drrq}, {"nf", nf}, {"yf", yf}});
}

// The household of a row; numbers 0 and texts empty when it is not registered.
struct Household
{
    bool registered = false;
    QString yhmc, ssqy, sfmj;
    double sdj = 0, ddj = 0, ddj2 = 0, sshbl = 0, mj = 0, dj = 0;
    double initial[3] = {0, 0, 0};   // sqcsl, dqcsl1, dqcsl2
};

Household ReadHousehold(const QString& yhbh)
{
    TQuery& q = dbhouse->qdcyh;
    q.Close();
    q.SetSql(QStringLiteral("select * from x_yhmcb where yhbh= :yhbh "));
    q.ParamByName(QStringLiteral("yhbh"), yhbh);
    q.Open();
    Household h;
    if (q.IsEmpty())
        return h;
    h.registered = true;
    h.yhmc = q.AsString(QStringLiteral("yhmc"));
    h.ssqy = q.AsString(QStringLiteral("ssqy"));
    h.sfmj = q.AsString(QStringLiteral("sfmj"));
    h.sdj = q.AsFloat(QStringLiteral("sdj"));
    h.ddj = q.AsFloat(QStringLiteral("ddj"));
    h.ddj2 = q.AsFloat(QStringLiteral("ddj2"));
    h.sshbl = q.AsFloat(QStringLiteral("sshbl"));
    h.mj = q.AsFloat(QStringLiteral("mj"));
    h.dj = q.AsFloat(QStringLiteral("dj"));
    h.initial[0] = q.AsFloat(QStringLiteral("sqcsl"));
    h.initial[1] = q.AsFloat(QStringLiteral("dqcsl1"));
    h.initial[2] = q.AsFloat(QStringLiteral("dqcsl2"));
    return h;
}

// What the household's bills tell about a row of a year and month: whether one of them is of
// that year and month, and what the last ones (by bill number) of that year or before hand on:
// the balance of the last one, and each meter's reading on the last one where it is not 0
// (nothing when there is none).
struct BillHistory
{
    bool billed = false;
    double balance = 0;
    std::optional<double> reading[3];
};

// One statement over the household's bills gives the duplicate test and the previous values;
// it is set once per import (PrepareHistory). "+" keeps the year and month off their index:
// the household's few bills are read, not the month's thousands.
void PrepareHistory(TQuery& q)
{
    q.Close();
    q.SetSql(QStringLiteral(
        "select (select count(*) from x_dfdjb where yhbh= :yhbh and +nf= :nf and +yf= :yf) as expr1001, "
        "(select bcjy from x_dfdjb where yhbh= :yhbh and +nf<= :nf order by djh desc limit 1) as scjy, "
        "(select zm1 from x_dfdjb where yhbh= :yhbh and +nf<= :nf and zm1<> 0 order by djh desc limit 1) as qm1, "
        "(select zm2 from x_dfdjb where yhbh= :yhbh and +nf<= :nf and zm2<> 0 order by djh desc limit 1) as qm2, "
        "(select zm3 from x_dfdjb where yhbh= :yhbh and +nf<= :nf and zm3<> 0 order by djh desc limit 1) as qm3 "));
}

BillHistory ReadHistory(TQuery& q, const QString& yhbh, int nf, int yf)
{
    q.ParamByName(QStringLiteral("yhbh"), yhbh);
    q.ParamByName(QStringLiteral("nf"), nf);
    q.ParamByName(QStringLiteral("yf"), yf);
    q.Open();
    BillHistory history;
    history.billed = q.Value(0, 0).toLongLong() != 0;
    history.balance = q.Value(0, 1).toDouble();
    for (int k = 0; k < 3; ++k) {
        const QVariant reading = q.Value(0, 2 + k);
        if (!reading.isNull() && reading.isValid())
            history.reading[k] = reading.toDouble();
    }
    q.Close();
    return history;
}

// Bill numbers of one import. The first is drawn from the bills; each next one is one above,
// as drawing again would give: the import's transaction keeps every other writer out.
class BillNumbers
{
public:
    explicit BillNumbers(const QDate& today) : m_today(today) {}

    QString Next()
    {
        if (m_last.isEmpty() || m_sequence >= 999999) {
            // At the month's last number the numbering refuses with its own message.
            m_last = NextBillNumber(m_today);
            m_sequence = m_last.mid(6).toInt();
        } else {
            ++m_sequence;
            m_last = m_last.left(6) + QStringLiteral("%1").arg(m_sequence, 6, 10, QLatin1Char('0'));
        }
        return m_last;
    }

private:
    QDate m_today;
    QString m_last;
    int m_sequence = 0;
};

// Workbook columns of a row.
enum Column {
    ColYear = 0, ColMonth = 1, ColHousehold = 3, ColName = 4, ColMonths = 5, ColPropertyRemark = 6,
    ColWater = 7, ColWaterLoss = 8, ColLighting = 9, ColLightingLoss = 10, ColPower = 11, ColPowerLoss = 12,
    ColItem1 = 13, ColItem2 = 16, ColItem3 = 19,   // name, amount, remark
    ColWaterRemark = 22, ColLightingRemark = 23, ColPowerRemark = 24, ColCollector = 25, ColReader = 26,
    ColNote = 27,
};

class RowImport
{
public:
    RowImport(TSheet& sheet, const QDate& today, const ImportContext& context)
        : m_sheet(sheet), m_today(today), m_decimals(ImportDecimals(context.DecimalsSetting())),
          m_waterLossByRatio(context.WaterLossSetting() == Yes), m_numbers(today)
    {
        // Statements run for every row are set once: qin the bill (or a duplicate entry),
        // qins the bill lines, qsq the household's bills.
        PrepareHistory(dbhouse->qsq);
        SetLineInsertSql(dbhouse->qins);
    }

    void Import(int row)
    {
        m_row = row;
        const QString yhbh = Text(ColHousehold);
        const QString yearText = Text(ColYear);
        const QString monthText = Text(ColMonth);
        if (yhbh.isEmpty() || yearText.isEmpty() || monthText.isEmpty())
            return;
        const int nf = CellWholeNumber(yearText, m_today.year());
        const int yf = CellWholeNumber(monthText, m_today.month());
        const BillHistory history = ReadHistory(dbhouse->qsq, yhbh, nf, yf);
        if (history.billed)
            AddDuplicate(yhbh, nf, yf);
        else
            AddBill(yhbh, nf, yf, history);
    }

private:
    QString Text(int column) const { return TrimText(m_sheet.CellTextView(column, m_row)).toString(); }
    double Number(int column) const { return CellNumber(TrimText(m_sheet.CellTextView(column, m_row))); }

    // The register does not change during an import, so each household is read once.
    const Household& HouseholdOf(const QString& yhbh)
    {
        auto it = m_households.find(yhbh);
        if (it == m_households.end())
            it = m_households.insert(yhbh, ReadHousehold(yhbh));
        return *it;
    }

    void AddDuplicate(const QString& yhbh, int nf, int yf)
    {
        const Household& h = HouseholdOf(yhbh);
        TQuery& in = dbhouse->qin;
        in.Close();
        m_billInsertSet = false;
        in.SetSql(QStringLiteral("insert into x_chjlb(nf,yf,yhbh,yhmc,ssqy,drrq)"));
        in.AddSql(QStringLiteral(" values(:nf,:yf,:yhbh,:yhmc,:ssqy,:drrq) "));
        in.ParamByName(QStringLiteral("nf"), nf);
        in.ParamByName(QStringLiteral("yf"), yf);
        in.ParamByName(QStringLiteral("yhbh"), yhbh);
        in.ParamByName(QStringLiteral("yhmc"), h.yhmc);
        in.ParamByName(QStringLiteral("ssqy"), h.ssqy);
        in.ParamByName(QStringLiteral("drrq"), m_today);
        in.ExecSQL();
    }

    void AddBill(const QString& yhbh, int nf, int yf, const BillHistory& previous)
    {
        const QString djh = m_numbers.Next();
        const Household& h = HouseholdOf(yhbh);

        const double prices[3] = {h.sdj, h.ddj, h.ddj2};
        const double current[3] = {Number(ColWater), Number(ColLighting), Number(ColPower)};
        double before[3], used[3], loss[3], total[3], amount[3];
        for (int k = 0; k < 3; ++k) {
            before[k] = previous.reading[k].value_or(h.initial[k]);
            used[k] = current[k] - before[k];
        }
        loss[0] = m_waterLossByRatio ? used[0] * h.sshbl / 100 : Number(ColWaterLoss);
        loss[1] = Number(ColLightingLoss);
        loss[2] = Number(ColPowerLoss);
        for (int k = 0; k < 3; ++k) {
            total[k] = loss[k] + used[k];
            amount[k] = (loss[k] + used[k]) * prices[k];
        }

        const double months = Number(ColMonths);
        const bool propertyFee = months != 0 && h.sfmj == Yes;
        const double propertyCharge = propertyFee ? months * (h.dj * h.mj) : 0;

        TQuery& in = dbhouse->qin;
        if (!m_billInsertSet) {
            SetBillInsertSql(in);
            m_billInsertSet = true;
        }
        const QString name = Text(ColName);
        in.ParamByName(QStringLiteral("djh"), djh);
        in.ParamByName(QStringLiteral("yhbh"), yhbh);
        in.ParamByName(QStringLiteral("yhmc"), name);
        in.ParamByName(QStringLiteral("pyzjh"), PinyinInitials(name));
        for (int k = 0; k < 3; ++k) {
            const QString n = QString::number(k + 1);
            in.ParamByName(QStringLiteral("qm") + n, before[k]);
            in.ParamByName(QStringLiteral("zm") + n, current[k]);
            in.ParamByName(QStringLiteral("cjdl") + n, used[k]);
            in.ParamByName(QStringLiteral("ss") + n, loss[k]);
            in.ParamByName(QStringLiteral("hj") + n, total[k]);
            in.ParamByName(QStringLiteral("dj") + n, prices[k]);
            in.ParamByName(QStringLiteral("je") + n, RoundMoney(m_decimals.bill, amount[k]));
        }
        for (const char* zero : {"zje", "ssje", "bcjy", "zsl", "ysje"})
            in.ParamByName(QLatin1String(zero), 0.0);
        in.ParamByName(QStringLiteral("skr"), Text(ColCollector));
        in.ParamByName(QStringLiteral("cbr"), Text(ColReader));
        in.ParamByName(QStringLiteral("bzsm"), Text(ColNote));
        in.ParamByName(QStringLiteral("drq"), m_today);
        in.ParamByName(QStringLiteral("drrq"), m_today);
        in.ParamByName(QStringLiteral("nf"), nf);
        in.ParamByName(QStringLiteral("yf"), yf);
        in.ParamByName(QStringLiteral("dyf"), No);
        in.ParamByName(QStringLiteral("scjy"), previous.balance);
        const int items[3] = {ColItem1, ColItem2, ColItem3};
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            in.ParamByName(QStringLiteral("kxnr") + n, Text(items[i]));
            in.ParamByName(QStringLiteral("kxje") + n, Number(items[i] + 1));
            in.ParamByName(QStringLiteral("kxlb") + n, Text(items[i] + 2));
        }
        in.ParamByName(QStringLiteral("sfrq"), QVariant());
        in.ParamByName(QStringLiteral("mj"), propertyFee ? h.mj : 0.0);
        in.ParamByName(QStringLiteral("dj"), propertyFee ? h.dj : 0.0);
        in.ParamByName(QStringLiteral("wysl"), propertyFee ? months : 0.0);
        in.ParamByName(QStringLiteral("wyje"), propertyFee ? RoundMoney(m_decimals.bill, propertyCharge) : 0.0);
        in.ParamByName(QStringLiteral("wybzsm"), propertyFee ? Text(ColPropertyRemark) : QString(""));
        in.ParamByName(QStringLiteral("ssqy"), h.ssqy);
        in.ParamByName(QStringLiteral("sbzsm"), Text(ColWaterRemark));
        in.ParamByName(QStringLiteral("dbzsm"), Text(ColLightingRemark));
        in.ParamByName(QStringLiteral("dbzsm3"), Text(ColPowerRemark));
        in.ExecSQL();

        const Line common{djh, yhbh, name, nf, yf, h.ssqy};
        if (propertyFee)
            AddLine(common, QStringLiteral("物业费"), RoundMoney(m_decimals.line, propertyCharge), Text(ColPropertyRemark));
        const char* meterLines[3] = {"水费", "照明电费", "动力电费"};
        const int meterRemarks[3] = {ColWaterRemark, ColLightingRemark, ColPowerRemark};
        for (int k = 0; k < 3; ++k)
            if (amount[k] != 0)
                AddLine(common, QString::fromUtf8(meterLines[k]), RoundMoney(m_decimals.line, amount[k]),
                        Text(meterRemarks[k]));
        for (const int item : items)
            if (const double charge = Number(item + 1); charge != 0)
                AddLine(common, Text(item), charge, Text(item + 2));
    }

    // What every line of a bill repeats.
    struct Line
    {
        QString djh, yhbh, yhmc;
        int nf, yf;
        QString ssqy;
    };

    void AddLine(const Line& line, const QString& name, double je, const QString& remark)
    {
        TQuery& in = dbhouse->qins;
        in.ParamByName(QStringLiteral("djh"), line.djh);
        in.ParamByName(QStringLiteral("yhbh"), line.yhbh);
        in.ParamByName(QStringLiteral("yhmc"), line.yhmc);
        in.ParamByName(QStringLiteral("kxnr"), name);
        in.ParamByName(QStringLiteral("kxlb"), name);
        in.ParamByName(QStringLiteral("je"), je);
        in.ParamByName(QStringLiteral("nf"), line.nf);
        in.ParamByName(QStringLiteral("yf"), line.yf);
        in.ParamByName(QStringLiteral("drq"), m_today);
        in.ParamByName(QStringLiteral("dyf"), No);
        in.ParamByName(QStringLiteral("sfrq"), QVariant());
        in.ParamByName(QStringLiteral("ssqy"), line.ssqy);
        in.ParamByName(QStringLiteral("bzsm"), remark);
        in.ParamByName(QStringLiteral("drrq"), m_today);
        in.ExecSQL();
    }

    TSheet& m_sheet;
    QDate m_today;
    Decimals m_decimals;
    bool m_waterLossByRatio;
    BillNumbers m_numbers;
    QHash<QString, Household> m_households;
    bool m_billInsertSet = false;
    int m_row = 0;
};

// A re-import on the same day replaces the bills and lines of the first data row's year and
// month; a year or month that is no whole number replaces nothing.
void ReplaceSameDayImport(TSheet& sheet, const QDate& today)
{
    const auto nf = WholeNumber(TrimText(sheet.CellTextView(ColYear, 1)).toString());
    const auto yf = WholeNumber(TrimText(sheet.CellTextView(ColMonth, 1)).toString());
    if (nf && yf)
        DeleteBillsOfImport(today, *nf, *yf);
}

// Totals, received amount, receivable and balance of every bill imported today.
void RecomputeImportedTotals(const QDate& today, int decimals, const ImportProgress& progress)
{
    TQuery& cx = dbhouse->qcx;
    cx.Close();
    cx.SetSql(QStringLiteral("select iid,je1,je2,je3,kxje1,kxje2,kxje3,wyje,scjy from x_dfdjb where drrq= :drrq order by iid "));
    cx.ParamByName(QStringLiteral("drrq"), today);
    cx.Open();
    const int count = cx.RecordCount();
    if (progress)
        progress(0, count);
    TQuery& up = dbhouse->qup;
    up.Close();
    up.SetSql(QStringLiteral("update x_dfdjb set zje= :t0 ,ssje= :t1,ysje= :t2,bcjy= :t3 where iid= :iid "));
    int done = 0;
    for (cx.First(); !cx.Eof(); cx.Next()) {
        if (progress)
            progress(++done, count);
        long double sum = 0;
        for (const char* charge : {"je1", "je2", "je3", "kxje1", "kxje2", "kxje3", "wyje"})
            sum += cx.AsFloat(QLatin1String(charge));
        const auto t = static_cast<double>(sum);
        const double d = t - cx.AsFloat(QStringLiteral("scjy"));
        up.ParamByName(QStringLiteral("t0"), RoundMoney(decimals, t));
        up.ParamByName(QStringLiteral("t1"), d >= 0 ? RoundMoney(decimals, d) : 0.0);
        up.ParamByName(QStringLiteral("t2"), RoundMoney(decimals, d));
        up.ParamByName(QStringLiteral("t3"), d >= 0 ? 0.0 : -d);
        up.ParamByName(QStringLiteral("iid"), cx.AsInteger(QStringLiteral("iid")));
        up.ExecSQL();
    }
    cx.Close();
}

} // namespace

void OpenDuplicateList()
{
    TQuery& q = dbhouse->qch;
    q.Close();
    q.SetSql(QStringLiteral("select * from x_chjlb order by iid "));
    q.Open();
}

void ClearDuplicateList() { Run(dbhouse->qup, QStringLiteral("delete from x_chjlb "), {}); }

bool ImportPaymentRecords(const QString& fileName, const QDate& today, const ImportContext& context,
                          const ImportProgress& progress)
{
    TWorkbook book;
    book.SetFilename(fileName);
    try {
        book.LoadWorkbook();
    } catch (const std::exception& e) {
        Dialogs().ShowMessage(QString::fromUtf8(e.what()), TMessageIcon::Error);
        return false;
    }
    TSheet& sheet = book.SheetByIndex(0);
    const int rows = sheet.RowRecordCount();
    if (progress)
        progress(0, rows);
    int row = 0;
    try {
        TTransaction transaction;
        ClearDuplicateList();
        ReplaceSameDayImport(sheet, today);
        RowImport import(sheet, today, context);
        for (row = 1; row <= rows; ++row) {
            if (progress)
                progress(row, rows);
            import.Import(row);
        }
        row = 0;
        if (progress)
            progress(0, rows);
        RecomputeImportedTotals(today, ImportDecimals(context.DecimalsSetting()).total, progress);
        transaction.Commit();
    } catch (const std::exception& e) {
        const QString where = row > 0 ? QStringLiteral("第%1行：").arg(row + 1) : QString();
        Dialogs().ShowMessage(QStringLiteral("导入没有完成，数据库保持导入前的样子。%1%2").arg(where, QString::fromUtf8(e.what())),
                              TMessageIcon::Error);
        if (progress)
            progress(0, rows);
        return false;
    }
    OpenHouseholdList();
    OpenDuplicateList();
    Dialogs().ShowMessage(QStringLiteral("导入成功！"));
    if (progress)
        progress(0, rows);
    return true;
}

bool DeleteImport(const QDateTime& importDate, int year, int month)
{
    if (importDate.date() == EntryPageImportDate) {
        Dialogs().ShowMessage(
            QStringLiteral("导入日期%1是录入页面保存的单据所带的日期，按此日期会删除录入的单据，不能删除！")
                .arg(EntryPageImportDate.toString(QStringLiteral("yyyy-MM-dd"))),
            TMessageIcon::Warning);
        return false;
    }
    // Imported bills carry a date without a time, so a time part matches none of them.
    const QVariant drrq = DateTimeValue(importDate);
    try {
        TTransaction transaction;
        DeleteBillsOfImport(drrq, year, month);
        transaction.Commit();
    } catch (const std::exception& e) {
        Dialogs().ShowMessage(QStringLiteral("删除没有完成，数据库保持原样。%1").arg(QString::fromUtf8(e.what())),
                              TMessageIcon::Error);
        return false;
    }
    Dialogs().ShowMessage(QStringLiteral("删除成功！"));
    return true;
}

bool DeleteImport(const QString& dateText, const QString& yearText, const QString& monthText)
{
    const std::pair<const QString&, const char*> required[] = {
        {dateText, "导入日期不能为空！"}, {yearText, "年份不能为空！"}, {monthText, "月份不能为空！"}};
    for (const auto& [text, message] : required) {
        if (text.isEmpty()) {
            Dialogs().ShowMessage(QString::fromUtf8(message));
            return false;
        }
    }
    QDateTime importDate;
    int year = 0;
    int month = 0;
    try {
        importDate = StrToDateTime(dateText);
        year = StrToInt(yearText);
        month = StrToInt(monthText);
    } catch (const ConversionError& e) {
        Dialogs().ShowMessage(QString::fromUtf8(e.what()), TMessageIcon::Error);
        return false;
    }
    return DeleteImport(importDate, year, month);
}

} // namespace lanhe
