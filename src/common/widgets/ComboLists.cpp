#include "common/widgets/ComboLists.h"

#include <QComboBox>

namespace lanhe {

void RefillComboBox(QComboBox& box, const QStringList& items)
{
    box.clear();
    box.addItems(items);
    box.setCurrentIndex(-1);
    if (box.isEditable())
        box.clearEditText();
}

void RefillFilterComboBox(QComboBox& box, const QStringList& items)
{
    box.clear();
    box.addItem(QStringLiteral("所有"));
    box.addItems(items);
    box.setCurrentIndex(0);
}

} // namespace lanhe
