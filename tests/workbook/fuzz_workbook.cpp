// Fuzzing entry: any bytes as a workbook file, loaded and every cell's text rendered.
// Inputs of even length that start with a BIFF8 BOF are put into a compound file first, so
// the mutations reach the record decoders of a real BIFF8 workbook as often as the container.
#include "WorkbookFixtures.h"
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
        QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
        if (size % 2 == 0 && bytes.startsWith(QByteArray("\x09\x08", 2)))
            bytes = fixtures::Compound({{QStringLiteral("Workbook"), bytes}}).Data;
        f.write(bytes);
    }
    lanhe::TWorkbook book;
    book.SetFilename(path);
    book.SetNoticeHandler([](const QString&) {});
    try {
        book.LoadWorkbook();
    } catch (const lanhe::EWorkbookError&) {
        // A damaged file may fail; it must not crash. What was read is still rendered.
    }
    // Gone once read, so that runs of many processes leave no files in memory.
    QFile::remove(path);
    for (int s = 0; s < book.Sheets().Count(); ++s) {
        lanhe::TSheet& sheet = book.SheetByIndex(s);
        sheet.ForEachCellText([&](int col, int row, QStringView text) {
            if (sheet.CellText(col, row) != text)
                __builtin_trap();
        });
        (void)sheet.RowRecordCount();
    }
    return 0;
}
