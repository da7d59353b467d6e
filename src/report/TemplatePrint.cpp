#include "report/TemplatePrint.h"

#include "report/Report.h"
#include "settings/ProgramFolder.h"

namespace lanhe::report {

QString TemplatePath(const QString& fileName)
{
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return ProgramFolder() + name;
}

void ShowTemplatePreview(TReport& report, const QString& fileName, QWidget* parent)
{
    report.LoadFromFile(TemplatePath(fileName));
    report.ShowReport(parent);
}

void DesignTemplate(TReport& report, const QString& fileName, QWidget* parent)
{
    report.LoadFromFile(TemplatePath(fileName));
    report.DesignReport(parent);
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

} // namespace lanhe::report
