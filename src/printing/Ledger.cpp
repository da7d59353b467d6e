#include "printing/Ledger.h"

#include "data/dbware.h"
#include "printing/PrintTables.h"

#include <QHash>

namespace lanhe::printing {

namespace {

// A meter's line: written when its consumption is not zero.
struct MeterLine
{
    const char* current;
    const char* previous;
    const char* consumption;
    const char* loss;
    const char* total;
    const char* price;
    const char* amount;
    const char* name;
};

const MeterLine MeterLines[] = {
    {"zm1", "qm1", "cjdl1", "ss1", "hj1", "dj1", "je1", "水费"},
    {"zm2", "qm2", "cjdl2", "ss2", "hj2", "dj2", "je2", "照明电费"},
    {"zm3", "qm3", "cjdl3", "ss3", "hj3", "dj3", "je3", "动力电费"},
};

// A fee item's line: written when its amount is not zero.
struct ItemLine
{
    const char* amount;
    const char* name;
};

const ItemLine ItemLines[] = {{"kxje1", "kxnr1"}, {"kxje2", "kxnr2"}, {"kxje3", "kxnr3"}};

} // namespace

void FillLedger(const TQuery& bills, const std::vector<int>& rows, const QDate& today)
{
    TTransaction transaction(TTransaction::TWrites::ConnectionTables);
    BeginPrint(TPrintTable::Ledger, true);
    // The running sum of each household's charge lines written so far (subtotal lines carry no
    // jesum and do not count): the sum of je over them in the order they were written, as
    // "select sum(je) from x_tzdyb where hh= :hh and jesum is not null" gives it, kept here
    // because that statement scans the whole table once a bill (18 s for 10,000 bills).
    QHash<QString, double> written;
    const TColumnsByName bill(bills);
    for (int r : rows) {
        auto value = [&](const char* column) -> const QVariant& { return bill.Value(r, column); };
        auto number = [&](const char* column) { return value(column).toDouble(); };
        const QString hh = value("yhbh").toString();
        // Every line of the bill: its household, the paid flag and the printing date.
        auto line = [&](const QVariant& zm1, const QVariant& qm1, const QVariant& cjdl, const QVariant& shsl,
                        const QVariant& hjsl, const QVariant& dj, double je, const QString& bzsm) {
            InsertLedgerLine({{QStringLiteral("dyrq"), today}, {QStringLiteral("hh"), hh},
                              {QStringLiteral("hm"), value("yhmc").toString()}, {QStringLiteral("zm1"), zm1},
                              {QStringLiteral("qm1"), qm1}, {QStringLiteral("cjdl"), cjdl}, {QStringLiteral("shsl"), shsl},
                              {QStringLiteral("hjsl"), hjsl}, {QStringLiteral("dj"), dj}, {QStringLiteral("je"), je},
                              {QStringLiteral("bzsm"), bzsm}, {QStringLiteral("sfsf"), value("dyf").toString()},
                              {QStringLiteral("jesum"), je}});
            written[hh] += je;
        };
        for (const MeterLine& m : MeterLines)
            if (number(m.consumption) != 0)
                line(number(m.current), number(m.previous), number(m.consumption), number(m.loss), number(m.total),
                     number(m.price), number(m.amount), QString::fromUtf8(m.name));
        for (const ItemLine& item : ItemLines)
            if (number(item.amount) != 0)
                line({}, {}, {}, {}, {}, {}, number(item.amount), value(item.name).toString());
        if (number("wyje") != 0)
            line({}, {}, {}, {}, number("mj"), number("dj"), number("wyje"), QStringLiteral("物业管理费"));
        const double sum = written.value(hh);
        if (sum != 0)
            InsertLedgerLine({{QStringLiteral("dyrq"), today}, {QStringLiteral("hh"), QString()},
                              {QStringLiteral("hm"), QStringLiteral("小计：")}, {QStringLiteral("zm1"), QVariant()},
                              {QStringLiteral("qm1"), QVariant()}, {QStringLiteral("cjdl"), QVariant()},
                              {QStringLiteral("shsl"), QVariant()}, {QStringLiteral("hjsl"), QVariant()},
                              {QStringLiteral("dj"), QVariant()}, {QStringLiteral("je"), sum},
                              {QStringLiteral("bzsm"), QString()}, {QStringLiteral("sfsf"), QString()}});
    }
    transaction.Commit();
}

} // namespace lanhe::printing
