// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/control_builder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <vector>

#include "ui/colour_list.h"
#include "ui/colour_box.h"
#include "ui/image_view.h"
#include "ui/up_down.h"

namespace quarzblume {

// Turns the rows of WindowLayout() into child widgets in several passes: the first makes, places
// and styles each control and files it by name, the later ones tie labels to their buddies, set
// the spoken texts and link the tab stops. The later passes look controls up by name in the
// finished hash. In the first pass a row can refer only to rows above it, since parents and
// up-down buddies are looked up while the hash is still filling.
QFont MakeFont(const FontSpec& item)
{
    QFont font;
    // Where the family is missing, a sans serif of like metrics stands in.
    font.setFamilies({QString::fromLatin1(kFontFamily), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // A pixel size, not points, keeps the text in step with the table's fixed geometry whatever
    // the screen's resolution. It must be above 0; BuildControls asks for a font only then.
    font.setPixelSize(item.pixelSize);
    font.setBold(item.bold);
    return font;
}

namespace {

void UseBlackText(QWidget* widget)
{
    // Works on a copy of the palette and sets it back, since palette() cannot be changed in place.
    // Without a colour group, setColor covers all of them, so a disabled control's text turns
    // black too.
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::black);
    widget->setPalette(palette);
}

QWidget* MakeControl(const ControlSpec& item, QWidget* parent, const QHash<QString, QWidget*>& made)
{
    const QString caption = QString::fromUtf8(item.caption);
    switch (item.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(ButtonGlyph(item.glyph), caption, parent);
        button->setIconSize(item.glyph == GlyphKind::bkAll ? QSize(18, 19) : QSize(18, 18));
        button->setDefault(item.glyph == GlyphKind::bkOK);
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::Panel: {
        auto* panel = new QLabel(caption, parent);
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setAlignment(Qt::AlignCenter);
        return panel;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(caption, parent);
    case ControlKind::Edit:
        return new QLineEdit(caption, parent);
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(caption, parent);
        box->setChecked(item.value != 0);
        return box;
    }
    case ControlKind::ColourBox: {
        auto* box = new ColourBox(parent);
        // For this kind the caption is a colour name, not text to show; an unknown name leaves the
        // box on its initial item.
        if (const auto colour = ColourByName(item.caption)) box->selectColour(*colour);
        return box;
    }
    case ControlKind::UpDown: {
        auto* upDown = new UpDown(parent);
        // The buddy's row must come before this one: otherwise made has no such name yet and bind
        // gets a null field.
        upDown->bind(qobject_cast<QLineEdit*>(made.value(QString::fromLatin1(item.buddy))), item.value);
        return upDown;
    }
    case ControlKind::Label:
    case ControlKind::WrappedLabel: {
        auto* label = new QLabel(caption, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(item.kind == ControlKind::WrappedLabel);
        return label;
    }
    case ControlKind::Image:
        return new ImageView(parent);
    }
    // Reached only by a kind without a case above. BuildControls uses the result unchecked, so a
    // new kind needs its case here.
    return nullptr;
}

bool TakesFocus(ControlKind kind)
{
    return kind == ControlKind::PushButton || kind == ControlKind::Edit || kind == ControlKind::CheckBox ||
           kind == ControlKind::ColourBox;
}

// The tab stops in order: each parent's controls by their tab places, a
// group's controls taking the group's place.
void CollectTabStops(const char* parent, std::vector<const ControlSpec*>& stops)
{
    std::vector<const ControlSpec*> children;
    for (const ControlSpec& item : WindowLayout())
        if (item.tab >= 0 && ((!parent && !item.parent) || (parent && item.parent && qstrcmp(parent, item.parent) == 0)))
            children.push_back(&item);
    std::sort(children.begin(), children.end(), [](auto* a, auto* b) { return a->tab < b->tab; });
    for (const ControlSpec* child : children) {
        // Only group boxes are descended into. A group at place 2 with two edits yields both edits
        // between the controls at places 1 and 3; the group itself is never a stop.
        if (child->kind == ControlKind::GroupBox) CollectTabStops(child->name, stops);
        else if (TakesFocus(child->kind)) stops.push_back(child);
    }
}

}  // namespace

QHash<QString, QWidget*> BuildControls(QWidget* window, QObject* inputFilter)
{
    QHash<QString, QWidget*> made;
    for (const ControlSpec& item : WindowLayout()) {
        // value() gives null for an unknown name, which would make the control a top-level window,
        // so a parent's row must stand above its children's.
        QWidget* parent = item.parent ? made.value(QString::fromLatin1(item.parent)) : window;
        QWidget* control = MakeControl(item, parent, made);
        control->setObjectName(QString::fromLatin1(item.name));
        control->setGeometry(item.left, item.top, item.width, item.height);
        if (item.font.pixelSize > 0) {
            control->setFont(MakeFont(item.font));
            if (item.font.black) UseBlackText(control);
        }
        if (!TakesFocus(item.kind)) control->setFocusPolicy(Qt::NoFocus);
        // The window has no context menu: not even the edit fields' own.
        control->setContextMenuPolicy(Qt::PreventContextMenu);
        // Images and labels are painted on their parent, beneath every
        // control that is a window of its own.
        if (item.kind == ControlKind::Image || item.kind == ControlKind::Label ||
            item.kind == ControlKind::WrappedLabel)
            control->lower();
        else
            control->installEventFilter(inputFilter);
        made.insert(control->objectName(), control);
    }

    // Each label names the control beside it, for screen readers; a panel
    // may stand before its field in the table, so this comes after all.
    for (const ControlSpec& item : WindowLayout())
        if (auto* label = qobject_cast<QLabel*>(made.value(QString::fromLatin1(item.name))); label && item.buddy)
            label->setBuddy(made.value(QString::fromLatin1(item.buddy)));
    for (const ControlSpec& item : WindowLayout()) {
        if (!item.spokenName) continue;
        QWidget* control = made.value(QString::fromLatin1(item.name));
        control->setAccessibleName(QString::fromUtf8(item.spokenName));
        control->setAccessibleDescription(QString::fromUtf8(item.spokenRole));
    }

    std::vector<const ControlSpec*> stops;
    CollectTabStops(nullptr, stops);
    // Linked front to back, as setTabOrder puts the second widget right behind the first: stops A,
    // B, C give A-B, then B-C. With no stop or just one, nothing is linked.
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(made.value(QString::fromLatin1(stops[i - 1]->name)), made.value(QString::fromLatin1(stops[i]->name)));

    return made;
}

}  // namespace quarzblume
