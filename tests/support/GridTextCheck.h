#pragma once
// Whether a shown result grid draws its texts whole. The footer: each column's text against the
// text drawn, and the footer's picture against the same texts painted without any cut.
#include "common/widgets/ResultGrid.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStringList>

inline QStringList CutFooterTexts(const TResultGrid& grid)
{
    QStringList cut;
    auto* footer = grid.findChild<QWidget*>(QStringLiteral("footer"), Qt::FindDirectChildrenOnly);
    if (!footer || !footer->isVisible())
        return {QStringLiteral("no footer shown")};
    const QImage shown = footer->grab().toImage();
    QImage whole(shown.size(), shown.format());
    whole.setDevicePixelRatio(shown.devicePixelRatio());
    QPainter p(&whole);
    p.setFont(footer->font());
    p.fillRect(footer->rect(), footer->palette().window());
    p.setPen(footer->palette().color(QPalette::Mid));
    p.drawLine(footer->rect().topLeft(), footer->rect().topRight());
    p.setPen(footer->palette().color(QPalette::WindowText));
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        const TResultGrid::TFooterCell cell = grid.FooterCell(c);
        if (cell.drawn != cell.text)
            cut << QStringLiteral("column %1 draws \"%2\" for \"%3\"").arg(c).arg(cell.drawn, cell.text);
        if (!cell.text.isEmpty())
            p.drawText(cell.rect, cell.alignment | Qt::TextDontClip, cell.text);
    }
    p.end();
    if (shown != whole)
        cut << QStringLiteral("the footer's picture differs from its texts drawn whole");
    return cut;
}

// The texts of the rows handed to a shown result grid that its items draw shortened: each
// text's width as the view's item delegate measures it, with the grid line, against its column.
inline QStringList CutCellTexts(const TResultGrid& grid)
{
    QStringList cut;
    QStyleOptionViewItem option;
    option.initFrom(grid.viewport());
    option.font = grid.font();
    // As the view writes numbers.
    option.locale = grid.locale();
    option.locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const int gridLine = grid.showGrid() ? 1 : 0;
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        for (int r = 0; r < grid.model()->rowCount(); ++r) {
            const QModelIndex index = grid.model()->index(r, c);
            const int needs = grid.itemDelegate()->sizeHint(option, index).width() + gridLine;
            if (needs > grid.columnWidth(c))
                cut << QStringLiteral("row %1 column %2: \"%3\" needs %4 pixels, has %5")
                           .arg(r).arg(c).arg(index.data().toString()).arg(needs).arg(grid.columnWidth(c));
        }
    }
    return cut;
}
