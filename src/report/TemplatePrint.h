#pragma once
#include <QString>

class QWidget;

// The template steps every print and design command uses, over the main window's report component.
namespace lanhe::report {

class TReport;

// Full path of a template file named relative to the program folder ("report/st.rpt").
QString TemplatePath(const QString& fileName);

// Loads the template file, prepares the report over the print tables and shows the modal preview.
// A template that is missing or unreadable is named in a message and no preview opens (the rows
// laid out by another print's template would be wrong bills); false then.
bool ShowTemplatePreview(TReport& report, const QString& fileName, QWidget* parent = nullptr);
// Loads the template file and opens the modal designer on it. A missing or unreadable file opens
// the designer on an empty template under that name, so its save writes that file instead of
// overwriting the template loaded last.
void DesignTemplate(TReport& report, const QString& fileName, QWidget* parent = nullptr);

} // namespace lanhe::report
