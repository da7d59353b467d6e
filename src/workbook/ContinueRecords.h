#pragma once
#include "workbook/WorkbookStream.h"

#include <QByteArray>
#include <QString>

#include <algorithm>

namespace lanhe {

// Reads data that goes on from one record into the CONTINUE records after it, knowing how much
// of the current record is left; where a CONTINUE record is missing it raises `missing`.
class TContinueReader
{
public:
    // `left`: bytes of the current record from the stream's position on.
    TContinueReader(TWorkbookStream& stream, QString missing, qint64 left = 0)
        : m_stream(stream), m_missing(std::move(missing)), m_left(left)
    {
    }

    // The next record: the first one read may be of any kind, every later one must be CONTINUE.
    void NextRecord(bool first);
    qint64 Left() const { return m_left; }
    // Bytes that may cross into CONTINUE records without an option byte (counts, runs, phonetics).
    void Raw(char* out, qint64 count);
    template <typename T> T Number()
    {
        char bytes[sizeof(T)];
        Raw(bytes, sizeof(T));
        return qFromLittleEndian<T>(bytes);
    }
    void Skip(qint64 count);
    // Bytes of the current record only, in place in the stream.
    QByteArrayView Piece(qint64 count)
    {
        const QByteArrayView view = m_stream.ReadStreamView(count);
        if (view.size() != count)
            Missing();
        m_left -= count;
        return view;
    }
    // `count` characters of a text, UTF-16 (`wide`) or 8-bit to begin with, appended to `chars`.
    // Where the record ends first, the next CONTINUE record goes on with an option byte giving
    // its width (1: UTF-16). A text with any UTF-16 piece is UTF-16 throughout, its 8-bit pieces
    // widened. Returns whether it is UTF-16.
    bool Chars(qint64 count, bool wide, QByteArray& chars);

private:
    [[noreturn]] void Missing() const;

    TWorkbookStream& m_stream;
    QString m_missing;
    qint64 m_left;
};

} // namespace lanhe
