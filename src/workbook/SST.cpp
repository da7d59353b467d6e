/*
 * Builds and serves the workbook's one text table. LoadSharedStrings reads the file's SST record
 * and its CONTINUE records into entries with no references yet. Cell strings added later go after
 * them and reuse an existing entry with the same bytes, width and GBK flag. A 16-bit hash index of
 * the entries is brought up to date on lookup. Text is decoded on first use, and UTF-8 is kept per
 * entry only for texts referred to by at least two cells.
 */
#include "workbook/SST.h"

#include "common/Gbk.h"
#include "workbook/ContinueRecords.h"
#include "workbook/WorkbookMessages.h"
#include "workbook/WorkbookStream.h"

#include <QtEndian>

namespace lanhe {

namespace {

// The UTF-8 of a text of this many cells or more is kept once made.
constexpr std::uint32_t kKeepUtf8FromCells = 2;

// Only bits 0x01, 0x04 and 0x08 may be set: 0x09 passes, 0x02 fails.
bool KnownOption(std::uint8_t option)
{
    return (option & ~0x0D) == 0;
}

} // namespace

// Each byte rotates the hash left 5 bits and is XORed into the low byte: "A" gives 0x0041, "AB"
// rotates that to 0x0820 and XORs 0x42 to give 0x0862.
std::uint16_t TSST2::StringHash16(QByteArrayView bytes)
{
    std::uint16_t h = 0;
    for (char c : bytes) {
        h = static_cast<std::uint16_t>((h << 5) | (h >> 11));
        h = static_cast<std::uint16_t>((h & 0xFF00) | ((h & 0xFF) ^ static_cast<unsigned char>(c)));
    }
    return h;
}

void TSST2::Append(TEntry entry, std::uint32_t refCount)
{
    m_entries.push_back(std::move(entry));
    m_refCounts.push_back(refCount);
}

void TSST2::LoadSharedStrings(TWorkbookStream& stream)
{
    TContinueReader in(stream, QString::fromLatin1(MsgContinueMissing));
    in.NextRecord(true);
    // The first count goes to m_total; the second bounds the loop.
    m_total = in.Number<quint32>();
    const std::uint32_t unique = in.Number<quint32>();
    // With unique at 0xFFFFFFFF, n wraps to 0 after the last string, and the n != 0 test ends the
    // loop.
    for (std::uint32_t n = 1; n <= unique && n != 0; ++n) {
        if (in.Left() == 0)
            in.NextRecord(false);
        TEntry e;
        e.CharCount = in.Number<quint16>();
        e.Option = in.Number<quint8>();
        if (!KnownOption(e.Option))
            throw EWorkbookError(QString::fromLatin1(MsgUnhandledStringType)
                                     .arg(QString::number(e.Option, 16).rightJustified(2, QLatin1Char('0')).toUpper()).arg(n));
        std::uint16_t runs = 0;
        std::uint32_t phonetic = 0;
        // Rich-text runs are 4 bytes each, and the phonetic block is skipped by its byte size,
        // once the characters are read.
        if (e.Option & 0x08)
            runs = in.Number<quint16>();
        if (e.Option & 0x04)
            phonetic = in.Number<quint32>();

        // The characters come in pieces, one per record, each with its own width.
        if (in.Chars(e.CharCount, e.Option & 0x01, e.Chars))
            e.Option |= 0x01;
        in.Skip(4 * qint64(runs));
        in.Skip(phonetic);

        e.Hash = StringHash16(e.Chars);
        // Loaded strings start at zero references; each shared-string cell adds one through
        // AddSharedStringRef.
        Append(std::move(e), 0);
    }
}

int TSST2::FindSharedString(std::uint16_t hash, QByteArrayView bytes, std::uint8_t option) const
{
    // The index is brought up to date only here: files whose texts are all in the SST never need it.
    for (; m_hashed < m_entries.size(); ++m_hashed)
        m_byHash.insert(m_entries[m_hashed].Hash, int(m_hashed));
    int found = -1;
    // Equal keys are walked from constFind on, and the lowest matching index wins, because
    // QMultiHash does not keep entries in index order. Returns -1 when none matches.
    for (auto it = m_byHash.constFind(hash); it != m_byHash.cend() && it.key() == hash; ++it) {
        const TEntry& e = m_entries[std::size_t(it.value())];
        if ((e.Option & 0x01) == (option & 0x01) && e.Chars == bytes && (found < 0 || it.value() < found))
            found = it.value();
    }
    return found;
}

// Every added cell string counts in m_total. An entry is reused only when its GBK flag also
// matches, since the same bytes decode differently as GBK and as Latin-1.
int TSST2::AddCellString(QByteArray chars, std::uint16_t count, std::uint8_t option, bool gbk)
{
    ++m_total;
    const std::uint16_t hash = StringHash16(chars);
    const int found = FindSharedString(hash, chars, option);
    if (found >= 0 && m_entries[std::size_t(found)].Gbk == gbk) {
        ++m_refCounts[std::size_t(found)];
        return found;
    }
    TEntry e;
    e.Hash = hash;
    e.CharCount = count;
    e.Option = option;
    e.Gbk = gbk;
    e.Chars = std::move(chars);
    Append(std::move(e), 1);
    return int(m_entries.size()) - 1;
}

int TSST2::AddAnsiSharedString(QByteArrayView bytes, TExcelVersion version)
{
    return AddCellString(bytes.toByteArray(), static_cast<std::uint16_t>(bytes.size()), 0x00, version < xvExcel97);
}

// Stored as UTF-16LE, two bytes a character: "ab" becomes 61 00 62 00.
int TSST2::AddWideSharedString(QStringView text)
{
    QByteArray chars(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), chars.data() + 2 * i);
    return AddCellString(std::move(chars), static_cast<std::uint16_t>(text.size()), 0x01, false);
}

void TSST2::RaiseIndex(qint64 index) const
{
    throw EWorkbookError(QString::fromLatin1(MsgSstIndex).arg(index).arg(Count()));
}

// The view is called first so Text is decoded before it is copied out.
QString TSST2::SharedStringText(qint64 index) const
{
    if (index < 0 || index >= Count())
        return {};
    SharedStringView(index);
    return m_entries[std::size_t(index)].Text;
}

QStringView TSST2::SharedStringView(qint64 index) const
{
    if (index < 0 || index >= Count())
        return {};
    const TEntry& e = m_entries[std::size_t(index)];
    if (!e.Decoded) {
        e.Text = e.Option & 0x01 ? Utf16LeText(e.Chars) : e.Gbk ? FromGbk(e.Chars) : QString::fromLatin1(e.Chars);
        e.Decoded = true;
    }
    return e.Text;
}

// An empty text, or an index outside the table, gives an empty view and is never stored, so the
// inline fast path's isEmpty test means "not yet made". Entries with fewer than two references
// share one buffer that the next call overwrites. Others get a kept array, grown to the entry
// count on demand, sized for the worst case and then cut to PutUtf8's end.
QUtf8StringView TSST2::MakeUtf8(qint64 index) const
{
    const QStringView text = SharedStringView(index);
    if (text.isEmpty())
        return {};
    const auto i = std::size_t(index);
    if (m_refCounts[i] < kKeepUtf8FromCells) {
        m_utf8Buffer.clear();
        AppendUtf8(m_utf8Buffer, text);
        return QUtf8StringView(m_utf8Buffer.constData(), m_utf8Buffer.size());
    }
    if (m_utf8.size() < m_entries.size())
        m_utf8.resize(m_entries.size());
    QByteArray& utf8 = m_utf8[i];
    utf8.resize(kUtf8PerUnit * text.size());
    utf8.truncate(PutUtf8(utf8.data(), text) - utf8.constData());
    return utf8;
}

void TSST2::ClearSharedStrings()
{
    m_entries.clear();
    m_utf8.clear();
    m_refCounts.clear();
    m_byHash.clear();
    // The hash index is emptied with m_hashed, so it is rebuilt from the first entry.
    m_hashed = 0;
    m_total = 0;
}

} // namespace lanhe
