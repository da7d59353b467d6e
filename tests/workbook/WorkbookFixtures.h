/*
 * Every builder returns bytes held in memory. Tests append BIFF records with Rec and wrap them
 * with Compound. Compound's TCompound result also gives the offsets of directory and allocation
 * entries, so a test can damage one field with Put32. Compound writes one header sector, then
 * large streams, the mini stream, the mini allocation table, the directory and the allocation
 * table, in that order. WriteFile puts the result on disk.
 */
#pragma once
// Builders for small workbook files in tests: BIFF records and a compound file around them.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

namespace fixtures {

// Only the low 16 bits of v are kept, in little-endian order.
inline QByteArray Le16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}

inline QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

inline QByteArray LeDouble(double v)
{
    QByteArray b(8, '\0');
    quint64 bits;
    // The double's bits are copied unchanged, so the bytes are its IEEE value in little-endian
    // order.
    std::memcpy(&bits, &v, 8);
    qToLittleEndian<quint64>(bits, b.data());
    return b;
}

// A record is its 16-bit id, the 16-bit length of its data, and the data.
inline QByteArray Rec(int id, const QByteArray& data = {})
{
    return Le16(id) + Le16(int(data.size())) + data;
}

// Gives the 6-byte row, column and format prefix of a cell record.
inline QByteArray Cell(int row, int col, int xf)
{
    return Le16(row) + Le16(col) + Le16(xf);
}

inline QByteArray Bof8(int kind)
{
    return Rec(0x0809, Le16(0x0600) + Le16(kind) + Le16(0x0DBB) + Le16(0x07CC) + Le32(0) + Le32(6));
}

inline QByteArray Xf8(int format)
{
    return Rec(0x00E0, Le16(0) + Le16(format) + Le16(1) + QByteArray(14, '\0'));
}

// A BIFF8 string with its 16-bit count and option byte (UTF-16 when wide).
inline QByteArray Str8(const QString& text, bool wide)
{
    QByteArray chars;
    if (wide)
        for (QChar c : text)
            chars += Le16(c.unicode());
    else
        chars = text.toLatin1();
    // The count is the number of UTF-16 units in text. The option byte is 1 for two bytes per
    // character and 0 for one byte.
    return Le16(int(text.size())) + QByteArray(1, wide ? '\1' : '\0') + chars;
}

// Data is the whole file; sector k starts at (k + 1) × SectorSize, because the header fills the
// first sector.
struct TCompound
{
    QByteArray Data;
    int SectorSize = 512;
    quint32 DirStart = 0;       // first directory sector
    quint32 FatStart = 0;       // first allocation-table sector
    QList<quint32> StreamStarts; // first sector (or mini sector) of each stream
    // Offsets follow, for example, DirStart 12 with 512-byte sectors, where entry 1 lies at 13 ×
    // 512 + 128 = 6784. The directory and the allocation table are each placed in consecutive
    // sectors, so these formulas hold for every entry.
    qsizetype DirEntryOffset(int entry) const { return qsizetype(DirStart + 1) * SectorSize + 128 * entry; }
    qsizetype FatEntryOffset(quint32 sector) const { return qsizetype(FatStart + 1) * SectorSize + 4 * sector; }
    void Put32(qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, Data.data() + at); }
};

// A compound file with root-level streams; streams below 4096 bytes go to the mini stream.
// `scattered`: each larger stream's sectors lie in the file back to front, as in a file that was
// saved over many times.
inline TCompound Compound(const QList<QPair<QString, QByteArray>>& streams, int sectorShift = 9, bool scattered = false)
{
    const int ss = 1 << sectorShift;
    const quint32 End = 0xFFFFFFFE, Free = 0xFFFFFFFF;
    TCompound out;
    out.SectorSize = ss;
    QList<QByteArray> sectors;
    QList<quint32> fat;
    // The lambda appends data as whole sectors, chains them in `fat` and returns the sector that
    // holds the data's first part.
    auto place = [&](QByteArray data, bool backwards = false) {
        // The padding brings the data up to a whole number of sectors; for example, 5000 bytes get
        // 120 zeros and become 10 sectors of 512 bytes, while 512 bytes get none.
        data.append(QByteArray((ss - data.size() % ss) % ss, '\0'));
        const quint32 start = quint32(sectors.size());
        const int n = int(data.size() / ss);
        // Sector i of the data lies at start + at(i).
        const auto at = [&](int i) { return backwards ? n - 1 - i : i; };
        for (int p = 0; p < n; ++p) {
            const int i = at(p);
            sectors.append(data.mid(qsizetype(i) * ss, ss));
            // Each physical sector's entry names where the next data sector lies. With backwards
            // and n = 10, data sector 0 sits at start + 9 and points to start + 8, and data sector
            // 9 sits at start and ends the chain.
            fat.append(i + 1 < n ? start + quint32(at(i + 1)) : End);
        }
        // Empty data takes no sectors and gives End as its start.
        return n ? start + quint32(at(0)) : End;
    };
    QByteArray mini;
    QList<quint32> miniFat;
    QList<quint32> sizes;
    for (const auto& [name, data] : streams) {
        sizes.append(quint32(data.size()));
        // Streams under 4096 bytes take 64-byte mini sectors chained in order. For example, 100
        // bytes use two mini sectors and are padded to 128 bytes.
        if (data.size() < 4096) {
            const quint32 start = quint32(miniFat.size());
            const int n = int((data.size() + 63) / 64);
            for (int i = 0; i < n; ++i)
                miniFat.append(i + 1 < n ? start + i + 1 : End);
            mini += data + QByteArray((64 - data.size() % 64) % 64, '\0');
            // An empty stream has no mini sector, so its start is End.
            out.StreamStarts.append(n ? start : End);
        } else {
            out.StreamStarts.append(place(data, scattered));
        }
    }
    // The mini stream, then its allocation table, are stored as ordinary sector chains; each is
    // End when nothing is small.
    const quint32 miniStart = mini.isEmpty() ? End : place(mini);
    QByteArray miniFatData;
    for (quint32 v : miniFat)
        miniFatData += Le32(v);
    const quint32 miniFatStart = miniFatData.isEmpty() ? End : place(miniFatData);
    const int miniFatSectors = int((miniFatData.size() + ss - 1) / ss);
    // Each directory entry is 128 bytes. The name length counts the UTF-16 name plus its two-byte
    // terminator, so "Workbook" gives 18. The link at 0x44 is always Free; the dirloop test points
    // it back at its own entry.
    auto entry = [&](const QString& name, int kind, quint32 right, quint32 child, quint32 start, quint32 size) {
        QByteArray e(128, '\0');
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian<quint16>(name[i].unicode(), e.data() + 2 * i);
        qToLittleEndian<quint16>(quint16(2 * name.size() + 2), e.data() + 0x40);
        e[0x42] = char(kind);
        e[0x43] = 1;
        qToLittleEndian<quint32>(Free, e.data() + 0x44);
        qToLittleEndian<quint32>(right, e.data() + 0x48);
        qToLittleEndian<quint32>(child, e.data() + 0x4C);
        qToLittleEndian<quint32>(start, e.data() + 0x74);
        qToLittleEndian<quint32>(size, e.data() + 0x78);
        return e;
    };
    // The root entry, kind 5, owns the mini stream and has entry 1 as its child. Each stream, kind
    // 2, links to the next entry as its right sibling, and the last one links to Free.
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, Free, streams.isEmpty() ? Free : 1, miniStart, quint32(mini.size()));
    for (int i = 0; i < streams.size(); ++i)
        dir += entry(streams[i].first, 2, i + 1 < streams.size() ? quint32(i + 2) : Free, Free, out.StreamStarts[i], sizes[i]);
    out.DirStart = place(dir);
    // The allocation table goes last, so its own sectors start where the sectors placed so far
    // end.
    out.FatStart = quint32(sectors.size());
    int fatSectors = 1;
    // The table must also hold one entry for each of its own sectors. With 512-byte sectors, 128
    // entries fit in one; 128 entries already placed plus 1 exceed that, so two sectors are used.
    while (fat.size() + fatSectors > fatSectors * (ss / 4))
        ++fatSectors;
    for (int i = 0; i < fatSectors; ++i)
        fat.append(0xFFFFFFFD);
    // The last table sector is padded with Free entries.
    while (fat.size() < fatSectors * (ss / 4))
        fat.append(Free);
    QByteArray fatData;
    for (quint32 v : fat)
        fatData += Le32(v);
    for (int i = 0; i < fatSectors; ++i)
        sectors.append(fatData.mid(qsizetype(i) * ss, ss));
    QByteArray h(ss, '\0');
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(h.data(), sig, 8);
    auto put16 = [&](int at, int v) { qToLittleEndian<quint16>(quint16(v), h.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, h.data() + at); };
    // The header fields written here are the ones the damage tests rewrite: the sector shift at
    // 0x1E, the value at 0x1C, the allocation sector count at 0x2C and the directory start at
    // 0x30.
    put16(0x18, 0x3E);
    put16(0x1A, sectorShift == 9 ? 3 : 4);
    put16(0x1C, 0xFFFE);
    put16(0x1E, sectorShift);
    put16(0x20, 6);
    put32(0x2C, quint32(fatSectors));
    put32(0x30, out.DirStart);
    // 4096 is the same size limit below which streams were put in the mini stream above, and 1 <<
    // 6 at 0x20 matches the 64-byte mini sectors.
    put32(0x38, 4096);
    put32(0x3C, miniFatStart);
    put32(0x40, quint32(miniFatSectors));
    put32(0x44, End);
    // The header lists up to 109 allocation sectors; unused slots are Free.
    for (int i = 0; i < 109; ++i)
        put32(0x4C + 4 * i, i < fatSectors ? out.FatStart + quint32(i) : Free);
    out.Data = h;
    for (const QByteArray& s : sectors)
        out.Data += s;
    return out;
}

// Writes bytes to a file in the folder and gives its path.
inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
    return path;
}

} // namespace fixtures
