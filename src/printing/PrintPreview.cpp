#include "printing/PrintPreview.h"

#include "data/Schema.h"
#include "report/TemplatePrint.h"

#include <QScopeGuard>

namespace lanhe::printing {

namespace {

QString TableName(TPrintTable table)
{
    switch (table) {
    case TPrintTable::Bills:
        return QStringLiteral("tb_fhzb");
    case TPrintTable::Ledger:
        return QStringLiteral("x_tzdyb");
    case TPrintTable::MeterSheet:
        return QStringLiteral("x_cbmxb");
    }
    return {};
}

} // namespace

bool ShowPrintPreview(report::TReport& report, TPrintTable table, const QString& templateFile, QWidget* parent)
{
    ClosePrintDataset(table);
    // The finished print's rows stay for the designer's preview of the next run, stored once the
    // preview is closed: a disk write of thousands of rows the operator need not wait for before
    // the first page. Where they cannot be stored the stored rows are older; the print is done.
    const auto keep = qScopeGuard([&table] { KeepConnectionTable(TableName(table)); });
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
