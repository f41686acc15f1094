// SPDX-License-Identifier: GPL-3.0-or-later
// "Film speichern" on its own: the places of its way in words, the size a
// film starts with, where its frames go, and the choices it shows again
// after a film failed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <tuple>
#include <vector>

#include "ui/film_dialog.h"

using namespace quarzblume;

namespace {

RenderRequest Image(bool julia, std::int32_t width, std::int32_t height, Funktionstyp kind = Grad2)
{
    RenderRequest image;
    if (julia) image.plane = Plane::Dynamic(0.5L, 0);
    image.kind = kind;
    image.width = width;
    image.height = height;
    return image;
}

QStringList FromEntries(const FilmDialog& dialog)
{
    QStringList entries;
    const auto* from = dialog.findChild<QComboBox*>("FilmFrom");
    for (int i = 0; i < from->count(); ++i) entries << from->itemText(i);
    return entries;
}

// Each place of "Von Ort", and the place shown now where the film ends:
// its number, the kind, for a Julia set C, the centre, and the zoom against
// the start-up view, in German numbers.
TEST(FilmDialogTest, DescribesEachPlaceOfTheWayInAFewWords)
{
    const QString g = QString(QChar(0x202F));  // the narrow space between groups of digits
    struct Case {
        bool julia;
        Funktionstyp kind;
        std::vector<FilmPlace> places;       // of the chosen image
        std::vector<FilmPlace> smallPlaces;  // of the small image, for a Julia film's C
        QStringList from;
        QString to;
    };
    const Case cases[] = {
        {false,
         Grad2,
         {{{-1.5L, 2.5L, -1.5L, 1.5L}},
          {{-0.74368L, -0.74352L, 0.13174L, 0.13186L}},
          {{-0.743643887039L, -0.743643887035L, 0.131825904203L, 0.131825904206L}}},
         {},
         {"1: 2.Grades, Mitte 0,5 + 0i, 1 : 1", "2: 2.Grades, Mitte −0,7436 + 0,1318i, 1 : 25" + g + "000"},
         "3: 2.Grades, Mitte −0,743643887037 + 0,1318259042045i, 1 : 1·10¹²"},
        {false,
         Expo,
         {{{-5.0L, 3.0L, -3.5L, 2.5L}}, {{0.2L, 1.8L, -0.6L, 0.6L}}},
         {},
         {"1: Exponential, Mitte −1 − 0,5i, 2 : 1"},
         "2: Exponential, Mitte 1 + 0i, 1 : 2,5"},
        {true,
         Grad3,
         {{{-2.0L, 2.0L, -1.5L, 1.5L}, 0.25L, -0.5L}, {{0.0L, 0.2L, -0.075L, 0.075L}, -0.123L, 0.745L}},
         {{{-1.5L, 2.5L, -1.5L, 1.5L}}, {{-0.143L, -0.103L, 0.73L, 0.76L}}},
         {"1: 3.Grades, C = 0,25 − 0,5i, Mitte 0 + 0i, 1 : 1"},
         "2: 3.Grades, C = −0,123 + 0,745i, Mitte 0,1 + 0i, 1 : 20"},
    };
    for (const Case& c : cases) {
        FilmOffer offer;
        offer.mandel = Image(false, 160, 120, c.kind);
        offer.julia = Image(true, 700, 525, c.kind);
        (c.julia ? offer.juliaPlaces : offer.mandelPlaces) = c.places;
        if (c.julia) offer.mandelPlaces = c.smallPlaces;
        FilmDialog dialog(offer);
        dialog.findChild<QRadioButton*>(c.julia ? "FilmJulia" : "FilmMandel")->setChecked(true);
        EXPECT_EQ(FromEntries(dialog), c.from) << c.to.toStdString();
        EXPECT_EQ(dialog.findChild<QLabel*>("FilmTo")->text(), c.to);
    }
}

// Either image's film starts 1280 pixels wide in the image's shape, and
// any other size can still be had.
TEST(FilmDialogTest, AFilmStarts1280PixelsWideInTheShapeOfItsImage)
{
    for (const auto& [julia, width, height, filmHeight] :
         {std::tuple{true, 700, 525, 960}, std::tuple{false, 160, 120, 960}, std::tuple{false, 320, 180, 720},
          std::tuple{true, 1000, 333, 426}}) {
        FilmOffer offer;
        (julia ? offer.julia : offer.mandel) = Image(julia, width, height);
        (julia ? offer.juliaPlaces : offer.mandelPlaces) = {{{-1, 1, -1, 1}}, {{0, 1, 0, 1}}};
        FilmDialog dialog(offer);
        const auto chosen = dialog.choice();
        ASSERT_TRUE(chosen) << width;
        EXPECT_EQ(chosen->film.first.width, 1280) << width;
        EXPECT_EQ(chosen->film.first.height, filmHeight) << width;
        auto* size = dialog.findChild<QComboBox*>("FilmSize");
        EXPECT_EQ(size->currentText(), QStringLiteral("1280 Pixel breit (1280 × %1)").arg(filmHeight));
        size->setCurrentIndex(size->count() - 1);  // "Andere Größe"
        EXPECT_EQ(size->currentText(), "Andere Größe");
        dialog.findChild<QSpinBox*>("FilmWidth")->setValue(333);
        dialog.findChild<QSpinBox*>("FilmHeight")->setValue(222);
        const auto own = dialog.choice();
        ASSERT_TRUE(own);
        EXPECT_EQ(own->film.first.width, 333);
        EXPECT_EQ(own->film.first.height, 222);
        size->setCurrentIndex(0);  // the image's own
        EXPECT_EQ(dialog.choice()->film.first.width, width);
    }
}

// A video goes into the folder new files go to; frames, into a folder of
// their own there, named after the film.
TEST(FilmDialogTest, FramesGoIntoAFolderOfTheirOwnAndAVideoBesideTheOtherFiles)
{
    const QString folder = QDir::tempPath();
    FilmOffer offer;
    offer.mandel = Image(false, 160, 120);
    offer.mandelPlaces = {{{-1, 1, -1, 1}}, {{0, 1, 0, 1}}};
    offer.folder = folder;
    FilmDialog dialog(offer);
    auto* file = dialog.findChild<QLineEdit*>("FilmFile");
    auto* kind = dialog.findChild<QComboBox*>("FilmKind");
    EXPECT_EQ(file->text(), QDir(folder).filePath("quarzblume-film.mp4"));
    kind->setCurrentIndex(1);  // "Einzelbilder (PNG)"
    EXPECT_EQ(file->text(), QDir(folder).filePath("quarzblume-film/quarzblume-film-%05d.png"));
    const auto chosen = dialog.choice();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->pathFile, QDir(folder).filePath("quarzblume-film/quarzblume-film.orte"));
    EXPECT_EQ(FolderAfterFilm(*chosen), folder) << "a later film's folder does not go inside this one";
    kind->setCurrentIndex(0);
    EXPECT_EQ(file->text(), QDir(folder).filePath("quarzblume-film.mp4"));
    EXPECT_EQ(FolderAfterFilm(*dialog.choice()), folder);
}

// The dialog shown again after a failed film shows every choice as it was
// left, and so makes the same film.
TEST(FilmDialogTest, AFailedFilmsChoicesAreShownAgain)
{
    FilmOffer offer;
    offer.mandel = Image(false, 160, 120);
    offer.julia = Image(true, 700, 525);
    offer.mandelPlaces = {{{-1.5L, 2.5L, -1.5L, 1.5L}}, {{-1, 1, -0.75L, 0.75L}}, {{0, 1, 0, 0.75L}}, {{0, 0.5L, 0, 0.375L}}};
    offer.juliaPlaces = {{{-2, 2, -1.5L, 1.5L}, 0.5L, 0}, {{-2, 2, -1.5L, 1.5L}, 0, 0}, {{-2, 2, -1.5L, 1.5L}, 0.5L, 0.375L},
                         {{-1, 1, -0.75L, 0.75L}, 0.25L, 0.1875L}};
    for (const bool julia : {false, true}) {
        FilmDialog first(offer);
        first.findChild<QRadioButton*>(julia ? "FilmJulia" : "FilmMandel")->setChecked(true);
        first.findChild<QComboBox*>("FilmFrom")->setCurrentIndex(1);
        first.findChild<QComboBox*>("FilmWay")->setCurrentIndex(1);   // as explored
        first.findChild<QComboBox*>("FilmUnit")->setCurrentIndex(0);  // "Bilder"
        first.findChild<QSpinBox*>("FilmLength")->setValue(17);
        first.findChild<QSpinBox*>("FilmFps")->setValue(12);
        first.findChild<QComboBox*>("FilmSize")->setCurrentIndex(4);  // "Andere Größe"
        first.findChild<QSpinBox*>("FilmWidth")->setValue(640);
        first.findChild<QSpinBox*>("FilmHeight")->setValue(400);
        first.findChild<QComboBox*>("FilmAntialias")->setCurrentIndex(2);  // "3×3"
        first.findChild<QComboBox*>("FilmKind")->setCurrentIndex(1);       // "Einzelbilder (PNG)"
        first.findChild<QLineEdit*>("FilmFile")->setText("/tmp/nirgends/weg-%04d.png");
        offer.again = first.choice();
        ASSERT_TRUE(offer.again) << julia;

        FilmDialog again(offer);
        EXPECT_TRUE(again.findChild<QRadioButton*>(julia ? "FilmJulia" : "FilmMandel")->isChecked()) << julia;
        EXPECT_EQ(again.findChild<QComboBox*>("FilmFrom")->currentIndex(), 1);
        EXPECT_EQ(again.findChild<QComboBox*>("FilmWay")->currentIndex(), 1);
        EXPECT_EQ(again.findChild<QComboBox*>("FilmUnit")->currentIndex(), 0);
        EXPECT_EQ(again.findChild<QSpinBox*>("FilmLength")->value(), 17);
        EXPECT_EQ(again.findChild<QSpinBox*>("FilmFps")->value(), 12);
        EXPECT_EQ(again.findChild<QComboBox*>("FilmSize")->currentIndex(), 4);
        EXPECT_EQ(again.findChild<QSpinBox*>("FilmWidth")->value(), 640);
        EXPECT_EQ(again.findChild<QSpinBox*>("FilmHeight")->value(), 400);
        EXPECT_EQ(again.findChild<QComboBox*>("FilmAntialias")->currentIndex(), 2);
        EXPECT_EQ(again.findChild<QComboBox*>("FilmKind")->currentIndex(), 1);
        EXPECT_EQ(again.findChild<QLineEdit*>("FilmFile")->text(), "/tmp/nirgends/weg-%04d.png");
        const auto shown = again.choice();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->film.frames, 17);
        EXPECT_EQ(shown->film.places.size(), 2u) << "from the second place, through the third, to the fourth";
        EXPECT_EQ(shown->film.first.plane.julia, julia);
        EXPECT_EQ(julia ? shown->film.first.plane.cr : shown->film.first.view.links, julia ? 0 : -1);
        EXPECT_EQ(shown->path, offer.again->path);
    }
}

}  // namespace
