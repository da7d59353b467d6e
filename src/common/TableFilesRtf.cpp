#include "common/TableFilesRtf.h"

#include "common/DisplayText.h"
#include "common/NumberType.h"
#include "common/StringUtil.h"
#include "common/TableFilesBlocks.h"
#include "common/XlsWriter.h"

#include <algorithm>
#include <array>
#include <memory>

namespace lanhe {
namespace {

// Landscape A4 with 1.27 cm margins, in twips.
constexpr int PageWidth = 16838, PageHeight = 11906, Margin = 720;
constexpr int LineWidth = PageWidth - 2 * Margin;
// The text is 9 points: an em of 180 twips.
constexpr int Em = 180;
// Room inside each side of a cell (\trgaph), and for the rules and rounding around it.
constexpr int CellGap = 40;
constexpr int CellSlack = 60;
// A text wider than this many ems wraps within its cell, at blanks and between Chinese characters.
constexpr int WrapEms = 20;

// Advance widths of the printable ASCII characters in thousandths of an em, from the bold face
// of DejaVu Sans: readers set the Latin text of a Chinese face in such a sans-serif face, and
// the bold one is the wider, so a cell measured by it holds its text in either weight.
constexpr std::array<short, 95> AsciiWidths = {
    349, 457, 521, 838, 696, 1002, 873, 307, 458, 458, 523, 838, 380, 416, 380, 366,    // !"#$%&'()*+,-./
    696, 696, 696, 696, 696, 696,  696, 696, 696, 696, 400, 400, 838, 838, 838, 581,    // 0-9:;<=>?
    1000, 774, 763, 734, 831, 684, 684, 821, 837, 373, 373, 775, 638, 996, 837, 851,    // @A-O
    733, 851, 771, 721, 683, 812, 774, 1104, 771, 725, 726, 458, 366, 458, 838, 500,    // P-Z[\]^_
    500, 675, 716, 593, 716, 679, 436, 716, 712, 343, 343, 666, 343, 1042, 712, 687,    // `a-o
    716, 716, 494, 596, 479, 712, 652, 924, 646, 652, 583, 712, 366, 712, 838,          // p-z{|}~
};

// From here on characters are Chinese or full-width: one em each.
constexpr char16_t FirstWide = 0x1100;
// Between a Chinese and a Latin letter, in thousandths of an em.
constexpr int MixedScriptGap = 200;

int CharWidth(char16_t u)
{
    if (u >= 0x20 && u < 0x7F)
        return AsciiWidths[u - 0x20];
    return u < FirstWide ? 800 : 1000;
}

// Thousandths of an em in twips, rounded up.
qint64 Twips(qint64 thousandths) { return (thousandths * Em + 999) / 1000; }

// The room a cell needs for its text: the widest line, but no more than the wrapping width
// unless one word (a number, a code) is wider still; a word is never broken. No cell is wider
// than the page.
int CellWidth(QStringView text)
{
    qint64 line = 0, word = 0, widestLine = 0, widestWord = 0;
    char16_t before = u' ';
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\n') {
            line = word = 0;
            before = u' ';
            continue;
        }
        int width = CharWidth(u);
        // Readers set a little room between Chinese and Latin letters that meet.
        if (u != u' ' && before != u' ' && (u >= FirstWide) != (before >= FirstWide))
            width += MixedScriptGap;
        before = u;
        line += width;
        // A line may break at a blank and before or after a Chinese character.
        word = u == u' ' ? 0 : u >= FirstWide ? width : word + width;
        widestLine = std::max(widestLine, line);
        widestWord = std::max(widestWord, word);
    }
    const qint64 width = Twips(std::min(widestLine, std::max<qint64>(WrapEms * 1000, widestWord)));
    return int(std::min<qint64>(width + 2 * CellGap + CellSlack, LineWidth));
}

// Plain ASCII: markup characters escaped, everything else a Unicode escape.
QByteArray RtfText(QStringView text)
{
    QString repaired;
    if (HasLonePairHalf(text)) {
        repaired = WithLonePairHalvesReplaced(text);
        text = repaired;
    }
    QByteArray out;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n')
            out += "\\line ";
        else if (u == u'\t')
            out += ' ';   // as in the text export: a tab inside a cell is lost to every reader
        else if (u >= 0x20 && u < 0x80)
            out += char(u);
        else if (u >= 0x80)
            out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + '?';
    }
    return out;
}

std::vector<int> ColumnWidths(const TExportTable& table)
{
    struct TWidthBlock : TLineBlock
    {
        std::vector<int> widths;
    };
    std::vector<int> widths(table.titles.size(), 0);
    ForEachLineBlock<TWidthBlock>(
        table,
        [](TWidthBlock& block) {
            std::vector<int>& widest = block.widths;
            widest.assign(size_t(block.columns), 0);
            for (int line = 0; line < block.lineCount; ++line)
                for (int c = 0; c < block.columns; ++c)
                    widest[c] = std::max(widest[c], CellWidth(CellText(block.Cell(line, c))));
        },
        [&widths](const TWidthBlock& block) {
            for (size_t c = 0; c < widths.size(); ++c)
                widths[c] = std::max(widths[c], block.widths[c]);
        });
    return widths;
}

// Columns [first, last) that fit beside each other on one page.
struct TBand
{
    int first;
    int last;
};

std::vector<TBand> Bands(const std::vector<int>& widths)
{
    std::vector<TBand> bands;
    int used = 0;
    for (int c = 0; c < int(widths.size()); ++c) {
        if (bands.empty() || used + widths[c] > LineWidth) {
            bands.push_back({c, c});
            used = 0;
        }
        used += widths[c];
        bands.back().last = c + 1;
    }
    return bands;
}

// The cells of a row of the band: their right edges, each with its four borders.
QByteArray RowDefinition(const std::vector<int>& widths, TBand band)
{
    QByteArray row = "\\trowd\\trgaph" + QByteArray::number(CellGap);
    for (int c = band.first, edge = 0; c < band.last; ++c) {
        edge += widths[c];
        row += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" + QByteArray::number(edge);
    }
    row += "\r\n";
    return row;
}

void WriteBand(TXlsFile& out, const TExportTable& table, const std::vector<int>& widths, TBand band)
{
    struct TTextBlock : TLineBlock
    {
        QByteArray text;
    };
    const QByteArray row = RowDefinition(widths, band);
    ForEachLineBlock<TTextBlock>(
        table,
        [&row, band](TTextBlock& block) {
            QByteArray& text = block.text;
            text.clear();
            for (int line = 0; line < block.lineCount; ++line) {
                const bool titles = block.IsTitleLine(line);
                text += row;
                for (int c = band.first; c < band.last; ++c) {
                    const TExportCell& cell = block.Cell(line, c);
                    text += IsNumberCell(cell) ? "\\pard\\intbl\\qr " : "\\pard\\intbl ";
                    if (titles)
                        text += "\\b ";
                    text += RtfText(CellText(cell));
                    text += titles ? "\\b0\\cell " : "\\cell ";
                }
                text += "\\row\r\n";
            }
        },
        [&out](const TTextBlock& block) { out.Append(block.text); });
}

} // namespace

void WriteRtfTable(TXlsFile& out, const TExportTable& table)
{
    // 宋体 in the file's code page, GBK.
    out.Append(QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n")
               + "\\paperw" + QByteArray::number(PageWidth) + "\\paperh" + QByteArray::number(PageHeight)
               + "\\margl" + QByteArray::number(Margin) + "\\margr" + QByteArray::number(Margin)
               + "\\landscape\\f0\\fs" + QByteArray::number(Em / 10) + "\r\n");
    const std::vector<int> widths = ColumnWidths(table);
    const std::vector<TBand> bands = Bands(widths);
    for (size_t b = 0; b < bands.size(); ++b) {
        if (b > 0)
            out.Append("\\pard\\page\\par\r\n");
        WriteBand(out, table, widths, bands[b]);
    }
    out.Append("\\pard\\par\r\n}\r\n");
}

} // namespace lanhe
