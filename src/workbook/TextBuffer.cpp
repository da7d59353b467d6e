#include "workbook/TextBuffer.h"

#include <cstring>

namespace lanhe {

char* PutUtf8(char* p, QStringView text)
{
    // At most three bytes a UTF-16 character: a pair of surrogates takes four.
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = s[i++];
        if (c < 0x80) {
            *p++ = char(c);
            // The plain characters that follow (numbers, codes), four at a time.
            while (n - i >= 4) {
                std::uint64_t x;
                std::memcpy(&x, s + i, sizeof x);
                if (x & 0xFF80FF80FF80FF80ull)
                    break;
                p[0] = char(x);
                p[1] = char(x >> 16);
                p[2] = char(x >> 32);
                p[3] = char(x >> 48);
                p += 4;
                i += 4;
            }
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(s[i])) {
            const char32_t u = QChar::surrogateToUcs4(c, s[i++]);
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else {
            const char16_t u = QChar::isSurrogate(c) ? char16_t(QChar::ReplacementCharacter) : c;
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        }
    }
    return p;
}

void AppendUtf8(CellUtf8Buffer& out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + 3 * text.size());
    out.resize(PutUtf8(out.data() + at, text) - out.data());
}

} // namespace lanhe
