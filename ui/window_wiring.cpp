// SPDX-License-Identifier: GPL-3.0-or-later
// The window's wiring: the members the layout table's rows name, and which
// event handler each control's event runs, through dispatch.
#include "ui/main_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <utility>
#include <vector>

#include "ui/colour_box.h"
#include "ui/image_view.h"
#include "ui/layout.h"

namespace quarzblume {

// The controls the handlers use, once, from the ones the table made: each
// row names its member.
void TGrafik_Test::takeControls(const QHash<QString, QWidget*>& made)
{
    for (const ControlSpec& item : WindowLayout())
        if (item.take) item.take(*this, made.value(QString::fromLatin1(item.name)));
}

// Which handler each control's event runs.
void TGrafik_Test::bindHandlers()
{
    // Runs each control's handler, with the control as its sender, on signal.
    const auto bindClicks = [this](const auto& table, auto signal) {
        for (const auto& [control, handler] : table)
            connect(control, signal, this, [=, this] { dispatch([&] { (this->*handler)(control); }); });
    };

    using Click = void (TGrafik_Test::*)(QObject*);
    const std::pair<QPushButton*, Click> buttons[] = {
        {Beenden, &TGrafik_Test::BeendenClick},
        {Start, &TGrafik_Test::StartClick},
        {JuliaStart, &TGrafik_Test::JuliaStartClick},
        {AnfangswerteBitBtn, &TGrafik_Test::AnfangswerteBitBtnClick},
        {InfoBitBtn, &TGrafik_Test::InfoBitBtnClick},
        {Info2BitBtn, &TGrafik_Test::Info2BitBtnClick},
    };
    bindClicks(buttons, &QAbstractButton::clicked);

    std::vector<std::pair<ColourBox*, Click>> colourBoxes;
    for (const ColourControl& c : ColourControls())
        if (c.box) colourBoxes.emplace_back(this->*c.box, c.handler);
    bindClicks(colourBoxes, &QComboBox::activated);

    using Step = void (TGrafik_Test::*)(QObject*, UpDownDirection);
    const std::pair<UpDown*, Step> upDowns[] = {
        {UpDown1, &TGrafik_Test::UpDown1Click},
        {Bereich1UpDown, &TGrafik_Test::Bereich1UpDownClick},
        {Bereich2UpDown, &TGrafik_Test::Bereich2UpDownClick},
        {Bereich3UpDown, &TGrafik_Test::Bereich3UpDownClick},
    };
    for (const auto& [upDown, handler] : upDowns)
        connect(upDown, &UpDown::clicked, this, [=, this](UpDownDirection direction) {
            dispatch([&] { (this->*handler)(upDown, direction); });
        });

    // Saving, opening and the way back have keys only: the window's layout
    // has no room for more. F1 lists them.
    for (const ExtraKey& key : ExtraKeys())
        connect(new QShortcut(key.sequence, this), &QShortcut::activated, this,
                [handler = key.handler, this] { dispatch([=, this] { (this->*handler)(); }); });

    connect(Bild, &ImageView::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
                dispatch([&] { P1(Bild, button, modifiers, x, y); });
            });
}

std::span<const TGrafik_Test::ExtraKey> TGrafik_Test::ExtraKeys()
{
    static const ExtraKey keys[] = {
        {QKeySequence::Save, "Strg+S", "Bild speichern", &TGrafik_Test::saveImage},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "Strg+Umschalt+S", "Film speichern", &TGrafik_Test::saveFilm},
        {QKeySequence::Open, "Strg+O", "Bild öffnen (oder ein Bild auf das Fenster ziehen)", &TGrafik_Test::openImage},
        {QKeySequence::Back, "Alt+Links", "Zurück zum Ort davor (auch die Zurück-Taste der Maus über einem Bild)",
         &TGrafik_Test::goBack},
        {QKeySequence::Forward, "Alt+Rechts", "Vor zum Ort danach (auch die Vor-Taste der Maus)",
         &TGrafik_Test::goForward},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), "Strg+Umschalt+E",
         "Entdecken: zoomen mit dem Mausrad, in einem eigenen Fenster",
         &TGrafik_Test::openExplorer},
        {QKeySequence(Qt::Key_F1), "F1", "diese Übersicht", &TGrafik_Test::showKeys},
    };
    return keys;
}

QString TGrafik_Test::KeysText()
{
    QString text = QStringLiteral("Tastenkürzel von Quarzblume:\n");
    for (const ExtraKey& key : ExtraKeys())
        text += QStringLiteral("\n%1:  %2").arg(QString::fromUtf8(key.name), QString::fromUtf8(key.what));
    return text;
}

void TGrafik_Test::showKeys()
{
    dialogs_->showMessage(KeysText());
}

}  // namespace quarzblume
