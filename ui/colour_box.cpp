// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/colour_box.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "ui/colour_list.h"
#include "ui/image_surface.h"

namespace quarzblume {

namespace {

// Fills a drop-down list with the entries of kColourList and keeps each entry's TColor as the
// item's data, which choosing, reading back and painting all go by. The swatches are resolved
// against the desktop palette, so a palette change repaints them.
constexpr int kItemHeight = 16;

class FixedHeightDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight};
    }
};

}  // namespace

ColourBox::ColourBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setItemDelegate(new FixedHeightDelegate(this));
    setIconSize(QSize(12, 12));
    for (const NamedColour& entry : kColourList) addItem(QString::fromLatin1(entry.name), QVariant::fromValue(entry.colour));
    paintSwatches();
}

TColor ColourBox::colour() const
{
    return currentData().value<TColor>();
}

void ColourBox::selectColour(TColor colour)
{
    // Finds the item by its stored colour, not its name; findData gives -1 for a colour outside
    // the list, and the selection then stays as it was.
    const int index = findData(QVariant::fromValue(colour));
    if (index >= 0) setCurrentIndex(index);  // raises currentIndexChanged, never activated
}

void ColourBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) paintSwatches();  // system colours follow the desktop
    QComboBox::changeEvent(event);
}

void ColourBox::paintSwatches()
{
    const SystemPalette desktop = DesktopPalette(palette());
    for (int i = 0; i < count(); ++i) {
        QPixmap swatch(iconSize());
        swatch.fill(QColor::fromRgb(ToQRgb(ResolveColour(itemData(i).value<TColor>(), desktop))));
        // drawRect covers one pixel more than the given width and height, so 12 becomes 11 to keep
        // the frame on the swatch.
        QPainter(&swatch).drawRect(swatch.rect().adjusted(0, 0, -1, -1));
        setItemIcon(i, QIcon(swatch));
    }
}

}  // namespace quarzblume
