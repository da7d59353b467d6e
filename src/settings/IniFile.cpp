#include "settings/IniFile.h"

#include "settings/Gbk.h"

#include <QFile>
#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <stdexcept>

namespace lanhe {
namespace {

QStringView HeaderName(QStringView line)
{
    const QStringView t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return QStringView();
    return t.sliced(1, t.size() - 2).trimmed();
}

bool IsComment(QStringView line)
{
    return line.trimmed().startsWith(u';');
}

QString DecodeText(const QByteArray& bytes)
{
    if (IsValidUtf8(bytes)) {
        QString text = QString::fromUtf8(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return FromGbk(bytes);
}

} // namespace

IniFile IniFile::Load(const QString& path)
{
    IniFile ini;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ini;
    const QString text = DecodeText(file.readAll());
    if (text.contains(u"\r\n"))
        ini.m_eol = QStringLiteral("\r\n");
    ini.m_lines = text.split(u'\n');
    for (QString& line : ini.m_lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // A final line break leaves one empty piece behind; it is written again on save.
    if (!ini.m_lines.isEmpty() && ini.m_lines.last().isEmpty())
        ini.m_lines.removeLast();
    return ini;
}

qsizetype IniFile::SectionStart(const QString& section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (HeaderName(m_lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return -1;
}

qsizetype IniFile::SectionEnd(qsizetype start) const
{
    qsizetype i = start;
    while (i < m_lines.size() && HeaderName(m_lines[i]).isEmpty())
        ++i;
    return i;
}

qsizetype IniFile::KeyLine(qsizetype start, const QString& key) const
{
    for (qsizetype i = start; i < m_lines.size(); ++i) {
        const QString& line = m_lines[i];
        if (!HeaderName(line).isEmpty())
            return -1;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || IsComment(line))
            continue;
        const QStringView name = QStringView(line).first(eq).trimmed();
        if (name.size() == key.size() && name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::Value(const QString& section, const QString& key, const QString& fallback) const
{
    const qsizetype start = SectionStart(section);
    if (start < 0)
        return fallback;
    const qsizetype line = KeyLine(start, key);
    if (line < 0)
        return fallback;
    const QString& text = m_lines[line];
    return text.mid(text.indexOf(u'=') + 1).trimmed();
}

void IniFile::SetValue(const QString& section, const QString& key, const QString& text)
{
    // A value is one line, as the single-line field it comes from shows it: a pasted line break
    // could otherwise add keys or sections of its own.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
    const QString value = QString(text).replace(lineBreak, QStringLiteral(" "));
    const QString entry = key + u'=' + value;
    qsizetype start = SectionStart(section);
    if (start < 0) {
        m_lines.append(u'[' + section + u']');
        m_lines.append(entry);
        return;
    }
    const qsizetype line = KeyLine(start, key);
    if (line >= 0) {
        const QString& old = m_lines[line];
        m_lines[line] = old.left(old.indexOf(u'=') + 1) + value;
        return;
    }
    // New keys go after the section's last non-blank line, before the blank lines that part it
    // from the next section.
    const qsizetype end = SectionEnd(start);
    qsizetype at = end;
    while (at > start && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, entry);
}

void IniFile::Save(const QString& path) const
{
    QByteArray bytes;
    for (const QString& line : m_lines)
        bytes += line.toUtf8() + m_eol.toLatin1();
    // The settings are saved before every bill and mostly come out as they were: a file that
    // holds these very bytes already is not written again.
    if (QFile current(path); current.open(QIODevice::ReadOnly) && current.size() == bytes.size() && current.readAll() == bytes)
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("设置文件 %1 无法写入，请检查文件权限。").arg(QDir::toNativeSeparators(path)).toStdString());
}

} // namespace lanhe
