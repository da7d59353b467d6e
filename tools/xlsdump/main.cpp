// Prints every cell of a workbook as sheet, row, column and text, tab-separated, and each
// sheet's count of row records; for checking what an import will see in a payment file.
#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"

#include <QCoreApplication>
#include <QStringEncoder>

#include <charconv>
#include <cstdio>
#include <string>

namespace {

// The one writer of the dump: UTF-8 collected in a large buffer and written a piece at a time,
// so a payment file of a million cells costs a few hundred writes, not one per cell.
class TDumpWriter
{
public:
    explicit TDumpWriter(std::FILE* out) : m_out(out) { m_buffer.reserve(kPiece + 1024); }
    TDumpWriter(const TDumpWriter&) = delete;
    TDumpWriter& operator=(const TDumpWriter&) = delete;
    ~TDumpWriter() { Flush(); }

    TDumpWriter& operator<<(char c)
    {
        m_buffer.push_back(c);
        return *this;
    }
    TDumpWriter& operator<<(const char* text)
    {
        m_buffer.append(text);
        return *this;
    }
    TDumpWriter& operator<<(int value)
    {
        char digits[16];
        m_buffer.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        return *this;
    }
    TDumpWriter& operator<<(QStringView text)
    {
        Encode(text);
        return *this;
    }
    // A text with tabs, line breaks and backslashes escaped, so each cell stays one line.
    TDumpWriter& Escaped(QStringView text)
    {
        qsizetype from = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const char* escape = c == u'\\' ? "\\\\" : c == u'\t' ? "\\t" : c == u'\n' ? "\\n" : c == u'\r' ? "\\r" : nullptr;
            if (escape) {
                Encode(text.sliced(from, i - from));
                m_buffer.append(escape);
                from = i + 1;
            }
        }
        Encode(text.sliced(from));
        return *this;
    }
    // Ends a line; writes the buffer once it holds a piece.
    void EndLine()
    {
        m_buffer.push_back('\n');
        if (m_buffer.size() >= kPiece)
            Flush();
    }
    void Flush()
    {
        if (!m_buffer.empty())
            std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
        m_buffer.clear();
        std::fflush(m_out);
    }

private:
    static constexpr std::size_t kPiece = 1 << 16;

    void Encode(QStringView text)
    {
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        const std::size_t at = m_buffer.size();
        if (ascii) {
            m_buffer.resize(at + std::size_t(text.size()));
            for (qsizetype i = 0; i < text.size(); ++i)
                m_buffer[at + std::size_t(i)] = char(text[i].unicode());
            return;
        }
        m_buffer.resize(at + std::size_t(m_utf8.requiredSpace(text.size())));
        char* end = m_utf8.appendToBuffer(m_buffer.data() + at, text);
        m_buffer.resize(std::size_t(end - m_buffer.data()));
    }

    std::FILE* m_out;
    std::string m_buffer;
    QStringEncoder m_utf8{QStringEncoder::Utf8};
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
    // What was read before an error stays, and is shown too.
    for (int s = 0; s < book.Sheets().Count(); ++s) {
        lanhe::TSheet& sheet = book.SheetByIndex(s);
        (out << "sheet\t" << s << '\t').Escaped(sheet.Name()) << "\trows\t" << sheet.RowRecordCount();
        out.EndLine();
        sheet.ForEachCellText([&](int col, int row, QStringView text) {
            (out << s << '\t' << row << '\t' << col << '\t').Escaped(text).EndLine();
        });
    }
    return rc;
}
