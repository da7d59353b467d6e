#pragma once

namespace lanhe {

// Qt's own texts (the buttons of message boxes, the file, page-setup and print dialogs) in
// Chinese whatever the desktop's language, as the fee office's Chinese desktop shows them:
// Qt's Chinese translation, and the program's own for the few words it lacks. Also makes Chinese
// (China) the default locale (month and day names of the date picker). False when Qt's
// translation file is missing; most of its texts then stay English.
bool LoadChineseTranslations();

} // namespace lanhe
