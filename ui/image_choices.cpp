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

// Builds the controls that pick an image, its size and its anti-aliasing, and turns their state
// into numbers and back. In SizeChoice, follow() rewrites the size box's entries for an image,
// then chosen() copies the entry's size from sizeOf() into the two spin boxes, which are all that
// width() and height() read. An entry's position in the box is its index in factors_, so both must
// keep the same order. follow() has to run before show(), which searches the entries it filled.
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
    // The preferred image wins if it is drawn, else the other one is checked: with preferJulia
    // false and only the Julia set drawn, !mandelDrawn is true and julia is checked.
    const bool julia = preferJulia ? juliaDrawn : !mandelDrawn;
    (julia ? made.julia : made.mandel)->setChecked(true);
    auto* column = new QVBoxLayout(made.box);
    column->addWidget(made.julia);
    column->addWidget(made.mandel);
    return made;
}

SizeChoice::SizeChoice(QWidget* dialog, const QString& prefix, std::vector<int> factors, std::int32_t wide)
    : QObject(dialog), factors_(std::move(factors)), wide_(wide), box_(new QComboBox(dialog)), width_(new QSpinBox(dialog)),
      height_(new QSpinBox(dialog)), ownSize_(new QHBoxLayout)
{
    box_->setObjectName(prefix + QStringLiteral("Size"));
    width_->setObjectName(prefix + QStringLiteral("Width"));
    height_->setObjectName(prefix + QStringLiteral("Height"));
    for (const auto& [text, side] : {std::pair{"&Breite:", width_}, std::pair{"&Höhe:", height_}}) {
        // A QSpinBox stops at 99 by default and would cut larger sizes; the lower end of 1 rules
        // out an empty image.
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
    // The box is empty on the first call and its index -1, which becomes 0, the image's own size.
    // The number of entries does not depend on the image, so later an index keeps its meaning.
    const int entry = std::max(box_->currentIndex(), 0);
    {
        // Clearing and refilling would run chosen() on a half-filled box. It is called once at the
        // end instead, which also refreshes the fields when only the image's size has changed.
        const QSignalBlocker quiet(box_);
        box_->clear();
        box_->addItem(QStringLiteral("Eigene Größe (%1)").arg(SizeText(width, height)));
        for (int factor : factors_)
            if (factor > 1)
                box_->addItem(QStringLiteral("%1-fach (%2)")
                                  .arg(factor)
                                  .arg(SizeText(std::int64_t{width} * factor, std::int64_t{height} * factor)));
        if (const int wide = wideEntry(); wide >= 0) {
            const auto [w, h] = *sizeOf(wide);
            box_->addItem(QStringLiteral("%1 Pixel breit (%2)").arg(wide_).arg(SizeText(w, h)));
        }
        box_->addItem(QStringLiteral("Andere Größe"));
        box_->setCurrentIndex(entry);
    }
    chosen();
}

void SizeChoice::show(std::int32_t width, std::int32_t height)
{
    const int own = box_->count() - 1;
    int entry = own;
    // Counting down lets the lowest match win: for an image already 1280 wide and a wide_ of 1280,
    // entry 0 is shown rather than the fixed width.
    for (int i = own - 1; i >= 0; --i)
        if (sizeOf(i) == std::pair<std::int64_t, std::int64_t>{width, height}) entry = i;
    box_->setCurrentIndex(entry);
    // Needed for one's own size, where chosen() only unlocks the fields and leaves their values
    // alone.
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
    const auto size = sizeOf(std::max(box_->currentIndex(), 0));
    width_->setEnabled(!size);
    height_->setEnabled(!size);
    if (!size) return;
    // A factor can take a side beyond int, so the 64-bit value is cut to the spin box's maximum
    // before the cast.
    const auto side = [](std::int64_t pixels, const QSpinBox* spin) {
        return static_cast<int>(std::min<std::int64_t>(pixels, spin->maximum()));
    };
    width_->setValue(side(size->first, width_));
    height_->setValue(side(size->second, height_));
}

std::optional<std::pair<std::int64_t, std::int64_t>> SizeChoice::sizeOf(int entry) const
{
    const int factors = static_cast<int>(factors_.size());
    if (entry >= 0 && entry < factors)
        return std::pair{std::int64_t{imageWidth_} * factors_[entry], std::int64_t{imageHeight_} * factors_[entry]};
    // The last entry ends here and has no size of its own. Without a fixed width wideEntry() is
    // -1, which no caller passes.
    if (entry != wideEntry()) return std::nullopt;
    // The image's shape, its height rounded to the nearest pixel.
    const std::int64_t across = std::max(imageWidth_, 1);
    // Adding half the divisor rounds to nearest: 300 × 100 at width 1280 gives (256000 + 300) /
    // 600 = 427, for an exact 426.67.
    const std::int64_t height = (std::int64_t{wide_} * imageHeight_ * 2 + across) / (across * 2);
    return std::pair{std::int64_t{wide_}, std::max<std::int64_t>(height, 1)};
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
    // Values outside the offered range go to the nearest entry: 7 becomes 4 and selects index 3, 0
    // becomes 1 and selects "aus".
    box->setCurrentIndex(std::clamp(k, 1, kMostOfferedAntialias) - 1);
}

}  // namespace quarzblume
