// Fuzzing entry: any bytes as a workbook file, loaded and every cell's text rendered.
#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"

#include <QFile>

#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = QStringLiteral("/dev/shm/lanhe-fuzz-%1.xls").arg(getpid());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    lanhe::TWorkbook book;
    book.SetFilename(path);
    book.SetNoticeHandler([](const QString&) {});
    try {
        book.LoadWorkbook();
    } catch (const lanhe::EWorkbookError&) {
        // A damaged file may fail; it must not crash. What was read is still rendered.
    }
    for (int s = 0; s < book.Sheets().Count(); ++s) {
        lanhe::TSheet& sheet = book.SheetByIndex(s);
        sheet.Cells().ForEachCell([&](const lanhe::TCell& cell) {
            (void)sheet.CellText(int(cell.Key % 256), int(cell.Key / 256));
        });
        (void)sheet.RowRecordCount();
    }
    return 0;
}
