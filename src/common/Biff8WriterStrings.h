#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <algorithm>
#include <vector>

// The shared strings of the workbook the grid exports write: each distinct text of the table
// once, in the order of its first use, written as the SST; a text cell names its string's place.
namespace lanhe::biff8 {

// Doubles an open-addressing table whose size is a power of two, placing each used slot again
// by its kept hash; `used` tells a slot in use.
template <class Slot, class Used>
void GrowHashTable(std::vector<Slot>& entries, quint32& mask, Used used)
{
    std::vector<Slot> table(2 * entries.size());
    mask = static_cast<quint32>(table.size() - 1);
    for (const Slot& slot : entries) {
        if (!used(slot))
            continue;
        quint32 at = slot.hash & mask;
        while (used(table[at]))
            at = (at + 1) & mask;
        table[at] = slot;
    }
    entries = std::move(table);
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
        GrowHashTable(m_slots, m_mask, [](const TSlot& slot) { return slot.index != EmptySlot; });
    }

    std::vector<TSlot> m_slots = std::vector<TSlot>(1024);
    quint32 m_mask = 1023;
    std::vector<char16_t> m_chars;
    std::vector<TSpan> m_spans;
};

// The texts of a block as the database holds them (UTF-8), each with its place among the
// block's strings: a text met again in the block is found by its bytes, without decoding and
// hashing its characters again (a year of bills repeats the same few names, areas and notes on
// every line). The bytes stay where the table holds them until the file is written.
class TUtf8Places
{
public:
    static constexpr quint32 Missing = 0xFFFFFFFF;

    // The 64-bit FNV-1a hash of the bytes, folded to 32 bits.
    static quint32 Hash(QByteArrayView utf8)
    {
        constexpr quint64 FnvOffsetBasis = 0xCBF29CE484222325ull;
        constexpr quint64 FnvPrime = 0x100000001B3ull;
        quint64 hash = FnvOffsetBasis;
        for (char b : utf8)
            hash = (hash ^ uchar(b)) * FnvPrime;
        return quint32(hash ^ (hash >> 32));
    }

    // The place of a text added before with the same bytes, else Missing; `at` is where to add it.
    quint32 Find(QByteArrayView utf8, quint32 hash, quint32& at) const
    {
        for (at = hash & m_mask;; at = (at + 1) & m_mask) {
            const TSlot& slot = m_slots[at];
            if (slot.place == Missing)
                return Missing;
            if (slot.hash == hash && QByteArrayView(slot.bytes, slot.size) == utf8)
                return slot.place;
        }
    }

    // The text at `at` as Find left it, not there yet.
    void Add(QByteArrayView utf8, quint32 hash, quint32 at, quint32 place)
    {
        m_slots[at] = {hash, place, quint32(utf8.size()), utf8.data()};
        if (2 * ++m_used > m_slots.size())
            Grow();
    }

    void Clear()
    {
        if (m_used > 0)
            std::fill(m_slots.begin(), m_slots.end(), TSlot());
        m_used = 0;
    }

private:
    struct TSlot
    {
        quint32 hash = 0;
        quint32 place = Missing;
        quint32 size = 0;
        const char* bytes = nullptr;
    };

    void Grow()
    {
        GrowHashTable(m_slots, m_mask, [](const TSlot& slot) { return slot.place != Missing; });
    }

    std::vector<TSlot> m_slots = std::vector<TSlot>(4096);
    quint32 m_mask = 4095;
    size_t m_used = 0;
};

// The shared strings: each distinct text once, cells refer to it by index.
class TSharedStrings
{
public:
    quint32 Add(QStringView text, quint32 hash) { return m_texts.Add(text, hash); }
    void CountUses(quint32 uses) { m_uses += uses; }

    // SST with its CONTINUE records, then EXTSST: where every bucket's first string starts.
    void Write(QByteArray& out) const;

private:
    TTextSet m_texts;
    quint32 m_uses = 0;
};

// The strings of the whole table, taken block by block in order: the blocks' strings get their
// places among the shared strings.
class TTableStrings
{
public:
    // The next block's strings, used by `uses` cells.
    void Take(const TTextSet& block, qsizetype uses)
    {
        m_blocks.push_back(m_shared.size());
        for (quint32 i = 0; i < block.Size(); ++i)
            m_shared.push_back(m_strings.Add(block.Text(i), block.HashOf(i)));
        m_strings.CountUses(quint32(uses));
    }

    const TSharedStrings& Strings() const { return m_strings; }
    // Where each of the block's strings stands among the shared strings.
    const quint32* Shared(int block) const { return m_shared.data() + m_blocks[size_t(block)]; }

private:
    TSharedStrings m_strings;
    std::vector<quint32> m_shared;
    std::vector<size_t> m_blocks;   // a block's first string in m_shared
};

} // namespace lanhe::biff8
