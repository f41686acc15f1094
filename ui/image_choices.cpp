// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_choices.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace quarzblume {

namespace {

// Builds and reads the controls that choose an image, its output size and its anti-aliasing.
// SizeChoice ties a combo box to two spin boxes: follow() rebuilds the entries for an image,
// chosen() turns the current entry into a width and height, and show() goes the other way, from a
// size to an entry. The spin boxes hold the result that width() and height() return, so follow()
// has to run before show() has entries to select.
constexpr std::int32_t kMostOfferedAntialias = 4;

}  // namespace

QString SizeText(std::int64_t width, std::int64_t height)
{
    return QStringLiteral("%1 × %2").arg(width).arg(height);
}

ImageChoice MakeImageChoice(QWidget* dialog, bool juliaDrawn, bool mandelDrawn, bool preferJulia,
                            const QString& juliaName, const QString& mandelName)
{
    ImageChoice made;
    made.box = new QGroupBox(QStringLiteral("Bild"), dialog);
    made.julia = new QRadioButton(QStringLiteral("&Großes Bild (Juliamenge)"), made.box);
    made.mandel = new QRadioButton(QStringLiteral("&Kleines Bild (Mandelbrotmenge)"), made.box);
    made.julia->setObjectName(juliaName);
    made.mandel->setObjectName(mandelName);
    made.julia->setEnabled(juliaDrawn);
    made.mandel->setEnabled(mandelDrawn);
    // Takes the other image when the preferred one is not drawn. With neither drawn this still
    // checks one button, though a disabled one.
    const bool julia = preferJulia ? juliaDrawn : !mandelDrawn;
    (julia ? made.julia : made.mandel)->setChecked(true);
    auto* column = new QVBoxLayout(made.box);
    column->addWidget(made.julia);
    column->addWidget(made.mandel);
    return made;
}

SizeChoice::SizeChoice(QWidget* dialog, const QString& prefix, std::vector<int> factors)
    : QObject(dialog), factors_(std::move(factors)), box_(new QComboBox(dialog)), width_(new QSpinBox(dialog)),
      height_(new QSpinBox(dialog)), ownSize_(new QHBoxLayout)
{
    box_->setObjectName(prefix + QStringLiteral("Size"));
    width_->setObjectName(prefix + QStringLiteral("Width"));
    height_->setObjectName(prefix + QStringLiteral("Height"));
    for (const auto& [text, side] : {std::pair{"&Breite:", width_}, std::pair{"&Höhe:", height_}}) {
        // A spin box starts with the range 0 to 99 and clamps to it, so the range is widened
        // before any size is set.
        side->setRange(1, std::numeric_limits<int>::max());
        auto* label = new QLabel(QString::fromUtf8(text), dialog);
        label->setBuddy(side);
        ownSize_->addWidget(label);
        ownSize_->addWidget(side);
    }
    connect(box_, &QComboBox::currentIndexChanged, this, &SizeChoice::chosen);
}

void SizeChoice::follow(std::int32_t width, std::int32_t height)
{
    imageWidth_ = width;
    imageHeight_ = height;
    // Read before clear() resets it; -1, on the first call, becomes the image's own size.
    const int entry = std::max(box_->currentIndex(), 0);
    {
        // Clearing and refilling change the index, and each change would run chosen() on a
        // half-built list.
        const QSignalBlocker quiet(box_);
        box_->clear();
        box_->addItem(QStringLiteral("Eigene Größe (%1)").arg(SizeText(width, height)));
        for (int factor : factors_)
            if (factor > 1)
                box_->addItem(QStringLiteral("%1-fach (%2)")
                                  .arg(factor)
                                  .arg(SizeText(std::int64_t{width} * factor, std::int64_t{height} * factor)));
        box_->addItem(QStringLiteral("Andere Größe"));
        box_->setCurrentIndex(entry);
    }
    // Needed because the signals were blocked, and because the same entry now means another size.
    chosen();
}

void SizeChoice::show(std::int32_t width, std::int32_t height)
{
    // Entry i stands for factors_[i], and the entry after them is one's own size. With factors 1,
    // 2, 4 and an image of 160 x 120, 320 x 240 selects entry 1 and 320 x 200 entry 3.
    int entry = static_cast<int>(factors_.size());  // one's own
    for (int i = 0; i < static_cast<int>(factors_.size()); ++i)
        if (std::int64_t{imageWidth_} * factors_[i] == width && std::int64_t{imageHeight_} * factors_[i] == height)
            entry = i;
    // Set before the values, since chosen() may write the spin boxes on a change.
    box_->setCurrentIndex(entry);
    width_->setValue(width);
    height_->setValue(height);
}

std::int32_t SizeChoice::width() const
{
    return width_->value();
}

std::int32_t SizeChoice::height() const
{
    return height_->value();
}

// A factor fills in its size; one's own size is typed.
void SizeChoice::chosen()
{
    const int entry = std::max(box_->currentIndex(), 0);
    const bool own = entry >= static_cast<int>(factors_.size());
    width_->setEnabled(own);
    height_->setEnabled(own);
    if (own) return;
    const auto side = [&](std::int32_t image, const QSpinBox* spin) {
        // Multiplied in 64 bits and capped before narrowing: 2000000000 times 2 becomes the spin
        // box's maximum, not a negative number.
        return static_cast<int>(std::min<std::int64_t>(std::int64_t{image} * factors_[entry], spin->maximum()));
    };
    width_->setValue(side(imageWidth_, width_));
    height_->setValue(side(imageHeight_, height_));
}

QComboBox* MakeAntialiasBox(QWidget* dialog, const QString& name)
{
    auto* box = new QComboBox(dialog);
    box->setObjectName(name);
    box->addItem(QStringLiteral("aus"));
    for (int k = 2; k <= kMostOfferedAntialias; ++k) box->addItem(QStringLiteral("%1×%1").arg(k));
    return box;
}

std::int32_t AntialiasOf(const QComboBox* box)
{
    return box->currentIndex() + 1;
}

void ShowAntialias(QComboBox* box, std::int32_t k)
{
    // Out-of-range values go to the nearest entry: 0 shows "aus", 9 shows "4×4".
    box->setCurrentIndex(std::clamp(k, 1, kMostOfferedAntialias) - 1);
}

}  // namespace quarzblume
