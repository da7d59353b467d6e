#pragma once
#include <QString>

#include <algorithm>
#include <memory>
#include <string>

// Decimal digits of a number, shared by the general form, fixed notation and the exponent
// form of number formats, so all of them round the same way.
namespace lanhe {

// |value| = 0.digits x 10^pointPos; no trailing zeros, so zero has no digits.
struct DecimalDigits
{
    std::string digits;
    int pointPos = 0;
    bool negative = false;
};

// The digits of a finite value, rounded half away from zero to 15 significant digits.
DecimalDigits SignificantDigits(double value);

// Keeps the first `keep` digits, rounding half away from zero (a carry may add a digit in
// front); a negative `keep` leaves no digits.
void RoundDigits(DecimalDigits& d, int keep);

// The text of one cell while it is put together; the usual lengths stay in the object itself.
// Every step is inline: a sheet's cell texts take a million of them.
class CellTextBuffer
{
public:
    CellTextBuffer() = default;
    CellTextBuffer(const CellTextBuffer&) = delete;
    CellTextBuffer& operator=(const CellTextBuffer&) = delete;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QChar* data() { return m_data; }
    const QChar* data() const { return m_data; }
    const QChar* constData() const { return m_data; }
    const QChar* cbegin() const { return m_data; }
    const QChar* cend() const { return m_data + m_size; }
    QChar* begin() { return m_data; }
    QChar* end() { return m_data + m_size; }
    const QChar* begin() const { return m_data; }
    const QChar* end() const { return m_data + m_size; }
    QChar& operator[](qsizetype i) { return m_data[i]; }
    const QChar& operator[](qsizetype i) const { return m_data[i]; }

    void clear() { m_size = 0; }
    void append(QChar c)
    {
        if (m_size == m_capacity)
            Grow(m_size + 1);
        m_data[m_size++] = c;
    }
    void append(const QChar* chars, qsizetype n)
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
        auto heap = std::make_unique_for_overwrite<QChar[]>(std::size_t(capacity));
        std::copy_n(m_data, m_size, heap.get());
        m_heap = std::move(heap);
        m_data = m_heap.get();
        m_capacity = capacity;
    }

    static constexpr qsizetype kInline = 64;
    QChar m_inline[kInline];
    std::unique_ptr<QChar[]> m_heap;
    QChar* m_data = m_inline;
    qsizetype m_size = 0;
    qsizetype m_capacity = kInline;
};

// Fixed notation of the digits, rounded to `decimals` places.
void AppendFixedDigits(CellTextBuffer& out, DecimalDigits d, int decimals, bool thousands);

// An integer with at least `minDigits` digits (zeros in front).
QString DigitText(long long value, int minDigits);
void AppendDigitText(CellTextBuffer& out, long long value, int minDigits);

} // namespace lanhe
