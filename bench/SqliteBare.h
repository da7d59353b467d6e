#pragma once
// The baseline of the benches that write bills: the same statements straight through SQLite's
// C API, prepared once, bound by position with texts already in UTF-8, on the program's own
// connection (one page cache for both sides, so neither finds the other's writes uncached).
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

// The connection under a QSQLITE database.
inline sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || std::string(handle.typeName()) != "sqlite3*") {
        std::fprintf(stderr, "not an SQLite connection\n");
        std::exit(1);
    }
    return *static_cast<sqlite3* const*>(handle.constData());
}

[[noreturn]] inline void Fail(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
}

inline void ExecBare(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db, sql);
}

// One statement prepared once; Bind* by 1-based position, then Run (or Step for rows).
class Statement
{
public:
    Statement(sqlite3* db, const char* sql) : m_db(db)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK)
            Fail(db, sql);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Text(int i, const char* utf8) { Check(sqlite3_bind_text(m_statement, i, utf8, -1, SQLITE_STATIC)); }
    void Text(int i, const std::string& utf8) { Check(sqlite3_bind_text(m_statement, i, utf8.data(), int(utf8.size()), SQLITE_STATIC)); }
    void Int(int i, sqlite3_int64 n) { Check(sqlite3_bind_int64(m_statement, i, n)); }
    void Real(int i, double x) { Check(sqlite3_bind_double(m_statement, i, x)); }
    void Null(int i) { Check(sqlite3_bind_null(m_statement, i)); }

    // True while a row is there; false when done.
    bool Step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            Fail(m_db, sqlite3_sql(m_statement));
        return false;
    }
    // Runs to the end, reading nothing, and makes the statement ready again.
    void Run()
    {
        while (Step()) {
        }
        sqlite3_reset(m_statement);
    }
    void Reset() { sqlite3_reset(m_statement); }
    sqlite3_stmt* get() const { return m_statement; }

private:
    void Check(int rc)
    {
        if (rc != SQLITE_OK)
            Fail(m_db, "bind");
    }
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Every row of a statement, each value read as its kind (a text's every byte counted), as a
// reader that uses all of them does; the statement is made ready again.
inline void ReadEveryValue(Statement& rows)
{
    sqlite3_stmt* s = rows.get();
    const int columns = sqlite3_column_count(s);
    size_t touched = 0;
    while (rows.Step())
        for (int c = 0; c < columns; ++c)
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_TEXT: {
                const unsigned char* text = sqlite3_column_text(s, c);
                touched += size_t(sqlite3_column_bytes(s, c)) + (text[0] != 0);
                break;
            }
            case SQLITE_FLOAT:
                touched += sqlite3_column_double(s, c) != 0;
                break;
            case SQLITE_INTEGER:
                touched += sqlite3_column_int64(s, c) != 0;
                break;
            default:
                break;
            }
    rows.Reset();
    if (touched == 0) {
        std::fprintf(stderr, "nothing read\n");
        std::exit(1);
    }
}

} // namespace bench
