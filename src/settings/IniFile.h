#pragma once
#include <QString>
#include <QStringList>

namespace lanhe {

// A text file of "[section]" headers and "key=value" lines, kept line by line so that a
// save changes only the values written and leaves every other line as it was.
// Section and key names compare without regard to case; values are trimmed of blanks.
// Lines starting with ';' are comments. A file that is not UTF-8 is read as GBK
// (files carried over from the old system); files are written as UTF-8.
class IniFile
{
public:
    // A missing file reads as empty.
    static IniFile Load(const QString& path);

    QString Value(const QString& section, const QString& key, const QString& fallback) const;
    // Sets the key in the first section of that name, line breaks in the value written as blanks; a missing key is added at the end of
    // the section, a missing section at the end of the file under the header spelled `section`.
    void SetValue(const QString& section, const QString& key, const QString& value);

    // Writes through a temporary file that replaces the old one only when complete; a file
    // that holds the same bytes already is left untouched.
    // Throws std::runtime_error, its text for the operator, when the file cannot be written.
    void Save(const QString& path) const;

private:
    qsizetype SectionStart(const QString& section) const;   // line after the header; -1 when absent
    qsizetype SectionEnd(qsizetype start) const;            // next header or end of file
    qsizetype KeyLine(qsizetype start, const QString& key) const;   // in the section from start; -1 when absent

    QStringList m_lines;
    QString m_eol = QStringLiteral("\n");
};

} // namespace lanhe
