#include "common/TableFiles.h"

#include "common/Biff8Writer.h"
#include "common/DisplayText.h"
#include "common/NumberType.h"
#include "common/TableFilesBlocks.h"
#include "common/TableFilesRtf.h"
#include "common/XlsWriter.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace lanhe {
namespace {

const QByteArray ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// ASCII characters a format must treat apart, marked by their codes.
using TAsciiMarks = std::array<bool, 128>;

constexpr TAsciiMarks Marks(std::initializer_list<char> chars)
{
    TAsciiMarks marks{};
    for (char ch : chars)
        marks[size_t(ch)] = true;
    return marks;
}

// Whether UTF-8 text holds one of the marked characters: the bytes of every other character
// lie above ASCII.
bool HoldsMark(QByteArrayView utf8, const TAsciiMarks& marks)
{
    return std::any_of(utf8.begin(), utf8.end(), [&marks](char b) { return uchar(b) < 128 && marks[uchar(b)]; });
}

// Lines of text in UTF-8, built in place and handed to the file as a whole.
class TLine
{
public:
    void Clear() { m_used = 0; }
    qsizetype Size() const { return m_used; }
    void Truncate(qsizetype size) { m_used = size; }
    QByteArrayView Since(qsizetype start) const { return QByteArrayView(m_bytes.get() + start, m_used - start); }
    char* At(qsizetype at) { return m_bytes.get() + at; }
    void Add(char ch) { *Room(1) = ch; ++m_used; }
    void Add(QByteArrayView bytes)
    {
        std::memcpy(Room(bytes.size()), bytes.data(), size_t(bytes.size()));
        m_used += bytes.size();
    }
    // A lone half of a character pair becomes U+FFFD.
    void Add(QStringView text)
    {
        char* at = Room(m_encoder.requiredSpace(text.size()));
        m_used = m_encoder.appendToBuffer(at, text) - m_bytes.get();
    }
    // Text as the database holds it goes in as it is; a damaged sequence becomes U+FFFD.
    void AddUtf8(QByteArrayView utf8)
    {
        if (utf8.isValidUtf8())
            Add(utf8);
        else
            Add(QString::fromUtf8(utf8));
    }
    void Add(double number)
    {
        char* at = Room(NumberChars);
        m_used += WriteNumberChars(at, number) - at;
    }
    void AddWhole(qint64 number)
    {
        constexpr int Digits = 24;
        char* at = Room(Digits);
        m_used += std::to_chars(at, at + Digits, number).ptr - at;
    }
    QByteArrayView Bytes() const { return QByteArrayView(m_bytes.get(), m_used); }

private:
    char* Room(qsizetype size)
    {
        if (m_used + size > m_capacity)
            Grow(m_used + size);
        return m_bytes.get() + m_used;
    }

    void Grow(qsizetype needed)
    {
        const qsizetype capacity = std::max(2 * m_capacity, needed);
        auto bytes = std::make_unique_for_overwrite<char[]>(size_t(capacity));
        if (m_used > 0)   // an empty buffer has no bytes yet, not even a pointer
            std::memcpy(bytes.get(), m_bytes.get(), size_t(m_used));
        m_bytes = std::move(bytes);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_bytes;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

// The text of every line, made a block at a time on the workers; `line` adds one line of the
// block to the text and is called on several threads at once.
template <class Line>
void WriteLines(TXlsFile& out, const TExportTable& table, Line line)
{
    struct TTextBlock : TLineBlock
    {
        TLine text;
    };
    ForEachLineBlock<TTextBlock>(
        table,
        [&line](TTextBlock& block) {
            block.text.Clear();
            for (int i = 0; i < block.lineCount; ++i)
                line(block.text, block, i);
        },
        [&out](TTextBlock& block) { out.Append(block.text.Bytes()); });
}

// A text a spreadsheet program would run as a formula ("=1+2", "=HYPERLINK(…)") when it opens
// the file: names come from imports too, so such a text is written with a leading apostrophe.
bool OpensFormula(QByteArrayView utf8)
{
    static constexpr TAsciiMarks Starts = Marks({'=', '+', '-', '@', '\t', '\r'});
    return !utf8.isEmpty() && uchar(utf8.front()) < 128 && Starts[uchar(utf8.front())];
}

// One line per table line, the cells joined by the separator; `mend` makes the format's changes
// to a text cell's UTF-8 as it was added, from `start` on, numbers go in as they are.
template <class Mend>
void WriteDelimited(TXlsFile& out, const TExportTable& table, char separator, Mend mend)
{
    out.Append(ByteOrderMark);
    WriteLines(out, table, [separator, &mend](TLine& line, const TLineBlock& block, int i) {
        const TExportCell* cells = block.Line(i);
        for (int c = 0; c < block.columns; ++c) {
            if (c)
                line.Add(separator);
            const TExportCell& cell = cells[c];
            const qsizetype start = line.Size();
            switch (cell.kind) {
            case TExportCell::TKind::Null:
                continue;
            case TExportCell::TKind::Whole:
                line.AddWhole(cell.whole);
                continue;
            case TExportCell::TKind::Real:
                line.Add(cell.real);
                continue;
            case TExportCell::TKind::Utf8:
                line.AddUtf8(QByteArrayView(cell.utf8, cell.size));
                break;
            case TExportCell::TKind::Text:
                line.Add(QStringView(*cell.text));
                break;
            case TExportCell::TKind::Value:
                line.Add(QStringView(DisplayText(*cell.value)));
                if (IsNumberType(*cell.value))
                    continue;
                break;
            }
            mend(line, start);
        }
        line.Add('\r');
        line.Add('\n');
    });
}

// The text from `start` on again, after `before`, its quotes doubled when asked.
void Rewrite(TLine& line, qsizetype start, QByteArrayView before, bool doubleQuotes)
{
    const QByteArray text = line.Since(start).toByteArray();
    line.Truncate(start);
    line.Add(before);
    for (const char b : text) {
        line.Add(b);
        if (doubleQuotes && b == '"')
            line.Add(b);
    }
}

// A tab or a line break inside a value would split its line: they become blanks.
void WriteText(TXlsFile& out, const TExportTable& table)
{
    WriteDelimited(out, table, '\t', [](TLine& line, qsizetype start) {
        static constexpr TAsciiMarks Breaking = Marks({'\t', '\r', '\n'});
        const QByteArrayView text = line.Since(start);
        const bool formula = OpensFormula(text);
        if (HoldsMark(text, Breaking))
            std::replace_if(line.At(start), line.At(line.Size()), [](char b) { return uchar(b) < 128 && Breaking[uchar(b)]; },
                            ' ');
        if (formula)
            Rewrite(line, start, "'", false);
    });
}

// Quoted when it holds a comma, a quote or a line break; quotes inside are doubled.
void WriteCsv(TXlsFile& out, const TExportTable& table)
{
    WriteDelimited(out, table, ',', [](TLine& line, qsizetype start) {
        static constexpr TAsciiMarks Special = Marks({',', '"', '\r', '\n'});
        const QByteArrayView text = line.Since(start);
        const bool formula = OpensFormula(text);
        if (HoldsMark(text, Special)) {
            Rewrite(line, start, formula ? "\"'" : "\"", true);
            line.Add('"');
        } else if (formula) {
            Rewrite(line, start, "'", false);
        }
    });
}

void WriteHtml(TXlsFile& out, const TExportTable& table, const QString& title)
{
    out.Append(ByteOrderMark);
    TLine line;
    line.Add(QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>%1</title>\r\n"
                            "</head>\r\n<body>\r\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n")
                 .arg(title.toHtmlEscaped()));
    out.Append(line.Bytes());
    WriteLines(out, table, [](TLine& line, const TLineBlock& block, int i) {
        const bool titles = block.IsTitleLine(i);
        line.Add(u"<tr>");
        for (int c = 0; c < block.columns; ++c) {
            const TExportCell& cell = block.Cell(i, c);
            if (titles)
                line.Add(u"<th>");
            else
                line.Add(IsNumberCell(cell) ? u"<td align=\"right\">" : u"<td>");
            line.Add(QStringView(CellText(cell).toHtmlEscaped()));
            line.Add(titles ? u"</th>" : u"</td>");
        }
        line.Add(u"</tr>\r\n");
    });
    out.Append("</table>\r\n</body>\r\n</html>\r\n");
}

} // namespace

QString ExportLimitError(TExportFormat format, const TExportTable& table)
{
    if (format != TExportFormat::Xls)
        return {};
    if (LineCount(table) > Biff8MaxRows)
        return QStringLiteral("数据有 %1 行，Excel 文件最多能容纳 %2 行（含标题行和合计行），未导出！\n"
                              "请选择“Comma separated values (*.csv)”导出。")
            .arg(table.rowCount)
            .arg(Biff8MaxRows);
    if (table.titles.size() > Biff8MaxColumns)
        return QStringLiteral("数据有 %1 列，Excel 文件最多能容纳 %2 列，未导出！\n"
                              "请选择“Comma separated values (*.csv)”导出。")
            .arg(table.titles.size())
            .arg(Biff8MaxColumns);
    return {};
}

QString WriteExportFile(const QString& fileName, TExportFormat format, const TExportTable& table)
{
    if (QString limit = ExportLimitError(format, table); !limit.isEmpty())
        return limit;
    TXlsFile out(fileName);
    switch (format) {
    case TExportFormat::Xls:
        WriteBiff8Workbook(out, table);
        break;
    case TExportFormat::Text:
        WriteText(out, table);
        break;
    case TExportFormat::Csv:
        WriteCsv(out, table);
        break;
    case TExportFormat::Html:
        WriteHtml(out, table, QFileInfo(fileName).completeBaseName());
        break;
    case TExportFormat::Rtf:
        WriteRtfTable(out, table);
        break;
    }
    if (!out.Commit())
        return out.ErrorString();
    return {};
}

} // namespace lanhe
