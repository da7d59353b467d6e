#pragma once
#include "workbook/Cell.h"

#include <array>
#include <memory_resource>
#include <new>
#include <utility>

namespace lanhe {

// A sheet's cells in a four-level table indexed by parts of the cell key, so a cell is found in
// four steps; blocks exist only where cells are. The last cell stored or found is cached.
// A payment file holds a million cells and more: cells and blocks are carved out of large
// pieces of memory owned by the table instead of being allocated one by one.
class TCellStorage
{
public:
    TCellStorage() = default;
    TCellStorage(const TCellStorage&) = delete;
    TCellStorage& operator=(const TCellStorage&) = delete;
    ~TCellStorage();

    TCell* FindCell(std::uint32_t key);
    // Makes a T(xf, key, args...) the cell at `key`, in place of any cell there.
    template <typename T, typename... Args> void AddCell(std::uint32_t key, std::int32_t xf, Args&&... args)
    {
        StoreCell(key, new (m_memory.allocate(sizeof(T), alignof(T))) T(xf, key, std::forward<Args>(args)...));
    }
    void FreeAllCells();
    // Visits every cell in key order (row by row, column by column).
    template <typename F> void ForEachCell(F&& visit) const
    {
        for (const TLevel2* l2 : m_level1)
            if (l2)
                for (const TLevel3* l3 : *l2)
                    if (l3)
                        for (const TLevel4* l4 : *l3)
                            if (l4)
                                for (const TCell* cell : *l4)
                                    if (cell)
                                        visit(*cell);
    }

private:
    using TLevel4 = std::array<TCell*, 16>;
    using TLevel3 = std::array<TLevel4*, 16>;
    using TLevel2 = std::array<TLevel3*, 256>;

    void StoreCell(std::uint32_t key, TCell* cell);
    template <typename Block> Block* NewBlock()
    {
        return new (m_memory.allocate(sizeof(Block), alignof(Block))) Block{};
    }

    std::array<TLevel2*, 256> m_level1{};
    TCell* m_cache = nullptr;
    std::pmr::monotonic_buffer_resource m_memory;
};

} // namespace lanhe
