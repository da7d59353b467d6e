#include "printing/BatchBills.h"

#include "common/ChineseCapitals.h"
#include "common/FloatText.h"
#include "common/Pinyin.h"
#include "data/RowInsert.h"
#include "data/dbware.h"
#include "printing/PrintTables.h"

#include <charconv>

namespace lanhe::printing {

namespace {

// How a column of the bill print table is made from the bill.
enum class TRule : quint8
{
    Text,             // the bill's text
    ShortOrBlank,     // the short text of the bill's number, blank when zero
    PriceOrBlank,     // "0.000", blank when zero
    AmountOrBlank,    // "0.00", blank when zero
    Number,           // the number itself, 0 included
    Balance,          // the short text, also when zero; blank when the bill has none
    Whole,            // the decimal text of a whole number; blank when the bill has none
    Initials,         // PinyinInitials of the household name, not the stored pyzjh
    Today,            // the date of printing, not the bill date
    Unpaid,           // "否", whatever the bill says
    Capitals,         // the received amount's short text in capitals
    Received,         // the received amount "0.00", "0" when zero
    Area,             // "面积:" and the area's short text, blank when zero
    PropertyName,     // "物业费" when the bill has a property fee
    PropertyRemark,   // the property fee's remark when the bill has the fee
    Dwz,              // the settings' issuing unit
    Gsmc,             // the settings' report title
};

struct TColumnRule
{
    const char* column;
    TRule rule;
    const char* source = nullptr;      // the bill's column read, when not the same name
    const char* condition = nullptr;   // the bill's number that decides whether it is written
};

using enum TRule;
const TColumnRule Rules[] = {
    {"djh", Text},       {"yhbh", Text},         {"yhmc", Text},          {"pyzjh", Initials, "yhmc"},
    {"qm1", ShortOrBlank}, {"zm1", ShortOrBlank}, {"qm2", ShortOrBlank},  {"zm2", ShortOrBlank},
    {"cjdl1", ShortOrBlank}, {"cjdl2", ShortOrBlank}, {"ss1", ShortOrBlank}, {"ss2", ShortOrBlank},
    {"hj1", ShortOrBlank}, {"hj2", ShortOrBlank}, {"dj1", PriceOrBlank},  {"dj2", PriceOrBlank},
    {"je1", AmountOrBlank}, {"je2", AmountOrBlank}, {"zje", AmountOrBlank}, {"skr", Text},
    {"drq", Today},      {"nf", Whole},          {"yf", Whole},           {"dyf", Unpaid},
    {"jedx", Capitals, "ssje"}, {"dwz", Dwz},    {"scjy", Balance},       {"ssje", Received},
    {"bcjy", Balance},   {"cbr", Text},          {"ysje", AmountOrBlank}, {"kxnr1", Text},
    {"kxlb1", Text},     {"kxje1", Number},      {"kxnr2", Text},         {"kxlb2", Text},
    {"kxje2", Number},   {"kxnr3", Text},        {"kxlb3", Text},         {"kxje3", Number},
    {"bzsm", Text},      {"mj", Area},           {"dj", ShortOrBlank},    {"wysl", ShortOrBlank},
    {"wyje", ShortOrBlank}, {"wybzsm", PropertyRemark, nullptr, "wyje"}, {"wymc", PropertyName, "wyje"}, {"gsmc", Gsmc},
    {"ssqy", Text},      {"sbzsm", Text},        {"dbzsm", Text},         {"qm3", ShortOrBlank},
    {"zm3", ShortOrBlank}, {"cjdl3", ShortOrBlank}, {"ss3", ShortOrBlank}, {"hj3", ShortOrBlank},
    {"dj3", PriceOrBlank}, {"je3", AmountOrBlank}, {"dbzsm3", Text},
};

// One step of the plan: the rule of the insert's next parameter and the bill's column it reads.
struct TStep
{
    TRule rule;
    int source;
    int condition;
};

// The rule of each parameter of the insert in its order, and the columns of the listed bills
// they read, found once for the whole batch.
std::vector<TStep> ColumnPlan(const QStringList& params, const TQuery& bills)
{
    std::vector<TStep> plan;
    for (const QString& param : params) {
        const auto rule = std::find_if(std::begin(Rules), std::end(Rules),
                                       [&](const TColumnRule& r) { return param.compare(QLatin1String(r.column), Qt::CaseInsensitive) == 0; });
        if (rule == std::end(Rules))
            throw TDbError(QStringLiteral("No rule for the bill print column %1").arg(param).toStdString());
        // A column the listed bills lack reads as Null (-1).
        plan.push_back({rule->rule, bills.FieldIndex(QLatin1String(rule->source ? rule->source : rule->column)),
                        rule->condition ? bills.FieldIndex(QLatin1String(rule->condition)) : -1});
    }
    return plan;
}

// The texts that are the same on every bill, in UTF-8 once.
struct TBatchTexts
{
    QByteArray dwz;
    QByteArray gsmc;
    QByteArray unpaid = QByteArrayLiteral("否");
    QByteArray area = QByteArrayLiteral("面积:");
    QByteArray property = QByteArrayLiteral("物业费");
};

void PutShort(TRowInsert& insert, double value)
{
    char* const at = insert.TextRoom(32);
    insert.Written(FloatToChars(value, at));
}

void PutFixed(TRowInsert& insert, double value, int decimals)
{
    char text[FixedCharsRoom];
    insert.Utf8(QByteArrayView(text, FixedChars(value, decimals, text)));
}

void PutStep(TRowInsert& insert, const TStep& step, const TFetchedCells& bill, const TBatchSettings& settings,
             const TBatchTexts& texts)
{
    switch (step.rule) {
    case Text:
        return bill.PutText(insert, step.source);
    case ShortOrBlank:
        if (const double n = bill.Number(step.source); n != 0)
            return PutShort(insert, n);
        return insert.Utf8({});
    case PriceOrBlank:
        if (const double n = bill.Number(step.source); n != 0)
            return PutFixed(insert, n, 3);
        return insert.Utf8({});
    case AmountOrBlank:
        if (const double n = bill.Number(step.source); n != 0)
            return PutFixed(insert, n, 2);
        return insert.Utf8({});
    case Number:
        return insert.Real(bill.Number(step.source));
    case Balance:
        if (bill.IsNull(step.source))
            return insert.Utf8({});
        return PutShort(insert, bill.Number(step.source));
    case Whole: {
        if (bill.IsNull(step.source))
            return insert.Utf8({});
        char* const at = insert.TextRoom(24);
        return insert.Written(std::to_chars(at, at + 24, bill.Whole(step.source)).ptr - at);
    }
    case Initials:
        return insert.Text(PinyinInitials(bill.String(step.source)));
    case Today:
        return insert.Date(settings.today);
    case Unpaid:
        return insert.Utf8(texts.unpaid);
    case Capitals:
        return insert.Text(MoneyToChineseCapitals(ShortText(bill.Number(step.source))));
    case Received:
        if (const double n = bill.Number(step.source); n != 0)
            return PutFixed(insert, n, 2);
        return insert.Utf8("0");
    case Area:
        if (const double n = bill.Number(step.source); n != 0) {
            char* const at = insert.TextRoom(texts.area.size() + 32);
            std::copy(texts.area.begin(), texts.area.end(), at);
            return insert.Written(texts.area.size() + FloatToChars(n, at + texts.area.size()));
        }
        return insert.Utf8({});
    case PropertyName:
        return insert.Utf8(bill.Number(step.source) != 0 ? QByteArrayView(texts.property) : QByteArrayView());
    case PropertyRemark:
        if (bill.Number(step.condition) != 0)
            return bill.PutText(insert, step.source);
        return insert.Utf8({});
    case Dwz:
        return insert.Utf8(texts.dwz);
    case Gsmc:
        return insert.Utf8(texts.gsmc);
    }
}

} // namespace

void FillBatchBills(const TQuery& bills, const std::vector<int>& rows, const TBatchSettings& settings)
{
    TTransaction transaction(TTransaction::TWrites::ConnectionTables);
    BeginPrint(TPrintTable::Bills, true);
    TRowInsert insert(BillInsertSql());
    const std::vector<TStep> plan = ColumnPlan(insert.Params(), bills);
    const TBatchTexts texts{settings.dwz.toUtf8(), settings.gsmc.toUtf8()};
    for (int r : rows) {
        const TFetchedCells bill(bills, r);
        for (const TStep& step : plan)
            PutStep(insert, step, bill, settings, texts);
        insert.Run();
    }
    transaction.Commit();
}

} // namespace lanhe::printing
