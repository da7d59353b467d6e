#pragma once
#include "workbook/Cell.h"

#include <array>
#include <memory>

namespace lanhe {

// A sheet's cells in a four-level table indexed by parts of the cell key, so a cell is found in
// four steps; blocks exist only where cells are. The last cell stored or found is cached.
class TCellStorage
{
public:
    TCell* FindCell(std::uint32_t key);
    void StoreCell(std::uint32_t key, std::unique_ptr<TCell> cell);
    void FreeAllCells();
    // Visits every cell in key order (row by row, column by column).
    template <typename F> void ForEachCell(F&& visit) const
    {
        for (const auto& l2 : m_level1)
            if (l2)
                for (const auto& l3 : *l2)
                    if (l3)
                        for (const auto& l4 : *l3)
                            if (l4)
                                for (const auto& cell : *l4)
                                    if (cell)
                                        visit(*cell);
    }

private:
    using TLevel4 = std::array<std::unique_ptr<TCell>, 16>;
    using TLevel3 = std::array<std::unique_ptr<TLevel4>, 16>;
    using TLevel2 = std::array<std::unique_ptr<TLevel3>, 256>;

    std::array<std::unique_ptr<TLevel2>, 256> m_level1;
    TCell* m_cache = nullptr;
};

} // namespace lanhe
