#include "common/Biff8Writer.h"

#include "common/Biff8WriterCells.h"
#include "common/Biff8WriterCompound.h"
#include "common/Biff8WriterGlobals.h"
#include "common/Biff8WriterRecords.h"
#include "common/Biff8WriterStrings.h"
#include "common/TableFilesBlocks.h"
#include "common/XlsWriter.h"

namespace lanhe {

void WriteBiff8Workbook(TXlsFile& out, const TExportTable& table)
{
    using namespace biff8;
    // The shared strings stand before the sheet: the table is read once for its strings, and
    // what the cell records need of it is kept until they are made as the file is written.
    const TSheetCells cells(table);
    TTableStrings strings;
    qsizetype cellBytes = 0;
    ForEachLineBlock<TStringBlock>(
        table, [&cells](TStringBlock& block) { GatherStrings(block, cells); },
        [&strings, &cellBytes](TStringBlock& block) {
            strings.Take(block.strings, block.textCells);
            cellBytes += CellRecordBytes(block);
        });
    const QByteArray globals = Globals(strings.Strings());
    const QByteArray head = SheetHead(table);
    QByteArray eof;
    Record(eof, RecEof, {});
    TCompoundFileWriter file(out, globals.size() + head.size() + cellBytes + eof.size());
    out.Append(globals);
    out.Append(head);
    ForEachLineBlock<TRecordBlock>(
        table, [&](TRecordBlock& block) { MakeRecords(block, cells, strings.Shared(block.index)); },
        [&out](const TRecordBlock& block) { out.Append(QByteArrayView(block.records.get(), block.size)); },
        false);
    out.Append(eof);
    file.Finish();
}

} // namespace lanhe
