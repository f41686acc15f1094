// SPDX-License-Identifier: GPL-3.0-or-later
// The window's modal boxes, a function each: the error box, the help
// message box and the dialogs. Each starts as the real one; a test sets the
// ones it answers itself and reads what would be shown. A new dialog is one
// more row here, with its own function beside its class.
#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "ui/film_dialog.h"
#include "ui/save_dialog.h"

class QWidget;

namespace quarzblume {

// Caption: the application title; stop icon; one OK button.
void ShowErrorBox(const QString& message);
// Caption: the application title; no icon; one OK button.
void ShowMessageBox(const QString& text);
// "Bild öffnen" over parent, in folder (the pictures folder when empty):
// a PNG file, or nothing when the user cancels.
std::optional<QString> AskPngToOpen(QWidget* parent, const QString& folder);

struct Dialogs {
    std::function<void(const QString& message)> showError = ShowErrorBox;
    std::function<void(const QString& text)> showMessage = ShowMessageBox;
    std::function<std::optional<SaveChoice>(const SaveOffer& offer, QWidget* parent)> askSave = AskSave;
    std::function<std::optional<QString>(QWidget* parent, const QString& folder)> askOpen = AskPngToOpen;
    std::function<std::optional<FilmChoice>(const FilmOffer& offer, QWidget* parent)> askFilm = AskFilm;
};

// An error's message as the error box shows it: with a full stop appended
// when its last character sorts after the full stop.
QString ErrorBoxText(const QString& message);

}  // namespace quarzblume
