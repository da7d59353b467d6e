#pragma once
#include <QList>
#include <QObject>
#include <QString>

class QAbstractButton;
class QComboBox;
class QFileSystemModel;
class QListWidget;
class QTreeView;

// A mounted file system as the drive list offers it.
struct TVolume
{
    QString rootPath;
    QString name;
    bool readOnly = false;
};

namespace lanhe {
QList<TVolume> MountedVolumes();
}

// What the two backup-folder pickers share: the drive list, the folder tree linked to it, the
// list of database files of the open folder, and the making of new folders. A drive whose
// folder cannot take files is refused with a message and the picker returns home.
class TFolderPicker : public QObject
{
    Q_OBJECT
public:
    struct Controls
    {
        QComboBox* drives;
        QTreeView* tree;
        QListWidget* files;
    };
    // `title` captions the drive messages; `refuseReadOnlyMedia` gives read-only media their
    // own message instead of the write test's.
    TFolderPicker(const Controls& controls, const QString& title, bool refuseReadOnlyMedia, QObject* parent);

    QString Folder() const { return m_folder; }
    // The folder as the backup dialog takes it: a root keeps no closing separator unless it is
    // the top folder itself.
    QString ChosenFolder() const;
    void SetFolder(const QString& folder);
    void SetVolumes(const QList<TVolume>& volumes);

    // The drive list's change: the folder of the new drive, or home when it cannot take files.
    void DriveChanged();
    // 新建文件夹: asks for a name and makes that folder in the open folder.
    void NewFolder();

private:
    void ShowFolderFiles();
    void GoHome();
    void SelectVolumeOf(const QString& folder);

    Controls m_c;
    QString m_title;
    bool m_refuseReadOnlyMedia;
    QFileSystemModel* m_model;
    QList<TVolume> m_volumes;
    QString m_folder;
};
