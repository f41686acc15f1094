// SPDX-License-Identifier: GPL-3.0-or-later
// "Bild speichern": which of the window's two images to save, at which
// size, into which file; and the renderer's command that makes that file.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

#include "output/render_request.h"

class QComboBox;
class QLayout;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace quarzblume {

class SizeChoice;

struct SaveChoice {
    RenderRequest request;  // the chosen image at the chosen size
    QString path;
};

// The two images as they were last drawn (each null before its first
// render), at their own sizes; the folder a new file goes to (the last one
// saved in, or empty for the pictures folder); and, after a save that
// failed, the choice to show again.
struct SaveOffer {
    std::optional<RenderRequest> julia;
    std::optional<RenderRequest> mandel;
    QString folder;
    std::optional<SaveChoice> again;
};

class SaveDialog final : public QDialog {
    Q_OBJECT
public:
    // At least one image of offer must be drawn; the large one is chosen
    // when it is.
    explicit SaveDialog(const SaveOffer& offer, QWidget* parent = nullptr);

    // What the fields say now, or the reason they say nothing that can be saved.
    std::optional<SaveChoice> choice(QString* problem = nullptr) const;

    // Saves what the fields say, after asking whether an existing file is
    // to be replaced.
    void accept() override;

private:
    QWidget* makeImageChoice();
    QLayout* makeSizeAndFile();
    QWidget* makeButtons();
    void imageChosen();
    void browse();
    void copyCommand();
    // Shows the choice of a save that failed again.
    void restore(const SaveChoice& again);
    // choice(), with the reason shown in the dialog when there is none.
    std::optional<SaveChoice> shownChoice();
    const RenderRequest& chosenImage() const;

    SaveOffer offer_;
    QRadioButton* julia_ = nullptr;
    QRadioButton* mandel_ = nullptr;
    SizeChoice* size_ = nullptr;
    QComboBox* antialias_ = nullptr;
    QLineEdit* file_ = nullptr;
    QLabel* problem_ = nullptr;
};

// "Bild speichern" over parent: the image, size and file to save, or
// nothing when the user cancels.
std::optional<SaveChoice> AskSave(const SaveOffer& offer, QWidget* parent);

// The folder a new file goes to: folder, or when it is empty (or gone) the
// user's pictures folder, or the home folder.
QString NewFileFolder(const QString& folder);

// The file name a new save starts with, in NewFileFolder(folder).
QString DefaultSavePath(bool julia, const QString& folder = {});

// Whether path may be written: nothing is there yet, or the user says, in
// a question over dialog, that it is to be replaced.
bool MayReplace(QWidget* dialog, const QString& path);

// The renderer that belongs to this program (installed beside it, or built
// beside it), as the first word of a command: its bare name when that is
// what the shell finds, else its full path.
QString RendererCommand();

}  // namespace quarzblume
