#pragma once
#include <QString>
#include <QStringView>

#include <algorithm>
#include <memory>

namespace lanhe {

// The text of one cell while it is put together, in UTF-16 (QChar) or in UTF-8 (char); the
// usual lengths stay in the object itself. Fast path in place of QVarLengthArray, whose resize
// is a call out of line even where nothing grows: every step here is inline, and a sheet's
// number texts each resize their buffer once.
template <typename Char> class TTextBuffer
{
public:
    TTextBuffer() = default;
    TTextBuffer(const TTextBuffer&) = delete;
    TTextBuffer& operator=(const TTextBuffer&) = delete;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    Char* data() { return m_data; }
    const Char* data() const { return m_data; }
    const Char* constData() const { return m_data; }
    const Char* cbegin() const { return m_data; }
    const Char* cend() const { return m_data + m_size; }
    Char* begin() { return m_data; }
    Char* end() { return m_data + m_size; }
    const Char* begin() const { return m_data; }
    const Char* end() const { return m_data + m_size; }
    Char& operator[](qsizetype i) { return m_data[i]; }
    const Char& operator[](qsizetype i) const { return m_data[i]; }

    void clear() { m_size = 0; }
    void append(Char c)
    {
        if (m_size == m_capacity)
            Grow(m_size + 1);
        m_data[m_size++] = c;
    }
    void append(const Char* chars, qsizetype n)
    {
        if (n > m_capacity - m_size)
            Grow(m_size + n);
        std::copy_n(chars, n, m_data + m_size);
        m_size += n;
    }
    // A longer text's new characters are set by the caller.
    void resize(qsizetype n)
    {
        if (n > m_capacity)
            Grow(n);
        m_size = n;
    }

private:
    void Grow(qsizetype need)
    {
        const qsizetype capacity = std::max(need, 2 * m_capacity);
        auto heap = std::make_unique_for_overwrite<Char[]>(std::size_t(capacity));
        std::copy_n(m_data, m_size, heap.get());
        m_heap = std::move(heap);
        m_data = m_heap.get();
        m_capacity = capacity;
    }

    static constexpr qsizetype kInline = 64;
    Char m_inline[kInline];
    std::unique_ptr<Char[]> m_heap;
    Char* m_data = m_inline;
    qsizetype m_size = 0;
    qsizetype m_capacity = kInline;
};
using CellTextBuffer = TTextBuffer<QChar>;
using CellUtf8Buffer = TTextBuffer<char>;

// An ASCII character as a character of either buffer.
template <typename Char> constexpr Char TextChar(char16_t c)
{
    return Char(c);
}

// The most bytes of UTF-8 a UTF-16 unit takes (a pair of surrogates takes four).
constexpr qsizetype kUtf8PerUnit = 3;
// The UTF-8 of a text put down at `out`, which has room for kUtf8PerUnit bytes a UTF-16 unit; a
// lone surrogate becomes U+FFFD. Returns the end.
char* PutUtf8(char* out, QStringView text);
// The same put at the end of `out`.
void AppendUtf8(CellUtf8Buffer& out, QStringView text);

} // namespace lanhe
