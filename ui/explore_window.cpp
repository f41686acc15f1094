// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/explore_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/start_up.h"
#include "output/recipe.h"
#include "ui/colour_list.h"
#include "ui/confirmation.h"
#include "ui/explore_canvas.h"
#include "ui/explore_limit.h"
#include "ui/explore_renderer.h"
#include "ui/explore_view.h"
#include "ui/film_dialog.h"
#include "ui/number_text.h"
#include "ui/open_messages.h"
#include "ui/render_session.h"
#include "ui/save_dialog.h"
#include "ui/save_messages.h"

namespace quarzblume {

namespace {

// Runs a window for wandering through the parameter plane and Julia sets: navigation builds an
// ExplorePlace and passes it to showPlace, which keeps the way back and asks a renderer for the
// image under a new generation number. The answer arrives by signal in takeImage, which drops
// answers of earlier generations. A place lies either on the 80-bit road or, where that is too
// coarse, on the deep road with its edges as texts; moved chooses between them. Saving, copying,
// filming and handing over start from the place shown. A second renderer with its own counter
// draws the small Julia set under the pointer.
constexpr const char* kMenus[] = {"&Datei", "&Ansicht", "&Gehe"};

// One notch of the wheel (an angle of 120) zooms by the fourth root of 2;
// + and - by 2; the arrows move by an eighth of the view.
constexpr long double kWheelNotch = 120.0L;
constexpr long double kNotchesPerDoubling = 4.0L;
constexpr long double kKeyZoom = 2.0L;
constexpr long double kArrowShare = 1.0L / 8.0L;

// The side panel's Julia set, in device pixels.
constexpr int kJuliaWidth = 240;
constexpr int kJuliaHeight = 180;

// The way back keeps at least this many places; the oldest go first.
constexpr std::size_t kMostPlaces = 4096;

// Menu texts carry an & before the access letter, which button texts and tooltips must not show:
// "Bild ö&ffnen …" becomes "Bild öffnen …". Each & goes, so a text cannot keep a literal one.
QString WithoutMnemonic(const char* text)
{
    return QString::fromUtf8(text).remove(QLatin1Char('&'));
}

// Whether two looks draw the same colours of the same kind (the limit
// aside, whose image is still a fair preview).
bool SameColours(const ExploreLook& a, const ExploreLook& b)
{
    if (a.kind != b.kind) return false;
    // The fields are walked through the tables of member pointers. A threshold or colour missing
    // from the tables would not count as a difference here, and the old image would stay as a
    // preview in the wrong colours.
    for (std::int32_t Farbeinstellungen::*threshold : kThresholdFields)
        if (a.settings.*threshold != b.settings.*threshold) return false;
    for (TColor Farbeinstellungen::*colour : kColourFields)
        if (a.settings.*colour != b.settings.*colour) return false;
    return true;
}

// Absolute, because rechts may lie left of links in a mirrored view, while limitOf divides by this
// width and needs a positive ratio.
long double WidthOf(const Ausschnitt& view)
{
    return std::fabs(view.rechts - view.links);
}

// Applied where settings enter the window (at construction and when a recipe is opened), so that
// SameColours compares, and the renderers draw, colours already resolved against the palette.
Farbeinstellungen PlainColours(const Farbeinstellungen& settings, const QPalette& palette)
{
    const SystemPalette desktop = DesktopPalette(palette);
    Farbeinstellungen plain = settings;
    for (TColor Farbeinstellungen::*colour : kColourFields) plain.*colour = ResolveColour(settings.*colour, desktop);
    return plain;
}

}  // namespace

ExploreStart StartUpExploration()
{
    return {Grad2, kParameterPlaneStartUp.view, kParameterPlaneStartUp.limit, kDynamicPlaneStartUp.limit, {}};
}

// One row feeds a menu entry, a toolbar button and a shortcut alike, and the order of the rows is
// their order on screen. The number after the key is an index into kMenus and is used unchecked,
// so it must stay below the number of menus. The table is static because the returned span only
// points to it.
std::span<const ExploreWindow::Action> ExploreWindow::Actions()
{
    static const Action actions[] = {
        {"Bild ö&ffnen …", "Strg+O", QKeySequence(Qt::CTRL | Qt::Key_O), 0, &ExploreWindow::openImage},
        {"Bild &speichern …", "Strg+S", QKeySequence(Qt::CTRL | Qt::Key_S), 0, &ExploreWindow::saveImage},
        {"Fil&m speichern …", "Strg+Umschalt+S", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), 0,
         &ExploreWindow::saveFilm},
        {"Befehl &kopieren", "Strg+Umschalt+C", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), 0,
         &ExploreWindow::copyCommand},
        {"Fenster schl&ießen", "Strg+W", QKeySequence(Qt::CTRL | Qt::Key_W), 0, &ExploreWindow::closeWindow},
        {"Hinein&zoomen", "+", QKeySequence(Qt::Key_Plus), 1, &ExploreWindow::zoomIn},
        {"Hera&uszoomen", "-", QKeySequence(Qt::Key_Minus), 1, &ExploreWindow::zoomOut},
        {"Nach &links", "Links", QKeySequence(Qt::Key_Left), 1, &ExploreWindow::moveLeft},
        {"Nach &rechts", "Rechts", QKeySequence(Qt::Key_Right), 1, &ExploreWindow::moveRight},
        {"Nach &oben", "Hoch", QKeySequence(Qt::Key_Up), 1, &ExploreWindow::moveUp},
        {"Nach u&nten", "Runter", QKeySequence(Qt::Key_Down), 1, &ExploreWindow::moveDown},
        {"&Anfangsansicht", "Pos1", QKeySequence(Qt::Key_Home), 1, &ExploreWindow::goHome},
        {"&Grenze mit der Tiefe", "Strg+G", QKeySequence(Qt::CTRL | Qt::Key_G), 1,
         &ExploreWindow::switchAutomaticLimit, true},
        {"&Zurück", "Alt+Links", QKeySequence(Qt::ALT | Qt::Key_Left), 2, &ExploreWindow::goBack},
        {"&Vor", "Alt+Rechts", QKeySequence(Qt::ALT | Qt::Key_Right), 2, &ExploreWindow::goForward},
        {"Ins &Hauptfenster", "Strg+Umschalt+H", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H), 2,
         &ExploreWindow::handToMainWindow},
    };
    return actions;
}

ExploreWindow::ExploreWindow(const ExploreStart& start, QWidget* parent) : QMainWindow(parent), start_(start)
{
    setObjectName(QStringLiteral("ExploreWindow"));
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Entdecken – Quarzblume"));
    setAccessibleName(QStringLiteral("Entdecken"));
    // Resolved before the look is built below, since the first place and those derived from it
    // copy their colours from start_.settings.
    start_.settings = PlainColours(start.settings, palette());
    setAcceptDrops(true);

    // Each renderer has its own generation counter, so moving the pointer, which requests small
    // Julia sets, does not make the answer for the large image look outdated.
    renderer_ = new ExploreRenderer(this);
    juliaRenderer_ = new ExploreRenderer(this);
    connect(renderer_, &ExploreRenderer::rendered, this, &ExploreWindow::takeImage);
    connect(juliaRenderer_, &ExploreRenderer::rendered, this, &ExploreWindow::takeJuliaImage);

    auto* centre = new QWidget(this);
    auto* row = new QHBoxLayout(centre);
    canvas_ = new ExploreCanvas(centre);
    row->addWidget(canvas_, 1);
    row->addWidget(buildJuliaPanel());
    setCentralWidget(centre);
    depth_ = new QLabel(this);
    depth_->setObjectName(QStringLiteral("ExploreDepth"));
    depth_->setAccessibleName(QStringLiteral("Tiefe"));
    // Permanent, so that a passing message such as the one from refuseDepth does not cover the
    // depth.
    statusBar()->addPermanentWidget(depth_, 1);
    buildActions();
    connectCanvas();

    // Each limit is stored with the width of the view it was set for; limitOf later raises it by
    // the ratio of that width to the width shown.
    const ExploreLook look{start_.kind, start_.settings, {start_.limit, WidthOf(start_.view)},
                           {start_.juliaLimit, WidthOf(kDynamicPlaneStartUp.view)}};
    // The layout has not run yet, so the size hint stands in for the image size and nothing is
    // requested from the renderer. The first showEvent puts in the real size and records the first
    // place.
    place_ = {Plane::Parameter(), start_.view, canvas_->sizeHint().width(), canvas_->sizeHint().height(), {}, look, {}};
    canvas_->setView(place_.view);
    showDepth();
    canvas_->setFocus(Qt::OtherFocusReason);
}

ExploreWindow::~ExploreWindow() = default;

void ExploreWindow::buildActions()
{
    QMenu* menus[std::size(kMenus)];
    for (std::size_t i = 0; i < std::size(kMenus); ++i) menus[i] = menuBar()->addMenu(QString::fromUtf8(kMenus[i]));
    QToolBar* tools = addToolBar(QStringLiteral("Werkzeuge"));
    tools->setObjectName(QStringLiteral("ExploreTools"));
    tools->setAccessibleName(QStringLiteral("Werkzeugleiste"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->setMovable(false);
    for (const Action& row : Actions()) {
        auto* action = new QAction(QString::fromUtf8(row.text), this);
        action->setShortcut(row.key);
        action->setShortcutContext(Qt::WindowShortcut);
        const QString named = QStringLiteral("%1 (%2)").arg(WithoutMnemonic(row.text), QString::fromUtf8(row.keyName));
        action->setIconText(named);
        action->setToolTip(named);
        // automaticLimitAction_ holds a single action, and the check mark starts from
        // automaticLimit_. A second checkable row would take over that pointer and needs its own
        // state here.
        if (row.checkable) {
            action->setCheckable(true);
            action->setChecked(automaticLimit_);
            automaticLimitAction_ = action;
        }
        // The handler is captured by value as a member pointer and called on this window; the
        // checked flag that triggered carries is ignored, so a checkable action's handler flips
        // its state itself.
        connect(action, &QAction::triggered, this, [this, handler = row.handler] { (this->*handler)(); });
        menus[row.menu]->addAction(action);
        tools->addAction(action);
    }
}

// Creates julia_ and juliaC_, which followPointer and takeJuliaImage fill later; the constructor
// therefore calls it before any signal of the canvas is connected.
QWidget* ExploreWindow::buildJuliaPanel()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    auto* title = new QLabel(QStringLiteral("Julia-Menge unter dem Mauszeiger"), panel);
    julia_ = new QLabel(panel);
    julia_->setObjectName(QStringLiteral("ExploreJulia"));
    julia_->setAccessibleName(QStringLiteral("Julia-Menge des Punktes unter dem Mauszeiger"));
    julia_->setFixedSize(kJuliaWidth, kJuliaHeight);
    // An image of another size than the label, for example on a screen with more than one device
    // pixel per unit, is stretched to fill it.
    julia_->setScaledContents(true);
    juliaC_ = new QLabel(panel);
    juliaC_->setObjectName(QStringLiteral("ExploreJuliaC"));
    juliaC_->setAccessibleName(QStringLiteral("C der Julia-Menge"));
    juliaC_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* hint = new QLabel(QStringLiteral("Mittlere Maustaste (oder Strg und Klick):\ndiese Julia-Menge groß zeigen"),
                            panel);
    column->addWidget(title);
    column->addWidget(julia_);
    column->addWidget(juliaC_);
    column->addWidget(hint);
    column->addStretch(1);
    return panel;
}

void ExploreWindow::connectCanvas()
{
    // The angle becomes a power of two, so notches multiply: 120 gives 2^(1/4), about 1.19, four
    // of them or a single 480 give exactly 2, and -120 gives about 0.84, which zooms out by the
    // same step.
    connect(canvas_, &ExploreCanvas::wheeled, this, [this](int px, int py, int angle) {
        zoomAtPixel(px, py, std::exp2(angle / kWheelNotch / kNotchesPerDoubling));
    });
    // A drag moves from where it began, so that its end is exactly its
    // pixels away, however many moves came between.
    const auto dragged = [this](const ExplorePlace& from, int right, int down) {
        // The size comes from the place where the drag began, not from place_, since the pixel
        // distances are to be measured against that view.
        const int w = from.width, h = from.height;
        return moved(
            from, [=](const Ausschnitt& v) { return DraggedBy(v, w, h, right, down); },
            [=](const DeepEdges& v) { return DeepDraggedBy(v, w, h, right, down); });
    };
    connect(canvas_, &ExploreCanvas::dragMoved, this, [this, dragged](int right, int down) {
        // A width of 0 marks that no drag is under way, so the first move remembers the place and
        // later ones leave it alone. Moves of 5 and then 8 pixels end 8 pixels from the start, not
        // 13.
        if (!dragFrom_.width) dragFrom_ = place_;
        // Not recorded: places passed during the drag would otherwise fill the way back, one step
        // for each move of the mouse.
        if (const auto to = dragged(dragFrom_, right, down)) showPlace(*to, false);
    });
    connect(canvas_, &ExploreCanvas::dragEnded, this, [this, dragged](int right, int down) {
        // A drag can end without a move having been reported; the place shown is then its
        // beginning.
        const ExplorePlace from = dragFrom_.width ? dragFrom_ : place_;
        // Cleared before the early return below, or the next drag would start from this one's
        // place. The copy in from is what the final move uses.
        dragFrom_ = {};
        if (right == 0 && down == 0) return;
        if (const auto to = dragged(from, right, down)) showPlace(*to);
    });
    connect(canvas_, &ExploreCanvas::rectangleChosen, this, [this](int x0, int y0, int x1, int y1) {
        const int w = place_.width, h = place_.height;
        const auto chosen = moved(
            place_, [=](const Ausschnitt& v) { return RectangleView(v, w, h, x0, y0, x1, y1); },
            [=](const DeepEdges& v) { return DeepRectangleView(v, w, h, x0, y0, x1, y1); });
        if (chosen) showPlace(*chosen);
    });
    connect(canvas_, &ExploreCanvas::pointPicked, this, &ExploreWindow::openJulia);
    connect(canvas_, &ExploreCanvas::pointerMoved, this, &ExploreWindow::followPointer);
    connect(canvas_, &ExploreCanvas::backPressed, this, &ExploreWindow::goBack);
    connect(canvas_, &ExploreCanvas::forwardPressed, this, &ExploreWindow::goForward);
    connect(canvas_, &ExploreCanvas::resized, this, &ExploreWindow::canvasResized);
}

void ExploreWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again whenever the window is hidden and shown; a later one must not throw
    // the user back to the start view.
    if (placed_) return;
    // The first place: the start view, fitted to the image as laid out.
    placed_ = true;
    ExplorePlace first = place_;
    first.width = canvas_->pixelWidth();
    first.height = canvas_->pixelHeight();
    first.view = FittedView(start_.view, first.width, first.height);
    // Recorded, so the way back begins with this place and at_ points at a real entry from here
    // on.
    showPlace(first);
    // The side panel starts with the Julia set of the centre.
    followPointer(first.width / 2, first.height / 2);
}

void ExploreWindow::canvasResized()
{
    if (!placed_) return;
    const ExplorePlace resized = sized(place_);
    if (resized.width == place_.width && resized.height == place_.height) return;
    // The same place, showing more or less of the plane: no new step.
    showPlace(resized, false);
    // The entry of the place shown takes the new size at once. The other entries keep the size of
    // their time and are fitted by sized when goBack or goForward reaches them.
    if (at_ < history_.size()) history_[at_] = resized;
}

// Brings a place to the canvas size of now. It keeps the place's road, deep or 80-bit, and does
// not test whether 80 bits still suffice; shownRequest takes account of that.
ExplorePlace ExploreWindow::sized(const ExplorePlace& place) const
{
    ExplorePlace resized = place;
    resized.width = canvas_->pixelWidth();
    resized.height = canvas_->pixelHeight();
    // An unchanged size returns the place untouched, so its edges are not recomputed and lose no
    // digits.
    if (resized.width == place.width && resized.height == place.height) return resized;
    if (place.deep) {
        resized.deep = DeepResizedView(*place.deep, place.width, place.height, resized.width, resized.height);
        // view always accompanies deep as its rounded copy, so code that needs just an approximate
        // view can read it on either road.
        resized.view = RoundedView(*resized.deep);
    } else {
        resized.view = ResizedView(place.view, place.width, place.height, resized.width, resized.height);
    }
    return resized;
}

std::optional<ExplorePlace> ExploreWindow::moved(const ExplorePlace& from,
                                                 const std::function<Ausschnitt(const Ausschnitt&)>& move,
                                                 const std::function<DeepEdges(const DeepEdges&)>& deepMove) const
{
    // The cheap road first: an 80-bit place stays there if the moved view still fits the
    // precision. If not, that result is discarded and the move is made again from the exact texts
    // of the starting edges, so no rounding of the first attempt enters the deep view.
    if (!from.deep) {
        ExplorePlace to = from;
        to.view = move(from.view);
        if (EightyBitsSuffice(to.view, to.width, to.height)) return to;
    }
    // Beyond 80 bits: the move again, on the deep road's texts.
    const DeepEdges edges = deepMove(from.deep ? *from.deep : ExactEdges(from.view));
    // The copy brings along the old deep edges, which are dropped before the tests so that a
    // return to the 80-bit road does not carry them.
    ExplorePlace to = from;
    to.view = RoundedView(edges);
    to.deep.reset();
    if (EightyBitsSuffice(edges, to.width, to.height) && EightyBitsSuffice(to.view, to.width, to.height))
        return to;  // back on the 80-bit road
    // Set before the test, because deepPictureOf reads the edges from the place. An empty result
    // means the deep road cannot draw it; callers then leave the place shown as it is.
    to.deep = edges;
    if (DeepRefusal(deepPictureOf(to))) return std::nullopt;
    return to;
}

void ExploreWindow::refuseDepth()
{
    statusBar()->showMessage(QStringLiteral("Tiefer reicht die Rechnung hier nicht."), kConfirmationMs);
}

// The answer is an 80-bit point on both roads; on the deep one the point is computed from the
// texts first and rounded only at the end.
PixelPoint ExploreWindow::pointAt(int px, int py) const
{
    if (!place_.deep) return PointAtPixel(place_.view, place_.width, place_.height, px, py);
    const DeepPoint point = DeepPointAtPixel(*place_.deep, place_.width, place_.height, px, py);
    return {RoundedNumber(point.x), RoundedNumber(point.y)};
}

DeepTexts ExploreWindow::textsOf(const ExplorePlace& place) const
{
    const DeepEdges edges = place.deep ? *place.deep : ExactEdges(place.view);
    // The texts of C from an opened recipe go before plane.cr and plane.ci, which hold merely the
    // 80-bit values of it.
    if (place.deepC) return {edges.links, edges.rechts, edges.unten, edges.oben, place.deepC->x, place.deepC->y};
    return {edges.links, edges.rechts, edges.unten, edges.oben, ExactText(place.plane.cr), ExactText(place.plane.ci)};
}

// The same picture the output road makes of the texts, so that a saved
// image is the one shown.
DeepPicture ExploreWindow::deepPictureOf(const ExplorePlace& place) const
{
    return DeepPictureOf(pictureOf(place), textsOf(place));
}

DeepPicture ExploreWindow::deepPicture() const
{
    return deepPictureOf(place_);
}

Picture ExploreWindow::pictureOf(const ExplorePlace& place) const
{
    Picture picture;
    picture.plane = place.plane;
    picture.kind = place.look.kind;
    picture.view = place.view;
    // The limit in use, with the rise by depth already applied, so that what is drawn, saved,
    // copied or handed over carries a plain number.
    picture.limit = limitOf(place);
    picture.width = place.width;
    picture.height = place.height;
    picture.settings = place.look.settings;
    return picture;
}

Picture ExploreWindow::picture() const
{
    return pictureOf(place_);
}

// The last exact image. showPlace does not clear it, so while finished_ is false it may still
// belong to a place shown earlier.
const QImage& ExploreWindow::image() const
{
    return image_;
}

// With record set, place must not refer to an element of history_: growing or erasing there can
// move the elements, and place is still read afterwards to choose the road.
void ExploreWindow::showPlace(const ExplorePlace& place, bool record)
{
    // Compared before place_ is overwritten in the next step; afterwards there would be nothing
    // left to compare with.
    const bool otherPlane = place.plane.julia != place_.plane.julia || place.plane.cr != place_.plane.cr ||
                            place.plane.ci != place_.plane.ci || !SameColours(place.look, place_.look);
    place_ = place;
    // With five places and at_ at 2, the first three stay, the new one becomes index 3 and at_
    // follows it.
    if (record) {
        if (!history_.empty()) history_.resize(at_ + 1);  // the places ahead go, as a browser drops them
        history_.push_back(place);
        // Erasing shifts the indices down by one, so at_ is taken from the size afterwards: a full
        // way ends at 4095, not 4096.
        if (history_.size() > kMostPlaces) history_.erase(history_.begin());
        at_ = history_.size() - 1;
    }
    // The image of another plane is no preview of this one.
    if (otherPlane) canvasImage_ = QImage();
    // Puts the old image where it lies in the new view straight away, so the canvas has something
    // to show until the renderer answers.
    placeCanvasImage();
    finished_ = false;
    // The raised counter makes answers still on their way for earlier places worthless; takeImage
    // recognises them by their number.
    if (place.deep) renderer_->request(deepPicture(), ++generation_);
    else renderer_->request(picture(), ++generation_);
    showDepth();
}

void ExploreWindow::placeCanvasImage()
{
    // Both the place shown and the place of the image must be on the 80-bit road for this. After
    // zooming out of the depth the place shown may be shallow while the image is still deep.
    if (!place_.deep && !canvasPlace_.deep) {
        canvas_->setView(place_.view);
        canvas_->setImage(canvasImage_, canvasPlace_.view);
        return;
    }
    // Deep views as their differences from the centre of the place shown,
    // which keep their digits where the edges' 80-bit values do not.
    const auto edges = [](const ExplorePlace& place) { return place.deep ? *place.deep : ExactEdges(place.view); };
    const DeepPoint origin = DeepCentre(edges(place_));
    canvas_->setView(LocalView(edges(place_), origin));
    // Image and view must be measured from the same origin, or the old image would be drawn
    // shifted against the view.
    canvas_->setImage(canvasImage_, LocalView(edges(canvasPlace_), origin));
}

void ExploreWindow::takeImage(std::uint64_t generation, const QImage& image, bool exact)
{
    if (generation != generation_) return;  // a place shown before
    canvasImage_ = image;
    // The matching generation proves that place_ is the place this image was requested for, so its
    // view can be noted as the image's own.
    canvasPlace_ = place_;
    placeCanvasImage();
    // An inexact image is a preview: it goes on the canvas, but image_ and finished_ wait for the
    // exact one.
    if (!exact) return;
    image_ = image;
    finished_ = true;
#ifdef __GLIBC__
    // The images of a storm of requests, freed on the worker's threads, are
    // given back once the one that stays has come: the explorer's memory
    // stays what one place needs, however long it is used.
    malloc_trim(0);
#endif
    // Sent last, so that a receiver already finds the new image and finished_ set.
    emit imageFinished();
}

// The point under the pixel stays where it is while the view shrinks around it; a factor above 1
// zooms in, below 1 out. If the depth is refused, the place stays and the status bar says so.
void ExploreWindow::zoomAtPixel(int px, int py, long double factor, bool record)
{
    const int w = place_.width, h = place_.height;
    const auto zoomed = moved(
        place_, [=](const Ausschnitt& v) { return ZoomedAtPixel(v, w, h, px, py, factor); },
        [=, this](const DeepEdges& v) {
            // The place is already deep, so its own edges give the fixed point; the detour over
            // the 80-bit point is needed just when changing roads.
            if (place_.deep) return DeepZoomedAtPixel(v, w, h, px, py, factor);
            // Leaving the 80-bit road, the point under the pointer is the
            // one the 80-bit image drew there.
            const PixelPoint fixed = PointAtPixel(place_.view, w, h, px, py);
            return DeepZoomedAbout(v, w, h, px, py, factor, {ExactText(fixed.x), ExactText(fixed.y)});
        });
    if (!zoomed) return refuseDepth();
    showPlace(*zoomed, record);
}

void ExploreWindow::moveByShare(long double right, long double up)
{
    const auto to = moved(
        place_,
        [=](const Ausschnitt& v) {
            // Both edges of a direction get the same amount, so the size stays. With edges -2 and
            // 2 and a share of 1/8, across is 0.5 and the view becomes -1.5 to 2.5. The value
            // called down is added to unten and oben, so a positive share moves towards oben.
            const long double across = (v.rechts - v.links) * right;
            const long double down = (v.oben - v.unten) * up;
            return Ausschnitt{v.links + across, v.rechts + across, v.unten + down, v.oben + down};
        },
        [=](const DeepEdges& v) { return DeepMovedByShare(v, right, up); });
    if (to) showPlace(*to);
}

void ExploreWindow::zoomIn()
{
    zoomAtPixel(place_.width / 2, place_.height / 2, kKeyZoom);
}

void ExploreWindow::zoomOut()
{
    zoomAtPixel(place_.width / 2, place_.height / 2, 1.0L / kKeyZoom);
}

void ExploreWindow::moveLeft()
{
    moveByShare(-kArrowShare, 0.0L);
}

void ExploreWindow::moveRight()
{
    moveByShare(kArrowShare, 0.0L);
}

void ExploreWindow::moveUp()
{
    moveByShare(0.0L, kArrowShare);
}

void ExploreWindow::moveDown()
{
    moveByShare(0.0L, -kArrowShare);
}

// Always the parameter plane and its start-up view, even from a Julia set or when the window was
// opened on another view. Kind, colours and limits of the place shown are kept.
ExplorePlace ExploreWindow::homePlace() const
{
    ExplorePlace home{Plane::Parameter(), {}, canvas_->pixelWidth(), canvas_->pixelHeight(), {}, place_.look, {}};
    home.view = FittedView(kParameterPlaneStartUp.view, home.width, home.height);
    return home;
}

void ExploreWindow::goHome()
{
    // Recorded like any other step, so going back leads to the place that was left.
    showPlace(homePlace());
}

void ExploreWindow::goBack()
{
    // at_ is unsigned and would wrap around below 0, so the test comes before the decrement.
    if (at_ == 0 || history_.empty()) return;
    // Not recorded: recording would cut off the places ahead, and goForward would have nowhere to
    // go. sized returns a copy, so the entry itself keeps its old size.
    showPlace(sized(history_[--at_]), false);
}

void ExploreWindow::goForward()
{
    // Written with at_ + 1 instead of size() - 1, which would wrap around for an empty way.
    if (at_ + 1 >= history_.size()) return;
    showPlace(sized(history_[++at_]), false);
}

void ExploreWindow::closeWindow()
{
    close();
}

void ExploreWindow::openJulia(int px, int py)
{
    if (place_.plane.julia) return;  // the dynamic plane has no C to pick
    const PixelPoint c = pointAt(px, py);
    // The look comes along, so the Julia set has the same kind and colours, and limitOf takes its
    // limit from juliaLimit because the plane is now dynamic. C is the 80-bit point, even when
    // picked in a deep view.
    ExplorePlace julia{Plane::Dynamic(c.x, c.y), {}, place_.width, place_.height, {}, place_.look, {}};
    julia.view = FittedView(kDynamicPlaneStartUp.view, julia.width, julia.height);
    showPlace(julia);
}

void ExploreWindow::followPointer(int px, int py)
{
    // Outside the image, or over a Julia set, the panel simply keeps its last picture.
    if (place_.plane.julia || px < 0 || py < 0 || px >= place_.width || py >= place_.height) return;
    const PixelPoint c = pointAt(px, py);
    // The small image shows the start view of the dynamic plane, so it uses the limit as set,
    // without the rise that limitOf applies for depth.
    juliaPicture_ = {Plane::Dynamic(c.x, c.y), place_.look.kind, kDynamicPlaneStartUp.view,
                     place_.look.juliaLimit.limit, kJuliaWidth, kJuliaHeight, place_.look.settings};
    juliaFinished_ = false;
    juliaRenderer_->request(juliaPicture_, ++juliaGeneration_);
    const QLocale german(QLocale::German);
    // The sign is written on its own and the number after it without one: an imaginary part of
    // -0.75 reads "− 0,75 i". Eight digits are for reading; the picture uses the full value.
    juliaC_->setText(QStringLiteral("C = %1 %2 %3 i")
                         .arg(german.toString(double(c.x), 'g', 8), c.y < 0 ? QStringLiteral("−") : QStringLiteral("+"),
                              german.toString(std::abs(double(c.y)), 'g', 8)));
}

void ExploreWindow::takeJuliaImage(std::uint64_t generation, const QImage& image, bool exact)
{
    if (generation != juliaGeneration_) return;
    // Previews appear in the panel at once, while juliaImage_ and juliaFinished_ change only with
    // the exact image.
    julia_->setPixmap(QPixmap::fromImage(image));
    if (!exact) return;
    juliaImage_ = image;
    juliaFinished_ = true;
    emit juliaImageFinished();
}

void ExploreWindow::showDepth()
{
    const QLocale german(QLocale::German);
    // The start view of the same plane counts as magnification 1, so the figure starts anew when a
    // Julia set is opened.
    const Ausschnitt& startView = place_.plane.julia ? kDynamicPlaneStartUp.view : kParameterPlaneStartUp.view;
    // On the deep road the width comes from the texts: the rounded edges can lie so close together
    // that their difference has no digits left. A view a thousandth as wide as the start view
    // gives 1000.
    const long double magnification =
        place_.deep ? std::fabs((startView.rechts - startView.links) / DeepWidth(*place_.deep))
                    : Magnification(place_.view, startView);
    const int digits = place_.deep ? DeepDigitsNeeded(*place_.deep, place_.width, place_.height)
                                   : DigitsNeeded(place_.view, place_.width, place_.height);
    QString text = QStringLiteral("Vergrößerung: %1-fach · Stellen nötig: %2 · %3 · Grenze: %4%5")
                       .arg(german.toString(double(magnification), 'g', 4))
                       .arg(digits)
                       .arg(place_.deep ? QStringLiteral("tiefe Rechnung") : QStringLiteral("80-Bit-Rechnung"))
                       .arg(german.toString(limitOf(place_)))
                       .arg(automaticLimit_ ? QStringLiteral(" (mit der Tiefe)") : QString());
    if (place_.plane.julia)
        text += QStringLiteral(" · Julia-Menge von C = %1 %2 %3 i")
                    .arg(german.toString(double(place_.plane.cr), 'g', 8),
                         place_.plane.ci < 0 ? QStringLiteral("−") : QStringLiteral("+"),
                         german.toString(std::abs(double(place_.plane.ci)), 'g', 8));
    depth_->setText(text);
}

namespace {

// The value as the main window's fields hold it (15 significant digits),
// where that moves it by at most a thousandth of a pixel: the same image.
std::optional<Coordinate> HeldByAField(Coordinate value, Coordinate spacing)
{
    try {
        const Coordinate held = TextToReal(RealToText(value, QLatin1Char('.')), QLatin1Char('.'));
        // With pixels 0.004 apart the held value may differ by up to 0.000004. Text that cannot be
        // converted ends like a value that is too far off, in an empty result.
        if (fabsl(held - value) <= fabsl(spacing) / 1000) return held;
    } catch (const ConversionError&) {
    }
    return std::nullopt;
}

}  // namespace

// A callback in warn takes the place of the modal box, so the caller can receive the text without
// a dialog blocking the window.
void ExploreWindow::warning(const QString& title, const QString& text)
{
    if (warn) warn(title, text);
    else QMessageBox::warning(this, title, text);
}

void ExploreWindow::handToMainWindow()
{
    if (!handBack) return;
    Picture held = picture();
    // The distance between neighbouring pixels is the measure for what HeldByAField may change; it
    // may be negative in a mirrored view, which that function allows for.
    const Coordinate dx = (held.view.rechts - held.view.links) / held.width;
    const Coordinate dy = (held.view.oben - held.view.unten) / held.height;
    const auto l = HeldByAField(held.view.links, dx), r = HeldByAField(held.view.rechts, dx);
    const auto u = HeldByAField(held.view.unten, dy), o = HeldByAField(held.view.oben, dy);
    // A single edge that the fields cannot hold is enough to refuse, since the main window would
    // then draw another image than this one. Deep places are refused outright, as held.view is
    // merely their rounded copy.
    if (place_.deep || !l || !r || !u || !o) {
        warning(QStringLiteral("Ins Hauptfenster"), OpenInexactText(OpenInexact::View));
        return;
    }
    held.view = {*l, *r, *u, *o};
    if (held.plane.julia) {
        // C has no pixels of its own, so the finer of the two spacings sets how far it may move.
        const auto cr = HeldByAField(held.plane.cr, std::min(fabsl(dx), fabsl(dy)));
        const auto ci = HeldByAField(held.plane.ci, std::min(fabsl(dx), fabsl(dy)));
        if (!cr || !ci) {
            warning(QStringLiteral("Ins Hauptfenster"), OpenInexactText(OpenInexact::C));
            return;
        }
        held.plane = Plane::Dynamic(*cr, *ci);
    }
    handBack(held);
}

RenderRequest ExploreWindow::shownRequest() const
{
    RenderRequest request;
    static_cast<Picture&>(request) = picture();
    // The road the image took, and in the recipe by hand wherever the
    // renderer's rule alone would take the other for its texts.
    if (place_.deep) {
        // The texts alone would let the renderer choose a road by its own rule. Where that rule
        // finds 80 bits enough although this place was drawn deep, the deep road is named
        // explicitly.
        request.deep = textsOf(place_);
        if (!NeedsDeepRoad(*request.deep, request.width, request.height)) request.precision = Precision::Deep;
    } else if (!EightyBitsSuffice(place_.view, place_.width, place_.height)) {
        // A place can be on the 80-bit road although the test now fails, for example after a
        // resize, where sized keeps the road. Naming it makes the saved image match the one shown.
        request.precision = Precision::Eighty;
    }
    return request;
}

void ExploreWindow::copyCommand()
{
    const std::string command =
        RecipeCommand(RendererCommand().toStdString(), shownRequest(), DefaultSavePath(false).toStdString());
    QApplication::clipboard()->setText(QString::fromStdString(command));
    ShowConfirmation(this, QStringLiteral("Befehl kopiert"));
}

void ExploreWindow::saveImage()
{
    const auto ask = askSavePath ? askSavePath : [](QWidget* parent) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Bild speichern"), DefaultSavePath(false),
                                            QStringLiteral("PNG-Bild (*.png)"));
    };
    QString path = ask(this);
    if (path.isEmpty()) return;
    // A name without an ending gets one: "bild" becomes "bild.png", while "bild.jpg" stays as
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    // Taken once and used for both the memory plan and the save, so that the plan is for exactly
    // what is rendered.
    const RenderRequest request = shownRequest();
    const MemoryPlan plan = RenderSession::PlanSave(request, path);
    if (!plan.fits()) {
        QMessageBox::warning(this, QStringLiteral("Bild speichern"), MemoryRefusalText(plan.need));
        return;
    }
    RenderSession session;
    const Outcome outcome = session.save(this, QStringLiteral("Das Bild wird gespeichert …"), request, path);
    // The user ended it, so neither a confirmation nor a failure is shown.
    if (outcome.end == Outcome::End::Cancelled) return;
    if (outcome.done()) {
        ShowConfirmation(this, QStringLiteral("Gespeichert: %1").arg(QFileInfo(path).fileName()));
        return;
    }
    QMessageBox::warning(this, QStringLiteral("Bild speichern"), SaveFailureText(outcome, path));
}

// ---- A film along the way ------------------------------------------------

FilmOffer ExploreWindow::filmOffer() const
{
    // A film is of one plane and drawn with one kind and the colours shown
    // now: the way back as far as it keeps them.
    std::vector<FilmPlace> places;
    // Walks from the place shown back to the oldest. With at_ at 3, p starts at 4 and the body
    // sees 3, 2, 1 and 0; places ahead of at_ are left out, and an empty way gives no round at
    // all.
    for (std::size_t p = history_.empty() ? 0 : std::min(at_, history_.size() - 1) + 1; p-- > 0;) {
        const ExplorePlace& place = history_[p];
        // Stops at the first place that does not fit instead of skipping it, so the film gets an
        // unbroken stretch of the way. Differing colours do not end it, and neither does a
        // differing C, which each FilmPlace carries itself.
        if (place.plane.julia != place_.plane.julia || place.look.kind != place_.look.kind) break;
        const bool deep = place.deep || place.deepC;
        // Put in at the front because the walk runs backwards; the film's places end up oldest
        // first.
        places.insert(places.begin(), FilmPlace(place.view, place.plane.cr, place.plane.ci,
                                                deep ? std::optional<DeepTexts>(textsOf(place)) : std::nullopt));
    }
    // Each frame takes the road its own view needs.
    RenderRequest first = shownRequest();
    // shownRequest may have fixed the road and texts of the place shown, which would be wrong for
    // frames at other depths.
    first.precision.reset();
    first.deep.reset();
    FilmOffer offer;
    if (place_.plane.julia) {
        offer.julia = first;
        offer.juliaPlaces = std::move(places);
    } else {
        offer.mandel = first;
        offer.mandelPlaces = std::move(places);
    }
    return offer;
}

void ExploreWindow::saveFilm()
{
    // After a failure the dialog opens again with every choice as it was.
    FilmOffer offer = filmOffer();
    for (;;) {
        const auto choice = askFilm ? askFilm(offer, this) : AskFilm(offer, this);
        if (!choice) return;
        // The next round of the loop opens the dialog with this choice; the loop ends when the
        // dialog is cancelled or EndOfFilm does not ask for another try.
        offer.again = choice;
        RenderSession session;
        const FilmOutcome outcome = session.saveFilm(this, QStringLiteral("Der Film wird gespeichert …"), *choice);
        const FilmEnd end = EndOfFilm(this, *choice, outcome);
        if (end.problem) warning(QStringLiteral("Film speichern"), *end.problem);
        if (!end.askAgain) return;
    }
}

// ---- The limit that rises with the depth ---------------------------------

std::int32_t ExploreWindow::limitOf(const ExplorePlace& place) const
{
    // Each plane has its own limit and width, so going deep in one does not change the limit of
    // the other.
    const LimitSetting& set = place.plane.julia ? place.look.juliaLimit : place.look.parameterLimit;
    if (!automaticLimit_) return set.limit;
    const long double width = place.deep ? std::fabs(DeepWidth(*place.deep)) : WidthOf(place.view);
    // The ratio says how much narrower the view is than the one the limit was set for: set at a
    // width of 4 and shown at 0.004, it is 1000.
    return LimitWithDepth(set.limit, set.width / width);
}

void ExploreWindow::switchAutomaticLimit()
{
    // The limit in use stays, set for the view shown: switched off, it holds
    // however deep the view goes; switched on, it rises from here. The
    // places of the way that took their limit from the same setting take
    // the new one (back a step, the limit is still the one in use).
    const bool julia = place_.plane.julia;
    const auto setting = [julia](ExplorePlace& place) -> LimitSetting& {
        return julia ? place.look.juliaLimit : place.look.parameterLimit;
    };
    // A copy, not a reference: the entries of the way are compared with the old setting while new
    // values are being written.
    const LimitSetting was = setting(place_);
    // limitOf must run before automaticLimit_ is flipped, as it has to give the limit in use under
    // the old state. With the width of now stored beside it, the ratio in limitOf starts at 1.
    const LimitSetting now{limitOf(place_), place_.deep ? std::fabs(DeepWidth(*place_.deep)) : WidthOf(place_.view)};
    for (ExplorePlace& step : history_)
        if (setting(step).limit == was.limit && setting(step).width == was.width) setting(step) = now;
    setting(place_) = now;
    automaticLimit_ = !automaticLimit_;
    // Brings the check mark in line when the switch did not come from the action. setChecked does
    // not send triggered, so this does not call the handler again.
    if (automaticLimitAction_) automaticLimitAction_->setChecked(automaticLimit_);
    // The limit in use is the same as before, so the image still holds and just the text in the
    // status bar changes.
    showDepth();
}

// ---- Opening a saved image or a recipe -----------------------------------

namespace {

// The recipe's options of a command that renders it ("quarzblume-render
// OPTIONS OUTPUT", as "Befehl kopieren" and the renderer's --recipe give
// it, each word plain or in single quotes); other text as it is.
QByteArray OptionsOfCommand(const QByteArray& text)
{
    QList<QByteArray> words = text.split(' ');
    words.removeAll(QByteArray());
    // Without at least a program and an output there is nothing to strip, and plain options do not
    // begin with the program's name; both go on unchanged.
    if (words.size() < 2 || !(words.front() == "quarzblume-render" || words.front().endsWith("/quarzblume-render")))
        return text;
    words.removeFirst();
    words.removeLast();
    // Only a word wholly in one pair of quotes is opened up: "quarzblume-render 'A' B bild.png"
    // becomes "A B". A word with further quotes inside stays as it is.
    for (QByteArray& word : words)
        if (word.size() >= 2 && word.startsWith('\'') && word.endsWith('\'') && word.count('\'') == 2)
            word = word.mid(1, word.size() - 2);
    return words.join(' ');
}

// A file that is no PNG may hold a recipe as text: one line of options, or
// the command that renders them.
FileRecipe RecipeOfText(const QString& path, const FileRecipe& asPng)
{
    FileRecipe found = asPng;
    QFile file(path);
    // A file that cannot be read keeps the finding of the PNG attempt, and openFile reports it as
    // that.
    if (!file.open(QIODevice::ReadOnly)) return found;
    // One byte beyond the bound tells a longer file from one at the bound.
    QByteArray bytes = file.read(qint64(kMostRecipeBytes) + 2);
    while (!bytes.isEmpty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.chop(1);
    bytes = OptionsOfCommand(bytes);
    // Emptied so that nothing from the attempt to read a PNG mixes with the options of the text.
    found.fields = {};
    if (auto refused = ReadRecipeText(bytes.toStdString(), found.fields)) {
        // Options that do not read are a recipe with a mistake; anything
        // else stays "no PNG".
        if (bytes.startsWith("--")) found.problem = RecipeProblem::Malformed;
        found.refusal = *refused;
        return found;
    }
    // The same step openFile takes for a recipe from a PNG. It is done here because openFile does
    // not repeat it for text.
    if (auto refused = SettleCentre(found.fields)) {
        found.problem = RecipeProblem::Malformed;
        found.refusal = *refused;
        return found;
    }
    found.problem = RecipeProblem::None;
    return found;
}

}  // namespace

void ExploreWindow::openImage()
{
    const auto ask = askOpenPath ? askOpenPath : [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Bild öffnen"), QString(),
                                            QStringLiteral("PNG-Bilder und Rezepte (*.png *.txt);;Alle Dateien (*)"));
    };
    const QString path = ask(this);
    if (!path.isEmpty()) openFile(path);
}

// Tries the file as a PNG first and as text only if it is none. On any failure it warns, returns
// false and leaves the place shown; on success the opened place is a new step of the way.
bool ExploreWindow::openFile(const QString& path)
{
    const QString title = QStringLiteral("Bild öffnen");
    FileRecipe found = ReadRecipeOf(QFile::encodeName(path).toStdString());
    if (found.problem == RecipeProblem::NotPng) {
        found = RecipeOfText(path, found);
        if (found.problem == RecipeProblem::NotPng) {
            warning(title, QStringLiteral("„%1“ ist weder ein PNG-Bild noch ein Rezept").arg(path));
            return false;
        }
    } else if (found.problem == RecipeProblem::None) {
        if (auto refused = SettleCentre(found.fields)) {
            found.problem = RecipeProblem::Malformed;
            found.refusal = *refused;
        }
    }
    if (found.problem != RecipeProblem::None) {
        warning(title, OpenFailureText(found, path));
        return false;
    }
    // Filled by openedPlace when it returns nothing, and read only then.
    QString problem;
    const std::optional<ExplorePlace> opened = openedPlace(found.fields, problem);
    if (!opened) {
        warning(title, problem);
        return false;
    }
    showPlace(*opened);
    return true;
}

std::optional<ExplorePlace> ExploreWindow::openedPlace(const RecipeFields& fields, QString& problem) const
{
    const RenderRequest request = fields.request();
    ExplorePlace place;
    place.plane = request.plane;
    place.width = canvas_->pixelWidth();
    place.height = canvas_->pixelHeight();
    // Starts from the look shown so that the limit of the plane the recipe does not concern
    // survives; kind, colours and the one limit are replaced below.
    place.look = place_.look;
    place.look.kind = request.kind;
    place.look.settings = PlainColours(request.settings, palette());
    // The recipe's limit, set for its own view; the other plane keeps its own.
    LimitSetting& set = request.plane.julia ? place.look.juliaLimit : place.look.parameterLimit;
    // The view as the recipe's texts give it (the texts of an 80-bit view
    // hold it exactly), fitted to the image shown.
    const DeepEdges given = request.deep ? DeepEdges{request.deep->links, request.deep->rechts, request.deep->unten,
                                                     request.deep->oben}
                                         : ExactEdges(request.view);
    // The width is that of the recipe's own view, before fitting. If the fitted view is wider or
    // narrower, limitOf works from the right ratio when the limit follows the depth.
    set = {request.limit, std::fabs(DeepWidth(given))};
    if (request.plane.julia && request.deep) place.deepC = DeepPoint{request.deep->cr, request.deep->ci};
    const Ausschnitt fitted = FittedView(request.view, place.width, place.height);
    // The short way for recipes without texts: the 80-bit view is already exact, so fitting it
    // loses nothing as long as the result suffices.
    if (!request.deep && EightyBitsSuffice(fitted, place.width, place.height)) {
        place.view = fitted;
        place.deepC.reset();
        return place;
    }
    // Fitted again from the texts, since the view fitted above came from 80-bit values and may
    // lack the digits needed here.
    const DeepEdges edges = DeepFittedView(given, place.width, place.height);
    place.view = RoundedView(edges);
    if (EightyBitsSuffice(edges, place.width, place.height) && EightyBitsSuffice(place.view, place.width, place.height)) {
        // On the 80-bit road C comes from plane; texts left in deepC would make textsOf and
        // filmOffer treat the place as deep.
        place.deepC.reset();
        return place;  // shown on the 80-bit road, the image being no finer than 80 bits hold
    }
    place.deep = edges;
    // Needs deep and the limit in place, as deepPictureOf reads both. The caller shows the problem
    // and stays where it was.
    if (const Refusal refused = DeepRefusal(deepPictureOf(place))) {
        problem = QStringLiteral("Das Bild lässt sich hier nicht zeigen: so tief reicht die Rechnung für seinen "
                                 "Funktionstyp oder an dieser Stelle nicht");
        return std::nullopt;
    }
    return place;
}

namespace {

// The one local file a drag carries, or nothing.
std::optional<QString> DroppedFile(const QMimeData* data)
{
    // The tests run from left to right, so front is reached only with exactly one URL. Two files
    // or a web link give nothing.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return std::nullopt;
    return data->urls().front().toLocalFile();
}

}  // namespace

void ExploreWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag not accepted here brings no drop event, so the pointer already shows whether the file
    // can be let go.
    if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void ExploreWindow::dropEvent(QDropEvent* event)
{
    // The path is a copy of its own, since the drag's data does not outlast this event while
    // openFile runs later from the event loop.
    const auto path = DroppedFile(event->mimeData());
    if (!path) return;
    event->acceptProposedAction();
    // After the drop has returned to the one who dragged: a box may follow.
    QMetaObject::invokeMethod(this, [this, file = *path] { openFile(file); }, Qt::QueuedConnection);
}

}  // namespace quarzblume
