#include "common/widgets/FieldWidth.h"

#include <QFontMetrics>
#include <QWidget>

namespace lanhe {

namespace {
// The frame and inner margins of an edit field or a drop-down's text, with room for the cursor.
constexpr int FieldPadding = 16;
} // namespace

void KeepWidthFor(QWidget& field, const QString& sample)
{
    field.setMinimumWidth(field.fontMetrics().horizontalAdvance(sample) + FieldPadding);
}

} // namespace lanhe
