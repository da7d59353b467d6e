#include "printing/MeterSheet.h"

#include "common/MeterReadings.h"
#include "data/dbware.h"
#include "printing/PrintTables.h"

namespace lanhe::printing {

namespace {

struct Meter
{
    const char* name;      // xmmc
    const char* reading;   // its reading on a bill
    const char* initial;   // the household's initial reading
};

const Meter Meters[] = {
    {"水表", "zm1", "sqcsl"},
    {"照明电表", "zm2", "dqcsl1"},
    {"动力电表", "zm3", "dqcsl2"},
};

} // namespace

int FillMeterSheet(const std::function<void(int done, int total)>& progress, const std::function<QDateTime()>& clock)
{
    TTransaction transaction;
    BeginPrint(TPrintTable::MeterSheet, true);
    TQuery& households = dbhouse->qcx;
    households.Close();
    households.SetSql(QStringLiteral("select * from x_yhmcb order by yhbh "));
    households.Open();
    const int total = households.RecordCount();
    const int year = clock().date().year();
    int n = 0;
    for (households.First(); !households.Eof(); households.Next()) {
        progress(n / 3 + 1, total);
        const QString yhbh = households.AsString(QStringLiteral("yhbh"));
        for (const Meter& meter : Meters) {
            QVariant previous = LastNonZeroReading(yhbh, QLatin1String(meter.reading), year);
            if (!previous.isValid())
                previous = households.FieldByName(QLatin1String(meter.initial));
            InsertMeterSheetLine({{QStringLiteral("yhbh"), yhbh},
                                  {QStringLiteral("yhmc"), households.AsString(QStringLiteral("yhmc"))},
                                  {QStringLiteral("lxdh"), households.AsString(QStringLiteral("lxdh"))},
                                  {QStringLiteral("sqcs"), previous.toDouble()},
                                  {QStringLiteral("bqcs"), QVariant()},
                                  {QStringLiteral("shsl"), QVariant()},
                                  {QStringLiteral("hjsl"), QVariant()},
                                  {QStringLiteral("xmmc"), QString::fromUtf8(meter.name)},
                                  {QStringLiteral("ixh"), ++n},
                                  {QStringLiteral("dysj"), clock().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
        }
    }
    households.Close();
    transaction.Commit();
    return total;
}

} // namespace lanhe::printing
