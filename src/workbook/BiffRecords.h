#pragma once
#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

namespace lanhe {

// The workbook version found when the file is opened; it steers how every record is decoded.
enum TExcelVersion : std::uint8_t {
    xvNone = 0,
    xvExcelUnknown = 1,
    xvExcel21 = 2,
    xvExcel30 = 3,
    xvExcel40 = 4,
    xvExcel50 = 5,
    xvExcel97 = 6,
};

// Record ids the reader acts on.
namespace biff {
enum : std::uint16_t {
    Blank2 = 0x0001,
    Integer2 = 0x0002,
    Number2 = 0x0003,
    Label2 = 0x0004,
    Formula2 = 0x0006,
    String2 = 0x0007,
    Eof = 0x000A,
    Header = 0x0014,
    Footer = 0x0015,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Continue = 0x003C,
    CodePage = 0x0042,
    Rk2 = 0x007E,
    BoundSheet = 0x0085,
    ShrFmla2 = 0x00BC,
    MulRk = 0x00BD,
    MulBlank = 0x00BE,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Rstring = 0x00D6,
    Xf8 = 0x00E0,
    Dimensions2 = 0x0000,
    Dimensions = 0x0200,
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    Formula3 = 0x0206,
    String = 0x0207,
    Row = 0x0208,
    Array = 0x0221,
    Xf3 = 0x0243,
    Rk = 0x027E,
    Formula4 = 0x0406,
    Format = 0x041E,
    Xf4 = 0x0443,
    ShrFmla = 0x04BC,
};
enum : std::uint16_t { BofWorksheet = 0x0010, BofChart = 0x0020 };
} // namespace biff

// The 8-bit text of a record: BIFF8 keeps Latin-1 in its compressed strings, older versions
// the GBK code page of the Chinese installation that wrote them.
QString DecodeByteText(QByteArrayView bytes, TExcelVersion version);

inline double DecodeRK(std::uint32_t rk)
{
    // Bits 2-31: a signed whole number (bit 1 set) or the high half of a double; bit 0: / 100.
    const double value = (rk & 2) ? static_cast<double>(static_cast<std::int32_t>(rk) >> 2)
                                  : std::bit_cast<double>(std::uint64_t(rk & 0xFFFFFFFCu) << 32);
    return (rk & 1) ? value / 100 : value;
}
// The RK value that stands for exactly this number, where there is one: most amounts of a
// payment file are whole numbers or doubles whose low bits are zeros.
inline std::optional<std::uint32_t> ExactRK(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if ((bits & 0x3FFFFFFFFull) == 0)
        return std::uint32_t(bits >> 32);
    if (std::trunc(value) == value && value >= -536870912.0 && value < 536870912.0)
        return (std::uint32_t(std::int32_t(value)) << 2) | 2u;
    return std::nullopt;
}
// Index into ErrorValueTexts for a BIFF error code.
std::uint8_t ErrorCodeToIndex(std::uint8_t code);

// Where the characters of a text carried inline in a record start and how they are stored.
struct TInlineText
{
    qsizetype At = 0;
    bool Wide = false;        // UTF-16
    // A BIFF8 text: each CONTINUE record going on with it starts with an option byte. Without
    // them the text's bytes simply go on in the next record.
    bool OptionBytes = false;
};

QString RecordTooShortMessage(std::uint16_t id);

// Checked access to one record's data: every read outside the bytes the record holds raises.
class TRecord
{
public:
    TRecord(std::uint16_t id, QByteArrayView data) : m_id(id), m_data(data) {}
    std::uint16_t Id() const { return m_id; }
    qsizetype Size() const { return m_data.size(); }
    QByteArrayView Data() const { return m_data; }
    // Inline: a sheet's cells take several of these reads each.
    std::uint8_t Byte(qsizetype at) const
    {
        Need(at, 1);
        return static_cast<std::uint8_t>(m_data[at]);
    }
    std::uint16_t Word(qsizetype at) const
    {
        Need(at, 2);
        return qFromLittleEndian<quint16>(m_data.data() + at);
    }
    std::uint32_t Dword(qsizetype at) const
    {
        Need(at, 4);
        return qFromLittleEndian<quint32>(m_data.data() + at);
    }
    double Double(qsizetype at) const
    {
        Need(at, 8);
        return std::bit_cast<double>(qFromLittleEndian<quint64>(m_data.data() + at));
    }
    QByteArrayView Bytes(qsizetype at, qsizetype count) const
    {
        Need(at, count);
        return m_data.sliced(at, count);
    }
    // A string with the BIFF8 option byte (version 6) or plain bytes (older versions). A string
    // of no characters needs no option byte: writers end its record after the count.
    QString BiffString(TExcelVersion version, qsizetype at, qsizetype count) const;
    TInlineText BiffStringText(TExcelVersion version, qsizetype at, qsizetype count) const;

private:
    void Need(qsizetype at, qsizetype count) const
    {
        if (at < 0 || count < 0 || at > m_data.size() || count > m_data.size() - at)
            RaiseTooShort();
    }
    [[noreturn]] void RaiseTooShort() const;
    std::uint16_t m_id;
    QByteArrayView m_data;
};

QString Utf16LeText(QByteArrayView bytes);

} // namespace lanhe
