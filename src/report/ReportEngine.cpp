/*
 * Turns a template and its datasets into a prepared report in two passes. Paginator walks the
 * fixed-height bands and records, for each page, every band's top, its master row and the master
 * rows printed by then. PrepareReport copies those placements into the report's pages at once.
 * TPageFiller parses every object's text and conditions once, then evaluates the objects of a page
 * only when TPreparedReport::Page first asks for it.
 */
#include "report/ReportEngine.h"

#include "report/ReportExpression.h"

#include <QDir>

namespace lanhe::report {
namespace {

struct PlannedBand
{
    const TReportBand* band;
    double top;
    int row;
    int rowsDone;   // master rows printed up to and including this band
};

using PagePlan = std::vector<PlannedBand>;

// Pass one: which band goes where. Bands have fixed heights, so the pages (and their count,
// which PAGES shows) are known before any text is evaluated.
class Paginator
{
public:
    Paginator(const TReportTemplate& tpl, int masterRows) : m_tpl(tpl), m_masterRows(masterRows)
    {
        const TReportBand* footer = tpl.band(BandKind::PageFooter);
        // The body ends above the bottom margin and the page footer's height: a 297 mm page with a
        // 10 mm bottom margin and a 15 mm footer leaves bodies ending at 272 mm.
        m_contentBottom = tpl.page.pageHeight() - tpl.page.bottom;
        m_bodyBottom = m_contentBottom - (footer ? footer->height : 0);
    }

    std::vector<PagePlan> run()
    {
        startPage(true);
        if (const TReportBand* master = m_tpl.band(BandKind::MasterData))
            for (int r = 0; r < m_masterRows; ++r) {
                // The count is raised before the row is placed, so the row's own rowsDone includes
                // it and a SUM on that row is a running total through it.
                ++m_rowsDone;
                put(master, r);
            }
        put(m_tpl.band(BandKind::MasterFooter), -1);
        put(m_tpl.band(BandKind::Summary), -1);
        finishPage();
        return std::move(m_pages);
    }

private:
    void startPage(bool first)
    {
        m_pages.emplace_back();
        m_y = m_tpl.page.top;
        // The report title appears only on the first page; later pages start with the page and
        // column headers.
        if (first)
            place(m_tpl.band(BandKind::ReportTitle), -1);
        place(m_tpl.band(BandKind::PageHeader), -1);
        place(m_tpl.band(BandKind::ColumnHeader), -1);
        m_bodyStart = m_y;
    }

    void finishPage()
    {
        if (const TReportBand* footer = m_tpl.band(BandKind::PageFooter))
            m_pages.back().push_back({footer, m_bodyBottom, -1, m_rowsDone});
    }

    // A band that does not fit starts a new page, unless the page holds nothing else yet
    // (a band taller than the page is cut rather than paging for ever).
    void put(const TReportBand* band, int row)
    {
        if (!band)
            return;
        // Example: a body from 40 to 260 mm with 20 mm rows takes rows at 40, 60 and so on up to
        // 240. The next row would end at 280, so it opens a new page. The 1e-6 slack lets a band
        // ending exactly at the bottom stay where it is.
        if (m_y + band->height > m_bodyBottom + 1e-6 && m_y > m_bodyStart + 1e-6) {
            // The master row about to be moved was already counted in run, so the finishing page's
            // footer is given one fewer. The count is then restored for the row itself on the new
            // page.
            const int done = m_rowsDone;
            m_rowsDone -= row >= 0 ? 1 : 0;   // the page footer sums the rows of the pages before
            finishPage();
            m_rowsDone = done;
            startPage(false);
        }
        place(band, row);
    }

    void place(const TReportBand* band, int row)
    {
        if (!band)
            return;
        m_pages.back().push_back({band, m_y, row, m_rowsDone});
        m_y += band->height;
    }

    const TReportTemplate& m_tpl;
    int m_masterRows;
    double m_contentBottom = 0, m_bodyBottom = 0, m_bodyStart = 0, m_y = 0;
    int m_rowsDone = 0;
    std::vector<PagePlan> m_pages;
};

struct CompiledObject
{
    const TReportObject* object;
    TTextTemplate text;
    TExpression visible;
    TExpression highlight;
};

} // namespace

// Evaluates the objects of one page at a time over the datasets the report was prepared with.
class TPageFiller
{
public:
    TPageFiller(std::shared_ptr<const TReportTemplate> tpl, const TDatasetMap& datasets, const QDateTime& now)
        : m_tpl(std::move(tpl)), m_datasets(datasets)
    {
        m_ctx.datasets = &m_datasets;
        m_ctx.now = now;
        for (const TReportBand& band : m_tpl->bands) {
            // One entry per template band, in the bands' order; Items finds a band's entry by its
            // index in the template's band vector.
            std::vector<CompiledObject>& objects = m_compiled.emplace_back();
            for (const TReportObject& o : band.objects)
                objects.push_back({&o, o.kind == ObjectKind::Text ? TTextTemplate::Parse(o.text) : TTextTemplate(),
                                   TExpression::Parse(o.visibleWhen), TExpression::Parse(o.highlightWhen)});
        }
    }

    // The master band's dataset and its number of rows.
    int MasterRows()
    {
        const TReportBand* master = m_tpl->band(BandKind::MasterData);
        if (!master)
            return 0;
        if (master->dataset.isEmpty())
            return 1;
        const auto it = m_datasets.find(master->dataset);
        if (it == m_datasets.end())
            return 0;
        // Fields and sums compare their dataset with ctx.master, so this must run before any page
        // is evaluated.
        m_ctx.master = it->second;
        return m_ctx.master->RowCount();
    }

    void SetPlan(std::vector<PagePlan> plan)
    {
        m_plan = std::move(plan);
        m_ctx.totalPages = int(m_plan.size());
    }
    const std::vector<PagePlan>& Plan() const { return m_plan; }

    // The objects of page p, in band order.
    std::vector<TPageItem> Items(int p) const
    {
        std::vector<TPageItem> items;
        m_ctx.page = p + 1;
        size_t count = 0;
        for (const PlannedBand& pb : m_plan[size_t(p)])
            count += pb.band->objects.size();
        items.reserve(count);
        for (const PlannedBand& pb : m_plan[size_t(p)]) {
            m_ctx.masterRow = qMax(0, pb.row);
            m_ctx.masterRowsDone = pb.rowsDone;
            // The pointer difference is the band's index; it holds because the plan was built over
            // this same template copy.
            for (const CompiledObject& c : m_compiled[size_t(pb.band - m_tpl->bands.data())]) {
                const TReportObject& o = *c.object;
                // A blank condition parses to Null, which tests false, hence the isEmpty check. A
                // condition that fails to parse also leaves the object shown.
                if (!o.visibleWhen.isEmpty() && c.visible.isValid() && !c.visible.Test(m_ctx))
                    continue;
                TPageItem& item = items.emplace_back();
                item.object = &o;
                item.origin = QPointF(m_tpl->page.left + o.rect.x(), pb.top + o.rect.y());
                item.text = o.kind == ObjectKind::Text ? c.text.Evaluate(m_ctx, o.format, o.blankZero) : o.text;
                item.highlighted = !o.highlightWhen.isEmpty() && c.highlight.Test(m_ctx);
            }
        }
        return items;
    }

private:
    std::shared_ptr<const TReportTemplate> m_tpl;
    TDatasetMap m_datasets;
    std::vector<std::vector<CompiledObject>> m_compiled;   // per band of the template, per object
    std::vector<PagePlan> m_plan;
    // Mutable because the const Items moves page and row through it; it also keeps the SUM prefix
    // sums for as long as the filler lives.
    mutable TEvalContext m_ctx;
};

const TPreparedPage& TPreparedReport::Page(int page) const
{
    TPreparedPage& p = m_pages.at(size_t(page));
    // A report read from a file has no filler, and AddPage marks each of its pages done. A
    // prepared report fills a page once and keeps its items.
    if (m_filler && !m_evaluated[size_t(page)]) {
        p.items = m_filler->Items(page);
        m_evaluated[size_t(page)] = true;
    }
    return p;
}

void TPreparedReport::AddPage(TPreparedPage page)
{
    m_pages.push_back(std::move(page));
    m_evaluated.push_back(true);
}

const QImage& TPreparedReport::Picture(const QString& file) const
{
    return m_pictures->Picture(QDir(folder).absoluteFilePath(file));
}

TPictureRead TPreparedReport::ReadPicture(const QString& file) const
{
    return m_pictures->Read(QDir(folder).absoluteFilePath(file));
}

TPreparedReport PrepareReport(const TReportTemplate& tpl, const TDatasetMap& datasets, const QString& folder,
                              const QDateTime& now)
{
    TPreparedReport out;
    // The report keeps its own copy of the template, since page items and the filler point into it
    // rather than into the caller's template.
    auto held = std::make_shared<const TReportTemplate>(tpl);
    out.tpl = held;
    out.folder = folder;

    for (const auto& [name, set] : datasets)
        set->Open();
    auto filler = std::make_shared<TPageFiller>(held, datasets, now);
    // Order matters: MasterRows picks the master dataset and counts its rows, the paginator needs
    // that count, and SetPlan fixes the page total that PAGES reads.
    filler->SetPlan(Paginator(*held, filler->MasterRows()).run());
    out.m_pages.resize(filler->Plan().size());
    out.m_evaluated.assign(filler->Plan().size(), false);
    for (size_t p = 0; p < filler->Plan().size(); ++p)
        for (const PlannedBand& pb : filler->Plan()[p])
            out.m_pages[p].bands.push_back({pb.band->kind, pb.top, pb.row});
    out.m_filler = std::move(filler);
    return out;
}

} // namespace lanhe::report
