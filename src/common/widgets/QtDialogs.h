#pragma once
#include "common/Dialogs.h"

class QWidget;

namespace lanhe {

// The desktop's message boxes and file choosers. Each box is owned by the window that is
// active when it opens, so it stays in front of the dialog that asked.
class TQtDialogs final : public TUserDialogs
{
public:
    void ShowMessage(const QString& text, TMessageIcon icon) override;
    void Inform(const QString& title, const QString& text, TMessageIcon icon) override;
    bool Ask(const QString& title, const QString& text, TMessageIcon icon) override;
    bool Confirm(const QString& title, const QString& text, TMessageIcon icon) override;
    QString OpenFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& folder, const QStringList& filters,
                         int& filterIndex) override;
    void OpenFolder(const QString& folder) override;
    QString InputText(const QString& caption, const QString& prompt, const QString& value) override;
};

} // namespace lanhe
