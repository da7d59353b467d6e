#pragma once
#include "data/DatabaseError.h"
#include "data/FetchedRows.h"
#include "data/StatementCache.h"
#include "data/Transaction.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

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
    int RecordCount() const { return m_rows.RowCount(); }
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
    using TFetched = TFetchedValue;
    TFetched Fetched(int row, int column) const { return m_rows.Fetched(row, column); }
    // The same for a whole row, found once: `FetchedRow(row)[column]`.
    using TFetchedRow = TFetchedRows::TRow;
    TFetchedRow FetchedRow(int row) const { return m_rows.Row(row); }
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
    // The statement of the current text, found in the statement cache when first needed.
    std::shared_ptr<TStatement> m_statement;
    // The values given, one per slot of the statement; they stay until its text changes.
    std::vector<QVariant> m_values;
    std::vector<char> m_given;
    // Values given before AddSql changed the text, by name in lower case; they still count.
    QHash<QString, QVariant> m_carried;
    // The name that came after each slot the last time it was given, with its slot: at 0 the first
    // name of a run, at s + 1 the name after slot s (SlotOfNextName). Kept while the text stays.
    struct TGivenName
    {
        QString name;
        int slot = -1;
    };
    std::vector<TGivenName> m_nameAfter;
    int m_lastSlot = -1;                  // the slot of the name given last in this run
    TResultColumns m_columns;
    TFetchedRows m_rows;
    int m_row = -1;
    bool m_active = false;
    bool m_bof = true;
    bool m_eof = true;

    TStatement& Statement();
    int SlotOfNextName(const QString& name);
    void CarryParams();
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

