/*
 * Binds 29 keys of the INI file's judge section to TGlobal's string fields through a table of
 * pointers to members, so loading and saving walk the same list in the same order. The constructor
 * loads at once and the destructor saves, each reading the file afresh through IniFile, which
 * keeps every line the table does not name. GlobalSettings stays null until start-up assigns it.
 */
#include "settings/Global.h"

#include "settings/IniFile.h"
#include "settings/ProgramFolder.h"

#include <QFileInfo>
#include <array>

TGlobal* GlobalSettings = nullptr;

namespace {

// One setting: its key in the INI file, the TGlobal field it fills and the text that field takes
// when the key is absent.
struct Key
{
    const char16_t* name;
    QString TGlobal::*field;
    const char16_t* fallback;
};

// Load and save order of the keys.
const std::array<Key, 29> Keys{{
    {u"str_zg", &TGlobal::str_zg, u""},
    {u"str_kj", &TGlobal::str_kj, u""},
    {u"str_skr", &TGlobal::str_skr, u""},
    {u"str_bt", &TGlobal::str_bt, u""},
    {u"str_qy", &TGlobal::str_qy, u""},
    {u"strdyf", &TGlobal::strdyf, u"N"},
    {u"strdyfs1", &TGlobal::strdyfs1, u"Y"},
    {u"strdyfs2", &TGlobal::strdyfs2, u"N"},
    {u"str_dwz", &TGlobal::str_dwz, u""},
    {u"str_cbr", &TGlobal::str_cbr, u""},
    {u"str_2d", &TGlobal::str_2d, u"N"},
    {u"strpos58", &TGlobal::strpos58, u"N"},
    {u"strdj1", &TGlobal::strdj1, u"0"},
    {u"strdj2", &TGlobal::strdj2, u"0"},
    {u"strautopath", &TGlobal::strautopath, u""},
    {u"strjczy", &TGlobal::strjczy, lanhe::AdminCode},
    {u"strdydx", &TGlobal::strdydx, u"1"},
    {u"s_next", &TGlobal::s_next, u"否"},
    {u"s_qyczy", &TGlobal::s_qyczy, u"否"},
    {u"s_jxm", &TGlobal::s_jxm, u""},
    {u"s_xsd", &TGlobal::s_xsd, u"2"},
    {u"ss_gsmc", &TGlobal::ss_gsmc, u"岚禾软件"},
    {u"ss_sbzsm", &TGlobal::ss_sbzsm, u""},
    {u"ss_dbzsm", &TGlobal::ss_dbzsm, u""},
    {u"ss_xmbzsm1", &TGlobal::ss_xmbzsm1, u""},
    {u"ss_xmbzsm2", &TGlobal::ss_xmbzsm2, u""},
    {u"ss_xmbzsm3", &TGlobal::ss_xmbzsm3, u""},
    {u"ss_wybzsm", &TGlobal::ss_wybzsm, u""},
    {u"ss_qmkss", &TGlobal::ss_qmkss, u"是"},
}};

// The load asks for "judge" and the save writes "Judge"; names compare without case,
// so both are the one section, and a new file gets the header spelled "Judge".
const QString LoadSection = QStringLiteral("judge");
const QString SaveSection = QStringLiteral("Judge");

} // namespace

// The path is taken from ProgramFolder and ExecutablePath when the object is built, so any
// override of either must be set before.
TGlobal::TGlobal()
    : TGlobal(IniPathFor(lanhe::ProgramFolder(), lanhe::ExecutablePath()))
{
}

TGlobal::TGlobal(const QString& iniPath)
    : m_iniPath(iniPath)
{
    LoadFromIni();
}

TGlobal::~TGlobal()
{
    // SaveToIni throws std::runtime_error when the file cannot be written; letting that leave a
    // destructor would end the program.
    try {
        SaveToIni();
    } catch (...) {
    }
}

QString TGlobal::IniPathFor(const QString& programFolder, const QString& executablePath)
{
    // The executable's name without its extension, when it has one: "lanhe" -> "lanhe.ini",
    // "lanhe.exe" -> "lanhe.ini".
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Greater than zero rather than zero or more, so a name that only starts with a dot keeps it:
    // ".lanhe" -> ".lanhe.ini"; the last dot counts, so "a.b.exe" -> "a.b.ini".
    if (dot > 0)
        name.truncate(dot);
    QString folder = programFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + name + QStringLiteral(".ini");
}

void TGlobal::LoadFromIni()
{
    // A missing file reads as empty, so every field gets its fallback; a key present with an empty
    // value gives an empty field, not the fallback.
    const lanhe::IniFile ini = lanhe::IniFile::Load(m_iniPath);
    for (const Key& key : Keys)
        this->*key.field = ini.Value(LoadSection, QString::fromUtf16(key.name), QString::fromUtf16(key.fallback));
}

void TGlobal::SaveToIni()
{
    // Reloads instead of reusing the lines read at load, so anything written to the file since
    // then survives and only these keys change.
    lanhe::IniFile ini = lanhe::IniFile::Load(m_iniPath);
    for (const Key& key : Keys)
        ini.SetValue(SaveSection, QString::fromUtf16(key.name), this->*key.field);
    ini.Save(m_iniPath);
}
