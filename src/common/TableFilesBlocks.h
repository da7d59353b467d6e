#pragma once
#include "common/TableFiles.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The export files of a large grid are made in blocks of lines: read from the table and turned
// into bytes on worker threads, and taken on in the table's order by one more thread that
// writes them. A year of bills is over
// a million cells; the writing of one block overlaps the making of the next.
namespace lanhe {

// The text a cell shows, as DisplayText writes its value.
QString CellText(const TExportCell& cell);
// Whether the cell holds a number, whatever its value.
bool IsNumberCell(const TExportCell& cell);

// A run of the table's lines: line 0 holds the titles, lines 1 to rowCount the rows and the
// line after them the footer when there is one. A writer derives its own block to keep what
// its lines became.
struct TLineBlock
{
    virtual ~TLineBlock() = default;

    int index = 0;   // the block's number, from 0
    int firstLine = 0;
    int lineCount = 0;
    int columns = 0;
    // Each line's cells one after another.
    std::vector<TExportCell> cells;

    const TExportCell* Line(int line) const { return cells.data() + size_t(line) * size_t(columns); }
    const TExportCell& Cell(int line, int column) const { return Line(line)[column]; }
    bool IsTitleLine(int line) const { return firstLine + line == 0; }
};

struct TLineBlockSteps
{
    std::function<std::unique_ptr<TLineBlock>()> make;
    // On a worker thread: what the block's lines become.
    std::function<void(TLineBlock&)> format;
    // On one thread, block after block in the table's order; what it keeps it moves out, as
    // the block is used again for further lines.
    std::function<void(TLineBlock&)> ordered;
    // Whether the blocks' cells are read from the table; a writer that kept what it needs of
    // them from an earlier pass goes by the lines alone.
    bool readCells = true;
};

// Every line of the table through the steps. An error thrown by a step stops the work and is
// thrown again here.
void ForEachLineBlock(const TExportTable& table, const TLineBlockSteps& steps);

// The same with blocks of the writer's own kind: `format` and `ordered` take a TBlock&.
template <class TBlock, class Format, class Ordered>
void ForEachLineBlock(const TExportTable& table, Format format, Ordered ordered, bool readCells = true)
{
    ForEachLineBlock(table, TLineBlockSteps{
                                [] { return std::make_unique<TBlock>(); },
                                [&format](TLineBlock& block) { format(static_cast<TBlock&>(block)); },
                                [&ordered](TLineBlock& block) { ordered(static_cast<TBlock&>(block)); },
                                readCells,
                            });
}

// The table's line count: titles, rows and the footer when there is one.
int LineCount(const TExportTable& table);

} // namespace lanhe
