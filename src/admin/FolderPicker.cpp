/*
 * Lets the operator browse to a backup folder. The drive combo lists mounted, ready volumes; the
 * tree shows only folders of a file-system model; the file list shows the .db files of the open
 * folder. m_folder is the one piece of state they all follow. SetFolder moves the tree and the
 * drive choice to it, the tree's own navigation updates it, and DriveChanged checks that the new
 * drive can take files before moving there. Signals are blocked around programmatic changes so
 * they do not call back into the picker.
 */
#include "admin/FolderPicker.h"

#include "admin/BackupFiles.h"
#include "common/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QTreeView>

namespace lanhe {

QList<TVolume> MountedVolumes()
{
    QList<TVolume> volumes;
    // Volumes that are not ready, such as an empty disc drive, are left out of the list.
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady())
            volumes.append({s.rootPath(), s.displayName(), s.isReadOnly()});
    return volumes;
}

} // namespace lanhe

namespace {

bool Contains(const QString& root, const QString& folder)
{
    // The separator is added so that the root "/mnt/a" does not count as holding "/mnt/ab".
    const QString r = root.endsWith(u'/') ? root : root + u'/';
    return folder == root || folder.startsWith(r);
}

} // namespace

TFolderPicker::TFolderPicker(const Controls& controls, const QString& title, bool refuseReadOnlyMedia, QObject* parent)
    : QObject(parent), m_c(controls), m_title(title), m_refuseReadOnlyMedia(refuseReadOnlyMedia),
      m_model(new QFileSystemModel(this))
{
    // Only folders and drive roots are shown in the tree; files appear only in the separate list.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    m_c.tree->setModel(m_model);
    // Every column after the name (size, type, date) is hidden, which leaves a plain folder tree.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_c.tree->hideColumn(column);
    m_c.tree->header()->hide();
    m_c.files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Fires on the operator's navigation; SetFolder blocks this signal so that it does not fire
    // again for its own change.
    connect(m_c.tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        m_folder = m_model->filePath(index);
        ShowFolderFiles();
    });
    // The volumes are loaded before GoHome, so that SetFolder can select the drive entry that
    // holds home.
    SetVolumes(lanhe::MountedVolumes());
    GoHome();
}

QString TFolderPicker::ChosenFolder() const
{
    // cleanPath keeps the separator of a root, so "D:/" is chopped to "D:" unless it equals
    // QDir::rootPath().
    QString folder = QDir::cleanPath(m_folder);
    if (folder.endsWith(u'/') && folder != QDir::rootPath())
        folder.chop(1);
    return folder;
}

void TFolderPicker::SetVolumes(const QList<TVolume>& volumes)
{
    m_volumes = volumes;
    // Blocking keeps the clear-and-refill from sending index changes to listeners.
    const QSignalBlocker quiet(m_c.drives);
    m_c.drives->clear();
    for (const TVolume& v : volumes)
        m_c.drives->addItem(v.name.isEmpty() || v.name == v.rootPath ? v.rootPath : v.rootPath + QStringLiteral("  [") + v.name + u']');
    // The drive entry is chosen again for the current folder after the list has been rebuilt.
    SelectVolumeOf(m_folder);
}

void TFolderPicker::SetFolder(const QString& folder)
{
    m_folder = QDir::cleanPath(folder);
    SelectVolumeOf(m_folder);
    const QModelIndex index = m_model->index(m_folder);
    // The tree's currentChanged handler stays silent here, since m_folder has already been set.
    const QSignalBlocker quiet(m_c.tree->selectionModel());
    m_c.tree->setCurrentIndex(index);
    m_c.tree->scrollTo(index);
    ShowFolderFiles();
}

void TFolderPicker::SelectVolumeOf(const QString& folder)
{
    // The volume holding the folder is the one with the longest root that contains it.
    int best = -1;
    for (int i = 0; i < m_volumes.size(); ++i)
        if (Contains(m_volumes[i].rootPath, folder)
            && (best < 0 || m_volumes[i].rootPath.size() > m_volumes[best].rootPath.size()))
            best = i;
    const QSignalBlocker quiet(m_c.drives);
    m_c.drives->setCurrentIndex(best);
}

void TFolderPicker::GoHome() { SetFolder(QDir::homePath()); }

void TFolderPicker::DriveChanged()
{
    const int i = m_c.drives->currentIndex();
    // An empty combo or a stale index leaves the picker unchanged.
    if (i < 0 || i >= m_volumes.size())
        return;
    const TVolume& volume = m_volumes[i];
    // On the volume that holds home the operator lands at home, elsewhere at the volume's top.
    const QString home = QDir::homePath();
    // Root "/" holds "/home/u" by prefix, but if home lies on its own "/home" mount, choosing "/"
    // lands at "/" itself.
    const QString landing = Contains(volume.rootPath, home) && QStorageInfo(home).rootPath() == volume.rootPath
        ? home : volume.rootPath;
    switch (lanhe::CheckFolderWritable(landing, volume.readOnly)) {
    case lanhe::TFolderWrite::Writable:
        SetFolder(landing);
        return;
    case lanhe::TFolderWrite::ReadOnlyMedia:
        // With refuseReadOnlyMedia off, read-only media break out and get the same write-protect
        // message as other drives that take no files.
        if (m_refuseReadOnlyMedia) {
            GoHome();
            lanhe::Dialogs().Inform(m_title, QStringLiteral("光盘是只读的存储器，不能保存!"), lanhe::TMessageIcon::Error);
            return;
        }
        break;
    case lanhe::TFolderWrite::NotWritable:
        break;
    }
    // GoHome runs before the message, so the tree is already back at home while the message is
    // shown.
    GoHome();
    lanhe::Dialogs().Inform(m_title, QStringLiteral("软盘不可写，请检查软盘是否写保护!"), lanhe::TMessageIcon::Error);
}

void TFolderPicker::NewFolder()
{
    const QString name = lanhe::Dialogs().InputText(QStringLiteral("新建文件夹"), QStringLiteral("新文件夹名称："), QString());
    // An empty or cancelled name makes nothing.
    if (name.isEmpty())
        return;
    QDir(m_folder).mkdir(name);
    // Setting the same folder again rebuilds the tree position and the file list, so the new
    // folder shows up.
    SetFolder(m_folder);
}

void TFolderPicker::ShowFolderFiles()
{
    m_c.files->clear();
    // Only *.db files are listed, sorted by name.
    m_c.files->addItems(QDir(m_folder).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name));
}
