#pragma once
#include "common/Dialogs.h"

#include <QStringList>
#include <deque>

// Answers dialogs from a script and records every message, so no test blocks on a window.
// Installed while it lives.
class ScriptedDialogs final : public lanhe::TUserDialogs
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    struct Shown
    {
        QString kind;   // "message", "inform", "ask", "confirm", "open", "save", "folder", "input"
        QString title;
        QString text;
        lanhe::TMessageIcon icon = lanhe::TMessageIcon::None;
    };

    // Answers for the questions and file choosers, taken in order; an empty queue answers No / cancel.
    std::deque<bool> answers;
    std::deque<QString> files;
    std::deque<QString> inputs;   // answers of the input boxes; empty answers cancel
    // File types chosen in the save dialogs that offer several (1-based); when empty the
    // preselected one stays.
    std::deque<int> fileTypes;
    QStringList lastFilters;      // the file types the last such dialog offered
    QString lastFolder;           // the folder the last save dialog opened in

    std::vector<Shown> shown;
    QStringList texts() const;   // the texts of every message, in order
    void clear() { shown.clear(); }

    void ShowMessage(const QString& text, lanhe::TMessageIcon icon) override;
    void Inform(const QString& title, const QString& text, lanhe::TMessageIcon icon) override;
    bool Ask(const QString& title, const QString& text, lanhe::TMessageIcon icon) override;
    bool Confirm(const QString& title, const QString& text, lanhe::TMessageIcon icon) override;
    QString OpenFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& folder, const QStringList& filters,
                         int& filterIndex) override;
    void OpenFolder(const QString& folder) override;
    QString InputText(const QString& caption, const QString& prompt, const QString& value) override;
};
