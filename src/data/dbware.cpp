#include "data/dbware.h"

#include "data/Schema.h"
#include "settings/ProgramFolder.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <QUrl>
#include <cmath>

#include <sqlite3.h>

Tdbhouse* dbhouse = nullptr;
QString CurrentOperatorCode;
QString CurrentOperatorRights;
bool BatchPrintFlag = false;
bool TickedPrintFlag = false;
bool NoticePrintFlag = false;

namespace {

const QString ConnectionName = QStringLiteral("democnn");

QSqlDatabase Connection()
{
    QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    if (!db.isOpen())
        throw TDbError("The database is not open");
    return db;
}

std::string ErrorText(const QSqlError& error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.toStdString();
}

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// A program runs statements of a few dozen texts over and over; beyond this many different
// texts the remembered ones are dropped and gathered afresh.
constexpr qsizetype kRememberedStatements = 256;

} // namespace

// The statement with its ":name" parameters turned into positional ones, and the names in
// order of appearance. Quoted literals and names are copied unchanged, so a time such as
// '12:30' in a literal is no parameter.
struct TParsedSql
{
    QString text;
    QStringList params;
    QStringList keys;      // the names in lower case
    QHash<QString, qsizetype> keyIndex;   // each key and where it first stands
};

// Compiled statements of democnn by their positional text.
struct TStatementCache
{
    QHash<QString, std::shared_ptr<QSqlQuery>> prepared;
};

namespace {

TStatementCache* OpenStatements = nullptr;   // the cache of the live data module

TParsedSql ParseParams(const QString& sql)
{
    TParsedSql out;
    out.text.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out.text += QStringView(sql).sliced(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype end = i + 1;
            while (end < sql.size() && IsNameChar(sql[end]))
                ++end;
            out.params.append(sql.mid(i + 1, end - i - 1));
            out.keys.append(out.params.last().toLower());
            out.keyIndex.insert(out.keys.last(), out.keys.size() - 1);
            out.text += u'?';
            i = end;
        } else {
            qsizetype end = i + 1;
            while (end < sql.size() && sql[end] != u'\'' && sql[end] != u'"' && sql[end] != u'[' && sql[end] != u':')
                ++end;
            out.text += QStringView(sql).sliced(i, end - i);
            i = end;
        }
    }
    return out;
}

// Parsing is a function of the text alone, so one parse serves every query that runs it.
std::shared_ptr<const TParsedSql> ParsedFor(const QString& sql)
{
    static QHash<QString, std::shared_ptr<const TParsedSql>> parsed;
    if (const auto it = parsed.constFind(sql); it != parsed.constEnd())
        return *it;
    if (parsed.size() >= kRememberedStatements)
        parsed.clear();
    return *parsed.insert(sql, std::make_shared<const TParsedSql>(ParseParams(sql)));
}

// The statement compiled on democnn, from the cache while the connection stays open.
std::shared_ptr<QSqlQuery> Prepared(const QString& text)
{
    if (OpenStatements) {
        if (const auto it = OpenStatements->prepared.constFind(text); it != OpenStatements->prepared.constEnd())
            return *it;
    }
    auto q = std::make_shared<QSqlQuery>(Connection());
    q->setForwardOnly(true);
    if (!q->prepare(text))
        throw TDbError(ErrorText(q->lastError()));
    if (OpenStatements) {
        if (OpenStatements->prepared.size() >= kRememberedStatements)
            OpenStatements->prepared.clear();
        OpenStatements->prepared.insert(text, q);
    }
    return q;
}

QString ParamKey(const QString& name) { return (name.startsWith(u':') ? name.mid(1) : name).toLower(); }

// Text stays text (an empty text is "", never Null), dates become "yyyy-MM-dd", yes/no 0/1.
QVariant BindValue(const QVariant& value)
{
    if (!value.isValid())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        return text.isNull() ? QVariant(QString("")) : QVariant(text);
    }
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(value.toDate().toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    default:
        return value.isNull() ? QVariant() : value;
    }
}

// A result column that carries a plain name; anything else is an unnamed expression,
// which the old database called expr1000, expr1001, ... in column order.
bool IsPlainName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const bool first = i == 0;
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        const bool plain = QChar::isLetter(c) || c == u'_' || (!first && QChar::isNumber(c));
        if (!plain)
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TQuery::TQuery(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
{
    setObjectName(name);
}

void TQuery::Close()
{
    const bool wasActive = m_active;
    m_active = false;
    m_fields.clear();
    m_types.clear();
    m_exprColumns.clear();
    m_rows.clear();
    m_row = -1;
    m_bof = m_eof = true;
    if (wasActive)
        emit dataChanged();
}

void TQuery::ClearSql()
{
    m_sql.clear();
    m_parsed.reset();
    m_params.clear();
}

void TQuery::AddSql(const QString& line)
{
    m_sql.append(line);
    m_parsed.reset();
}

void TQuery::SetSql(const QString& text)
{
    ClearSql();
    AddSql(text);
}

QString TQuery::Sql() const { return m_sql.join(u'\n'); }

const TParsedSql& TQuery::Parsed() const
{
    if (!m_parsed)
        m_parsed = ParsedFor(Sql());
    return *m_parsed;
}

void TQuery::ParamByName(const QString& name, const QVariant& value)
{
    const QString key = ParamKey(name);
    if (!Parsed().keyIndex.contains(key))
        throw TDbError(QStringLiteral("Parameter '%1' not found in %2").arg(name, m_name).toStdString());
    m_params.insert(key, value);
}

namespace {

// Runs the statement with its values bound. The caller reads what it needs and finishes the
// statement, so that no statement stays in progress on the connection.
std::shared_ptr<QSqlQuery> Execute(const QString& queryName, const TParsedSql& parsed,
                                   const QHash<QString, QVariant>& values)
{
    const std::shared_ptr<QSqlQuery> q = Prepared(parsed.text);
    for (int i = 0; i < parsed.keys.size(); ++i) {
        const QString& key = parsed.keys[i];
        const auto it = values.constFind(key);
        if (it == values.constEnd())
            throw TDbError(QStringLiteral("Parameter '%1' of %2 has no value").arg(parsed.params[i], queryName).toStdString());
        q->bindValue(i, BindValue(*it));
    }
    if (!q->exec()) {
        const std::string error = ErrorText(q->lastError());
        q->finish();
        throw TDbError(error);
    }
    return q;
}

} // namespace

void TQuery::Open()
{
    Close();
    const std::shared_ptr<QSqlQuery> statement = Execute(m_name, Parsed(), m_params);
    QSqlQuery& q = *statement;
    if (!q.isSelect()) {
        q.finish();
        throw TDbError(QStringLiteral("The statement of %1 returns no rows").arg(m_name).toStdString());
    }
    const QSqlRecord record = q.record();
    for (int c = 0; c < record.count(); ++c) {
        m_fields.append(record.fieldName(c));
        m_types.push_back(record.field(c).metaType());
        if (!IsPlainName(record.fieldName(c)))
            m_exprColumns.push_back(c);
    }
    while (q.next()) {
        std::vector<QVariant> row(record.count());
        for (int c = 0; c < record.count(); ++c) {
            const QVariant v = q.value(c);
            if (!v.isNull())
                row[c] = v;
        }
        m_rows.push_back(std::move(row));
    }
    q.finish();
    m_active = true;
    m_row = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    emit dataChanged();
}

int TQuery::ExecSQL()
{
    Close();
    const std::shared_ptr<QSqlQuery> q = Execute(m_name, Parsed(), m_params);
    const int affected = q->numRowsAffected();
    q->finish();
    return affected;
}

int TQuery::RecordCount() const { return static_cast<int>(m_rows.size()); }

bool TQuery::Eof() const { return m_eof; }

bool TQuery::Bof() const { return m_bof; }

void TQuery::ApplyNavigation(int row, bool bof, bool eof)
{
    m_bof = bof;
    m_eof = eof;
    if (row != m_row) {
        m_row = row;
        emit currentRowChanged(row);
    }
}

void TQuery::MoveTo(int row)
{
    if (m_rows.empty())
        return;
    ApplyNavigation(std::clamp(row, 0, RecordCount() - 1), false, false);
}

void TQuery::First() { ApplyNavigation(m_rows.empty() ? -1 : 0, true, m_rows.empty()); }

void TQuery::Last() { ApplyNavigation(RecordCount() - 1, m_rows.empty(), true); }

void TQuery::Next()
{
    if (m_row + 1 < RecordCount())
        ApplyNavigation(m_row + 1, false, false);
    else
        m_eof = true;
}

void TQuery::Prior()
{
    if (m_row > 0)
        ApplyNavigation(m_row - 1, false, false);
    else
        m_bof = true;
}

void TQuery::SetRecNo(int row) { MoveTo(row); }

bool TQuery::Locate(const QString& field, const QVariant& value)
{
    const int column = FieldIndex(field);
    if (column < 0)
        throw TDbError(QStringLiteral("Field '%1' not found in %2").arg(field, m_name).toStdString());
    const QVariant wanted = BindValue(value);
    for (int r = 0; r < RecordCount(); ++r) {
        const QVariant& cell = m_rows[r][column];
        if (cell.isValid() != wanted.isValid())
            continue;
        if (!cell.isValid() || QVariant::compare(cell, wanted) == QPartialOrdering::Equivalent) {
            MoveTo(r);
            return true;
        }
    }
    return false;
}

int TQuery::FieldCount() const { return static_cast<int>(m_fields.size()); }

QString TQuery::FieldName(int column) const { return m_fields.value(column); }

QMetaType TQuery::FieldType(int column) const
{
    return column >= 0 && column < static_cast<int>(m_types.size()) ? m_types[column] : QMetaType();
}

int TQuery::FieldIndex(const QString& name) const
{
    for (int c = 0; c < FieldCount(); ++c) {
        if (m_fields[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    static const QRegularExpression alias(QStringLiteral("^expr(\\d{4})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = alias.match(name);
    if (!m.hasMatch())
        return -1;
    const int nth = m.captured(1).toInt() - 1000;
    if (nth < 0 || nth >= static_cast<int>(m_exprColumns.size()))
        return -1;
    return m_exprColumns[nth];
}

QVariant TQuery::Value(int row, int column) const
{
    if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount())
        return QVariant();
    return m_rows[row][column];
}

void TQuery::SetValue(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount())
        return;
    m_rows[row][column] = value.isNull() ? QVariant() : value;
    emit rowChanged(row);
}

QVariant TQuery::FieldByName(const QString& name) const
{
    const int column = FieldIndex(name);
    if (column < 0)
        throw TDbError(QStringLiteral("Field '%1' not found in %2").arg(name, m_name).toStdString());
    return Value(m_row, column);
}

QString TQuery::AsString(const QString& name) const
{
    const QVariant v = FieldByName(name);
    // Numbers read back as the old system showed them: 15 significant digits, no trailing zeros.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

double TQuery::AsFloat(const QString& name) const { return FieldByName(name).toDouble(); }

qlonglong TQuery::AsInteger(const QString& name) const
{
    const QVariant v = FieldByName(name);
    if (v.typeId() == QMetaType::Double)
        return std::llround(v.toDouble());
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? n : std::llround(v.toDouble());
}

bool TQuery::AsBoolean(const QString& name) const { return FieldByName(name).toBool(); }

QDate TQuery::AsDate(const QString& name) const
{
    const QVariant v = FieldByName(name);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// ---------------------------------------------------------------------------------------------

Tdbhouse::Tdbhouse(QObject* parent)
    : QObject(parent)
    , m_statements(std::make_unique<TStatementCache>())
{
    OpenStatements = m_statements.get();
    if (!QSqlDatabase::contains(ConnectionName))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
}

Tdbhouse::~Tdbhouse()
{
    CloseConnection();
    QSqlDatabase::removeDatabase(ConnectionName);
    if (OpenStatements == m_statements.get())
        OpenStatements = nullptr;
    if (dbhouse == this)
        dbhouse = nullptr;
}

QString Tdbhouse::DatabasePath() const { return lanhe::ProgramFolder() + DatabaseFileName(); }

bool Tdbhouse::OpenDatabaseConnection()
{
    CloseConnection();
    const QString path = DatabasePath();
    if (!QFileInfo(path).isFile())
        return false;
    QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    // mode=rw: a file that vanished in the meantime is not created empty.
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open())
        return false;
    // A file that is no database, or a database of another program, is refused.
    QStringList present = db.tables();
    for (QString& table : present)
        table = table.toLower();
    for (const QString& table : lanhe::TableNames()) {
        if (!present.contains(table.toLower())) {
            db.close();
            return false;
        }
    }
    // The bills of one year and area lie scattered over the file: a page cache that holds them
    // lets a query repeated with other filters read them from memory instead of the file.
    QSqlQuery(db).exec(QStringLiteral("pragma cache_size=-32768"));
    // A database of an older version gets the indexes the queries rely on. When another
    // program holds the file so long that they cannot be made, this run works without them.
    try {
        lanhe::CreateMissingIndexes(db);
    } catch (const TDbError&) {
    }
    return true;
}

void Tdbhouse::CloseConnection()
{
    for (TQuery* query : findChildren<TQuery*>(Qt::FindDirectChildrenOnly))
        query->Close();
    // Compiled statements belong to the connection that ends here.
    if (OpenStatements)
        OpenStatements->prepared.clear();
    QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    if (db.isValid())
        db.close();
}

bool Tdbhouse::Connected() const { return QSqlDatabase::database(ConnectionName, false).isOpen(); }

QSqlDatabase Tdbhouse::democnn() const { return QSqlDatabase::database(ConnectionName, false); }

bool Tdbhouse::InTransaction() const
{
    const QSqlDatabase db = democnn();
    if (!db.isOpen())
        return false;
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw TDbError("The database connection is not an SQLite connection");
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    return connection && sqlite3_get_autocommit(connection) == 0;
}

// ---------------------------------------------------------------------------------------------

namespace {

int& TransactionDepth()
{
    static int depth = 0;
    return depth;
}

void RunStatement(const QString& sql)
{
    const std::shared_ptr<QSqlQuery> q = Prepared(sql);
    const bool done = q->exec();
    const std::string error = done ? std::string() : ErrorText(q->lastError());
    q->finish();
    if (!done)
        throw TDbError(error);
}

QString SavepointName(int level) { return QStringLiteral("lanhe_%1").arg(level); }

// Ends the outermost transaction without storing anything. SQLite may have ended it already
// (some errors roll back by themselves); a connection that cannot leave it is closed, since
// every later write on it would land in a transaction that is never stored.
// Returns the reason when it had to close the connection.
std::string RollBackOutermost()
{
    std::string failure;
    try {
        if (dbhouse->InTransaction())
            RunStatement(QStringLiteral("ROLLBACK"));
    } catch (const TDbError& e) {
        failure = e.what();
    }
    if (dbhouse->InTransaction()) {
        dbhouse->CloseConnection();
        return "数据库连接无法结束事务，已关闭，请重新启动程序：" + failure;
    }
    return {};
}

} // namespace

TTransaction::TTransaction()
    : m_level(TransactionDepth() + 1)
{
    // BEGIN IMMEDIATE also refuses to start inside a transaction left open by anyone else.
    RunStatement(m_level == 1 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT ") + SavepointName(m_level));
    TransactionDepth() = m_level;
}

TTransaction::~TTransaction()
{
    if (m_done)
        return;
    TransactionDepth() = m_level - 1;
    if (m_level == 1) {
        RollBackOutermost();
        return;
    }
    try {
        RunStatement(QStringLiteral("ROLLBACK TO ") + SavepointName(m_level));
        RunStatement(QStringLiteral("RELEASE ") + SavepointName(m_level));
    } catch (const TDbError&) {
    }
}

void TTransaction::Commit()
{
    if (m_level > 1) {
        RunStatement(QStringLiteral("RELEASE ") + SavepointName(m_level));
        m_done = true;
        TransactionDepth() = m_level - 1;
        return;
    }
    try {
        RunStatement(QStringLiteral("COMMIT"));
    } catch (const TDbError& e) {
        m_done = true;
        TransactionDepth() = 0;
        const std::string closed = RollBackOutermost();
        throw TDbError(closed.empty() ? std::string(e.what()) : closed);
    }
    m_done = true;
    TransactionDepth() = 0;
}
