/*
 * Gives the process one TUserDialogs: the installed implementation if there is one, otherwise a
 * fallback that prints every message and question to standard error.
 */
#include "common/Dialogs.h"

#include <cstdio>

namespace lanhe {
namespace {

class StderrDialogs final : public TUserDialogs
{
public:
    void ShowMessage(const QString& text, TMessageIcon icon) override { Inform(AppTitle, text, icon); }
    void Inform(const QString& title, const QString& text, TMessageIcon) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    // The fallback prints the question and answers No.
    bool Ask(const QString& title, const QString& text, TMessageIcon icon) override
    {
        Inform(title, text, icon);
        return false;
    }
    // Confirm follows Ask, so it answers Cancel.
    bool Confirm(const QString& title, const QString& text, TMessageIcon icon) override { return Ask(title, text, icon); }
    // File choosers and input boxes return empty text, which callers read as cancelled.
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QStringList&, int&) override { return {}; }
    void OpenFolder(const QString&) override {}
    QString InputText(const QString&, const QString&, const QString&) override { return {}; }
};

TUserDialogs*& installed()
{
    // A function-local static, so the pointer exists and is null before any SetDialogs call.
    static TUserDialogs* d = nullptr;
    return d;
}

} // namespace

TUserDialogs& Dialogs()
{
    static StderrDialogs fallback;
    // The pointer is checked on every call, so SetDialogs(nullptr) brings the fallback back at
    // once.
    return installed() ? *installed() : fallback;
}

void SetDialogs(TUserDialogs* dialogs) { installed() = dialogs; }

} // namespace lanhe
