#pragma once

class QLineEdit;

namespace lanhe {

// Number fields take only "-", "." and the digits as typed characters (in any order; the
// conversion judges the number); every other typed character is dropped. Editing keys pass.
void AllowNumericKeysOnly(QLineEdit& field);

} // namespace lanhe
