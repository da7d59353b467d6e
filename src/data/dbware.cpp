#include "data/dbware.h"

#include "data/LockWait.h"
#include "data/Schema.h"
#include "settings/ProgramFolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>
#include <cmath>
#include <optional>

#include <sqlite3.h>

Tdbhouse* dbhouse = nullptr;
QString CurrentOperatorCode;
QString CurrentOperatorRights;
bool BatchPrintFlag = false;
bool TickedPrintFlag = false;
bool NoticePrintFlag = false;

namespace {

const QString ConnectionName = QStringLiteral("democnn");

// Not a result code of SQLite's: the data module's connection is closed.
constexpr int NotOpen = -1;

QSqlDatabase Connection()
{
    QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    if (!db.isOpen())
        throw TDbError(DatabaseErrorText(NotOpen, QStringLiteral("The database is not open")));
    return db;
}

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// What each common failure means to the operator, by SQLite's primary result code.
struct TCause
{
    int code;
    const char16_t* text;
};

constexpr TCause Causes[] = {
    {NotOpen, u"数据库未打开，请退出本系统后重新登录"},
    {SQLITE_BUSY, u"数据库正被其他收费电脑或程序使用，请稍后再试"},
    {SQLITE_LOCKED, u"数据库正被其他收费电脑或程序使用，请稍后再试"},
    {SQLITE_FULL, u"磁盘已满，数据未能写入，请腾出磁盘空间后再试"},
    {SQLITE_READONLY, u"数据库文件是只读的，数据未能写入"},
    {SQLITE_CANTOPEN, u"无法打开数据库文件，请检查文件及其所在文件夹是否存在、能否写入"},
    {SQLITE_IOERR, u"读写数据库文件时出错，请检查磁盘"},
    {SQLITE_CORRUPT, u"数据库文件已损坏，请用备份恢复数据"},
    {SQLITE_NOTADB, u"数据库文件已损坏，请用备份恢复数据"},
};

// A statement naming a table or column the database lacks: SQLite reports it as a plain error.
bool NamesMissingTableOrColumn(const QString& driverText)
{
    return driverText.startsWith(QLatin1String("no such table")) || driverText.startsWith(QLatin1String("no such column"))
        || driverText.contains(QLatin1String(" has no column named "));
}

// A program runs statements of a few dozen texts over and over; beyond this many different
// texts the remembered ones are dropped and gathered afresh.
constexpr qsizetype kRememberedStatements = 256;

} // namespace

std::string DatabaseErrorText(int resultCode, const QString& driverText)
{
    const int primary = resultCode < 0 ? resultCode : resultCode & 0xff;
    const char16_t* cause = nullptr;
    if (primary == SQLITE_ERROR && NamesMissingTableOrColumn(driverText))
        cause = u"数据库中缺少所需的数据表或字段，可能不是本系统的数据库";
    for (const TCause& known : Causes) {
        if (known.code == primary)
            cause = known.text;
    }
    if (!cause)
        return driverText.toStdString();
    return QStringLiteral("%1（%2）").arg(QString::fromUtf16(cause), driverText).toStdString();
}

namespace {

// Raised whenever compiled statements are let go, so a statement remembered by a parsed text
// is only used while it is still alive.
quint64 CompiledGeneration = 1;

quint32 PlainHash(QStringView name)
{
    quint32 h = 2166136261u;
    for (const QChar c : name)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

} // namespace

// The statement with its ":name" parameters turned into positional ones, and the names in
// order of appearance. Quoted literals and names are copied unchanged, so a time such as
// '12:30' in a literal is no parameter. A name that stands twice takes one value: values are
// kept per slot, one slot per distinct name.
struct TParsedSql
{
    QString text;
    QStringList params;
    QStringList keys;      // the names in lower case
    std::vector<int> slot;                // the slot of each position
    QHash<QString, int> slotIndex;        // each key and its slot
    QStringList slotKeys;                 // the key of each slot
    // Each name as the SQL spells it and in lower case, by its plain hash: a name given as
    // written is found without lowering it.
    struct Spelling
    {
        quint32 hash;
        int slot;
        QString name;
    };
    std::vector<Spelling> spellings;      // by hash
    // The statement the writes run, compiled once on democnn.
    mutable sqlite3_stmt* compiled = nullptr;
    mutable quint64 compiledIn = 0;
    // The columns of the compiled statement's result, when every one has a declared type: a
    // statement run row after row describes them once.
    struct Columns
    {
        QStringList fields;
        std::vector<QMetaType> types;
        std::vector<int> exprColumns;
    };
    mutable std::optional<Columns> described;
    mutable const sqlite3_stmt* describedFor = nullptr;
    mutable quint64 describedIn = 0;

    int SlotOf(const QString& name) const   // -1 when the SQL holds no such name
    {
        const QStringView bare = name.startsWith(u':') ? QStringView(name).sliced(1) : QStringView(name);
        const quint32 h = PlainHash(bare);
        auto it = std::lower_bound(spellings.begin(), spellings.end(), h,
                                   [](const Spelling& s, quint32 value) { return s.hash < value; });
        for (; it != spellings.end() && it->hash == h; ++it) {
            if (it->name == bare)
                return it->slot;
        }
        return slotIndex.value(bare.toString().toLower(), -1);
    }

    // The names as they were given last time, in the order given since the statement last ran:
    // a statement run bill after bill is given the same names in the same order, so the name
    // given at that place before is compared first and the look-up mostly skipped.
    struct Given
    {
        QString name;
        int slot;
    };
    mutable std::vector<Given> givenOrder;

    int SlotOfNth(size_t nth, const QString& name) const   // -1 when the SQL holds no such name
    {
        if (nth < givenOrder.size()) {
            const Given& before = givenOrder[nth];
            if (before.name.size() == name.size() && (before.name.constData() == name.constData() || before.name == name))
                return before.slot;
        }
        const int found = SlotOf(name);
        if (found >= 0) {
            if (nth < givenOrder.size())
                givenOrder[nth] = {name, found};
            else if (nth == givenOrder.size() && nth < 2 * size_t(slotKeys.size()) + 8)
                givenOrder.push_back({name, found});
        }
        return found;
    }
};

// Compiled statements of democnn by their positional text.
struct TStatementCache
{
    QHash<QString, sqlite3_stmt*> compiled;

    ~TStatementCache() { ReleaseCompiled(); }
    // Before the connection closes: a statement left compiled would keep it open.
    void ReleaseCompiled()
    {
        for (sqlite3_stmt* statement : std::as_const(compiled))
            sqlite3_finalize(statement);
        compiled.clear();
        ++CompiledGeneration;
    }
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
            const auto known = out.slotIndex.constFind(out.keys.last());
            if (known == out.slotIndex.constEnd()) {
                out.slotIndex.insert(out.keys.last(), int(out.slotKeys.size()));
                out.slot.push_back(int(out.slotKeys.size()));
                out.slotKeys.append(out.keys.last());
                for (const QString& spelling : {out.params.last(), out.keys.last()})
                    out.spellings.push_back({PlainHash(spelling), out.slot.back(), spelling});
            } else {
                out.slot.push_back(*known);
                out.spellings.push_back({PlainHash(out.params.last()), *known, out.params.last()});
            }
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
    std::stable_sort(out.spellings.begin(), out.spellings.end(),
                     [](const TParsedSql::Spelling& a, const TParsedSql::Spelling& b) { return a.hash < b.hash; });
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

sqlite3* Handle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw TDbError("The database connection is not an SQLite connection");
    return *static_cast<sqlite3* const*>(handle.constData());
}

std::string SqliteError(sqlite3* db)
{
    return DatabaseErrorText(sqlite3_errcode(db), QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(db))));
}

// A write statement compiled on democnn; finalized after use only when no cache keeps it.
class TCompiled
{
public:
    TCompiled(sqlite3_stmt* statement, bool owned) : m_statement(statement), m_owned(owned) {}
    ~TCompiled()
    {
        if (m_owned)
            sqlite3_finalize(m_statement);
    }
    TCompiled(const TCompiled&) = delete;
    TCompiled& operator=(const TCompiled&) = delete;
    sqlite3_stmt* get() const { return m_statement; }
    bool owned() const { return m_owned; }

private:
    sqlite3_stmt* m_statement;
    bool m_owned;
};

TCompiled Compiled(const TParsedSql& parsed)
{
    if (parsed.compiled && parsed.compiledIn == CompiledGeneration)
        return {parsed.compiled, false};
    if (OpenStatements) {
        if (const auto it = OpenStatements->compiled.constFind(parsed.text); it != OpenStatements->compiled.constEnd()) {
            parsed.compiled = *it;
            parsed.compiledIn = CompiledGeneration;
            return {*it, false};
        }
    }
    sqlite3* db = Handle(Connection());
    sqlite3_stmt* statement = nullptr;
    const void* tail = nullptr;
    const QString& text = parsed.text;
    if (sqlite3_prepare16_v2(db, text.utf16(), int(text.size() * sizeof(char16_t)), &statement, &tail) != SQLITE_OK) {
        const std::string error = SqliteError(db);
        sqlite3_finalize(statement);
        throw TDbError(error);
    }
    const qsizetype used = static_cast<const ushort*>(tail) - text.utf16();
    if (!statement)
        throw TDbError("The statement is empty");
    if (!QStringView(text).sliced(used).trimmed().isEmpty()) {
        sqlite3_finalize(statement);
        throw TDbError("Unable to execute multiple statements at a time");
    }
    if (!OpenStatements)
        return {statement, true};
    if (OpenStatements->compiled.size() >= kRememberedStatements)
        OpenStatements->ReleaseCompiled();
    OpenStatements->compiled.insert(text, statement);
    parsed.compiled = statement;
    parsed.compiledIn = CompiledGeneration;
    return {statement, false};
}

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

int BindText(sqlite3_stmt* statement, int position, const QString& text, void (*lifetime)(void*))
{
    return sqlite3_bind_text16(statement, position, text.utf16(), int(text.size() * sizeof(char16_t)), lifetime);
}

// The bytes a bound value takes in the block of bound texts at most: three per UTF-16 unit of a
// text, a date's ten.
size_t RoomFor(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return 3 * size_t(static_cast<const QString*>(value.constData())->size());
    case QMetaType::QDate:
        return 10;
    default:
        return 0;
    }
}

// Writes the text as UTF-8 as QString::toUtf8 does, a half of a character pair standing alone
// becoming '?', and returns the end: the same bytes reach the file without a buffer of its own.
char* AppendUtf8(char* out, QStringView text)
{
    const char16_t* c = text.utf16();
    const char16_t* const end = c + text.size();
    while (c < end) {
        char32_t u = *c++;
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | u >> 6);
            *out++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xE0 | u >> 12);
            *out++ = char(0x80 | (u >> 6 & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && c < end && QChar::isLowSurrogate(*c)) {
            u = QChar::surrogateToUcs4(char16_t(u), *c++);
            *out++ = char(0xF0 | u >> 18);
            *out++ = char(0x80 | (u >> 12 & 0x3F));
            *out++ = char(0x80 | (u >> 6 & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            *out++ = '?';
        }
    }
    return out;
}

// A date as the database keeps it, "yyyy-MM-dd", written out directly into `out`, which moves
// past it: the locale's date formatting costs more than the rest of a bill line's binding.
int BindDate(sqlite3_stmt* statement, int position, const QDate& date, char*& out)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y < 1 || y > 9999)
        return BindText(statement, position, date.toString(QStringLiteral("yyyy-MM-dd")), SQLITE_TRANSIENT);
    const char text[10] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10), '-',
                           char('0' + m / 10),   char('0' + m % 10),       '-',
                           char('0' + d / 10),   char('0' + d % 10)};
    char* at = std::copy(std::begin(text), std::end(text), out);
    std::swap(at, out);
    return sqlite3_bind_text(statement, position, at, 10, SQLITE_STATIC);
}

// Binds a value as ParamByName took it, by the rules of BindValue, and then as the database
// driver binds: the same types reach the file. A given text or date goes in as UTF-8, the
// database's own encoding, written at `out` (room enough, see RoomFor), which moves past it and
// must stay until the statement has run; a given byte array is bound in place: the given value
// must live until then too.
int BindGiven(sqlite3_stmt* statement, int position, const QVariant& value, char*& out)
{
    if (!value.isValid())
        return sqlite3_bind_null(statement, position);
    switch (value.typeId()) {
    case QMetaType::QString: {
        const auto* text = static_cast<const QString*>(value.constData());
        if (text->isEmpty())
            return sqlite3_bind_text(statement, position, "", 0, SQLITE_STATIC);
        char* const at = out;
        out = AppendUtf8(out, *text);
        return sqlite3_bind_text(statement, position, at, int(out - at), SQLITE_STATIC);
    }
    case QMetaType::QDate: {
        const auto* date = static_cast<const QDate*>(value.constData());
        return date->isValid() ? BindDate(statement, position, *date, out) : sqlite3_bind_null(statement, position);
    }
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, position, value.toBool() ? 1 : 0);
    default:
        break;
    }
    if (value.isNull())
        return sqlite3_bind_null(statement, position);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        if (bytes->isNull())
            return sqlite3_bind_null(statement, position);
        return sqlite3_bind_blob(statement, position, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
        return sqlite3_bind_int(statement, position, *static_cast<const int*>(value.constData()));
    case QMetaType::Double:
        return sqlite3_bind_double(statement, position, *static_cast<const double*>(value.constData()));
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, position, value.toLongLong());
    case QMetaType::QDateTime:
    case QMetaType::QTime: {
        const bool isTime = value.typeId() == QMetaType::QTime;
        if (isTime ? value.toTime().isNull() : value.toDateTime().isNull())
            return sqlite3_bind_null(statement, position);
        return BindText(statement, position,
                        isTime ? value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")) : value.toDateTime().toString(Qt::ISODateWithMs),
                        SQLITE_TRANSIENT);
    }
    default:
        return BindText(statement, position, value.toString(), SQLITE_TRANSIENT);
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
    m_cells = {};
    m_text = {};
    // An empty deque still holds a block of its own; a write closes its query many times a save.
    if (!m_held.empty())
        m_held = {};
    m_rowCount = 0;
    m_row = -1;
    m_bof = m_eof = true;
    if (wasActive)
        emit dataChanged();
}

void TQuery::ClearSql()
{
    RememberParsed(false);
    m_sql.clear();
    m_values.clear();
    m_given.clear();
    m_carried.clear();
}

void TQuery::AddSql(const QString& line)
{
    CarryParams();
    RememberParsed(true);
    m_sql.append(line);
}

// Keeps the parse that is dropped with the lines it was made from, unless it was taken back
// from the latest kept. `keepLines`: the lines stay the query's too, else they are handed over.
void TQuery::RememberParsed(bool keepLines)
{
    if (!m_parsed)
        return;
    if (m_recent.front().parsed == m_parsed) {
        m_parsed.reset();
        return;
    }
    QStringList oldest = std::move(m_recent.back().lines);
    std::move_backward(m_recent.begin(), m_recent.end() - 1, m_recent.end());
    TRecentSql& latest = m_recent.front();
    latest.parsed = std::move(m_parsed);
    if (keepLines) {
        latest.lines = m_sql;
    } else {
        // The query's list of lines goes to the parse, the oldest one's comes back, emptied
        // by the caller: a text set row after row reuses the same few lists.
        latest.lines = std::move(m_sql);
        m_sql = std::move(oldest);
    }
}

void TQuery::CarryParams()
{
    if (!m_parsed)
        return;
    for (size_t s = 0; s < m_given.size(); ++s) {
        if (m_given[s])
            m_carried.insert(m_parsed->slotKeys[qsizetype(s)], m_values[s]);
    }
    m_values.clear();
    m_given.clear();
}

void TQuery::SetSql(const QString& text)
{
    ClearSql();
    AddSql(text);
}

QString TQuery::Sql() const { return m_sql.join(u'\n'); }

const TParsedSql& TQuery::Parsed() const
{
    if (!m_parsed) {
        const auto kept = std::find_if(m_recent.begin(), m_recent.end(),
                                       [this](const TRecentSql& r) { return r.parsed && r.lines == m_sql; });
        if (kept != m_recent.end()) {
            std::rotate(m_recent.begin(), kept, kept + 1);
            m_parsed = m_recent.front().parsed;
        } else {
            m_parsed = ParsedFor(Sql());
        }
        m_nameCursor = 0;
        m_values.assign(m_parsed->slotKeys.size(), QVariant());
        m_given.assign(m_parsed->slotKeys.size(), 0);
        for (auto it = m_carried.cbegin(); it != m_carried.cend(); ++it) {
            const int slot = m_parsed->slotIndex.value(it.key(), -1);
            if (slot >= 0) {
                m_values[size_t(slot)] = it.value();
                m_given[size_t(slot)] = 1;
            }
        }
    }
    return *m_parsed;
}

void TQuery::ParamByName(const QString& name, const QVariant& value)
{
    const int slot = Parsed().SlotOfNth(m_nameCursor++, name);
    if (slot < 0)
        throw TDbError(QStringLiteral("Parameter '%1' not found in %2").arg(name, m_name).toStdString());
    m_values[size_t(slot)] = value;
    m_given[size_t(slot)] = 1;
}

namespace {

void CheckGiven(const QString& queryName, const TParsedSql& parsed, const std::vector<char>& given)
{
    for (size_t i = 0; i < parsed.slot.size(); ++i) {
        if (!given[size_t(parsed.slot[i])])
            throw TDbError(QStringLiteral("Parameter '%1' of %2 has no value").arg(parsed.params[qsizetype(i)], queryName).toStdString());
    }
}

} // namespace

namespace {

// The type the database driver gives a result column: by its declared type, else by the
// value in the first row; unknown for a computed column of an empty result.
QMetaType ColumnType(sqlite3_stmt* statement, int column, bool hasRow, bool& byDeclaration)
{
    const auto* declared = static_cast<const char16_t*>(sqlite3_column_decltype16(statement, column));
    const QString name = declared ? QString::fromUtf16(declared).toLower() : QString();
    byDeclaration = !name.isEmpty();
    if (!name.isEmpty()) {
        if (name == u"integer" || name == u"int")
            return QMetaType::fromType<int>();
        if (name == u"double" || name == u"float" || name == u"real" || name.startsWith(u"numeric"))
            return QMetaType::fromType<double>();
        if (name == u"blob")
            return QMetaType::fromType<QByteArray>();
        if (name == u"boolean" || name == u"bool")
            return QMetaType::fromType<bool>();
        return QMetaType::fromType<QString>();
    }
    switch (hasRow ? sqlite3_column_type(statement, column) : SQLITE_NULL) {
    case SQLITE_INTEGER:
        return QMetaType::fromType<int>();
    case SQLITE_FLOAT:
        return QMetaType::fromType<double>();
    case SQLITE_BLOB:
        return QMetaType::fromType<QByteArray>();
    case SQLITE_TEXT:
        return QMetaType::fromType<QString>();
    default:
        return QMetaType();
    }
}

// Binds every value of the statement, from the values the query holds. The texts' UTF-8 is
// kept in one block until the next statement is bound; every run ends (Finish) before that.
void BindAll(sqlite3_stmt* statement, const TParsedSql& parsed, const std::vector<QVariant>& values)
{
    static std::vector<char> utf8;
    size_t room = 0;
    for (const int slot : parsed.slot)
        room += RoomFor(values[size_t(slot)]);
    if (utf8.size() < room)
        utf8.resize(room);
    char* out = utf8.data();
    for (size_t i = 0; i < parsed.slot.size(); ++i) {
        if (BindGiven(statement, int(i) + 1, values[size_t(parsed.slot[i])], out) != SQLITE_OK) {
            const std::string error = SqliteError(sqlite3_db_handle(statement));
            sqlite3_clear_bindings(statement);
            throw TDbError(error);
        }
    }
}

// Ends a run of the statement, so that none stays in progress on the connection. Its values
// stay bound: no run starts without binding every one of them anew.
void Finish(sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
}

// Runs a statement that returns no rows, with the values given for its parameters; the rows it
// changed. Throws TDbError.
int RunToEnd(const TParsedSql& parsed, const std::vector<QVariant>& values)
{
    const TCompiled compiled = Compiled(parsed);
    sqlite3_stmt* statement = compiled.get();
    BindAll(statement, parsed, values);
    const int rc = sqlite3_step(statement);
    const std::string error = rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string() : SqliteError(sqlite3_db_handle(statement));
    Finish(statement);
    if (!error.empty())
        throw TDbError(error);
    TLockWait::Passed();
    return sqlite3_changes(sqlite3_db_handle(statement));
}

} // namespace

// The values of the statement's current row, typed as the database driver types them:
// integers as qlonglong, reals as double, texts as QString, blobs as QByteArray, Null as an
// invalid QVariant.
void TQuery::AppendRow(sqlite3_stmt* statement)
{
    for (int c = 0; c < FieldCount(); ++c) {
        TCell& cell = m_cells.emplace_back();
        switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER:
            cell.kind = TCell::Kind::Integer;
            cell.integer = sqlite3_column_int64(statement, c);
            break;
        case SQLITE_FLOAT:
            cell.kind = TCell::Kind::Real;
            cell.real = sqlite3_column_double(statement, c);
            break;
        case SQLITE_NULL:
            break;
        case SQLITE_BLOB: {
            const char* bytes = static_cast<const char*>(sqlite3_column_blob(statement, c));
            cell.kind = TCell::Kind::Held;
            cell.at = m_held.size();
            m_held.emplace_back(QByteArray(bytes, sqlite3_column_bytes(statement, c)));
            break;
        }
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            cell.kind = TCell::Kind::Text;
            cell.size = static_cast<quint32>(sqlite3_column_bytes(statement, c));
            cell.at = m_text.size();
            m_text.append(text, cell.size);
            break;
        }
        }
    }
}

// Statements run as bare compiled statements: pages run them row after row and fetch every
// row, and the query layer's own binding and row copies cost more than the work itself.
void TQuery::Open()
{
    Close();
    const TParsedSql& parsed = Parsed();
    CheckGiven(m_name, parsed, m_given);
    m_nameCursor = 0;
    const TCompiled compiled = Compiled(parsed);
    sqlite3_stmt* statement = compiled.get();
    BindAll(statement, parsed, m_values);
    int rc = sqlite3_step(statement);
    const int columns = sqlite3_column_count(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const std::string error = SqliteError(sqlite3_db_handle(statement));
        Finish(statement);
        throw TDbError(error);
    }
    TLockWait::Passed();
    if (columns == 0) {
        Finish(statement);
        throw TDbError(QStringLiteral("The statement of %1 returns no rows").arg(m_name).toStdString());
    }
    if (parsed.described && parsed.describedFor == statement && parsed.describedIn == CompiledGeneration
        && parsed.described->fields.size() == columns) {
        m_fields = parsed.described->fields;
        m_types = parsed.described->types;
        m_exprColumns = parsed.described->exprColumns;
    } else {
        bool allDeclared = true;
        for (int c = 0; c < columns; ++c) {
            m_fields.append(QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(statement, c))).remove(u'"'));
            bool declared = false;
            m_types.push_back(ColumnType(statement, c, rc == SQLITE_ROW, declared));
            allDeclared = allDeclared && declared;
            if (!IsPlainName(m_fields.last()))
                m_exprColumns.push_back(c);
        }
        // A type read from the first row may differ next time; declared ones do not.
        if (allDeclared && !compiled.owned()) {
            parsed.described = TParsedSql::Columns{m_fields, m_types, m_exprColumns};
            parsed.describedFor = statement;
            parsed.describedIn = CompiledGeneration;
        }
    }
    for (; rc == SQLITE_ROW; rc = sqlite3_step(statement)) {
        AppendRow(statement);
        ++m_rowCount;
    }
    if (rc != SQLITE_DONE) {
        // A read that fails half way throws rather than pass part of the rows off as all.
        const std::string error = SqliteError(sqlite3_db_handle(statement));
        Finish(statement);
        Close();
        throw TDbError(error);
    }
    Finish(statement);
    m_active = true;
    m_row = m_rowCount == 0 ? -1 : 0;
    m_bof = true;
    m_eof = m_rowCount == 0;
    emit dataChanged();
}

int TQuery::ExecSQL()
{
    Close();
    const TParsedSql& parsed = Parsed();
    CheckGiven(m_name, parsed, m_given);
    m_nameCursor = 0;
    return RunToEnd(parsed, m_values);
}

int TQuery::RecordCount() const { return m_rowCount; }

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
    if (m_rowCount == 0)
        return;
    ApplyNavigation(std::clamp(row, 0, RecordCount() - 1), false, false);
}

void TQuery::First() { ApplyNavigation(m_rowCount == 0 ? -1 : 0, true, m_rowCount == 0); }

void TQuery::Last() { ApplyNavigation(m_rowCount - 1, m_rowCount == 0, true); }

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

const QVariant& TQuery::Value(int row, int column) const
{
    static const QVariant null;
    if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount())
        return null;
    TCell& cell = m_cells[CellIndex(row, column)];
    switch (cell.kind) {
    case TCell::Kind::Null:
        return null;
    case TCell::Kind::Held:
        return m_held[cell.at];
    case TCell::Kind::Integer:
        m_held.emplace_back(qlonglong(cell.integer));
        break;
    case TCell::Kind::Real:
        m_held.emplace_back(cell.real);
        break;
    case TCell::Kind::Text:
        m_held.emplace_back(QString::fromUtf8(m_text.data() + cell.at, cell.size));
        break;
    }
    cell.kind = TCell::Kind::Held;
    cell.at = m_held.size() - 1;
    return m_held.back();
}

TQuery::TFetched TQuery::Fetched(int row, int column) const
{
    using Kind = TFetched::Kind;
    TFetched fetched;
    if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount())
        return fetched;
    const TCell& cell = m_cells[CellIndex(row, column)];
    switch (cell.kind) {
    case TCell::Kind::Null:
        break;
    case TCell::Kind::Integer:
        fetched.kind = Kind::Integer;
        fetched.integer = cell.integer;
        break;
    case TCell::Kind::Real:
        fetched.kind = Kind::Real;
        fetched.real = cell.real;
        break;
    case TCell::Kind::Text:
        fetched.kind = Kind::Text;
        fetched.text = QByteArrayView(m_text.data() + cell.at, cell.size);
        break;
    case TCell::Kind::Held:
        fetched.kind = Kind::ByValue;
        break;
    }
    return fetched;
}

void TQuery::SetValue(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount())
        return;
    TCell& cell = m_cells[CellIndex(row, column)];
    if (value.isNull()) {
        cell.kind = TCell::Kind::Null;
    } else if (cell.kind == TCell::Kind::Held) {
        m_held[cell.at] = value;
    } else {
        cell.kind = TCell::Kind::Held;
        cell.at = m_held.size();
        m_held.push_back(value);
    }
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

namespace {
int BusyTimeout = 10000;
} // namespace

int Tdbhouse::BusyTimeoutMs() { return BusyTimeout; }

void Tdbhouse::SetBusyTimeoutMs(int milliseconds) { BusyTimeout = milliseconds; }

void Tdbhouse::SetLockWaitHook(std::function<void(bool waiting)> hook) { TLockWait::SetHook(std::move(hook)); }

bool Tdbhouse::OpenDatabaseConnection()
{
    CloseConnection();
    const QString path = DatabasePath();
    if (!QFileInfo(path).isFile())
        return false;
    QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    // mode=rw: a file that vanished in the meantime is not created empty.
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db.open())
        return false;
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
    for (TQuery* query : findChildren<TQuery*>(Qt::FindDirectChildrenOnly))
        query->Close();
    // Compiled statements belong to the connection that ends here.
    if (OpenStatements)
        OpenStatements->ReleaseCompiled();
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
    return connection && sqlite3_get_autocommit(connection) == 0;
}

// ---------------------------------------------------------------------------------------------

namespace {

int& TransactionDepth()
{
    static int depth = 0;
    return depth;
}

// Transactions begin and end through statements kept compiled, as the writes are.
void RunStatement(const QString& sql)
{
    RunToEnd(*ParsedFor(sql), {});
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

TTransaction::TTransaction(TWrites writes)
    : m_level(TransactionDepth() + 1)
{
    // BEGIN also refuses to start inside a transaction left open by anyone else.
    const QString begin = writes == TWrites::StoredTables ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    RunStatement(m_level == 1 ? begin : QStringLiteral("SAVEPOINT ") + SavepointName(m_level));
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
