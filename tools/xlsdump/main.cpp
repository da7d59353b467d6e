// Prints every cell of a workbook as sheet, row, column and text, tab-separated, and each
// sheet's count of row records; for checking what an import will see in a payment file.
#include "workbook/TextBuffer.h"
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

// The start of a dump line up to a row ("sheet<TAB>row<TAB>") or a column ("column<TAB>"), in a
// padded slot copied whole.
struct TLineStart
{
    static constexpr std::size_t kNumber = 11; // the characters of an int at most
    static constexpr std::size_t kSlot = 32;   // two numbers and their tabs fit
    std::array<char, kSlot> Text{};
    std::size_t Size = 0;

    void Set(std::string_view text)
    {
        Size = std::min(text.size(), Text.size());
        std::memcpy(Text.data(), text.data(), Size);
    }
    // "sheet<TAB>row<TAB>", written in place: it changes with every row.
    void SetRow(int sheet, int row)
    {
        char* p = std::to_chars(Text.data(), Text.data() + kNumber, sheet).ptr;
        *p++ = '\t';
        p = std::to_chars(p, p + kNumber, row).ptr;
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
        Put<false>(Utf8(text));
        return *this;
    }
    // A text with tabs, line breaks and backslashes escaped, so each cell stays one line.
    TDumpWriter& Escaped(QStringView text)
    {
        Put<true>(Utf8(text));
        return *this;
    }
    // A cell's whole line: its row's start, its column's, its text escaped, the line end. Fast
    // path for texts up to kShortText bytes: the starts are copied in fixed widths (their slots
    // are padded), so such a line costs one check of the room left; longer texts go piece by piece.
    void CellLine(const TLineStart& row, const TLineStart& column, QUtf8StringView text)
    {
        const auto n = std::size_t(text.size());
        if (n > kShortText) {
            Raw(row.Text.data(), row.Size).Raw(column.Text.data(), column.Size);
            Put<true>(text);
            EndLine();
            return;
        }
        Room(kLineRoom);
        char* p = m_buffer.get() + m_used;
        std::memcpy(p, row.Text.data(), row.Text.size());
        p += row.Size;
        std::memcpy(p, column.Text.data(), column.Text.size());
        p = CopyEscaped(p + column.Size, text.data(), n);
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
    static constexpr std::size_t kShortText = 2048;
    static constexpr std::size_t kLineRoom = sizeof(TLineStart::Text) * 2 + kShortText * 2 + 1;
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
    QUtf8StringView Utf8(QStringView text)
    {
        m_text.clear();
        lanhe::AppendUtf8(m_text, text);
        return QUtf8StringView(m_text.constData(), m_text.size());
    }
    // UTF-8 text, escaped or not, in pieces that fit the buffer.
    template <bool escape> void Put(QUtf8StringView text)
    {
        constexpr std::size_t kStep = kPiece / 2;
        for (std::size_t from = 0; from < std::size_t(text.size()); from += kStep) {
            const std::size_t n = std::min(std::size_t(text.size()) - from, kStep);
            Room(2 * n);
            char* p = m_buffer.get() + m_used;
            if (escape) {
                p = CopyEscaped(p, text.data() + from, n);
            } else {
                std::memcpy(p, text.data() + from, n);
                p += n;
            }
            m_used = std::size_t(p - m_buffer.get());
        }
    }
    // Whether none of eight bytes is a control character or a backslash (the bytes of UTF-8
    // beyond ASCII never are). A byte found may make the next one look found too, which only
    // sends a text the careful way.
    static bool Plain(std::uint64_t x)
    {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull, kSigns = 0x8080808080808080ull;
        constexpr std::uint64_t kFirstPrintable = 0x20, kBackslash = 0x5C;
        const std::uint64_t slash = x ^ (kBackslash * kOnes);
        return ((((x - kFirstPrintable * kOnes) & ~x) | ((slash - kOnes) & ~slash)) & kSigns) == 0;
    }
    // Copies n bytes of UTF-8 with tabs, line breaks and backslashes escaped; returns the end.
    // Fast path: texts without a control character or a backslash, as nearly all cells are, are
    // checked and copied eight bytes at a time (four for shorter ones), the last eight
    // overlapping the ones before; any other goes byte by byte.
    static char* CopyEscaped(char* p, const char* s, std::size_t n)
    {
        std::uint64_t x;
        if (n >= 8) {
            std::size_t i = 0;
            for (; i + 8 < n; i += 8) {
                std::memcpy(&x, s + i, 8);
                if (!Plain(x))
                    return CopyEscapedBytes(p, s, n);
                std::memcpy(p + i, &x, 8);
            }
            std::memcpy(&x, s + n - 8, 8);
            if (!Plain(x))
                return CopyEscapedBytes(p, s, n);
            std::memcpy(p + n - 8, &x, 8);
            return p + n;
        }
        if (n >= 4) {
            std::uint32_t low, high;
            std::memcpy(&low, s, 4);
            std::memcpy(&high, s + n - 4, 4);
            if (!Plain(low | std::uint64_t(high) << 32))
                return CopyEscapedBytes(p, s, n);
            std::memcpy(p, &low, 4);
            std::memcpy(p + n - 4, &high, 4);
            return p + n;
        }
        return CopyEscapedBytes(p, s, n);
    }
    static char* CopyEscapedBytes(char* p, const char* s, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c < 0x80 && kEscapes[c]) {
                *p++ = '\\';
                *p++ = kEscapes[c];
            } else {
                *p++ = char(c);
            }
        }
        return p;
    }

    std::FILE* m_out;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    lanhe::CellUtf8Buffer m_text; // the UTF-8 of a sheet name or a message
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
        sheet.ForEachCellUtf8Text([&](int col, int row, QUtf8StringView text) {
            if (row != lastRow) {
                start.SetRow(s, row);
                lastRow = row;
            }
            out.CellLine(start, columns[std::size_t(col)], text);
        });
    }
    return rc;
}
