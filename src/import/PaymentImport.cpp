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

#include <algorithm>
#include <bit>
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
    if (!(std::fabs(x) * PowerOfTen(decimals) < 9.2e18))
        throw ImportFailure(QStringLiteral("金额%1超出可以计算的范围").arg(FloatToStr(x)));
    return RoundHalfUp(decimals, x);
}

// A bill's total, amount received, amount due and balance from its charges and its previous
// balance, rounded to the total's decimals.
struct BillTotals
{
    double zje, ssje, ysje, bcjy;

    BillTotals(int decimals, const double (&charges)[7], double scjy)
    {
        long double sum = 0;
        for (const double charge : charges)
            sum += charge;
        const auto t = static_cast<double>(sum);
        const double d = t - scjy;
        zje = RoundMoney(decimals, t);
        ssje = d >= 0 ? RoundMoney(decimals, d) : 0.0;
        ysje = RoundMoney(decimals, d);
        bcjy = d >= 0 ? 0.0 : -d;
    }
};

// A cell's text without the blanks and control characters around it.
QStringView TrimText(QStringView text)
{
    while (!text.isEmpty() && text.front().unicode() <= u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back().unicode() <= u' ')
        text = text.chopped(1);
    return text;
}

// The number a cell holds when it is a number, or a formula whose result is one.
std::optional<double> NumberHeld(const TSheet& sheet, int column, int row)
{
    const TCell* cell = sheet.FindCell(column, row);
    if (!cell)
        return std::nullopt;
    switch (cell->CellType()) {
    case ctFloat:
        return sheet.Number(*cell);
    case ctNumberFormula:
    case ctArrayFormula:
        return sheet.Formula(*cell).Number;
    default:
        return std::nullopt;
    }
}

// The number a text says; nothing for an empty text or one that is no number. A number too
// large for the bill's amounts stops the import where that amount is rounded, not here.
std::optional<double> TextNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    try {
        const long double value = StrToFloat(text.toString());
        // Beyond a double's range (a typed text, or the largest numbers shown to 15 digits):
        // as unroundable an amount as infinity.
        if (std::fabs(value) > std::numeric_limits<double>::max())
            return value < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return static_cast<double>(value);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// An amount: the number the cell shows. A number cell whose format shows no plain number
// ("1,234.50", "¥12.00", a hidden value) gives the number it holds; a text that is no number
// counts as 0.
double CellNumber(const TSheet& sheet, int column, int row, QStringView text)
{
    if (const auto shown = TextNumber(text))
        return *shown;
    return NumberHeld(sheet, column, row).value_or(0);
}

std::optional<int> WholeNumber(const QString& text)
{
    try {
        return StrToInt(text);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// A year or month: the whole number the cell shows, else the whole number a number cell holds
// under a format with decimals ("2024.00"); nothing when neither. An empty text is nothing.
std::optional<int> CellWholeNumber(const TSheet& sheet, int column, int row, const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (const auto shown = WholeNumber(text))
        return shown;
    const auto held = NumberHeld(sheet, column, row);
    if (held && std::trunc(*held) == *held && *held >= std::numeric_limits<int>::min()
        && *held <= std::numeric_limits<int>::max())
        return static_cast<int>(*held);
    return std::nullopt;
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
// it is set once per import (PrepareHistory). The test finds the household's bills of the month
// in the household-and-month index, however many bills the household has. The previous values
// come from the household's last bill by number of that year or before ("+" keeps them off the
// year-and-month index); a reading of 0 there sends its meter back to the last bill where it is
// not 0. A household without such a bill gets no row.
void PrepareHistory(TQuery& q)
{
    q.Close();
    q.SetSql(QStringLiteral(
        "select (select count(*) from x_dfdjb where yhbh= :yhbh and nf= :nf and yf= :yf) as expr1001, l.bcjy as scjy, "
        "coalesce(nullif(l.zm1, 0), (select zm1 from x_dfdjb where yhbh= :yhbh and +nf<= :nf and zm1<> 0 order by djh desc limit 1)) as qm1, "
        "coalesce(nullif(l.zm2, 0), (select zm2 from x_dfdjb where yhbh= :yhbh and +nf<= :nf and zm2<> 0 order by djh desc limit 1)) as qm2, "
        "coalesce(nullif(l.zm3, 0), (select zm3 from x_dfdjb where yhbh= :yhbh and +nf<= :nf and zm3<> 0 order by djh desc limit 1)) as qm3 "
        "from x_dfdjb l where l.yhbh= :yhbh and +l.nf<= :nf order by l.djh desc limit 1 "));
}

BillHistory ReadHistory(TQuery& q, const QString& yhbh, int nf, int yf)
{
    q.ParamByName(QStringLiteral("yhbh"), yhbh);
    q.ParamByName(QStringLiteral("nf"), nf);
    q.ParamByName(QStringLiteral("yf"), yf);
    q.Open();
    BillHistory history;
    // No bill of the year or before: none of the month either, no balance and no readings.
    if (q.IsEmpty()) {
        q.Close();
        return history;
    }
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
        // Neither shown nor held as a whole number: today's year or month.
        const int nf = CellWholeNumber(m_sheet, ColYear, m_row, yearText).value_or(m_today.year());
        const int yf = CellWholeNumber(m_sheet, ColMonth, m_row, monthText).value_or(m_today.month());
        const BillHistory history = ReadHistory(dbhouse->qsq, yhbh, nf, yf);
        if (history.billed)
            AddDuplicate(yhbh, nf, yf);
        else
            AddBill(yhbh, nf, yf, history);
    }

private:
    QString Text(int column) const { return TrimText(m_sheet.CellTextView(column, m_row)).toString(); }
    double Number(int column) const
    {
        return CellNumber(m_sheet, column, m_row, TrimText(m_sheet.CellTextView(column, m_row)));
    }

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
        const int items[3] = {ColItem1, ColItem2, ColItem3};
        // je1-je3, kxje1-kxje3 and wyje, the charges the bill's total adds up.
        double charges[7];
        for (int k = 0; k < 3; ++k)
            charges[k] = RoundMoney(m_decimals.bill, amount[k]);
        for (int i = 0; i < 3; ++i)
            charges[3 + i] = Number(items[i] + 1);
        charges[6] = propertyFee ? RoundMoney(m_decimals.bill, propertyCharge) : 0.0;

        static const QString meterNames[7][3] = {
            {QStringLiteral("qm1"), QStringLiteral("qm2"), QStringLiteral("qm3")},
            {QStringLiteral("zm1"), QStringLiteral("zm2"), QStringLiteral("zm3")},
            {QStringLiteral("cjdl1"), QStringLiteral("cjdl2"), QStringLiteral("cjdl3")},
            {QStringLiteral("ss1"), QStringLiteral("ss2"), QStringLiteral("ss3")},
            {QStringLiteral("hj1"), QStringLiteral("hj2"), QStringLiteral("hj3")},
            {QStringLiteral("dj1"), QStringLiteral("dj2"), QStringLiteral("dj3")},
            {QStringLiteral("je1"), QStringLiteral("je2"), QStringLiteral("je3")},
        };
        const QString name = Text(ColName);
        in.ParamByName(QStringLiteral("djh"), djh);
        in.ParamByName(QStringLiteral("yhbh"), yhbh);
        in.ParamByName(QStringLiteral("yhmc"), name);
        in.ParamByName(QStringLiteral("pyzjh"), PinyinInitials(name));
        for (int k = 0; k < 3; ++k) {
            in.ParamByName(meterNames[0][k], before[k]);
            in.ParamByName(meterNames[1][k], current[k]);
            in.ParamByName(meterNames[2][k], used[k]);
            in.ParamByName(meterNames[3][k], loss[k]);
            in.ParamByName(meterNames[4][k], total[k]);
            in.ParamByName(meterNames[5][k], prices[k]);
            in.ParamByName(meterNames[6][k], charges[k]);
        }
        // The totals stay 0 until the final pass, which tells the bills it totals by these zeros:
        // a later month of the household in this workbook carries on from a balance of 0.
        static const QString zeros[] = {QStringLiteral("zje"), QStringLiteral("ssje"), QStringLiteral("bcjy"),
                                        QStringLiteral("zsl"), QStringLiteral("ysje")};
        for (const QString& zero : zeros)
            in.ParamByName(zero, 0.0);
        in.ParamByName(QStringLiteral("skr"), Text(ColCollector));
        in.ParamByName(QStringLiteral("cbr"), Text(ColReader));
        in.ParamByName(QStringLiteral("bzsm"), Text(ColNote));
        in.ParamByName(QStringLiteral("drq"), m_today);
        in.ParamByName(QStringLiteral("drrq"), m_today);
        in.ParamByName(QStringLiteral("nf"), nf);
        in.ParamByName(QStringLiteral("yf"), yf);
        in.ParamByName(QStringLiteral("dyf"), No);
        in.ParamByName(QStringLiteral("scjy"), previous.balance);
        static const QString itemNames[3][3] = {
            {QStringLiteral("kxnr1"), QStringLiteral("kxje1"), QStringLiteral("kxlb1")},
            {QStringLiteral("kxnr2"), QStringLiteral("kxje2"), QStringLiteral("kxlb2")},
            {QStringLiteral("kxnr3"), QStringLiteral("kxje3"), QStringLiteral("kxlb3")},
        };
        for (int i = 0; i < 3; ++i) {
            in.ParamByName(itemNames[i][0], Text(items[i]));
            in.ParamByName(itemNames[i][1], charges[3 + i]);
            in.ParamByName(itemNames[i][2], Text(items[i] + 2));
        }
        in.ParamByName(QStringLiteral("sfrq"), QVariant());
        in.ParamByName(QStringLiteral("mj"), propertyFee ? h.mj : 0.0);
        in.ParamByName(QStringLiteral("dj"), propertyFee ? h.dj : 0.0);
        in.ParamByName(QStringLiteral("wysl"), propertyFee ? months : 0.0);
        in.ParamByName(QStringLiteral("wyje"), charges[6]);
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
        for (int i = 0; i < 3; ++i)
            if (const double charge = charges[3 + i]; charge != 0)
                AddLine(common, Text(items[i]), charge, Text(items[i] + 2));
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
    const auto nf = CellWholeNumber(sheet, ColYear, 1, TrimText(sheet.CellTextView(ColYear, 1)).toString());
    const auto yf = CellWholeNumber(sheet, ColMonth, 1, TrimText(sheet.CellTextView(ColMonth, 1)).toString());
    if (nf && yf)
        DeleteBillsOfImport(today, *nf, *yf);
}

// Totals, received amount, receivable and balance of the bills imported today that have none
// yet: all four 0 (or empty), as the bill insert leaves every bill of this import. A bill of the
// day totalled by an earlier import, and perhaps corrected on the entry page since, keeps what
// it holds.
void RecomputeImportedTotals(const QDate& today, int decimals, const ImportProgress& progress)
{
    TQuery& cx = dbhouse->qcx;
    cx.Close();
    cx.SetSql(QStringLiteral(
        "select iid,je1,je2,je3,kxje1,kxje2,kxje3,wyje,scjy,bcjy from x_dfdjb where drrq= :drrq and "
        "coalesce(zje,0)=0 and coalesce(ssje,0)=0 and coalesce(ysje,0)=0 and coalesce(bcjy,0)=0 order by iid "));
    cx.ParamByName(QStringLiteral("drrq"), today);
    cx.Open();
    const int count = cx.RecordCount();
    if (progress)
        progress(0, count);
    TQuery& up = dbhouse->qup;
    up.Close();
    up.SetSql(QStringLiteral("update x_dfdjb set zje= :t0 ,ssje= :t1,ysje= :t2,bcjy= :t3 where iid= :iid "));
    // A balance that stays as it is (mostly 0) is not written again, so the household index
    // that carries it is left alone.
    TQuery upKeep(QStringLiteral("qupkeep"));
    upKeep.SetSql(QStringLiteral("update x_dfdjb set zje= :t0 ,ssje= :t1,ysje= :t2 where iid= :iid "));
    int done = 0;
    for (cx.First(); !cx.Eof(); cx.Next()) {
        if (progress)
            progress(++done, count);
        const int row = cx.RecNo();
        double charges[7];
        for (int c = 0; c < 7; ++c)
            charges[c] = cx.Value(row, 1 + c).toDouble();
        const BillTotals totals(decimals, charges, cx.Value(row, 8).toDouble());
        const QVariant& bcjy = cx.Value(row, 9);
        const bool sameBalance = !bcjy.isNull() && bcjy.typeId() == QMetaType::Double &&
                                 std::bit_cast<quint64>(bcjy.toDouble()) == std::bit_cast<quint64>(totals.bcjy);
        TQuery& q = sameBalance ? upKeep : up;
        q.ParamByName(QStringLiteral("t0"), totals.zje);
        q.ParamByName(QStringLiteral("t1"), totals.ssje);
        q.ParamByName(QStringLiteral("t2"), totals.ysje);
        if (!sameBalance)
            q.ParamByName(QStringLiteral("t3"), totals.bcjy);
        q.ParamByName(QStringLiteral("iid"), cx.Value(row, 0).toLongLong());
        q.ExecSQL();
    }
    upKeep.Close();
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
    // Every row up to the last one that holds a cell: blank rows between the data, or a writer
    // that puts down fewer ROW records, leave none out.
    const int rows = std::max(sheet.LastCellRow(), 0);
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
