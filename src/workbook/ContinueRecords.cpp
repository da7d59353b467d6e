#include "workbook/ContinueRecords.h"

#include "workbook/WorkbookMessages.h"

#include <QtEndian>

namespace lanhe {

namespace {

// Appends 8-bit characters widened to UTF-16 units of the same value.
void AppendWidened(QByteArray& out, QByteArrayView bytes)
{
    const qsizetype at = out.size();
    out.resize(at + bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out[at + 2 * i] = bytes[i];
        out[at + 2 * i + 1] = '\0';
    }
}

} // namespace

void TContinueReader::Missing() const
{
    throw EWorkbookError(m_missing);
}

void TContinueReader::NextRecord(bool first)
{
    unsigned char h[4];
    // What the records before held has been taken.
    m_stream.MarkRecord();
    if (m_stream.ReadRecordHeader(h) != 4 || (!first && qFromLittleEndian<quint16>(h) != biff::Continue))
        Missing();
    m_left = qFromLittleEndian<quint16>(h + 2);
}

void TContinueReader::Raw(char* out, qint64 count)
{
    while (count > 0) {
        if (m_left == 0)
            NextRecord(false);
        const qint64 take = std::min(count, m_left);
        const QByteArrayView piece = Piece(take);
        std::copy(piece.begin(), piece.end(), out);
        out += take;
        count -= take;
    }
}

void TContinueReader::Skip(qint64 count)
{
    while (count > 0) {
        if (m_left == 0)
            NextRecord(false);
        const qint64 take = std::min(count, m_left);
        Piece(take);
        count -= take;
    }
}

bool TContinueReader::Chars(qint64 count, bool wide, QByteArray& chars)
{
    const qsizetype start = chars.size();
    bool anyWide = false;
    chars.reserve(start + (wide ? 2 * count : count));
    while (true) {
        const qint64 fits = wide ? m_left / 2 : m_left;
        const qint64 take = std::min(count, fits);
        const QByteArrayView piece = Piece(wide ? 2 * take : take);
        if (wide && !anyWide) {
            anyWide = true;
            if (chars.size() > start) {
                // The 8-bit characters so far become UTF-16 units of the same value.
                const QByteArray narrow = chars.sliced(start);
                chars.truncate(start);
                chars.reserve(start + 2 * (narrow.size() + count));
                AppendWidened(chars, narrow);
            }
        }
        if (wide || !anyWide)
            chars.append(piece);
        else
            AppendWidened(chars, piece);
        count -= take;
        if (count == 0)
            return anyWide;
        // A UTF-16 piece never ends inside a character; a stray byte of a damaged file is dropped.
        Piece(m_left);
        NextRecord(false);
        wide = static_cast<std::uint8_t>(Piece(1)[0]) == 1;
    }
}

} // namespace lanhe
