/*
 * Turns the text and error bytes of BIFF records into Qt values and raises the too-short error
 * that TRecord's checked reads rely on.
 */
#include "workbook/BiffRecords.h"

#include "common/Gbk.h"
#include "workbook/WorkbookMessages.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace lanhe {

QString DecodeByteText(QByteArrayView bytes, TExcelVersion version)
{
    return version >= xvExcel97 ? QString::fromLatin1(bytes) : FromGbk(bytes);
}

QString Utf16LeText(QByteArrayView bytes)
{
    // Two bytes per character; an odd last byte is dropped.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.data() + 2 * i));
    return text;
}

std::uint8_t ErrorCodeToIndex(std::uint8_t code)
{
    switch (code) {
    case 0x00: return 1;
    case 0x07: return 2;
    case 0x0F: return 3;
    case 0x17: return 4;
    case 0x1D: return 5;
    case 0x24: return 6;
    case 0x2A: return 7;
    // Any code not in the list maps to 0.
    default: return 0;
    }
}

QString RecordTooShortMessage(std::uint16_t id)
{
    return QString::fromLatin1(MsgRecordTooShort).arg(id, 4, 16, QLatin1Char('0'));
}

void TRecord::RaiseTooShort() const
{
    throw EWorkbookError(RecordTooShortMessage(m_id));
}

TInlineText TRecord::BiffStringText(TExcelVersion version, qsizetype at, qsizetype count) const
{
    // Tested first, so a text of no characters reads no option byte even where the record ends at
    // at.
    if (count == 0)
        return {at, false, false};
    if (Byte(at) == 0)
        return {at + 1, false, true};
    if (version >= xvExcel97)
        return {at + 1, true, true};
    return {at, false, false};
}

QString TRecord::BiffString(TExcelVersion version, qsizetype at, qsizetype count) const
{
    const TInlineText text = BiffStringText(version, at, count);
    // Bytes raises when the record holds fewer than count characters, or twice that many bytes for
    // wide text.
    const QByteArrayView chars = Bytes(text.At, text.Wide ? 2 * count : count);
    return text.Wide ? Utf16LeText(chars) : DecodeByteText(chars, version);
}

} // namespace lanhe
