// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace quarzblume {

namespace {

// Shows the program's modal boxes and hands back what the user chose. Errors and messages go
// through one parentless box, while the save, film and open dialogs run over the window and return
// nullopt on cancel; each call blocks until its box is closed.
void ShowBox(QMessageBox::Icon icon, const QString& text)
{
    // No parent: centred on the screen, modal for the whole program, and
    // available before the window is shown.
    QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace

void ShowErrorBox(const QString& message)
{
    ShowBox(QMessageBox::Critical, ErrorBoxText(message));
}

void ShowMessageBox(const QString& text)
{
    ShowBox(QMessageBox::NoIcon, text);
}

std::optional<QString> AskPngToOpen(QWidget* parent, const QString& folder)
{
    const QString start = QFileInfo(DefaultSavePath(true, folder)).absolutePath();
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Bild öffnen"), start,
                                                      QStringLiteral("PNG-Bild (*.png)"));
    // The keyboard comes back to the window, also without a window manager.
    if (parent) parent->activateWindow();
    if (path.isEmpty()) return std::nullopt;
    return path;
}

QString ErrorBoxText(const QString& message)
{
    // "Fehler" becomes "Fehler.", while "Fehler!" and "Fehler." stay, as '!' sorts before the full
    // stop. An empty message has no back() to look at.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

}  // namespace quarzblume
