/*
 * Makes Chinese (China) the default locale and installs two translators on the application: a
 * fixed table of Qt texts answered in code, then Qt's own qtbase Chinese file from Qt's
 * translations folder.
 */
#include "common/widgets/ChineseTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace lanhe {
namespace {

// Qt's own texts that its Chinese translation lacks, as a Chinese desktop words them: the kinds
// of entry in the file dialog's list.
struct TOwnText
{
    const char* context;
    const char* source;
    const char16_t* chinese;
};

constexpr TOwnText OwnTexts[] = {
    {"QAbstractFileIconProvider", "Folder", u"文件夹"},
    {"QAbstractFileIconProvider", "Drive", u"驱动器"},
    {"QAbstractFileIconProvider", "Shortcut", u"快捷方式"},
    {"QAbstractFileIconProvider", "Unknown", u"未知"},
};

class TOwnChineseTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // It loads no file, so it reports itself non-empty to count as a translator holding texts.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        for (const TOwnText& text : OwnTexts) {
            if (qstrcmp(context, text.context) == 0 && qstrcmp(sourceText, text.source) == 0)
                return QString::fromUtf16(text.chinese);
        }
        // A null string lets the next translator, or the source text, answer.
        return {};
    }
};

} // namespace

bool LoadChineseTranslations()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // Installed first, so it is asked after the qtbase file, which is installed later and searched
    // before it: the table only answers what that file leaves untranslated.
    QCoreApplication::installTranslator(new TOwnChineseTexts(QCoreApplication::instance()));
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Never installed, so it is deleted here; the own texts stay installed.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace lanhe
