// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "engine/faults.h"
#include "engine/scan.h"
#include "engine/start_up.h"
#include "ui/accessible_texts.h"
#include "ui/colour_box.h"
#include "ui/colour_list.h"
#include "ui/glyphs.h"
#include "ui/help_texts.h"
#include "ui/image_view.h"
#include "ui/layout.h"
#include "ui/number_text.h"
#include "ui/render_progress.h"

namespace quarzblume {

namespace {

// Which handler each control's event runs.
struct ClickBinding {
    const char* control;
    void (TGrafik_Test::*handler)(QObject*);
};
constexpr ClickBinding kClickBindings[] = {
    {"Beenden", &TGrafik_Test::BeendenClick},
    {"Start", &TGrafik_Test::StartClick},
    {"JuliaStart", &TGrafik_Test::JuliaStartClick},
    {"ColorBox1", &TGrafik_Test::ColorBox1Change},
    {"ColorBox2", &TGrafik_Test::ColorBox2Change},
    {"ColorBox3", &TGrafik_Test::ColorBox3Change},
    {"Farbe1ColorBox", &TGrafik_Test::Farbe1ColorBoxChange},
    {"Farbe2ColorBox", &TGrafik_Test::Farbe2ColorBoxChange},
    {"AnfangswerteBitBtn", &TGrafik_Test::AnfangswerteBitBtnClick},
    {"InfoBitBtn", &TGrafik_Test::InfoBitBtnClick},
    {"Info2BitBtn", &TGrafik_Test::Info2BitBtnClick},
};

struct StepBinding {
    const char* control;
    void (TGrafik_Test::*handler)(QObject*, UpDownDirection);
};
constexpr StepBinding kStepBindings[] = {
    {"UpDown1", &TGrafik_Test::UpDown1Click},
    {"Bereich1UpDown", &TGrafik_Test::Bereich1UpDownClick},
    {"Bereich2UpDown", &TGrafik_Test::Bereich2UpDownClick},
    {"Bereich3UpDown", &TGrafik_Test::Bereich3UpDownClick},
};

// Letters that press a button while a push button or check box has the
// focus, as Alt with the letter does everywhere.
struct LetterBinding {
    Qt::Key key;
    const char* button;
};
constexpr LetterBinding kLetterBindings[] = {
    {Qt::Key_I, "InfoBitBtn"},
    {Qt::Key_N, "Info2BitBtn"},
    {Qt::Key_J, "JuliaStart"},
};

QFont MakeFont(const FontSpec& item)
{
    QFont font;
    // Where the family is missing, a sans serif of like metrics stands in.
    font.setFamilies({QString::fromLatin1(kFontFamily), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(item.pixelSize);
    font.setBold(item.bold);
    return font;
}

void UseBlackText(QWidget* widget)
{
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
        if (const auto colour = ColourByName(item.caption)) box->selectColour(*colour);
        return box;
    }
    case ControlKind::UpDown: {
        auto* upDown = new UpDown(parent);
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
        if (child->kind == ControlKind::GroupBox) CollectTabStops(child->name, stops);
        else if (TakesFocus(child->kind)) stops.push_back(child);
    }
}

bool NoKeyModifiers(const QKeyEvent* key)
{
    return (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

}  // namespace

TGrafik_Test::TGrafik_Test(Dialogs* dialogs, QWidget* parent)
    : QWidget(parent),
      ownDialogs_(dialogs ? nullptr : new MessageBoxDialogs),
      dialogs_(dialogs ? dialogs : ownDialogs_.get()),
      decimalSeparator_(SystemDecimalSeparator())
{
    setObjectName(QStringLiteral("Grafik_Test"));
    setWindowTitle(QString::fromLatin1(kWindowCaption));
    setWindowIcon(ApplicationIcon());
    setFont(MakeFont(kWindowFont));
    setContextMenuPolicy(Qt::PreventContextMenu);
    buildControls();
    bindHandlers();
    move(kWindowLeft, kWindowTop);
    resize(kWindowOuterWidth, kWindowOuterHeight);
    Start->setFocus();
    dispatch([this] { FormCreate(); });
}

TGrafik_Test::~TGrafik_Test() = default;

void TGrafik_Test::buildControls()
{
    QHash<QString, QWidget*> made;
    for (const ControlSpec& item : WindowLayout()) {
        QWidget* parent = item.parent ? made.value(QString::fromLatin1(item.parent)) : this;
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
            control->installEventFilter(this);
        made.insert(control->objectName(), control);
    }

    // Each label names the control beside it, for screen readers; a panel
    // may stand before its field in the table, so this comes after all.
    for (const ControlSpec& item : WindowLayout())
        if (auto* label = qobject_cast<QLabel*>(made.value(QString::fromLatin1(item.name))); label && item.buddy)
            label->setBuddy(made.value(QString::fromLatin1(item.buddy)));
    for (const AccessibleText& text : AccessibleTexts()) {
        QWidget* control = made.value(QString::fromLatin1(text.control));
        Q_ASSERT(control);
        control->setAccessibleName(QString::fromUtf8(text.name));
        control->setAccessibleDescription(QString::fromUtf8(text.description));
    }

    std::vector<const ControlSpec*> stops;
    CollectTabStops(nullptr, stops);
    for (std::size_t i = 1; i < stops.size(); ++i)
        setTabOrder(made.value(QString::fromLatin1(stops[i - 1]->name)), made.value(QString::fromLatin1(stops[i]->name)));

    const auto control = [&made]<typename T>(T*& member, const char* name) {
        member = qobject_cast<T*>(made.value(QString::fromLatin1(name)));
        Q_ASSERT(member);
    };
    control(Start, "Start");
    control(JuliaStart, "JuliaStart");
    control(Beenden, "Beenden");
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
    control(ColorBox1, "ColorBox1");
    control(ColorBox2, "ColorBox2");
    control(ColorBox3, "ColorBox3");
    control(Farbe1ColorBox, "Farbe1ColorBox");
    control(Farbe2ColorBox, "Farbe2ColorBox");
    const char* boxes[] = {"Grad2Box", "Grad3Box", "Grad4Box", "Grad5Box", "Grad6Box", "ExpoBox"};
    for (int i = 0; i < 6; ++i) control(funktionBoxes_[i], boxes[i]);
}

void TGrafik_Test::bindHandlers()
{
    for (const ClickBinding& binding : kClickBindings) {
        QObject* sender = findChild<QObject*>(QString::fromLatin1(binding.control));
        const auto run = [this, sender, handler = binding.handler] { dispatch([&] { (this->*handler)(sender); }); };
        if (auto* button = qobject_cast<QAbstractButton*>(sender)) connect(button, &QAbstractButton::clicked, this, run);
        if (auto* box = qobject_cast<ColourBox*>(sender)) connect(box, &QComboBox::activated, this, run);
    }
    for (const StepBinding& binding : kStepBindings) {
        auto* upDown = findChild<UpDown*>(QString::fromLatin1(binding.control));
        connect(upDown, &UpDown::clicked, this, [this, upDown, handler = binding.handler](UpDownDirection direction) {
            dispatch([&] { (this->*handler)(upDown, direction); });
        });
    }
    connect(Bild, &ImageView::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y) {
                dispatch([&] { P1(Bild, button, modifiers, x, y); });
            });
}

template <typename Handler>
void TGrafik_Test::dispatch(Handler&& handler)
{
    try {
        handler();
    } catch (const ScanCancelled&) {
        // The user stopped a render: the rest of the handler is skipped,
        // without a box.
    } catch (const std::exception& error) {
        dialogs_->showError(QString::fromUtf8(error.what()));
    } catch (...) {
        dialogs_->showError(QStringLiteral("Unbekannter Fehler"));
    }
    // A render shows once its handler has ended, also when a fault cut it short.
    Bild->update();
    Bild2->update();
    if (closeAfterRender_) {
        closeAfterRender_ = false;
        close();
    }
}

void TGrafik_Test::closeEvent(QCloseEvent* event)
{
    // Closing during a long render stops it first; the window closes as
    // soon as the handler has ended.
    if (renderCancel_) {
        *renderCancel_ = true;
        closeAfterRender_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TGrafik_Test::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QPushButton*>(watched);
    if (event->type() == QEvent::Shortcut && button) {
        button->click();  // Alt+letter presses at once, like a click
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);

    const auto* key = static_cast<QKeyEvent*>(event);
    if (!NoKeyModifiers(key)) return QWidget::eventFilter(watched, event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        (button ? button : Start)->click();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        Beenden->click();
        return true;
    }
    if (qobject_cast<QAbstractButton*>(watched)) {
        for (const LetterBinding& letter : kLetterBindings) {
            if (key->key() == letter.key) {
                findChild<QPushButton*>(QString::fromLatin1(letter.button))->click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TGrafik_Test::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange) decimalSeparator_ = SystemDecimalSeparator();
    QWidget::changeEvent(event);
}

void TGrafik_Test::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    holdOuterSize();
}

void TGrafik_Test::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    holdOuterSize();
}

void TGrafik_Test::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    holdOuterSize();
}

// The outer size includes the frame. A window manager draws the frame only
// after the window is shown, and may change it later (another theme), so the
// client area is sized again each time the frame's margins change; a size
// the user gives the window by hand leaves the margins alone and stays.
void TGrafik_Test::holdOuterSize()
{
    const QWindow* window = windowHandle();
    if (!window || !isVisible() || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QMargins frame = window->frameMargins();
    if (placed_ && frame == placedFrame_) return;
    const bool firstShow = !placed_;
    placed_ = true;
    placedFrame_ = frame;
    resize(kWindowOuterWidth - frame.left() - frame.right(), kWindowOuterHeight - frame.top() - frame.bottom());
    if (firstShow) move(kWindowLeft, kWindowTop);
}

// ---- Number text on the fields -------------------------------------------

long double TGrafik_Test::readReal(const QLineEdit* field) const
{
    return TextToReal(field->text(), decimalSeparator_);
}

void TGrafik_Test::writeReal(QLineEdit* field, long double value)
{
    field->setText(RealToText(value, decimalSeparator_));
}

// Field by field, so a text that cannot be read leaves the edges before it
// stored.
void TGrafik_Test::readView(Ausschnitt& view, const QLineEdit* links, const QLineEdit* rechts,
                            const QLineEdit* unten, const QLineEdit* oben) const
{
    view.links = readReal(links);
    view.rechts = readReal(rechts);
    view.unten = readReal(unten);
    view.oben = readReal(oben);
}

// ---- Start-up and shut-down ----------------------------------------------

void TGrafik_Test::FormCreate()
{
    Bild->surface();
    farbeinstellungen_ = Farbeinstellungen{};
    StartClick(Start);
    JuliaStartClick(JuliaStart);
}

void TGrafik_Test::BeendenClick(QObject*)
{
    close();
}

// ---- Render commands -----------------------------------------------------

Funktionstyp TGrafik_Test::resolveFunktionstyp()
{
    for (int i = 0; i < 6; ++i) {
        if (!funktionBoxes_[i]->isChecked()) continue;
        for (int j = 0; j < 6; ++j)
            if (j != i) funktionBoxes_[j]->setChecked(false);
        lastFunktionstyp_ = static_cast<Funktionstyp>(i + 1);
        return lastFunktionstyp_;
    }
    // No box ticked: draw the kind drawn last, and show it ticked again.
    funktionBoxes_[lastFunktionstyp_ - 1]->setChecked(true);
    return lastFunktionstyp_;
}

void TGrafik_Test::render(ImageView& image, const QString& what, const Ausschnitt& view, std::int32_t limit,
                          Funktionstyp kind, const Iteration& iteration)
{
    ImageSurface& surface = image.surface();
    surface.setPalette(DesktopPalette(image.palette()));
    // The scan draws on a copy, so that the window may repaint this image
    // while a long render runs; the copy, complete or cut short by a fault
    // or a cancel, becomes the image when the scan has ended.
    ImageSurface drawn = surface;
    std::atomic<bool> cancel{false};
    renderCancel_ = &cancel;
    const auto shown = qScopeGuard([&] {
        renderCancel_ = nullptr;
        surface = std::move(drawn);
    });
    const Farbeinstellungen settings = farbeinstellungen_;
    RunWithProgress(this, what, std::int64_t{surface.width()} * surface.height(), cancel,
                    [&](const ScanOptions& options) { ScanView(drawn, view, limit, kind, iteration, settings, options); });
}

void TGrafik_Test::StartClick(QObject*)
{
    const Funktionstyp kind = resolveFunktionstyp();
    readView(mandelAusschnitt_, linksEdit, rechtsEdit, untenEdit, obenEdit);
    itermax_ = TextToInt(itermaxEdit->text());
    render(*Bild, QStringLiteral("Das kleine Bild (Mandelbrotmenge) wird berechnet …"), mandelAusschnitt_, itermax_,
           kind, Iteration::ParameterPlane());
}

void TGrafik_Test::JuliaStartClick(QObject*)
{
    const Ausschnitt& m = mandelAusschnitt_;
    writeReal(Cr_Edit, RequireFinite((m.rechts - m.links) * 0.5L + m.links));
    writeReal(Ci_Edit, RequireFinite(m.oben - (m.oben - m.unten) * 0.5L));
    const Funktionstyp kind = resolveFunktionstyp();
    readView(juliaAusschnitt_, j_linksEdit, j_rechtsEdit, j_untenEdit, j_obenEdit);
    j_itermax_ = TextToInt(j_itermaxEdit->text());
    const long double cr = readReal(Cr_Edit);
    const long double ci = readReal(Ci_Edit);
    render(*Bild2, QStringLiteral("Das große Bild (Juliamenge) wird berechnet …"), juliaAusschnitt_, j_itermax_, kind,
           Iteration::DynamicPlane(cr, ci));
}

// ---- Mouse zoom ----------------------------------------------------------

// A click names the point its pixel shows, mapped through the stored view.
long double TGrafik_Test::columnToReal(long double column)
{
    const Ausschnitt& m = mandelAusschnitt_;
    const long double width = Bild->surface().width();
    return RequireFinite(column * (m.rechts - m.links) / width + m.links);
}

long double TGrafik_Test::rowToImaginary(long double row)
{
    const Ausschnitt& m = mandelAusschnitt_;
    const long double height = Bild->surface().height();
    return RequireFinite(m.oben - row * (m.oben - m.unten) / height);
}

void TGrafik_Test::P1(QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (button == Qt::LeftButton) {
        eckpunktLinksOben_ = {x, y};
        writeReal(linksEdit, columnToReal(x));
        writeReal(obenEdit, rowToImaginary(y));
    } else if (button == Qt::RightButton) {
        const Eckpunkt corner = eckpunktLinksOben_;
        const std::int32_t d = y - corner.y;
        // The new view keeps the 4:3 shape: its width is 4/3 of its height.
        const long double xr = d * (4.0L / 3.0L) + corner.x;
        writeReal(rechtsEdit, columnToReal(xr));
        writeReal(untenEdit, rowToImaginary(y));
        if (x > corner.x && y > corner.y) Bild->drawFrame(corner.x, corner.y, x, y);
    }
}

// ---- Settings controls ---------------------------------------------------

void TGrafik_Test::ColorBox1Change(QObject*)
{
    farbeinstellungen_.farbeBereich1 = ColorBox1->colour();
}

void TGrafik_Test::ColorBox2Change(QObject*)
{
    farbeinstellungen_.farbeBereich2 = ColorBox2->colour();
}

void TGrafik_Test::ColorBox3Change(QObject*)
{
    farbeinstellungen_.farbeBereich3 = ColorBox3->colour();
}

void TGrafik_Test::Farbe1ColorBoxChange(QObject*)
{
    farbeinstellungen_.farbe1 = Farbe1ColorBox->colour();
}

void TGrafik_Test::Farbe2ColorBoxChange(QObject*)
{
    farbeinstellungen_.farbe2 = Farbe2ColorBox->colour();
}

void TGrafik_Test::UpDown1Click(QObject*, UpDownDirection)
{
    farbeinstellungen_.hoehenlinien = TextToInt(HoehenlinienEdit->text());
}

void TGrafik_Test::Bereich1UpDownClick(QObject*, UpDownDirection)
{
    farbeinstellungen_.bereich1 = TextToInt(Bereich1Edit->text());
}

void TGrafik_Test::Bereich2UpDownClick(QObject*, UpDownDirection)
{
    farbeinstellungen_.bereich2 = TextToInt(Bereich2Edit->text());
}

void TGrafik_Test::Bereich3UpDownClick(QObject*, UpDownDirection)
{
    farbeinstellungen_.bereich3 = TextToInt(Bereich3Edit->text());
}

// ---- Reset ---------------------------------------------------------------

void TGrafik_Test::AnfangswerteBitBtnClick(QObject*)
{
    for (int i = 0; i < 6; ++i) funktionBoxes_[i]->setChecked(i == 0);

    linksEdit->setText(QStringLiteral("-1,5"));
    rechtsEdit->setText(QStringLiteral("2,5"));
    untenEdit->setText(QStringLiteral("-1,5"));
    obenEdit->setText(QStringLiteral("1,5"));

    itermax_ = kParameterPlaneStartUp.limit;
    itermaxEdit->setText(IntToText(itermax_));

    const Farbeinstellungen startUp;
    const struct {
        std::int32_t Farbeinstellungen::*field;
        QLineEdit* edit;
    } thresholds[] = {
        {&Farbeinstellungen::hoehenlinien, HoehenlinienEdit},
        {&Farbeinstellungen::bereich1, Bereich1Edit},
        {&Farbeinstellungen::bereich2, Bereich2Edit},
        {&Farbeinstellungen::bereich3, Bereich3Edit},
    };
    for (const auto& t : thresholds) {
        farbeinstellungen_.*t.field = startUp.*t.field;
        t.edit->setText(IntToText(farbeinstellungen_.*t.field));
    }

    // Note the contour colours: odd counts become silver, even ones grey.
    const struct {
        TColor Farbeinstellungen::*field;
        TColor value;
        ColourBox* box;
    } colours[] = {
        {&Farbeinstellungen::farbeBereich1, clYellow, ColorBox1},
        {&Farbeinstellungen::farbeBereich2, clRed, ColorBox2},
        {&Farbeinstellungen::farbeBereich3, clGreen, ColorBox3},
        {&Farbeinstellungen::farbeBereich4, clCream, nullptr},
        {&Farbeinstellungen::farbe1, clSilver, Farbe1ColorBox},
        {&Farbeinstellungen::farbe2, clGray, Farbe2ColorBox},
    };
    for (const auto& c : colours) {
        farbeinstellungen_.*c.field = c.value;
        if (c.box) c.box->selectColour(farbeinstellungen_.*c.field);
    }

    StartClick(Start);
    JuliaStartClick(JuliaStart);
}

// ---- Help ----------------------------------------------------------------

void TGrafik_Test::InfoBitBtnClick(QObject*)
{
    dialogs_->showMessage(FirstHelpText());
}

void TGrafik_Test::Info2BitBtnClick(QObject*)
{
    dialogs_->showMessage(SecondHelpText());
}

}  // namespace quarzblume
