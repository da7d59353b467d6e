#pragma once
#include <QString>

class QLineEdit;
class QWidget;

namespace lanhe {

// Keeps a field at least as wide as the sample text with its frame, so a whole value stays
// readable however little room a small screen leaves (the page scrolls instead).
void KeepWidthFor(QWidget& field, const QString& sample);

// A field the operator only reads shows each text it is given from its first character: a long
// amount that does not fit loses its last places, never its leading ones.
void ShowFromStart(QLineEdit& field);

} // namespace lanhe
