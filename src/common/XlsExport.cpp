#include "common/XlsExport.h"

#include "common/Dialogs.h"
#include "common/XlsWriter.h"

#include <QDateTime>
#include <QFileInfo>

namespace lanhe {
namespace {

// Rows 0..16383 (the title row included) and columns 0..255 are all a sheet of this format has.
constexpr int MaxDataRows = 16383;
constexpr int MaxColumns = 256;

// A cell's text as the grid shows it: dates "yyyy-MM-dd", times "H:mm:ss".
QString CellText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime at = value.toDateTime();
        return at.time() == QTime(0, 0) ? at.toString(QStringLiteral("yyyy-MM-dd"))
                                        : at.toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

void WriteCell(TXlsFile& file, quint16 row, quint16 column, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // The integer record holds 0..65535; anything else keeps its value as a number.
        const bool fits = value.typeId() == QMetaType::ULongLong
                              ? value.toULongLong() <= 0xFFFF
                              : value.toLongLong() >= 0 && value.toLongLong() <= 0xFFFF;
        if (fits)
            XlsWriteInteger(file, row, column, static_cast<quint16>(value.toLongLong()));
        else
            XlsWriteNumber(file, row, column, value.toDouble());
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        XlsWriteNumber(file, row, column, value.toDouble());
        return;
    default:
        XlsWriteLabel(file, row, column, CellText(value));
    }
}

} // namespace

QString XlsTableLimitError(const TXlsTable& table)
{
    if (table.rows.size() > static_cast<size_t>(MaxDataRows))
        return QStringLiteral("数据有 %1 行，超过 Excel 2.1 文件能容纳的 %2 行，未导出！")
            .arg(table.rows.size())
            .arg(MaxDataRows);
    for (size_t c = MaxColumns; c < table.columns.size(); ++c) {
        if (table.columns[c].visible)
            return QStringLiteral("数据有 %1 列，超过 Excel 2.1 文件能容纳的 %2 列，未导出！")
                .arg(table.columns.size())
                .arg(MaxColumns);
    }
    return {};
}

QString WriteXlsTable(const QString& fileName, const TXlsTable& table, const TXlsProgress& progress)
{
    if (QString limit = XlsTableLimitError(table); !limit.isEmpty())
        return limit;

    const XlsHandle file = XlsCreateFile(fileName);
    XlsWriteFormat(*file, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    // Only the first 256 columns can be visible (checked above), so indexes fit a word.
    const size_t columnCount = std::min(table.columns.size(), static_cast<size_t>(MaxColumns));
    for (size_t c = 0; c < columnCount; ++c) {
        if (table.columns[c].visible)
            XlsWriteLabel(*file, 0, static_cast<quint16>(c), table.columns[c].title);
    }
    const int rowCount = static_cast<int>(table.rows.size());
    for (int r = 0; r < rowCount && !file->Failed(); ++r) {
        const std::vector<TXlsCell>& cells = table.rows[r];
        const size_t n = std::min(columnCount, cells.size());
        for (size_t c = 0; c < n; ++c) {
            if (table.columns[c].visible && cells[c])
                WriteCell(*file, static_cast<quint16>(r + 1), static_cast<quint16>(c), *cells[c]);
        }
        if (progress)
            progress(r + 1, rowCount);
    }
    if (!XlsCloseFile(*file))
        return file->ErrorString();
    return {};
}

void ExportXlsTable(const TXlsTable& table, const TXlsExportHooks& hooks)
{
    if (table.rows.empty())
        return;
    if (QString limit = XlsTableLimitError(table); !limit.isEmpty()) {
        Dialogs().Inform(QStringLiteral("错误"), limit);
        return;
    }
    QString fileName = Dialogs().SaveFileName(QString(), QString(), QStringLiteral("Excel files (*.xls)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xls");

    if (hooks.busy)
        hooks.busy(true);
    const QString error = WriteXlsTable(fileName, table, hooks.progress);
    if (hooks.busy)
        hooks.busy(false);

    if (!error.isEmpty()) {
        Dialogs().Inform(QStringLiteral("错误"), error);
        return;
    }
    Dialogs().ShowMessage(QStringLiteral("数据导出完毕！"));
    Dialogs().OpenFolder(QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
}

} // namespace lanhe
