// Prints every cell of a workbook as sheet, row, column and text, tab-separated, and each
// sheet's count of row records; for checking what an import will see in a payment file.
#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// One cell a line: tabs, line breaks and backslashes inside a text are written escaped.
QString Escaped(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: xlsdump WORKBOOK\n";
        return 2;
    }
    lanhe::TWorkbook book;
    book.SetFilename(args[1]);
    book.SetNoticeHandler([&err](const QString& text) { err << text << '\n'; });
    int rc = 0;
    try {
        book.LoadWorkbook();
    } catch (const lanhe::EWorkbookError& e) {
        err << e.Message() << '\n';
        rc = 1;
    }
    // What was read before an error stays, and is shown too.
    for (int s = 0; s < book.Sheets().Count(); ++s) {
        lanhe::TSheet& sheet = book.SheetByIndex(s);
        out << "sheet\t" << s << '\t' << Escaped(sheet.Name()) << "\trows\t" << sheet.RowRecordCount() << '\n';
        sheet.Cells().ForEachCell([&](const lanhe::TCell& cell) {
            const int row = int(cell.Key / 256), col = int(cell.Key % 256);
            out << s << '\t' << row << '\t' << col << '\t' << Escaped(sheet.CellText(col, row)) << '\n';
        });
    }
    return rc;
}
