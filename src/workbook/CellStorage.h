#pragma once
#include "workbook/BiffRecords.h"
#include "workbook/Cell.h"

#include <bit>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace lanhe {

// A piece of memory for TPieces, and its release.
void* NewPiece(std::size_t bytes, bool first);
void FreePiece(void* piece);

// Values kept in order of their coming, in pieces of 2 MB that never move: a sheet of a million
// cells grows without copying what it holds. Only the first piece comes in small pages.
template <typename T> class TPieces
{
public:
    static constexpr std::size_t kPieceBytes = std::size_t(2) << 20;
    static constexpr std::size_t kPieceBits = std::bit_width(kPieceBytes / sizeof(T)) - 1;
    static constexpr std::size_t kPieceSize = std::size_t(1) << kPieceBits;
    static_assert(kPieceSize * sizeof(T) == kPieceBytes);

    std::size_t Count() const { return m_count; }
    T& operator[](std::size_t i) { return m_pieces[i >> kPieceBits][i & (kPieceSize - 1)]; }
    const T& operator[](std::size_t i) const { return m_pieces[i >> kPieceBits][i & (kPieceSize - 1)]; }
    // Room for one more value at the end, to be filled in place.
    T& Append()
    {
        if ((m_count >> kPieceBits) == m_pieces.size())
            m_pieces.emplace_back(static_cast<T*>(NewPiece(kPieceBytes, m_pieces.empty())));
        return (*this)[m_count++];
    }
    // The free room of the last piece, from Count() on, to be filled through Grow.
    std::pair<T*, T*> Room()
    {
        const std::size_t used = m_count & (kPieceSize - 1);
        if (used == 0)
            return {nullptr, nullptr};
        T* next = &(*this)[m_count - 1] + 1;
        return {next, next + (kPieceSize - used)};
    }
    void Grow(std::size_t n) { m_count += n; }
    void Clear()
    {
        m_pieces.clear();
        m_count = 0;
    }
    // Visits the values in order, a piece at a time.
    template <typename F> void ForEach(F&& visit) const
    {
        std::size_t left = m_count;
        for (const auto& piece : m_pieces) {
            const std::size_t n = left < kPieceSize ? left : kPieceSize;
            for (std::size_t i = 0; i < n; ++i)
                visit(piece[i]);
            left -= n;
        }
    }

private:
    struct TFreePiece
    {
        void operator()(T* piece) const { FreePiece(piece); }
    };

    std::vector<std::unique_ptr<T[], TFreePiece>> m_pieces;
    std::size_t m_count = 0;
};

// A sheet's cells by value, in key order (row by row, column by column), with a row index that
// finds a row's cells in one step and a cell among them in a few more; the row of a cell is where
// it stands. Writers put cells down in that order, so storing is an append; cells out of order
// wait aside and are put in their places when the cells are next looked at.
class TCellStorage
{
public:
    TCellStorage() = default;
    TCellStorage(const TCellStorage&) = delete;
    TCellStorage& operator=(const TCellStorage&) = delete;

    const TCell* FindCell(std::uint32_t column, std::uint32_t row) const;
    // Makes `cell` the cell at its place, in place of any cell there; a cell brought without a
    // format (XF 0 or none) keeps the format of the cell it replaces.
    void StoreCell(std::uint32_t row, TCell cell)
    {
        if (TCell* slot = NextSlot(cell.Column(), row))
            *slot = cell;
        else
            Store(row, cell);
    }
    // A number of a ctFloat cell: an RK value where one holds it exactly, else kept apart.
    void SetNumber(TCell& cell, double value)
    {
        if (const auto rk = ExactRK(value)) {
            cell.Value = *rk;
        } else {
            cell.Value = std::uint32_t(m_numbers.Count());
            cell.Head |= TCell::kApart;
            m_numbers.Append() = value;
        }
    }
    double Number(const TCell& cell) const { return cell.Apart() ? m_numbers[cell.Value] : DecodeRK(cell.Value); }
    void FreeAllCells();
    // Visits every cell in key order: visit(row, cell).
    template <typename F> void ForEachCell(F&& visit) const
    {
        Arrange();
        ForEachInPlace(visit);
    }

private:
    // The usual store, a cell after every stored one while the last piece has room: its slot.
    // Null otherwise; then Store puts it in its place.
    TCell* NextSlot(std::uint32_t column, std::uint32_t row)
    {
        const std::uint32_t key = CellKey(column, row);
        if (m_next == m_pieceEnd || key <= m_lastKey)
            return nullptr;
        if (row != m_lastKey >> 8)
            StartRow(row);
        m_lastKey = key;
        m_cells.Grow(1);
        return m_next++;
    }
    void Store(std::uint32_t row, TCell cell);
    // The row index goes on to a row that starts at the next cell.
    void StartRow(std::uint32_t row) const
    {
        if (row >= m_rowStart.size())
            m_rowStart.resize(std::size_t(row) + 1, std::uint32_t(m_cells.Count()));
    }
    // Where the cells of `row` end: where the next row starts.
    std::size_t RowEnd(std::uint32_t row) const
    {
        return row + 1 < m_rowStart.size() ? m_rowStart[row + 1] : m_cells.Count();
    }
    // Puts the cells that came out of order in their places.
    void Arrange() const
    {
        if (!m_aside.empty())
            PutAsideInPlace();
    }
    void PutAsideInPlace() const;
    // Visits the cells in their places, without those aside.
    template <typename F> void ForEachInPlace(F&& visit) const
    {
        std::uint32_t row = 0;
        std::size_t i = 0, rowEnd = RowEnd(0);
        m_cells.ForEach([&](const TCell& cell) {
            while (i == rowEnd)
                rowEnd = RowEnd(++row);
            visit(row, cell);
            ++i;
        });
    }
    void Append(std::uint32_t row, TCell cell) const;

    mutable TPieces<TCell> m_cells;
    TPieces<double> m_numbers;
    mutable std::vector<std::uint32_t> m_rowStart; // per row up to the last: the position of its first cell
    // Cells that came out of order, with their keys, in the order they came.
    mutable std::vector<std::pair<std::uint32_t, TCell>> m_aside;
    mutable const TCell* m_cache = nullptr; // the cell found last, at m_cacheKey
    mutable std::uint32_t m_cacheKey = 0;
    // Where the next cell goes in the last piece and where that piece ends (equal when the next
    // store must go the long way), and the key of the last cell.
    mutable TCell* m_next = nullptr;
    mutable TCell* m_pieceEnd = nullptr;
    mutable std::uint32_t m_lastKey = 0;
};

} // namespace lanhe
