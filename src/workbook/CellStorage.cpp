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
    if (cell.XF <= 0)
        cell.XF = slot.XF;
    slot = cell;
}

} // namespace

TCell* TCellStorage::NewChunk(bool first)
{
    // A piece is memory the kernel hands out page by page as cells go in, so a sheet of a few
    // cells takes a few pages. A sheet that needs a second piece is a large one: its further
    // pieces are asked for in large pages, which the kernel fills in a few steps instead of
    // hundreds.
    constexpr std::size_t bytes = kChunkSize * sizeof(TCell);
    void* chunk = first ? std::malloc(bytes) : std::aligned_alloc(bytes, bytes);
    if (!chunk)
        throw std::bad_alloc();
    if (!first)
        madvise(chunk, bytes, MADV_HUGEPAGE);
    return static_cast<TCell*>(chunk);
}

void TCellStorage::TFreeChunk::operator()(TCell* chunk) const
{
    std::free(chunk);
}

void TCellStorage::Store(const TCell& cell)
{
    m_indexed = false;
    if (m_count > 0 && m_sorted) {
        TCell& last = At(m_count - 1);
        if (last.Key == cell.Key) {
            Replace(last, cell);
            m_cache = &last;
            return;
        }
        if (last.Key > cell.Key)
            m_sorted = false;
    }
    m_next = m_pieceEnd = nullptr;
    if ((m_count >> kChunkBits) == m_chunks.size())
        m_chunks.emplace_back(NewChunk(m_chunks.empty()));
    TCell& slot = At(m_count++);
    slot = cell;
    m_cache = &slot;
    const std::size_t used = m_count & (kChunkSize - 1);
    m_next = m_sorted && used ? &slot + 1 : nullptr;
    m_pieceEnd = m_sorted && used ? &slot + 1 + (kChunkSize - used) : nullptr;
    m_lastKey = cell.Key;
}

void TCellStorage::SortCells() const
{
    std::vector<TCell> cells;
    cells.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i)
        cells.push_back(At(i));
    std::stable_sort(cells.begin(), cells.end(), [](const TCell& a, const TCell& b) { return a.Key < b.Key; });
    // Of cells stored at one key the last stays, as if each had replaced the one before.
    std::size_t kept = 0;
    for (const TCell& cell : cells) {
        if (kept > 0 && At(kept - 1).Key == cell.Key)
            Replace(At(kept - 1), cell);
        else
            At(kept++) = cell;
    }
    m_count = kept;
    m_chunks.resize((m_count + kChunkSize - 1) >> kChunkBits);
    m_sorted = true;
    m_indexed = false;
    m_cache = nullptr;
    m_next = m_pieceEnd = nullptr;
    m_lastKey = m_count > 0 ? At(m_count - 1).Key : 0;
}

void TCellStorage::Arrange() const
{
    if (m_indexed)
        return;
    if (!m_sorted)
        SortCells();
    const std::uint32_t rows = m_count > 0 ? (At(m_count - 1).Key >> 8) + 1 : 0;
    m_rowStart.assign(std::size_t(rows) + 1, 0);
    std::uint32_t row = 0;
    for (std::size_t i = 0; i < m_count; ++i) {
        const std::uint32_t r = At(i).Key >> 8;
        while (row <= r)
            m_rowStart[row++] = std::uint32_t(i);
    }
    while (row <= rows)
        m_rowStart[row++] = std::uint32_t(m_count);
    m_indexed = true;
}

TCell* TCellStorage::FindCell(std::uint32_t key)
{
    if (m_cache && m_cache->Key == key && m_indexed)
        return m_cache;
    Arrange();
    const std::uint32_t row = key >> 8;
    if (row + 1 >= m_rowStart.size())
        return nullptr;
    std::uint32_t lo = m_rowStart[row], hi = m_rowStart[row + 1];
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        TCell& cell = At(mid);
        if (cell.Key == key) {
            m_cache = &cell;
            return &cell;
        }
        if (cell.Key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

void TCellStorage::FreeAllCells()
{
    m_chunks.clear();
    m_count = 0;
    m_sorted = true;
    m_indexed = false;
    m_rowStart.clear();
    m_cache = nullptr;
    m_next = m_pieceEnd = nullptr;
    m_lastKey = 0;
}

} // namespace lanhe
