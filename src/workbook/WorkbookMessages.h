/*
 * Holds the message formats for the workbook reader's errors and notices, and EWorkbookError, the
 * exception type that carries such a message. The formats are Latin-1 C strings whose %1 and %2
 * are filled in with QString::arg.
 */
#pragma once
#include <QString>

#include <exception>

// The workbook reader's messages (English, as the fee office has always seen them) and the one
// error it raises.
namespace lanhe {

inline const char* const MsgCannotOpenFile = "Cannot open file \"%1\". %2";
inline const char* const MsgNotExcelWorkbook = "File is not a Excel Workbook";
inline const char* const MsgBofMissing = "BOF is missing in file";
inline const char* const MsgInvalidBofSize = "Invalid BOF size";
inline const char* const MsgPasswordProtected = "File is password protected";
// ReadAllRecords fills %1 with the record count and appends the inner error's message after the
// carriage return.
inline const char* const MsgReadingRecord = "Error on reading record # %1\r";
inline const char* const MsgListIndex = "List index out of bounds (%1)";
inline const char* const MsgContinueMissing = "CONTINUE record is missing in SST";
inline const char* const MsgUnhandledStringType = "STT: Unhandled string type in Read (%1) # %2";
inline const char* const MsgSstIndex = "SST index out of range (%1:%2)";
inline const char* const MsgHeaderTooLong = "Header is limited to max 255 characthers";
inline const char* const MsgFooterTooLong = "Footer is limited to max 255 characthers";
// Our own texts for damage the old reader never looked for.
inline const char* const MsgCannotReadFile = "Cannot read file \"%1\". %2";
inline const char* const MsgDamagedCompoundFile = "Compound file is damaged: %1";
inline const char* const MsgCannotOpenStream = "Cannot open stream \"%1\": %2";
inline const char* const MsgRecordTooShort = "Record 0x%1 is too short for its data";

class EWorkbookError : public std::exception
{
public:
    // m_message is declared before m_utf8, so it is set first and its UTF-8 copy can be made here.
    // what() then returns bytes owned by the exception itself.
    explicit EWorkbookError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

[[noreturn]] inline void RaiseListIndex(qsizetype index)
{
    // HandleBof raises this for a sheet BOF that has no BoundSheet entry left.
    throw EWorkbookError(QString::fromLatin1(MsgListIndex).arg(index));
}

} // namespace lanhe
