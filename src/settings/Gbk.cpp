#include "settings/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace lanhe {

namespace {

// Unicode -> GBK double-byte code, built once by decoding every double-byte code: exports
// convert every label of a file, and a table lookup is far cheaper than a converter call.
// Not inlined: the building stays out of the encoding loop.
Q_NEVER_INLINE std::vector<quint16> buildGbkTable()
{
    std::vector<quint16> t(0x10000, 0);
    QByteArray all;
    std::vector<quint16> codes;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            all.append(char(lead));
            all.append(char(trail));
            codes.push_back(quint16(lead << 8 | trail));
        }
    QStringDecoder dec("GBK");
    const QString text = dec.decode(all);
    if (text.size() != qsizetype(codes.size()))
        return t; // an unexpected converter: every character takes the slow path
    for (size_t i = 0; i < codes.size(); ++i) {
        const char16_t u = text.at(qsizetype(i)).unicode();
        if (u != 0xFFFD && !QChar::isSurrogate(u) && t[u] == 0)
            t[u] = codes[i];
    }
    return t;
}

const std::vector<quint16>& gbkTable()
{
    static const std::vector<quint16> table = buildGbkTable();
    return table;
}

// Single-byte oddities and characters GBK lacks: the converter decides ('?' if none). Rare, and
// kept apart so that the common path stays small.
Q_NEVER_INLINE char* WriteByConverter(QStringView chars, char* out)
{
    QStringEncoder enc("GBK");
    const QByteArray bytes = enc.encode(chars);
    return std::copy_n(bytes.begin(), std::min(bytes.size(), 2 * chars.size()), out);
}

} // namespace

QByteArray ToGbk(QStringView text)
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    out.truncate(WriteGbk(text, out.data()) - out.data());
    return out;
}

char* WriteGbk(QStringView text, char* out)
{
    // Plain locals: stores through out may not alias them, so the loop keeps them in registers.
    const quint16* const codes = gbkTable().data();
    const char16_t* const end = text.utf16() + text.size();
    for (const char16_t* p = text.utf16(); p != end; ++p) {
        const char16_t u = *p;
        if (u < 0x80) {
            *out++ = char(u);
        } else if (const quint16 code = codes[u]) {
            *out++ = char(code >> 8);
            *out++ = char(code & 0xFF);
        } else {
            const bool pair = QChar::isHighSurrogate(u) && p + 1 != end && QChar::isLowSurrogate(p[1]);
            if (QChar::isSurrogate(u) && !pair) {
                // Half a character pair (damaged text) is a character GBK lacks; the converter
                // would swallow a first half without a trace.
                *out++ = '?';
                continue;
            }
            out = WriteByConverter(QStringView(p, pair ? 2 : 1), out);
            if (pair)
                ++p;
        }
    }
    return out;
}

QString FromGbk(QByteArrayView bytes)
{
    QStringDecoder dec("GBK");
    return dec.decode(bytes);
}

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int len;
        char32_t cp;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

} // namespace lanhe
