/*
 * A read-only table view over a TQuery, built on TQueryModel, with an optional line of totals or
 * fixed texts under the rows. The grid's current row and the query's current record follow each
 * other both ways, and m_syncing stops each move from echoing back. After a reset, column widths
 * are set to the titles, then widened for the first rows and the footer. Later, columns are only
 * widened as rows are handed over or change, and never when the operator has resized that column.
 * The footer is a child widget in the bottom viewport margin, and it places its texts with
 * FooterCell under the header sections as they scroll.
 */
#include "common/widgets/ResultGrid.h"

#include "common/Dialogs.h"
#include "common/widgets/GridFindDialog.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/Modal.h"
#include "common/widgets/TextWidths.h"
#include "data/dbware.h"

#include <QAction>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QWheelEvent>

qlonglong CurrentRowId = 0;

// The sum footer: one line under the rows, drawn in step with the columns.
class TResultGrid::Footer final : public QWidget
{
public:
    explicit Footer(TResultGrid* grid) : QWidget(grid), m_grid(grid) { setObjectName(QStringLiteral("footer")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Fills with the window colour and draws a separator along the top. Each column's
        // shortened text is drawn in the rectangle FooterCell gives, and hidden or empty columns
        // draw nothing.
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(rect().topLeft(), rect().topRight());
        p.setPen(palette().color(QPalette::WindowText));
        for (int c = 0; c < m_grid->m_model->columnCount(); ++c) {
            const TFooterCell cell = m_grid->FooterCell(c);
            if (!cell.drawn.isEmpty())
                p.drawText(cell.rect, cell.alignment, cell.drawn);
        }
    }

private:
    TResultGrid* m_grid;
};

namespace {

// The column titles, centred. A title wider than its column (narrowed by hand) is shortened at
// its end, as the cells are: drawn centred and clipped it would lose characters at both ends, so
// that "应收金额" read like "立收金".
class TTitleHeader final : public QHeaderView
{
public:
    explicit TTitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // The style's label rectangle is worked out for this section placed at the origin, since
        // only its width is needed. The title is shortened to that width before the base header
        // draws it.
        QStyleOptionHeader section = *option;
        section.rect = QRect(0, 0, sectionSize(logicalIndex), height());
        const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &section, this);
        option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, label.width());
    }
};

} // namespace

TResultGrid::TResultGrid(QWidget* parent)
    : QTableView(parent), m_model(new TQueryModel(this)), m_footer(new Footer(this))
{
    setModel(m_model);
    setHorizontalHeader(new TTitleHeader(this));
    // Only one row can be picked at a time and nothing is edited; the grid only shows and picks
    // rows.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    // The serial column takes the place of the row header, and the row height follows the font.
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // No sort arrow is shown until the first click; ModelReset hides it again.
    horizontalHeader()->setSortIndicatorShown(false);
    // Column 0 does not sort. A click on the column already sorted ascending sorts it descending,
    // and any other click sorts ascending, so three clicks on one column go ascending, descending,
    // ascending.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == 0)
            return;
        const Qt::SortOrder order = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        m_sortColumn = column;
        m_sortOrder = order;
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(column, order);
        m_model->sort(column, order);
        // Sorting moves rows, so the current row is put back on the query's current record.
        if (TQuery* q = Query())
            FollowQueryRow(q->RecNo());
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &TResultGrid::ModelReset);
    // Newly handed-over rows may be wider than the columns so far.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { FitColumnsToRows(first, last); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { FitColumnsToRows(0, m_model->rowCount() - 1); });
    // A changed row can change both its own cells and a total.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        FitColumnsToRows(from.row(), to.row());
        FitColumnsToFooter();
    });
    // A resize not made by the grid's own fitting is counted as the operator's, and Widen leaves
    // that column alone until the next reset.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fitting)
            m_sizedByHand.insert(column);
    });
    // The footer is redrawn whenever a column width changes or the table scrolls sideways.
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // Places the footer at once; it stays hidden while it has nothing to show.
    LayoutFooter();
}

TResultGrid::~TResultGrid() = default;

void TResultGrid::SetQuery(TQuery* query)
{
    // Drops every connection from the old query to the grid, then follows the new query's current
    // record.
    if (TQuery* old = Query())
        disconnect(old, nullptr, this, nullptr);
    m_model->SetQuery(query);
    if (query)
        connect(query, &TQuery::currentRowChanged, this, &TResultGrid::FollowQueryRow);
}

void TResultGrid::SetColumns(std::vector<TGridColumn> columns) { m_model->SetColumns(std::move(columns)); }

std::vector<int> TResultGrid::ShownDataColumns() const
{
    std::vector<int> columns;
    // Grid column 0 is the serial number of the row.
    for (int c = 1; c < m_model->columnCount(); ++c)
        if (!isColumnHidden(c))
            columns.push_back(c);
    return columns;
}

void TResultGrid::SetSumFields(const QStringList& fields)
{
    // Changing which fields are totalled can show or hide the footer and can call for wider
    // columns.
    m_sumFields = fields;
    LayoutFooter();
    FitColumnsToFooter();
}

void TResultGrid::SetLeastShownRows(int rows)
{
    // ensurePolished comes first so the style's sizes are final. The height is the frame on both
    // sides, the title row, the given rows, the footer and its separator when shown, and a
    // horizontal scroll bar. For example, 5 rows of 24 pixels add 120.
    ensurePolished();
    const int footer = FooterShown() ? verticalHeader()->defaultSectionSize() + 2 : 0;
    setMinimumHeight(2 * frameWidth() + horizontalHeader()->sizeHint().height()
                     + rows * verticalHeader()->defaultSectionSize() + footer
                     + horizontalScrollBar()->sizeHint().height());
}

void TResultGrid::SetFooterVisible(bool visible)
{
    m_footerOn = visible;
    LayoutFooter();
    FitColumnsToFooter();
}

void TResultGrid::SetFooterText(const QString& field, const QString& text)
{
    // Keyed by lower-cased field so lookups ignore case.
    m_footerTexts.insert(field.toLower(), text);
    LayoutFooter();
    FitColumnsToFooter();
}

// The footer is shown only when it is switched on and has a sum or a fixed text to show.
bool TResultGrid::FooterShown() const { return m_footerOn && !(m_sumFields.isEmpty() && m_footerTexts.isEmpty()); }

QVariant TResultGrid::FooterValue(int column) const
{
    const QString field = m_model->FieldOfColumn(column);
    if (!FooterShown() || field.isEmpty())
        return {};
    // A fixed text wins over a sum for the same field.
    if (const auto text = m_footerTexts.constFind(field.toLower()); text != m_footerTexts.constEnd())
        return *text;
    if (m_sumFields.contains(field, Qt::CaseInsensitive))
        return m_model->Sum(field);
    return {};
}

QString TResultGrid::FooterText(int column) const
{
    const QVariant value = FooterValue(column);
    // Sums show with two decimals, so 1234.5 becomes "1234.50"; fixed texts are shown as they are.
    return value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'f', 2) : value.toString();
}

QString TResultGrid::FooterCellText(int column) const
{
    // The serial column gets the total label only while the footer holds sums alone; with any
    // fixed text it stays empty.
    if (column == 0)
        return FooterShown() && m_footerTexts.isEmpty() ? QStringLiteral("合计") : QString();
    return FooterText(column);
}

int TResultGrid::TextMargin() const
{
    // The room a cell keeps on either side of its text.
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

int TResultGrid::ColumnRoom() const
{
    // The grid line takes a cell's last pixel; the footer, which has none, measures its texts to
    // the nearest pixel and needs that pixel for a fraction rounded down.
    return 2 * TextMargin() + 1;
}

TTextWidths& TResultGrid::CellTextWidths()
{
    // The measurer is kept between calls and rebuilt only when the grid's font has changed.
    if (!m_cellTextWidths || m_cellTextWidths->Font() != font())
        m_cellTextWidths = std::make_unique<TTextWidths>(font());
    return *m_cellTextWidths;
}

TResultGrid::TFooterCell TResultGrid::FooterCell(int column) const
{
    const QHeaderView* h = horizontalHeader();
    // Hidden or out-of-range columns give an empty cell, which the footer skips.
    if (column < 0 || column >= m_model->columnCount() || h->isSectionHidden(column))
        return {};
    const int margin = TextMargin();
    // The section's place in the viewport is moved into footer coordinates and narrowed by the
    // text margin on both sides. A section scrolled partly out of view gets a negative x. The
    // label is centred in the serial column, and totals are right-aligned.
    const QRect rect(viewport()->x() - m_footer->x() + h->sectionViewportPosition(column) + margin, 0,
                     h->sectionSize(column) - 2 * margin, m_footer->height());
    const QString text = FooterCellText(column);
    // Shortened at the end, never at the start: a total keeps its leading digits.
    return {text, m_footer->fontMetrics().elidedText(text, Qt::ElideRight, rect.width()), rect,
            Qt::AlignVCenter | (column == 0 ? Qt::AlignHCenter : Qt::AlignRight)};
}

void TResultGrid::Widen(int column, int width)
{
    QHeaderView* h = horizontalHeader();
    // Only ever widens, and never widens a column sized by hand. m_fitting marks the resize as the
    // grid's own so that sectionResized does not record it as by hand.
    if (m_sizedByHand.contains(column) || h->sectionSize(column) >= width)
        return;
    m_fitting = true;
    h->resizeSection(column, width);
    m_fitting = false;
}

void TResultGrid::FitColumnsToFooter()
{
    if (!FooterShown())
        return;
    const QFontMetrics metrics = m_footer->fontMetrics();
    // Each visible column with footer text is widened to that text in the footer's font, plus
    // ColumnRoom.
    const int room = ColumnRoom();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString text = FooterCellText(c);
        if (!text.isEmpty() && !isColumnHidden(c))
            Widen(c, metrics.horizontalAdvance(text) + room);
    }
}

void TResultGrid::FitColumnsToTitles()
{
    QHeaderView* h = horizontalHeader();
    const bool rows = m_model->rowCount() > 0;
    m_fitting = true;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        // This sets rather than widens, so it must run first after a reset; every later fitting
        // step only widens from here.
        int width = h->sectionSizeHint(c);
        // Tick boxes have no text to measure; the view's items tell their width.
        if (rows && !m_model->RowData(0, c, Qt::DisplayRole).isValid())
            width = std::max(width, sizeHintForColumn(c));
        h->resizeSection(c, width);
    }
    m_fitting = false;
}

void TResultGrid::FitColumnsToRows(int first, int last)
{
    // Clamped to the rows handed to the view. An empty model gives last = -1, and nothing is done.
    last = std::min(last, m_model->rowCount() - 1);
    if (first < 0 || first > last)
        return;
    TTextWidths& widths = CellTextWidths();
    const int room = ColumnRoom();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        // Tick boxes have no text; they keep the width the reset gave them.
        int widest = 0;
        // widest starts at 0 and TextWidth gives -1 for textless cells, so such columns never
        // reach Widen.
        for (int r = first; r <= last; ++r)
            widest = std::max(widest, m_model->TextWidth(r, c, widths));
        if (widest > 0)
            Widen(c, widest + room);
    }
}

void TResultGrid::LayoutFooter()
{
    // The footer is one row high plus 2 for its separator, or 0 when it is not shown.
    const int h = FooterShown() ? verticalHeader()->defaultSectionSize() + 2 : 0;
    // Keep the margins the table keeps for its headers; only the bottom one is the footer's.
    const QMargins m = viewportMargins();
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    const QRect vp = viewport()->geometry();
    // The footer sits directly under the viewport and is as wide as it.
    m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), h);
    m_footer->setVisible(h > 0);
    m_footer->update();
}

void TResultGrid::updateGeometries()
{
    // The table resets every viewport margin when it lays out its headers.
    QTableView::updateGeometries();
    LayoutFooter();
}

void TResultGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The footer follows the viewport's new size.
    LayoutFooter();
}

void TResultGrid::ModelReset()
{
    // A new result forgets the sort and the operator's widths. Columns are then fitted to titles,
    // the first rows and the footer in that order, because only the first step sets widths and the
    // others widen. Last, the current row is put on the query's current record.
    m_sortColumn = -1;
    horizontalHeader()->setSortIndicatorShown(false);
    m_sizedByHand.clear();
    FitColumnsToTitles();
    FitColumnsToRows(0, m_model->rowCount() - 1);
    FitColumnsToFooter();
    if (TQuery* q = Query())
        FollowQueryRow(q->RecNo());
    m_footer->update();
}

void TResultGrid::FollowQueryRow(int queryRow)
{
    const int row = m_model->ViewRow(queryRow);
    // Nothing happens while the grid itself is moving the query, or when the row is already
    // current.
    if (m_syncing || row == currentIndex().row())
        return;
    m_syncing = true;
    // A record not in the view clears the selection. Otherwise rows up to it are handed over
    // first, because index() for a row the view lacks is not valid. The current column is kept, or
    // column 1, the first data column, when there is none.
    if (row < 0) {
        selectionModel()->clear();
    } else {
        m_model->ShowUpTo(row);
        const int col = currentIndex().isValid() ? currentIndex().column() : 1;
        setCurrentIndex(m_model->index(row, col));
        scrollTo(m_model->index(row, col));
    }
    m_syncing = false;
}

void TResultGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Only a move to another row by the operator moves the query. Moves within a row, and moves
    // made by FollowQueryRow, are ignored.
    if (m_syncing || !current.isValid() || current.row() == previous.row())
        return;
    TQuery* q = Query();
    const int queryRow = m_model->SourceRow(current.row());
    if (!q || queryRow < 0)
        return;
    // m_syncing stops the query's currentRowChanged from SetRecNo from coming back through
    // FollowQueryRow. rowChosen carries the query row, not the view row.
    m_syncing = true;
    q->SetRecNo(queryRow);
    m_syncing = false;
    emit rowChosen(queryRow);
}

void TResultGrid::EnableFindDialog()
{
    // The action is added only once, and a second call does nothing. Its shortcut works while the
    // grid or a child has focus, and the action also appears in the right-click menu.
    if (m_findAction)
        return;
    m_findAction = new QAction(QStringLiteral("查找(&F)..."), this);
    m_findAction->setShortcut(QKeySequence::Find);
    m_findAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_findAction, &QAction::triggered, this, [this] { lanhe::RunGuarded([this] { ShowFindDialog(); }); });
    addAction(m_findAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TResultGrid::ShowFindDialog()
{
    TGridFindDialog dialog(*this, m_lastFind, window());
    lanhe::ExecModal(dialog);
    // The dialog starts from the last search, and its final request is kept for next time.
    m_lastFind = dialog.Request();
}

bool TResultGrid::FindNext(const TGridFind& find)
{
    m_lastFind = find;
    // Searches every row of the result, not only those handed to the view.
    const int rows = m_model->AllRowCount();
    if (find.text.isEmpty() || rows == 0)
        return false;
    const std::vector<int> columns = find.column > 0 ? std::vector<int>{find.column} : ShownDataColumns();
    // With no current cell, going down starts just before the first row and going up starts just
    // after the last.
    const int current = currentIndex().isValid() ? currentIndex().row() : (find.down ? -1 : rows);
    const int first = find.down ? 0 : rows - 1;
    const int last = find.down ? rows - 1 : 0;
    // The first pass runs from the row next to the current one to the end in the search direction.
    // For example, with 10 rows, current row 3 and going down, it covers rows 4 to 9, and after a
    // yes, rows 0 to 3.
    TGridCell cell = FindGridCell(*m_model, columns, find, current + (find.down ? 1 : -1), last);
    // The rows from the other end up to the current one are searched on the operator's word.
    if (cell.row < 0 && current >= 0 && current < rows) {
        const QString question = find.down ? QStringLiteral("已查找到最后一行，是否从第一行继续查找？")
                                           : QStringLiteral("已查找到第一行，是否从最后一行继续查找？");
        if (!lanhe::Dialogs().Ask(QStringLiteral("询问"), question))
            return false;
        cell = FindGridCell(*m_model, columns, find, first, current);
    }
    if (cell.row < 0) {
        lanhe::Dialogs().Inform(QStringLiteral("提示"), QStringLiteral("找不到“%1”。").arg(find.text));
        return false;
    }
    // The found row may not have been handed to the view yet, so ShowUpTo runs before its index is
    // made.
    m_model->ShowUpTo(cell.row);
    const QModelIndex found = m_model->index(cell.row, cell.column);
    setCurrentIndex(found);
    scrollTo(found);
    return true;
}

void TResultGrid::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    // Without m_wheelSteps or focus, the wheel scrolls as usual.
    if (!m_wheelSteps || !hasFocus() || dy == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    // Turning down past the last shown row first hands one more row over, so the wheel can walk
    // through the whole result.
    if (dy < 0 && row + 1 >= m_model->rowCount())
        m_model->ShowUpTo(row + 1);
    // Up moves one row back and down one row on, clamped to the shown rows; with no current cell,
    // either direction lands on row 0.
    const int next = std::clamp(dy > 0 ? row - 1 : row + 1, 0, m_model->rowCount() - 1);
    if (m_model->rowCount() > 0 && next != row) {
        const int col = currentIndex().isValid() ? currentIndex().column() : 1;
        setCurrentIndex(m_model->index(next, col));
    }
    // The event is accepted even when the row did not move, so the view does not scroll as well.
    event->accept();
}

