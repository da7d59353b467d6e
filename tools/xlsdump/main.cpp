// Prints every cell of a workbook as sheet, row, column and text, tab-separated, and each
// sheet's count of row records; for checking what an import will see in a payment file.
#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The start of a dump line up to a row or a column, in a padded slot copied whole.
struct TLineStart
{
    std::array<char, 32> Text{};
    std::size_t Size = 0;

    void Set(std::string_view text)
    {
        Size = std::min(text.size(), Text.size());
        std::memcpy(Text.data(), text.data(), Size);
    }
    // "sheet<TAB>row<TAB>", written in place: it changes with every row.
    void SetRow(int sheet, int row)
    {
        char* p = std::to_chars(Text.data(), Text.data() + 12, sheet).ptr;
        *p++ = '\t';
        p = std::to_chars(p, p + 12, row).ptr;
        *p++ = '\t';
        Size = std::size_t(p - Text.data());
    }
};

// The one writer of the dump: UTF-8 put straight into a large buffer that is written a piece at a
// time, so a payment file of a million cells costs a few hundred writes, not one per cell.
class TDumpWriter
{
public:
    explicit TDumpWriter(std::FILE* out) : m_out(out), m_buffer(new char[kSize]) {}
    TDumpWriter(const TDumpWriter&) = delete;
    TDumpWriter& operator=(const TDumpWriter&) = delete;
    ~TDumpWriter() { Flush(); }

    TDumpWriter& operator<<(char c)
    {
        Room(1);
        m_buffer[m_used++] = c;
        return *this;
    }
    TDumpWriter& operator<<(const char* text)
    {
        return Raw(text, std::strlen(text));
    }
    TDumpWriter& Raw(const char* text, std::size_t n)
    {
        Room(n);
        std::memcpy(m_buffer.get() + m_used, text, n);
        m_used += n;
        return *this;
    }
    TDumpWriter& operator<<(int value)
    {
        Room(16);
        m_used = std::size_t(std::to_chars(m_buffer.get() + m_used, m_buffer.get() + m_used + 16, value).ptr - m_buffer.get());
        return *this;
    }
    TDumpWriter& operator<<(QStringView text)
    {
        Put<false>(text);
        return *this;
    }
    // A text with tabs, line breaks and backslashes escaped, so each cell stays one line.
    TDumpWriter& Escaped(QStringView text)
    {
        Put<true>(text);
        return *this;
    }
    // A cell's whole line: its row's start, its column's, its text escaped, the line end. The
    // starts are copied in fixed widths (their slots are padded), so a short cell costs one
    // check of the room left.
    void CellLine(const TLineStart& row, const TLineStart& column, QStringView text)
    {
        if (text.size() > kShortText) {
            Raw(row.Text.data(), row.Size).Raw(column.Text.data(), column.Size).Escaped(text).EndLine();
            return;
        }
        Room(kLineRoom);
        char* p = m_buffer.get() + m_used;
        std::memcpy(p, row.Text.data(), row.Text.size());
        p += row.Size;
        std::memcpy(p, column.Text.data(), column.Text.size());
        p = Encode<true>(p + column.Size, text);
        *p++ = '\n';
        m_used = std::size_t(p - m_buffer.get());
        if (m_used >= kPiece)
            Write();
    }
    // Ends a line; writes the buffer once it holds a piece.
    void EndLine()
    {
        *this << '\n';
        if (m_used >= kPiece)
            Write();
    }
    void Flush()
    {
        Write();
        std::fflush(m_out);
    }

private:
    static constexpr std::size_t kPiece = 1 << 16;
    static constexpr std::size_t kSize = kPiece * 2;
    static constexpr qsizetype kShortText = 1024;
    static constexpr std::size_t kLineRoom = sizeof(TLineStart::Text) * 2 + kShortText * 3 + 1;
    // The letter after the backslash for the characters written escaped.
    static constexpr auto kEscapes = [] {
        std::array<char, 128> e{};
        e['\\'] = '\\';
        e['\t'] = 't';
        e['\n'] = 'n';
        e['\r'] = 'r';
        return e;
    }();

    void Write()
    {
        if (m_used > 0)
            std::fwrite(m_buffer.get(), 1, m_used, m_out);
        m_used = 0;
    }
    void Room(std::size_t n)
    {
        if (m_used + n > kSize)
            Write();
    }
    // UTF-8 of the text, in pieces that fit the buffer; a lone surrogate becomes U+FFFD.
    template <bool escape> void Put(QStringView text)
    {
        constexpr qsizetype kStep = kPiece / 8;
        for (qsizetype from = 0; from < text.size(); from += kStep) {
            qsizetype end = std::min(text.size(), from + kStep);
            if (end < text.size() && text[end - 1].isHighSurrogate())
                ++end;
            Room(std::size_t(end - from) * 3 + 8);
            m_used = std::size_t(Encode<escape>(m_buffer.get() + m_used, text.sliced(from, end - from)) - m_buffer.get());
        }
    }
    // Writes the UTF-8 of a text at `p`, at most three bytes a character; returns the end.
    template <bool escape> static char* Encode(char* p, QStringView text)
    {
        const char16_t* s = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            // Four plain ASCII characters at a time (numbers, codes): all below 0x80 and, when
            // escaping, none a control character or a backslash.
            while (n - i >= 4) {
                constexpr std::uint64_t kOnes = 0x0001000100010001ull, kSigns = 0x8000800080008000ull;
                std::uint64_t x;
                std::memcpy(&x, s + i, sizeof x);
                bool plain = (x & 0xFF80FF80FF80FF80ull) == 0;
                if (escape && plain) {
                    const std::uint64_t slash = x ^ (0x5C * kOnes);
                    plain = ((((x - 0x20 * kOnes) & ~x) | ((slash - kOnes) & ~slash)) & kSigns) == 0;
                }
                if (!plain)
                    break;
                p[0] = char(x);
                p[1] = char(x >> 16);
                p[2] = char(x >> 32);
                p[3] = char(x >> 48);
                p += 4;
                i += 4;
            }
            if (i == n)
                break;
            const char16_t c = s[i];
            if (c < 0x80 && !(escape && kEscapes[c])) {
                *p++ = char(c);
                continue;
            }
            if (c < 0x80) {
                *p++ = '\\';
                *p++ = kEscapes[c];
            } else if (c < 0x800) {
                *p++ = char(0xC0 | (c >> 6));
                *p++ = char(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                const char32_t u = QChar::surrogateToUcs4(c, s[++i]);
                *p++ = char(0xF0 | (u >> 18));
                *p++ = char(0x80 | ((u >> 12) & 0x3F));
                *p++ = char(0x80 | ((u >> 6) & 0x3F));
                *p++ = char(0x80 | (u & 0x3F));
            } else {
                const char16_t u = QChar::isSurrogate(c) ? char16_t(QChar::ReplacementCharacter) : c;
                *p++ = char(0xE0 | (u >> 12));
                *p++ = char(0x80 | ((u >> 6) & 0x3F));
                *p++ = char(0x80 | (u & 0x3F));
            }
        }
        return p;
    }

    std::FILE* m_out;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TDumpWriter out(stdout);
    TDumpWriter err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: xlsdump WORKBOOK";
        err.EndLine();
        return 2;
    }
    lanhe::TWorkbook book;
    book.SetFilename(args[1]);
    book.SetNoticeHandler([&err](const QString& text) {
        (err << text).EndLine();
        err.Flush();
    });
    int rc = 0;
    try {
        book.LoadWorkbook();
    } catch (const lanhe::EWorkbookError& e) {
        (err << e.Message()).EndLine();
        rc = 1;
    }
    std::array<TLineStart, 256> columns;
    for (int col = 0; col < 256; ++col)
        columns[std::size_t(col)].Set(std::to_string(col) + '\t');
    // What was read before an error stays, and is shown too.
    for (int s = 0; s < book.Sheets().Count(); ++s) {
        lanhe::TSheet& sheet = book.SheetByIndex(s);
        (out << "sheet\t" << s << '\t').Escaped(sheet.Name()) << "\trows\t" << sheet.RowRecordCount();
        out.EndLine();
        // A row's cells share the start of their lines; columns are 0 to 255.
        int lastRow = -1;
        TLineStart start;
        sheet.ForEachCellText([&](int col, int row, QStringView text) {
            if (row != lastRow) {
                start.SetRow(s, row);
                lastRow = row;
            }
            out.CellLine(start, columns[std::size_t(col)], text);
        });
    }
    return rc;
}
