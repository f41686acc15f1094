// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the window tests: a window whose boxes are recorded
// instead of shown, and the engine's own render of a view for comparison.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/scan.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/image_surface.h"
#include "ui/image_view.h"

// Its functions keep this object: it is neither copied nor moved.
class RecordingDialogs final : public quarzblume::Dialogs {
public:
    RecordingDialogs()
    {
        showError = [this](const QString& message) { errors << message; };
        showMessage = [this](const QString& text) { messages << text; };
        // "Bild speichern" answers what the test set, cancelled by default.
        askSave = [this](const quarzblume::SaveOffer& offer, QWidget*) -> std::optional<quarzblume::SaveChoice> {
            offers.push_back(offer);
            return answerSave ? answerSave(offer) : std::nullopt;
        };
        // "Bild öffnen" answers what the test set, cancelled by default.
        askOpen = [this](QWidget*, const QString& folder) {
            openFolders << folder;
            return answerOpen;
        };
        // "Film speichern" answers what the test set, cancelled by default.
        askFilm = [this](const quarzblume::FilmOffer& offer, QWidget*) -> std::optional<quarzblume::FilmChoice> {
            filmOffers.push_back(offer);
            return answerFilm ? answerFilm(offer) : std::nullopt;
        };
    }
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;
    QStringList errors;
    QStringList messages;
    std::vector<quarzblume::FilmOffer> filmOffers;
    std::function<std::optional<quarzblume::FilmChoice>(const quarzblume::FilmOffer&)> answerFilm;
    std::vector<quarzblume::SaveOffer> offers;
    std::function<std::optional<quarzblume::SaveChoice>(const quarzblume::SaveOffer&)> answerSave;
    QStringList openFolders;
    std::optional<QString> answerOpen;
};

inline QImage EngineRender(int width, int height, const quarzblume::Ausschnitt& view, int limit,
                           quarzblume::Funktionstyp kind, const quarzblume::Plane& plane,
                           const quarzblume::Farbeinstellungen& settings = {})
{
    quarzblume::ImageSurface surface(width, height);
    quarzblume::ScanView(surface, view, limit, kind, plane, settings);
    return surface.image();
}

// A press and release at a pixel. (QTest takes the point (0, 0) for the
// widget's centre, so the events are made here.)
inline void Press(QWidget* image, Qt::MouseButton button, QPoint at)
{
    const QPointF global = image->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button, Qt::NoModifier);
    // A release event lists the buttons still down after it, hence NoButton here but the button
    // itself in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton, Qt::NoModifier);
    // sendEvent returns after the handlers have run, so a caller can check the result at once.
    QApplication::sendEvent(image, &press);
    QApplication::sendEvent(image, &release);
}

// The order is left, right, bottom, top. 4 by 3 units on 160 by 120 pixels make 0.025 a pixel both
// ways, and the centre (0.5, 0) is the start-up C.
inline const quarzblume::Ausschnitt kMandelStartView{-1.5L, 2.5L, -1.5L, 1.5L};
inline const quarzblume::Ausschnitt kJuliaStartView{-2.0L, 2.0L, -1.5L, 1.5L};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { window = std::make_unique<TGrafik_Test>(&dialogs); }

    template <typename T = QWidget>
    T* control(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* edit) const { return control<QLineEdit>(edit)->text(); }
    void setText(const char* edit, const QString& value) { control<QLineEdit>(edit)->setText(value); }
    void click(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    bool ticked(const char* box) const { return control<QCheckBox>(box)->isChecked(); }
    QImage bild() const { return control<quarzblume::ImageView>("Bild")->surface().image(); }
    QImage bild2() const { return control<quarzblume::ImageView>("Bild2")->surface().image(); }
    QImage startUpMandel() const
    {
        return EngineRender(160, 120, kMandelStartView, 100, quarzblume::Grad2, quarzblume::Plane::Parameter());
    }
    QImage startUpJulia() const
    {
        return EngineRender(700, 525, kJuliaStartView, 40, quarzblume::Grad2,
                            quarzblume::Plane::Dynamic(0.5L, 0));
    }

    // Declared before window, so it is destroyed after it: the window holds a pointer to it.
    RecordingDialogs dialogs;
    std::unique_ptr<TGrafik_Test> window;
};
