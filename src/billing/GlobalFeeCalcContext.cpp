/*
 * Supplies the fee arithmetic with two values from the global settings and with a household's loss
 * ratio, read from sshbl of x_yhmcb. While m_holding is set, each household's ratio is read once
 * and then answered from m_heldRatios, so repeated lookups skip the query and return the same
 * value.
 */
#include "billing/FeeCalc.h"

#include "data/dbware.h"
#include "settings/Global.h"

namespace lanhe {

QString GlobalFeeCalcContext::DecimalsSetting() const
{
    return GlobalSettings->s_xsd;
}

QString GlobalFeeCalcContext::WaterLossSetting() const
{
    return GlobalSettings->ss_qmkss;
}

double GlobalFeeCalcContext::LossRatioPercent(const QString& yhbh)
{
    if (m_holding) {
        if (const auto it = m_heldRatios.constFind(yhbh); it != m_heldRatios.constEnd())
            return *it;
    }
    TQuery& q = dbhouse->qss;
    q.Close();
    q.SetSql(QStringLiteral("select sshbl from x_yhmcb where yhbh= :yhbh "));
    q.ParamByName(QStringLiteral("yhbh"), yhbh);
    q.Open();
    // A household number with no row gives a ratio of 0.
    const double percent = q.IsEmpty() ? 0 : q.AsFloat(QStringLiteral("sshbl"));
    q.Close();
    if (m_holding)
        m_heldRatios.insert(yhbh, percent);
    return percent;
}

} // namespace lanhe
