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
        if (m_free == m_limit)
            AddPiece();
        ++m_count;
        return *m_free++;
    }
    void Clear()
    {
        m_pieces.clear();
        m_count = 0;
        m_free = m_limit = nullptr;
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

    void AddPiece()
    {
        m_pieces.emplace_back(static_cast<T*>(NewPiece(kPieceBytes, m_pieces.empty())));
        T* piece = m_pieces.back().get();
        m_free = piece;
        m_limit = piece + kPieceSize;
    }

    std::vector<std::unique_ptr<T[], TFreePiece>> m_pieces;
    // Where the next value goes in the last piece and where that piece ends: an append is a
    // comparison and a store, as in a vector.
    T* m_free = nullptr;
    T* m_limit = nullptr;
    std::size_t m_count = 0;
};

// A sheet's cells by value, in key order (row by row, column by column), with a row index that
// finds a row's cells in one step and a cell among them in a few more; the row of a cell is where
// it stands. Writers put cells down in that order, so storing is an append; cells out of order
// wait aside until Complete puts them in their places, which the reader does once the workbook
// is read. Finding and walking see the cells in their places only.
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
        const std::uint32_t key = CellKey(cell.Column(), row);
        if (m_aside.empty() && (key > m_lastKey || m_cells.Count() == 0))
            Append(row, key, cell);
        else
            Store(key, cell);
    }
    // Puts the cells that came out of order in their places.
    void Complete()
    {
        if (!m_aside.empty())
            PutAsideInPlace();
    }
    // A number of a ctFloat cell: an RK value where one holds it exactly, else kept apart.
    void SetNumber(TCell& cell, double value)
    {
        if (const auto rk = ExactRK(value)) {
            cell.Value = *rk;
        } else {
            cell.Value = std::uint32_t(m_numbers.Count());
            cell.SetApart();
            m_numbers.Append() = value;
        }
    }
    double Number(const TCell& cell) const { return cell.Apart() ? m_numbers[cell.Value] : DecodeRK(cell.Value); }
    // The last row that holds a cell in its place, blank ones included; -1 when there is none.
    int LastRow() const { return int(m_rowStart.size()) - 1; }
    void FreeAllCells();
    // Visits every cell in its place, in key order: visit(row, cell).
    template <typename F> void ForEachCell(F&& visit) const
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

private:
    // A cell out of order, or at the place of the last one.
    void Store(std::uint32_t key, TCell cell);
    // The row index goes on to a row that starts at the next cell.
    void StartRow(std::uint32_t row)
    {
        if (row >= m_rowStart.size())
            m_rowStart.resize(std::size_t(row) + 1, std::uint32_t(m_cells.Count()));
    }
    // Where the cells of `row` end: where the next row starts.
    std::size_t RowEnd(std::uint32_t row) const
    {
        return row + 1 < m_rowStart.size() ? m_rowStart[row + 1] : m_cells.Count();
    }
    void PutAsideInPlace();
    void Append(std::uint32_t row, std::uint32_t key, TCell cell)
    {
        StartRow(row);
        m_cells.Append() = cell;
        m_lastKey = key;
    }

    TPieces<TCell> m_cells;
    TPieces<double> m_numbers;
    std::vector<std::uint32_t> m_rowStart; // per row up to the last: the position of its first cell
    // Cells that came out of order, with their keys, in the order they came.
    std::vector<std::pair<std::uint32_t, TCell>> m_aside;
    std::uint32_t m_lastKey = 0; // of the last cell in its place
};

} // namespace lanhe
