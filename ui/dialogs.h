// SPDX-License-Identifier: GPL-3.0-or-later
// The window's modal boxes: the error box and the help message box. Behind
// an interface so that tests can read what would be shown.
#pragma once

#include <QString>

#include <optional>

#include "ui/film_dialog.h"
#include "ui/save_dialog.h"

class QWidget;

namespace quarzblume {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Caption: the application title; stop icon; one OK button.
    virtual void showError(const QString& message) = 0;
    // Caption: the application title; no icon; one OK button.
    virtual void showMessage(const QString& text) = 0;
    // "Bild speichern" over parent: the image, size and file to save, or
    // nothing when the user cancels.
    virtual std::optional<SaveChoice> askSave(const SaveOffer& offer, QWidget* parent) = 0;
    // "Bild öffnen" over parent, in folder (the pictures folder when empty):
    // a PNG file, or nothing when the user cancels.
    virtual std::optional<QString> askOpen(QWidget* parent, const QString& folder) = 0;
    // "Film speichern" over parent: the film along the way and its file,
    // or nothing when the user cancels.
    virtual std::optional<FilmChoice> askFilm(const FilmOffer& offer, QWidget* parent) = 0;
};

class MessageBoxDialogs final : public Dialogs {
public:
    void showError(const QString& message) override;
    void showMessage(const QString& text) override;
    std::optional<SaveChoice> askSave(const SaveOffer& offer, QWidget* parent) override;
    std::optional<QString> askOpen(QWidget* parent, const QString& folder) override;
    std::optional<FilmChoice> askFilm(const FilmOffer& offer, QWidget* parent) override;
};

// An error's message as the error box shows it: with a full stop appended
// when its last character sorts after the full stop.
QString ErrorBoxText(const QString& message);

}  // namespace quarzblume
