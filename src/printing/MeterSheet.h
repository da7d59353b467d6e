#pragma once
#include <QDateTime>
#include <functional>

// The meter-reading sheets: one line per meter of every household, for the readers to fill in.
namespace lanhe::printing {

// Fills x_cbmxb for "打印抄表单" (BeginPrint with BatchPrintFlag set, so printing the sheets saves
// no bill): for each household of x_yhmcb by household number its water, lighting and power line
// ("水表", "照明电表", "动力电表"), ixh running 1, 2, 3, ... over the sheet, the previous reading
// of each meter (its last non-zero reading on a bill of this calendar year or earlier, else the
// household's initial reading), new reading, loss and total left Null, dysj the moment of the
// insert. progress(done, total) runs after each household is started. One transaction: a database
// error throws TDbError and leaves the table as it was. Returns the number of households.
int FillMeterSheet(const std::function<void(int done, int total)>& progress,
                   const std::function<QDateTime()>& clock = [] { return QDateTime::currentDateTime(); });

} // namespace lanhe::printing
