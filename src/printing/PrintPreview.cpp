#include "printing/PrintPreview.h"

#include "report/TemplatePrint.h"

namespace lanhe::printing {

bool ShowPrintPreview(report::TReport& report, TPrintTable table, const QString& templateFile, QWidget* parent)
{
    ClosePrintDataset(table);
    return report::ShowTemplatePreview(report, templateFile, parent);
}

QString BillTemplateFile(const QString& strdydx)
{
    if (strdydx == u"1")
        return QStringLiteral("report/st.rpt");
    if (strdydx == u"3")
        return QStringLiteral("report/st2.rpt");
    if (strdydx == u"9")
        return QStringLiteral("report/st3.rpt");
    return QStringLiteral("report/st4.rpt");
}

QString BillDesignTemplateFile(const QString& strdydx)
{
    return strdydx == u"9" ? QStringLiteral("report/st4.rpt") : BillTemplateFile(strdydx);
}

} // namespace lanhe::printing
