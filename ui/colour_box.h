// SPDX-License-Identifier: GPL-3.0-or-later
// A drop-down list of the 50 named colours: swatch and name, not editable.
// activated() fires only when the user picks an item.
#pragma once

#include <QComboBox>

#include "engine/types.h"

namespace quarzblume {

class ColourBox final : public QComboBox {
    Q_OBJECT
public:
    explicit ColourBox(QWidget* parent = nullptr);

    TColor colour() const;
    // Selects the item of that colour without raising any change event.
    void selectColour(TColor colour);

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintSwatches();
};

}  // namespace quarzblume
