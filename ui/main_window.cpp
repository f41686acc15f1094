// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <new>

#include "engine/faults.h"
#include "engine/scan.h"
#include "engine/start_up.h"
#include "ui/colour_box.h"
#include "ui/confirmation.h"
#include "ui/control_builder.h"
#include "ui/field_text.h"
#include "ui/glyphs.h"
#include "ui/help_texts.h"
#include "ui/image_view.h"
#include "ui/layout.h"
#include "ui/number_text.h"
#include "ui/save_messages.h"

namespace quarzblume {

// Keeps two fractal images in step with the fields and boxes that describe them. Start reads the
// small image's view from its fields and draws it; JuliaStart takes the centre of that stored view
// as c and draws the large one, so it needs a Start before it. Mouse clicks and the reset write
// fields, which count once a Start reads them. Each finished render updates drawn_, the record
// behind places and the state stored in a saved PNG. dispatch turns a handler's exceptions into
// error boxes and carries out a close that a render held up.
TGrafik_Test::TGrafik_Test(Dialogs* dialogs, QWidget* parent)
    : QWidget(parent),
      ownDialogs_(dialogs ? nullptr : new Dialogs),
      dialogs_(dialogs ? dialogs : ownDialogs_.get()),
      decimalSeparator_(SystemDecimalSeparator()),
      outerSize_(QPoint(kWindowLeft, kWindowTop), QSize(kWindowOuterWidth, kWindowOuterHeight))
{
    setObjectName(QStringLiteral("Grafik_Test"));
    setWindowTitle(QString::fromLatin1(kWindowCaption));
    setWindowIcon(ApplicationIcon());
    setFont(MakeFont(kWindowFont));
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The control members are null until this call, so whatever uses Bild, the edit fields or the
    // buttons has to come after it.
    takeControls(BuildControls(this, this));
    // The mouse's back and forward buttons go back and forth over the
    // images too, and a PNG dropped anywhere opens.
    Bild->installEventFilter(this);
    Bild2->installEventFilter(this);
    setAcceptDrops(true);
    TypeOnAtTheEnd(this);
    // The layout's own numbers (C's) are written with a decimal comma; the
    // fields show them, and the start-up values, as the user's locale writes
    // numbers, so that they read back.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        ShowFieldText(field, WithSeparator(field->text(), decimalSeparator_));
    showStartUp(kParameterPlaneStartUp, {linksEdit, rechtsEdit, untenEdit, obenEdit, itermaxEdit});
    showStartUp(kDynamicPlaneStartUp, {j_linksEdit, j_rechtsEdit, j_untenEdit, j_obenEdit, j_itermaxEdit});
    // A default-made Farbeinstellungen supplies these texts, and FormCreate sets
    // farbeinstellungen_ from the same defaults, so fields and settings start out equal. The array
    // is paired with kThresholdFields by index and must keep its order.
    const Farbeinstellungen startColours;
    QLineEdit* const thresholds[] = {HoehenlinienEdit, Bereich1Edit, Bereich2Edit, Bereich3Edit};
    for (int i = 0; i < 4; ++i) ShowFieldText(thresholds[i], IntToText(startColours.*kThresholdFields[i]));
    keys_ = std::make_unique<WindowKeys>(
        Start, Beenden,
        std::vector<WindowKeys::Letter>{{Qt::Key_I, InfoBitBtn}, {Qt::Key_N, Info2BitBtn}, {Qt::Key_J, JuliaStart}});
    bindHandlers();
    // Qt's move counts the window frame and its resize does not, while these numbers are the outer
    // size. The same numbers were given to outerSize_, which gets its say at every show, move and
    // resize.
    move(kWindowLeft, kWindowTop);
    resize(kWindowOuterWidth, kWindowOuterHeight);
    Start->setFocus();
    // Run through dispatch so that a fault in the first renders ends in an error box and a
    // finished window, not in an exception leaving the constructor.
    dispatch([this] { FormCreate(); });
}

TGrafik_Test::~TGrafik_Test() = default;

// Handlers that call each other directly share one pass through here: when AnfangswerteBitBtnClick
// calls StartClick and that throws, the JuliaStartClick after it is skipped and one box appears.
void TGrafik_Test::dispatch(const std::function<void()>& handler)
{
    // The clauses run from special to general. std::bad_alloc is a std::exception, so placed after
    // that clause it would never be reached.
    try {
        handler();
    } catch (const ScanCancelled&) {
        // The user stopped a render: the rest of the handler is skipped,
        // without a box.
    } catch (const std::bad_alloc&) {
        dialogs_->showError(QStringLiteral("Der Arbeitsspeicher reicht dafür nicht"));
    } catch (const std::exception& error) {
        dialogs_->showError(QString::fromUtf8(error.what()));
    } catch (...) {
        dialogs_->showError(QStringLiteral("Unbekannter Fehler"));
    }
    // A render shows once its handler has ended, also when a fault cut it short.
    Bild->update();
    Bild2->update();
    // Makes up for a close that closeEvent put off. It stands after the catch clauses, so the
    // window closes whether the handler finished or was cut short.
    if (renders_.takeCloseRequest()) close();
}

void TGrafik_Test::closeEvent(QCloseEvent* event)
{
    // Closing during a long render stops it first; the window closes as
    // soon as the handler has ended.
    if (renders_.stopForClose()) {
        // An ignored close event keeps the window open, and dispatch calls close() again later.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// The three are asked in turn and the first to return true swallows the event, so a key that keys_
// handles reaches neither handlePlaceEvent nor its target.
bool TGrafik_Test::eventFilter(QObject* watched, QEvent* event)
{
    // Events reach the filter while the controls are being built, before
    // the keys know their buttons.
    return (keys_ && keys_->handle(watched, event)) || handlePlaceEvent(event) || QWidget::eventFilter(watched, event);
}

void TGrafik_Test::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange) decimalSeparator_ = SystemDecimalSeparator();
    QWidget::changeEvent(event);
}

void TGrafik_Test::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    outerSize_.hold(*this);
}

void TGrafik_Test::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    outerSize_.hold(*this);
}

void TGrafik_Test::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    outerSize_.hold(*this);
}

// ---- Number text on the fields -------------------------------------------

void TGrafik_Test::showStartUp(const StartUp& startUp, QLineEdit* const (&fields)[5])
{
    // Only fields change here; the stored view follows when StartClick or JuliaStartClick reads
    // them.
    writeReal(fields[0], startUp.view.links);
    writeReal(fields[1], startUp.view.rechts);
    writeReal(fields[2], startUp.view.unten);
    writeReal(fields[3], startUp.view.oben);
    ShowFieldText(fields[4], IntToText(startUp.limit));
}

Coordinate TGrafik_Test::readReal(const QLineEdit* field) const
{
    return TextToReal(field->text(), decimalSeparator_);
}

// Uses the same separator as readReal. JuliaStartClick depends on that, as it writes c into its
// two fields and reads it straight back.
void TGrafik_Test::writeReal(QLineEdit* field, Coordinate value)
{
    ShowFieldText(field, RealToText(value, decimalSeparator_));
}

// Field by field, so a text that cannot be read leaves the edges before it
// stored.
void TGrafik_Test::readView(Ausschnitt& view, QLineEdit* const (&edges)[4], std::array<QString, 4>& texts) const
{
    // Pairs with edges by index, so callers must pass links, rechts, unten, oben; texts comes out
    // in that order too.
    Coordinate Ausschnitt::*const parts[] = {&Ausschnitt::links, &Ausschnitt::rechts, &Ausschnitt::unten,
                                              &Ausschnitt::oben};
    for (int i = 0; i < 4; ++i) {
        // If the third field cannot be read, links and rechts are already new while unten and oben
        // keep their old values.
        view.*parts[i] = readReal(edges[i]);
        texts[i] = NeutralText(edges[i]->text(), decimalSeparator_);
    }
}

// ---- Start-up and shut-down ----------------------------------------------

void TGrafik_Test::FormCreate()
{
    Bild->surface();
    farbeinstellungen_ = Farbeinstellungen{};
    // Start has to come first: JuliaStartClick computes c from mandelAusschnitt_, which is zero
    // until Start has read it.
    StartClick(Start);
    JuliaStartClick(JuliaStart);
}

// Asks for a close instead of ending the program itself, so closeEvent can still put it off during
// a render.
void TGrafik_Test::BeendenClick(QObject*)
{
    close();
}

// ---- Render commands -----------------------------------------------------

Funktionstyp TGrafik_Test::resolveFunktionstyp()
{
    // The first ticked box wins and the others are cleared. With the boxes at index 1 and 3
    // ticked, the one at 3 is unticked and the result is 2, because the kinds count from 1 and the
    // boxes from 0.
    for (int i = 0; i < kKindCount; ++i) {
        if (!funktionBoxes_[i] || !funktionBoxes_[i]->isChecked()) continue;
        for (int j = 0; j < kKindCount; ++j)
            if (j != i && funktionBoxes_[j]) funktionBoxes_[j]->setChecked(false);
        lastFunktionstyp_ = static_cast<Funktionstyp>(i + 1);
        return lastFunktionstyp_;
    }
    // No box ticked: draw the kind drawn last, and show it ticked again.
    funktionBoxes_[lastFunktionstyp_ - 1]->setChecked(true);
    return lastFunktionstyp_;
}

// The request is stored before the render starts, so saveImage offers it even if the render is
// stopped. The callers set drawn_ only after this returns, so there a stopped render leaves no
// trace.
void TGrafik_Test::render(ImageView& image, const QString& what, const Ausschnitt& view, std::int32_t limit,
                          Funktionstyp kind, const Plane& plane)
{
    (&image == Bild ? drawnMandel_ : drawnJulia_) =
        RenderSession::DrawnRequest(image, view, limit, kind, plane, farbeinstellungen_);
    renders_.render(this, image, what, view, limit, kind, plane, farbeinstellungen_);
}

void TGrafik_Test::StartClick(QObject*)
{
    const Funktionstyp kind = resolveFunktionstyp();
    readView(mandelAusschnitt_, {linksEdit, rechtsEdit, untenEdit, obenEdit}, startTexts_);
    itermax_ = TextToInt(itermaxEdit->text());
    // Taken before the render, so it holds the texts and colours as they were read for it.
    const DrawnImage drawn{startTexts_, itermaxEdit->text(), kind, farbeinstellungen_};
    render(*Bild, QStringLiteral("Das kleine Bild (Mandelbrotmenge) wird berechnet …"), mandelAusschnitt_, itermax_,
           kind, Plane::Parameter());
    drawn_.mandel = drawn;
    drawn_.juliaLast = false;
    // Comes last, once drawn_ is complete.
    recordPlace();
}

void TGrafik_Test::JuliaStartClick(QObject*)
{
    const Ausschnitt& m = mandelAusschnitt_;
    // c is the centre of the small view as stored, so edits and clicks since the last Start do not
    // count, and anything typed into the two c fields is overwritten. With links -2 and rechts 1
    // the real part is 3 * 0.5 - 2 = -0.5.
    writeReal(Cr_Edit, RequireFinite((m.rechts - m.links) * 0.5L + m.links));
    writeReal(Ci_Edit, RequireFinite(m.oben - (m.oben - m.unten) * 0.5L));
    const Funktionstyp kind = resolveFunktionstyp();
    DrawnImage drawn{{}, {}, kind, farbeinstellungen_};
    readView(juliaAusschnitt_, {j_linksEdit, j_rechtsEdit, j_untenEdit, j_obenEdit}, drawn.view);
    j_itermax_ = TextToInt(j_itermaxEdit->text());
    drawn.limit = j_itermaxEdit->text();
    // Read back from the fields, so the image is drawn with the c that is shown, including any
    // rounding in its text.
    const Coordinate cr = readReal(Cr_Edit);
    const Coordinate ci = readReal(Ci_Edit);
    // These texts belong to the view c was just computed from, so the place can record where c
    // came from.
    const std::array<QString, 4> cFrom = startTexts_;
    render(*Bild2, QStringLiteral("Das große Bild (Juliamenge) wird berechnet …"), juliaAusschnitt_, j_itermax_, kind,
           Plane::Dynamic(cr, ci));
    drawn_.julia = drawn;
    drawn_.cFrom = cFrom;
    drawn_.juliaLast = true;
    recordPlace();
}

// ---- Mouse zoom ----------------------------------------------------------

// A click names the point its pixel shows, mapped through the stored view.
Coordinate TGrafik_Test::columnToReal(Coordinate column)
{
    const Ausschnitt& m = mandelAusschnitt_;
    const Coordinate width = Bild->surface().width();
    // With width 400, links -2 and rechts 2, column 100 gives 100 * 4 / 400 - 2 = -1. Column 0 is
    // links itself.
    return RequireFinite(column * (m.rechts - m.links) / width + m.links);
}

Coordinate TGrafik_Test::rowToImaginary(Coordinate row)
{
    const Ausschnitt& m = mandelAusschnitt_;
    const Coordinate height = Bild->surface().height();
    // Rows count downwards while the imaginary axis points up, hence the subtraction from oben.
    // With height 300, oben 1.5 and unten -1.5, row 100 gives 0.5.
    return RequireFinite(m.oben - row * (m.oben - m.unten) / height);
}

// A left click picks the new view's upper left corner, a right click its lower right. Neither
// touches mandelAusschnitt_, so both clicks map through the same view although linksEdit and
// obenEdit have changed in between.
void TGrafik_Test::P1(QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (button == Qt::LeftButton) {
        eckpunktLinksOben_ = {x, y};
        writeReal(linksEdit, columnToReal(x));
        writeReal(obenEdit, rowToImaginary(y));
    } else if (button == Qt::RightButton) {
        const Eckpunkt corner = eckpunktLinksOben_;
        // The right edge follows from the height, not from the clicked x: with the corner at (100,
        // 50), a click at y 200 gives d = 150 and xr = 150 * 4/3 + 100 = 300.
        const std::int32_t d = y - corner.y;
        // The new view keeps the 4:3 shape: its width is 4/3 of its height.
        const Coordinate xr = d * (4.0L / 3.0L) + corner.x;
        writeReal(rechtsEdit, columnToReal(xr));
        writeReal(untenEdit, rowToImaginary(y));
        // The frame needs a click to the right of and below the corner; the fields have been
        // written either way.
        if (x > corner.x && y > corner.y) Bild->drawFrame(corner.x, corner.y, x, y);
    }
}

// ---- Settings controls ---------------------------------------------------

std::span<const TGrafik_Test::ColourControl> TGrafik_Test::ColourControls()
{
    // Note the contour colours "Zurück" sets: odd counts become silver, even
    // ones grey.
    using W = TGrafik_Test;
    using F = Farbeinstellungen;
    // Static, because the returned span only points at the rows. The fourth band has neither box
    // nor handler, so code that walks the rows must test those two for null.
    static const ColourControl controls[] = {
        {&W::ColorBox1, &F::farbeBereich1, clYellow, &W::ColorBox1Change},
        {&W::ColorBox2, &F::farbeBereich2, clRed, &W::ColorBox2Change},
        {&W::ColorBox3, &F::farbeBereich3, clGreen, &W::ColorBox3Change},
        {nullptr, &F::farbeBereich4, clCream, nullptr},
        {&W::Farbe1ColorBox, &F::farbe1, clSilver, &W::Farbe1ColorBoxChange},
        {&W::Farbe2ColorBox, &F::farbe2, clGray, &W::Farbe2ColorBoxChange},
    };
    return controls;
}

// This and the next four handlers store the colour and draw nothing; it shows at the next Start or
// JuliaStart.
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

// The value comes from the edit field, so the spin button must have written it before this runs.
// The direction is not needed.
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
    // Leaves the first kind alone ticked, which resolveFunktionstyp then picks in the StartClick
    // below.
    for (int i = 0; i < kKindCount; ++i)
        if (funktionBoxes_[i]) funktionBoxes_[i]->setChecked(i == 0);

    showStartUp(kParameterPlaneStartUp, {linksEdit, rechtsEdit, untenEdit, obenEdit, itermaxEdit});
    itermax_ = kParameterPlaneStartUp.limit;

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
    // Setting and field are written together because StartClick takes the thresholds from
    // farbeinstellungen_, not from their fields.
    for (const auto& t : thresholds) {
        farbeinstellungen_.*t.field = startUp.*t.field;
        ShowFieldText(t.edit, IntToText(farbeinstellungen_.*t.field));
    }

    for (const ColourControl& c : ColourControls()) {
        // Colours come from the table's reset column, not from startUp, so they may differ from
        // the start-up ones. The fourth band is reset too, though no box shows it.
        farbeinstellungen_.*c.field = c.reset;
        if (c.box) (this->*c.box)->selectColour(farbeinstellungen_.*c.field);
    }

    StartClick(Start);
    JuliaStartClick(JuliaStart);
}

// ---- Saving --------------------------------------------------------------

void TGrafik_Test::saveImage()
{
    if (!drawnMandel_ && !drawnJulia_) {
        dialogs_->showError(QStringLiteral("Es gibt noch kein Bild zum Speichern"));
        return;
    }
    // After a failure the dialog opens again with every choice as it was.
    SaveOffer offer{drawnJulia_, drawnMandel_, saveFolder_, std::nullopt};
    // Returns when the user leaves the dialog, cancels the save or has the file written. Too
    // little memory or a failed save shows a box and asks again.
    for (;;) {
        const auto choice = dialogs_->askSave(offer, this);
        if (!choice) return;
        offer.again = choice;
        // Checked before the save begins, so a size that does not fit is refused with the memory
        // it needs.
        const MemoryPlan plan = RenderSession::PlanSave(choice->request, choice->path);
        if (!plan.fits()) {
            dialogs_->showError(MemoryRefusalText(plan.need));
            continue;
        }
        // A PNG carries what the window shows, to be opened again.
        const std::vector<PngText> state{{kWindowKeyword, WindowStateText(drawn_).toStdString()}};
        const Outcome outcome = renders_.save(this, QStringLiteral("Das Bild wird gespeichert …"), choice->request,
                                              choice->path, state);
        // Must be tested before the failure box below, since stopping was the user's own choice
        // and needs no message.
        if (outcome.end == Outcome::End::Cancelled) return;
        if (outcome.done()) {
            // Remembered only after a success; the next save dialog is offered this folder.
            saveFolder_ = QFileInfo(choice->path).absolutePath();
            ShowConfirmation(this, QStringLiteral("Gespeichert: %1").arg(QFileInfo(choice->path).fileName()));
            return;
        }
        dialogs_->showError(SaveFailureText(outcome, choice->path));
    }
}

// ---- Help ----------------------------------------------------------------

void TGrafik_Test::InfoBitBtnClick(QObject*)
{
    // Goes through dialogs_, so a Dialogs given to the constructor receives the help texts as well
    // as the errors.
    dialogs_->showMessage(FirstHelpText());
}

void TGrafik_Test::Info2BitBtnClick(QObject*)
{
    dialogs_->showMessage(SecondHelpText());
}

}  // namespace quarzblume
