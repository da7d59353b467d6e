#pragma once
#include <QObject>
#include <functional>

class QWidget;

namespace lanhe {

// Runs `then` once, right after the first paint of a window, from its event loop; nothing runs
// when the window goes before it was painted.
class TAfterFirstPaint final : public QObject
{
public:
    TAfterFirstPaint(QWidget& window, std::function<void()> then);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_then;
};

} // namespace lanhe
