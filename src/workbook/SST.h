#pragma once
#include "workbook/BiffRecords.h"
#include "workbook/TextBuffer.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUtf8StringView>

#include <cstdint>
#include <vector>

namespace lanhe {

class TWorkbookStream;

// The workbook's one table of texts: the shared strings of the file followed by the texts of
// string cells carried inline; string cells hold an index into it.
class TSST2
{
public:
    struct TEntry
    {
        std::uint16_t Hash = 0;
        std::uint16_t CharCount = 0;
        std::uint8_t Option = 0;    // bit 0: the characters are UTF-16
        bool Gbk = false;           // 8-bit characters of an older version
        QByteArray Chars;           // as stored: 1 or 2 bytes a character
        // The text, decoded when first shown: a text shared by thousands of cells is decoded once.
        mutable QString Text;
        mutable bool Decoded = false;
    };

    // Reads the SST record at the stream's position and its CONTINUE records; the stream is
    // left after the last string read.
    void LoadSharedStrings(TWorkbookStream& stream);
    int AddAnsiSharedString(QByteArrayView bytes, TExcelVersion version);
    int AddWideSharedString(QStringView text);
    void AddSharedStringRef(qint64 index)
    {
        // Inline: every shared-string cell counts itself.
        if (index < 0 || index >= Count())
            RaiseIndex(index);
        ++m_refCounts[std::size_t(index)];
    }
    // How many cells refer to the entry.
    std::uint32_t RefCount(qsizetype index) const { return m_refCounts[std::size_t(index)]; }
    int FindSharedString(std::uint16_t hash, QByteArrayView bytes, std::uint8_t option) const;
    QString SharedStringText(qint64 index) const;
    // The same text as a view of the decoded text the table keeps ("" outside the table).
    QStringView SharedStringView(qint64 index) const;
    // The same text in UTF-8: the UTF-8 of a text of several cells is made once and kept, that
    // of a text of one cell is made in a reused buffer, valid until the next such view.
    QUtf8StringView SharedStringUtf8View(qint64 index) const
    {
        // Fast path: the UTF-8 once made is looked up inline, before the text is looked at;
        // every shared-string cell of a sheet's walk asks.
        if (std::size_t(index) < m_utf8.size() && !m_utf8[std::size_t(index)].isEmpty())
            return m_utf8[std::size_t(index)];
        return MakeUtf8(index);
    }
    void ClearSharedStrings();
    static std::uint16_t StringHash16(QByteArrayView bytes);

    qsizetype Count() const { return qsizetype(m_entries.size()); }
    const TEntry& Entry(qsizetype index) const { return m_entries[std::size_t(index)]; }
    std::uint32_t Total() const { return m_total; }

private:
    int AddCellString(QByteArray chars, std::uint16_t count, std::uint8_t option, bool gbk);
    void Append(TEntry entry, std::uint32_t refCount);
    QUtf8StringView MakeUtf8(qint64 index) const;
    [[noreturn]] void RaiseIndex(qint64 index) const;

    std::vector<TEntry> m_entries;
    std::vector<std::uint32_t> m_refCounts; // by entry, apart from the entries: counted for every cell
    mutable std::vector<QByteArray> m_utf8; // by entry: the UTF-8 of a text of several cells once made
    mutable CellUtf8Buffer m_utf8Buffer; // the UTF-8 of a text of one cell
    mutable QMultiHash<std::uint16_t, int> m_byHash; // speeds the look-up of cell texts
    mutable std::size_t m_hashed = 0;                // entries in m_byHash
    std::uint32_t m_total = 0;
};

} // namespace lanhe
