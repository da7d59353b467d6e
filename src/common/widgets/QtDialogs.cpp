#include "common/widgets/QtDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QMessageBox>
#include <QTreeView>
#include <QUrl>

namespace lanhe {
namespace {

QWidget* owner() { return QApplication::activeWindow(); }

QMessageBox::Icon boxIcon(TMessageIcon icon)
{
    switch (icon) {
    case TMessageIcon::None: return QMessageBox::NoIcon;
    case TMessageIcon::Information: return QMessageBox::Information;
    case TMessageIcon::Question: return QMessageBox::Question;
    case TMessageIcon::Warning: return QMessageBox::Warning;
    case TMessageIcon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// What a desktop's title bar puts beside the caption: the window's icon and up to three buttons
// (minimise, maximise, close) of up to 46 pixels each, with their margins.
constexpr int TitleBarFurniture = 3 * 46 + 32;

// A box of a few words is narrow, and the desktop shortens a caption that does not fit its title
// bar ("岚…"): the box is kept as wide as its caption needs, in a title bar's bold face.
void KeepCaptionWhole(QMessageBox& b)
{
    auto* grid = qobject_cast<QGridLayout*>(b.layout());
    if (!grid)
        return;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int room = QFontMetrics(font).horizontalAdvance(b.windowTitle()) + TitleBarFurniture;
    grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

int box(TMessageIcon icon, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton preset)
{
    QMessageBox b(boxIcon(icon), title, text, buttons, owner());
    b.setDefaultButton(preset);
    KeepCaptionWhole(b);
    return b.exec();
}

// The size and date columns of the file dialog as a Chinese desktop shows them, in the program's
// date format. The dialog's own model writes them after the system locale, which on a desktop set
// to another language gives "300 bytes", "2.86 MiB" and "13 Dec 2026".
class TChineseFileColumns final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != SizeColumn && index.column() != DateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == DateColumn)
            return files->lastModified(source).toString(QStringLiteral("yyyy-MM-dd H:mm"));
        return files->isDir(source) ? QString() : FileSizeText(files->size(source));
    }

    static QString FileSizeText(qint64 bytes)
    {
        if (bytes < 1024)
            return QStringLiteral("%1 字节").arg(bytes);
        static const char* const units[] = {"KB", "MB", "GB", "TB"};
        double size = double(bytes) / 1024;
        int unit = 0;
        while (size >= 1024 && unit < 3) {
            size /= 1024;
            ++unit;
        }
        return QString::number(size, 'f', 1) + u' ' + QLatin1String(units[unit]);
    }

private:
    static constexpr int SizeColumn = 1;
    static constexpr int DateColumn = 3;
};

// Qt's own file dialog rather than the desktop's: it speaks the program's language whatever the
// desktop's, and its columns are set wide enough for Chinese file names and dates. With fileType,
// the file type shown first and then the one chosen; such a caller asks about an existing file itself.
QString chooseFile(QFileDialog::AcceptMode mode, const QString& caption, const QString& folder,
                   const QString& filter, QString* fileType = nullptr)
{
    QFileDialog d(owner(), caption, folder, filter);
    if (fileType) {
        d.setOption(QFileDialog::DontConfirmOverwrite);
        d.selectNameFilter(*fileType);
    }
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setProxyModel(new TChineseFileColumns(&d));
    d.setDirectory(folder);   // listed through the Chinese columns from the start
    d.setAcceptMode(mode);
    d.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    d.resize(760, 460);
    if (auto* list = d.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        // Name, size, kind and date columns side by side, each wide enough for its texts.
        const QFontMetrics metrics = header->fontMetrics();
        const int padding = 24;
        header->resizeSection(0, 260);
        header->resizeSection(1, qMax(metrics.horizontalAdvance(QStringLiteral("1023 字节")),
                                      metrics.horizontalAdvance(QStringLiteral("1023.9 MB"))) + padding);
        header->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("Excel 电子表格")) + padding);
        header->resizeSection(3, metrics.horizontalAdvance(QStringLiteral("2026-12-31 23:59")) + padding);
    }
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    if (fileType)
        *fileType = d.selectedNameFilter();
    return d.selectedFiles().constFirst();
}

} // namespace

void TQtDialogs::ShowMessage(const QString& text, TMessageIcon icon)
{
    box(icon, AppTitle, text, QMessageBox::Ok, QMessageBox::Ok);
}

void TQtDialogs::Inform(const QString& title, const QString& text, TMessageIcon icon)
{
    box(icon, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool TQtDialogs::Ask(const QString& title, const QString& text, TMessageIcon icon)
{
    return box(icon, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

bool TQtDialogs::Confirm(const QString& title, const QString& text, TMessageIcon icon)
{
    return box(icon, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

QString TQtDialogs::OpenFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return chooseFile(QFileDialog::AcceptOpen, caption, folder, filter);
}

QString TQtDialogs::SaveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return chooseFile(QFileDialog::AcceptSave, caption, folder, filter);
}

QString TQtDialogs::SaveFileName(const QString& caption, const QString& folder, const QStringList& filters,
                                 int& filterIndex)
{
    QString selected = filters.value(filterIndex - 1);
    const QString name = chooseFile(QFileDialog::AcceptSave, caption, folder, filters.join(QStringLiteral(";;")), &selected);
    if (const qsizetype chosen = filters.indexOf(selected); chosen >= 0)
        filterIndex = int(chosen) + 1;
    return name;
}

void TQtDialogs::OpenFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QString TQtDialogs::InputText(const QString& caption, const QString& prompt, const QString& value)
{
    return QInputDialog::getText(owner(), caption, prompt, QLineEdit::Normal, value);
}

} // namespace lanhe
