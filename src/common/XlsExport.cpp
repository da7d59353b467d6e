#include "common/XlsExport.h"

#include "common/Dialogs.h"
#include "common/Gbk.h"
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

enum class CellKind { Integer, Number, Label };

CellKind KindOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return CellKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return CellKind::Number;
    default:
        return CellKind::Label;
    }
}

// The GBK bytes of all labels of a file, in writing order. Opening the converter costs more than
// converting a name, so the texts go through it together, each ended by a NUL (which no GBK
// character contains); a text holding a NUL of its own goes alone.
class TGbkTexts
{
public:
    void Add(const QString& text)
    {
        if (text.contains(QChar::Null)) {
            ConvertRun();
            m_bytes += ToGbk(text);
            m_ends.push_back(m_bytes.size());
        } else {
            m_run += text;
            m_run += QChar::Null;
        }
    }

    // Call once all texts are added.
    void Finish() { ConvertRun(); }

    QByteArrayView operator[](size_t i) const
    {
        const qsizetype start = i == 0 ? 0 : m_ends[i - 1];
        return QByteArrayView(m_bytes).sliced(start, m_ends[i] - start);
    }

private:
    void ConvertRun()
    {
        const QByteArray bytes = ToGbk(m_run);
        m_run.clear();
        m_bytes.reserve(m_bytes.size() + bytes.size());
        qsizetype start = 0;
        for (qsizetype end; (end = bytes.indexOf('\0', start)) >= 0; start = end + 1) {
            m_bytes += QByteArrayView(bytes).sliced(start, end - start);
            m_ends.push_back(m_bytes.size());
        }
    }

    QString m_run;
    QByteArray m_bytes;
    std::vector<qsizetype> m_ends;
};

void WriteCell(TXlsFile& file, quint16 row, quint16 column, const QVariant& value, CellKind kind,
               QByteArrayView label)
{
    switch (kind) {
    case CellKind::Integer: {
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
    case CellKind::Number:
        XlsWriteNumber(file, row, column, value.toDouble());
        return;
    case CellKind::Label:
        XlsWriteLabelGbk(file, row, column, label);
        return;
    }
}

// Calls write(row, column, value) for every data cell that goes into the file, in file order,
// and rowDone(row) after each row.
template <typename Write, typename RowDone>
void ForEachCell(const TXlsTable& table, size_t columnCount, Write write, RowDone rowDone)
{
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<TXlsCell>& cells = table.rows[r];
        const size_t n = std::min(columnCount, cells.size());
        for (size_t c = 0; c < n; ++c) {
            if (table.columns[c].visible && cells[c])
                write(r, c, *cells[c]);
        }
        rowDone(r);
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

    // Only the first 256 columns can be visible (checked above), so indexes fit a word.
    const size_t columnCount = std::min(table.columns.size(), static_cast<size_t>(MaxColumns));
    TGbkTexts labels;
    for (size_t c = 0; c < columnCount; ++c) {
        if (table.columns[c].visible)
            labels.Add(table.columns[c].title);
    }
    ForEachCell(
        table, columnCount,
        [&](size_t, size_t, const QVariant& value) {
            if (KindOf(value) == CellKind::Label)
                labels.Add(CellText(value));
        },
        [](size_t) {});
    labels.Finish();

    const XlsHandle file = XlsCreateFile(fileName);
    XlsWriteFormat(*file, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    size_t next = 0;
    for (size_t c = 0; c < columnCount; ++c) {
        if (table.columns[c].visible)
            XlsWriteLabelGbk(*file, 0, static_cast<quint16>(c), labels[next++]);
    }
    const int rowCount = static_cast<int>(table.rows.size());
    ForEachCell(
        table, columnCount,
        [&](size_t r, size_t c, const QVariant& value) {
            const CellKind kind = KindOf(value);
            WriteCell(*file, static_cast<quint16>(r + 1), static_cast<quint16>(c), value, kind,
                      kind == CellKind::Label ? labels[next++] : QByteArrayView());
        },
        [&](size_t r) {
            if (progress)
                progress(static_cast<int>(r + 1), rowCount);
        });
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
