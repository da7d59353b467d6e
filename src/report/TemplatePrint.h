#pragma once
#include <QString>

class QWidget;

// The template steps every print and design command uses, over the main window's report component.
namespace lanhe::report {

class TReport;

// Full path of a template file named relative to the program folder ("report/st.rpt").
QString TemplatePath(const QString& fileName);

// Loads the template file, prepares the report over the print tables and shows the modal preview.
void ShowTemplatePreview(TReport& report, const QString& fileName, QWidget* parent = nullptr);
// Loads the template file and opens the modal designer on it.
void DesignTemplate(TReport& report, const QString& fileName, QWidget* parent = nullptr);

// The bill template of the paper layout (INI key strdydx) for the bill prints, and for the design command.
QString BillTemplateFile(const QString& strdydx);
QString BillDesignTemplateFile(const QString& strdydx);

} // namespace lanhe::report
