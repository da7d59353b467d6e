#pragma once
#include "report/ReportDataset.h"
#include "report/ReportPictures.h"
#include "report/ReportTemplate.h"

#include <QDateTime>
#include <QPointF>
#include <memory>

// Layout: a template and its datasets become pages of drawing commands (never pictures), which
// the screen, the printer and the picture export all paint the same way.
namespace lanhe::report {

// One object as it lands on a page.
struct TPageItem
{
    const TReportObject* object = nullptr;   // style and size; lives in the prepared report's template
    QPointF origin;                          // top-left corner on the page, mm
    QString text;                            // the evaluated text; a picture's file
    bool highlighted = false;
};

// Where a band was put on its page.
struct TPlacedBand
{
    BandKind kind;
    double top;                              // mm from the paper's top edge
    int row;                                 // master row, -1 for other bands
};

struct TPreparedPage
{
    std::vector<TPlacedBand> bands;
    std::vector<TPageItem> items;
};

class TPageFiller;

// The pages of a report. Where every band goes is known once the report is prepared (bands have
// fixed heights); the objects of a page are evaluated the first time the page is asked for, so a
// preview of thousands of bills shows its first page at once. They read the datasets the report
// was prepared over, which therefore stay as they were while its pages are in use (a print table
// is refilled only by the next print, after its preview has closed).
class TPreparedReport
{
public:
    std::shared_ptr<const TReportTemplate> tpl;
    QString folder;                          // pictures are found relative to it

    int pageCount() const { return int(m_pages.size()); }
    double pageWidth() const { return tpl ? tpl->page.pageWidth() : 210; }
    double pageHeight() const { return tpl ? tpl->page.pageHeight() : 297; }
    // A page, its objects evaluated (0-based; the page must exist).
    const TPreparedPage& Page(int page) const;
    // A page complete with its objects (a report read from a file).
    void AddPage(TPreparedPage page);
    // The picture a picture object names, relative to the folder; read from its file once for
    // the report and its copies.
    const QImage& Picture(const QString& file) const;
    TPictureRead ReadPicture(const QString& file) const;

private:
    friend TPreparedReport PrepareReport(const TReportTemplate&, const TDatasetMap&, const QString&, const QDateTime&);
    mutable std::vector<TPreparedPage> m_pages;
    mutable std::vector<char> m_evaluated;   // per page: its items are there
    std::shared_ptr<const TPageFiller> m_filler;
    std::shared_ptr<const TPictures> m_pictures = std::make_shared<TPictures>();
};

// Lays the template out over the datasets. The master band runs once per row of its dataset
// (once when it names none); datasets are opened first. A template with no bands gives one empty page.
TPreparedReport PrepareReport(const TReportTemplate& tpl, const TDatasetMap& datasets, const QString& folder = {},
                              const QDateTime& now = QDateTime::currentDateTime());

} // namespace lanhe::report
