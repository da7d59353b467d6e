/*
 * Runs the SQL behind the household register on the shared queries of dbhouse: qhz for the list,
 * qcx for the duplicate counts, qin for the insert and qup for the updates. Each function closes
 * its query and sets the SQL and parameters before opening or executing it, so it does not depend
 * on what an earlier caller left. Form texts are converted here: the number fields through
 * StrToFloat and the sequence number through StrToInt. Reading a row turns its numbers back into
 * text for the forms.
 */
#include "basedata/Households.h"

#include "common/TextToValue.h"
#include "common/FloatText.h"
#include "common/Pinyin.h"
#include "data/dbware.h"

namespace lanhe {
namespace {

// The query is closed, given the new SQL and opened again, so the list shows only that statement's
// rows.
void Reopen(TQuery& q, const QString& sql)
{
    q.Close();
    q.SetSql(sql);
    q.Open();
}

double Number(const QString& text) { return static_cast<double>(StrToFloat(text)); }

// The named parameters shared by the insert and the update of a household.
void BindFields(TQuery& q, const THouseholdFields& f)
{
    q.ParamByName(QStringLiteral("yhmc"), f.yhmc);
    // The pinyin initials are not a form field; they are worked out from the name on every insert
    // and update, so a renamed household gets new initials.
    q.ParamByName(QStringLiteral("pyzjh"), PinyinInitials(f.yhmc));
    q.ParamByName(QStringLiteral("yhbh"), f.yhbh);
    q.ParamByName(QStringLiteral("xh"), StrToInt(f.xh));
    q.ParamByName(QStringLiteral("lxdh"), f.lxdh);
    q.ParamByName(QStringLiteral("sdj"), Number(f.sdj));
    q.ParamByName(QStringLiteral("ddj"), Number(f.ddj));
    q.ParamByName(QStringLiteral("bzsm"), f.bzsm);
    q.ParamByName(QStringLiteral("mj"), Number(f.mj));
    q.ParamByName(QStringLiteral("dj"), Number(f.dj));
    q.ParamByName(QStringLiteral("sfmj"), f.sfmj);
    q.ParamByName(QStringLiteral("ssqy"), f.ssqy);
    q.ParamByName(QStringLiteral("ddj2"), Number(f.ddj2));
    q.ParamByName(QStringLiteral("sqcsl"), Number(f.sqcsl));
    q.ParamByName(QStringLiteral("dqcsl1"), Number(f.dqcsl1));
    q.ParamByName(QStringLiteral("dqcsl2"), Number(f.dqcsl2));
    q.ParamByName(QStringLiteral("sshbl"), Number(f.sshbl));
}

// Runs a count(*) aliased as expr1001 with one parameter and reports whether the count is not 0.
// qcx is closed again before returning, so it holds no result afterwards.
bool CountIsNonZero(const QString& sql, const QString& param, const QVariant& value)
{
    TQuery& q = dbhouse->qcx;
    q.Close();
    q.SetSql(sql);
    q.ParamByName(param, value);
    q.Open();
    const bool taken = q.AsInteger(QStringLiteral("expr1001")) != 0;
    q.Close();
    return taken;
}

QString FieldNumberText(const TQuery& q, const char* field)
{
    return NumberText(q.FieldByName(QString::fromLatin1(field)));
}

} // namespace

void OpenHouseholdList() { Reopen(dbhouse->qhz, HouseholdListSql); }

void SearchHouseholds(const QString& text, const QString& area)
{
    TQuery& q = dbhouse->qhz;
    q.Close();
    q.SetSql(QStringLiteral("select * from x_yhmcb where ( yhbh like :yhbh or yhmc like :yhmc )  "));
    // The area 所有 drops the area condition, so the search covers every area.
    const bool allAreas = area == QStringLiteral("所有");
    if (!allAreas)
        q.AddSql(QStringLiteral(" and ssqy= :ssqy"));
    q.AddSql(QStringLiteral(" order by xh,ssqy "));
    // The text is wrapped in % on both sides and matched against the household number and the name
    // alike. For example, 12 becomes %12% and finds 0123 and 1200; an empty text gives %%, which
    // matches any non-null number or name.
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    q.ParamByName(QStringLiteral("yhbh"), pattern);
    q.ParamByName(QStringLiteral("yhmc"), pattern);
    if (!allAreas)
        q.ParamByName(QStringLiteral("ssqy"), area);
    q.Open();
}

bool SequenceNumberTaken(int xh)
{
    return CountIsNonZero(QStringLiteral("select count(*) as expr1001 from x_yhmcb where xh= :xh "),
                          QStringLiteral("xh"), xh);
}

bool HouseholdNumberTaken(const QString& yhbh)
{
    return CountIsNonZero(QStringLiteral("select count(*) as expr1001 from x_yhmcb where yhbh= :yhbh "),
                          QStringLiteral("yhbh"), yhbh);
}

void InsertHousehold(const THouseholdFields& fields)
{
    TQuery& q = dbhouse->qin;
    q.Close();
    q.SetSql(QStringLiteral("insert into x_yhmcb(yhmc,pyzjh,yhbh,xh,lxdh,sdj,ddj,bzsm,mj,dj,sfmj,ssqy,ddj2,sqcsl,"
                            "dqcsl1,dqcsl2,sshbl)  "));
    q.AddSql(QStringLiteral(" values(:yhmc,:pyzjh,:yhbh,:xh,:lxdh,:sdj,:ddj,:bzsm,:mj,:dj,:sfmj,:ssqy,:ddj2,:sqcsl,"
                            ":dqcsl1,:dqcsl2,:sshbl) "));
    BindFields(q, fields);
    q.ExecSQL();
}

void UpdateHousehold(qlonglong iid, const THouseholdFields& fields)
{
    TQuery& q = dbhouse->qup;
    q.Close();
    q.SetSql(QStringLiteral("update x_yhmcb set yhmc= :yhmc,yhbh= :yhbh,pyzjh= :pyzjh,xh= :xh,lxdh= :lxdh,sdj= :sdj,"
                            "ddj= :ddj,bzsm= :bzsm  "));
    q.AddSql(QStringLiteral(",mj= :mj,dj= :dj,sfmj= :sfmj,ssqy= :ssqy,ddj2= :ddj2,sqcsl= :sqcsl,dqcsl1= :dqcsl1,"
                            "dqcsl2= :dqcsl2,sshbl= :sshbl   where iid= :iid  "));
    BindFields(q, fields);
    // iid is bound after the shared fields, as the update's only extra parameter.
    q.ParamByName(QStringLiteral("iid"), iid);
    q.ExecSQL();
}

THouseholdFields HouseholdOfCurrentRow(const TQuery& q)
{
    THouseholdFields f;
    // The sequence number comes back as integer text, and the other numbers come back through
    // NumberText, ready for the form's fields.
    f.xh = QString::number(q.AsInteger(QStringLiteral("xh")));
    f.yhbh = q.AsString(QStringLiteral("yhbh"));
    f.yhmc = q.AsString(QStringLiteral("yhmc"));
    f.lxdh = q.AsString(QStringLiteral("lxdh"));
    f.sdj = FieldNumberText(q, "sdj");
    f.ddj = FieldNumberText(q, "ddj");
    f.ddj2 = FieldNumberText(q, "ddj2");
    f.bzsm = q.AsString(QStringLiteral("bzsm"));
    f.mj = FieldNumberText(q, "mj");
    f.dj = FieldNumberText(q, "dj");
    f.sfmj = q.AsString(QStringLiteral("sfmj"));
    f.ssqy = q.AsString(QStringLiteral("ssqy"));
    f.sqcsl = FieldNumberText(q, "sqcsl");
    f.dqcsl1 = FieldNumberText(q, "dqcsl1");
    f.dqcsl2 = FieldNumberText(q, "dqcsl2");
    f.sshbl = FieldNumberText(q, "sshbl");
    return f;
}

void SetEveryElectricityPrice(double lighting, double power)
{
    TQuery& q = dbhouse->qup;
    q.Close();
    // There is no where clause, so every row of x_yhmcb gets both prices.
    q.SetSql(QStringLiteral("update x_yhmcb set ddj= :ddj ,ddj2= :ddj2 "));
    q.ParamByName(QStringLiteral("ddj"), lighting);
    q.ParamByName(QStringLiteral("ddj2"), power);
    q.ExecSQL();
}

} // namespace lanhe
