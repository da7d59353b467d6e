#include "settings/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace lanhe {

namespace {

// Unicode -> GBK double-byte code, built once by decoding every double-byte code: exports
// convert every label of a file, and a table lookup is far cheaper than a converter call.
const std::vector<quint16>& gbkTable()
{
    static const std::vector<quint16> table = [] {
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
    }();
    return table;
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
    const auto& table = gbkTable();
    char* w = out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            *w++ = char(u);
        } else if (const quint16 code = table[u]) {
            *w++ = char(code >> 8);
            *w++ = char(code & 0xFF);
        } else {
            // Single-byte oddities and unmapped characters: the converter decides ('?' if none).
            const bool pair = QChar::isHighSurrogate(u) && i + 1 < text.size()
                              && QChar::isLowSurrogate(text[i + 1].unicode());
            QStringEncoder enc("GBK");
            const QByteArray one = enc.encode(text.mid(i, pair ? 2 : 1));
            w = std::copy_n(one.begin(), std::min(one.size(), qsizetype(pair ? 4 : 2)), w);
            if (pair)
                ++i;
        }
    }
    return w;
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
