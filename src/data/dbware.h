#pragma once
#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A failing statement or connection: ends the action that ran it; its text is shown to the user.
struct TDbError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The text an operator reads when the database fails: for the common causes (another counter
// holding the file, a full disk, a read-only or damaged file, a missing table or column, a
// connection that is not open) what happened in Chinese, with the driver's own text after it in
// brackets for whoever looks into it; any other failure as the driver words it.
// `resultCode` is SQLite's result code of the failure.
std::string DatabaseErrorText(int resultCode, const QString& driverText);

struct TParsedSql;
struct sqlite3_stmt;
struct TStatementCache;

// One query component of the data module, used by the idiom every page follows:
// Close, replace the SQL, set named parameters (":yhbh") by type, Open or ExecSQL,
// read fields by name. Open fetches every row (a static cursor), so grids and
// navigation work on the fetched rows; aggregates are read by the alias the old
// database gave them (expr1000 for the first unnamed expression, expr1001, ...).
class TQuery : public QObject
{
    Q_OBJECT
public:
    explicit TQuery(const QString& name, QObject* parent = nullptr);

    const QString& Name() const { return m_name; }

    void Close();
    void ClearSql();
    void AddSql(const QString& line);     // lines are joined with line breaks
    void SetSql(const QString& text);     // ClearSql + AddSql
    QString Sql() const;

    // The parameter's type follows the value: QString text, int/qlonglong integer, double,
    // QDate date (stored "yyyy-MM-dd"), bool (0/1), a null QVariant for Null. Names compare
    // without case; a name the current SQL does not hold throws TDbError, and so does Open or
    // ExecSQL when a parameter of the SQL was given no value.
    void ParamByName(const QString& name, const QVariant& value);

    void Open();                          // statement that returns rows; throws TDbError
    int ExecSQL();                        // insert/update/delete; rows affected; throws TDbError

    bool Active() const { return m_active; }
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // As the old datasets: Open and First set Bof, Last sets Eof; Next past the last row sets
    // Eof and Prior before the first sets Bof, the row staying put; an empty result is both.
    bool Eof() const;
    bool Bof() const;
    void First();
    void Next();
    void Prior();
    void Last();
    int RecNo() const { return m_row; }   // 0-based current row; -1 when empty or closed
    void SetRecNo(int row);
    bool Locate(const QString& field, const QVariant& value);  // exact match, from the first row

    int FieldCount() const;
    QString FieldName(int column) const;
    int FieldIndex(const QString& name) const;      // -1 when absent; knows the exprNNNN aliases
    // The declared kind of a column (a number column reads as Int, LongLong or Double even
    // where it holds a Null); an unknown type for a computed column.
    QMetaType FieldType(int column) const;
    // Current row; invalid QVariant for Null and on an empty result; throws TDbError for a
    // name the result does not hold. Names compare without case.
    QVariant FieldByName(const QString& name) const;
    const QVariant& Value(int row, int column) const;   // held until the rows are fetched again
    // A fetched number or text as it came from the database, without making a QVariant of it,
    // for reading thousands of cells; a blob, and a value read or set before, only by Value.
    struct TFetched
    {
        enum class Kind { Null, Integer, Real, Text, ByValue };
        Kind kind = Kind::Null;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView text;   // UTF-8, valid until the rows are fetched again
    };
    TFetched Fetched(int row, int column) const;
    // Changes one fetched value after the same change was written to the database, so the
    // shown rows follow without fetching them again; emits rowChanged.
    void SetValue(int row, int column, const QVariant& value);
    QString AsString(const QString& name) const;     // Null -> ""
    double AsFloat(const QString& name) const;       // Null -> 0
    qlonglong AsInteger(const QString& name) const;  // Null -> 0
    bool AsBoolean(const QString& name) const;       // Null -> false
    QDate AsDate(const QString& name) const;         // Null -> invalid date

signals:
    void dataChanged();          // opened, closed or rows refetched
    void currentRowChanged(int row);
    void rowChanged(int row);    // a value of the row changed in place

private:
    QString m_name;
    QStringList m_sql;
    // The statement's parameters, worked out once per SQL text; dropped when the text changes.
    mutable std::shared_ptr<const TParsedSql> m_parsed;
    // The parses of the last texts, the latest first, with the lines they were given in: a
    // query that runs a few statements in turn, bill after bill, takes each back by comparing
    // its lines instead of joining and looking the text up.
    struct TRecentSql
    {
        QStringList lines;
        std::shared_ptr<const TParsedSql> parsed;
    };
    mutable std::array<TRecentSql, 6> m_recent;
    // How many values were given since the statement last ran or its text changed: the names
    // of a statement come in the same order run after run, so the next one is looked for there.
    mutable size_t m_nameCursor = 0;
    // The values given, one per distinct parameter name of the parsed statement, so that a
    // statement run row after row finds them without looking names up again.
    mutable std::vector<QVariant> m_values;
    mutable std::vector<char> m_given;
    // Values given before AddSql changed the text, by name in lower case; they still count.
    QHash<QString, QVariant> m_carried;
    QStringList m_fields;
    std::vector<QMetaType> m_types;
    std::vector<int> m_exprColumns;        // columns that carry no plain column name
    // One fetched value: a number in place, a text as UTF-8 in m_text; a value read, a blob or a
    // value set afterwards is held as a QVariant in m_held, where it stays until the rows are
    // fetched again. A result of thousands of rows is then a few blocks instead of a heap object
    // per text, quick to fetch and to let go; only the cells read become QVariants.
    struct TCell
    {
        enum class Kind : quint8 { Null, Integer, Real, Text, Held };
        Kind kind = Kind::Null;
        quint32 size = 0;      // bytes of a text
        union {
            qint64 integer;
            double real;
            size_t at;         // a text's offset in m_text, or the index in m_held
        };
    };
    mutable std::vector<TCell> m_cells;    // row after row, FieldCount() cells a row
    std::string m_text;
    mutable std::deque<QVariant> m_held;   // a deque: a value handed out stays where it is
    int m_rowCount = 0;
    int m_row = -1;
    bool m_active = false;
    bool m_bof = true;
    bool m_eof = true;

    const TParsedSql& Parsed() const;
    size_t CellIndex(int row, int column) const { return size_t(row) * size_t(m_fields.size()) + size_t(column); }
    void AppendRow(sqlite3_stmt* statement);
    void CarryParams();
    void RememberParsed(bool keepLines);
    void MoveTo(int row);
    void ApplyNavigation(int row, bool bof, bool eof);
};

// The data module: the one connection democnn and every query the pages use.
class Tdbhouse : public QObject
{
    Q_OBJECT
public:
    explicit Tdbhouse(QObject* parent = nullptr);
    ~Tdbhouse() override;

    static QString DatabaseFileName() { return QStringLiteral("qmkDemo.db"); }
    QString DatabasePath() const;        // ProgramFolder() + DatabaseFileName()

    // Close, then open the database file of the program folder. False when it cannot be
    // opened or is not a database of this system; the caller shows "data error".
    bool OpenDatabaseConnection();
    void CloseConnection();              // closes every query, then the connection
    bool Connected() const;
    QSqlDatabase democnn() const;
    // True while democnn is inside a transaction, as SQLite itself reports it.
    bool InTransaction() const;

    // How long an action waits for another program's lock before its statement fails: 10 s, once
    // for all its statements (TLockWait). Tests that wait on a held lock on purpose shorten it.
    static int BusyTimeoutMs();
    static void SetBusyTimeoutMs(int milliseconds);
    // Told true when an action has been waiting for another program's lock for a moment, false
    // when the wait ends; the program shows the wait cursor meanwhile. It runs while the
    // statement waits: it must run no event loop.
    static void SetLockWaitHook(std::function<void(bool waiting)> hook);

    TQuery qin{QStringLiteral("qin"), this};
    TQuery qup{QStringLiteral("qup"), this};
    TQuery qy{QStringLiteral("qy"), this};
    TQuery qsum{QStringLiteral("qsum"), this};
    TQuery qcx{QStringLiteral("qcx"), this};
    TQuery qlsh{QStringLiteral("qlsh"), this};
    TQuery qdjcx{QStringLiteral("qdjcx"), this};
    TQuery qdcyh{QStringLiteral("qdcyh"), this};
    TQuery qsq{QStringLiteral("qsq"), this};
    TQuery qkdst{QStringLiteral("qkdst"), this};
    TQuery qdel{QStringLiteral("qdel"), this};
    TQuery qhz{QStringLiteral("qhz"), this};
    TQuery qzg{QStringLiteral("qzg"), this};
    TQuery qtj{QStringLiteral("qtj"), this};
    TQuery qkxnrsz{QStringLiteral("qkxnrsz"), this};
    TQuery qkxlb{QStringLiteral("qkxlb"), this};
    TQuery qmx{QStringLiteral("qmx"), this};
    TQuery qdz{QStringLiteral("qdz"), this};
    TQuery qjzqy{QStringLiteral("qjzqy"), this};
    TQuery qkdcb{QStringLiteral("qkdcb"), this};
    TQuery qins{QStringLiteral("qins"), this};
    TQuery qkdtz{QStringLiteral("qkdtz"), this};
    TQuery qch{QStringLiteral("qch"), this};
    TQuery qss{QStringLiteral("qss"), this};

private:
    // Statements already compiled on democnn, kept while it is open.
    std::unique_ptr<TStatementCache> m_statements;
};

// The one instance, created by the start-up right after the main window.
extern Tdbhouse* dbhouse;

// Current operator, set by a successful login.
extern QString CurrentOperatorCode;
extern QString CurrentOperatorRights;
// Print-mode flags of the template prints.
extern bool BatchPrintFlag;
extern bool TickedPrintFlag;
extern bool NoticePrintFlag;

// Every user action that writes several statements runs inside one of these: it begins on
// democnn, and rolls back unless Commit() was called before it goes out of scope.
// The outermost one takes the write lock at its start (waiting for other programs' writes), so
// what it reads stays true until it commits; an inner one is a savepoint of the outer.
// A commit that fails rolls the whole transaction back and throws: nothing of it is stored, and
// the connection is out of any transaction again, so the next action stands on its own.
class TTransaction
{
public:
    // What the transaction writes: the stored tables, or only the connection's own print and
    // summary tables (CreateConnectionTables). The second takes no write lock, so a print neither
    // waits for the other counters' saves nor holds them up while it fills its table; it still
    // reads one state of the file throughout.
    enum class TWrites { StoredTables, ConnectionTables };
    // Throws TDbError when no transaction can begin.
    explicit TTransaction(TWrites writes = TWrites::StoredTables);
    ~TTransaction();
    void Commit();                       // throws TDbError
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

private:
    bool m_done = false;
    int m_level = 0;                     // nesting depth: an inner transaction is a savepoint
};
