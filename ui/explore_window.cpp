// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/explore_window.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

#include "engine/start_up.h"
#include "ui/colour_list.h"
#include "ui/confirmation.h"
#include "ui/explore_canvas.h"
#include "ui/explore_renderer.h"
#include "ui/explore_view.h"
#include "ui/render_session.h"
#include "ui/save_dialog.h"
#include "ui/save_messages.h"

namespace quarzblume {

namespace {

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

QString WithoutMnemonic(const char* text)
{
    return QString::fromUtf8(text).remove(QLatin1Char('&'));
}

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

std::span<const ExploreWindow::Action> ExploreWindow::Actions()
{
    static const Action actions[] = {
        {"Bild &speichern …", "Strg+S", QKeySequence(Qt::CTRL | Qt::Key_S), 0, &ExploreWindow::saveImage},
        {"Fenster schl&ießen", "Strg+W", QKeySequence(Qt::CTRL | Qt::Key_W), 0, &ExploreWindow::closeWindow},
        {"Hinein&zoomen", "+", QKeySequence(Qt::Key_Plus), 1, &ExploreWindow::zoomIn},
        {"Hera&uszoomen", "-", QKeySequence(Qt::Key_Minus), 1, &ExploreWindow::zoomOut},
        {"Nach &links", "Links", QKeySequence(Qt::Key_Left), 1, &ExploreWindow::moveLeft},
        {"Nach &rechts", "Rechts", QKeySequence(Qt::Key_Right), 1, &ExploreWindow::moveRight},
        {"Nach &oben", "Hoch", QKeySequence(Qt::Key_Up), 1, &ExploreWindow::moveUp},
        {"Nach &unten", "Runter", QKeySequence(Qt::Key_Down), 1, &ExploreWindow::moveDown},
        {"&Anfangsansicht", "Pos1", QKeySequence(Qt::Key_Home), 1, &ExploreWindow::goHome},
        {"&Zurück", "Alt+Links", QKeySequence(Qt::ALT | Qt::Key_Left), 2, &ExploreWindow::goBack},
        {"&Vor", "Alt+Rechts", QKeySequence(Qt::ALT | Qt::Key_Right), 2, &ExploreWindow::goForward},
    };
    return actions;
}

ExploreWindow::ExploreWindow(const ExploreStart& start, QWidget* parent) : QMainWindow(parent), start_(start)
{
    setObjectName(QStringLiteral("ExploreWindow"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Entdecken – Quarzblume"));
    setAccessibleName(QStringLiteral("Entdecken"));
    start_.settings = PlainColours(start.settings, palette());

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
    statusBar()->addPermanentWidget(depth_, 1);
    buildActions();
    connectCanvas();

    place_ = {Plane::Parameter(), start_.view, canvas_->sizeHint().width(), canvas_->sizeHint().height()};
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
        connect(action, &QAction::triggered, this, [this, handler = row.handler] { (this->*handler)(); });
        menus[row.menu]->addAction(action);
        tools->addAction(action);
    }
}

QWidget* ExploreWindow::buildJuliaPanel()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    auto* title = new QLabel(QStringLiteral("Julia-Menge unter dem Mauszeiger"), panel);
    julia_ = new QLabel(panel);
    julia_->setObjectName(QStringLiteral("ExploreJulia"));
    julia_->setAccessibleName(QStringLiteral("Julia-Menge des Punktes unter dem Mauszeiger"));
    julia_->setFixedSize(kJuliaWidth, kJuliaHeight);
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
    connect(canvas_, &ExploreCanvas::wheeled, this, [this](int px, int py, int angle) {
        zoomAtPixel(px, py, std::exp2(angle / kWheelNotch / kNotchesPerDoubling));
    });
    connect(canvas_, &ExploreCanvas::dragMoved, this, [this](int right, int down) {
        if (!dragFrom_.width) dragFrom_ = place_;
        ExplorePlace moved = dragFrom_;
        moved.view = DraggedBy(dragFrom_.view, dragFrom_.width, dragFrom_.height, right, down);
        showPlace(moved, false);
    });
    connect(canvas_, &ExploreCanvas::dragEnded, this, [this](int right, int down) {
        ExplorePlace from = dragFrom_.width ? dragFrom_ : place_;
        dragFrom_ = {};
        if (right == 0 && down == 0) return;
        ExplorePlace moved = from;
        moved.view = DraggedBy(from.view, from.width, from.height, right, down);
        showPlace(moved);
    });
    connect(canvas_, &ExploreCanvas::rectangleChosen, this, [this](int x0, int y0, int x1, int y1) {
        ExplorePlace chosen = place_;
        chosen.view = RectangleView(place_.view, place_.width, place_.height, x0, y0, x1, y1);
        showPlace(chosen);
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
    if (placed_) return;
    // The first place: the start view, fitted to the image as laid out.
    placed_ = true;
    ExplorePlace first = place_;
    first.width = canvas_->pixelWidth();
    first.height = canvas_->pixelHeight();
    first.view = FittedView(start_.view, first.width, first.height);
    showPlace(first);
}

void ExploreWindow::canvasResized()
{
    if (!placed_) return;
    const ExplorePlace resized = sized(place_);
    if (resized.width == place_.width && resized.height == place_.height) return;
    // The same place, showing more or less of the plane: no new step.
    showPlace(resized, false);
    if (at_ < history_.size()) history_[at_] = resized;
}

ExplorePlace ExploreWindow::sized(const ExplorePlace& place) const
{
    ExplorePlace resized = place;
    resized.width = canvas_->pixelWidth();
    resized.height = canvas_->pixelHeight();
    if (resized.width != place.width || resized.height != place.height)
        resized.view = ResizedView(place.view, place.width, place.height, resized.width, resized.height);
    return resized;
}

Picture ExploreWindow::picture() const
{
    Picture picture;
    picture.plane = place_.plane;
    picture.kind = start_.kind;
    picture.view = place_.view;
    picture.limit = place_.plane.julia ? start_.juliaLimit : start_.limit;
    picture.width = place_.width;
    picture.height = place_.height;
    picture.settings = start_.settings;
    return picture;
}

const QImage& ExploreWindow::image() const
{
    return image_;
}

void ExploreWindow::showPlace(const ExplorePlace& place, bool record)
{
    const bool otherPlane = place.plane.julia != place_.plane.julia || place.plane.cr != place_.plane.cr ||
                            place.plane.ci != place_.plane.ci;
    place_ = place;
    if (record) {
        if (!history_.empty()) history_.resize(at_ + 1);  // the places ahead go, as a browser drops them
        history_.push_back(place);
        if (history_.size() > kMostPlaces) history_.erase(history_.begin());
        at_ = history_.size() - 1;
    }
    // The image of another plane is no preview of this one.
    if (otherPlane) canvas_->setImage({}, place.view);
    canvas_->setView(place.view);
    finished_ = false;
    renderer_->request(picture(), ++generation_);
    showDepth();
}

void ExploreWindow::takeImage(std::uint64_t generation, const QImage& image, bool exact)
{
    if (generation != generation_) return;  // a place shown before
    canvas_->setImage(image, place_.view);
    if (!exact) return;
    image_ = image;
    finished_ = true;
    emit imageFinished();
}

void ExploreWindow::zoomAtPixel(int px, int py, long double factor, bool record)
{
    ExplorePlace zoomed = place_;
    zoomed.view = ZoomedAtPixel(place_.view, place_.width, place_.height, px, py, factor);
    if (factor > 1.0L && !WithinEightyBits(zoomed.view, zoomed.width, zoomed.height)) {
        statusBar()->showMessage(QStringLiteral("Tiefer reicht die 80-Bit-Rechnung nicht."), kConfirmationMs);
        return;
    }
    showPlace(zoomed, record);
}

void ExploreWindow::moveByShare(long double right, long double up)
{
    ExplorePlace moved = place_;
    const long double across = (place_.view.rechts - place_.view.links) * right;
    const long double down = (place_.view.oben - place_.view.unten) * up;
    moved.view = {place_.view.links + across, place_.view.rechts + across, place_.view.unten + down,
                  place_.view.oben + down};
    showPlace(moved);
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

ExplorePlace ExploreWindow::homePlace() const
{
    ExplorePlace home{Plane::Parameter(), {}, canvas_->pixelWidth(), canvas_->pixelHeight()};
    home.view = FittedView(kParameterPlaneStartUp.view, home.width, home.height);
    return home;
}

void ExploreWindow::goHome()
{
    showPlace(homePlace());
}

void ExploreWindow::goBack()
{
    if (at_ == 0 || history_.empty()) return;
    showPlace(sized(history_[--at_]), false);
}

void ExploreWindow::goForward()
{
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
    const PixelPoint c = PointAtPixel(place_.view, place_.width, place_.height, px, py);
    ExplorePlace julia{Plane::Dynamic(c.x, c.y), {}, place_.width, place_.height};
    julia.view = FittedView(kDynamicPlaneStartUp.view, julia.width, julia.height);
    showPlace(julia);
}

void ExploreWindow::followPointer(int px, int py)
{
    if (place_.plane.julia || px < 0 || py < 0 || px >= place_.width || py >= place_.height) return;
    const PixelPoint c = PointAtPixel(place_.view, place_.width, place_.height, px, py);
    juliaPicture_ = {Plane::Dynamic(c.x, c.y), start_.kind, kDynamicPlaneStartUp.view, start_.juliaLimit,
                     kJuliaWidth, kJuliaHeight, start_.settings};
    juliaFinished_ = false;
    juliaRenderer_->request(juliaPicture_, ++juliaGeneration_);
    const QLocale german(QLocale::German);
    juliaC_->setText(QStringLiteral("C = %1 %2 %3 i")
                         .arg(german.toString(double(c.x), 'g', 8), c.y < 0 ? QStringLiteral("−") : QStringLiteral("+"),
                              german.toString(std::abs(double(c.y)), 'g', 8)));
}

void ExploreWindow::takeJuliaImage(std::uint64_t generation, const QImage& image, bool exact)
{
    if (generation != juliaGeneration_) return;
    julia_->setPixmap(QPixmap::fromImage(image));
    if (!exact) return;
    juliaImage_ = image;
    juliaFinished_ = true;
    emit juliaImageFinished();
}

void ExploreWindow::showDepth()
{
    const QLocale german(QLocale::German);
    const Ausschnitt& startView = place_.plane.julia ? kDynamicPlaneStartUp.view : kParameterPlaneStartUp.view;
    QString text = QStringLiteral("Vergrößerung: %1-fach · Stellen nötig: %2")
                       .arg(german.toString(double(Magnification(place_.view, startView)), 'g', 4))
                       .arg(DigitsNeeded(place_.view, place_.width, place_.height));
    if (place_.plane.julia)
        text += QStringLiteral(" · Julia-Menge von C = %1 %2 %3 i")
                    .arg(german.toString(double(place_.plane.cr), 'g', 8),
                         place_.plane.ci < 0 ? QStringLiteral("−") : QStringLiteral("+"),
                         german.toString(std::abs(double(place_.plane.ci)), 'g', 8));
    depth_->setText(text);
}

void ExploreWindow::saveImage()
{
    const auto ask = askSavePath ? askSavePath : [](QWidget* parent) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Bild speichern"), DefaultSavePath(false),
                                            QStringLiteral("PNG-Bild (*.png)"));
    };
    QString path = ask(this);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    RenderRequest request;
    static_cast<Picture&>(request) = picture();
    const MemoryPlan plan = RenderSession::PlanSave(request, path);
    if (!plan.fits()) {
        QMessageBox::warning(this, QStringLiteral("Bild speichern"), MemoryRefusalText(plan.need));
        return;
    }
    RenderSession session;
    const Outcome outcome = session.save(this, QStringLiteral("Das Bild wird gespeichert …"), request, path);
    if (outcome.end == Outcome::End::Cancelled) return;
    if (outcome.done()) {
        ShowConfirmation(this, QStringLiteral("Gespeichert: %1").arg(QFileInfo(path).fileName()));
        return;
    }
    QMessageBox::warning(this, QStringLiteral("Bild speichern"), SaveFailureText(outcome, path));
}

}  // namespace quarzblume
