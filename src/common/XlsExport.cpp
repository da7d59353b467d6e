#include "common/XlsExport.h"

#include "common/Dialogs.h"
#include "common/XlsWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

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

// The value as the variant holds it: a cell must not pay for a conversion.
template <typename T>
const T& Stored(const QVariant& value)
{
    return *static_cast<const T*>(value.constData());
}

// The integer record holds 0..65535; anything else keeps its value as a number.
template <typename T>
void WriteWhole(TXlsFile& file, quint16 row, quint16 column, T value)
{
    if (std::in_range<quint16>(value))
        XlsWriteInteger(file, row, column, static_cast<quint16>(value));
    else
        XlsWriteNumber(file, row, column, static_cast<double>(value));
}

// Integers and doubles are numbers, everything else is a label (a Null an empty one).
void WriteCell(TXlsFile& file, quint16 row, quint16 column, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Short:
        return WriteWhole(file, row, column, Stored<short>(value));
    case QMetaType::UShort:
        return WriteWhole(file, row, column, Stored<ushort>(value));
    case QMetaType::Int:
        return WriteWhole(file, row, column, Stored<int>(value));
    case QMetaType::UInt:
        return WriteWhole(file, row, column, Stored<uint>(value));
    case QMetaType::Long:
        return WriteWhole(file, row, column, Stored<long>(value));
    case QMetaType::ULong:
        return WriteWhole(file, row, column, Stored<ulong>(value));
    case QMetaType::LongLong:
        return WriteWhole(file, row, column, Stored<qlonglong>(value));
    case QMetaType::ULongLong:
        return WriteWhole(file, row, column, Stored<qulonglong>(value));
    case QMetaType::Double:
        return XlsWriteNumber(file, row, column, Stored<double>(value));
    case QMetaType::Float:
        return XlsWriteNumber(file, row, column, Stored<float>(value));
    case QMetaType::QString:
        return XlsWriteLabel(file, row, column, Stored<QString>(value));
    default:
        return XlsWriteLabel(file, row, column, CellText(value));
    }
}

// The folder of the last export of this run; empty until one succeeded.
QString LastExportFolder;

} // namespace

QString ExportFolder()
{
    if (!LastExportFolder.isEmpty() && QFileInfo(LastExportFolder).isDir())
        return LastExportFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString ExportFilePath(const QString& chosen, const QString& folder)
{
    return QDir(folder).absoluteFilePath(chosen);
}

void RememberExportFolder(const QString& file)
{
    LastExportFolder = QFileInfo(file).absolutePath();
}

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

    // Only the first 256 columns can be visible (checked above), so indexes fit a word.
    const size_t columnCount = std::min(table.columns.size(), static_cast<size_t>(MaxColumns));
    const XlsHandle file = XlsCreateFile(fileName);
    TXlsFile& out = *file;
    XlsWriteFormat(out, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    for (size_t c = 0; c < columnCount; ++c) {
        if (table.columns[c].visible)
            XlsWriteLabel(out, 0, static_cast<quint16>(c), table.columns[c].title);
    }
    const int rowCount = static_cast<int>(table.rows.size());
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<TXlsCell>& cells = table.rows[r];
        const size_t n = std::min(columnCount, cells.size());
        for (size_t c = 0; c < n; ++c) {
            if (table.columns[c].visible && cells[c])
                WriteCell(out, static_cast<quint16>(r + 1), static_cast<quint16>(c), *cells[c]);
        }
        if (progress)
            progress(static_cast<int>(r + 1), rowCount);
    }
    if (!XlsCloseFile(out))
        return out.ErrorString();
    return {};
}

void ExportXlsTable(const TXlsTable& table, const TXlsExportHooks& hooks)
{
    if (table.rows.empty())
        return;
    if (QString limit = XlsTableLimitError(table); !limit.isEmpty()) {
        Dialogs().Inform(QStringLiteral("错误"), limit, TMessageIcon::Error);
        return;
    }
    // An existing file is replaced without a question, so the dialog asks none either.
    int type = 1;
    const QString folder = ExportFolder();
    QString fileName = Dialogs().SaveFileName(QString(), folder, {QStringLiteral("Excel files (*.xls)")}, type);
    if (fileName.isEmpty())
        return;
    fileName = ExportFilePath(fileName, folder);
    // The name as written: a name typed without an extension gets the workbook's.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xls");

    if (hooks.busy)
        hooks.busy(true);
    const QString error = WriteXlsTable(fileName, table, hooks.progress);
    if (hooks.busy)
        hooks.busy(false);

    if (!error.isEmpty()) {
        Dialogs().Inform(QStringLiteral("错误"), error, TMessageIcon::Error);
        return;
    }
    RememberExportFolder(fileName);
    Dialogs().ShowMessage(QStringLiteral("数据导出完毕！"));
    Dialogs().OpenFolder(QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
}

} // namespace lanhe
