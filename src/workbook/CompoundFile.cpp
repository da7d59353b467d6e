/*
 * Opens a compound file read-only and checks it as it goes. The constructor validates the 512-byte
 * header and works out the sector size and how many sectors the file holds. It then reads the
 * allocation tables and then the directory, in that order, because the directory is found through
 * the main table. The directory pass records the file offset of every 64-byte mini sector and
 * lists the root's children. OpenStream later turns one of those children into file offsets
 * through the same checked Chain walk, and every sector read passes through SectorOffset's bound.
 */
#include "workbook/CompoundFile.h"

#include "workbook/WorkbookFile.h"
#include "workbook/WorkbookMessages.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace lanhe {

namespace {

constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t NoStream = 0xFFFFFFFF;
constexpr std::uint32_t MiniSectorSize = 64;
constexpr std::uint32_t DirEntrySize = 128;
constexpr int HeaderDifatCount = 109;
const unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

[[noreturn]] void Damaged(const QString& why)
{
    throw EWorkbookError(QString::fromLatin1(MsgDamagedCompoundFile).arg(why));
}

std::uint16_t Word(const char* p)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

std::uint32_t Dword(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}

} // namespace

bool TCompoundFile::IsCompoundFile(const TWorkbookFile& file)
{
    char head[8];
    if (file.Size() < 8)
        return false;
    file.ReadAt(0, head, 8);
    return std::memcmp(head, Signature, 8) == 0;
}

TCompoundFile::TCompoundFile(const TWorkbookFile& file) : m_file(file), m_header(512, '\0')
{
    if (m_file.Size() < 512 || !IsCompoundFile(m_file))
        Damaged(QStringLiteral("no compound file header"));
    // Keeps every offset from SectorOffset within 32 bits: a sector below m_sectorCount ends at
    // most one sector past the file's end, so (sector + 1) * size stays below 2^31 + 4096.
    if (m_file.Size() > 0x7FFFFFFF)
        Damaged(QStringLiteral("file too large"));
    m_file.ReadAt(0, m_header.data(), 512);
    const char* h = m_header.constData();
    if (Word(h + 0x1C) != 0xFFFE)
        Damaged(QStringLiteral("bad byte order mark"));
    const std::uint16_t sectorShift = Word(h + 0x1E);
    if (sectorShift != 9 && sectorShift != 12)
        Damaged(QStringLiteral("unsupported sector size"));
    if (Word(h + 0x20) != 6)
        Damaged(QStringLiteral("unsupported mini sector size"));
    m_sectorSize = 1u << sectorShift;
    m_miniCutoff = HeaderDword(0x38);
    // A last sector cut short by the writer reads as zeros.
    const std::uint64_t sectors = (std::max<std::uint64_t>(m_file.Size(), m_sectorSize) + m_sectorSize - 1) / m_sectorSize;
    // Sector n starts at (n + 1) * size, after the header. For example, a 1600-byte file with
    // 512-byte sectors rounds up to 4 sectors, giving sectors 0 to 2; the last of these is only
    // partly present.
    m_sectorCount = static_cast<std::uint32_t>(sectors - 1);
    ReadTables();
    ReadDirectory();
}

std::uint32_t TCompoundFile::HeaderDword(int offset) const
{
    return Dword(m_header.constData() + offset);
}

std::uint32_t TCompoundFile::SectorOffset(std::uint32_t sector) const
{
    // Every sector read and every mini stream offset passes through here, so no sector number from
    // the file reaches ReadAt unchecked.
    if (sector >= m_sectorCount)
        Damaged(QStringLiteral("sector %1 lies outside the file").arg(sector));
    return (sector + 1) * m_sectorSize;
}

QByteArray TCompoundFile::Sector(std::uint32_t sector) const
{
    QByteArray bytes(m_sectorSize, Qt::Uninitialized);
    m_file.ReadAt(SectorOffset(sector), bytes.data(), m_sectorSize);
    return bytes;
}

std::vector<std::uint32_t> TCompoundFile::Chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                                std::uint32_t bound, std::uint64_t need, const char* what) const
{
    std::vector<std::uint32_t> chain;
    // Sized by bound, so a sector number is checked against bound and the table before it indexes
    // this.
    std::vector<bool> seen(bound, false);
    std::uint32_t cur = start;
    // With need 0 the chain ends only at the end mark. With need n it stops after n sectors and
    // raises if the end mark comes first. For example, a 1000-byte stream in 512-byte sectors
    // needs exactly 2.
    while (need == 0 || chain.size() < need) {
        if (cur == EndOfChain) {
            if (need != 0)
                Damaged(QStringLiteral("the %1 is shorter than its size").arg(QLatin1String(what)));
            break;
        }
        if (cur >= bound || cur >= table.size())
            Damaged(QStringLiteral("the %1 points outside the file").arg(QLatin1String(what)));
        if (seen[cur])
            Damaged(QStringLiteral("the %1 runs in a loop").arg(QLatin1String(what)));
        seen[cur] = true;
        chain.push_back(cur);
        cur = table[cur];
    }
    return chain;
}

void TCompoundFile::ReadTables()
{
    const std::uint32_t perSector = m_sectorSize / 4;
    const std::uint32_t fatCount = HeaderDword(0x2C);
    // Also caps the reserve below, so a damaged count cannot ask for an enormous table.
    if (fatCount > m_sectorCount)
        Damaged(QStringLiteral("more allocation sectors than the file holds"));

    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(fatCount);
    // The header holds the first HeaderDifatCount table sector numbers. Any further ones come from
    // index sectors, each holding perSector - 1 numbers followed by the link to the next index
    // sector.
    for (int i = 0; i < HeaderDifatCount && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(HeaderDword(0x4C + 4 * i));
    std::uint32_t difat = HeaderDword(0x44);
    std::vector<bool> seen(m_sectorCount, false);
    while (fatSectors.size() < fatCount) {
        if (difat >= m_sectorCount || seen[difat])
            Damaged(QStringLiteral("the allocation index chain is broken"));
        seen[difat] = true;
        const QByteArray sector = Sector(difat);
        for (std::uint32_t i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(Dword(sector.constData() + 4 * i));
        difat = Dword(sector.constData() + 4 * (perSector - 1));
    }

    const auto appendTable = [&](std::vector<std::uint32_t>& table, std::uint32_t s) {
        const QByteArray sector = Sector(s);
        for (std::uint32_t i = 0; i < perSector; ++i)
            table.push_back(Dword(sector.constData() + 4 * i));
    };
    m_fat.reserve(std::size_t(fatCount) * perSector);
    // The sector numbers listed here are not checked in this loop; Sector rejects any that lie
    // outside the file.
    for (std::uint32_t s : fatSectors)
        appendTable(m_fat, s);

    const std::uint32_t miniFatStart = HeaderDword(0x3C);
    // The mini table is read only when the dword at 0x40 is nonzero and the start at 0x3C is not
    // the end mark. Otherwise m_miniFat stays empty and no mini chain can pass Chain's bound.
    if (HeaderDword(0x40) != 0 && miniFatStart != EndOfChain)
        for (std::uint32_t s : Chain(m_fat, miniFatStart, m_sectorCount, 0, "mini allocation table"))
            appendTable(m_miniFat, s);
}

void TCompoundFile::ReadDirectory()
{
    std::vector<TElement> entries;
    std::vector<std::uint32_t> left, right, child;
    for (std::uint32_t s : Chain(m_fat, HeaderDword(0x30), m_sectorCount, 0, "directory")) {
        const QByteArray sector = Sector(s);
        for (std::uint32_t e = 0; e < m_sectorSize / DirEntrySize; ++e) {
            const char* p = sector.constData() + e * DirEntrySize;
            TElement el;
            const std::uint16_t nameBytes = Word(p + 0x40);
            // The length in bytes counts a terminating character, so 10 bytes give 4 characters. A
            // length of 0, 1 or above 64 gives an empty name.
            const int chars = nameBytes >= 2 && nameBytes <= 64 ? nameBytes / 2 - 1 : 0;
            el.Name.resize(chars);
            for (int c = 0; c < chars; ++c)
                el.Name[c] = QChar(Word(p + 2 * c));
            const auto kind = static_cast<unsigned char>(p[0x42]);
            el.Kind = kind == ekStorage || kind == ekStream || kind == ekRoot ? TElementKind(kind) : ekUnknown;
            el.StartSector = Dword(p + 0x74);
            el.Size = Dword(p + 0x78);
            if (m_sectorSize != 512)
                el.Size |= std::uint64_t(Dword(p + 0x7C)) << 32;
            entries.push_back(el);
            left.push_back(Dword(p + 0x44));
            right.push_back(Dword(p + 0x48));
            child.push_back(Dword(p + 0x4C));
        }
    }
    if (entries.empty() || entries[0].Kind != ekRoot)
        Damaged(QStringLiteral("the root storage is missing"));

    // The small streams live in the root's own stream, cut into 64-byte pieces.
    const TElement& root = entries[0];
    if (root.Size > 0) {
        const std::uint64_t need = (root.Size + m_sectorSize - 1) / m_sectorSize;
        if (need > m_sectorCount)
            Damaged(QStringLiteral("the mini stream is larger than the file"));
        // Each sector of the root's stream yields per mini sectors; with 512-byte sectors that is
        // 8 offsets per sector.
        const std::uint32_t per = m_sectorSize / MiniSectorSize;
        for (std::uint32_t s : Chain(m_fat, root.StartSector, m_sectorCount, need, "mini stream"))
            for (std::uint32_t i = 0; i < per; ++i)
                m_miniStreamOffsets.push_back(SectorOffset(s) + i * MiniSectorSize);
    }

    // The root's children form a tree through left and right links; walk it in order.
    std::vector<bool> seen(entries.size(), false);
    std::vector<std::uint32_t> stack;
    std::uint32_t cur = child[0];
    auto check = [&](std::uint32_t i) {
        if (i == NoStream)
            return;
        if (i >= entries.size())
            Damaged(QStringLiteral("a directory link points outside the directory"));
        if (seen[i])
            Damaged(QStringLiteral("the directory tree runs in a loop"));
        seen[i] = true;
    };
    // Marking the root as seen makes any link back to entry 0 raise as a loop.
    seen[0] = true;
    check(cur);
    // This is an iterative in-order walk. Each index enters at most once through check, so a
    // damaged tree cannot loop forever or overflow the stack.
    while (cur != NoStream || !stack.empty()) {
        while (cur != NoStream) {
            stack.push_back(cur);
            cur = left[cur];
            check(cur);
        }
        cur = stack.back();
        stack.pop_back();
        // Entries of unknown kind are walked through for their links but are not listed.
        if (entries[cur].Kind != ekUnknown)
            m_rootElements.push_back(entries[cur]);
        cur = right[cur];
        check(cur);
    }
}

TCompoundFile::TStreamMap TCompoundFile::OpenStream(const TElement& element) const
{
    if (element.Kind != ekStream)
        Damaged(QStringLiteral("\"%1\" is not a stream").arg(element.Name));
    TStreamMap map;
    map.Size = element.Size;
    // An empty stream maps to no offsets, whatever its start sector says.
    if (element.Size == 0)
        return map;
    if (element.Size < m_miniCutoff) {
        map.Unit = MiniSectorSize;
        const std::uint64_t need = (element.Size + MiniSectorSize - 1) / MiniSectorSize;
        if (need > m_miniStreamOffsets.size())
            Damaged(QStringLiteral("\"%1\" is larger than the mini stream").arg(element.Name));
        // Keeps every mini sector number valid both as a mini table index and as an index into
        // m_miniStreamOffsets.
        const auto bound = static_cast<std::uint32_t>(std::min<std::size_t>(m_miniFat.size(), m_miniStreamOffsets.size()));
        for (std::uint32_t s : Chain(m_miniFat, element.StartSector, bound, need, "mini sector chain"))
            map.Offsets.push_back(m_miniStreamOffsets[s]);
    } else {
        map.Unit = m_sectorSize;
        const std::uint64_t need = (element.Size + m_sectorSize - 1) / m_sectorSize;
        if (need > m_sectorCount)
            Damaged(QStringLiteral("\"%1\" is larger than the file").arg(element.Name));
        for (std::uint32_t s : Chain(m_fat, element.StartSector, m_sectorCount, need, "sector chain"))
            map.Offsets.push_back(SectorOffset(s));
    }
    return map;
}

} // namespace lanhe
