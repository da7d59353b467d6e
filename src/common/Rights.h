#pragma once
#include <QStringList>
#include <array>

namespace lanhe {

// The rights an operator may hold, in the order they are stored ("所有|单据录入保存|...").
inline const std::array<QString, 6> RightNames = {
    QStringLiteral("所有"), QStringLiteral("单据录入保存"), QStringLiteral("修改删除"),
    QStringLiteral("明细汇总及导出"), QStringLiteral("基础数据管理"), QStringLiteral("批量打印"),
};
using TRightTicks = std::array<bool, RightNames.size()>;

// The stored rights text of the ticked rights, each followed by "|", in the fixed order.
QString BuildRightsList(const TRightTicks& ticked);
// Which rights a stored rights text grants; pieces that name no right are ignored.
TRightTicks RightsOfList(const QString& rightsText);

// Is the code the administrator's? Compared after conversion to upper case.
bool IsAdministrator(const QString& operatorCode);
// First step of the administrator-only actions: false, after telling the operator, unless the
// logged-in operator is the administrator.
bool AdminCheck();

} // namespace lanhe

// Rights of the logged-in operator: one line per piece of CurrentOperatorRights, filled once
// after the login and read by every rights check for the rest of the run.
class TRightsList
{
public:
    void Fill(const QString& rightsText);
    const QStringList& Lines() const { return m_lines; }
    bool Allows(const QString& right) const;

private:
    QStringList m_lines;
};

extern TRightsList Memo2;

namespace lanhe {
// First step of every guarded action: true when the logged-in operator holds "所有" or the
// right; otherwise tells "您没有此权限！" and the action stops.
bool HasRight(const QString& right);
} // namespace lanhe
