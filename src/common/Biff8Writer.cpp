#include "common/Biff8Writer.h"

#include "common/DisplayText.h"
#include "common/NumberType.h"
#include "common/StringUtil.h"
#include "common/TableFilesBlocks.h"
#include "common/XlsWriter.h"

#include <QtEndian>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace lanhe {
namespace {

// Record ids.
constexpr quint16 RecBof = 0x0809;
constexpr quint16 RecEof = 0x000A;
constexpr quint16 RecCodePage = 0x0042;
constexpr quint16 RecWindow1 = 0x003D;
constexpr quint16 RecFont = 0x0031;
constexpr quint16 RecXf = 0x00E0;
constexpr quint16 RecStyle = 0x0293;
constexpr quint16 RecBoundSheet = 0x0085;
constexpr quint16 RecSst = 0x00FC;
constexpr quint16 RecContinue = 0x003C;
constexpr quint16 RecExtSst = 0x00FF;
constexpr quint16 RecDimensions = 0x0200;
constexpr quint16 RecWindow2 = 0x023E;
constexpr quint16 RecLabelSst = 0x00FD;
constexpr quint16 RecNumber = 0x0203;

// The most data one record carries; longer data goes on in CONTINUE records.
constexpr qsizetype MaxRecordData = 8224;
// A string holds at most this many characters.
constexpr int MaxStringChars = 32767;
// Cells use the first cell format after the fifteen style formats.
constexpr quint16 CellXf = 15;
constexpr quint16 Utf16CodePage = 1200;

template <typename T>
void Put(QByteArray& out, T value)
{
    char bytes[sizeof value];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof value);
}

void Record(QByteArray& out, quint16 id, QByteArrayView data)
{
    Put<quint16>(out, id);
    Put<quint16>(out, static_cast<quint16>(data.size()));
    out.append(data);
}

QByteArray Bytes(std::initializer_list<quint8> bytes)
{
    QByteArray out;
    for (quint8 b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

bool FitsOneByte(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// The characters of a string: one byte each when they all fit, else UTF-16.
void PutChars(QByteArray& out, QStringView text, bool oneByte)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * (oneByte ? 1 : 2));
    char* at = out.data() + start;
    for (QChar c : text) {
        if (oneByte)
            *at++ = static_cast<char>(c.unicode());
        else {
            qToLittleEndian<quint16>(c.unicode(), at);
            at += 2;
        }
    }
}

// A short name (font, sheet): 8-bit count, option byte, characters.
void PutShortString(QByteArray& out, QStringView text)
{
    const bool oneByte = FitsOneByte(text);
    out.append(static_cast<char>(text.size()));
    out.append(static_cast<char>(oneByte ? 0 : 1));
    PutChars(out, text, oneByte);
}

void Bof(QByteArray& out, quint16 kind)
{
    QByteArray data;
    Put<quint16>(data, 0x0600);   // BIFF8
    Put<quint16>(data, kind);
    Put<quint16>(data, 0x0DBB);   // build
    Put<quint16>(data, 0x07CC);   // year
    Put<quint32>(data, 0);
    Put<quint32>(data, 0x06);     // lowest version that can read the file
    Record(out, RecBof, data);
}

// Texts, each once, in the order they were first added, found again by a hash of their
// characters: open addressing over a power-of-two table kept at most half full, so a lookup is
// one hash and mostly one probe. The texts lie one after another, the way the SST writes them.
class TTextSet
{
public:
    static quint32 Hash(QStringView text)
    {
        // Four characters at a time through a multiply and shift; the length keeps "a" apart
        // from "a\0".
        const char16_t* at = text.utf16();
        qsizetype left = text.size();
        quint64 hash = 0x9E3779B97F4A7C15ull ^ quint64(left);
        for (; left >= 4; left -= 4, at += 4) {
            quint64 word;
            std::memcpy(&word, at, sizeof word);
            hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
            hash ^= hash >> 31;
        }
        quint64 tail = 0;
        for (int i = 0; i < left; ++i)
            tail |= quint64(at[i]) << (16 * i);
        hash = (hash ^ tail) * 0x94D049BB133111EBull;
        hash ^= hash >> 29;
        return quint32(hash ^ (hash >> 32));
    }

    quint32 Add(QStringView text, quint32 hash)
    {
        for (quint32 at = hash & m_mask;; at = (at + 1) & m_mask) {
            TSlot& slot = m_slots[at];
            if (slot.index == EmptySlot) {
                slot = {hash, Size()};
                m_used.push_back(at);
                m_spans.push_back({qsizetype(m_chars.size()), text.size(), hash});
                m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
                if (2 * m_spans.size() > m_slots.size())
                    Grow();
                return Size() - 1;
            }
            if (slot.hash == hash && Same(Text(slot.index), text))
                return slot.index;
        }
    }

    quint32 Size() const { return quint32(m_spans.size()); }
    QStringView Text(quint32 index) const { return {m_chars.data() + m_spans[index].start, m_spans[index].size}; }
    quint32 HashOf(quint32 index) const { return m_spans[index].hash; }

    // Empty again; the time it takes follows the texts held, not the table.
    void Clear()
    {
        for (quint32 at : m_used)
            m_slots[at] = {};
        m_used.clear();
        m_chars.clear();
        m_spans.clear();
    }

private:
    struct TSlot
    {
        quint32 hash = 0;
        quint32 index = EmptySlot;
    };
    struct TSpan
    {
        qsizetype start;
        qsizetype size;
        quint32 hash;
    };
    static constexpr quint32 EmptySlot = 0xFFFFFFFF;

    // Texts of a sheet are short: compared here, not by a library call.
    static bool Same(QStringView a, QStringView b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a.utf16()[i] != b.utf16()[i])
                return false;
        return true;
    }

    void Grow()
    {
        std::vector<TSlot> table(2 * m_slots.size());
        m_mask = static_cast<quint32>(table.size() - 1);
        m_used.clear();
        for (const TSlot& slot : m_slots) {
            if (slot.index == EmptySlot)
                continue;
            quint32 at = slot.hash & m_mask;
            while (table[at].index != EmptySlot)
                at = (at + 1) & m_mask;
            table[at] = slot;
            m_used.push_back(at);
        }
        m_slots = std::move(table);
    }

    std::vector<TSlot> m_slots = std::vector<TSlot>(1024);
    quint32 m_mask = 1023;
    std::vector<quint32> m_used;   // the slots taken
    std::vector<char16_t> m_chars;
    std::vector<TSpan> m_spans;
};

// The shared strings: each distinct text once, cells refer to it by index.
class TSharedStrings
{
public:
    quint32 Add(QStringView text, quint32 hash) { return m_texts.Add(text, hash); }
    void CountUses(quint32 uses) { m_uses += uses; }

    // SST with its CONTINUE records, then EXTSST: where every bucket's first string starts.
    void Write(QByteArray& out) const
    {
        const quint32 count = m_texts.Size();
        const quint16 bucket = static_cast<quint16>(std::max<quint32>(8, (count + 127) / 128));
        QByteArray buckets;
        qsizetype recordStart = out.size();
        QByteArray data;
        Put<quint32>(data, m_uses);
        Put<quint32>(data, count);
        quint16 id = RecSst;
        const auto flush = [&] {
            Record(out, id, data);
            data.clear();
            id = RecContinue;
            recordStart = out.size();
        };
        for (quint32 i = 0; i < count; ++i) {
            QStringView text = m_texts.Text(i);
            text = text.first(WholeCharacterCount(text, MaxStringChars));
            const bool oneByte = FitsOneByte(text);
            QString repaired;
            if (!oneByte && HasLonePairHalf(text)) {
                repaired = WithLonePairHalvesReplaced(text);
                text = repaired;
            }
            const int charSize = oneByte ? 1 : 2;
            // The count and option byte stay with the first character (both halves of a pair).
            const qsizetype firstUnits = WholeCharacterCount(text, 1) == 0 ? 2 : 1;
            if (data.size() + 3 + firstUnits * charSize > MaxRecordData)
                flush();
            if (i % bucket == 0) {
                const qsizetype offset = 4 + data.size();
                Put<quint32>(buckets, static_cast<quint32>(recordStart + offset));
                Put<quint16>(buckets, static_cast<quint16>(offset));
                Put<quint16>(buckets, 0);
            }
            Put<quint16>(data, static_cast<quint16>(text.size()));
            data.append(static_cast<char>(oneByte ? 0 : 1));
            QStringView rest(text);
            while (!rest.isEmpty()) {
                // A character pair stays in one record: readers decode each record's part alone.
                const qsizetype n = WholeCharacterCount(rest, (MaxRecordData - data.size()) / charSize);
                if (n == 0) {
                    flush();
                    data.append(static_cast<char>(oneByte ? 0 : 1));
                    continue;
                }
                PutChars(data, rest.first(n), oneByte);
                rest = rest.sliced(n);
            }
        }
        flush();
        QByteArray ext;
        Put<quint16>(ext, bucket);
        ext.append(buckets);
        Record(out, RecExtSst, ext);
    }

private:
    TTextSet m_texts;
    quint32 m_uses = 0;
};

// The largest cell record: a number.
constexpr qsizetype LargestRecord = 10 + sizeof(double);

// Room for the cell records of the whole sheet, taken once: each block of lines writes in its own
// part, as long as its lines could need. The sheet is written after its last block, so all of it
// is held; in large pages where the system has them, as a year of bills is some twenty megabytes
// that would otherwise be handed out (and cleared) four kilobytes at a time.
class TRecordRoom
{
public:
    TRecordRoom(int lines, int columns) : m_size(size_t(lines) * size_t(columns) * LargestRecord)
    {
#ifdef Q_OS_LINUX
        constexpr size_t LargePage = 2 << 20;
        m_mapped = m_size + LargePage;
        void* map = ::mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            throw std::bad_alloc();
        m_map = static_cast<char*>(map);
        m_at = m_map + (LargePage - reinterpret_cast<quintptr>(m_map) % LargePage) % LargePage;
        ::madvise(m_at, m_size, MADV_HUGEPAGE);
#else
        m_buffer = std::make_unique_for_overwrite<char[]>(m_size);
        m_at = m_buffer.get();
#endif
    }
    ~TRecordRoom()
    {
#ifdef Q_OS_LINUX
        ::munmap(m_map, m_mapped);
#endif
    }
    TRecordRoom(const TRecordRoom&) = delete;
    TRecordRoom& operator=(const TRecordRoom&) = delete;

    // Where the records of the block starting at the line go.
    char* ForLine(int line, int columns) const { return m_at + size_t(line) * size_t(columns) * LargestRecord; }

private:
    size_t m_size;
    char* m_at = nullptr;
#ifdef Q_OS_LINUX
    char* m_map = nullptr;
    size_t m_mapped = 0;
#else
    std::unique_ptr<char[]> m_buffer;
#endif
};

// The cell records of a block of lines, made on a worker. A text cell refers to the block's own
// strings until the block is taken in order, when they get their places among the workbook's
// shared strings and the records are put right.
struct TCellBlock : TLineBlock
{
    char* records = nullptr;
    qsizetype size = 0;
    std::vector<qsizetype> labels;   // where each text cell's string index stands in records
    TTextSet strings;
    quint32 textCells = 0;
};

class TCellWriter
{
public:
    TCellWriter(TCellBlock& block, const TRecordRoom& room) : m_block(block)
    {
        m_block.records = room.ForLine(block.firstLine, block.columns);
        m_block.labels.clear();
        m_block.strings.Clear();
        m_block.textCells = 0;
        m_at = m_block.records;
    }
    ~TCellWriter() { m_block.size = m_at - m_block.records; }
    TCellWriter(const TCellWriter&) = delete;
    TCellWriter& operator=(const TCellWriter&) = delete;

    void Add(quint16 row, quint16 column, const QVariant& value)
    {
        switch (CellKind(value)) {
        case TCellKind::Text:
            return AddText(row, column, CellAs<QString>(value));
        case TCellKind::Double:
            return AddRecord(RecNumber, row, column, CellAs<double>(value));
        case TCellKind::Int:
            return AddRecord(RecNumber, row, column, double(CellAs<int>(value)));
        case TCellKind::LongLong:
            return AddRecord(RecNumber, row, column, double(CellAs<qlonglong>(value)));
        case TCellKind::Other:
            if (IsNumberType(value))
                return AddRecord(RecNumber, row, column, value.toDouble());
            AddText(row, column, DisplayText(value));
        }
    }

private:
    void AddText(quint16 row, quint16 column, QStringView text)
    {
        if (text.isEmpty())
            return;
        ++m_block.textCells;
        m_block.labels.push_back(m_at + 10 - m_block.records);
        AddRecord(RecLabelSst, row, column, m_block.strings.Add(text, TTextSet::Hash(text)));
    }

    template <typename T>
    void AddRecord(quint16 id, quint16 row, quint16 column, T value)
    {
        qToLittleEndian(id, m_at);
        qToLittleEndian<quint16>(6 + sizeof value, m_at + 2);
        qToLittleEndian(row, m_at + 4);
        qToLittleEndian(column, m_at + 6);
        qToLittleEndian(CellXf, m_at + 8);
        qToLittleEndian(value, m_at + 10);
        m_at += 10 + sizeof value;
    }

    TCellBlock& m_block;
    char* m_at = nullptr;
};

void FormatCells(TCellBlock& block, const TRecordRoom& room)
{
    TCellWriter cells(block, room);
    for (int line = 0; line < block.lineCount; ++line)
        for (int c = 0; c < block.columns; ++c)
            cells.Add(static_cast<quint16>(block.firstLine + line), static_cast<quint16>(c), block.Cell(line, c));
}

// The block's strings take their places among the shared strings, in the order the sheet first
// uses them, and its records refer to those places.
QByteArrayView TakeCells(TCellBlock& block, TSharedStrings& shared)
{
    std::vector<quint32> places(block.strings.Size());
    for (quint32 i = 0; i < block.strings.Size(); ++i)
        places[i] = shared.Add(block.strings.Text(i), block.strings.HashOf(i));
    shared.CountUses(block.textCells);
    for (qsizetype at : block.labels)
        qToLittleEndian(places[qFromLittleEndian<quint32>(block.records + at)], block.records + at);
    return {block.records, block.size};
}

// The sheet's records before its cells: BOF, the used range and the window.
QByteArray SheetHead(const TExportTable& table)
{
    const auto columns = static_cast<quint16>(table.titles.size());
    QByteArray sheet;
    Bof(sheet, 0x0010);
    QByteArray dims;
    Put<quint32>(dims, 0);
    Put<quint32>(dims, quint32(LineCount(table)));
    Put<quint16>(dims, 0);
    Put<quint16>(dims, columns);
    Put<quint16>(dims, 0);
    Record(sheet, RecDimensions, dims);
    // Grid lines, headings and zeros shown; the sheet selected.
    Record(sheet, RecWindow2, Bytes({0xB6, 0x06, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    return sheet;
}

// Workbook globals: code page, window, fonts, formats, the one sheet and the shared strings.
// The sheet's position is patched in once the globals' size is known.
QByteArray Globals(const TSharedStrings& strings)
{
    QByteArray out;
    Bof(out, 0x0005);
    QByteArray codePage;
    Put<quint16>(codePage, Utf16CodePage);
    Record(out, RecCodePage, codePage);
    Record(out, RecWindow1, Bytes({0, 0, 0, 0, 0xBC, 0x25, 0x72, 0x15, 0x38, 0, 0, 0, 0, 0, 1, 0, 0x58, 0x02}));
    // Readers skip font 4, so five are written; a Chinese face for the Chinese texts.
    QByteArray font;
    Put<quint16>(font, 220);          // 11 points
    Put<quint16>(font, 0);
    Put<quint16>(font, 0x7FFF);       // window text colour
    Put<quint16>(font, 400);          // normal weight
    Put<quint16>(font, 0);
    font.append(Bytes({0, 0, 0x86, 0}));   // no underline, any family, GB2312 character set
    PutShortString(font, u"宋体");
    for (int i = 0; i < 5; ++i)
        Record(out, RecFont, font);
    const QByteArray styleXf = Bytes({0, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0, 0xF4, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20});
    for (int i = 0; i < CellXf; ++i)
        Record(out, RecXf, styleXf);
    Record(out, RecXf, Bytes({0, 0, 0, 0, 0x01, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20}));
    Record(out, RecStyle, Bytes({0x00, 0x80, 0x00, 0xFF}));   // "Normal" on the first format
    QByteArray sheet;
    Put<quint32>(sheet, 0);
    Put<quint16>(sheet, 0);           // visible worksheet
    PutShortString(sheet, u"Sheet1");
    const qsizetype sheetPositionAt = out.size() + 4;
    Record(out, RecBoundSheet, sheet);
    strings.Write(out);
    Record(out, RecEof, {});
    qToLittleEndian(static_cast<quint32>(out.size()), out.data() + sheetPositionAt);
    return out;
}

// The compound file around one stream "Workbook": header, the stream's sectors, one directory
// sector, the allocation table and, for large streams, its extension sectors.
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

void WriteCompoundFile(TXlsFile& out, const std::vector<QByteArrayView>& stream)
{
    qsizetype length = 0;
    for (QByteArrayView part : stream)
        length += part.size();
    const auto size = static_cast<quint32>(
        (std::max<qsizetype>(length, MiniStreamCutoff) + SectorSize - 1) / SectorSize * SectorSize);
    const quint32 streamSectors = size / SectorSize;
    const quint32 dirSector = streamSectors;
    quint32 fatSectors = 1;
    quint32 difSectors = 0;
    for (;;) {
        difSectors = fatSectors > HeaderFatEntries ? (fatSectors - HeaderFatEntries + 126) / 127 : 0;
        if (streamSectors + 1 + fatSectors + difSectors <= fatSectors * (SectorSize / 4))
            break;
        ++fatSectors;
    }
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDif = firstFat + fatSectors;

    QByteArray header(SectorSize, '\0');
    char* h = header.data();
    std::memcpy(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    qToLittleEndian<quint16>(0x003E, h + 24);
    qToLittleEndian<quint16>(0x0003, h + 26);
    qToLittleEndian<quint16>(0xFFFE, h + 28);
    qToLittleEndian<quint16>(9, h + 30);
    qToLittleEndian<quint16>(6, h + 32);
    qToLittleEndian(fatSectors, h + 44);
    qToLittleEndian(dirSector, h + 48);
    qToLittleEndian(MiniStreamCutoff, h + 56);
    qToLittleEndian(EndOfChain, h + 60);
    qToLittleEndian(difSectors ? firstDif : EndOfChain, h + 68);
    qToLittleEndian(difSectors, h + 72);
    for (quint32 i = 0; i < HeaderFatEntries; ++i)
        qToLittleEndian(i < fatSectors ? firstFat + i : FreeSect, h + 76 + 4 * i);
    out.Append(header);

    for (QByteArrayView part : stream)
        out.Append(part);
    out.Append(QByteArray(size - length, '\0'));

    QByteArray directory = DirectoryEntry(u"Root Entry", 5, 1, EndOfChain, 0);
    directory += DirectoryEntry(u"Workbook", 2, NoStream, 0, size);
    directory += DirectoryEntry({}, 0, NoStream, 0, 0);
    directory += DirectoryEntry({}, 0, NoStream, 0, 0);
    out.Append(directory);

    QByteArray fat(qsizetype(fatSectors) * SectorSize, '\xFF');
    const auto entry = [&fat](quint32 sector, quint32 value) { qToLittleEndian(value, fat.data() + 4 * sector); };
    for (quint32 s = 0; s < streamSectors; ++s)
        entry(s, s + 1 < streamSectors ? s + 1 : EndOfChain);
    entry(dirSector, EndOfChain);
    for (quint32 s = 0; s < fatSectors; ++s)
        entry(firstFat + s, FatSect);
    for (quint32 s = 0; s < difSectors; ++s)
        entry(firstDif + s, DifSect);
    out.Append(fat);

    // Each extension sector lists 127 further allocation sectors and links to the next one.
    for (quint32 d = 0; d < difSectors; ++d) {
        QByteArray dif(SectorSize, '\xFF');
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 fatIndex = HeaderFatEntries + d * 127 + i;
            if (fatIndex < fatSectors)
                qToLittleEndian(firstFat + fatIndex, dif.data() + 4 * i);
        }
        qToLittleEndian(d + 1 < difSectors ? firstDif + d + 1 : EndOfChain, dif.data() + 508);
        out.Append(dif);
    }
}

} // namespace

void WriteBiff8Workbook(TXlsFile& out, const TExportTable& table)
{
    TSharedStrings strings;
    const TRecordRoom room(LineCount(table), int(table.titles.size()));
    std::vector<QByteArrayView> cells;
    ForEachLineBlock(table, {
        [] { return std::make_unique<TCellBlock>(); },
        [&room](TLineBlock& block) { FormatCells(static_cast<TCellBlock&>(block), room); },
        [&](TLineBlock& block) { cells.push_back(TakeCells(static_cast<TCellBlock&>(block), strings)); },
    });
    const QByteArray globals = Globals(strings);
    const QByteArray head = SheetHead(table);
    QByteArray eof;
    Record(eof, RecEof, {});
    std::vector<QByteArrayView> stream = {globals, head};
    stream.insert(stream.end(), cells.begin(), cells.end());
    stream.push_back(eof);
    WriteCompoundFile(out, stream);
}

} // namespace lanhe
