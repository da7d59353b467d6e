#include "data/DatabaseCopy.h"

#include "data/Schema.h"
#include "data/dbware.h"
#include "settings/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>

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
    // `path` is a file's path, or with SQLITE_OPEN_URI a "file:" address (SourceAddress).
    TFileConnection(const QString& path, int flags)
    {
        // An absolute path is never taken for a "file:" address with options of its own.
        const QByteArray name = path.startsWith(QLatin1String("file:")) ? path.toUtf8()
                                                                       : QFile::encodeName(QFileInfo(path).absoluteFilePath());
        const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK)
            throw TDbError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc))).toStdString());
        sqlite3_busy_timeout(m_db, Tdbhouse::BusyTimeoutMs());
    }
    ~TFileConnection() { sqlite3_close_v2(m_db); }
    TFileConnection(const TFileConnection&) = delete;
    TFileConnection& operator=(const TFileConnection&) = delete;

    sqlite3* get() const { return m_db; }
    std::string Error() const { return sqlite3_errmsg(m_db); }

    // The text of each row of a statement's first column, the statement given `texts` as its
    // parameters ?1, ?2, ...; throws TDbError.
    QStringList Column(const QString& sql, const QStringList& texts = {}) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw TDbError(Error());
        for (int i = 0; i < texts.size(); ++i)
            sqlite3_bind_text(statement, i + 1, texts[i].toUtf8().constData(), -1, SQLITE_TRANSIENT);
        QStringList values;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            throw TDbError(Error());
        return values;
    }

    // Whether the statement can be compiled: names a table and columns that exist.
    bool Compiles(const QString& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        const bool compiles = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK;
        sqlite3_finalize(statement);
        return compiles;
    }

private:
    sqlite3* m_db = nullptr;
};

bool Sound(const TFileConnection& db)
{
    return db.Column(QStringLiteral("PRAGMA quick_check")) == QStringList{QStringLiteral("ok")};
}

// The rollback journal beside the file, as this program creates its databases. A file in WAL
// mode (copied from one an older version's restore left so) would keep "-wal" and "-shm" files
// beside it.
bool OwnJournalMode(const TFileConnection& db)
{
    return db.Column(QStringLiteral("PRAGMA journal_mode=DELETE")) == QStringList{QStringLiteral("delete")};
}

// A database file of our own making and the files SQLite keeps beside it.
void RemoveFileSet(const QString& path)
{
    for (const char* ending : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(ending));
}

QString CopyFolderList() { return ProgramFolder() + QStringLiteral("lanhe.copies"); }

// A line written by the program carries a check of its folder's name: a line added or changed
// by hand ("/", a home folder, a relative "backup") names no folder to clean.
QByteArray FolderCheck(const QByteArray& folder)
{
    return QCryptographicHash::hash("lanhe.copies:" + folder, QCryptographicHash::Sha256).toHex().left(16);
}

// One folder a line: its name, a tab and its check. A line break, tab or "%" in the name is
// written as "%0A", "%09" or "%25", so that no name splits into two lines.
QByteArray CopyFolderLine(const QString& folder)
{
    const QByteArray name = folder.toUtf8();
    QByteArray line;
    for (const char c : name) {
        if (c == '%' || c == '\n' || c == '\r' || c == '\t')
            line += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
        else
            line += c;
    }
    return line + '\t' + FolderCheck(name) + '\n';
}

// The folder of a line the program wrote; empty for any other line.
QString CopyFolderOfLine(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    const qsizetype tab = line.lastIndexOf('\t');
    if (tab < 0)
        return {};
    const QByteArray name = QByteArray::fromPercentEncoding(line.left(tab));
    if (line.mid(tab + 1) != FolderCheck(name))
        return {};
    const QString folder = QString::fromUtf8(name);
    // The program writes clean absolute paths; a relative one would be taken from whatever
    // folder the program was started in.
    return QDir::isAbsolutePath(folder) && QDir::cleanPath(folder) == folder ? folder : QString();
}

// Adds a folder to the list once; several instances may append at the same moment, and a line
// written twice does no harm. A list that cannot be written leaves the copy to go on.
void RememberCopyFolder(const QString& folder)
{
    if (CopyFolders().contains(folder))
        return;
    QFile list(CopyFolderList());
    if (list.open(QIODevice::WriteOnly | QIODevice::Append))
        list.write(CopyFolderLine(folder));
}

// An unfinished copy of the file "qmkDemo.db" is "~qmkDemo.db.复制中." and a random ending.
const QString UnfinishedStart = QStringLiteral("~");
const QString UnfinishedMark = QStringLiteral(".复制中.");

// A backup file's address, read only (a file name holding "?" or "#" stays a file name). A file
// in WAL mode would get "-wal" and "-shm" files beside it that a reader cannot remove: one with
// no journal or WAL file beside it is read as a file nobody changes, which makes none.
QString SourceAddress(const QString& path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    const bool alone = !QFileInfo::exists(file + QStringLiteral("-wal")) && !QFileInfo::exists(file + QStringLiteral("-journal"));
    return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)
        + (alone ? QStringLiteral("?immutable=1") : QStringLiteral("?mode=ro"));
}

// The source's rows, table by table, into the empty tables of `db`, key by key; rows without a
// key (a table made without it) come after the others in the source's order.
void CopyRows(const TFileConnection& db)
{
    for (const QString& table : TableNames()) {
        const QStringList columns = TableColumns(table);
        QStringList order;
        if (columns.contains(QStringLiteral("iid")))
            order << QStringLiteral("iid is null") << QStringLiteral("iid");
        if (db.Compiles(QStringLiteral("select rowid from source.%1").arg(table)))
            order << QStringLiteral("rowid");
        db.Column(QStringLiteral("insert into main.%1 (%2) select %2 from source.%1%3")
                      .arg(table, columns.join(u','),
                           order.isEmpty() ? QString() : QStringLiteral(" order by ") + order.join(u',')));
    }
}

// A new database in `built` with this program's tables, keys and indexes, holding the rows of
// `source`.
void BuildInOwnShape(const QString& source, const QString& built)
{
    const TFileConnection db(built, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI);
    db.Column(QStringLiteral("ATTACH ?1 AS source"), {SourceAddress(source)});
    db.Column(QStringLiteral("BEGIN"));
    for (const QString& statement : CreateTableStatements())
        db.Column(statement);
    CopyRows(db);
    for (const QString& statement : CreateIndexStatements())
        db.Column(statement);
    db.Column(QStringLiteral("COMMIT"));
    db.Column(QStringLiteral("DETACH source"));
}

// Whether every key of a table that has one can stay its key: whole numbers, none twice.
bool KeysFit(const TFileConnection& db, const QString& table)
{
    if (!TableColumns(table).contains(QStringLiteral("iid")))
        return true;
    return db.Column(QStringLiteral("select count(iid) = count(distinct iid) and count(iid) = total(typeof(iid) = 'integer') "
                                    "from %1")
                         .arg(table))
        == QStringList{QStringLiteral("1")};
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

std::unique_ptr<QTemporaryFile> UnfinishedCopy(const QString& target)
{
    const QFileInfo info(target);
    const QString folder = QDir::cleanPath(info.absolutePath());
    RememberCopyFolder(folder);
    auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(UnfinishedStart + info.fileName() + UnfinishedMark + QStringLiteral("XXXXXX")));
    if (!file->open())
        return nullptr;
    file->close();
    return file;
}

bool SnapshotDatabase(const QString& live, const QString& target)
{
    const std::unique_ptr<QTemporaryFile> temp = UnfinishedCopy(target);
    if (!temp)
        return false;
    // A copy that fails (a full disk) takes its journal with it; the connections are closed by then.
    const auto failed = [&temp] {
        RemoveFileSet(temp->fileName());
        return false;
    };
    try {
        CopyDatabase(live, temp->fileName());
        const TFileConnection copy(temp->fileName(), SQLITE_OPEN_READWRITE);
        if (!OwnJournalMode(copy) || !Sound(copy))
            return failed();
    } catch (const TDbError&) {
        return failed();
    }
    // rename() replaces the target in one step: readers see the old copy or the new one.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temp->fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), error);
    if (error)
        return failed();
    temp->setAutoRemove(false);
    return true;
}

QStringList CopyFolders()
{
    QFile list(CopyFolderList());
    if (!list.open(QIODevice::ReadOnly))
        return {};
    QStringList folders;
    while (!list.atEnd()) {
        const QString folder = CopyFolderOfLine(list.readLine());
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

TRestoreSource CheckRestoreSource(const QString& path)
{
    try {
        const TFileConnection db(SourceAddress(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        if (!Sound(db))
            return TRestoreSource::Damaged;
        // The restore copies the rows into a database of this program, which is in UTF-8.
        if (db.Column(QStringLiteral("PRAGMA encoding")) != QStringList{QStringLiteral("UTF-8")})
            return TRestoreSource::WrongShape;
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
            if (!KeysFit(db, table))
                return TRestoreSource::WrongShape;
        }
        return db.Column(QStringLiteral("select count(*) from zgxxb")).value(0).toLongLong() > 0 ? TRestoreSource::Fits
                                                                                                 : TRestoreSource::NoOperator;
    } catch (const TDbError&) {
        return TRestoreSource::Damaged;
    }
}

void RestoreDatabase(const QString& source, const QString& live)
{
    const std::unique_ptr<QTemporaryFile> temp = UnfinishedCopy(live);
    if (!temp)
        throw TDbError(QStringLiteral("%1: cannot create a file beside it").arg(live).toStdString());
    const QString built = temp->fileName();
    try {
        BuildInOwnShape(source, built);
        CopyDatabase(built, live);
    } catch (const TDbError&) {
        RemoveFileSet(built);
        throw;
    }
    RemoveFileSet(built);
    // A live file that an older version's restore left in WAL mode stays so through the copy;
    // it goes back to the program's journal mode unless another counter has it open now, which
    // is not waited for.
    try {
        const TFileConnection restored(live, SQLITE_OPEN_READWRITE);
        sqlite3_busy_timeout(restored.get(), 0);
        OwnJournalMode(restored);
    } catch (const TDbError&) {
    }
}

void RemoveStaleCopies(const QStringList& folders, const QDateTime& now)
{
    // Of the database and of the exit copies, "2024031514qmkdemo.db".
    static const QRegularExpression copyName(QStringLiteral("^%1(\\d{10})?%2[A-Za-z0-9]{6}(-journal|-wal|-shm)?$")
                                                 .arg(QRegularExpression::escape(UnfinishedStart),
                                                      QRegularExpression::escape(Tdbhouse::DatabaseFileName() + UnfinishedMark)),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString& folder : folders) {
        if (!QDir::isAbsolutePath(folder))
            continue;
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
            if (file.isSymLink() || !file.isFile() || !copyName.match(file.fileName()).hasMatch())
                continue;
            if (file.lastModified().secsTo(now) > 24 * 60 * 60)
                QFile::remove(file.filePath());
        }
    }
}

} // namespace lanhe
