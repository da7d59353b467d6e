#pragma once
#include <QString>
#include <QStringView>
#include <QVarLengthArray>


namespace lanhe {

// The text of one cell while it is put together, in UTF-16 (QChar) or in UTF-8 (char); the
// usual lengths stay in the object itself.
template <typename Char> using TTextBuffer = QVarLengthArray<Char, 64>;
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
