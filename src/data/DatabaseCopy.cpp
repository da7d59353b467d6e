#include "data/DatabaseCopy.h"

#include "data/Schema.h"
#include "data/dbware.h"
#include "settings/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <filesystem>
#include <set>
#include <system_error>

#include <sqlite3.h>

namespace lanhe {
namespace {

// One SQLite connection of its own to a database file, closed when it goes.
class TFileConnection
{
public:
    TFileConnection(const QString& path, int flags)
    {
        // An absolute path is never taken for a "file:" address with options of its own.
        const int rc = sqlite3_open_v2(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK)
            throw TDbError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc))).toStdString());
        sqlite3_busy_timeout(m_db, Tdbhouse::BusyTimeoutMs());
    }
    ~TFileConnection() { sqlite3_close_v2(m_db); }
    TFileConnection(const TFileConnection&) = delete;
    TFileConnection& operator=(const TFileConnection&) = delete;

    sqlite3* get() const { return m_db; }
    std::string Error() const { return sqlite3_errmsg(m_db); }

    // The text of each row of a statement's first column; throws TDbError.
    QStringList Column(const QString& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw TDbError(Error());
        QStringList values;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            throw TDbError(Error());
        return values;
    }

private:
    sqlite3* m_db = nullptr;
};

bool Sound(const TFileConnection& db)
{
    return db.Column(QStringLiteral("PRAGMA quick_check")) == QStringList{QStringLiteral("ok")};
}

// A database file of our own making and the files SQLite keeps beside it.
void RemoveFileSet(const QString& path)
{
    for (const char* ending : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(ending));
}

QString CopyFolderList() { return ProgramFolder() + QStringLiteral("lanhe.copies"); }

// Adds a folder to the list once; several instances may append at the same moment, and a line
// written twice does no harm. A list that cannot be written leaves the copy to go on.
void RememberCopyFolder(const QString& folder)
{
    if (CopyFolders().contains(folder))
        return;
    QFile list(CopyFolderList());
    if (list.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        list.write(folder.toUtf8() + '\n');
}

} // namespace

void CopyDatabase(const QString& source, const QString& target)
{
    const TFileConnection from(source, SQLITE_OPEN_READWRITE);
    const TFileConnection to(target, SQLITE_OPEN_READWRITE);
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!backup)
        throw TDbError(to.Error());
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw TDbError(sqlite3_errstr(rc));
}

bool SnapshotDatabase(const QString& live, const QString& target)
{
    RememberCopyFolder(QFileInfo(target).absolutePath());
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return false;
    temp.close();
    // A copy that fails (a full disk) takes its journal with it; the connections are closed by then.
    const auto failed = [&temp] {
        RemoveFileSet(temp.fileName());
        return false;
    };
    try {
        CopyDatabase(live, temp.fileName());
        if (!Sound(TFileConnection(temp.fileName(), SQLITE_OPEN_READONLY)))
            return failed();
    } catch (const TDbError&) {
        return failed();
    }
    // rename() replaces the target in one step: readers see the old copy or the new one.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temp.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), error);
    if (error)
        return failed();
    temp.setAutoRemove(false);
    return true;
}

QStringList CopyFolders()
{
    QFile list(CopyFolderList());
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList folders;
    while (!list.atEnd()) {
        QString folder = QString::fromUtf8(list.readLine());
        if (folder.endsWith(u'\n'))
            folder.chop(1);
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

TRestoreSource CheckRestoreSource(const QString& path)
{
    try {
        const TFileConnection db(path, SQLITE_OPEN_READONLY);
        if (!Sound(db))
            return TRestoreSource::Damaged;
        // A view of the same name and columns is no table: the program's writes would fail on it.
        QStringList tables = db.Column(QStringLiteral("select name from sqlite_schema where type='table'"));
        for (QString& table : tables)
            table = table.toLower();
        for (const QString& table : TableNames()) {
            if (!tables.contains(table.toLower()))
                return TRestoreSource::WrongShape;
            std::set<QString> present;
            for (const QString& column : db.Column(QStringLiteral("select name from pragma_table_info('%1')").arg(table)))
                present.insert(column.toLower());
            for (const QString& column : TableColumns(table)) {
                if (!present.contains(column.toLower()))
                    return TRestoreSource::WrongShape;
            }
        }
        return db.Column(QStringLiteral("select count(*) from zgxxb")).value(0).toLongLong() > 0 ? TRestoreSource::Fits
                                                                                                 : TRestoreSource::NoOperator;
    } catch (const TDbError&) {
        return TRestoreSource::Damaged;
    }
}

void RemoveStaleCopies(const QStringList& folders, const QDateTime& now)
{
    static const QRegularExpression copyName(QStringLiteral("^(\\d{10})?%1\\.[A-Za-z0-9]{6}(-journal)?$")
                                                 .arg(QRegularExpression::escape(Tdbhouse::DatabaseFileName())),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (copyName.match(file.fileName()).hasMatch() && file.lastModified().secsTo(now) > 24 * 60 * 60)
                QFile::remove(file.filePath());
        }
    }
}

} // namespace lanhe
