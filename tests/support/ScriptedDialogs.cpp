/*
 * Records each dialog call in "shown" as its kind, title, text and icon, and answers it from the
 * public queues, front first. Questions take from "answers", file choosers from "files" and input
 * boxes from "inputs". The constructor installs the object with lanhe::SetDialogs, and destroying
 * any instance clears the installation.
 */
#include "ScriptedDialogs.h"

ScriptedDialogs::ScriptedDialogs() { lanhe::SetDialogs(this); }
ScriptedDialogs::~ScriptedDialogs() { lanhe::SetDialogs(nullptr); }

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto& s : shown)
        out << s.text;
    return out;
}

void ScriptedDialogs::ShowMessage(const QString& text, lanhe::TMessageIcon icon)
{
    shown.push_back({"message", lanhe::AppTitle, text, icon});
}

void ScriptedDialogs::Inform(const QString& title, const QString& text, lanhe::TMessageIcon icon)
{
    shown.push_back({"inform", title, text, icon});
}

static bool nextAnswer(std::deque<bool>& answers)
{
    // An exhausted queue answers false, the same as the user choosing No.
    if (answers.empty())
        return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

bool ScriptedDialogs::Ask(const QString& title, const QString& text, lanhe::TMessageIcon icon)
{
    shown.push_back({"ask", title, text, icon});
    return nextAnswer(answers);
}

bool ScriptedDialogs::Confirm(const QString& title, const QString& text, lanhe::TMessageIcon icon)
{
    shown.push_back({"confirm", title, text, icon});
    return nextAnswer(answers);
}

static QString nextFile(std::deque<QString>& files)
{
    // An exhausted queue returns a null text, which callers see as a cancelled chooser.
    if (files.empty())
        return {};
    QString f = files.front();
    files.pop_front();
    return f;
}

QString ScriptedDialogs::OpenFileName(const QString& caption, const QString&, const QString&)
{
    // Only the caption is recorded; the folder and filter are ignored.
    shown.push_back({"open", caption, QString()});
    return nextFile(files);
}

QString ScriptedDialogs::SaveFileName(const QString& caption, const QString& folder, const QString&)
{
    shown.push_back({"save", caption, QString()});
    lastFolder = folder;
    return nextFile(files);
}

QString ScriptedDialogs::SaveFileName(const QString& caption, const QString& folder, const QStringList& filters,
                                      int& filterIndex)
{
    shown.push_back({"save", caption, QString()});
    lastFolder = folder;
    lastFilters = filters;
    // With no scripted file type, filterIndex keeps whatever value the caller passed in.
    if (!fileTypes.empty()) {
        filterIndex = fileTypes.front();
        fileTypes.pop_front();
    }
    return nextFile(files);
}

void ScriptedDialogs::OpenFolder(const QString& folder) { shown.push_back({"folder", QString(), folder}); }

QString ScriptedDialogs::InputText(const QString& caption, const QString& prompt, const QString&)
{
    shown.push_back({"input", caption, prompt});
    // Input boxes share the file queue's helper, so an empty queue gives a null text, the same as
    // cancelling.
    return nextFile(inputs);
}
