// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one window: both images, every input control, and the
// event handlers that render, zoom, change settings, reset and help.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "engine/kinds.h"
#include "engine/types.h"
#include "output/render_request.h"
#include "ui/dialogs.h"
#include "ui/outer_size.h"
#include "ui/places.h"
#include "ui/render_session.h"
#include "ui/up_down.h"
#include "ui/window_keys.h"

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QMouseEvent;
class QLineEdit;
class QPushButton;

namespace quarzblume {

class ColourBox;
class ImageView;
struct ControlSpec;
struct Plane;
struct Picture;
struct StartUp;
std::span<const ControlSpec> WindowLayout();

struct Eckpunkt {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class TGrafik_Test final : public QWidget {
    Q_OBJECT
public:
    // Builds every control, then runs FormCreate (both renders) before the
    // window is shown; an error there is shown in the error box first.
    // dialogs: where error and help boxes go (message boxes by default).
    explicit TGrafik_Test(Dialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~TGrafik_Test() override;

    // The window's state, for reading.
    const Ausschnitt& mandelAusschnitt() const { return mandelAusschnitt_; }
    std::int32_t itermax() const { return itermax_; }
    const Ausschnitt& juliaAusschnitt() const { return juliaAusschnitt_; }
    std::int32_t j_itermax() const { return j_itermax_; }
    const Farbeinstellungen& farbeinstellungen() const { return farbeinstellungen_; }
    Eckpunkt eckpunktLinksOben() const { return eckpunktLinksOben_; }
    QChar decimalSeparator() const { return decimalSeparator_; }
    bool rendering() const { return renders_.running(); }

    // The event handlers.
    void FormCreate();
    void BeendenClick(QObject* sender);
    void StartClick(QObject* sender);
    void JuliaStartClick(QObject* sender);
    void P1(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void UpDown1Click(QObject* sender, UpDownDirection button);
    void Bereich1UpDownClick(QObject* sender, UpDownDirection button);
    void Bereich2UpDownClick(QObject* sender, UpDownDirection button);
    void Bereich3UpDownClick(QObject* sender, UpDownDirection button);
    void ColorBox1Change(QObject* sender);
    void ColorBox2Change(QObject* sender);
    void ColorBox3Change(QObject* sender);
    void Farbe1ColorBoxChange(QObject* sender);
    void Farbe2ColorBoxChange(QObject* sender);
    void AnfangswerteBitBtnClick(QObject* sender);
    void InfoBitBtnClick(QObject* sender);
    void Info2BitBtnClick(QObject* sender);

    // Ctrl+S: saves either image as it was last drawn, at any size, into a
    // file the user chooses.
    void saveImage();
    // Ctrl+O, or a PNG dropped on the window: opens an image this program
    // saved, and shows what it shows.
    void openImage();
    void openImageFile(const QString& path);
    // Alt+Left and Alt+Right (or the mouse's back and forward buttons): the
    // place shown before, and after.
    void goBack();
    void goForward();
    // Ctrl+Shift+S: a film of either image along the way so far.
    void saveFilm();
    // F1: a box that lists the keys above.
    void showKeys();
    // Ctrl+Shift+E: "Entdecken", a window of its own for exploring the
    // small image's plane (explore_window.h). (Ctrl+E alone is a field's
    // end of line on X11 desktops.)
    void openExplorer();
    // The same, going to the place of the saved image or recipe at path
    // (nothing more when path is empty).
    void openExplorer(const QString& path);

    // The keys the window has beyond its buttons: a row each, from which the
    // shortcuts and F1's list are made.
    struct ExtraKey {
        QKeySequence sequence;
        const char* name;  // as the list shows it
        const char* what;
        void (TGrafik_Test::*handler)();
    };
    static std::span<const ExtraKey> ExtraKeys();
    static QString KeysText();

    // The colours of Farbeinstellungen, a row each in its order, with the
    // box that shows it (none for the fourth band's), the colour "Zurück"
    // sets and the box's handler: the wiring, "Zurück" and a place's
    // settings go through these rows.
    struct ColourControl {
        ColourBox* TGrafik_Test::*box;
        TColor Farbeinstellungen::*field;
        TColor reset;
        void (TGrafik_Test::*handler)(QObject*);
    };
    static std::span<const ColourControl> ColourControls();

    // What the images show now, and the places before.
    const Place& drawnPlace() const { return drawn_; }
    const PlaceHistory& history() const { return history_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The layout's rows name the members that hold their controls.
    friend std::span<const ControlSpec> WindowLayout();
    template <auto member>
    friend void TakeInto(TGrafik_Test&, QWidget*);
    template <auto member, int index>
    friend void TakeInto(TGrafik_Test&, QWidget*);

    void takeControls(const QHash<QString, QWidget*>& made);
    void bindHandlers();
    // The one place where events enter handlers: an error ends the handler
    // (and every handler that pressed its button from code) and is shown.
    void dispatch(const std::function<void()>& handler);

    Funktionstyp resolveFunktionstyp();
    Coordinate readReal(const QLineEdit* field) const;
    void writeReal(QLineEdit* field, Coordinate value);
    // Writes a plane's start-up view and limit into its fields: links,
    // rechts, unten, oben, itermax.
    void showStartUp(const StartUp& startUp, QLineEdit* const (&fields)[5]);
    // Reads the four edges into view, field by field, and their texts into
    // texts (a full stop as the separator).
    void readView(Ausschnitt& view, QLineEdit* const (&edges)[4], std::array<QString, 4>& texts) const;
    // Renders view onto an image (see RunWithProgress: a long render can be
    // stopped, which throws ScanCancelled); what names the image.
    void render(ImageView& image, const QString& what, const Ausschnitt& view, std::int32_t limit, Funktionstyp kind,
                const Plane& plane);
    Coordinate columnToReal(Coordinate column);
    Coordinate rowToImaginary(Coordinate row);

    // Places: recording what a render drew, drawing a place again, and
    // an opened file's place.
    void recordPlace();
    bool handlePlaceEvent(QEvent* event);
    void restorePlace(const Place& place, bool withSettings);
    void drawSmallImage(const DrawnImage& image, const std::array<QString, 4>& view, bool withSettings);
    void drawLargeImage(const DrawnImage& image, bool withSettings);
    void takeSmallView(const std::array<QString, 4>& view);
    void tickKind(Funktionstyp kind);
    void showSettings(const Farbeinstellungen& before);
    std::optional<QString> placeProblem(const Place& place) const;
    std::optional<Place> rendererPlace(const Picture& picture, QString& problem) const;
    FilmOffer filmOffer() const;

    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_;
    QChar decimalSeparator_;
    OuterSize outerSize_;
    std::unique_ptr<WindowKeys> keys_;
    RenderSession renders_;

    // State: zero until first written.
    Ausschnitt mandelAusschnitt_;
    std::int32_t itermax_ = 0;
    Ausschnitt juliaAusschnitt_;
    std::int32_t j_itermax_ = 0;
    Farbeinstellungen farbeinstellungen_;
    Eckpunkt eckpunktLinksOben_;
    Funktionstyp lastFunktionstyp_ = Grad2;
    // What each image shows: the request of its last render.
    std::optional<RenderRequest> drawnMandel_;
    std::optional<RenderRequest> drawnJulia_;
    QString saveFolder_;  // where the last save went, for the next one
    QString openFolder_;  // where the last image opened was
    Place drawn_;         // what the images show, as their renders read it
    PlaceHistory history_;
    bool restoring_ = false;                 // a place is drawn again: its renders are no new places
    bool startJustRecorded_ = false;         // the newest place is a Start's, with nothing after it yet
    std::array<QString, 4> startTexts_;      // the small image's view as the last Start read it

    // Controls the handlers use.
    QPushButton* Start = nullptr;
    QPushButton* JuliaStart = nullptr;
    QPushButton* Beenden = nullptr;
    QPushButton* AnfangswerteBitBtn = nullptr;
    QPushButton* InfoBitBtn = nullptr;
    QPushButton* Info2BitBtn = nullptr;
    ImageView* Bild = nullptr;
    ImageView* Bild2 = nullptr;
    QLineEdit* linksEdit = nullptr;
    QLineEdit* rechtsEdit = nullptr;
    QLineEdit* untenEdit = nullptr;
    QLineEdit* obenEdit = nullptr;
    QLineEdit* itermaxEdit = nullptr;
    QLineEdit* j_linksEdit = nullptr;
    QLineEdit* j_rechtsEdit = nullptr;
    QLineEdit* j_untenEdit = nullptr;
    QLineEdit* j_obenEdit = nullptr;
    QLineEdit* j_itermaxEdit = nullptr;
    QLineEdit* Cr_Edit = nullptr;
    QLineEdit* Ci_Edit = nullptr;
    QLineEdit* HoehenlinienEdit = nullptr;
    QLineEdit* Bereich1Edit = nullptr;
    QLineEdit* Bereich2Edit = nullptr;
    QLineEdit* Bereich3Edit = nullptr;
    UpDown* UpDown1 = nullptr;
    UpDown* Bereich1UpDown = nullptr;
    UpDown* Bereich2UpDown = nullptr;
    UpDown* Bereich3UpDown = nullptr;
    // Grad2Box ... ExpoBox, in code order, each from its layout row; a kind
    // without a row has none and is not offered here.
    QCheckBox* funktionBoxes_[kKindCount] = {};
    ColourBox* ColorBox1 = nullptr;
    ColourBox* ColorBox2 = nullptr;
    ColourBox* ColorBox3 = nullptr;
    ColourBox* Farbe1ColorBox = nullptr;
    ColourBox* Farbe2ColorBox = nullptr;
};

}  // namespace quarzblume

using quarzblume::TGrafik_Test;
