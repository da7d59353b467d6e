#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringView>
#include <cstring>
#include <memory>

// Excel 2.1 worksheet files: a flat run of little-endian records (opcode, length, data).
namespace lanhe {

enum class XlsRecord : quint16 {
    Integer = 0x0002,
    Number = 0x0003,
    Label = 0x0004,
    Bof = 0x0009,
    Eof = 0x000A,
    Format = 0x001E,
    BuiltinFormatCount = 0x001F,
    Font = 0x0031,
    CodePage = 0x0042,
    Xf = 0x0043,
};

// Code page of the labels: other readers need it to decode the GBK texts.
inline constexpr quint16 XlsGbkCodePage = 936;
// A label's length byte holds at most this many text bytes.
inline constexpr int XlsMaxTextBytes = 255;

// One file being written. The records go to a temporary file beside the target, which replaces
// the target only when the file is closed without error: a failed export leaves no half file.
class TXlsFile
{
public:
    explicit TXlsFile(const QString& fileName);
    TXlsFile(const TXlsFile&) = delete;
    TXlsFile& operator=(const TXlsFile&) = delete;

    bool Failed() const { return !m_error.isEmpty(); }
    QString ErrorString() const { return m_error; }   // for the user; empty while all is well

    // Once failed, bytes go nowhere. Cells are small and many: mostly one copy into the buffer.
    void Append(QByteArrayView bytes)
    {
        if (m_used + bytes.size() > BufferSize)
            Spill(bytes);
        else {
            std::memcpy(m_buffer.get() + m_used, bytes.data(), bytes.size());
            m_used += bytes.size();
        }
    }
    // Room for `size` bytes (at most one buffer) at the end, filled in place by the caller;
    // Advance() then keeps the bytes actually filled.
    char* Room(qsizetype size)
    {
        if (m_used + size > BufferSize)
            Flush();
        return m_buffer.get() + m_used;
    }
    void Advance(qsizetype size) { m_used += size; }
    bool Commit();                                     // false when anything failed

private:
    void Spill(QByteArrayView bytes);
    void WriteOut(QByteArrayView bytes);
    void Flush();
    void Fail(const QString& reason);
    void FailWriting();

    // Large enough that the file sees few writes, small enough to stay in cache.
    static constexpr qsizetype BufferSize = 64 * 1024;

    QSaveFile m_file;
    std::unique_ptr<char[]> m_buffer = std::make_unique_for_overwrite<char[]>(BufferSize);
    qsizetype m_used = 0;
    qint64 m_written = 0;          // bytes handed to the file
    qint64 m_writebackAt = 0;      // up to where the disk was asked to write them
    QString m_error;
};

using XlsHandle = std::unique_ptr<TXlsFile>;

// Creates the file (replacing one of the same name on close), writes BOF (5, 16), the code page,
// the one font, the built-in format count 21, the 21 built-in formats and the one cell format
// (XF 0, which every cell uses), and clears the cell attributes.
// Never null; a file that cannot be created is Failed().
XlsHandle XlsCreateFile(const QString& fileName);
// Writes EOF and puts the file in place; false (and no file) when it could not be written.
bool XlsCloseFile(TXlsFile& handle);

// The three attribute bytes copied into every cell written after they are set.
void XlsSetCellProtection(bool hidden, bool locked);
void XlsSetCellFontFormat(int font, int format);
void XlsSetCellStyle(bool shaded, bool bottom, bool top, bool right, bool left, int alignment);

// Texts are written in GBK; one longer than 255 bytes is cut at a whole character.
void XlsWriteLabel(TXlsFile& handle, quint16 row, quint16 column, QStringView text);
void XlsWriteInteger(TXlsFile& handle, quint16 row, quint16 column, quint16 value);
void XlsWriteNumber(TXlsFile& handle, quint16 row, quint16 column, double value);
void XlsWriteFormat(TXlsFile& handle, QStringView text);
void XlsWriteBuiltinFormatCount(TXlsFile& handle, quint16 count);
void XlsWriteCodePage(TXlsFile& handle, quint16 codePage);
// A font of the height in twips, plain, by its name (GBK).
void XlsWriteFont(TXlsFile& handle, quint16 height, QStringView name);
// A cell format: the font and number format it uses, unlocked, general alignment, no borders.
void XlsWriteXf(TXlsFile& handle, quint8 font, quint8 format);
void XlsWriteBof(TXlsFile& handle, quint16 version, quint16 kind);
void XlsWriteEof(TXlsFile& handle);
void XlsWriteRecordHeader(TXlsFile& handle, XlsRecord opcode, quint16 length);
void XlsWriteWord(TXlsFile& handle, quint16 value);
void XlsWriteByte(TXlsFile& handle, quint8 value);
void XlsWriteChars(TXlsFile& handle, QByteArrayView bytes);
void XlsWriteDouble(TXlsFile& handle, double value);

// The GBK bytes of a label or format text, cut to at most 255 bytes without splitting a character.
QByteArray XlsTextBytes(QStringView text);

} // namespace lanhe
