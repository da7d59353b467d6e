#include "common/widgets/ComboLists.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>

namespace lanhe {

namespace {
// The drop-down list as wide as its longest item, so long area names show whole.
void WidenList(QComboBox& box)
{
    QAbstractItemView* list = box.view();
    list->setMinimumWidth(list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width()
                          + 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
}
} // namespace

void RefillComboBox(QComboBox& box, const QStringList& items)
{
    box.clear();
    box.addItems(items);
    WidenList(box);
    box.setCurrentIndex(-1);
    if (box.isEditable())
        box.clearEditText();
}

void RefillFilterComboBox(QComboBox& box, const QStringList& items)
{
    box.clear();
    box.addItem(QStringLiteral("所有"));
    box.addItems(items);
    WidenList(box);
    box.setCurrentIndex(0);
}

} // namespace lanhe
