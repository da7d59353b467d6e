#include "workbook/CellStorage.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace lanhe {

namespace {

// A cell put over another keeps that one's format when it brings none.
void Replace(TCell& slot, TCell cell)
{
    if (cell.Format() <= 1)
        cell.SetFormat(slot.Format());
    slot = cell;
}

} // namespace

void* NewPiece(std::size_t bytes, bool first)
{
    // A piece is memory the kernel hands out page by page as it fills, so a sheet of a few cells
    // takes a few pages. A sheet that needs a second piece is a large one: its further pieces
    // are asked for in large pages, which the kernel fills in a few steps instead of hundreds.
    void* piece = first ? std::malloc(bytes) : std::aligned_alloc(bytes, bytes);
    if (!piece)
        throw std::bad_alloc();
    if (!first)
        madvise(piece, bytes, MADV_HUGEPAGE);
    return piece;
}

void FreePiece(void* piece)
{
    std::free(piece);
}

void TCellStorage::Store(std::uint32_t key, TCell cell)
{
    if (m_aside.empty() && key == m_lastKey)
        Replace(m_cells[m_cells.Count() - 1], cell);
    else
        m_aside.emplace_back(key, cell);
}

void TCellStorage::PutAsideInPlace()
{
    std::vector<std::pair<std::uint32_t, TCell>> cells;
    cells.reserve(m_cells.Count() + m_aside.size());
    ForEachCell([&](std::uint32_t row, const TCell& cell) { cells.emplace_back(CellKey(cell.Column(), row), cell); });
    cells.insert(cells.end(), m_aside.begin(), m_aside.end());
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_cells.Clear();
    m_rowStart.clear();
    m_aside.clear();
    m_lastKey = 0;
    // Of cells stored at one place the last stays, as if each had replaced the one before.
    for (const auto& [key, cell] : cells) {
        if (m_cells.Count() > 0 && key == m_lastKey)
            Replace(m_cells[m_cells.Count() - 1], cell);
        else
            Append(key >> 8, key, cell);
    }
}

const TCell* TCellStorage::FindCell(std::uint32_t column, std::uint32_t row) const
{
    if (row >= m_rowStart.size())
        return nullptr;
    column &= 255;
    std::size_t lo = m_rowStart[row], hi = RowEnd(row);
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const TCell& cell = m_cells[mid];
        if (cell.Column() == column)
            return &cell;
        if (cell.Column() < column)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

void TCellStorage::FreeAllCells()
{
    m_cells.Clear();
    m_numbers.Clear();
    m_rowStart.clear();
    m_aside.clear();
    m_lastKey = 0;
}

} // namespace lanhe
