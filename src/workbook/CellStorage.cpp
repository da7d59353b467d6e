#include "workbook/CellStorage.h"

namespace lanhe {

TCellStorage::~TCellStorage()
{
    FreeAllCells();
}

TCell* TCellStorage::FindCell(std::uint32_t key)
{
    if (m_cache && m_cache->Key == key)
        return m_cache;
    const std::uint32_t i1 = key >> 16;
    if (i1 >= m_level1.size() || !m_level1[i1])
        return nullptr;
    const TLevel3* l3 = (*m_level1[i1])[(key >> 8) & 255];
    if (!l3)
        return nullptr;
    const TLevel4* l4 = (*l3)[(key >> 4) & 15];
    if (!l4)
        return nullptr;
    TCell* cell = (*l4)[key & 15];
    if (cell)
        m_cache = cell;
    return cell;
}

void TCellStorage::StoreCell(std::uint32_t key, TCell* cell)
{
    TLevel2*& l2 = m_level1[(key >> 16) & 255];
    if (!l2)
        l2 = NewBlock<TLevel2>();
    TLevel3*& l3 = (*l2)[(key >> 8) & 255];
    if (!l3)
        l3 = NewBlock<TLevel3>();
    TLevel4*& l4 = (*l3)[(key >> 4) & 15];
    if (!l4)
        l4 = NewBlock<TLevel4>();
    TCell*& slot = (*l4)[key & 15];
    if (slot) {
        // A value written over a formatted blank keeps the blank's format when it brings none.
        if (cell->XF <= 0)
            cell->XF = slot->XF;
        slot->~TCell();
    }
    m_cache = cell;
    slot = cell;
}

void TCellStorage::FreeAllCells()
{
    ForEachCell([](const TCell& cell) { cell.~TCell(); });
    m_level1.fill(nullptr);
    m_cache = nullptr;
    m_memory.release();
}

} // namespace lanhe
