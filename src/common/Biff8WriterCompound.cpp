/*
 * Wraps the workbook bytes in a compound file of 512-byte sectors that holds one stream, Workbook.
 * The constructor sizes the stream and the allocation table from the final length and writes the
 * header at once. The caller then appends exactly `length` bytes. Finish pads them and appends the
 * directory sector, the allocation table and any extension sectors, in that order, after the
 * stream's sectors.
 */
#include "common/Biff8WriterCompound.h"

#include "common/XlsWriter.h"

#include <QByteArray>
#include <QStringView>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace lanhe::biff8 {
namespace {

// Sectors of 512 bytes; the allocation table marks free sectors, chains' ends, its own sectors and
// its extension sectors with numbers of their own; the header lists the first 109 table sectors.
constexpr quint32 SectorSize = 512;
constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr quint32 HeaderFatEntries = 109;
// Streams below this size would go to the mini stream; the workbook is padded up to it.
constexpr quint32 MiniStreamCutoff = 4096;

QByteArray DirectoryEntry(QStringView name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    for (qsizetype i = 0; i < name.size(); ++i)
        qToLittleEndian<quint16>(name[i].unicode(), e.data() + 2 * i);
    // The name's length in bytes, counting the terminating zero: 18 for "Workbook", and 0 for an
    // empty entry.
    qToLittleEndian<quint16>(static_cast<quint16>(name.isEmpty() ? 0 : 2 * (name.size() + 1)), e.data() + 64);
    e[66] = static_cast<char>(type);
    e[67] = static_cast<char>(type ? 1 : 0);   // black
    qToLittleEndian(NoStream, e.data() + 68);
    qToLittleEndian(NoStream, e.data() + 72);
    qToLittleEndian(child, e.data() + 76);
    qToLittleEndian(start, e.data() + 116);
    qToLittleEndian(size, e.data() + 120);
    return e;
}

} // namespace

TCompoundFileWriter::TCompoundFileWriter(TXlsFile& out, qsizetype length)
    : m_out(out), m_length(length),
      m_size(static_cast<quint32>((std::max<qsizetype>(length, MiniStreamCutoff) + SectorSize - 1) / SectorSize
                                  * SectorSize)),
      m_streamSectors(m_size / SectorSize)
{
    // Grows the table until its entries, 128 per sector, cover every sector: the stream, one
    // directory sector, the table's own sectors and the extension sectors. A 10000-byte workbook
    // takes 10240 bytes, or 20 sectors, and one table sector suffices there because 22 ≤ 128.
    for (;;) {
        // Past the header's 109, every 127 table sectors need one extension sector: 110 table
        // sectors need (1 + 126) / 127 = 1.
        m_difSectors = m_fatSectors > HeaderFatEntries ? (m_fatSectors - HeaderFatEntries + 126) / 127 : 0;
        if (m_streamSectors + 1 + m_fatSectors + m_difSectors <= m_fatSectors * (SectorSize / 4))
            break;
        ++m_fatSectors;
    }
    QByteArray header(SectorSize, '\0');
    char* h = header.data();
    std::memcpy(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    qToLittleEndian<quint16>(0x003E, h + 24);
    qToLittleEndian<quint16>(0x0003, h + 26);
    qToLittleEndian<quint16>(0xFFFE, h + 28);
    // A sector shift of 9 and a mini sector shift of 6 give 512-byte sectors and 64-byte mini
    // sectors; before them come the minor version, major version 3 and the byte-order mark.
    qToLittleEndian<quint16>(9, h + 30);
    qToLittleEndian<quint16>(6, h + 32);
    qToLittleEndian(m_fatSectors, h + 44);
    qToLittleEndian(DirSector(), h + 48);
    qToLittleEndian(MiniStreamCutoff, h + 56);
    qToLittleEndian(EndOfChain, h + 60);
    qToLittleEndian(m_difSectors ? FirstDif() : EndOfChain, h + 68);
    qToLittleEndian(m_difSectors, h + 72);
    for (quint32 i = 0; i < HeaderFatEntries; ++i)
        qToLittleEndian(i < m_fatSectors ? FirstFat() + i : FreeSect, h + 76 + 4 * i);
    m_out.Append(header);
}

void TCompoundFileWriter::Finish()
{
    // Brings the stream up to m_size, the size the Workbook entry records.
    m_out.Append(QByteArray(m_size - m_length, '\0'));

    // The root's only child is entry 1, Workbook; its own start and size stay empty because there
    // is no mini stream.
    QByteArray directory = DirectoryEntry(u"Root Entry", 5, 1, EndOfChain, 0);
    directory += DirectoryEntry(u"Workbook", 2, NoStream, 0, m_size);
    // Two empty entries fill the directory sector: four 128-byte entries make 512 bytes.
    directory += DirectoryEntry({}, 0, NoStream, 0, 0);
    directory += DirectoryEntry({}, 0, NoStream, 0, 0);
    m_out.Append(directory);

    // Filled with 0xFF, so every entry not set below reads as FreeSect.
    QByteArray fat(qsizetype(m_fatSectors) * SectorSize, '\xFF');
    const auto entry = [&fat](quint32 sector, quint32 value) { qToLittleEndian(value, fat.data() + 4 * sector); };
    for (quint32 s = 0; s < m_streamSectors; ++s)
        entry(s, s + 1 < m_streamSectors ? s + 1 : EndOfChain);
    entry(DirSector(), EndOfChain);
    for (quint32 s = 0; s < m_fatSectors; ++s)
        entry(FirstFat() + s, FatSect);
    for (quint32 s = 0; s < m_difSectors; ++s)
        entry(FirstDif() + s, DifSect);
    m_out.Append(fat);

    // Each extension sector lists 127 further allocation sectors and links to the next one.
    for (quint32 d = 0; d < m_difSectors; ++d) {
        QByteArray dif(SectorSize, '\xFF');
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 fatIndex = HeaderFatEntries + d * 127 + i;
            if (fatIndex < m_fatSectors)
                qToLittleEndian(FirstFat() + fatIndex, dif.data() + 4 * i);
        }
        qToLittleEndian(d + 1 < m_difSectors ? FirstDif() + d + 1 : EndOfChain, dif.data() + 508);
        m_out.Append(dif);
    }
}

} // namespace lanhe::biff8
