#include "common/Biff8Writer.h"

#include "common/DisplayText.h"
#include "common/NumberType.h"
#include "common/StringUtil.h"
#include "common/TableFilesBlocks.h"
#include "common/XlsWriter.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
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
// characters: open addressing over a power-of-two table kept at most half full. Each text keeps
// its hash, so the table's set takes a block's texts on the one ordering thread without hashing
// them again.
class TTextSet
{
public:
    // The 64-bit FNV-1a hash of the characters, folded to 32 bits.
    static quint32 Hash(QStringView text)
    {
        constexpr quint64 FnvOffsetBasis = 0xCBF29CE484222325ull;
        constexpr quint64 FnvPrime = 0x100000001B3ull;
        quint64 hash = FnvOffsetBasis;
        for (QChar c : text)
            hash = (hash ^ c.unicode()) * FnvPrime;
        return quint32(hash ^ (hash >> 32));
    }

    quint32 Add(QStringView text, quint32 hash)
    {
        for (quint32 at = hash & m_mask;; at = (at + 1) & m_mask) {
            const TSlot slot = m_slots[at];
            if (slot.index == EmptySlot)
                return Insert(at, text, hash);
            if (slot.hash == hash && Same(Text(slot.index), text))
                return slot.index;
        }
    }

    quint32 Size() const { return quint32(m_spans.size()); }
    QStringView Text(quint32 index) const { return {m_chars.data() + m_spans[index].start, m_spans[index].size}; }
    quint32 HashOf(quint32 index) const { return m_spans[index].hash; }

    void Clear()
    {
        std::fill(m_slots.begin(), m_slots.end(), TSlot());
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

    static bool Same(QStringView a, QStringView b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    quint32 Insert(quint32 at, QStringView text, quint32 hash)
    {
        m_slots[at] = {hash, Size()};
        m_spans.push_back({qsizetype(m_chars.size()), text.size(), hash});
        m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
        if (2 * m_spans.size() > m_slots.size())
            Grow();
        return Size() - 1;
    }

    void Grow()
    {
        std::vector<TSlot> table(2 * m_slots.size());
        m_mask = static_cast<quint32>(table.size() - 1);
        for (const TSlot& slot : m_slots) {
            if (slot.index == EmptySlot)
                continue;
            quint32 at = slot.hash & m_mask;
            while (table[at].index != EmptySlot)
                at = (at + 1) & m_mask;
            table[at] = slot;
        }
        m_slots = std::move(table);
    }

    std::vector<TSlot> m_slots = std::vector<TSlot>(1024);
    quint32 m_mask = 1023;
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

// What a cell becomes in the sheet: nothing (a Null, an empty text), a number or a text, which is
// one of the shared strings. The text of a value of any other type is made into `made`.
enum class TRecordKind : quint8 { None, Label, Number };

TRecordKind CellRecord(const TExportCell& cell, QStringView& text, double& number, QString& made)
{
    switch (cell.kind) {
    case TExportCell::TKind::Null:
        return TRecordKind::None;
    case TExportCell::TKind::Whole:
        number = double(cell.whole);
        return TRecordKind::Number;
    case TExportCell::TKind::Real:
        number = cell.real;
        return TRecordKind::Number;
    case TExportCell::TKind::Utf8:
        made = QString::fromUtf8(cell.utf8, cell.size);
        text = made;
        break;
    case TExportCell::TKind::Text:
        text = *cell.text;
        break;
    case TExportCell::TKind::Value:
        if (IsNumberType(*cell.value)) {
            number = cell.value->toDouble();
            return TRecordKind::Number;
        }
        made = DisplayText(*cell.value);
        text = made;
        break;
    }
    return text.isEmpty() ? TRecordKind::None : TRecordKind::Label;
}

// A cell record: its header; row, column and format; a string's place or a number.
constexpr qsizetype LabelRecordSize = 4 + 6 + 4;
constexpr qsizetype NumberRecordSize = 4 + 6 + 8;

// The cells of the table as their records need them, made on the workers as the strings are
// gathered, a block's from its first cell on: every cell's kind, and in turn each text cell's
// place among its block's strings and each number. The room is taken for every cell at once;
// only the part used is ever touched.
class TSheetCells
{
public:
    explicit TSheetCells(const TExportTable& table)
        : TSheetCells(size_t(LineCount(table)) * size_t(table.titles.size()))
    {
    }

    struct TBlockCells
    {
        TRecordKind* kinds;
        quint32* places;
        double* numbers;
    };

    TBlockCells Block(const TLineBlock& block) const
    {
        const size_t first = size_t(block.firstLine) * size_t(block.columns);
        return {m_kinds.get() + first, m_places.get() + first, m_numbers.get() + first};
    }

private:
    explicit TSheetCells(size_t cells)
        : m_kinds(std::make_unique_for_overwrite<TRecordKind[]>(cells)),
          m_places(std::make_unique_for_overwrite<quint32[]>(cells)),
          m_numbers(std::make_unique_for_overwrite<double[]>(cells))
    {
    }

    const std::unique_ptr<TRecordKind[]> m_kinds;
    const std::unique_ptr<quint32[]> m_places;
    const std::unique_ptr<double[]> m_numbers;
};

// The strings of a block of lines, gathered on a worker: each once, in the order the block first
// uses them; its cells go to the sheet's cells.
struct TStringBlock : TLineBlock
{
    TTextSet strings;
    qsizetype textCells = 0;
    qsizetype numbers = 0;
};

void GatherStrings(TStringBlock& block, const TSheetCells& sheet)
{
    block.strings.Clear();
    TTextSet& strings = block.strings;
    const TSheetCells::TBlockCells out = sheet.Block(block);
    TRecordKind* kind = out.kinds;
    quint32* place = out.places;
    double* number = out.numbers;
    QString made;
    for (const TExportCell& cell : block.cells) {
        QStringView text;
        double value = 0;
        const TRecordKind cellKind = CellRecord(cell, text, value, made);
        *kind++ = cellKind;
        if (cellKind == TRecordKind::Label)
            *place++ = strings.Add(text, TTextSet::Hash(text));
        else if (cellKind == TRecordKind::Number)
            *number++ = value;
    }
    block.textCells = place - out.places;
    block.numbers = number - out.numbers;
}

// The strings of the whole table, taken block by block in order: the blocks' strings get their
// places among the shared strings.
class TTableStrings
{
public:
    void Take(const TStringBlock& block)
    {
        m_blocks.push_back(m_shared.size());
        for (quint32 i = 0; i < block.strings.Size(); ++i)
            m_shared.push_back(m_strings.Add(block.strings.Text(i), block.strings.HashOf(i)));
        m_strings.CountUses(quint32(block.textCells));
        m_cellBytes += block.textCells * LabelRecordSize + block.numbers * NumberRecordSize;
    }

    const TSharedStrings& Strings() const { return m_strings; }
    qsizetype CellBytes() const { return m_cellBytes; }
    // Where each of the block's strings stands among the shared strings.
    const quint32* Shared(int block) const { return m_shared.data() + m_blocks[size_t(block)]; }

private:
    TSharedStrings m_strings;
    std::vector<quint32> m_shared;
    std::vector<size_t> m_blocks;   // a block's first string in m_shared
    qsizetype m_cellBytes = 0;
};

// The cell records of a block of lines, made on a worker as the file is written.
struct TRecordBlock : TLineBlock
{
    std::unique_ptr<char[]> records;
    qsizetype capacity = 0;
    qsizetype size = 0;
};

template <typename T>
char* PutCell(char* at, quint16 id, quint32 rowColumn, T value)
{
    qToLittleEndian(quint32(id) | quint32(6 + sizeof value) << 16, at);
    qToLittleEndian(rowColumn, at + 4);
    qToLittleEndian(CellXf, at + 8);
    qToLittleEndian(value, at + 10);
    return at + 10 + sizeof value;
}

void MakeRecords(TRecordBlock& block, const TSheetCells& sheet, const quint32* shared)
{
    const qsizetype most = qsizetype(block.lineCount) * block.columns * NumberRecordSize;
    if (block.capacity < most) {
        block.records = std::make_unique_for_overwrite<char[]>(size_t(most));
        block.capacity = most;
    }
    const TSheetCells::TBlockCells cells = sheet.Block(block);
    const TRecordKind* kind = cells.kinds;
    const quint32* place = cells.places;
    const double* number = cells.numbers;
    char* at = block.records.get();
    for (int line = 0; line < block.lineCount; ++line) {
        const auto row = quint32(block.firstLine + line);
        for (int c = 0; c < block.columns; ++c, ++kind) {
            const quint32 rowColumn = row | quint32(c) << 16;
            if (*kind == TRecordKind::Label)
                at = PutCell(at, RecLabelSst, rowColumn, shared[*place++]);
            else if (*kind == TRecordKind::Number)
                at = PutCell(at, RecNumber, rowColumn, *number++);
        }
    }
    block.size = at - block.records.get();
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

// The compound file around one stream "Workbook" whose length is known before it is written: the
// header, the stream as it is written, then its padding to whole sectors, one directory sector,
// the allocation table and, for large streams, its extension sectors.
class TCompoundFile
{
public:
    TCompoundFile(TXlsFile& out, qsizetype length)
        : m_out(out), m_length(length),
          m_size(static_cast<quint32>((std::max<qsizetype>(length, MiniStreamCutoff) + SectorSize - 1) / SectorSize
                                      * SectorSize)),
          m_streamSectors(m_size / SectorSize)
    {
        for (;;) {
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

    // After the stream's `length` bytes.
    void Finish()
    {
        m_out.Append(QByteArray(m_size - m_length, '\0'));

        QByteArray directory = DirectoryEntry(u"Root Entry", 5, 1, EndOfChain, 0);
        directory += DirectoryEntry(u"Workbook", 2, NoStream, 0, m_size);
        directory += DirectoryEntry({}, 0, NoStream, 0, 0);
        directory += DirectoryEntry({}, 0, NoStream, 0, 0);
        m_out.Append(directory);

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

private:
    quint32 DirSector() const { return m_streamSectors; }
    quint32 FirstFat() const { return DirSector() + 1; }
    quint32 FirstDif() const { return FirstFat() + m_fatSectors; }

    TXlsFile& m_out;
    const qsizetype m_length;
    const quint32 m_size;
    const quint32 m_streamSectors;
    quint32 m_fatSectors = 1;
    quint32 m_difSectors = 0;
};

} // namespace

void WriteBiff8Workbook(TXlsFile& out, const TExportTable& table)
{
    // The shared strings stand before the sheet: the table is read once for its strings, and
    // what the cell records need of it is kept until they are made as the file is written.
    const TSheetCells cells(table);
    TTableStrings strings;
    ForEachLineBlock<TStringBlock>(
        table, [&cells](TStringBlock& block) { GatherStrings(block, cells); },
        [&strings](TStringBlock& block) { strings.Take(block); });
    const QByteArray globals = Globals(strings.Strings());
    const QByteArray head = SheetHead(table);
    QByteArray eof;
    Record(eof, RecEof, {});
    TCompoundFile file(out, globals.size() + head.size() + strings.CellBytes() + eof.size());
    out.Append(globals);
    out.Append(head);
    ForEachLineBlock<TRecordBlock>(
        table, [&](TRecordBlock& block) { MakeRecords(block, cells, strings.Shared(block.index)); },
        [&out](const TRecordBlock& block) { out.Append(QByteArrayView(block.records.get(), block.size)); },
        false);
    out.Append(eof);
    file.Finish();
}

} // namespace lanhe
