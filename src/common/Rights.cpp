/*
 * Keeps the logged-in operator's rights as the pieces of a '|'-separated text, converts between
 * that text and tick arrays in RightNames order, and runs the checks that guard actions, showing a
 * message when one fails.
 */
#include "common/Rights.h"

#include "common/Dialogs.h"
#include "common/StringUtil.h"
#include "data/dbware.h"
#include "settings/Global.h"

TRightsList Memo2;

void TRightsList::Fill(const QString& rightsText)
{
    m_lines = lanhe::SplitToStrings(rightsText, QLatin1Char('|'));
}

bool TRightsList::Allows(const QString& right) const
{
    // RightNames[0] (所有) grants every right; the empty piece left by a trailing '|' matches no
    // right name.
    return m_lines.contains(lanhe::RightNames[0]) || m_lines.contains(right);
}

namespace lanhe {

QString BuildRightsList(const TRightTicks& ticked)
{
    QString text;
    for (std::size_t i = 0; i < RightNames.size(); ++i)
        if (ticked[i])
            text += RightNames[i] + QLatin1Char('|');
    return text;
}

TRightTicks RightsOfList(const QString& rightsText)
{
    TRightTicks ticks{};
    // A repeated piece only sets the same tick again, and the order of the pieces does not matter.
    for (const QString& piece : SplitToStrings(rightsText, QLatin1Char('|')))
        for (std::size_t i = 0; i < RightNames.size(); ++i)
            if (piece == RightNames[i])
                ticks[i] = true;
    return ticks;
}

bool IsAdministrator(const QString& operatorCode)
{
    // Only the operator code is upper-cased; AdminCode is read as UTF-16 and compared as it is.
    return operatorCode.toUpper() == QString::fromUtf16(AdminCode);
}

bool AdminCheck()
{
    if (IsAdministrator(CurrentOperatorCode))
        return true;
    Dialogs().ShowMessage(QStringLiteral("您不是") + QString::fromUtf16(AdminCode)
                          + QStringLiteral("操作员，没有此功能"));
    return false;
}

bool HasRight(const QString& right)
{
    if (Memo2.Allows(right))
        return true;
    Dialogs().ShowMessage(QStringLiteral("您没有此权限！"));
    return false;
}

} // namespace lanhe
