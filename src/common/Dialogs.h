#pragma once
#include <QString>
#include <QStringList>

namespace lanhe {

// Application title; captions every plain message dialog.
inline const QString AppTitle = QStringLiteral("岚禾账通");

// The icon a message box shows.
enum class TMessageIcon { None, Information, Question, Warning, Error };

// Every message box, question and file dialog goes through this, so tests can answer them.
class TUserDialogs
{
public:
    virtual ~TUserDialogs() = default;

    // The plain message dialog, captioned with the application title.
    virtual void ShowMessage(const QString& text, TMessageIcon icon = TMessageIcon::None) = 0;
    // An OK box with its own title ("提示", "错误", ...).
    virtual void Inform(const QString& title, const QString& text,
                        TMessageIcon icon = TMessageIcon::Information) = 0;
    // A Yes/No box; true for Yes.
    virtual bool Ask(const QString& title, const QString& text, TMessageIcon icon = TMessageIcon::Question) = 0;
    // An OK/Cancel box; true for OK.
    virtual bool Confirm(const QString& title, const QString& text, TMessageIcon icon) = 0;
    // File and folder choosers; an empty text means cancelled.
    virtual QString OpenFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString SaveFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    // A save dialog offering several file types; filterIndex (1-based) is preselected on entry
    // and holds the operator's choice on return. The dialog asks nothing about existing files.
    virtual QString SaveFileName(const QString& caption, const QString& folder, const QStringList& filters,
                                 int& filterIndex) = 0;
    // Shows a folder in the desktop's file manager.
    virtual void OpenFolder(const QString& folder) = 0;
    // A one-line input box; an empty text means cancelled.
    virtual QString InputText(const QString& caption, const QString& prompt, const QString& value) = 0;
};

// The installed implementation. Until one is installed, messages go to standard error and
// questions answer No (a program without a window never blocks).
TUserDialogs& Dialogs();
// Installs an implementation (not owned); nullptr restores the fallback.
void SetDialogs(TUserDialogs* dialogs);

} // namespace lanhe
