#pragma once
#include "workbook/Cell.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace lanhe {

// A sheet's cells by value, in pieces of 131,072 (2 MB), in key order (row by row, column by column).
// Writers put cells down in that order, so storing is an append; a cell out of order is
// put in its place when the cells are next looked at. A row index finds a cell's row in one
// step and the cell in a few more; the last cell found is cached.
class TCellStorage
{
public:
    TCellStorage() = default;
    TCellStorage(const TCellStorage&) = delete;
    TCellStorage& operator=(const TCellStorage&) = delete;

    TCell* FindCell(std::uint32_t key);
    // Makes `cell` the cell at its key, in place of any cell there; a cell brought without a
    // format (XF 0 or below) keeps the format of the cell it replaces.
    void StoreCell(const TCell& cell)
    {
        if (TCell* slot = NextSlot(cell.Key))
            *slot = cell;
        else
            Store(cell);
    }
    // The usual store, a cell whose key comes after every stored one while the last piece has
    // room: its slot, to be filled in place. Null otherwise; then StoreCell puts it in its place.
    TCell* NextSlot(std::uint32_t key)
    {
        if (!m_sorted || m_next == m_pieceEnd || key <= m_lastKey)
            return nullptr;
        m_indexed = false;
        m_lastKey = key;
        ++m_count;
        m_cache = m_next;
        return m_next++;
    }
    void FreeAllCells();
    std::size_t Count() const { return m_count; }
    // Visits every cell in key order.
    template <typename F> void ForEachCell(F&& visit) const
    {
        if (!m_sorted)
            SortCells();
        std::size_t left = m_count;
        for (const auto& chunk : m_chunks) {
            const std::size_t n = left < kChunkSize ? left : kChunkSize;
            for (std::size_t i = 0; i < n; ++i)
                visit(chunk[i]);
            left -= n;
        }
    }

private:
    static constexpr std::size_t kChunkBits = 17;
    static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;

    TCell& At(std::size_t i) const { return m_chunks[i >> kChunkBits][i & (kChunkSize - 1)]; }
    void Store(const TCell& cell);
    // Puts cells stored out of order in their places and builds the row index.
    void Arrange() const;
    void SortCells() const;

    struct TFreeChunk
    {
        void operator()(TCell* chunk) const;
    };
    static TCell* NewChunk(bool first);
    mutable std::vector<std::unique_ptr<TCell[], TFreeChunk>> m_chunks;
    mutable std::size_t m_count = 0;
    mutable bool m_sorted = true;   // every key above the one before it
    mutable bool m_indexed = false; // m_rowStart matches the cells
    mutable std::vector<std::uint32_t> m_rowStart; // per row: the position of its first cell
    mutable TCell* m_cache = nullptr;
    // Where the next cell goes in the last piece and where that piece ends (both null when the
    // next store must go the long way), and the key of the last cell.
    mutable TCell* m_next = nullptr;
    mutable TCell* m_pieceEnd = nullptr;
    mutable std::uint32_t m_lastKey = 0;
};

} // namespace lanhe
