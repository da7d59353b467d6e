#include "printing/Ledger.h"

#include "data/RowInsert.h"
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
    // The values go in the order of the columns of the two inserts: dyrq, hh, hm, zm1, qm1, cjdl,
    // shsl, hjsl, dj, je, bzsm, sfsf and, on a charge line, jesum.
    TRowInsert chargeLine(LedgerInsertSql(true));
    TRowInsert subtotalLine(LedgerInsertSql(false));
    auto column = [&bills](const char* name) { return bills.FieldIndex(QLatin1String(name)); };
    struct TMeterColumns
    {
        int current, previous, consumption, loss, total, price, amount;
        QByteArray name;
    };
    std::vector<TMeterColumns> meters;
    for (const MeterLine& m : MeterLines)
        meters.push_back({column(m.current), column(m.previous), column(m.consumption), column(m.loss), column(m.total),
                          column(m.price), column(m.amount), QByteArray(m.name)});
    std::vector<std::pair<int, int>> items;   // amount and name
    for (const ItemLine& item : ItemLines)
        items.emplace_back(column(item.amount), column(item.name));
    const int household = column("yhbh"), name = column("yhmc"), paid = column("dyf");
    const int area = column("mj"), price = column("dj"), propertyFee = column("wyje");
    const QByteArray propertyName = QByteArrayLiteral("物业管理费");
    const QByteArray subtotalName = QByteArrayLiteral("小计：");
    // The running sum of each household's charge lines written so far (subtotal lines carry no
    // jesum and do not count): the sum of je over them in the order they were written, as
    // "select sum(je) from x_tzdyb where hh= :hh and jesum is not null" gives it, kept here
    // because that statement scans the whole table once a bill (18 s for 10,000 bills).
    QHash<QString, double> written;
    for (int r : rows) {
        const TFetchedCells bill(bills, r);
        const QString hh = bill.String(household);
        double& sum = written[hh];
        // Every line of the bill: its household, the printing date and the paid flag.
        auto line = [&](auto&& meterValues, double je, auto&& putName) {
            chargeLine.Date(today);
            bill.PutText(chargeLine, household);
            bill.PutText(chargeLine, name);
            meterValues();
            chargeLine.Real(je);
            putName();
            bill.PutText(chargeLine, paid);
            chargeLine.Real(je);
            chargeLine.Run();
            sum += je;
        };
        for (const TMeterColumns& m : meters)
            if (bill.Number(m.consumption) != 0)
                line([&] {
                    for (int c : {m.current, m.previous, m.consumption, m.loss, m.total, m.price})
                        chargeLine.Real(bill.Number(c));
                }, bill.Number(m.amount), [&] { chargeLine.Utf8(m.name); });
        for (const auto& [amount, itemName] : items)
            if (const double je = bill.Number(amount); je != 0)
                line([&] {
                    for (int i = 0; i < 6; ++i)
                        chargeLine.Null();
                }, je, [&] { bill.PutText(chargeLine, itemName); });
        if (const double je = bill.Number(propertyFee); je != 0)
            line([&] {
                for (int i = 0; i < 4; ++i)
                    chargeLine.Null();
                chargeLine.Real(bill.Number(area));
                chargeLine.Real(bill.Number(price));
            }, je, [&] { chargeLine.Utf8(propertyName); });
        if (sum != 0) {
            subtotalLine.Date(today);
            subtotalLine.Utf8({});
            subtotalLine.Utf8(subtotalName);
            for (int i = 0; i < 6; ++i)
                subtotalLine.Null();
            subtotalLine.Real(sum);
            subtotalLine.Utf8({});
            subtotalLine.Utf8({});
            subtotalLine.Run();
        }
    }
    transaction.Commit();
}

} // namespace lanhe::printing
