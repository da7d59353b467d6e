/*
 * Builds BIFF8 records in a byte array. Each record is a little-endian 16-bit id and 16-bit data
 * length followed by the data. Strings are written one byte per character when every character is
 * below 0x100, otherwise as UTF-16.
 */
#include "common/Biff8WriterRecords.h"

#include <algorithm>

namespace lanhe::biff8 {

void Record(QByteArray& out, quint16 id, QByteArrayView data)
{
    Put<quint16>(out, id);
    // The length field is 16 bits, so data longer than MaxRecordData is split into CONTINUE
    // records by the caller, as the shared-string writer does.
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

void PutChars(QByteArray& out, QStringView text, bool oneByte)
{
    const qsizetype start = out.size();
    // The array is grown once to its final size and then filled in place; for example, three
    // characters take 3 bytes as one-byte text and 6 bytes as UTF-16.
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

void PutShortString(QByteArray& out, QStringView text)
{
    const bool oneByte = FitsOneByte(text);
    out.append(static_cast<char>(text.size()));
    // The option byte must match the width PutChars is given: 0 for one byte per character, 1 for
    // UTF-16.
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

} // namespace lanhe::biff8
