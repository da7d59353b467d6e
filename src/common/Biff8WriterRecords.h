#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtEndian>
#include <initializer_list>

// The record layer of the workbook the grid exports write (BIFF8): record ids, the limits of a
// record and a string, and the helpers that put values and records into bytes.
namespace lanhe::biff8 {

// Record ids.
constexpr quint16 RecBof = 0x0809;
constexpr quint16 RecEof = 0x000A;
constexpr quint16 RecCodePage = 0x0042;
constexpr quint16 RecWindow1 = 0x003D;
constexpr quint16 RecFont = 0x0031;
constexpr quint16 RecXf = 0x00E0;
constexpr quint16 RecStyle = 0x0293;
constexpr quint16 RecBoundSheet = 0x0085;
constexpr quint16 RecSst = 0x00FC;
constexpr quint16 RecContinue = 0x003C;
constexpr quint16 RecExtSst = 0x00FF;
constexpr quint16 RecDimensions = 0x0200;
constexpr quint16 RecWindow2 = 0x023E;
constexpr quint16 RecLabelSst = 0x00FD;
constexpr quint16 RecNumber = 0x0203;

// The most data one record carries; longer data goes on in CONTINUE records.
constexpr qsizetype MaxRecordData = 8224;
// A string holds at most this many characters.
constexpr int MaxStringChars = 32767;
// Cells use the first cell format after the fifteen style formats.
constexpr quint16 CellXf = 15;
constexpr quint16 Utf16CodePage = 1200;

template <typename T>
void Put(QByteArray& out, T value)
{
    char bytes[sizeof value];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof value);
}

// A record: id, data length, data.
void Record(QByteArray& out, quint16 id, QByteArrayView data);
QByteArray Bytes(std::initializer_list<quint8> bytes);
// Whether every character of the text fits one byte (Latin-1).
bool FitsOneByte(QStringView text);
// The characters of a string: one byte each when they all fit, else UTF-16.
void PutChars(QByteArray& out, QStringView text, bool oneByte);
// A short name (font, sheet): 8-bit count, option byte, characters.
void PutShortString(QByteArray& out, QStringView text);
// BOF of the globals (kind 0x0005) or of a worksheet (0x0010).
void Bof(QByteArray& out, quint16 kind);

} // namespace lanhe::biff8
