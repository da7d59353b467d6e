#include "common/widgets/FieldWidth.h"

#include <QFontMetrics>
#include <QLineEdit>

namespace lanhe {

namespace {
// The frame and inner margins of an edit field or a drop-down's text, with room for the cursor.
constexpr int FieldPadding = 16;
} // namespace

void KeepWidthFor(QWidget& field, const QString& sample)
{
    field.setMinimumWidth(field.fontMetrics().horizontalAdvance(sample) + FieldPadding);
}

void ShowFromStart(QLineEdit& field)
{
    // Every text given leaves the cursor after its last character (the same text again too), and
    // the field scrolls to the cursor; only the operator, in the field, moves it elsewhere.
    QObject::connect(&field, &QLineEdit::cursorPositionChanged, &field, [&field] {
        if (!field.hasFocus())
            field.setCursorPosition(0);
    });
}

} // namespace lanhe
