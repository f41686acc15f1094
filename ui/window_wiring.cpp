// SPDX-License-Identifier: GPL-3.0-or-later
// The window's wiring: which control of the layout table each member is,
// and which event handler each control's event runs, through dispatch.
#include "ui/main_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <utility>

#include "ui/colour_box.h"
#include "ui/image_view.h"

namespace quarzblume {

// The controls the handlers use, once, from the ones the table made.
void TGrafik_Test::takeControls(const QHash<QString, QWidget*>& made)
{
    const auto control = [&made]<typename T>(T*& member, const char* name) {
        member = qobject_cast<T*>(made.value(QString::fromLatin1(name)));
        Q_ASSERT(member);
    };
    control(Start, "Start");
    control(JuliaStart, "JuliaStart");
    control(Beenden, "Beenden");
    control(AnfangswerteBitBtn, "AnfangswerteBitBtn");
    control(InfoBitBtn, "InfoBitBtn");
    control(Info2BitBtn, "Info2BitBtn");
    control(Bild, "Bild");
    control(Bild2, "Bild2");
    control(linksEdit, "linksEdit");
    control(rechtsEdit, "rechtsEdit");
    control(untenEdit, "untenEdit");
    control(obenEdit, "obenEdit");
    control(itermaxEdit, "itermaxEdit");
    control(j_linksEdit, "j_linksEdit");
    control(j_rechtsEdit, "j_rechtsEdit");
    control(j_untenEdit, "j_untenEdit");
    control(j_obenEdit, "j_obenEdit");
    control(j_itermaxEdit, "j_itermaxEdit");
    control(Cr_Edit, "Cr_Edit");
    control(Ci_Edit, "Ci_Edit");
    control(HoehenlinienEdit, "HoehenlinienEdit");
    control(Bereich1Edit, "Bereich1Edit");
    control(Bereich2Edit, "Bereich2Edit");
    control(Bereich3Edit, "Bereich3Edit");
    control(UpDown1, "UpDown1");
    control(Bereich1UpDown, "Bereich1UpDown");
    control(Bereich2UpDown, "Bereich2UpDown");
    control(Bereich3UpDown, "Bereich3UpDown");
    control(ColorBox1, "ColorBox1");
    control(ColorBox2, "ColorBox2");
    control(ColorBox3, "ColorBox3");
    control(Farbe1ColorBox, "Farbe1ColorBox");
    control(Farbe2ColorBox, "Farbe2ColorBox");
    const char* boxes[] = {"Grad2Box", "Grad3Box", "Grad4Box", "Grad5Box", "Grad6Box", "ExpoBox"};
    for (int i = 0; i < 6; ++i) control(funktionBoxes_[i], boxes[i]);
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

    const std::pair<ColourBox*, Click> colourBoxes[] = {
        {ColorBox1, &TGrafik_Test::ColorBox1Change},
        {ColorBox2, &TGrafik_Test::ColorBox2Change},
        {ColorBox3, &TGrafik_Test::ColorBox3Change},
        {Farbe1ColorBox, &TGrafik_Test::Farbe1ColorBoxChange},
        {Farbe2ColorBox, &TGrafik_Test::Farbe2ColorBoxChange},
    };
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

    // Saving has a key only: the window's layout has no room for more.
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, [this] { dispatch([this] { saveImage(); }); });

    connect(Bild, &ImageView::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
                dispatch([&] { P1(Bild, button, modifiers, x, y); });
            });
}

}  // namespace quarzblume
