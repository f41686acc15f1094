// SPDX-License-Identifier: GPL-3.0-or-later
// "Entdecken": a window of its own for exploring the plane directly. The
// mouse wheel zooms at the pointer, a drag moves the view, a Shift drag
// zooms into a rectangle; a side panel shows the Julia set of the point
// under the pointer, and a middle click opens it large. Renders never
// block the window: the newest request wins (explore_renderer.h), and the
// image shown meanwhile is the previous one, scaled and moved, then a
// quick one at a quarter of the size.
#pragma once

#include <QKeySequence>
#include <QMainWindow>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/deep_scan.h"
#include "engine/picture.h"
#include "ui/deep_view.h"
#include "ui/explore_view.h"
#include "ui/film_dialog.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;

namespace quarzblume {

class ExploreCanvas;
class ExploreRenderer;

// What the explorer starts with: the parameter plane's view, kind, limit
// and colours, and the limit of the Julia sets it shows.
struct ExploreStart {
    Funktionstyp kind = Grad2;
    Ausschnitt view;
    std::int32_t limit = 0;
    std::int32_t juliaLimit = 0;
    Farbeinstellungen settings;
};

// The start-up values of both planes, as the main window begins.
ExploreStart StartUpExploration();

// A plane's limit as it was set, and the width of the view it was set for:
// deeper views raise it from there while "Grenze mit der Tiefe" is on
// (explore_limit.h).
struct LimitSetting {
    std::int32_t limit = 0;
    long double width = 0.0L;
};

// What a place is drawn with besides its view: the kind, the colours (plain
// ones) and each plane's limit. An opened recipe brings its own.
struct ExploreLook {
    Funktionstyp kind = Grad2;
    Farbeinstellungen settings;
    LimitSetting parameterLimit;
    LimitSetting juliaLimit;
};

// What the explorer's main image shows: the plane (and C) and the view, for
// an image of width x height pixels, and what it is drawn with. Where its
// pixels are finer than 80 bits keep apart, the view is deep: its edges are
// the texts deep holds (view is then their nearest 80-bit view, for
// reading), and a Julia set's C may be the texts deepC holds, as a deep
// recipe gave them.
struct ExplorePlace {
    Plane plane;
    Ausschnitt view;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::optional<DeepEdges> deep;
    ExploreLook look;
    std::optional<DeepPoint> deepC;
};

struct RenderRequest;
struct RecipeFields;

class ExploreWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit ExploreWindow(const ExploreStart& start, QWidget* parent = nullptr);
    ~ExploreWindow() override;

    // The actions of the menus and the tool bar: a row each.
    struct Action {
        const char* text;     // with its & mnemonic
        const char* keyName;  // as the tool bar names the key
        QKeySequence key;
        int menu;             // into kMenus
        void (ExploreWindow::*handler)();
        bool checkable = false;  // a switch; handler reads its state from automaticLimit()
    };
    static std::span<const Action> Actions();

    // The handlers.
    void saveImage();
    // "Film speichern": a film along the way to the place shown, deep
    // places and all, asked for as the main window asks, then made.
    void saveFilm();
    // A saved image or a recipe, asked for, then opened as openFile does.
    void openImage();
    // Shows the place of the image saved at path (its recipe inside) or of
    // the recipe that file holds, drawn as it was, as a new step of the way;
    // or, when it cannot, a box that says why. Whether it was shown.
    bool openFile(const QString& path);
    // The renderer's command for the image shown, into the clipboard.
    void copyCommand();
    void closeWindow();
    void zoomIn();
    void zoomOut();
    void moveLeft();
    void moveRight();
    void moveUp();
    void moveDown();
    void goHome();
    void goBack();
    void goForward();
    // The place shown, into the main window's fields and images, as near as
    // its 15-digit fields hold it; or a box that says why they cannot.
    void handToMainWindow();
    // "Grenze mit der Tiefe" on or off: off keeps the limit in use then.
    void switchAutomaticLimit();
    bool automaticLimit() const { return automaticLimit_; }
    // The limit the place is drawn with: as set, or risen with its depth.
    std::int32_t limitOf(const ExplorePlace& place) const;
    // How the main window takes a picture (set by the main window that opens
    // this one); without it, the action does nothing.
    std::function<void(const Picture&)> handBack;
    // Shows a warning box over the explorer (tests may set it).
    std::function<void(const QString& title, const QString& text)> warn;

    // What is shown now and the way there.
    const ExplorePlace& place() const { return place_; }
    const std::vector<ExplorePlace>& history() const { return history_; }
    std::size_t historyAt() const { return at_; }
    const ExploreStart& start() const { return start_; }
    // The picture the main image is rendered as (on the deep road for a
    // deep place), and whether its exact image has arrived (then image()
    // is it).
    Picture picture() const;
    DeepPicture deepPicture() const;
    bool finished() const { return finished_; }
    const QImage& image() const;
    // The picture of the side panel's Julia set, once the pointer was over
    // the parameter plane, and its exact image when it has arrived.
    const Picture& juliaPicture() const { return juliaPicture_; }
    const QImage& juliaImage() const { return juliaImage_; }
    bool juliaFinished() const { return juliaFinished_; }

    // Where "Bild speichern" asks for the file (a file dialog unless set).
    std::function<QString(QWidget*)> askSavePath;
    // Where "Bild öffnen" asks for the file (a file dialog unless set).
    std::function<QString(QWidget*)> askOpenPath;
    // Where "Film speichern" asks for the film (the film dialog unless set).
    std::function<std::optional<FilmChoice>(const FilmOffer&, QWidget*)> askFilm;
    // The way to the place shown as a film can take it: the places back as
    // far as they stay on its plane and kind, the one shown last.
    FilmOffer filmOffer() const;

signals:
    // The exact image of the place shown has arrived.
    void imageFinished();
    // The exact image of the side panel's Julia set has arrived.
    void juliaImageFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void warning(const QString& title, const QString& text);
    // The request of the image shown, with the road it took.
    RenderRequest shownRequest() const;
    void buildActions();
    QWidget* buildJuliaPanel();
    void connectCanvas();

    // Shows place (recorded as a new step of the way unless record is
    // false) and asks for its render.
    void showPlace(const ExplorePlace& place, bool record = true);
    // Draws the canvas's image where it lies in the place shown.
    void placeCanvasImage();
    // A place whose view changed by move (on the 80-bit road) or deepMove
    // (on the deep road), on the road its depth needs; nothing when the
    // deep road cannot draw it.
    std::optional<ExplorePlace> moved(const ExplorePlace& from,
                                      const std::function<Ausschnitt(const Ausschnitt&)>& move,
                                      const std::function<DeepEdges(const DeepEdges&)>& deepMove) const;
    void refuseDepth();
    PixelPoint pointAt(int px, int py) const;
    void zoomAtPixel(int px, int py, long double factor, bool record = true);
    void moveByShare(long double right, long double up);
    void takeImage(std::uint64_t generation, const QImage& image, bool exact);
    void takeJuliaImage(std::uint64_t generation, const QImage& image, bool exact);
    void followPointer(int px, int py);
    void openJulia(int px, int py);
    void canvasResized();
    void showDepth();
    ExplorePlace homePlace() const;
    Picture pictureOf(const ExplorePlace& place) const;
    DeepTexts textsOf(const ExplorePlace& place) const;
    DeepPicture deepPictureOf(const ExplorePlace& place) const;
    ExplorePlace sized(const ExplorePlace& place) const;
    // The place of an opened recipe, fitted to the image; or why it cannot be shown.
    std::optional<ExplorePlace> openedPlace(const RecipeFields& fields, QString& problem) const;

    ExploreStart start_;
    ExplorePlace place_;
    ExplorePlace dragFrom_;
    std::vector<ExplorePlace> history_;
    std::size_t at_ = 0;
    bool placed_ = false;  // the first place is fitted to the image once it is shown
    bool automaticLimit_ = true;
    QAction* automaticLimitAction_ = nullptr;

    ExploreCanvas* canvas_ = nullptr;
    QLabel* julia_ = nullptr;
    QLabel* juliaC_ = nullptr;
    QLabel* depth_ = nullptr;
    ExploreRenderer* renderer_ = nullptr;
    ExploreRenderer* juliaRenderer_ = nullptr;
    std::uint64_t generation_ = 0;
    std::uint64_t juliaGeneration_ = 0;
    bool finished_ = false;
    QImage image_;
    QImage canvasImage_;       // the newest image drawn for the canvas
    ExplorePlace canvasPlace_;  // and where it lies
    Picture juliaPicture_;
    QImage juliaImage_;
    bool juliaFinished_ = false;
};

}  // namespace quarzblume
