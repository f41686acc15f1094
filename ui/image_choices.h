// SPDX-License-Identifier: GPL-3.0-or-later
// The choices "Bild speichern" and "Film speichern" share: which of the two
// images, at which size (the image's own, a factor of it, or one's own),
// and with how much anti-aliasing ("Kantenglättung").
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace quarzblume {

// "W × H", as the dialogs show a size.
QString SizeText(std::int64_t width, std::int64_t height);

// "Bild": the large image (Juliamenge) or the small one, each enabled when
// it is drawn; the preferred one is chosen unless it is not drawn.
struct ImageChoice {
    QGroupBox* box = nullptr;
    QRadioButton* julia = nullptr;
    QRadioButton* mandel = nullptr;
};
ImageChoice MakeImageChoice(QWidget* dialog, bool juliaDrawn, bool mandelDrawn, bool preferJulia,
                            const QString& juliaName, const QString& mandelName);

// The size: a box of the image's own size and factors of it, then (when
// wide is given) the image's shape at that width, then "Andere Größe",
// which enables a width and height of one's own. Its controls are named
// prefix + "Size", "Width" and "Height".
class SizeChoice final : public QObject {
public:
    SizeChoice(QWidget* dialog, const QString& prefix, std::vector<int> factors, std::int32_t wide = 0);

    QComboBox* box() const { return box_; }
    QHBoxLayout* ownSize() const { return ownSize_; }
    // The entries for an image of width x height; the chosen entry stays.
    void follow(std::int32_t width, std::int32_t height);
    // Shows a size: the entry of the factor that gives it, else one's own.
    void show(std::int32_t width, std::int32_t height);
    std::int32_t width() const;
    std::int32_t height() const;
    // The entry of the image's shape at the wide width (-1: there is none).
    int wideEntry() const { return wide_ > 0 ? static_cast<int>(factors_.size()) : -1; }

private:
    void chosen();
    // The size of entry, or nothing for one's own.
    std::optional<std::pair<std::int64_t, std::int64_t>> sizeOf(int entry) const;

    std::vector<int> factors_;  // the first is 1
    std::int32_t wide_;         // 0: no entry of a fixed width
    QComboBox* box_;
    QSpinBox* width_;
    QSpinBox* height_;
    QHBoxLayout* ownSize_;
    std::int32_t imageWidth_ = 1;
    std::int32_t imageHeight_ = 1;
};

// "Kantenglättung": "aus", "2×2", "3×3", "4×4"; entry i is K = i + 1.
QComboBox* MakeAntialiasBox(QWidget* dialog, const QString& name);
std::int32_t AntialiasOf(const QComboBox* box);
void ShowAntialias(QComboBox* box, std::int32_t k);

}  // namespace quarzblume
