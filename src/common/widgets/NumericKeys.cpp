/*
 * Filters a line edit's key presses and input-method commits, and swallows those that carry any
 * character other than the digits, '-' and '.'. The filter is a child of the field.
 */
#include "common/widgets/NumericKeys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace lanhe {
namespace {

class TNumericKeyFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Keys whose text is empty or starts with a non-printable character, such as editing
            // and control keys, pass untouched.
            return !text.isEmpty() && text.at(0).isPrint() && !Allowed(text);
        }
        // Characters of an input method arrive as a commit, not as key presses.
        if (event->type() == QEvent::InputMethod)
            return !Allowed(static_cast<QInputMethodEvent*>(event)->commitString());
        return false;
    }

private:
    static bool Allowed(const QString& text)
    {
        // Every character must be allowed. A paste-like commit of "12a" is refused as a whole, not
        // trimmed.
        for (QChar c : text) {
            if (c != u'-' && c != u'.' && (c < u'0' || c > u'9'))
                return false;
        }
        return true;
    }
};

} // namespace

void AllowNumericKeysOnly(QLineEdit& field) { field.installEventFilter(new TNumericKeyFilter(&field)); }

} // namespace lanhe
