/*
 * Fixed column lists of the three print tables, and a lookup from a report dataset name to its
 * list. This gives the designer field names when the report holds no live dataset of that name.
 */
#include "report/ReportColumns.h"

// The column lists stand apart from the query adapter so the designer's field list needs no database.
namespace lanhe::report {

QStringList BillPrintColumns()
{
    // Splitting the comma-separated literal yields the columns in table order; a new column goes
    // at its place in that order.
    return QStringLiteral("djh,yhbh,yhmc,pyzjh,qm1,zm1,qm2,zm2,cjdl1,cjdl2,ss1,ss2,hj1,hj2,dj1,dj2,je1,je2,"
                          "zje,skr,drq,nf,yf,dyf,jedx,dwz,scjy,ssje,bcjy,cbr,ysje,kxnr1,kxlb1,kxje1,kxnr2,"
                          "kxlb2,kxje2,kxnr3,kxlb3,kxje3,bzsm,mj,dj,wysl,wyje,wybzsm,wymc,gsmc,ssqy,sbzsm,"
                          "dbzsm,qm3,zm3,cjdl3,ss3,hj3,dj3,je3,dbzsm3,iid")
        .split(QLatin1Char(','));
}

QStringList LedgerPrintColumns()
{
    return QStringLiteral("dyrq,hh,hm,zm1,qm1,cjdl,shsl,hjsl,dj,je,bzsm,sfsf,jesum,iid").split(QLatin1Char(','));
}

QStringList MeterSheetPrintColumns()
{
    return QStringLiteral("yhbh,yhmc,lxdh,sqcs,bqcs,shsl,hjsl,xmmc,ixh,dysj,iid").split(QLatin1Char(','));
}

QStringList PrintDatasetNames()
{
    return {QStringLiteral("qkdst_s"), QStringLiteral("qkdtz_s"), QStringLiteral("qkdcb_s")};
}

QStringList PrintDatasetColumns(const QString& dataset)
{
    if (dataset == u"qkdst_s")
        return BillPrintColumns();
    if (dataset == u"qkdtz_s")
        return LedgerPrintColumns();
    if (dataset == u"qkdcb_s")
        return MeterSheetPrintColumns();
    // Any other name, including a different case of a known one, has no columns.
    return {};
}

} // namespace lanhe::report
