#pragma once

namespace lanhe {

// Qt's own texts (the buttons of message boxes, the file, page-setup and print dialogs) in
// Chinese whatever the desktop's language, as the fee office's Chinese desktop shows them.
// Also makes Chinese the default locale (month and day names of the date picker and the file
// dialog). False when the translation file is missing; the texts then stay English.
bool LoadChineseTranslations();

} // namespace lanhe
