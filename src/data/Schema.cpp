#include "data/Schema.h"

#include "data/DatabaseCopy.h"
#include "data/dbware.h"
#include "settings/Global.h"
#include "settings/SystemConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>
#include <algorithm>
#include <iterator>
#include <mutex>
#include <sodium.h>

namespace lanhe {
namespace {

// Column kinds: t text, i integer, d double, dt date ("yyyy-MM-dd" text), b yes/no (0/1).
struct Table
{
    const char* name;
    const char* columns;   // "name:kind" separated by blanks, in insert order
    bool keyed;            // has the growing key iid
    bool perConnection = false;   // filled and read back by one action: each connection has its own
};

const Table Tables[] = {
    {"x_dfdjb",
     "djh:t yhbh:t yhmc:t pyzjh:t qm1:d zm1:d qm2:d zm2:d cjdl1:d cjdl2:d ss1:d ss2:d hj1:d hj2:d "
     "dj1:d dj2:d je1:d je2:d zje:d skr:t drq:dt nf:i yf:i dyf:t scjy:d ssje:d bcjy:d cbr:t zsl:d "
     "ysje:d kxnr1:t kxlb1:t kxje1:d kxnr2:t kxlb2:t kxje2:d kxnr3:t kxlb3:t kxje3:d bzsm:t sfrq:dt "
     "mj:d dj:d wysl:d wyje:d wybzsm:t ssqy:t sbzsm:t dbzsm:t qm3:d zm3:d cjdl3:d ss3:d hj3:d dj3:d "
     "je3:d dbzsm3:t drrq:dt sfxz:b",
     true},
    {"x_djmxb",
     "djh:t yhbh:t yhmc:t kxnr:t kxlb:t je:d nf:i yf:i drq:dt dyf:t sfrq:dt ssqy:t bzsm:t drrq:dt",
     true},
    {"x_yhmcb",
     "yhmc:t pyzjh:t yhbh:t xh:i lxdh:t sdj:d ddj:d bzsm:t mj:d dj:d sfmj:t ssqy:t ddj2:d sqcsl:d "
     "dqcsl1:d dqcsl2:d sshbl:d",
     true},
    {"x_ssqyb", "ssqy:t", true},
    {"x_kxnrb", "kxnr:t", true},
    {"x_kxlbb", "kxlb:t", true},
    {"zgxxb", "py:t zgxm:t bz:t mm:t qxmc:t", true},
    {"x_chjlb", "nf:i yf:i yhbh:t yhmc:t ssqy:t drrq:dt", true},
    {"x_tjlsb", "yhbh:t yhmc:t zje:d ssje:d wsje:d ysje:d ssqy:t", false, true},
    {"tb_fhzb",
     "djh:t yhbh:t yhmc:t pyzjh:t qm1:t zm1:t qm2:t zm2:t cjdl1:t cjdl2:t ss1:t ss2:t hj1:t hj2:t "
     "dj1:t dj2:t je1:t je2:t zje:t skr:t drq:t nf:t yf:t dyf:t jedx:t dwz:t scjy:t ssje:t bcjy:t "
     "cbr:t ysje:t kxnr1:t kxlb1:t kxje1:d kxnr2:t kxlb2:t kxje2:d kxnr3:t kxlb3:t kxje3:d bzsm:t "
     "mj:t dj:t wysl:t wyje:t wybzsm:t wymc:t gsmc:t ssqy:t sbzsm:t dbzsm:t qm3:t zm3:t cjdl3:t "
     "ss3:t hj3:t dj3:t je3:t dbzsm3:t",
     true, true},
    {"x_cbmxb", "yhbh:t yhmc:t lxdh:t sqcs:d bqcs:d shsl:d hjsl:d xmmc:t ixh:i dysj:t", true, true},
    {"x_tzdyb",
     "dyrq:dt hh:t hm:t zm1:d qm1:d cjdl:d shsl:d hjsl:d dj:d je:d bzsm:t sfsf:t jesum:d",
     true, true},
};

// Lookups by bill number, household number, year and month, and import date; a household's
// bills in bill-number order with the balance and readings a new bill carries on; the bill query
// by year and area and by the bill's or the payment's date; the ticked bills a query clears.
struct Index
{
    const char* name;
    const char* definition;
};

const Index Indexes[] = {
    {"ix_dfdjb_djh", "x_dfdjb (djh)"},
    {"ix_dfdjb_yhbh_month", "x_dfdjb (yhbh, nf, yf)"},
    {"ix_dfdjb_yhbh_history", "x_dfdjb (yhbh, djh, nf, yf, bcjy, zm1, zm2, zm3)"},
    {"ix_dfdjb_nf_yf", "x_dfdjb (nf, yf)"},
    {"ix_dfdjb_nf_ssqy", "x_dfdjb (nf, ssqy)"},
    {"ix_dfdjb_drq", "x_dfdjb (drq)"},
    {"ix_dfdjb_sfrq", "x_dfdjb (sfrq)"},
    {"ix_dfdjb_drrq", "x_dfdjb (drrq)"},
    {"ix_dfdjb_ticked", "x_dfdjb (nf) where sfxz<>0"},
    {"ix_djmxb_djh", "x_djmxb (djh)"},
    {"ix_djmxb_yhbh", "x_djmxb (yhbh)"},
    {"ix_djmxb_nf_yf", "x_djmxb (nf, yf)"},
    {"ix_djmxb_drrq", "x_djmxb (drrq)"},
    {"ix_yhmcb_yhbh", "x_yhmcb (yhbh)"},
};

QString CreateIndexSql(const Index& index)
{
    return QStringLiteral("create index if not exists %1 on %2").arg(QLatin1String(index.name), QLatin1String(index.definition));
}

QString ColumnDefinition(const QString& column)
{
    const QString name = column.section(u':', 0, 0);
    const QString kind = column.section(u':', 1, 1);
    if (kind == u"t")
        return name + QStringLiteral(" TEXT COLLATE NOCASE");
    if (kind == u"i")
        return name + QStringLiteral(" INTEGER");
    if (kind == u"d")
        return name + QStringLiteral(" REAL");
    if (kind == u"dt")
        return name + QStringLiteral(" TEXT");
    // A new bill is not ticked.
    return name + QStringLiteral(" INTEGER DEFAULT 0");
}

QString CreateTableSql(const Table& table, const QString& create = QStringLiteral("create table"))
{
    QStringList columns;
    for (const QString& column : QString::fromLatin1(table.columns).split(u' ', Qt::SkipEmptyParts))
        columns.append(ColumnDefinition(column));
    if (table.keyed)
        columns.append(QStringLiteral("iid INTEGER PRIMARY KEY AUTOINCREMENT"));
    return QStringLiteral("%1 %2 (%3)").arg(create, QLatin1String(table.name), columns.join(QStringLiteral(", ")));
}

// Copies the rows of a table from one schema's table of that name into the other's, in the
// order they were inserted, keys and all; `condition` goes after the select.
QString CopyRowsSql(const Table& table, const QString& from, const QString& into, const QString& condition = {})
{
    const QString columns = TableColumns(QLatin1String(table.name)).join(u',');
    return QStringLiteral("insert into %1.%2 (%3) select %3 from %4.%2%5 order by %6")
        .arg(into, QLatin1String(table.name), columns, from, condition, table.keyed ? QStringLiteral("iid") : QStringLiteral("rowid"));
}

void Run(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw TDbError(q.lastError().text().toStdString());
}

void InitSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("The password library cannot start");
    });
}

} // namespace

void CreateMissingIndexes(QSqlDatabase db)
{
    QSqlQuery q(db);
    Run(q, QStringLiteral("select name from sqlite_master where type='index'"));
    QStringList present;
    while (q.next())
        present.append(q.value(0).toString().toLower());
    q.finish();
    for (const Index& index : Indexes)
        if (!present.contains(QLatin1String(index.name)))
            Run(q, CreateIndexSql(index));
    // The household index of older versions: the household-and-month index serves its look-ups.
    if (present.contains(QStringLiteral("ix_dfdjb_yhbh")))
        Run(q, QStringLiteral("drop index if exists ix_dfdjb_yhbh"));
}

QStringList TableNames()
{
    QStringList names;
    for (const Table& table : Tables)
        names.append(QLatin1String(table.name));
    return names;
}

QStringList TableColumns(const QString& name)
{
    QStringList columns;
    for (const Table& table : Tables) {
        if (name.compare(QLatin1String(table.name), Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& column : QString::fromLatin1(table.columns).split(u' ', Qt::SkipEmptyParts))
            columns.append(column.section(u':', 0, 0));
        if (table.keyed)
            columns.append(QStringLiteral("iid"));
    }
    return columns;
}

QStringList CreateTableStatements()
{
    QStringList statements;
    for (const Table& table : Tables)
        statements.append(CreateTableSql(table));
    return statements;
}

QStringList CreateIndexStatements()
{
    QStringList statements;
    for (const Index& index : Indexes)
        statements.append(CreateIndexSql(index));
    return statements;
}

void CreateSchema(QSqlDatabase db)
{
    QSqlQuery q(db);
    for (const QString& statement : CreateTableStatements() + CreateIndexStatements())
        Run(q, statement);
    // The administrator, who holds every right and starts with the shipped default password.
    if (!q.prepare(QStringLiteral("insert into zgxxb (py, zgxm, bz, mm, qxmc) values (?, ?, ?, ?, ?)")))
        throw TDbError(q.lastError().text().toStdString());
    q.addBindValue(QString::fromUtf16(AdminCode));
    q.addBindValue(QStringLiteral("系统管理员"));
    q.addBindValue(QStringLiteral("收款人"));
    q.addBindValue(HashPassword(DefaultOperatorPassword()));
    q.addBindValue(QStringLiteral("所有|"));
    if (!q.exec())
        throw TDbError(q.lastError().text().toStdString());
}

void CreateConnectionTables(QSqlDatabase db)
{
    QSqlQuery q(db);
    // The connection's tables in memory, not in the system's temporary folder: a batch print of
    // thousands of bills must not fail on a full system disk while the database's disk has room.
    // Set before any table of the connection exists, as changing it drops them.
    Run(q, QStringLiteral("pragma temp_store"));
    const bool inMemory = q.next() && q.value(0).toInt() == 2;
    q.finish();
    if (!inMemory)
        Run(q, QStringLiteral("pragma temp_store=memory"));
    for (const Table& table : Tables) {
        if (!table.perConnection)
            continue;
        Run(q, CreateTableSql(table, QStringLiteral("create temp table if not exists")));
        // Until this counter prints, it shows the last finished print kept in the stored table
        // (KeepConnectionTable), as the designers' previews do after a restart. A stored table
        // that cannot be read (an older file lacking a column) leaves the table empty.
        q.exec(CopyRowsSql(table, QStringLiteral("main"), QStringLiteral("temp"),
                           QStringLiteral(" where not exists (select 1 from temp.%1)").arg(QLatin1String(table.name))));
        q.finish();
    }
}

bool KeepConnectionTable(const QString& name)
{
    const auto table = std::find_if(std::begin(Tables), std::end(Tables), [&name](const Table& t) {
        return t.perConnection && name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0;
    });
    if (table == std::end(Tables) || !dbhouse)
        return false;
    try {
        TTransaction transaction;
        QSqlQuery q(dbhouse->democnn());
        Run(q, QStringLiteral("delete from main.%1").arg(QLatin1String(table->name)));
        Run(q, CopyRowsSql(*table, QStringLiteral("temp"), QStringLiteral("main")));
        q.finish();
        transaction.Commit();
    } catch (const TDbError&) {
        return false;
    }
    return true;
}

bool CreateDatabaseIfMissing(const QString& path)
{
    if (QFileInfo::exists(path))
        return false;
    // Built under a temporary name and renamed when complete, so a half-made database is
    // never taken for a real one. The temporary file is created owner-only.
    const std::unique_ptr<QTemporaryFile> made = UnfinishedCopy(path);
    if (!made)
        throw TDbError(QStringLiteral("Cannot create a file beside %1").arg(path).toStdString());
    QTemporaryFile& temp = *made;
    const QString connection = QStringLiteral("lanhe-setup-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(temp.fileName());
        try {
            if (!db.open())
                throw TDbError(db.lastError().text().toStdString());
            if (!db.transaction())
                throw TDbError(db.lastError().text().toStdString());
            CreateSchema(db);
            if (!db.commit())
                throw TDbError(db.lastError().text().toStdString());
            db.close();
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            throw;
        }
    }
    QSqlDatabase::removeDatabase(connection);
    QFile::setPermissions(temp.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    // rename() refuses to replace a file: one that appeared meanwhile is kept as it is.
    temp.setAutoRemove(false);
    if (!temp.rename(path)) {
        const QString reason = temp.errorString();
        QFile::remove(temp.fileName());
        if (QFileInfo::exists(path))
            return false;
        throw TDbError(QStringLiteral("Cannot create %1: %2").arg(path, reason).toStdString());
    }
    return true;
}

QString HashPassword(const QString& password)
{
    InitSodium();
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("Not enough memory to protect the password");
    return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString& storedHash, const QString& password)
{
    InitSodium();
    const QByteArray hash = storedHash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace lanhe
