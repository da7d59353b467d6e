#pragma once
#include <QObject>

class QWidget;

namespace lanhe {

// Moves the widget's layout, with the controls it holds, into a scroll area that fills the
// widget, so a page or dialog needing more room than the screen gives scrolls instead of being
// cut off. Does nothing to a widget without a layout or whose contents already scroll.
void ScrollContents(QWidget* widget);

// Sizes a window to fit inside the available area of its screen (a dialog's contents scroll when
// they need more) and centres it on `owner` (on the screen without one), wholly inside that area.
void FitOnScreen(QWidget* window, const QWidget* owner);

// Fits every dialog of the application as it opens, centred on the window that owns it or else
// on the main window: installed on the application while it lives.
class TDialogScreenFit final : public QObject
{
public:
    explicit TDialogScreenFit(QWidget* mainWindow);
    ~TDialogScreenFit() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_main;
};

} // namespace lanhe
