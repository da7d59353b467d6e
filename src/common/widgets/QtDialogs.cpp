#include "common/widgets/QtDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace lanhe {
namespace {

QWidget* owner() { return QApplication::activeWindow(); }

QMessageBox::Icon boxIcon(TMessageIcon icon)
{
    switch (icon) {
    case TMessageIcon::None: return QMessageBox::NoIcon;
    case TMessageIcon::Information: return QMessageBox::Information;
    case TMessageIcon::Question: return QMessageBox::Question;
    case TMessageIcon::Warning: return QMessageBox::Warning;
    case TMessageIcon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

int box(TMessageIcon icon, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton preset)
{
    QMessageBox b(boxIcon(icon), title, text, buttons, owner());
    b.setDefaultButton(preset);
    return b.exec();
}

} // namespace

void TQtDialogs::ShowMessage(const QString& text, TMessageIcon icon)
{
    box(icon, AppTitle, text, QMessageBox::Ok, QMessageBox::Ok);
}

void TQtDialogs::Inform(const QString& title, const QString& text, TMessageIcon icon)
{
    box(icon, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool TQtDialogs::Ask(const QString& title, const QString& text, TMessageIcon icon)
{
    return box(icon, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

QString TQtDialogs::OpenFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(owner(), caption, folder, filter);
}

QString TQtDialogs::SaveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(owner(), caption, folder, filter);
}

void TQtDialogs::OpenFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QString TQtDialogs::InputText(const QString& caption, const QString& prompt, const QString& value)
{
    return QInputDialog::getText(owner(), caption, prompt, QLineEdit::Normal, value);
}

} // namespace lanhe
