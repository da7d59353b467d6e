/*
 * Turns an export table's cells into BIFF8 cell records in two passes. GatherStrings runs first,
 * block by block: it sorts each cell into none, number or text, gathers each block's distinct
 * texts, and writes kinds, block-local string places and numbers into the shared TSheetCells.
 * CellRecordBytes then gives each block's byte count, so the stream's length is known before
 * anything is written. MakeRecords later rereads those arrays and maps each block-local place
 * through `shared` to the workbook's string index. SheetHead gives the records that stand ahead of
 * the cells.
 */
#include "common/Biff8WriterCells.h"

#include "common/Biff8WriterRecords.h"
#include "common/DisplayText.h"
#include "common/NumberType.h"

#include <QString>
#include <QStringDecoder>
#include <QtEndian>

namespace lanhe::biff8 {
namespace {

// What the cell becomes, with its text or number; the text of a value of any other type is made
// into `made`.
TRecordKind CellRecord(const TExportCell& cell, QStringView& text, double& number, QString& made,
                       QStringDecoder& decoder)
{
    switch (cell.kind) {
    case TExportCell::TKind::Null:
        return TRecordKind::None;
    case TExportCell::TKind::Whole:
        number = double(cell.whole);
        return TRecordKind::Number;
    case TExportCell::TKind::Real:
        number = cell.real;
        return TRecordKind::Number;
    case TExportCell::TKind::Utf8:
        // UTF-8 never needs more UTF-16 units than it has bytes, so cell.size units hold the
        // decoded text; `made` only grows and is reused from cell to cell.
        if (made.size() < qsizetype(cell.size))
            made.resize(cell.size);
        // The decoder writes from the buffer's start and returns the end of what it wrote; `text`
        // views that part of `made`, so it holds only until `made` is next changed.
        text = QStringView(made.data(), decoder.appendToBuffer(made.data(), QByteArrayView(cell.utf8, cell.size)) - made.data());
        break;
    case TExportCell::TKind::Text:
        text = *cell.text;
        break;
    case TExportCell::TKind::Value:
        if (IsNumberType(*cell.value)) {
            number = cell.value->toDouble();
            return TRecordKind::Number;
        }
        made = DisplayText(*cell.value);
        text = made;
        break;
    }
    return text.isEmpty() ? TRecordKind::None : TRecordKind::Label;
}

// A cell record: its header; row, column and format; a string's place or a number.
constexpr qsizetype LabelRecordSize = 4 + 6 + 4;
constexpr qsizetype NumberRecordSize = 4 + 6 + 8;

template <typename T>
char* PutCell(char* at, quint16 id, quint32 rowColumn, T value)
{
    // The low half is the record id and the high half the payload length: 6 plus 4 for a string
    // index or 8 for a double. The records are therefore 14 and 18 bytes long, the two sizes
    // above.
    qToLittleEndian(quint32(id) | quint32(6 + sizeof value) << 16, at);
    qToLittleEndian(rowColumn, at + 4);
    qToLittleEndian(CellXf, at + 8);
    qToLittleEndian(value, at + 10);
    return at + 10 + sizeof value;
}

} // namespace

void GatherStrings(TStringBlock& block, const TSheetCells& sheet)
{
    block.strings.Clear();
    block.utf8Places.Clear();
    TTextSet& strings = block.strings;
    TUtf8Places& utf8Places = block.utf8Places;
    const TSheetCells::TBlockCells out = sheet.Block(block);
    TRecordKind* kind = out.kinds;
    quint32* place = out.places;
    double* number = out.numbers;
    QString made;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (const TExportCell& cell : block.cells) {
        // An empty database text skips this path and reaches CellRecord, which gives it no record.
        if (cell.kind == TExportCell::TKind::Utf8 && cell.size > 0) {
            // A text of the database: found by its bytes when the block had it before.
            const QByteArrayView utf8(cell.utf8, cell.size);
            const quint32 hash = TUtf8Places::Hash(utf8);
            quint32 at = 0;
            // Add takes the hash and the `at` that Find filled in, so a repeated text in a block
            // is decoded only once.
            quint32 found = utf8Places.Find(utf8, hash, at);
            if (found == TUtf8Places::Missing) {
                if (made.size() < qsizetype(cell.size))
                    made.resize(cell.size);
                const QStringView text(made.data(), decoder.appendToBuffer(made.data(), utf8) - made.data());
                found = strings.Add(text, TTextSet::Hash(text));
                utf8Places.Add(utf8, hash, at, found);
            }
            *kind++ = TRecordKind::Label;
            *place++ = found;
            continue;
        }
        QStringView text;
        double value = 0;
        const TRecordKind cellKind = CellRecord(cell, text, value, made, decoder);
        *kind++ = cellKind;
        if (cellKind == TRecordKind::Label)
            *place++ = strings.Add(text, TTextSet::Hash(text));
        else if (cellKind == TRecordKind::Number)
            *number++ = value;
    }
    block.textCells = place - out.places;
    block.numbers = number - out.numbers;
}

qsizetype CellRecordBytes(const TStringBlock& block)
{
    // For example, 3 text cells and 2 numbers take 3 × 14 + 2 × 18 = 78 bytes.
    return block.textCells * LabelRecordSize + block.numbers * NumberRecordSize;
}

void MakeRecords(TRecordBlock& block, const TSheetCells& sheet, const quint32* shared)
{
    // The most a block can need is every cell a number; a buffer kept from an earlier call is
    // replaced only when that amount exceeds it.
    const qsizetype most = qsizetype(block.lineCount) * block.columns * NumberRecordSize;
    if (block.capacity < most) {
        block.records = std::make_unique_for_overwrite<char[]>(size_t(most));
        block.capacity = most;
    }
    const TSheetCells::TBlockCells cells = sheet.Block(block);
    const TRecordKind* kind = cells.kinds;
    const quint32* place = cells.places;
    const double* number = cells.numbers;
    char* at = block.records.get();
    for (int line = 0; line < block.lineCount; ++line) {
        const auto row = quint32(block.firstLine + line);
        // The kinds are read in the row-major order GatherStrings wrote them, so the packed places
        // and numbers line up with their cells; None cells write nothing.
        for (int c = 0; c < block.columns; ++c, ++kind) {
            const quint32 rowColumn = row | quint32(c) << 16;
            if (*kind == TRecordKind::Label)
                at = PutCell(at, RecLabelSst, rowColumn, shared[*place++]);
            else if (*kind == TRecordKind::Number)
                at = PutCell(at, RecNumber, rowColumn, *number++);
        }
    }
    block.size = at - block.records.get();
}

QByteArray SheetHead(const TExportTable& table)
{
    const auto columns = static_cast<quint16>(table.titles.size());
    QByteArray sheet;
    Bof(sheet, 0x0010);
    QByteArray dims;
    Put<quint32>(dims, 0);
    // Dimensions: first row 0, one past the last row, first column 0, one past the last column
    // (the title count), then a reserved zero.
    Put<quint32>(dims, quint32(LineCount(table)));
    Put<quint16>(dims, 0);
    Put<quint16>(dims, columns);
    Put<quint16>(dims, 0);
    Record(sheet, RecDimensions, dims);
    // Grid lines, headings and zeros shown; the sheet selected.
    Record(sheet, RecWindow2, Bytes({0xB6, 0x06, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    return sheet;
}

} // namespace lanhe::biff8
