#include "common/TableFiles.h"

#include "common/Biff8Writer.h"
#include "common/DisplayText.h"
#include "common/NumberType.h"
#include "common/TableFilesBlocks.h"
#include "common/TableFilesRtf.h"
#include "common/XlsWriter.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace lanhe {
namespace {

const QByteArray ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// ASCII characters a format must treat apart, marked by their codes; none lies at or above
// `below`.
struct TAsciiMarks
{
    std::array<bool, 128> marked{};
    char16_t below = 0;
};

constexpr TAsciiMarks Marks(std::initializer_list<char16_t> chars)
{
    TAsciiMarks marks;
    for (char16_t ch : chars) {
        marks.marked[ch] = true;
        marks.below = std::max<char16_t>(marks.below, ch + 1);
    }
    return marks;
}

// Lines of text in UTF-8, built in place and handed to the file as a whole.
class TLine
{
public:
    void Clear() { m_used = 0; }
    qsizetype Size() const { return m_used; }
    void Truncate(qsizetype size) { m_used = size; }
    void Add(char ch) { *Room(1) = ch; ++m_used; }
    void Add(QStringView text)
    {
        static constexpr TAsciiMarks None{};
        AddMarked(text, None);
    }
    // Adds the text and tells whether it holds one of the marked characters; one pass over the
    // text, as it is done for every text cell. A lone surrogate becomes U+FFFD.
    Q_ALWAYS_INLINE bool AddMarked(QStringView text, const TAsciiMarks& marks)
    {
        // At most three bytes a UTF-16 unit (a pair of two gives four), and one spare byte: a
        // character of three bytes is stored as four, the fourth overwritten by what follows.
        char* out = Room(3 * text.size() + 1);
        bool seen = false;
        const char16_t* at = text.utf16();
        const char16_t* const end = at + text.size();
        // Codes, dates and amounts are ASCII: four characters at a time while they are ASCII and
        // none lies below the marks' bound, then one at a time.
        const quint64 below = 0x0001000100010001ull * marks.below;
        while (end - at >= 4) {
            quint64 four;
            std::memcpy(&four, at, sizeof four);
            if ((four & 0xFF80FF80FF80FF80ull) != 0 || ((four - below) & 0x8000800080008000ull) != 0)
                break;
            const quint64 pairs = four | four >> 8;
            qToLittleEndian(quint32(pairs & 0xFFFF) | quint32(pairs >> 16 & 0xFFFF0000), out);
            at += 4;
            out += 4;
        }
        while (at != end) {
            const char16_t u = *at++;
            if (u < 0x80) {
                seen |= marks.marked[u];
                *out++ = char(u);
            } else if (u < 0x800) {
                *out++ = char(0xC0 | (u >> 6));
                *out++ = char(0x80 | (u & 0x3F));
            } else if (!QChar::isSurrogate(u)) {
                const quint32 bytes = quint32(0xE0 | (u >> 12)) | quint32(0x80 | ((u >> 6) & 0x3F)) << 8
                    | quint32(0x80 | (u & 0x3F)) << 16;
                qToLittleEndian(bytes, out);
                out += 3;
            } else if (QChar::isHighSurrogate(u) && at != end && QChar::isLowSurrogate(*at)) {
                const char32_t code = QChar::surrogateToUcs4(u, *at++);
                *out++ = char(0xF0 | (code >> 18));
                *out++ = char(0x80 | ((code >> 12) & 0x3F));
                *out++ = char(0x80 | ((code >> 6) & 0x3F));
                *out++ = char(0x80 | (code & 0x3F));
            } else {
                *out++ = char(0xEF);
                *out++ = char(0xBF);
                *out++ = char(0xBD);
            }
        }
        m_used = out - m_bytes.get();
        return seen;
    }
    void Add(double number)
    {
        char* at = Room(NumberChars);
        m_used += WriteNumberChars(at, number) - at;
    }
    template <class Whole>
    void AddWhole(Whole number)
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

// One line per table line, the cells joined by the separator; `text` writes a cell's text with
// what the format must do to it, numbers go in as they are.
template <class Text>
void WriteDelimited(TXlsFile& out, const TExportTable& table, char separator, Text text)
{
    out.Append(ByteOrderMark);
    WriteLines(out, table, [separator, &text](TLine& line, const TLineBlock& block, int i) {
        const QVariant* const* cells = block.Line(i);
        for (int c = 0; c < block.columns; ++c) {
            if (c)
                line.Add(separator);
            const QVariant* cell = cells[c];
            if (!cell)
                continue;
            switch (CellKind(*cell)) {
            case TCellKind::Text:
                text(line, CellAs<QString>(*cell));
                break;
            case TCellKind::Double:
                line.Add(CellAs<double>(*cell));
                break;
            case TCellKind::Int:
                line.AddWhole(CellAs<int>(*cell));
                break;
            case TCellKind::LongLong:
                line.AddWhole(CellAs<qlonglong>(*cell));
                break;
            case TCellKind::Other:
                text(line, DisplayText(*cell));
            }
        }
        line.Add('\r');
        line.Add('\n');
    });
}

// A tab or a line break inside a value would split its line: they become blanks.
void WriteText(TXlsFile& out, const TExportTable& table)
{
    WriteDelimited(out, table, '\t', [](TLine& line, const QString& text) {
        static constexpr TAsciiMarks Breaking = Marks({u'\t', u'\r', u'\n'});
        const qsizetype start = line.Size();
        if (!line.AddMarked(text, Breaking))
            return;
        line.Truncate(start);
        QString blanked = text;
        std::replace_if(blanked.begin(), blanked.end(),
                        [](QChar ch) { return ch.unicode() < 128 && Breaking.marked[ch.unicode()]; },
                        QChar(u' '));
        line.Add(blanked);
    });
}

// Quoted when it holds a comma, a quote or a line break; quotes inside are doubled.
void WriteCsv(TXlsFile& out, const TExportTable& table)
{
    WriteDelimited(out, table, ',', [](TLine& line, const QString& text) {
        static constexpr TAsciiMarks Special = Marks({u',', u'"', u'\r', u'\n'});
        const qsizetype start = line.Size();
        if (!line.AddMarked(text, Special))
            return;
        line.Truncate(start);
        line.Add('"');
        line.Add(QString(text).replace(u'"', QStringLiteral("\"\"")));
        line.Add('"');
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
            const QVariant& cell = block.Cell(i, c);
            if (titles)
                line.Add(u"<th>");
            else
                line.Add(IsNumberType(cell) ? u"<td align=\"right\">" : u"<td>");
            line.Add(DisplayText(cell).toHtmlEscaped());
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
