#include "printing/BatchBills.h"

#include "common/ChineseCapitals.h"
#include "common/Pinyin.h"
#include "data/dbware.h"
#include "printing/PrintTables.h"

namespace lanhe::printing {

namespace {

const char* const TextColumns[] = {"djh", "yhbh", "yhmc", "skr", "cbr", "ssqy", "sbzsm", "dbzsm", "dbzsm3", "bzsm",
                                   "kxnr1", "kxlb1", "kxnr2", "kxlb2", "kxnr3", "kxlb3"};
const char* const ReadingColumns[] = {"qm1", "zm1", "qm2", "zm2", "cjdl1", "cjdl2", "ss1", "ss2", "hj1", "hj2",
                                      "zm3", "qm3", "cjdl3", "ss3", "hj3"};
const char* const PriceColumns[] = {"dj1", "dj2", "dj3"};
const char* const AmountColumns[] = {"je1", "je2", "je3", "zje", "ysje"};
const char* const NumberColumns[] = {"kxje1", "kxje2", "kxje3"};
const char* const PropertyColumns[] = {"dj", "wysl", "wyje"};

} // namespace

void FillBatchBills(const TQuery& bills, const std::vector<int>& rows, const TBatchSettings& settings)
{
    TTransaction transaction(TTransaction::TWrites::ConnectionTables);
    BeginPrint(TPrintTable::Bills, true);
    const TColumnsByName bill(bills);
    for (int r : rows) {
        auto value = [&](const char* column) -> const QVariant& { return bill.Value(r, column); };
        auto number = [&](const char* column) { return value(column).toDouble(); };
        TPrintRow row;
        for (const char* c : TextColumns)
            row.insert(QLatin1String(c), value(c).toString());
        for (const char* c : ReadingColumns)
            row.insert(QLatin1String(c), ShortTextOrBlank(number(c)));
        for (const char* c : PriceColumns)
            row.insert(QLatin1String(c), FixedTextOrBlank(number(c), 3));
        for (const char* c : AmountColumns)
            row.insert(QLatin1String(c), FixedTextOrBlank(number(c), 2));
        for (const char* c : NumberColumns)
            row.insert(QLatin1String(c), number(c));
        for (const char* c : PropertyColumns)
            row.insert(QLatin1String(c), number(c) != 0 ? QVariant(number(c)) : QVariant(QString()));
        // The balances print also when zero; a bill without one prints nothing there.
        for (const char* c : {"scjy", "bcjy"})
            row.insert(QLatin1String(c), value(c).isNull() ? QString() : ShortText(number(c)));
        for (const char* c : {"nf", "yf"})
            row.insert(QLatin1String(c), value(c).isNull() ? QString() : QString::number(value(c).toLongLong()));
        row.insert(QStringLiteral("pyzjh"), PinyinInitials(value("yhmc").toString()));
        row.insert(QStringLiteral("drq"), settings.today);
        row.insert(QStringLiteral("dyf"), QStringLiteral("否"));
        const double received = number("ssje");
        row.insert(QStringLiteral("jedx"), MoneyToChineseCapitals(ShortText(received)));
        row.insert(QStringLiteral("ssje"), received != 0 ? FixedText(received, 2) : QStringLiteral("0"));
        row.insert(QStringLiteral("mj"), number("mj") != 0 ? QStringLiteral("面积:") + ShortText(number("mj")) : QString());
        const bool propertyFee = number("wyje") != 0;
        row.insert(QStringLiteral("wymc"), propertyFee ? QStringLiteral("物业费") : QString());
        row.insert(QStringLiteral("wybzsm"), propertyFee ? value("wybzsm").toString() : QString());
        row.insert(QStringLiteral("dwz"), settings.dwz);
        row.insert(QStringLiteral("gsmc"), settings.gsmc);
        InsertBillRow(row);
    }
    transaction.Commit();
}

} // namespace lanhe::printing
