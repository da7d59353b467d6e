#include "workbook/CellStorage.h"

namespace lanhe {

TCell* TCellStorage::FindCell(std::uint32_t key)
{
    if (m_cache && m_cache->Key == key)
        return m_cache;
    const std::uint32_t i1 = key >> 16;
    if (i1 >= m_level1.size() || !m_level1[i1])
        return nullptr;
    const auto& l3 = (*m_level1[i1])[(key >> 8) & 255];
    if (!l3)
        return nullptr;
    const auto& l4 = (*l3)[(key >> 4) & 15];
    if (!l4)
        return nullptr;
    TCell* cell = (*l4)[key & 15].get();
    if (cell)
        m_cache = cell;
    return cell;
}

void TCellStorage::StoreCell(std::uint32_t key, std::unique_ptr<TCell> cell)
{
    auto& l2 = m_level1[(key >> 16) & 255];
    if (!l2)
        l2 = std::make_unique<TLevel2>();
    auto& l3 = (*l2)[(key >> 8) & 255];
    if (!l3)
        l3 = std::make_unique<TLevel3>();
    auto& l4 = (*l3)[(key >> 4) & 15];
    if (!l4)
        l4 = std::make_unique<TLevel4>();
    auto& slot = (*l4)[key & 15];
    // A value written over a formatted blank keeps the blank's format when it brings none.
    if (slot && cell->XF <= 0)
        cell->XF = slot->XF;
    m_cache = cell.get();
    slot = std::move(cell);
}

void TCellStorage::FreeAllCells()
{
    for (auto& l2 : m_level1)
        l2.reset();
    m_cache = nullptr;
}

} // namespace lanhe
