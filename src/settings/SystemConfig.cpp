/*
 * Reads lanhe.conf from the program folder afresh on every call, naming a value as "section/name"
 * split at the first slash.
 */
#include "settings/SystemConfig.h"

#include "settings/IniFile.h"
#include "settings/ProgramFolder.h"

namespace lanhe {

QString SystemConfigPath() { return ProgramFolder() + QStringLiteral("lanhe.conf"); }

QString SystemConfigValue(const QString& key, const QString& fallback)
{
    const qsizetype slash = key.indexOf(u'/');
    // A key with no slash names no section and yields the fallback.
    if (slash < 0)
        return fallback;
    return IniFile::Load(SystemConfigPath()).Value(key.left(slash), key.mid(slash + 1), fallback);
}

QString DefaultOperatorPassword()
{
    return SystemConfigValue(QStringLiteral("login/default_password"), QStringLiteral("1"));
}

} // namespace lanhe
