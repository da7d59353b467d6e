#pragma once
#include "workbook/BiffRecords.h"
#include "workbook/WorkbookStream.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace lanhe {

class TSheet;
class TWorkbook;

// One read of a workbook file, record by record, into the workbook.
class TWorkbookRead
{
public:
    TWorkbookRead(TWorkbook& owner, std::function<void(const QString&)> notice);
    void ReadAllRecords();

private:
    struct TBoundSheet
    {
        QString Name;
        std::uint32_t Offset = 0;
    };
    struct TSharedFormula
    {
        std::uint16_t FirstRow = 0, LastRow = 0;
        std::uint8_t FirstCol = 0, LastCol = 0;
        QByteArray Tokens;
    };

    // Bytes of the header read: 4, or fewer at the end of the stream.
    qint64 ReadHeader(std::uint16_t& id, std::uint16_t& length)
    {
        unsigned char h[4] = {0, 0, 0, 0};
        const qint64 got = m_stream.ReadRecordHeader(h);
        id = qFromLittleEndian<quint16>(h);
        length = qFromLittleEndian<quint16>(h + 2);
        return got;
    }
    // The record's data as far as the stream holds it, in place in the stream.
    TRecord ReadData(std::uint16_t id, std::uint16_t length) { return TRecord(id, m_stream.ReadStreamView(length)); }
    void StepBack(qint64 bytes);
    void ReadLoop();
    void Dispatch(const TRecord& rec);
    void DispatchOther(const TRecord& rec);
    void HandleBof(const TRecord& rec);
    void SkipChart();
    // A LABEL, or a BIFF8 RSTRING: its CONTINUE records go on without option bytes.
    void HandleLabel(const TRecord& rec, bool continuedWithOptionBytes);
    void HandleFormula(const TRecord& rec);
    void HandleFormula2(const TRecord& rec);
    void StoreFormulaOtherResult(std::uint8_t type, std::uint8_t resultByte2, int col, int row,
                                 const QByteArray& tokens, std::int32_t xf);
    void ReadSharedFormula(const TRecord& rec);
    void HandleHeaderFooter(const TRecord& rec, const char* message);
    // The characters of a text carried inline: in the record, or, where it ends before them,
    // going on in CONTINUE records piece by piece (then kept in m_continued). `wide`: UTF-16.
    QByteArrayView InlineChars(const TRecord& rec, TInlineText text, qsizetype count, bool& wide);
    void SetTextCell(int col, int row, const TRecord& rec, TInlineText text, qsizetype count, std::int32_t xf);
    // The text of a STRING record: with or without its option byte (see m_bytesOnly).
    QString StringRecordText(const TRecord& rec, qsizetype at, qsizetype count);
    TSheet& Sheet();

    TWorkbook& m_owner;
    std::function<void(const QString&)> m_notice;
    TWorkbookStream m_stream;
    TExcelVersion m_version = xvNone;
    int m_sheetIndex = -1;
    TSheet* m_sheet = nullptr; // the sheet at m_sheetIndex once looked up
    std::vector<TBoundSheet> m_boundSheets;
    int m_boundPos = -1;
    bool m_insideWorksheet = false;
    std::vector<TSharedFormula> m_sharedFormulas;
    int m_recordCount = 0;
    bool m_bytesOnly = false; // a BIFF5 CODEPAGE says UTF-16: texts have no option byte
    QByteArray m_continued;   // a text read across CONTINUE records
    bool m_done = false;
};

} // namespace lanhe
