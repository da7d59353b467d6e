#include "printing/MeterSheet.h"

#include "data/RowInsert.h"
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
    // The values go in the order of the insert's columns: yhbh, yhmc, lxdh, sqcs, bqcs, shsl,
    // hjsl, xmmc, ixh, dysj.
    TRowInsert line(MeterSheetInsertSql());
    // Each meter's name and columns, looked up once for the whole sheet.
    struct MeterColumns
    {
        QByteArray name;
        int last;
        int initial;
    };
    std::vector<MeterColumns> meters;
    for (const Meter& meter : Meters)
        meters.push_back({QByteArray(meter.name), households.FieldIndex(QLatin1String(meter.last)),
                          households.FieldIndex(QLatin1String(meter.initial))});
    const int household[] = {households.FieldIndex(QStringLiteral("yhbh")), households.FieldIndex(QStringLiteral("yhmc")),
                             households.FieldIndex(QStringLiteral("lxdh"))};
    int n = 0;
    for (households.First(); !households.Eof(); households.Next()) {
        progress(n / 3 + 1, total);
        const TFetchedCells cells(households, households.RecNo());
        const QString printed = clock().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));   // read once a household
        for (const MeterColumns& meter : meters) {
            for (int column : household)
                cells.PutText(line, column);
            // The household's initial reading where no bill has one.
            const bool noBill = households.Fetched(households.RecNo(), meter.last).kind == TQuery::TFetched::Kind::Null;
            line.Real(cells.Number(noBill ? meter.initial : meter.last));
            for (int i = 0; i < 3; ++i)
                line.Null();
            line.Utf8(meter.name);
            line.Integer(++n);
            line.Text(printed);
            line.Run();
        }
    }
    households.Close();
    transaction.Commit();
    return total;
}

} // namespace lanhe::printing
