#include "common/XlsWriter.h"

#include "common/Gbk.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace lanhe {
namespace {

// Byte for byte as the old files carry them, slashes included.
constexpr std::array<const char*, 21> BuiltinFormats = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    R"(/"$/"#,##0_);//(/"$/"#,##0//))",
    R"(/"$/"#,##0_);[Red]//(/"$/"#,##0//))",
    R"(/"$/"#,##0.00_);//(/"$/"#,##0.00//))",
    R"(/"$/"#,##0.00_);[Red]//(/"$/"#,##0.00//))",
    "0%",
    "0.00%",
    "0.00E+00",
    "m/d/yy",
    "d//-mmm//-yy",
    "d//-mmm",
    "mmm//-yy",
    "h:mm// AM/PM",
    "h:mm:ss// AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yy// h:mm",
};

// Shared by every open file, as the cells of one export all look the same.
std::array<quint8, 3> CellAttributes = {0, 0, 0};

// A cell record's fixed part (header, row, column, attributes), written in place: a sheet has
// hundreds of thousands of cells.
constexpr qsizetype CellHeaderSize = 11;

void FillCellHeader(char* at, XlsRecord opcode, qsizetype dataLength, quint16 row, quint16 column)
{
    qToLittleEndian(static_cast<quint16>(opcode), at);
    qToLittleEndian(static_cast<quint16>(CellHeaderSize - 4 + dataLength), at + 2);
    qToLittleEndian(row, at + 4);
    qToLittleEndian(column, at + 6);
    std::memcpy(at + 8, CellAttributes.data(), 3);
}

template <typename T>
void WriteValueCell(TXlsFile& handle, XlsRecord opcode, quint16 row, quint16 column, T value)
{
    char* at = handle.Room(CellHeaderSize + sizeof value);
    FillCellHeader(at, opcode, sizeof value, row, column);
    qToLittleEndian(value, at + CellHeaderSize);
    handle.Advance(CellHeaderSize + sizeof value);
}

// Length of the longest prefix of at most `limit` GBK bytes that ends on a whole character:
// 0x81..0xFE opens a two-byte character, every other byte stands alone.
qsizetype WholeCharPrefix(QByteArrayView gbk, qsizetype limit)
{
    if (gbk.size() <= limit)
        return gbk.size();
    qsizetype i = 0;
    while (i < gbk.size()) {
        const auto b = static_cast<unsigned char>(gbk[i]);
        const qsizetype len = (b >= 0x81 && b <= 0xFE) ? 2 : 1;
        if (i + len > limit)
            break;
        i += len;
    }
    return i;
}

void WriteCountedText(TXlsFile& handle, QByteArrayView bytes)
{
    XlsWriteByte(handle, static_cast<quint8>(bytes.size()));
    XlsWriteChars(handle, bytes);
}

} // namespace

TXlsFile::TXlsFile(const QString& fileName)
    : m_file(fileName)
{
    // Unbuffered: the records are gathered here already.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Fail(QStringLiteral("无法创建文件 %1：%2").arg(fileName, m_file.errorString()));
}

void TXlsFile::Fail(const QString& reason)
{
    if (!Failed())
        m_error = reason;
    m_used = 0;
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void TXlsFile::FailWriting()
{
    Fail(QStringLiteral("无法写入文件 %1：%2").arg(m_file.fileName(), m_file.errorString()));
}

void TXlsFile::WriteOut(QByteArrayView bytes)
{
    if (Failed() || bytes.isEmpty())
        return;
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size()) {
        FailWriting();
        return;
    }
    m_written += bytes.size();
#ifdef Q_OS_LINUX
    // The disk starts on what is written while the rest is still being made, so the sync before
    // the file is put in place has little left to wait for. Nothing happens on a memory file system.
    constexpr qint64 WritebackStep = 1 << 20;
    if (m_written - m_writebackAt >= WritebackStep) {
        ::sync_file_range(m_file.handle(), m_writebackAt, m_written - m_writebackAt, SYNC_FILE_RANGE_WRITE);
        m_writebackAt = m_written;
    }
#endif
}

void TXlsFile::Spill(QByteArrayView bytes)
{
    Flush();
    if (bytes.size() > BufferSize)
        WriteOut(bytes);
    else {
        std::memcpy(m_buffer.get(), bytes.data(), bytes.size());
        m_used = bytes.size();
    }
}

void TXlsFile::Flush()
{
    WriteOut(QByteArrayView(m_buffer.get(), m_used));
    m_used = 0;
}

bool TXlsFile::Commit()
{
    Flush();
    if (Failed())
        return false;
    if (!m_file.commit()) {
        FailWriting();
        return false;
    }
    return true;
}

XlsHandle XlsCreateFile(const QString& fileName)
{
    auto handle = std::make_unique<TXlsFile>(fileName);
    XlsWriteBof(*handle, 5, 0x0010);
    XlsWriteCodePage(*handle, XlsGbkCodePage);
    // Some readers show no text of a cell whose format and font the file lacks: the cells' XF 0
    // and its font are written.
    XlsWriteFont(*handle, 200, u"宋体");
    CellAttributes = {0, 0, 0};
    XlsWriteBuiltinFormatCount(*handle, static_cast<quint16>(BuiltinFormats.size()));
    for (const char* format : BuiltinFormats)
        XlsWriteFormat(*handle, QString::fromLatin1(format));
    XlsWriteXf(*handle, 0, 0);
    return handle;
}

bool XlsCloseFile(TXlsFile& handle)
{
    XlsWriteEof(handle);
    return handle.Commit();
}

void XlsSetCellProtection(bool hidden, bool locked)
{
    CellAttributes[0] = (hidden ? 0x80 : 0) | (locked ? 0x40 : 0);
}

void XlsSetCellFontFormat(int font, int format)
{
    CellAttributes[1] = static_cast<quint8>(font * 64 + format);
}

void XlsSetCellStyle(bool shaded, bool bottom, bool top, bool right, bool left, int alignment)
{
    CellAttributes[2] = static_cast<quint8>(alignment + (shaded ? 0x80 : 0) + (bottom ? 0x40 : 0)
                                            + (top ? 0x20 : 0) + (right ? 0x10 : 0) + (left ? 0x08 : 0));
}

QByteArray XlsTextBytes(QStringView text)
{
    const QByteArray gbk = ToGbk(text);
    return gbk.first(WholeCharPrefix(gbk, XlsMaxTextBytes));
}

void XlsWriteLabel(TXlsFile& handle, quint16 row, quint16 column, QStringView text)
{
    // Every character takes at least one byte, so the characters past these are cut anyway.
    const QStringView head = text.first(std::min(text.size(), qsizetype(XlsMaxTextBytes + 1)));
    char* at = handle.Room(CellHeaderSize + 1 + 2 * head.size());
    char* const textAt = at + CellHeaderSize + 1;
    const qsizetype kept = WholeCharPrefix(QByteArrayView(textAt, WriteGbk(head, textAt)), XlsMaxTextBytes);
    FillCellHeader(at, XlsRecord::Label, 1 + kept, row, column);
    at[CellHeaderSize] = static_cast<char>(kept);
    handle.Advance(CellHeaderSize + 1 + kept);
}

void XlsWriteInteger(TXlsFile& handle, quint16 row, quint16 column, quint16 value)
{
    WriteValueCell(handle, XlsRecord::Integer, row, column, value);
}

void XlsWriteNumber(TXlsFile& handle, quint16 row, quint16 column, double value)
{
    WriteValueCell(handle, XlsRecord::Number, row, column, std::bit_cast<quint64>(value));
}

void XlsWriteFormat(TXlsFile& handle, QStringView text)
{
    const QByteArray bytes = XlsTextBytes(text);
    XlsWriteRecordHeader(handle, XlsRecord::Format, static_cast<quint16>(bytes.size() + 1));
    WriteCountedText(handle, bytes);
}

void XlsWriteBuiltinFormatCount(TXlsFile& handle, quint16 count)
{
    XlsWriteRecordHeader(handle, XlsRecord::BuiltinFormatCount, 2);
    XlsWriteWord(handle, count);
}

void XlsWriteCodePage(TXlsFile& handle, quint16 codePage)
{
    XlsWriteRecordHeader(handle, XlsRecord::CodePage, 2);
    XlsWriteWord(handle, codePage);
}

void XlsWriteFont(TXlsFile& handle, quint16 height, QStringView name)
{
    const QByteArray bytes = XlsTextBytes(name);
    XlsWriteRecordHeader(handle, XlsRecord::Font, static_cast<quint16>(4 + 1 + bytes.size()));
    XlsWriteWord(handle, height);
    XlsWriteWord(handle, 0);   // not bold, italic, underlined or struck out
    WriteCountedText(handle, bytes);
}

void XlsWriteXf(TXlsFile& handle, quint8 font, quint8 format)
{
    XlsWriteRecordHeader(handle, XlsRecord::Xf, 4);
    XlsWriteByte(handle, font);
    XlsWriteByte(handle, 0);
    XlsWriteByte(handle, format & 0x3F);   // neither locked nor hidden
    XlsWriteByte(handle, 0);               // general alignment, no borders, no shading
}

void XlsWriteBof(TXlsFile& handle, quint16 version, quint16 kind)
{
    XlsWriteRecordHeader(handle, XlsRecord::Bof, 4);
    XlsWriteWord(handle, version);
    XlsWriteWord(handle, kind);
}

void XlsWriteEof(TXlsFile& handle)
{
    XlsWriteRecordHeader(handle, XlsRecord::Eof, 0);
}

void XlsWriteRecordHeader(TXlsFile& handle, XlsRecord opcode, quint16 length)
{
    XlsWriteWord(handle, static_cast<quint16>(opcode));
    XlsWriteWord(handle, length);
}

void XlsWriteWord(TXlsFile& handle, quint16 value)
{
    const quint16 le = qToLittleEndian(value);
    handle.Append(QByteArrayView(reinterpret_cast<const char*>(&le), 2));
}

void XlsWriteByte(TXlsFile& handle, quint8 value)
{
    handle.Append(QByteArrayView(reinterpret_cast<const char*>(&value), 1));
}

void XlsWriteChars(TXlsFile& handle, QByteArrayView bytes)
{
    handle.Append(bytes);
}

void XlsWriteDouble(TXlsFile& handle, double value)
{
    const quint64 le = qToLittleEndian(std::bit_cast<quint64>(value));
    handle.Append(QByteArrayView(reinterpret_cast<const char*>(&le), 8));
}

} // namespace lanhe
