/*
 * Draws the next bill number and household sequence number from the greatest ones already stored,
 * through dbhouse's shared qlsh query.
 */
#include "common/Numbering.h"

#include "data/dbware.h"

#include <stdexcept>

namespace lanhe {

namespace {
constexpr int kLastSequence = 999999;
}

QString NextBillNumber(const QDate& today)
{
    const QString ym = today.toString(QStringLiteral("yyyyMM"));
    TQuery& q = dbhouse->qlsh;
    q.Close();
    q.SetSql(QStringLiteral("select max(djh) as expr1000 from x_dfdjb where djh like :djh  "));
    // The month prefix followed by %, a LIKE pattern that matches every bill number of that month.
    q.ParamByName(QStringLiteral("djh"), QString(ym + u'%'));
    q.Open();
    const QString greatest = q.AsString(QStringLiteral("expr1000"));
    // No bill yet this month: the empty maximum starts the sequence at 1.
    if (greatest.isEmpty())
        return ym + QStringLiteral("000001");

    // The six characters after the month prefix; a greatest number ending 000123 gives 123, so the
    // next one ends 000124.
    const QString sequence = greatest.mid(6, 6);
    bool ok = false;
    const int last = sequence.toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(sequence).toStdString());
    // A seventh digit would no longer sort above the month's numbers and a number would repeat.
    if (last >= kLastSequence)
        throw std::runtime_error(
            QStringLiteral("本月单据号已用完（%1），无法再生成新的单据号！").arg(greatest).toStdString());
    return ym + QStringLiteral("%1").arg(last + 1, 6, 10, QLatin1Char('0'));
}

int NextHouseholdSeqNo()
{
    TQuery& q = dbhouse->qlsh;
    // qlsh is shared with NextBillNumber, so it is closed before its SQL is replaced.
    q.Close();
    q.SetSql(QStringLiteral("select max(xh) as expr1000 from x_yhmcb "));
    q.Open();
    const auto greatest = static_cast<int>(q.AsInteger(QStringLiteral("expr1000")));
    q.Close();
    return greatest == 0 ? 1 : greatest + 1;
}

} // namespace lanhe
