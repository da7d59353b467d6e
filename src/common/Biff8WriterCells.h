#pragma once
#include "common/Biff8WriterStrings.h"
#include "common/TableFiles.h"
#include "common/TableFilesBlocks.h"

#include <QByteArray>
#include <memory>

// The cells of the sheet the grid exports write: read once from the table on the workers, their
// texts gathered block by block for the shared strings, and their records made from what was kept
// as the file is written.
namespace lanhe::biff8 {

// What a cell becomes in the sheet: nothing (a Null, an empty text), a number or a text, which is
// one of the shared strings.
enum class TRecordKind : quint8 { None, Label, Number };

// The cells of the table as their records need them, made on the workers as the strings are
// gathered, a block's from its first cell on: every cell's kind, and in turn each text cell's
// place among its block's strings and each number. The room is taken for every cell at once;
// only the part used is ever touched.
class TSheetCells
{
public:
    explicit TSheetCells(const TExportTable& table)
        : TSheetCells(size_t(LineCount(table)) * size_t(table.titles.size()))
    {
    }

    struct TBlockCells
    {
        TRecordKind* kinds;
        quint32* places;
        double* numbers;
    };

    TBlockCells Block(const TLineBlock& block) const
    {
        const size_t first = size_t(block.firstLine) * size_t(block.columns);
        return {m_kinds.get() + first, m_places.get() + first, m_numbers.get() + first};
    }

private:
    explicit TSheetCells(size_t cells)
        : m_kinds(std::make_unique_for_overwrite<TRecordKind[]>(cells)),
          m_places(std::make_unique_for_overwrite<quint32[]>(cells)),
          m_numbers(std::make_unique_for_overwrite<double[]>(cells))
    {
    }

    const std::unique_ptr<TRecordKind[]> m_kinds;
    const std::unique_ptr<quint32[]> m_places;
    const std::unique_ptr<double[]> m_numbers;
};

// The strings of a block of lines, gathered on a worker: each once, in the order the block first
// uses them; its cells go to the sheet's cells.
struct TStringBlock : TLineBlock
{
    TTextSet strings;
    TUtf8Places utf8Places;   // the block's texts as the database holds them
    qsizetype textCells = 0;
    qsizetype numbers = 0;
};

// Reads the block's cells: their kinds, numbers and places among the block's strings go to the
// sheet's cells.
void GatherStrings(TStringBlock& block, const TSheetCells& sheet);
// The bytes the block's cell records take.
qsizetype CellRecordBytes(const TStringBlock& block);

// The cell records of a block of lines, made on a worker as the file is written.
struct TRecordBlock : TLineBlock
{
    std::unique_ptr<char[]> records;
    qsizetype capacity = 0;
    qsizetype size = 0;
};

// The block's cell records, its strings at their places `shared` among the shared strings.
void MakeRecords(TRecordBlock& block, const TSheetCells& sheet, const quint32* shared);

// The sheet's records before its cells: BOF, the used range and the window.
QByteArray SheetHead(const TExportTable& table);

} // namespace lanhe::biff8
