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
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace quarzblume {

// The two images as they were last drawn (each null before its first
// render), at their own sizes.
struct SaveOffer {
    std::optional<RenderRequest> julia;
    std::optional<RenderRequest> mandel;
};

struct SaveChoice {
    RenderRequest request;  // the chosen image at the chosen size
    QString path;
};

class SaveDialog final : public QDialog {
    Q_OBJECT
public:
    // At least one image of offer must be drawn; the large one is chosen
    // when it is.
    explicit SaveDialog(const SaveOffer& offer, QWidget* parent = nullptr);

    // What the fields say now, or the reason they say nothing that can be saved.
    std::optional<SaveChoice> choice(QString* problem = nullptr) const;

    void accept() override;

private:
    void imageChosen();
    void sizeChosen();
    void browse();
    void copyCommand();
    // choice(), with the reason shown in the dialog when there is none.
    std::optional<SaveChoice> shownChoice();
    const RenderRequest& chosenImage() const;

    SaveOffer offer_;
    QRadioButton* julia_ = nullptr;
    QRadioButton* mandel_ = nullptr;
    QComboBox* size_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QLineEdit* file_ = nullptr;
    QLabel* problem_ = nullptr;
};

// The file name a new save starts with, in the user's pictures folder.
QString DefaultSavePath(bool julia);

}  // namespace quarzblume
