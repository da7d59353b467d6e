#pragma once
#include "common/TableFiles.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The export files of a large grid are made in blocks of lines: read from the table on the
// calling thread (a query hands its cells out one by one), turned into bytes on worker threads,
// and taken on in the table's order by one more thread that writes them. A year of bills is over
// a million cells; the writing of one block overlaps the making of the next.
namespace lanhe {

// What a writer does with a cell, told from the value's type without a call into the library.
enum class TCellKind { Text, Double, Int, LongLong, Other };

inline TCellKind CellKind(const QVariant& value)
{
    const QtPrivate::QMetaTypeInterface* type = value.data_ptr().typeInterface();
    if (type == QMetaType::fromType<QString>().iface())
        return TCellKind::Text;
    if (type == QMetaType::fromType<double>().iface())
        return TCellKind::Double;
    if (type == QMetaType::fromType<int>().iface())
        return TCellKind::Int;
    if (type == QMetaType::fromType<qlonglong>().iface())
        return TCellKind::LongLong;
    return TCellKind::Other;
}

// The value held by a cell of that kind, read in place.
template <class T>
const T& CellAs(const QVariant& value)
{
    return *static_cast<const T*>(value.constData());
}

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
    // Each line's cells one after another; nullptr for a Null.
    std::vector<const QVariant*> cells;

    // The cells of one line, nullptr for a Null.
    const QVariant* const* Line(int line) const { return cells.data() + size_t(line) * size_t(columns); }
    const QVariant& Cell(int line, int column) const
    {
        static const QVariant null;
        const QVariant* cell = cells[size_t(line) * size_t(columns) + size_t(column)];
        return cell ? *cell : null;
    }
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
