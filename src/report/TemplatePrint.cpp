/*
 * Resolves template file names under the program folder and runs the preview and design commands
 * on a report. Both commands load the template first. A failed load stops the preview with a
 * warning; the designer instead starts on an empty template under that path.
 */
#include "report/TemplatePrint.h"

#include "common/Dialogs.h"
#include "report/Report.h"
#include "settings/ProgramFolder.h"

#include <QDir>

namespace lanhe::report {

// Turns backslashes into slashes, so "report\st.rpt" becomes "report/st.rpt", then appends the
// name directly to ProgramFolder().
QString TemplatePath(const QString& fileName)
{
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return ProgramFolder() + name;
}

bool ShowTemplatePreview(TReport& report, const QString& fileName, QWidget* parent)
{
    const QString path = TemplatePath(fileName);
    if (!report.LoadFromFile(path)) {
        Dialogs().ShowMessage(QStringLiteral("报表模板文件“%1”不存在或无法读取，无法预览。").arg(QDir::toNativeSeparators(path)),
                              TMessageIcon::Warning);
        return false;
    }
    report.ShowReport(parent);
    return true;
}

void DesignTemplate(TReport& report, const QString& fileName, QWidget* parent)
{
    const QString path = TemplatePath(fileName);
    if (!report.LoadFromFile(path)) {
        report.SetTemplate(TReportTemplate());
        report.SetFileName(path);
    }
    report.DesignReport(parent);
}

} // namespace lanhe::report
