#pragma once
#include <QString>

class QWidget;

namespace lanhe {

// Keeps a field at least as wide as the sample text with its frame, so a whole value stays
// readable however little room a small screen leaves (the page scrolls instead).
void KeepWidthFor(QWidget& field, const QString& sample);

} // namespace lanhe
