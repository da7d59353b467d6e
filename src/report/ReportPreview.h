#pragma once
#include "report/ReportTemplate.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QLabel;

namespace lanhe::report {

class TReport;
class TPreviewPageView;

// The modal preview of a report's prepared pages: zoom, the pages saved to a file and loaded from
// one, page navigator, find, page setup, export of pages as pictures, print and exit.
class TReportPreview : public QDialog
{
    Q_OBJECT
public:
    enum class ZoomMode { FitWidth, WholePage, Percent };

    explicit TReportPreview(TReport& report, QWidget* parent = nullptr);

    void SetZoom(ZoomMode mode, int percent = 100);
    double Scale() const;                  // screen scale of the page (1 = 100 %)
    int PageCount() const;
    int CurrentPage() const { return m_page; }   // 0-based
    void GoToPage(int page);
    // Finds the next page item holding the text, after the last match; false when none.
    bool FindText(const QString& text);
    // Takes a new paper, orientation and margins and lays the pages out again.
    void ApplyPageSetup(const TPageSetup& setup);
    // Writes every page as a picture: the file itself for one page, name_1.bmp, name_2.bmp, ... for several.
    bool ExportPages(const QString& path);
    // The print command; stays open whatever happens.
    bool PrintCommand();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void zoomChosen(int index);
    void findClicked();
    void pageSetupClicked();
    void exportClicked();
    void saveClicked();
    void loadClicked();
    void refresh();

    TReport& m_report;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::WholePage;
    int m_percent = 100;
    int m_foundPage = -1;
    int m_foundItem = -1;
    QScrollArea* m_scroll;
    TPreviewPageView* m_view;
    QComboBox* m_zoom;
    QSpinBox* m_pageBox;
    QLabel* m_pageLabel;
    QLineEdit* m_find;
    QAction* m_pageSetup;
};

} // namespace lanhe::report
