// SPDX-License-Identifier: GPL-3.0-or-later
// The window's places: every render records what both images show, Alt+Left
// and Alt+Right draw an earlier or later place again, and an image this
// program saved opens as the place it shows.
#include "ui/main_window.h"

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>

#include "engine/faults.h"
#include "output/recipe.h"
#include "ui/colour_box.h"
#include "ui/confirmation.h"
#include "ui/field_text.h"
#include "ui/number_text.h"
#include "ui/open_messages.h"
#include "ui/save_messages.h"

namespace quarzblume {

// ---- Recording and drawing places again ----------------------------------

void TGrafik_Test::recordPlace()
{
    // A place is what both images show: from the first time both are drawn.
    if (restoring_ || !drawn_.mandel || !drawn_.julia) return;
    // One step of exploring is one place: a Start, and the JuliaStart of its
    // centre right after it. A JuliaStart on its own, or after a step back,
    // is a place of its own, as a Start on its own is.
    const bool completesStart = drawn_.juliaLast && startJustRecorded_ && history_.showsNewest() &&
                                drawn_.cFrom == drawn_.mandel->view;
    if (completesStart) history_.completeNewest(drawn_);
    else history_.record(drawn_);
    startJustRecorded_ = !drawn_.juliaLast;
}

namespace {

// A view's four neutral texts into its edge fields, with the locale's separator.
void ShowView(QLineEdit* const (&edges)[4], const std::array<QString, 4>& view, QChar separator)
{
    for (int i = 0; i < 4; ++i) ShowFieldText(edges[i], LocalText(view[i], separator));
}

}  // namespace

void TGrafik_Test::tickKind(Funktionstyp kind)
{
    for (int i = 0; i < kKindCount; ++i)
        if (funktionBoxes_[i]) funktionBoxes_[i]->setChecked(i == kind - 1);
}

// The fields of the small image's view take texts and their values, as
// Start reads them, without a render: the large image's C is their centre.
void TGrafik_Test::takeSmallView(const std::array<QString, 4>& view)
{
    QLineEdit* const edges[] = {linksEdit, rechtsEdit, untenEdit, obenEdit};
    ShowView(edges, view, decimalSeparator_);
    readView(mandelAusschnitt_, edges, startTexts_);
}

void TGrafik_Test::drawSmallImage(const DrawnImage& image, const std::array<QString, 4>& view, bool withSettings)
{
    QLineEdit* const edges[] = {linksEdit, rechtsEdit, untenEdit, obenEdit};
    ShowView(edges, view, decimalSeparator_);
    ShowFieldText(itermaxEdit, image.limit);
    tickKind(image.kind);
    if (withSettings) farbeinstellungen_ = image.settings;
    StartClick(Start);
}

void TGrafik_Test::drawLargeImage(const DrawnImage& image, bool withSettings)
{
    QLineEdit* const edges[] = {j_linksEdit, j_rechtsEdit, j_untenEdit, j_obenEdit};
    ShowView(edges, image.view, decimalSeparator_);
    ShowFieldText(j_itermaxEdit, image.limit);
    tickKind(image.kind);
    if (withSettings) farbeinstellungen_ = image.settings;
    JuliaStartClick(JuliaStart);
}

// The threshold fields show the colour settings, and so does each colour
// box whose colour changed from before. (A box left alone keeps what it
// showed: at start-up, the contour boxes show other colours than the ones
// drawn, and a window opened from a start-up place shows them the same.)
void TGrafik_Test::showSettings(const Farbeinstellungen& before)
{
    QLineEdit* const thresholds[] = {HoehenlinienEdit, Bereich1Edit, Bereich2Edit, Bereich3Edit};
    for (int i = 0; i < 4; ++i) ShowFieldText(thresholds[i], IntToText(farbeinstellungen_.*kThresholdFields[i]));
    for (const ColourControl& c : ColourControls())
        if (c.box && farbeinstellungen_.*c.field != before.*c.field)
            (this->*c.box)->selectColour(farbeinstellungen_.*c.field);
}

// Draws both images as the place shows them, in the order they were drawn:
// the large image from the small image's view of its time, the small image
// from its own. With settings, each with the colours it was drawn with.
void TGrafik_Test::restorePlace(const Place& place, bool withSettings)
{
    restoring_ = true;
    const auto done = qScopeGuard([this] { restoring_ = false; });
    const Farbeinstellungen before = farbeinstellungen_;
    const auto large = [&] {
        if (!place.julia) return;
        if (!place.mandel || place.cFrom != place.mandel->view || !place.juliaLast) takeSmallView(place.cFrom);
        drawLargeImage(*place.julia, withSettings);
    };
    if (!place.juliaLast) large();
    if (place.mandel) drawSmallImage(*place.mandel, place.mandel->view, withSettings);
    if (place.juliaLast) large();
    if (withSettings) showSettings(before);
    drawn_ = place;
    startJustRecorded_ = false;  // a JuliaStart after a step back is a step of its own
}

void TGrafik_Test::goBack()
{
    if (const auto place = history_.back()) restorePlace(*place, false);
}

void TGrafik_Test::goForward()
{
    if (const auto place = history_.forward()) restorePlace(*place, false);
}

// ---- A film along the way -----------------------------------------------

FilmOffer TGrafik_Test::filmOffer() const
{
    FilmOffer offer{drawnJulia_, drawnMandel_, {}, {}, saveFolder_};
    const auto real = [](const QString& neutral) { return TextToReal(neutral, QLatin1Char('.')); };
    const auto view = [&](const std::array<QString, 4>& edges) {
        return Ausschnitt{real(edges[0]), real(edges[1]), real(edges[2]), real(edges[3])};
    };
    const std::deque<Place>& way = history_.places();
    for (std::size_t p = 0; p < way.size() && p <= history_.at(); ++p) {
        const Place& place = way[p];
        if (!place.mandel || !place.julia) continue;
        try {
            // C as JuliaStart takes it: the centre of the small image's
            // view, through the text of the C fields.
            const Ausschnitt from = view(place.cFrom);
            const auto through = [&](Coordinate value) { return real(RealToText(value, QLatin1Char('.'))); };
            const Coordinate cr = through((from.rechts - from.links) * 0.5L + from.links);
            const Coordinate ci = through(from.oben - (from.oben - from.unten) * 0.5L);
            offer.juliaPlaces.push_back({view(place.julia->view), cr, ci});
            offer.mandelPlaces.push_back({view(place.mandel->view)});
        } catch (const ConversionError&) {
        }
    }
    return offer;
}

void TGrafik_Test::saveFilm()
{
    if (!drawnMandel_ || !drawnJulia_) {
        dialogs_->showError(QStringLiteral("Es gibt noch keinen Weg für einen Film"));
        return;
    }
    // After a failure the dialog opens again with every choice as it was.
    FilmOffer offer = filmOffer();
    for (;;) {
        const auto choice = dialogs_->askFilm(offer, this);
        if (!choice) return;
        offer.again = choice;
        const FilmOutcome outcome = renders_.saveFilm(this, QStringLiteral("Der Film wird gespeichert …"), *choice);
        if (outcome.last.done()) saveFolder_ = FolderAfterFilm(*choice);
        const FilmEnd end = EndOfFilm(this, *choice, outcome);
        if (end.problem) dialogs_->showError(*end.problem);
        if (!end.askAgain) return;
    }
}

// ---- Opening a saved image -----------------------------------------------

// Why a place cannot be drawn in this window as it is: a text that does not
// read under the user's locale.
std::optional<QString> TGrafik_Test::placeProblem(const Place& place) const
{
    try {
        std::vector<QString> reals(place.cFrom.begin(), place.cFrom.end());
        for (const std::optional<DrawnImage>* image : {&place.mandel, &place.julia}) {
            if (!*image) continue;
            reals.insert(reals.end(), (*image)->view.begin(), (*image)->view.end());
            TextToInt((*image)->limit);
        }
        for (const QString& text : reals) TextToReal(LocalText(text, decimalSeparator_), decimalSeparator_);
    } catch (const ConversionError& error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

void TGrafik_Test::openImage()
{
    if (const auto path = dialogs_->askOpen(this, openFolder_)) openImageFile(*path);
}

void TGrafik_Test::openImageFile(const QString& path)
{
    const FileRecipe found = ReadRecipeOf(QFile::encodeName(path).toStdString());
    if (found.problem != RecipeProblem::None) {
        dialogs_->showError(OpenFailureText(found, path));
        return;
    }
    std::optional<Place> place;
    QString problem;
    if (const auto state = found.facts.text(kWindowKeyword)) {
        place = WindowStateOf(QString::fromLatin1(state->c_str()));
        if (!place) problem = OpenFailureText(RecipeProblem::Malformed, path);
        else if (const auto unreadable = placeProblem(*place)) problem = OpenUnreadableText(path, *unreadable);
    } else {
        place = rendererPlace(found.fields.picture(), problem);
    }
    if (!problem.isEmpty()) {
        dialogs_->showError(problem);
        return;
    }
    openFolder_ = QFileInfo(path).absolutePath();
    restorePlace(*place, true);
    history_.record(drawn_);
}

namespace {

// The neutral text of value, when the fields can hold it exactly: a text of
// at most 15 significant digits that reads back as the very same value.
std::optional<QString> ExactFieldText(Coordinate value)
{
    const QString text = RealToText(value, QLatin1Char('.'));
    try {
        if (TextToReal(text, QLatin1Char('.')) == value) return text;
    } catch (const ConversionError&) {
    }
    return std::nullopt;
}

// A 4:3 view for the small image whose centre, as the large image's render
// takes it (through the text of the C fields), is exactly C: the largest of
// views of a power of ten, then of two, across.
std::optional<std::array<QString, 4>> ViewCentredOn(Coordinate cr, Coordinate ci)
{
    const auto centred = [&](Coordinate half) -> std::optional<std::array<QString, 4>> {
        const auto l = ExactFieldText(cr - half), r = ExactFieldText(cr + half);
        const auto u = ExactFieldText(ci - half * 0.75L), o = ExactFieldText(ci + half * 0.75L);
        if (!l || !r || !u || !o) return std::nullopt;
        const Coordinate links = TextToReal(*l, QLatin1Char('.')), rechts = TextToReal(*r, QLatin1Char('.'));
        const Coordinate unten = TextToReal(*u, QLatin1Char('.')), oben = TextToReal(*o, QLatin1Char('.'));
        const auto through = [](Coordinate centre) { return TextToReal(RealToText(centre, QLatin1Char('.')), QLatin1Char('.')); };
        if (through((rechts - links) * 0.5L + links) != cr || through(oben - (oben - unten) * 0.5L) != ci)
            return std::nullopt;
        return std::array<QString, 4>{*l, *r, *u, *o};
    };
    try {
        for (Coordinate half = 2; half >= 1e-15L; half /= 10)
            if (const auto view = centred(half)) return view;
        for (Coordinate half = 2; half >= 0x1p-60L; half /= 2)
            if (const auto view = centred(half)) return view;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

// The place that shows a renderer's image in the window: its plane's image
// with the fields that make it (for the dynamic plane, a small image whose
// centre is its C), the other image as it is. Nothing, with the problem,
// when the fields cannot hold its numbers exactly.
std::optional<Place> TGrafik_Test::rendererPlace(const Picture& picture, QString& problem) const
{
    DrawnImage image{{}, IntToText(picture.limit), picture.kind, picture.settings};
    const Coordinate edges[] = {picture.view.links, picture.view.rechts, picture.view.unten, picture.view.oben};
    for (int i = 0; i < 4; ++i) {
        const auto text = ExactFieldText(edges[i]);
        if (!text) {
            problem = OpenInexactText(OpenInexact::View);
            return std::nullopt;
        }
        image.view[i] = *text;
    }
    Place place = drawn_;
    if (!picture.plane.julia) {
        place.mandel = image;
        place.juliaLast = false;
        return place;
    }
    if (!ExactFieldText(picture.plane.cr) || !ExactFieldText(picture.plane.ci)) {
        problem = OpenInexactText(OpenInexact::C);
        return std::nullopt;
    }
    const auto view = ViewCentredOn(picture.plane.cr, picture.plane.ci);
    if (!view) {
        problem = OpenInexactText(OpenInexact::Centre);
        return std::nullopt;
    }
    place.julia = image;
    place.mandel = DrawnImage{*view, place.mandel ? place.mandel->limit : IntToText(itermax_), picture.kind,
                              picture.settings};
    place.cFrom = *view;
    place.juliaLast = true;
    return place;
}

// ---- Drops and the mouse's back and forward buttons ----------------------

namespace {

// The one local PNG file a drag carries, or nothing.
std::optional<QString> DroppedPng(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return std::nullopt;
    const QString path = data->urls().front().toLocalFile();
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) return std::nullopt;
    return path;
}

}  // namespace

void TGrafik_Test::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedPng(event->mimeData())) event->acceptProposedAction();
}

void TGrafik_Test::dropEvent(QDropEvent* event)
{
    if (const auto path = DroppedPng(event->mimeData())) {
        event->acceptProposedAction();
        dispatch([&] { openImageFile(*path); });
    }
}

void TGrafik_Test::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) dispatch([this] { goBack(); });
    else if (event->button() == Qt::ForwardButton) dispatch([this] { goForward(); });
    else QWidget::mousePressEvent(event);
}

// Over any control: a PNG dropped opens (never into a field as text), and
// the mouse's back and forward buttons go back and forth.
bool TGrafik_Test::handlePlaceEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!DroppedPng(drop->mimeData())) return false;
        if (event->type() == QEvent::Drop) dropEvent(drop);
        else drop->acceptProposedAction();
        return true;
    }
    // A second press soon after the first, at its spot, comes as a double
    // click instead: it steps once more all the same.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::BackButton && button != Qt::ForwardButton) return false;
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    }
    default:
        return false;
    }
}

}  // namespace quarzblume
