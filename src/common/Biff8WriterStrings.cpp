/*
 * Writes the shared strings as an SST record, followed by CONTINUE records whenever the next piece
 * would pass MaxRecordData. Then comes an EXTSST record that gives, for every bucket-th string,
 * its position in the stream and its offset within its record.
 */
#include "common/Biff8WriterStrings.h"

#include "common/Biff8WriterRecords.h"
#include "common/StringUtil.h"

#include <QString>

namespace lanhe::biff8 {

void TSharedStrings::Write(QByteArray& out) const
{
    const quint32 count = m_texts.Size();
    // For example, 2000 strings give (2000 + 127) / 128 = 16 strings per bucket; with up to 1024
    // strings the bucket stays at 8.
    const quint16 bucket = static_cast<quint16>(std::max<quint32>(8, (count + 127) / 128));
    QByteArray buckets;
    qsizetype recordStart = out.size();
    QByteArray data;
    Put<quint32>(data, m_uses);
    Put<quint32>(data, count);
    quint16 id = RecSst;
    // The first call writes the SST and later calls write CONTINUE records. recordStart moves to
    // where the next record will begin, so bucket positions are counted from the record being
    // filled.
    const auto flush = [&] {
        Record(out, id, data);
        data.clear();
        id = RecContinue;
        recordStart = out.size();
    };
    for (quint32 i = 0; i < count; ++i) {
        QStringView text = m_texts.Text(i);
        text = text.first(WholeCharacterCount(text, MaxStringChars));
        const bool oneByte = FitsOneByte(text);
        QString repaired;
        // Lone pair halves can only occur in UTF-16 text, so one-byte text is never repaired.
        if (!oneByte && HasLonePairHalf(text)) {
            repaired = WithLonePairHalvesReplaced(text);
            text = repaired;
        }
        const int charSize = oneByte ? 1 : 2;
        // The count and option byte stay with the first character (both halves of a pair).
        const qsizetype firstUnits = WholeCharacterCount(text, 1) == 0 ? 2 : 1;
        // The 3 bytes are the 16-bit character count and the option byte.
        if (data.size() + 3 + firstUnits * charSize > MaxRecordData)
            flush();
        if (i % bucket == 0) {
            // The 4 bytes are the record header before the data.
            const qsizetype offset = 4 + data.size();
            Put<quint32>(buckets, static_cast<quint32>(recordStart + offset));
            Put<quint16>(buckets, static_cast<quint16>(offset));
            Put<quint16>(buckets, 0);
        }
        Put<quint16>(data, static_cast<quint16>(text.size()));
        data.append(static_cast<char>(oneByte ? 0 : 1));
        QStringView rest(text);
        while (!rest.isEmpty()) {
            // A character pair stays in one record: readers decode each record's part alone.
            const qsizetype n = WholeCharacterCount(rest, (MaxRecordData - data.size()) / charSize);
            if (n == 0) {
                flush();
                // A CONTINUE record that carries on a string's characters begins with that
                // string's option byte again.
                data.append(static_cast<char>(oneByte ? 0 : 1));
                continue;
            }
            PutChars(data, rest.first(n), oneByte);
            rest = rest.sliced(n);
        }
    }
    flush();
    QByteArray ext;
    Put<quint16>(ext, bucket);
    ext.append(buckets);
    Record(out, RecExtSst, ext);
}

} // namespace lanhe::biff8
