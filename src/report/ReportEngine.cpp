#include "report/ReportEngine.h"

#include "report/ReportExpression.h"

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
        m_contentBottom = tpl.page.pageHeight() - tpl.page.bottom;
        m_bodyBottom = m_contentBottom - (footer ? footer->height : 0);
    }

    std::vector<PagePlan> run()
    {
        startPage(true);
        if (const TReportBand* master = m_tpl.band(BandKind::MasterData))
            for (int r = 0; r < m_masterRows; ++r) {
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
        if (m_y + band->height > m_bodyBottom + 1e-6 && m_y > m_bodyStart + 1e-6) {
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
    TTextTemplate text;
    TExpression visible;
    TExpression highlight;
};

} // namespace

TPreparedReport PrepareReport(const TReportTemplate& tpl, const TDatasetMap& datasets, const QString& folder,
                              const QDateTime& now)
{
    TPreparedReport out;
    auto held = std::make_shared<TReportTemplate>(tpl);
    out.tpl = held;
    out.folder = folder;

    for (const auto& [name, set] : datasets)
        set->Open();

    TEvalContext ctx;
    ctx.datasets = &datasets;
    ctx.now = now;
    int masterRows = 0;
    if (const TReportBand* master = held->band(BandKind::MasterData)) {
        if (master->dataset.isEmpty()) {
            masterRows = 1;
        } else if (const auto it = datasets.find(master->dataset); it != datasets.end()) {
            ctx.master = it->second;
            masterRows = ctx.master->RowCount();
        }
    }

    std::map<const TReportObject*, CompiledObject> compiled;
    for (const TReportBand& band : held->bands)
        for (const TReportObject& o : band.objects)
            compiled[&o] = {o.kind == ObjectKind::Text ? TTextTemplate::Parse(o.text) : TTextTemplate(),
                            TExpression::Parse(o.visibleWhen), TExpression::Parse(o.highlightWhen)};

    const std::vector<PagePlan> plan = Paginator(*held, masterRows).run();
    ctx.totalPages = int(plan.size());
    out.pages.resize(plan.size());
    for (size_t p = 0; p < plan.size(); ++p) {
        TPreparedPage& page = out.pages[p];
        ctx.page = int(p) + 1;
        for (const PlannedBand& pb : plan[p]) {
            page.bands.push_back({pb.band->kind, pb.top, pb.row});
            ctx.masterRow = qMax(0, pb.row);
            ctx.masterRowsDone = pb.rowsDone;
            for (const TReportObject& o : pb.band->objects) {
                const CompiledObject& c = compiled[&o];
                if (!o.visibleWhen.isEmpty() && c.visible.isValid() && !c.visible.Test(ctx))
                    continue;
                TPageItem item;
                item.object = &o;
                item.origin = QPointF(held->page.left + o.rect.x(), pb.top + o.rect.y());
                item.text = o.kind == ObjectKind::Text ? c.text.Evaluate(ctx, o.format, o.blankZero) : o.text;
                item.highlighted = !o.highlightWhen.isEmpty() && c.highlight.Test(ctx);
                page.items.push_back(std::move(item));
            }
        }
    }
    return out;
}

} // namespace lanhe::report
