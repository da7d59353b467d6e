/*
 * Runs the SQL statements on the operator table zgxxb through the shared dbhouse queries. Lookups
 * for login and for duplicates match codes without regard to case; delete and update match them
 * exactly. Passwords are written through HashPassword and checked through VerifyPassword against
 * the stored mm value, one row at a time.
 */
#include "admin/Operators.h"

#include "data/Schema.h"
#include "data/dbware.h"

namespace lanhe {

namespace {
bool anyRowFits(TQuery& q, const QString& password)
{
    // Leaves q on the first row whose hash fits, which makes that row current for the caller; with
    // no fit q ends at Eof.
    for (q.First(); !q.Eof(); q.Next())
        if (VerifyPassword(q.AsString(QStringLiteral("mm")), password))
            return true;
    return false;
}
} // namespace

bool FindOperatorForLogin(TQuery& q, const QString& code, const QString& password)
{
    q.Close();
    // Rows are tried in iid order, so among codes that differ only in case, e.g. "ab" and "AB",
    // the earliest added operator whose password fits wins.
    q.SetSql(QStringLiteral("select * from zgxxb where py= :py collate nocase order by iid "));
    q.ParamByName(QStringLiteral("py"), code);
    q.Open();
    return anyRowFits(q, password);
}

bool OperatorCodeExists(const QString& code)
{
    TQuery& q = dbhouse->qcx;
    q.Close();
    // The count is read under the alias expr1001; non-zero means the code is taken.
    q.SetSql(QStringLiteral("select count(*) as expr1001 from zgxxb where py= :py collate nocase "));
    q.ParamByName(QStringLiteral("py"), code);
    q.Open();
    const bool exists = q.AsInteger(QStringLiteral("expr1001")) != 0;
    // qcx is closed again because other lookups share it.
    q.Close();
    return exists;
}

void InsertOperator(const QString& code, const QString& name, const QString& password, const QString& rights)
{
    TQuery& q = dbhouse->qin;
    q.Close();
    q.SetSql(QStringLiteral("insert into zgxxb (py,zgxm,bz,mm,qxmc) values (:py,:zgxm,:bz,:mm,:qxmc)"));
    q.ParamByName(QStringLiteral("py"), code);
    q.ParamByName(QStringLiteral("zgxm"), name);
    // Every operator added here gets the fixed type "收款人".
    q.ParamByName(QStringLiteral("bz"), QStringLiteral("收款人"));
    q.ParamByName(QStringLiteral("mm"), HashPassword(password));
    q.ParamByName(QStringLiteral("qxmc"), rights);
    q.ExecSQL();
}

void DeleteOperator(const QString& code)
{
    TQuery& q = dbhouse->qup;
    q.Close();
    // Without collate nocase only the exact stored code matches.
    q.SetSql(QStringLiteral("delete from zgxxb where py= :py "));
    q.ParamByName(QStringLiteral("py"), code);
    q.ExecSQL();
}

bool OperatorPasswordFits(const QString& code, const QString& password)
{
    TQuery& q = dbhouse->qcx;
    q.Close();
    // Exact match; any row with this code whose hash fits is enough.
    q.SetSql(QStringLiteral("select mm from zgxxb where py= :py "));
    q.ParamByName(QStringLiteral("py"), code);
    q.Open();
    const bool fits = anyRowFits(q, password);
    q.Close();
    return fits;
}

void SetOperatorPassword(const QString& code, const QString& password)
{
    TQuery& q = dbhouse->qup;
    q.Close();
    q.SetSql(QStringLiteral("update zgxxb set mm= :mm where py= :py "));
    // The new password is hashed before binding, the same way InsertOperator stores it.
    q.ParamByName(QStringLiteral("mm"), HashPassword(password));
    q.ParamByName(QStringLiteral("py"), code);
    q.ExecSQL();
}

void SetOperatorRights(const QString& code, const QString& rights)
{
    TQuery& q = dbhouse->qup;
    q.Close();
    q.SetSql(QStringLiteral("update zgxxb set qxmc= :qxmc where py= :py "));
    q.ParamByName(QStringLiteral("qxmc"), rights);
    q.ParamByName(QStringLiteral("py"), code);
    q.ExecSQL();
}

void OpenOperatorList(bool ordered)
{
    TQuery& q = dbhouse->qzg;
    q.Close();
    // Ordered by iid, the grid lists operators in the order they were added.
    q.SetSql(ordered ? QStringLiteral("select * from zgxxb  order by iid ") : QStringLiteral("select * from zgxxb  "));
    q.Open();
}

} // namespace lanhe
