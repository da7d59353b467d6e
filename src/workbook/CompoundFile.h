#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace lanhe {

class TWorkbookFile;

// Read-only view of a compound file: the root storage's element list and its root-level streams.
// Every sector number, chain, directory link and size is checked; a damaged file raises
// EWorkbookError instead of reading outside the file. Only the header, the allocation tables and
// the directory are read here; a stream's bytes are read through its sector map.
class TCompoundFile
{
public:
    enum TElementKind : std::uint8_t { ekUnknown = 0, ekStorage = 1, ekStream = 2, ekRoot = 5 };
    struct TElement
    {
        QString Name;
        TElementKind Kind = ekUnknown;
        std::uint64_t Size = 0;
        std::uint32_t StartSector = 0;
    };
    // A stream as the file offsets of its sectors (each Unit bytes, the last one possibly partly used).
    struct TStreamMap
    {
        std::vector<std::uint32_t> Offsets;
        std::uint32_t Unit = 0;
        std::uint64_t Size = 0;
    };

    static bool IsCompoundFile(const TWorkbookFile& file);

    // Parses the header, the allocation tables and the directory; raises on damage.
    explicit TCompoundFile(const TWorkbookFile& file);

    // The root storage's direct children, in directory order.
    const std::vector<TElement>& RootElements() const { return m_rootElements; }
    // The sector map of a root-level stream; raises when its chain does not hold its size.
    TStreamMap OpenStream(const TElement& element) const;

private:
    // Follows a chain through an allocation table whose entries must stay below bound; stops at
    // the end mark or after need sectors (need 0: to the end mark).
    std::vector<std::uint32_t> Chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                     std::uint32_t bound, std::uint64_t need, const char* what) const;
    std::uint32_t SectorOffset(std::uint32_t sector) const;
    // One whole sector of the file (zeros past its end).
    QByteArray Sector(std::uint32_t sector) const;
    std::uint32_t HeaderDword(int offset) const;
    void ReadTables();
    void ReadDirectory();

    const TWorkbookFile& m_file;
    QByteArray m_header;
    std::uint32_t m_sectorSize = 512;
    std::uint32_t m_sectorCount = 0;
    std::uint32_t m_miniCutoff = 4096;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    std::vector<std::uint32_t> m_miniStreamOffsets; // file offset of each 64-byte mini sector
    std::vector<TElement> m_rootElements;
};

} // namespace lanhe
