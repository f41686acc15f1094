// SPDX-License-Identifier: GPL-3.0-or-later
// Places in the window: a saved image opens in a new window as the place it
// was saved from, exactly; a renderer's image opens with the fields that
// make it; a damaged or hostile file changes nothing; and Alt+Left and
// Alt+Right (or the mouse's side buttons) walk the places drawn.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>
#include <map>

#include "tests/hostile_recipes.h"
#include "tests/png_chunks.h"
#include "tests/window_fixture.h"
#include "ui/colour_box.h"
#include "ui/places.h"

using namespace quarzblume;
using namespace quarzblume::testing;

namespace {

// Everything a user sees of a window's place, and the values its renders
// read, to the bit.
struct Shot {
    std::map<QString, QString> fields;
    std::map<QString, QString> colours;
    std::map<QString, bool> ticked;
    QImage small, large;
    QByteArray values;  // both views and limits, as stored

    bool operator==(const Shot&) const = default;
};

Shot Take(const TGrafik_Test& window)
{
    Shot shot;
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>())
        if (!edit->objectName().isEmpty() && !edit->objectName().startsWith("qt_"))
            shot.fields[edit->objectName()] = edit->text();
    for (const ColourBox* box : window.findChildren<ColourBox*>()) shot.colours[box->objectName()] = box->currentText();
    for (const QCheckBox* box : window.findChildren<QCheckBox*>()) shot.ticked[box->objectName()] = box->isChecked();
    shot.small = window.findChild<ImageView*>("Bild")->surface().image();
    shot.large = window.findChild<ImageView*>("Bild2")->surface().image();
    for (const Ausschnitt& view : {window.mandelAusschnitt(), window.juliaAusschnitt()})
        for (long double edge : {view.links, view.rechts, view.unten, view.oben})
            shot.values.append(reinterpret_cast<const char*>(&edge), 10);
    const std::int32_t limits[] = {window.itermax(), window.j_itermax()};
    shot.values.append(reinterpret_cast<const char*>(limits), sizeof limits);
    return shot;
}

// Where two shots differ, for a failure's message.
std::string Difference(const Shot& a, const Shot& b)
{
    std::string text;
    for (const auto& [name, value] : a.fields)
        if (b.fields.count(name) && b.fields.at(name) != value)
            text += name.toStdString() + ": " + value.toStdString() + " / " + b.fields.at(name).toStdString() + "; ";
    for (const auto& [name, value] : a.colours)
        if (b.colours.count(name) && b.colours.at(name) != value) text += name.toStdString() + "; ";
    for (const auto& [name, value] : a.ticked)
        if (b.ticked.count(name) && b.ticked.at(name) != value) text += name.toStdString() + "; ";
    if (a.small != b.small) text += "the small image; ";
    if (a.large != b.large) text += "the large image; ";
    if (a.values != b.values) text += "the stored values; ";
    return text;
}

class Places : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        show(*window);
        ASSERT_TRUE(folder.isValid());
    }
    static void show(TGrafik_Test& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
    }
    QString file(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // A zoom with the mouse into the small image, drawn with Start.
    void zoom(QPoint corner, int height)
    {
        Press(control("Bild"), Qt::LeftButton, corner);
        Press(control("Bild"), Qt::RightButton, corner + QPoint(height * 4 / 3, height));
        click("Start");
    }
    // A new view for the large image, typed, drawn with JuliaStart (whose
    // C is the small image's centre).
    void juliaView(const QString& links, const QString& rechts, const QString& unten, const QString& oben)
    {
        const QChar separator = window->decimalSeparator();
        for (const auto& [field, value] : {std::pair{"j_linksEdit", links}, {"j_rechtsEdit", rechts},
                                           {"j_untenEdit", unten}, {"j_obenEdit", oben}})
            setText(field, QString(value).replace('.', separator));
        click("JuliaStart");
    }
    void key(int key, Qt::KeyboardModifiers modifiers, TGrafik_Test* w = nullptr)
    {
        QTest::keyClick((w ? w : window.get())->findChild<QWidget*>("linksEdit"), Qt::Key(key), modifiers);
    }

    // Ctrl+S with the image (the large one unless julia is false) at its own
    // size into path.
    void save(bool julia, const QString& path)
    {
        dialogs.answerSave = [=](const SaveOffer& offer) -> std::optional<SaveChoice> {
            if (offer.again) return std::nullopt;
            return SaveChoice{julia ? *offer.julia : *offer.mandel, path};
        };
        key(Qt::Key_S, Qt::ControlModifier);
    }
    // Ctrl+O, answered with path, in w.
    static void open(TGrafik_Test& w, RecordingDialogs& d, const QString& path)
    {
        d.answerOpen = path;
        QTest::keyClick(w.findChild<QWidget*>("linksEdit"), Qt::Key_O, Qt::ControlModifier);
    }

    int render(const QStringList& args)
    {
        return QProcess::execute(QStringLiteral(QUARZBLUME_RENDER), QStringList{"--quiet"} + args);
    }

    // A place with every kind of field changed from the start: a zoomed
    // small image drawn after the large one (so the large image's C comes
    // from an earlier view), another kind, colours and thresholds.
    void explore()
    {
        zoom({37, 29}, 48);
        control<QCheckBox>("Grad2Box")->setChecked(false);
        control<QCheckBox>("Grad3Box")->setChecked(true);
        auto* colours = control<ColourBox>("ColorBox2");
        colours->setCurrentIndex((colours->currentIndex() + 5) % colours->count());
        emit colours->activated(colours->currentIndex());
        QTest::keyClick(control("Bereich1Edit"), Qt::Key_Up);
        setText("j_itermaxEdit", "57");
        click("JuliaStart");
        juliaView("-0.7", "0.9", "-0.3", "0.9");
        zoom({51, 40}, 30);
        ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    }

    // The round trip: both images saved, each opened in a window of its
    // own, which then shows everything as this one does.
    void expectSavedPlacesReopen()
    {
        explore();
        const Shot saved = Take(*window);
        save(true, file("julia.png"));
        save(false, file("mandel.png"));
        ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
        for (const char* name : {"julia.png", "mandel.png"}) {
            RecordingDialogs otherDialogs;
            TGrafik_Test other(&otherDialogs);
            show(other);
            open(other, otherDialogs, file(name));
            EXPECT_TRUE(otherDialogs.errors.isEmpty()) << otherDialogs.errors.join('\n').toStdString();
            const Shot opened = Take(other);
            EXPECT_TRUE(opened == saved) << name << ": " << Difference(saved, opened);
            EXPECT_EQ(other.history().size(), 2u) << "the start-up place, then the opened one";
        }
    }

    QTemporaryDir folder;
};

using PointLocalePlaces = Places;

TEST_F(Places, ASavedImageOpensInANewWindowAsTheWindowWas)
{
    ASSERT_EQ(window->decimalSeparator(), QLatin1Char(','));
    expectSavedPlacesReopen();
}

TEST_F(PointLocalePlaces, ASavedImageOpensInANewWindowAsTheWindowWas)
{
    ASSERT_EQ(window->decimalSeparator(), QLatin1Char('.'));
    expectSavedPlacesReopen();
}

// A renderer's image opens as the window's image of its plane, with fields
// that make it: drawn at the window's size, it is the renderer's image at
// that size.
TEST_F(Places, ARenderersImageOpensWithTheFieldsThatMakeIt)
{
    const struct {
        const char* what;
        QStringList args;
        bool julia;
    } cases[] = {
        {"the start-up Julia image", {"--julia", "0.5", "0", "--size", "700x525"}, true},
        {"a zoomed Julia image of another kind and colours",
         {"--kind", "4", "--julia", "0.123", "-0.745", "--view", "-1.1", "0.9", "-0.25", "1.25", "--limit", "80",
          "--bands", "4", "11", "23", "31", "--colours", "clNavy", "#102030", "clRed", "clLime", "clBlack", "clWhite",
          "--size", "700x525"},
         true},
        {"a Julia image of another size", {"--julia", "-0.75", "0.1", "--size", "140x105"}, true},
        {"a parameter-plane image", {"--view", "-0.5", "1.5", "-0.75", "0.75", "--limit", "200", "--size", "160x120"},
         false},
        {"an exponential parameter-plane image of another size", {"--kind", "6", "--size", "320x240"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(render(QStringList(c.args) << file("made.png")), 0);
        // The renderer's image at the window's size.
        const QString size = c.julia ? "700x525" : "160x120";
        ASSERT_EQ(render({"--from", file("made.png"), "--size", size, file("expected.png")}), 0);

        open(*window, dialogs, file("made.png"));
        ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
        const QImage expected = QImage(file("expected.png")).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(c.julia ? bild2() : bild(), expected);

        // The fields draw it again.
        click(c.julia ? "JuliaStart" : "Start");
        EXPECT_EQ(c.julia ? bild2() : bild(), expected) << "drawn again from the fields";
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    }
    EXPECT_EQ(dialogs.openFolders.back(), folder.path()) << "the dialog comes back to the last folder";
}

// What cannot be opened gives one German box and leaves the window as it
// was, its history too.
TEST_F(Places, WhatCannotBeOpenedChangesNothing)
{
    ASSERT_EQ(render({"--size", kHostileSize, file("good.png")}), 0);
    const QByteArray good = FileBytes(file("good.png"));
    zoom({20, 20}, 60);
    save(true, file("window.png"));
    const QByteArray windowFile = FileBytes(file("window.png"));

    struct Case {
        std::string what;
        QByteArray bytes;
        QString says = {};  // words the box must hold, beside the file's name
    };
    std::vector<Case> cases;
    for (const HostileRecipe& hostile : HostileRecipes()) cases.push_back({hostile.what, WithHostileRecipe(good, hostile)});
    const std::pair<const char*, QByteArray> states[] = {
        {"a window state of another version", "quarzblume window 2\nc-from -1.5 2.5 -1.5 1.5\nlast julia\n"},
        {"a window state with a foreign line", "quarzblume window 1\nrm -rf ~\nc-from -1.5 2.5 -1.5 1.5\nlast julia\n"},
        {"a window state with a kind out of range",
         "quarzblume window 1\nmandel 9 100 -1.5 2.5 -1.5 1.5 3 20 15 10 0000ffff 000000ff 00008000 00c0dcc0 00808080 "
         "00808080\nc-from -1.5 2.5 -1.5 1.5\nlast mandel\n"},
        {"a window state whose numbers do not read",
         "quarzblume window 1\nmandel 1 100 -1.5 2.5 -1.5 1e5000 3 20 15 10 0000ffff 000000ff 00008000 00c0dcc0 "
         "00808080 00808080\nc-from -1.5 2.5 -1.5 1.5\nlast mandel\n"},
        {"a window state without its end", "quarzblume window 1\nc-from -1.5 2.5 -1.5 1.5"},
    };
    for (const auto& [what, state] : states)
        cases.push_back({what, WithPngText(windowFile, "Quarzblume window", state)});
    cases.push_back({"a window state whose chunk fails its checksum",
                     WithPngText(windowFile, "Quarzblume window", "quarzblume window 1\n", true)});
    cases.push_back({"a file cut inside its texts", windowFile.left(60)});
    cases.push_back({"a text file", "--size 70x50\n"});
    cases.push_back({"an image of another program", WithoutPngTexts(windowFile)});
    // A chunk whose length field wraps a 32-bit count (0xFFFFFFFC + 12 is 8)
    // or claims 4 GiB, in a file of a few dozen bytes; a sound chunk of more
    // than 4 MiB before the image data.
    const QByteArray header = windowFile.left(33);  // the signature and the header chunk
    for (const char* length : {"\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\xFC", "\xFF\xFF\xFF\xF5"})
        cases.push_back({std::string("a chunk of length ") + QByteArray(length, 4).toHex().toStdString(),
                         header + QByteArray(length, 4) + "tEXt" + QByteArray(13, 'x'),
                         QStringLiteral("ist beschädigt")});
    const QByteArray bigChunk =
        ChunkBytes({"tEXt", "Comment" + QByteArray(1, '\0') + QByteArray(5 << 20, 'x')});
    cases.push_back({"5 MiB of text before the image data", header + bigChunk + windowFile.mid(33),
                     QStringLiteral("enthält vor den Bilddaten mehr als 4 MiB")});

    const Shot before = Take(*window);
    const std::size_t places = window->history().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(file("hostile.png"), c.bytes));
        dialogs.errors.clear();
        open(*window, dialogs, file("hostile.png"));
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors.front().contains(file("hostile.png")) ||
                    dialogs.errors.front().startsWith("Das Bild lässt sich"))
            << dialogs.errors.front().toStdString();
        EXPECT_TRUE(dialogs.errors.front().contains(c.says)) << dialogs.errors.front().toStdString();
        const Shot after = Take(*window);
        EXPECT_TRUE(after == before) << Difference(before, after);
        EXPECT_EQ(window->history().size(), places);
    }
    QFile::remove(file("hostile.png"));
    dialogs.errors.clear();
    open(*window, dialogs, file("hostile.png"));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.front().contains("lässt sich nicht öffnen")) << dialogs.errors.front().toStdString();

    // A C the fields cannot hold exactly.
    ASSERT_EQ(render({"--julia", "0.33333333333333333334", "0", file("fine.png")}), 0);
    dialogs.errors.clear();
    open(*window, dialogs, file("fine.png"));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.front().contains("sein C hat mehr Stellen")) << dialogs.errors.front().toStdString();
    EXPECT_TRUE(Take(*window) == before);
}

// A PNG dropped on the window, over an image or a field, opens as Ctrl+O
// opens it; anything else dropped is not taken.
TEST_F(Places, ADroppedPngOpens)
{
    ASSERT_EQ(render({"--julia", "0.25", "0.5", "--limit", "60", "--size", "700x525", file("dropped.png")}), 0);
    const auto drop = [&](QWidget* target, const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        if (accepted) QApplication::sendEvent(target, &dropped);
        return accepted;
    };
    const Shot before = Take(*window);
    EXPECT_FALSE(drop(control("Bild2"), file("nothing.txt")));
    EXPECT_TRUE(Take(*window) == before);

    for (const char* target : {"Bild2", "j_linksEdit"}) {
        click("AnfangswerteBitBtn");
        EXPECT_TRUE(drop(control(target), file("dropped.png"))) << target;
        EXPECT_EQ(bild2(), QImage(file("dropped.png")).convertToFormat(QImage::Format_RGB32)) << target;
        EXPECT_EQ(text("Cr_Edit"), "0,25") << target;
        EXPECT_EQ(text("j_linksEdit"), "-2") << "no text dropped into the field";
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
}

// Five renders (three mouse zooms into the small image, two of the large
// image), then back through every one of them and forward again; a zoom
// after going back drops the places ahead.
// One step of exploring is one place: a Start (a mouse zoom), with the
// JuliaStart of its centre when that comes right after it; a Start or a
// JuliaStart on its own is one too. Alt+Left undoes a step, both images as
// they were; Alt+Right does it again.
TEST_F(Places, BackAndForthThroughTheZoomsDrawsEachPlaceAsItWas)
{
    std::vector<Shot> places{Take(*window)};
    zoom({30, 25}, 60);
    const Shot zoomedOnly = Take(*window);
    juliaView("-1", "1", "-0.75", "0.75");  // the JuliaStart right after: the same step
    places.push_back(Take(*window));
    zoom({60, 40}, 45);  // a Start on its own
    places.push_back(Take(*window));
    zoom({20, 10}, 60);
    click("JuliaStart");
    places.push_back(Take(*window));
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    EXPECT_EQ(window->history().size(), 4u);
    for (int step = 2; step >= 0; --step) {
        key(Qt::Key_Left, Qt::AltModifier);
        const Shot shot = Take(*window);
        EXPECT_TRUE(shot == places[step]) << "back to place " << step << ": " << Difference(places[step], shot);
        EXPECT_FALSE(shot == zoomedOnly) << "half a step";
    }
    key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(Take(*window) == places[0]) << "nothing before the first place";

    for (int step = 1; step <= 3; ++step) {
        key(Qt::Key_Right, Qt::AltModifier);
        EXPECT_TRUE(Take(*window) == places[step]) << "forward to place " << step;
    }
    key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(Take(*window) == places[3]) << "nothing after the last place";

    // The mouse's side buttons over the window do the same.
    Press(control("Bild2"), Qt::BackButton, {10, 10});
    EXPECT_TRUE(Take(*window) == places[2]);
    Press(control("Bereich1Edit"), Qt::BackButton, {3, 3});
    EXPECT_TRUE(Take(*window) == places[1]);
    Press(control("Bild"), Qt::ForwardButton, {3, 3});
    EXPECT_TRUE(Take(*window) == places[2]);

    // A JuliaStart after a step back is a step of its own, and drops the
    // places ahead.
    juliaView("-1.5", "1.5", "-1", "1");
    EXPECT_EQ(window->history().size(), 4u);
    const Shot ownJulia = Take(*window);
    key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(Take(*window) == places[2]);
    key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(Take(*window) == ownJulia);

    // A new zoom from place 1 drops the places after it; its JuliaStart
    // right after it is the same step.
    key(Qt::Key_Left, Qt::AltModifier);
    key(Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(Take(*window) == places[1]);
    zoom({10, 10}, 90);
    click("JuliaStart");
    const Shot zoomed = Take(*window);
    EXPECT_EQ(window->history().size(), 3u);
    key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(Take(*window) == zoomed) << "nothing ahead of the new place";
    key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(Take(*window) == places[1]);
}

// A quick second press of a side button at the spot of the first comes as
// a double click, and steps once more all the same, over an image or any
// other control.
TEST_F(Places, AQuickSecondPressOfASideButtonStepsAgain)
{
    std::vector<Shot> shots{Take(*window)};
    zoom({30, 25}, 60);
    shots.push_back(Take(*window));
    zoom({60, 40}, 45);
    shots.push_back(Take(*window));
    zoom({20, 10}, 60);
    shots.push_back(Take(*window));
    // As the toolkit hands a double click to a control: a press and a
    // release, then the double click (for the second press) and a release.
    const auto pressTwice = [](QWidget* control, Qt::MouseButton button) {
        const QPointF at(3, 3), global = control->mapToGlobal(at);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, at, global, button, down ? button : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(control, &event);
        }
    };
    for (const char* over : {"Bild", "Bild2", "Bereich1Edit", "Start"}) {
        pressTwice(control(over), Qt::BackButton);
        EXPECT_TRUE(Take(*window) == shots[1]) << "back twice over " << over;
        pressTwice(control(over), Qt::ForwardButton);
        EXPECT_TRUE(Take(*window) == shots[3]) << "forward twice over " << over;
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
}

TEST(PlaceHistory, KeepsTheNewestPlacesInOrder)
{
    PlaceHistory history;
    const auto place = [](int n) {
        Place p;
        p.cFrom[0] = QString::number(n);
        return p;
    };
    const int recorded = int(PlaceHistory::kMost) + 500;
    for (int n = 0; n < recorded; ++n) history.record(place(n));
    EXPECT_GE(history.size(), 1000u);
    for (int n = recorded - 2; n >= recorded - int(history.size()); --n) {
        const auto back = history.back();
        ASSERT_TRUE(back);
        ASSERT_EQ(back->cFrom[0], QString::number(n));
    }
    EXPECT_FALSE(history.back()) << "the oldest places are gone";
    ASSERT_EQ(history.forward()->cFrom[0], QString::number(recorded - int(history.size()) + 1));
}

TEST(WindowState, AStateReadsBackAsItWasWritten)
{
    Place place;
    place.mandel = DrawnImage{{"-0.5", "1.5", "-0.75", "0.75"}, "100", Grad3, {}};
    place.julia = DrawnImage{{"-2", "2", "-1.5", "1.5"}, "4 0", Expo, {}};  // a limit typed with a blank
    place.julia->settings.farbe1 = 0x00123456;
    place.julia->settings.bereich2 = -7;
    place.cFrom = {"-1.5", "2.5", "%odd", ""};
    place.juliaLast = true;
    const auto read = WindowStateOf(WindowStateText(place));
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == place);
    place.mandel.reset();
    EXPECT_TRUE(WindowStateOf(WindowStateText(place)) == place);
}

}  // namespace
