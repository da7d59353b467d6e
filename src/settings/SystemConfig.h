#pragma once
#include <QString>

// Values shipped with the program in "lanhe.conf" beside the executable (read-only at run time):
// the default operator password shown in the login hint and given to the administrator by the
// setup step, and the contact lines of the support page.
namespace lanhe {

QString SystemConfigPath();                       // ProgramFolder() + "lanhe.conf"
QString SystemConfigValue(const QString& key, const QString& fallback); // key as "section/name"
QString DefaultOperatorPassword();                // "login/default_password", default "1"

} // namespace lanhe
