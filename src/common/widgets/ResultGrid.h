#pragma once
#include "common/widgets/GridFind.h"
#include "common/widgets/QueryModel.h"

#include <QHash>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QTableView>
#include <memory>

class TQuery;
class TTextWidths;

// The result grid used by every page: shows the rows of one TQuery of the data module.
//
//   grid->SetQuery(&dbhouse->qzg);                       // follows the query from now on
//   grid->SetColumns({{"py", "编号"}, {"zgxm", "姓名"}});  // shown fields and their titles
//   grid->SetSumFields({"je", "ssje"});                   // optional sum footer
//   grid->SetFooterText("djh", "合计：");                  // a fixed text in the footer
//
// - Column 0 holds the serial number of the shown row; titles are centred.
// - Whole rows are selected, one at a time; nothing is edited in the grid.
// - The selected row is the query's current row, both ways: selecting a row moves the query
//   (TQuery::SetRecNo), and a move of the query (First, Locate, SetRecNo ...) selects its row.
// - Clicking a title sorts the shown rows by that column, a second click the other way round;
//   the query's rows and row numbers are not reordered. Opening the query again shows its order.
// - A sum footer under the rows shows, per field of SetSumFields, the total over all rows, and the
//   fixed texts of SetFooterText ("合计" under the serial column when there are none);
//   SetFooterVisible(false) switches it off (done at shutdown).
// - Every column is at least as wide as its title, the texts of the rows handed to the view and
//   its footer text, so no total loses digits. Only a column the operator narrows by hand shows
//   its texts shortened, its title too, cut at the end with "…": the leading digits always stay.
// - With EnableFindDialog(), Ctrl+F and the grid's menu ("查找...") open the find dialog, which
//   makes the next row whose shown text matches current, in the order the grid shows its rows.
// - With SetWheelStepsRows(true), each wheel notch over the grid while it has the focus moves
//   the current row by exactly one (up when turned away from the user) instead of scrolling.
//
// The grid can stand in a Designer form as a promoted QTableView (header "common/widgets/ResultGrid.h").
class TResultGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TResultGrid(QWidget* parent = nullptr);
    ~TResultGrid() override;

    void SetQuery(TQuery* query);
    TQuery* Query() const { return m_model->Query(); }
    void SetColumns(std::vector<TGridColumn> columns);
    TQueryModel* Model() const { return m_model; }

    // The data columns the grid shows (the serial column and hidden columns left out).
    std::vector<int> ShownDataColumns() const;

    void SetSumFields(const QStringList& fields);
    QStringList SumFields() const { return m_sumFields; }
    void SetFooterText(const QString& field, const QString& text);
    void SetFooterVisible(bool visible);
    bool FooterVisible() const { return m_footerOn; }
    // Whether the footer line is there: switched on and holding a sum or a text.
    bool FooterShown() const;
    // Text of the footer under a shown column ("" when the column has no sum or text).
    QString FooterText(int column) const;
    // The same as a value: the sum as a number, the fixed text, or nothing.
    QVariant FooterValue(int column) const;
    // What the footer draws under a grid column (the serial column included): its whole text,
    // the text drawn (shortened when the column is narrower), and where.
    struct TFooterCell
    {
        QString text;
        QString drawn;
        QRect rect;
        Qt::Alignment alignment;
    };
    TFooterCell FooterCell(int column) const;

    // Keeps the grid high enough to show this many whole rows under its titles, with room for
    // a sideways scroll bar and for the footer it shows when called, however little room its
    // page gives it.
    void SetLeastShownRows(int rows);

    void SetWheelStepsRows(bool on) { m_wheelSteps = on; }
    bool WheelStepsRows() const { return m_wheelSteps; }

    // Ctrl+F and the grid's menu open the find dialog.
    void EnableFindDialog();
    void ShowFindDialog();
    // Makes the next matching row after the current one current, as "查找下一个" does: at the
    // end of the list the operator is asked whether to go on from the other end, and told when
    // no row matches. Whether a row was found.
    bool FindNext(const TGridFind& find);

signals:
    // A row was clicked or chosen by keyboard; the query's current row is already set.
    void rowChosen(int queryRow);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    class Footer;
    void FollowQueryRow(int queryRow);
    void ModelReset();
    void LayoutFooter();
    QString FooterCellText(int column) const;
    int TextMargin() const;
    // What a column adds to its widest text: the cell's margins on both sides, and the grid line.
    int ColumnRoom() const;
    // The widths of cell texts in the grid's font.
    TTextWidths& CellTextWidths();
    // Makes every column as wide as its title (and its tick boxes), narrower ones too.
    void FitColumnsToTitles();
    // Widens the columns the operator has not sized to their footer texts, or to the texts of
    // the rows first..last.
    void FitColumnsToFooter();
    void FitColumnsToRows(int first, int last);
    void Widen(int column, int width);

    TQueryModel* m_model;
    Footer* m_footer;
    std::unique_ptr<TTextWidths> m_cellTextWidths;
    QStringList m_sumFields;
    QHash<QString, QString> m_footerTexts;   // by field in lower case
    bool m_footerOn = true;
    bool m_wheelSteps = false;
    QAction* m_findAction = nullptr;
    TGridFind m_lastFind;
    bool m_syncing = false;
    bool m_fitting = false;
    QSet<int> m_sizedByHand;   // columns the operator resized since the last reset
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// The iid of the row last clicked in the household grid or the bill grid; the operator grid,
// the household grid and the bill grid make that row current again after a refresh.
extern qlonglong CurrentRowId;
