#include "printing/MeterSheet.h"

#include "data/dbware.h"
#include "printing/PrintTables.h"

#include <vector>

namespace lanhe::printing {

namespace {

struct Meter
{
    const char* name;      // xmmc
    const char* last;      // its last non-zero reading on a bill
    const char* initial;   // the household's initial reading
};

const Meter Meters[] = {
    {"水表", "last_zm1", "sqcsl"},
    {"照明电表", "last_zm2", "dqcsl1"},
    {"动力电表", "last_zm3", "dqcsl2"},
};

// The household list with each meter's last non-zero reading on the household's bills of the
// year or earlier, in bill-number order (Null when there is none), read in one statement; only
// the columns a sheet line shows.
const QString HouseholdsWithReadings = QStringLiteral(
    "select h.yhbh, h.yhmc, h.lxdh, h.sqcsl, h.dqcsl1, h.dqcsl2, %1, %2, %3 from x_yhmcb h order by h.yhbh ");
const QString LastReading = QStringLiteral(
    "(select b.%1 from x_dfdjb b where b.yhbh = h.yhbh and b.nf<= :nf and b.%1<> 0 order by b.djh desc limit 1) as last_%1");

} // namespace

int FillMeterSheet(const std::function<void(int done, int total)>& progress, const std::function<QDateTime()>& clock)
{
    TTransaction transaction(TTransaction::TWrites::ConnectionTables);
    BeginPrint(TPrintTable::MeterSheet, true);
    TQuery& households = dbhouse->qcx;
    households.Close();
    households.SetSql(HouseholdsWithReadings.arg(LastReading.arg(QStringLiteral("zm1")), LastReading.arg(QStringLiteral("zm2")),
                                                 LastReading.arg(QStringLiteral("zm3"))));
    households.ParamByName(QStringLiteral("nf"), clock().date().year());
    households.Open();
    const int total = households.RecordCount();
    // One row, its values replaced in place for each line: building it afresh cost more than
    // writing it.
    TPrintRow row{{QStringLiteral("yhbh"), QVariant()}, {QStringLiteral("yhmc"), QVariant()},
                  {QStringLiteral("lxdh"), QVariant()}, {QStringLiteral("sqcs"), QVariant()},
                  {QStringLiteral("bqcs"), QVariant()}, {QStringLiteral("shsl"), QVariant()},
                  {QStringLiteral("hjsl"), QVariant()}, {QStringLiteral("xmmc"), QVariant()},
                  {QStringLiteral("ixh"), QVariant()}, {QStringLiteral("dysj"), QVariant()}};
    const auto yhbh = row.find(QStringLiteral("yhbh"));
    const auto yhmc = row.find(QStringLiteral("yhmc"));
    const auto lxdh = row.find(QStringLiteral("lxdh"));
    const auto sqcs = row.find(QStringLiteral("sqcs"));
    const auto xmmc = row.find(QStringLiteral("xmmc"));
    const auto ixh = row.find(QStringLiteral("ixh"));
    const auto dysj = row.find(QStringLiteral("dysj"));
    // Each meter's name and columns, looked up once for the whole sheet.
    struct MeterColumns
    {
        QString name;
        int last;
        int initial;
    };
    std::vector<MeterColumns> meters;
    for (const Meter& meter : Meters)
        meters.push_back({QString::fromUtf8(meter.name), households.FieldIndex(QLatin1String(meter.last)),
                          households.FieldIndex(QLatin1String(meter.initial))});
    int n = 0;
    for (households.First(); !households.Eof(); households.Next()) {
        progress(n / 3 + 1, total);
        *yhbh = households.AsString(QStringLiteral("yhbh"));
        *yhmc = households.AsString(QStringLiteral("yhmc"));
        *lxdh = households.AsString(QStringLiteral("lxdh"));
        *dysj = clock().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));   // read once a household
        for (const MeterColumns& meter : meters) {
            QVariant previous = households.Value(households.RecNo(), meter.last);
            if (!previous.isValid())
                previous = households.Value(households.RecNo(), meter.initial);
            *sqcs = previous.toDouble();
            *xmmc = meter.name;
            *ixh = ++n;
            InsertMeterSheetLine(row);
        }
    }
    households.Close();
    transaction.Commit();
    return total;
}

} // namespace lanhe::printing
