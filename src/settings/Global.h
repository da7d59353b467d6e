#pragma once
#include <QString>

// The settings object: 29 text values of section "judge" of the INI file beside the executable.
// Fields are read and assigned directly by the pages; nothing is validated on load.
class TGlobal
{
public:
    // Builds the INI path from the executable's name and the program folder, then loads.
    TGlobal();
    // Loads from an explicit INI file (tests, tools).
    explicit TGlobal(const QString& iniPath);
    // Writes the file once more; errors are swallowed here, since nothing is left to show them.
    ~TGlobal();

    TGlobal(const TGlobal&) = delete;
    TGlobal& operator=(const TGlobal&) = delete;

    // "<program folder>/<executable base name without extension>.ini"
    static QString IniPathFor(const QString& programFolder, const QString& executablePath);

    void LoadFromIni();
    // Writes all 29 keys to section "Judge" (or the section that already spells it otherwise),
    // keeping other sections and unknown keys. Throws std::runtime_error when the file cannot be written.
    void SaveToIni();

    const QString& IniPath() const { return m_iniPath; }

    QString str_zg;
    QString str_kj;
    QString str_skr;
    QString str_bt;
    QString str_qy;
    QString strdyf;
    QString strdyfs1;
    QString strdyfs2;
    QString str_dwz;
    QString str_cbr;
    QString str_2d;
    QString strpos58;
    QString strdj1;
    QString strdj2;
    QString strautopath;
    QString strjczy;
    QString strdydx;
    QString s_next;
    QString s_qyczy;
    QString s_jxm;
    QString s_xsd;
    QString ss_gsmc;
    QString ss_sbzsm;
    QString ss_dbzsm;
    QString ss_xmbzsm1;
    QString ss_xmbzsm2;
    QString ss_xmbzsm3;
    QString ss_wybzsm;
    QString ss_qmkss;

private:
    QString m_iniPath;
};

// The one instance, created by the start-up before any window.
extern TGlobal* GlobalSettings;

namespace lanhe {
// Code of the administrator operator; also the default of strjczy.
inline constexpr const char16_t* AdminCode = u"913";
}
