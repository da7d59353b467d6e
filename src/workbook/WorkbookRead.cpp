/*
 * Reads the BIFF records of a workbook stream into the owning TWorkbook. ReadAllRecords resets the
 * reader, opens the stream, checks the first BOF and runs ReadLoop. ReadLoop hands cell records to
 * Dispatch and the rest to DispatchOther, and cells go to the current sheet that Sheet() looks up
 * lazily. Each sheet BOF moves on in the BoundSheet list to name the next sheet, and an EOF after
 * the last one ends the read. Records that depend on a follower (SHRFMLA, ARRAY, STRING, CONTINUE)
 * are read by peeking at the next header and stepping back when the follower is something else.
 */
#include "workbook/WorkbookRead.h"

#include "workbook/ContinueRecords.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"

#include <QtEndian>

#include <algorithm>
#include <optional>

namespace lanhe {

namespace {

constexpr std::uint16_t MaxFirstBofSize = 256;
constexpr int MaxHeaderFooterChars = 255;

bool IsBof(std::uint16_t id)
{
    // Only the low byte is compared, so BOF ids that differ in their high byte, such as 0x0209 and
    // 0x0809, all count.
    return (id & 0xFF) == 0x09;
}

bool IsSharedFormula(std::uint16_t id)
{
    return id == biff::ShrFmla2 || id == biff::ShrFmla;
}

} // namespace

TWorkbookRead::TWorkbookRead(TWorkbook& owner, std::function<void(const QString&)> notice)
    : m_owner(owner), m_notice(std::move(notice))
{
}

void TWorkbookRead::StepBack(qint64 bytes)
{
    m_stream.SeekData(-bytes, 1);
}

TSheet& TWorkbookRead::Sheet()
{
    // The sheet of the cells of the current substream, looked up once per sheet; outside a
    // sheet the look-up raises the index error.
    if (!m_sheet)
        m_sheet = &m_owner.Sheets().SheetByIndex(m_sheetIndex);
    return *m_sheet;
}

void TWorkbookRead::ReadAllRecords()
{
    m_sheetIndex = -1;
    m_sheet = nullptr;
    m_bytesOnly = false;
    m_boundSheets.clear();
    m_boundPos = -1;
    m_insideWorksheet = false;
    m_sharedFormulas.clear();
    m_recordCount = 0;
    m_done = false;

    // The destructor closes the stream and drops the shared formulas on every exit, including the
    // BOF errors raised before the try below.
    struct TCloser
    {
        TWorkbookRead& r;
        ~TCloser()
        {
            r.m_stream.CloseWorkbookFile();
            r.m_sharedFormulas.clear();
        }
    } closer{*this};

    m_version = m_stream.OpenWorkbookFile(m_owner.Filename());
    m_owner.SetVersion(m_version);

    std::uint16_t id = 0, length = 0;
    ReadHeader(id, length);
    if (!IsBof(id))
        throw EWorkbookError(QString::fromLatin1(MsgBofMissing));
    if (length > MaxFirstBofSize)
        throw EWorkbookError(QString::fromLatin1(MsgInvalidBofSize));
    // The first BOF is kept only for its subtype at offset 2 and, in BIFF8, its flags. A worksheet
    // subtype makes sheet 0 current at once, because no later BOF introduces that sheet.
    const TRecord bof = ReadData(id, length);
    // BIFF2 to BIFF4 files start with the worksheet itself.
    if (bof.Size() >= 4 && bof.Word(2) == biff::BofWorksheet)
        m_sheetIndex = 0;
    // Bit 0x10 of the dword at offset 8 is read only for versions from xvExcel97 whose BOF has 12
    // bytes or more; otherwise IsMac is false.
    m_owner.IsMac = m_version >= xvExcel97 && bof.Size() >= 12 && (bof.Dword(8) & 0x10);

    std::optional<QString> error;
    try {
        ReadLoop();
    } catch (const EWorkbookError& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // The sheets are complete, also those of a failed read, whose cells stay.
    TSheets& sheets = m_owner.Sheets();
    for (int i = 0; i < sheets.Count(); ++i)
        sheets.SheetByIndex(i).CompleteCells();
    if (error)
        throw EWorkbookError(QString::fromLatin1(MsgReadingRecord).arg(m_recordCount) + *error);
}

void TWorkbookRead::ReadLoop()
{
    const auto most = std::uint16_t(m_owner.MaxRecordLength());
    std::uint16_t id = 0, length = 0;
    QByteArrayView data;
    while (!m_done) {
        m_stream.MarkRecord();
        // Most records lie whole in the window read: taken at once.
        if (!m_stream.ReadWholeRecord(id, data, most)) {
            // A header shorter than 4 bytes means the stream has ended, so the loop stops even
            // without an EOF record.
            if (ReadHeader(id, length) != 4)
                break;
            if (length > most) {
                ++m_recordCount;
                m_stream.SeekData(length, 1);
                continue;
            }
            data = m_stream.ReadStreamView(length);
        }
        ++m_recordCount;
        Dispatch(TRecord(id, data));
    }
}

void TWorkbookRead::Dispatch(const TRecord& rec)
{
    // The records of cells, by far the most, here; the others apart.
    switch (rec.Id()) {
    // Cell records keep the row at offset 0, the column at 2 and the XF index at 4; the setters
    // take the column first.
    case biff::Blank:
        Sheet().SetBlankCell(rec.Word(2), rec.Word(0), rec.Word(4));
        return;
    case biff::MulBlank: {
        TSheet& sheet = Sheet();
        const int row = rec.Word(0);
        const int first = rec.Word(2);
        // After the row and first column come one XF word per cell and two more bytes that are not
        // read here. A 12-byte record gives (12 - 6) / 2 = 3 cells, with XF words at 4, 6 and 8.
        const qsizetype count = (rec.Size() - 6) / 2;
        for (qsizetype i = 0; i < count; ++i)
            sheet.SetBlankCell(first + int(i), row, rec.Word(4 + 2 * i));
        return;
    }
    case biff::Number:
        Sheet().SetFloatCell(rec.Word(2), rec.Word(0), rec.Double(6), rec.Word(4));
        return;
    case biff::Rk2:
    case biff::Rk:
        Sheet().SetRkCell(rec.Word(2), rec.Word(0), rec.Dword(6), rec.Word(4));
        return;
    case biff::MulRk: {
        TSheet& sheet = Sheet();
        const int row = rec.Word(0);
        const int first = rec.Word(2);
        // Each cell's format and RK value, six bytes, all checked at once.
        const qsizetype count = (rec.Size() - 6) / 6;
        const char* cells = rec.Bytes(4, 6 * std::max<qsizetype>(count, 0)).data();
        for (qsizetype i = 0; i < count; ++i, cells += 6)
            sheet.SetRkCell(first + int(i), row, qFromLittleEndian<quint32>(cells + 2), qFromLittleEndian<quint16>(cells));
        return;
    }
    case biff::LabelSst:
        Sheet().SetSharedStringCell(rec.Word(2), rec.Word(0), rec.Dword(6), rec.Word(4));
        return;
    case biff::Row:
        Sheet().AddRowRecord({rec.Word(0), rec.Word(2), rec.Word(4), rec.Word(6), rec.Word(12), rec.Word(14)});
        return;
    default:
        DispatchOther(rec);
        return;
    }
}

void TWorkbookRead::DispatchOther(const TRecord& rec)
{
    const std::uint16_t id = rec.Id();
    switch (id) {
    case biff::Integer2:
        // BIFF2 cell records hold the column in one byte and carry no XF index, hence -1. The
        // value starts at offset 7.
        Sheet().SetFloatCell(rec.Byte(2), rec.Word(0), rec.Word(7), -1);
        return;
    case biff::Number2:
        Sheet().SetFloatCell(rec.Byte(2), rec.Word(0), rec.Double(7), -1);
        return;
    case biff::Label2:
        SetTextCell(rec.Byte(2), rec.Word(0), rec, {8, false, false}, rec.Byte(7), -1);
        return;
    case biff::Label:
        HandleLabel(rec, true);
        return;
    case biff::Rstring:
        // Gnumeric writes texts with formatting runs as RSTRING in BIFF8 too, laid out as LABEL
        // (in a stream outside a compound file the option byte tells, as for LABEL); a long one
        // goes on in CONTINUE records byte for byte, without option bytes, even inside a UTF-16
        // character.
        if (m_version >= xvExcel97 || m_version == xvNone)
            HandleLabel(rec, false);
        else
            SetTextCell(rec.Word(2), rec.Word(0), rec, {8, false, false}, rec.Word(6), rec.Word(4));
        return;
    case biff::BoolErr:
        if (rec.Byte(7) == 0)
            Sheet().SetBooleanCell(rec.Word(2), rec.Word(0), rec.Byte(6), rec.Word(4));
        else
            Sheet().SetErrorCell(rec.Word(2), rec.Word(0), ErrorCodeToIndex(rec.Byte(6)), rec.Word(4));
        return;
    case biff::Formula2:
        // The same id serves BIFF2 formulas and later ones with a different layout, so the version
        // picks the handler.
        if (m_version <= xvExcel21)
            HandleFormula2(rec);
        else
            HandleFormula(rec);
        return;
    case biff::Formula3:
    case biff::Formula4: {
        const int row = rec.Word(0), col = rec.Word(2), xf = rec.Word(4);
        // The number at offset 6 is stored first. When bytes 12 and 13 are both 0xFF, the result
        // is another kind, and StoreFormulaOtherResult sets the cell again from the type byte at
        // 6.
        const QByteArray tokens = rec.Bytes(18, rec.Word(16)).toByteArray();
        Sheet().SetNumberFormulaCell(col, row, rec.Double(6), tokens, xf);
        if (rec.Byte(12) == 0xFF && rec.Byte(13) == 0xFF)
            StoreFormulaOtherResult(rec.Byte(6), rec.Byte(8), col, row, tokens, xf);
        return;
    }
    case biff::Sst:
        // The whole SST record, header included, is stepped back over, so LoadSharedStrings reads
        // it from its start.
        StepBack(rec.Size() + 4);
        m_owner.Sheets().SST().LoadSharedStrings(m_stream);
        return;
    case biff::Xf8:
    case biff::Xf3:
    case biff::Xf4:
        if (m_version >= xvExcel40) {
            TCellFormats& formats = m_owner.Formats();
            formats.AddCellFormat();
            if (m_version >= xvExcel97)
                formats.ReadXF8(rec);
            else if (m_version == xvExcel50)
                formats.ReadXF5(rec);
            else
                formats.ReadXF4(rec);
        }
        return;
    case biff::Format: {
        const QString text = m_version >= xvExcel97 ? rec.BiffString(m_version, 4, rec.Word(2))
                                                    : DecodeByteText(rec.Bytes(3, rec.Byte(2)), m_version);
        if (m_version >= xvExcel50)
            m_owner.Formats().SetNumberFormatAt(text, rec.Word(0));
        else
            m_owner.Formats().AppendNumberFormat(text);
        return;
    }
    case biff::Dimensions2:
    case biff::Dimensions: {
        // The last row and column are stored one past the end, so 10 becomes 9 and 0 stays 0.
        // BIFF8 rows are dwords but are cut to 16 bits.
        const bool wide = m_version >= xvExcel97;
        const std::uint32_t firstRow = wide ? rec.Dword(0) : rec.Word(0);
        const std::uint32_t lastRow = wide ? rec.Dword(4) : rec.Word(2);
        const std::uint16_t firstCol = rec.Word(wide ? 8 : 4);
        const std::uint16_t lastCol = rec.Word(wide ? 10 : 6);
        TSheet& sheet = Sheet();
        sheet.UsedFirstRow = std::uint16_t(firstRow);
        sheet.UsedLastRow = std::uint16_t(lastRow > 0 ? lastRow - 1 : 0);
        sheet.UsedFirstCol = firstCol;
        sheet.UsedLastCol = std::uint16_t(lastCol > 0 ? lastCol - 1 : 0);
        return;
    }
    case biff::BoundSheet: {
        TBoundSheet bs;
        bs.Offset = rec.Dword(0);
        const std::uint8_t chars = rec.Byte(6);
        if (m_version >= xvExcel97)
            bs.Name = rec.Byte(7) == 1 ? Utf16LeText(rec.Bytes(8, 2 * chars))
                                       : DecodeByteText(rec.Bytes(8, chars), m_version);
        else
            bs.Name = DecodeByteText(rec.Bytes(7, chars), m_version);
        m_boundSheets.push_back(bs);
        return;
    }
    case biff::CodePage:
        m_owner.Codepage = rec.Word(0) == 0 ? 1252 : rec.Word(0);
        // UTF-16 cannot apply to the 8-bit strings of BIFF5 (Gnumeric's says it all the same):
        // their texts then have no option byte, whatever their first byte is. A BIFF8 stream
        // outside a compound file says it rightly and keeps its option bytes.
        m_bytesOnly = m_version == xvExcel50 && m_owner.Codepage == 1200;
        return;
    case biff::DateMode:
        if (rec.Word(0) == 1)
            m_owner.Date1904 = true;
        return;
    case biff::FilePass:
        throw EWorkbookError(QString::fromLatin1(MsgPasswordProtected));
    case biff::Header:
        HandleHeaderFooter(rec, MsgHeaderTooLong);
        return;
    case biff::Footer:
        HandleHeaderFooter(rec, MsgFooterTooLong);
        return;
    case biff::Eof:
        m_insideWorksheet = false;
        m_sharedFormulas.clear();
        // The workbook globals' EOF comes while m_boundPos is still -1, so with 3 BoundSheet
        // records reading goes on. After the third sheet's BOF m_boundPos is 2, and that sheet's
        // EOF ends the read. Without BoundSheet records the first EOF ends it.
        if (m_boundSheets.empty() || m_boundPos >= int(m_boundSheets.size()) - 1)
            m_done = true;
        return;
    default:
        if (IsBof(id))
            HandleBof(rec);
        return;
    }
}

void TWorkbookRead::HandleBof(const TRecord& rec)
{
    const std::uint16_t subType = rec.Word(2);
    // The old flag tells a chart BOF inside a worksheet, which takes no place in the sheet list,
    // from a chart sheet, which does.
    const bool inWorksheet = m_insideWorksheet;
    if (!m_insideWorksheet && subType == biff::BofWorksheet)
        m_insideWorksheet = true;
    if (subType == biff::BofChart) {
        // A chart sheet takes its place in the sheet list but never becomes a sheet.
        if (!inWorksheet)
            ++m_boundPos;
        // SkipChart reads past the chart's records up to its EOF without dispatching or counting
        // them.
        SkipChart();
        return;
    }
    ++m_boundPos;
    ++m_sheetIndex;
    m_sheet = nullptr;
    if (m_sheetIndex > 0)
        m_owner.Sheets().Add();
    // A sheet BOF with no BoundSheet entry left raises the list index error, which ReadAllRecords
    // catches.
    if (m_boundPos < 0 || m_boundPos >= int(m_boundSheets.size()))
        RaiseListIndex(m_boundPos);
    Sheet().SetName(m_boundSheets[std::size_t(m_boundPos)].Name);
}

void TWorkbookRead::SkipChart()
{
    std::uint16_t id = 0, length = 0;
    while (ReadHeader(id, length) == 4) {
        m_stream.SeekData(length, 1);
        if (id == biff::Eof)
            return;
    }
}

void TWorkbookRead::HandleLabel(const TRecord& rec, bool continuedWithOptionBytes)
{
    const std::uint16_t count = rec.Word(6);
    // When there are no characters, or texts are bytes-only, 0xFF forces the 8-bit layout from
    // offset 8.
    const std::uint8_t option = count > 0 && !m_bytesOnly ? rec.Byte(8) : 0xFF;
    // 0 or 1: the option byte of a BIFF8 text; anything else is already a character (BIFF5).
    const TInlineText text = option <= 1 ? TInlineText{9, option == 1, continuedWithOptionBytes} : TInlineText{8, false, false};
    // For example, option 0 gives 8-bit characters from offset 9 and 1 gives UTF-16LE from offset
    // 9. A byte 0x41 is the BIFF5 character 'A', so the text starts at offset 8.
    SetTextCell(rec.Word(2), rec.Word(0), rec, text, count, rec.Word(4));
}

QByteArrayView TWorkbookRead::InlineChars(const TRecord& rec, TInlineText text, qsizetype count, bool& wide)
{
    wide = text.Wide;
    const qsizetype bytes = text.Wide ? 2 * count : count;
    const qsizetype left = rec.Size() - text.At;
    if (bytes <= left)
        return rec.Bytes(text.At, bytes);
    // The writer went on in CONTINUE records; without them the record is too short for its text.
    if (left < 0)
        throw EWorkbookError(RecordTooShortMessage(rec.Id()));
    // The record's tail is put back so that TContinueReader reads it first and then the continuing
    // records. The joined text lands in m_continued, whose view stays valid only until the next
    // call.
    StepBack(left);
    TContinueReader in(m_stream, RecordTooShortMessage(rec.Id()), left);
    m_continued.clear();
    if (text.OptionBytes) {
        wide = in.Chars(count, text.Wide, m_continued);
    } else {
        m_continued.resize(bytes);
        in.Raw(m_continued.data(), bytes);
    }
    in.Piece(in.Left()); // what follows the text in its last record (formatting runs)
    return m_continued;
}

void TWorkbookRead::SetTextCell(int col, int row, const TRecord& rec, TInlineText text, qsizetype count, std::int32_t xf)
{
    TSheet& sheet = Sheet();
    bool wide = false;
    const QByteArrayView chars = InlineChars(rec, text, count, wide);
    if (wide)
        sheet.SetWideStringCell(col, row, Utf16LeText(chars), xf);
    else
        sheet.SetStringCell(col, row, chars, m_version, xf);
}

void TWorkbookRead::HandleFormula2(const TRecord& rec)
{
    const int row = rec.Word(0), col = rec.Byte(2);
    // BIFF2 layout: column byte at 2, result at 7, token length byte at 16 and tokens from 17.
    // Bytes 13 and 14 both 0xFF mark a non-number result whose type byte is at 7.
    const QByteArray tokens = rec.Bytes(17, rec.Byte(16)).toByteArray();
    if (rec.Byte(13) == 0xFF && rec.Byte(14) == 0xFF)
        StoreFormulaOtherResult(rec.Byte(7), rec.Byte(9), col, row, tokens, -1);
    else
        Sheet().SetNumberFormulaCell(col, row, rec.Double(7), tokens, -1);
}

void TWorkbookRead::HandleFormula(const TRecord& rec)
{
    const int row = rec.Word(0), col = rec.Word(2), xf = rec.Word(4);
    const std::uint16_t options = rec.Word(14);
    // The token length word is at offset 20 and the tokens start at 22. A first token of 0x01 says
    // the real formula lies elsewhere.
    QByteArray tokens = rec.Bytes(22, rec.Word(20)).toByteArray();
    const bool refersToShared = !tokens.isEmpty() && tokens[0] == 0x01;
    std::uint16_t id = 0, length = 0;
    // Option bit 0x0008 marks a shared formula: the next record is read if it is SHRFMLA,
    // otherwise stepped back over. The first stored range holding the cell lends its tokens; for
    // example, row 5, column 2 falls in rows 3 to 10, columns 0 to 4. With no match the 0x01
    // tokens stay.
    if (refersToShared && (options & 0x0008)) {
        const qint64 got = ReadHeader(id, length);
        if (got == 4 && IsSharedFormula(id))
            ReadSharedFormula(ReadData(id, length));
        else
            StepBack(got);
        for (const TSharedFormula& sf : m_sharedFormulas) {
            if (row >= sf.FirstRow && row <= sf.LastRow && col >= sf.FirstCol && col <= sf.LastCol) {
                tokens = sf.Tokens;
                break;
            }
        }
    } else if (refersToShared) {
        const qint64 got = ReadHeader(id, length);
        // Without the shared bit an ARRAY record may follow. The cell then takes the array data
        // and its number, and nothing else is checked.
        if (got == 4 && id == biff::Array) {
            const TRecord array = ReadData(id, length);
            Sheet().SetArrayFormulaCell(col, row, array.Data().toByteArray(), rec.Double(6), tokens, xf);
            return;
        }
        StepBack(got);
    }
    if (rec.Byte(6) < 4 && rec.Byte(12) == 0xFF && rec.Byte(13) == 0xFF) {
        StoreFormulaOtherResult(rec.Byte(6), rec.Byte(8), col, row, tokens, xf);
        return;
    }
    if (rec.Word(20) == 0)
        return;
    Sheet().SetNumberFormulaCell(col, row, rec.Double(6), tokens, xf);
}

void TWorkbookRead::ReadSharedFormula(const TRecord& rec)
{
    TSharedFormula sf;
    sf.FirstRow = rec.Word(0);
    sf.LastRow = rec.Word(2);
    sf.FirstCol = rec.Byte(4);
    sf.LastCol = rec.Byte(5);
    sf.Tokens = rec.Bytes(10, rec.Word(8)).toByteArray();
    m_sharedFormulas.push_back(std::move(sf));
}

void TWorkbookRead::StoreFormulaOtherResult(std::uint8_t type, std::uint8_t resultByte2, int col, int row,
                                            const QByteArray& tokens, std::int32_t xf)
{
    switch (type) {
    // Type 1 is a boolean and type 2 an error, both taken from resultByte2. Type 3 is an empty
    // text, and type 0 has its text in a following STRING record.
    case 1:
        Sheet().SetBooleanFormulaCell(col, row, resultByte2, tokens, xf);
        return;
    case 2:
        Sheet().SetErrorFormulaCell(col, row, resultByte2, tokens, xf);
        return;
    case 3:
        Sheet().SetStringFormulaCell(col, row, QString(), tokens, xf);
        return;
    case 0: {
        // The text of a string result follows in a STRING record.
        std::uint16_t id = 0, length = 0;
        qint64 got = ReadHeader(id, length);
        // A SHRFMLA may stand between the formula and its STRING, and it is read over here.
        if (got == 4 && IsSharedFormula(id)) {
            ReadData(id, length);
            got = ReadHeader(id, length);
        }
        // When no STRING follows, the header bytes just read are put back for ReadLoop, and the
        // formula cell is not stored.
        if (got != 4) {
            StepBack(got);
            return;
        }
        if (id == biff::String) {
            const TRecord s = ReadData(id, length);
            Sheet().SetStringFormulaCell(col, row, StringRecordText(s, 2, s.Word(0)), tokens, xf);
        } else if (id == biff::String2) {
            const TRecord s = ReadData(id, length);
            Sheet().SetStringFormulaCell(col, row, StringRecordText(s, 1, s.Byte(0)), tokens, xf);
        } else {
            StepBack(got);
        }
        return;
    }
    default:
        return;
    }
}

QString TWorkbookRead::StringRecordText(const TRecord& rec, qsizetype at, qsizetype count)
{
    bool wide = false;
    const QByteArrayView chars = InlineChars(rec, m_bytesOnly ? TInlineText{at, false, false} : rec.BiffStringText(m_version, at, count), count, wide);
    return wide ? Utf16LeText(chars) : DecodeByteText(chars, m_version);
}

void TWorkbookRead::HandleHeaderFooter(const TRecord& rec, const char* message)
{
    if (rec.Size() == 0)
        return;
    // BIFF8 records of at least 2 bytes count characters in a word; the others use the byte at 0.
    // An empty record is passed over.
    const int chars = m_version >= xvExcel97 && rec.Size() >= 2 ? rec.Word(0) : rec.Byte(0);
    // An over-long text only brings a notice, and the read goes on.
    if (chars > MaxHeaderFooterChars)
        m_notice(QString::fromLatin1(message));
}

} // namespace lanhe
