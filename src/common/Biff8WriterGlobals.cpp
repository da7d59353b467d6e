#include "common/Biff8WriterGlobals.h"

#include "common/Biff8WriterRecords.h"
#include "common/Biff8WriterStrings.h"

#include <QtEndian>

namespace lanhe::biff8 {

// The sheet's position is patched in once the globals' size is known.
QByteArray Globals(const TSharedStrings& strings)
{
    QByteArray out;
    Bof(out, 0x0005);
    QByteArray codePage;
    Put<quint16>(codePage, Utf16CodePage);
    Record(out, RecCodePage, codePage);
    Record(out, RecWindow1, Bytes({0, 0, 0, 0, 0xBC, 0x25, 0x72, 0x15, 0x38, 0, 0, 0, 0, 0, 1, 0, 0x58, 0x02}));
    // Readers skip font 4, so five are written; a Chinese face for the Chinese texts.
    QByteArray font;
    Put<quint16>(font, 220);          // 11 points
    Put<quint16>(font, 0);
    Put<quint16>(font, 0x7FFF);       // window text colour
    Put<quint16>(font, 400);          // normal weight
    Put<quint16>(font, 0);
    font.append(Bytes({0, 0, 0x86, 0}));   // no underline, any family, GB2312 character set
    PutShortString(font, u"宋体");
    for (int i = 0; i < 5; ++i)
        Record(out, RecFont, font);
    const QByteArray styleXf = Bytes({0, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0, 0xF4, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20});
    for (int i = 0; i < CellXf; ++i)
        Record(out, RecXf, styleXf);
    Record(out, RecXf, Bytes({0, 0, 0, 0, 0x01, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20}));
    Record(out, RecStyle, Bytes({0x00, 0x80, 0x00, 0xFF}));   // "Normal" on the first format
    QByteArray sheet;
    Put<quint32>(sheet, 0);
    Put<quint16>(sheet, 0);           // visible worksheet
    PutShortString(sheet, u"Sheet1");
    const qsizetype sheetPositionAt = out.size() + 4;
    Record(out, RecBoundSheet, sheet);
    strings.Write(out);
    Record(out, RecEof, {});
    qToLittleEndian(static_cast<quint32>(out.size()), out.data() + sheetPositionAt);
    return out;
}

} // namespace lanhe::biff8
