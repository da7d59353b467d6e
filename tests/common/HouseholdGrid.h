#pragma once
// The household register in a result grid with its four columns, as the grid print and the
// grid export tests both start from.
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include <memory>

inline void AddHousehold(int xh, const QString& yhbh, const QString& yhmc, double mj)
{
    TQuery& q = dbhouse->qin;
    q.SetSql(QStringLiteral("insert into x_yhmcb (xh,yhbh,yhmc,mj) values (:xh,:yhbh,:yhmc,:mj)"));
    q.ParamByName(QStringLiteral("xh"), xh);
    q.ParamByName(QStringLiteral("yhbh"), yhbh);
    q.ParamByName(QStringLiteral("yhmc"), yhmc);
    q.ParamByName(QStringLiteral("mj"), mj);
    q.ExecSQL();
}

// The households in entry order on qhz, in a grid of 序号, 户号, 用户名称 and 面积.
inline std::unique_ptr<TResultGrid> HouseholdGrid()
{
    TQuery& q = dbhouse->qhz;
    q.Close();
    q.SetSql(QStringLiteral("select * from x_yhmcb order by iid"));
    q.Open();
    auto grid = std::make_unique<TResultGrid>();
    grid->SetQuery(&q);
    grid->SetColumns({{QStringLiteral("xh"), QStringLiteral("序号")},
                      {QStringLiteral("yhbh"), QStringLiteral("户号")},
                      {QStringLiteral("yhmc"), QStringLiteral("用户名称")},
                      {QStringLiteral("mj"), QStringLiteral("面积")}});
    return grid;
}
