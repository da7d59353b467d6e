#pragma once
#include <QObject>

class QAbstractButton;
class QWidget;

namespace lanhe {

// A field's small ">>>" lookup button, visible only while the field or the button has the
// focus: shown when the field gets the focus, hidden when the field loses it to anything but
// the button (so a click on it goes through), and hidden when the button loses the focus.
// A focus that merely leaves the window stays where it is.
class TLookupButton final : public QObject
{
public:
    TLookupButton(QWidget& field, QAbstractButton& button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_field;
    QAbstractButton& m_button;
};

} // namespace lanhe
