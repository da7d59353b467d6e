/*
 * Runs the program's SQL on the one SQLite connection named democnn and holds the program's
 * globals. TQuery collects a statement's text and parameter values, then Open binds them, steps
 * the compiled statement from StatementCache and copies every row into memory, while ExecSQL runs
 * it for its changes. Navigation then works over the copied rows with Bof/Eof flags. Tdbhouse owns
 * the connection: it opens the file, refuses files lacking the schema's tables, adds the
 * per-connection tables and missing indexes, and on closing closes its child queries and releases
 * compiled statements before the connection ends.
 */
#include "data/dbware.h"

#include "data/Binding.h"
#include "data/DemocnnHandle.h"
#include "data/LockWait.h"
#include "data/Schema.h"
#include "settings/ProgramFolder.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include <sqlite3.h>

// The destructor of the Tdbhouse it points at sets it back to null.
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
    // Looked up without opening: a closed connection throws here, so no statement runs against a
    // closed file.
    QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    if (!db.isOpen())
        throw TDbError(DatabaseErrorText(NotOpenResult, QStringLiteral("The database is not open")));
    return db;
}

sqlite3* Handle(const QSqlDatabase& db)
{
    // Qt's SQLite driver gives its sqlite3* inside a QVariant; the type name is checked before the
    // pointer is read out of it.
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw TDbError("The database connection is not an SQLite connection");
    return *static_cast<sqlite3* const*>(handle.constData());
}

// The statement compiled on democnn; compiling it needs the connection open.
sqlite3_stmt* CompiledOnDemocnn(const std::shared_ptr<TStatement>& statement)
{
    // An already compiled statement needs no handle; compiling calls DemocnnHandle, which throws
    // while the connection is closed.
    return statement->compiled ? statement->compiled : StatementCache::Compiled(statement, DemocnnHandle());
}

// parsed.slot maps the i-th parameter to its value slot; the first parameter whose slot was never
// given is named in the error.
void CheckGiven(const QString& queryName, const TParsedSql& parsed, const std::vector<char>& given)
{
    for (size_t i = 0; i < parsed.slot.size(); ++i) {
        if (!given[size_t(parsed.slot[i])])
            throw TDbError(QStringLiteral("Parameter '%1' of %2 has no value").arg(parsed.params[qsizetype(i)], queryName).toStdString());
    }
}

// The first step of a run, whose failure ends the run.
int FirstStep(sqlite3_stmt* statement)
{
    // Any result but a row or the end is an error; its text is read from the connection before
    // EndRun, so the message is the step's own.
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const std::string error = SqliteErrorText(sqlite3_db_handle(statement));
        EndRun(statement);
        throw TDbError(error);
    }
    TLockWait::Passed();
    return rc;
}

} // namespace

sqlite3* DemocnnHandle() { return Handle(Connection()); }

// ---------------------------------------------------------------------------------------------

TQuery::TQuery(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
{
    setObjectName(name);
}

void TQuery::Close()
{
    // dataChanged is emitted only when the query held a result, so closing a closed query signals
    // nothing.
    const bool wasActive = m_active;
    m_active = false;
    m_columns = {};
    m_rows.Clear();
    m_row = -1;
    m_bof = m_eof = true;
    if (wasActive)
        emit dataChanged();
}

void TQuery::ClearSql()
{
    m_sql.clear();
    m_statement.reset();
    m_values.clear();
    m_given.clear();
    m_carried.clear();
}

void TQuery::AddSql(const QString& line)
{
    // Values given so far are kept by key, since new text drops the parsed statement; Statement()
    // puts them back into the new statement's matching slots.
    CarryParams();
    m_sql.append(line);
}

void TQuery::CarryParams()
{
    if (!m_statement)
        return;
    // Only slots actually given are carried; a key the new text lacks is dropped when Statement()
    // reapplies them.
    for (size_t s = 0; s < m_given.size(); ++s) {
        if (m_given[s])
            m_carried.insert(m_statement->parsed.slotKeys[qsizetype(s)], m_values[s]);
    }
    m_statement.reset();
    m_values.clear();
    m_given.clear();
}

void TQuery::SetSql(const QString& text)
{
    // ClearSql also drops carried values, so unlike AddSql a new text starts with no parameter
    // given.
    ClearSql();
    AddSql(text);
}

QString TQuery::Sql() const { return m_sql.join(u'\n'); }

TStatement& TQuery::Statement()
{
    // Found lazily on first use; the remembered name order and last slot are reset because their
    // slot numbers belonged to the previous statement.
    if (!m_statement) {
        m_statement = StatementCache::Find(Sql());
        m_nameAfter.clear();
        m_lastSlot = -1;
        const size_t slotCount = size_t(m_statement->parsed.slotKeys.size());
        m_values.assign(slotCount, QVariant());
        m_given.assign(slotCount, 0);
        for (auto it = m_carried.cbegin(); it != m_carried.cend(); ++it) {
            const int slot = m_statement->parsed.slotIndex.value(it.key(), -1);
            if (slot >= 0) {
                m_values[size_t(slot)] = it.value();
                m_given[size_t(slot)] = 1;
            }
        }
        m_carried.clear();
    }
    return *m_statement;
}

// The names of a run come mostly in the order the SQL writes them, and a statement run row after
// row is given them in the same order each time, often as the very same strings. So the name that
// followed the slot given just before, last time, is compared first, then the name of the next
// slot in the SQL; only another name is looked up. A save gives some two hundred names, the
// import some 160 a row, and the look-up of each cost it a third of its time.
int TQuery::SlotOfNextName(const QString& name)
{
    const TParsedSql& parsed = Statement().parsed;
    // after is the slot following the one given last; -1 before any name, so the first name is
    // tried against slot 0.
    const size_t after = size_t(m_lastSlot + 1);
    if (after < m_nameAfter.size()) {
        const TGivenName& before = m_nameAfter[after];
        if (before.slot >= 0 && before.name.size() == name.size() && (before.name.constData() == name.constData() || before.name == name))
            return m_lastSlot = before.slot;
    }
    if (parsed.SpelledAs(int(after), name))
        return m_lastSlot = int(after);
    const int slot = parsed.SlotOf(name);
    if (slot >= 0) {
        // after can reach the slot count (after the last slot), hence one entry more than there
        // are slots.
        if (m_nameAfter.size() <= after)
            m_nameAfter.resize(size_t(parsed.slotKeys.size()) + 1);
        m_nameAfter[after] = {name, slot};
        m_lastSlot = slot;
    }
    // An unknown name returns -1 and leaves m_lastSlot where it was.
    return slot;
}

void TQuery::ParamByName(const QString& name, const QVariant& value)
{
    const int slot = SlotOfNextName(name);
    if (slot < 0)
        throw TDbError(QStringLiteral("Parameter '%1' not found in %2").arg(name, m_name).toStdString());
    m_values[size_t(slot)] = value;
    m_given[size_t(slot)] = 1;
}

void TQuery::Open()
{
    Close();
    const TParsedSql& parsed = Statement().parsed;
    CheckGiven(m_name, parsed, m_given);
    // The next row's names are again expected from the first slot.
    m_lastSlot = -1;
    // Held for the run: a statement let go by the cache meanwhile stays alive.
    const std::shared_ptr<TStatement> statement = m_statement;
    sqlite3_stmt* compiled = CompiledOnDemocnn(statement);
    QByteArray texts;
    BindValues(compiled, parsed, m_values, texts);
    int rc = FirstStep(compiled);
    const int columns = sqlite3_column_count(compiled);
    // Open is only for statements with result columns; ExecSQL runs the others.
    if (columns == 0) {
        EndRun(compiled);
        throw TDbError(QStringLiteral("The statement of %1 returns no rows").arg(m_name).toStdString());
    }
    // A kept description is reused only when its column count matches; a fresh one is kept only
    // when every column has a declared type, since undeclared kinds came from this run's first
    // row.
    if (statement->columns && statement->columns->fields.size() == columns) {
        m_columns = *statement->columns;
    } else {
        bool allDeclared = false;
        m_columns = DescribeColumns(compiled, rc == SQLITE_ROW, allDeclared);
        if (allDeclared)
            statement->columns = m_columns;
    }
    // Every row is copied out before EndRun, so the result stays readable after the statement is
    // reset.
    for (; rc == SQLITE_ROW; rc = sqlite3_step(compiled))
        m_rows.Append(compiled, columns);
    if (rc != SQLITE_DONE) {
        // A read that fails half way throws rather than pass part of the rows off as all.
        const std::string error = SqliteErrorText(sqlite3_db_handle(compiled));
        EndRun(compiled);
        Close();
        throw TDbError(error);
    }
    EndRun(compiled);
    m_active = true;
    // An empty result leaves the query on row -1 with Bof and Eof both true.
    m_row = RecordCount() == 0 ? -1 : 0;
    m_bof = true;
    m_eof = RecordCount() == 0;
    emit dataChanged();
}

int TQuery::ExecSQL()
{
    Close();
    const TParsedSql& parsed = Statement().parsed;
    CheckGiven(m_name, parsed, m_given);
    m_lastSlot = -1;
    const std::shared_ptr<TStatement> statement = m_statement;
    sqlite3_stmt* compiled = CompiledOnDemocnn(statement);
    QByteArray texts;
    BindValues(compiled, parsed, m_values, texts);
    FirstStep(compiled);
    EndRun(compiled);
    // sqlite3_changes counts the rows changed by the most recent insert, update or delete on the
    // connection.
    return sqlite3_changes(sqlite3_db_handle(compiled));
}

bool TQuery::Eof() const { return m_eof; }

bool TQuery::Bof() const { return m_bof; }

void TQuery::ApplyNavigation(int row, bool bof, bool eof)
{
    m_bof = bof;
    m_eof = eof;
    // currentRowChanged fires only when the row really moves.
    if (row != m_row) {
        m_row = row;
        emit currentRowChanged(row);
    }
}

void TQuery::MoveTo(int row)
{
    if (RecordCount() == 0)
        return;
    // Out-of-range rows are clamped: row 10 of 3 rows goes to row 2; with no rows nothing happens.
    ApplyNavigation(std::clamp(row, 0, RecordCount() - 1), false, false);
}

void TQuery::First() { ApplyNavigation(RecordCount() == 0 ? -1 : 0, true, RecordCount() == 0); }

// On an empty result this gives row -1 with both Bof and Eof set.
void TQuery::Last() { ApplyNavigation(RecordCount() - 1, RecordCount() == 0, true); }

void TQuery::Next()
{
    // At the last row Eof is set without moving and without a signal; Prior does likewise with Bof
    // at the first.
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
    // The wanted value is put in the form the rows hold, so it compares equal to a cell; a Null
    // cell matches only a Null wanted, and the first match becomes current.
    const QVariant wanted = StoredForm(value);
    for (int r = 0; r < RecordCount(); ++r) {
        const QVariant& cell = Value(r, column);
        if (cell.isValid() != wanted.isValid())
            continue;
        if (!cell.isValid() || QVariant::compare(cell, wanted) == QPartialOrdering::Equivalent) {
            MoveTo(r);
            return true;
        }
    }
    return false;
}

int TQuery::FieldCount() const { return static_cast<int>(m_columns.fields.size()); }

QString TQuery::FieldName(int column) const { return m_columns.fields.value(column); }

QMetaType TQuery::FieldType(int column) const
{
    return column >= 0 && column < static_cast<int>(m_columns.types.size()) ? m_columns.types[size_t(column)] : QMetaType();
}

int TQuery::FieldIndex(const QString& name) const
{
    for (int c = 0; c < FieldCount(); ++c) {
        if (m_columns.fields[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    // An old-style alias picks an unnamed column by its place: in "select yhbh, count(*), sum(je)"
    // exprColumns is {1, 2}, so Expr1001 gives column 2 and Expr1002 gives -1.
    static const QRegularExpression alias(QStringLiteral("^expr(\\d{4})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = alias.match(name);
    if (!m.hasMatch())
        return -1;
    const int nth = m.captured(1).toInt() - 1000;
    if (nth < 0 || nth >= static_cast<int>(m_columns.exprColumns.size()))
        return -1;
    return m_columns.exprColumns[size_t(nth)];
}

const QVariant& TQuery::Value(int row, int column) const { return m_rows.Value(row, column); }

void TQuery::SetValue(int row, int column, const QVariant& value)
{
    // Rows or columns out of range are ignored without a signal.
    if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount())
        return;
    m_rows.Set(row, column, value);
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
    // Doubles round half away from zero: 2.5 gives 3, -2.5 gives -3; text such as "12.7" fails
    // toLongLong and rounds to 13.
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
    // left(10) keeps the date part of a "yyyy-MM-dd hh:mm:ss" text; any other text yields an
    // invalid QDate.
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// ---------------------------------------------------------------------------------------------

Tdbhouse::Tdbhouse(QObject* parent)
    : QObject(parent)
{
    // The connection is registered only once, so a second Tdbhouse reuses it.
    if (!QSqlDatabase::contains(ConnectionName))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
}

Tdbhouse::~Tdbhouse()
{
    CloseConnection();
    // Removed after closing, so the registration ends on a closed connection.
    QSqlDatabase::removeDatabase(ConnectionName);
    if (dbhouse == this)
        dbhouse = nullptr;
}

QString Tdbhouse::DatabasePath() const { return lanhe::ProgramFolder() + DatabaseFileName(); }

namespace {
// Ten seconds until changed through SetBusyTimeoutMs.
int BusyTimeout = 10000;
} // namespace

int Tdbhouse::BusyTimeoutMs() { return BusyTimeout; }

void Tdbhouse::SetBusyTimeoutMs(int milliseconds) { BusyTimeout = milliseconds; }

void Tdbhouse::SetLockWaitHook(std::function<void(bool waiting)> hook) { TLockWait::SetHook(std::move(hook)); }

bool Tdbhouse::OpenDatabaseConnection()
{
    // Opening again first closes the old connection, releasing its compiled statements and
    // emptying its queries.
    CloseConnection();
    const QString path = DatabasePath();
    // A missing path gives false instead of creating an empty database.
    if (!QFileInfo(path).isFile())
        return false;
    QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    // mode=rw: a file that vanished in the meantime is not created empty.
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    // URI parsing is switched on so the ?mode=rw in the name takes effect.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db.open())
        return false;
    // Installed before the first statement, the table check, runs on the new connection.
    TLockWait::Install(Handle(db));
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
    try {
        // The connection tables must exist before any print or summary query; if they cannot be
        // made the connection is closed and opening fails.
        lanhe::CreateConnectionTables(db);
    } catch (const TDbError&) {
        db.close();
        return false;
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
    // Only queries that are direct children of this object are closed here.
    for (TQuery* query : findChildren<TQuery*>(Qt::FindDirectChildrenOnly))
        query->Close();
    // Compiled statements belong to the connection that ends here.
    StatementCache::Release();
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
    sqlite3* connection = Handle(db);
    // SQLite reports autocommit off exactly while a transaction is open on the connection.
    return connection && sqlite3_get_autocommit(connection) == 0;
}

