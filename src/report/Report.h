#pragma once
#include "report/ReportEngine.h"

#include <QObject>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace lanhe::report {

// What the print dialog hands back.
struct TPrintOptions
{
    enum class Range { All, Current, List };
    int copies = 1;
    bool collate = false;
    Range range = Range::All;
    QString pageList;            // "1,3,5-7" for Range::List
};

// The pages (0-based) the options choose; an unreadable page list chooses none.
std::vector<int> ChosenPages(const TPrintOptions& options, int pageCount, int currentPage);

// The report component: holds one template at a time (the last one loaded), the datasets the
// templates read by name, and the prepared pages; previews, prints and designs. The main window
// owns one, gives it the data module's report datasets (printing's TPrintTableDatasets) and installs
// its print step in PreviewPrintHook.
class TReport : public QObject
{
    Q_OBJECT
public:
    explicit TReport(QObject* parent = nullptr);
    ~TReport() override;

    // Loads a template; ".rpt" is added to a name without one. A missing or unreadable file
    // loads nothing and keeps the held template.
    bool LoadFromFile(const QString& path);
    QString FileName() const { return m_fileName; }
    const TReportTemplate& Template() const { return m_template; }
    void SetTemplate(const TReportTemplate& tpl) { m_template = tpl; }
    void SetFileName(const QString& path) { m_fileName = path; }
    // Saves the held template to its file (the designer's save).
    bool SaveToFile(const QString& path);

    void SetDataset(const QString& name, TReportDataset* dataset);
    void SetDatasets(const TDatasetMap& datasets) { m_datasets = datasets; }
    const TDatasetMap& Datasets() const { return m_datasets; }

    // Builds the pages from the held template and the datasets' rows as they now stand.
    void PrepareReport();
    const TPreparedReport& Prepared() const { return m_prepared; }
    // A prepared report kept in a file (report/PreparedFile.h). Loaded pages take the place of
    // the prepared ones; the held template stays. False with the reason when the file is none.
    bool SavePrepared(const QString& path, QString* error = nullptr) const;
    bool LoadPrepared(const QString& path, QString* error = nullptr);
    // True while the pages are loaded from a file rather than prepared here.
    bool PagesFromFile() const { return m_pagesFromFile; }

    // Prepares and shows the modal preview; returns when it is closed.
    void ShowReport(QWidget* parent = nullptr);
    // The modal preview of the pages already prepared.
    void ShowPreparedReport(QWidget* parent = nullptr);
    // The modal designer on the held template.
    void DesignReport(QWidget* parent = nullptr);

    // The preview's print command: nothing without pages or printer; the print dialog (one copy,
    // collation off); on OK the caller's print step, which may refuse; then the chosen pages.
    // True when pages went to the printer.
    bool PrintFromPreview(int currentPage, QWidget* parent = nullptr);

    // The step the caller inserts between the print dialog and the printing; false refuses. Pages
    // loaded from a file are no print of the caller's: they print without it.
    std::function<bool()> PreviewPrintHook;
    // Seams over the printer: whether one is installed, and the print dialog (false: not OK).
    std::function<bool()> PrinterInstalled;
    std::function<bool(QPrinter& printer, TPrintOptions& options, int pageCount, int currentPage, QWidget* parent)>
        AskPrintOptions;
    QPrinter& Printer();

private:
    TReportTemplate m_template;
    QString m_fileName;
    TDatasetMap m_datasets;
    TPreparedReport m_prepared;
    bool m_pagesFromFile = false;
    std::unique_ptr<QPrinter> m_printer;
};

// The print dialog of the system, preset from the options.
bool AskPrintOptionsWithDialog(QPrinter& printer, TPrintOptions& options, int pageCount, int currentPage,
                               QWidget* parent);

} // namespace lanhe::report
