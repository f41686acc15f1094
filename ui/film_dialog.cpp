// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/film_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "output/image_format.h"
#include "output/recipe.h"
#include "ui/image_choices.h"
#include "ui/save_dialog.h"

namespace quarzblume {

namespace {

// Builds the film dialog and turns its fields into a FilmChoice. choice() does the work: it takes
// the way of the chosen image from the picked place on, checks name, length and size, and gives
// either a complete film or the reason for refusing. Saving and copying the command both go
// through shownChoice(), which puts that reason in the dialog. Copying also writes the places'
// file first, as the command reads it; saving only closes the dialog, and the caller gets the film
// by calling choice() again.
constexpr int kFramesEntry = 0;  // of the unit: "Bilder", then "Sekunden"
constexpr int kVideoEntry = 0;   // of the kind: "Video", then "Einzelbilder (PNG)"

QString DefaultFilmPath(bool video, const QString& folder)
{
    // kindChosen() compares the file field with these paths to tell a name still at its default
    // from one the user typed, so the same kind and folder must give the same path.
    return QDir(NewFileFolder(folder))
        .filePath(video ? QStringLiteral("quarzblume-film.mp4") : QStringLiteral("quarzblume-film-%05d.png"));
}

bool SamePlace(const FilmPlace& a, const FilmPlace& b)
{
    // Compared exactly, without a tolerance: places that differ by the least amount count as two.
    return a.view.links == b.view.links && a.view.rechts == b.view.rechts && a.view.unten == b.view.unten &&
           a.view.oben == b.view.oben && a.cr == b.cr && a.ci == b.ci;
}

}  // namespace

QString PathFileBeside(const QString& film)
{
    const QFileInfo info(film);
    QString stem = info.fileName();
    // Cuts at the first % or the last dot, whichever comes first: "quarzblume-film-%05d.png" is
    // cut to "quarzblume-film-", loses its dash and becomes "quarzblume-film.orte", as does
    // "quarzblume-film.mp4". Of "%05d.png" nothing is left, and the name falls back to
    // "film.orte".
    stem.truncate(std::min(stem.indexOf('%') < 0 ? stem.size() : stem.indexOf('%'),
                           stem.lastIndexOf('.') < 0 ? stem.size() : stem.lastIndexOf('.')));
    while (stem.endsWith('-') || stem.endsWith('_')) stem.chop(1);
    if (stem.isEmpty()) stem = QStringLiteral("film");
    return info.dir().filePath(stem + QStringLiteral(".orte"));
}

bool WritePathFile(const FilmChoice& choice)
{
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure leaves
    // an older file whole. write() needs no check of its own, as commit() fails after a write
    // error.
    QSaveFile file(choice.pathFile);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QByteArray::fromStdString(PathFileText(choice.film)));
    return file.commit();
}

QString FilmCommandOf(const FilmChoice& choice)
{
    const std::string path = QFile::encodeName(choice.path).toStdString();
    // A null settings pointer stands for numbered frames; only a video passes its settings.
    return QString::fromStdString(FilmCommand(RendererCommand().toStdString(), choice.film,
                                              QFile::encodeName(choice.pathFile).toStdString(), path,
                                              choice.video ? &choice.settings : nullptr));
}

FilmDialog::FilmDialog(const FilmOffer& offer, QWidget* parent) : QDialog(parent), offer_(offer)
{
    setObjectName(QStringLiteral("FilmDialog"));
    setWindowTitle(QStringLiteral("Film speichern"));

    // The mouse zooms the small image: its way is the one explored.
    const ImageChoice images = MakeImageChoice(this, offer_.julia.has_value(), offer_.mandel.has_value(), false,
                                               QStringLiteral("FilmJulia"), QStringLiteral("FilmMandel"));
    julia_ = images.julia;
    mandel_ = images.mandel;

    from_ = new QComboBox(this);
    from_->setObjectName(QStringLiteral("FilmFrom"));
    length_ = new QSpinBox(this);
    length_->setObjectName(QStringLiteral("FilmLength"));
    length_->setRange(1, 1000000);
    length_->setValue(10);
    unit_ = new QComboBox(this);
    unit_->setObjectName(QStringLiteral("FilmUnit"));
    unit_->addItems({QStringLiteral("Bilder"), QStringLiteral("Sekunden")});
    unit_->setCurrentIndex(1);
    fps_ = new QSpinBox(this);
    fps_->setObjectName(QStringLiteral("FilmFps"));
    fps_->setRange(1, kMostFps);
    fps_->setValue(VideoSettings{}.fps);
    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(length_);
    lengthRow->addWidget(unit_);
    auto* fpsLabel = new QLabel(QStringLiteral("Bilder je Sek&unde:"), this);
    fpsLabel->setBuddy(fps_);
    lengthRow->addWidget(fpsLabel);
    lengthRow->addWidget(fps_);

    size_ = new SizeChoice(this, QStringLiteral("Film"), {1, 2, 4});
    antialias_ = MakeAntialiasBox(this, QStringLiteral("FilmAntialias"));

    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("FilmKind"));
    kind_->addItems({QStringLiteral("Video"), QStringLiteral("Einzelbilder (PNG)")});
    file_ = new QLineEdit(DefaultFilmPath(true, offer_.folder), this);
    file_->setObjectName(QStringLiteral("FilmFile"));
    file_->setMinimumWidth(360);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Von Ort:"), from_);
    form->addRow(QStringLiteral("&Länge:"), lengthRow);
    form->addRow(QStringLiteral("G&röße:"), size_->box());
    form->addRow(QString(), size_->ownSize());
    form->addRow(QStringLiteral("Kan&tenglättung:"), antialias_);
    form->addRow(QStringLiteral("&Als:"), kind_);
    form->addRow(QStringLiteral("&Datei:"), file_);
    // A row that holds a layout gets no buddy from the form, so the label's shortcut needs its
    // field named here.
    static_cast<QLabel*>(form->labelForField(lengthRow))->setBuddy(length_);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("FilmProblem"));
    problem_->setWordWrap(true);
    problem_->hide();

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&Speichern"), QDialogButtonBox::AcceptRole)->setDefault(true);
    auto* copy = buttons->addButton(QStringLiteral("Befehl k&opieren"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("CopyFilmCommand"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);

    auto* column = new QVBoxLayout(this);
    column->addWidget(images.box);
    column->addLayout(form);
    column->addWidget(problem_);
    column->addWidget(buttons);

    // One connection is enough for both images: toggled comes when julia_ is checked and when it
    // is unchecked.
    connect(julia_, &QRadioButton::toggled, this, &FilmDialog::imageChosen);
    connect(kind_, &QComboBox::currentIndexChanged, this, &FilmDialog::kindChosen);
    connect(copy, &QPushButton::clicked, this, &FilmDialog::copyCommand);
    connect(buttons, &QDialogButtonBox::accepted, this, &FilmDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FilmDialog::reject);
    // No signal has filled the start places and the size yet, so this is done once by hand; from_
    // and size_ must exist by now.
    imageChosen();
}

const RenderRequest& FilmDialog::chosenImage() const
{
    // The chosen image must have been offered, since the optional is dereferenced without a check.
    return julia_->isChecked() ? *offer_.julia : *offer_.mandel;
}

const std::vector<FilmPlace>& FilmDialog::chosenPlaces() const
{
    return julia_->isChecked() ? offer_.juliaPlaces : offer_.mandelPlaces;
}

// The places and sizes follow the image.
void FilmDialog::imageChosen()
{
    const RenderRequest& image = chosenImage();
    const int places = static_cast<int>(chosenPlaces().size());
    {
        const QSignalBlocker quiet(from_);
        from_->clear();
        // The last place is where the film ends and so is no start: 5 places give the entries 1 to
        // 4. With no place or just one, the list still gets entry 1, so it is never empty.
        for (int p = 0; p + 1 < std::max(places, 2); ++p)
            from_->addItem(p == 0 ? QStringLiteral("1 (der Anfang des Weges)") : QString::number(p + 1));
        from_->setCurrentIndex(0);
    }
    size_->follow(image.width, image.height);
}

// A default file name follows the kind of film.
void FilmDialog::kindChosen()
{
    const bool video = kind_->currentIndex() == kVideoEntry;
    // Only a name that is still the other kind's default is swapped; a name typed by the user
    // stays, and choice() checks its ending.
    if (file_->text() == DefaultFilmPath(!video, offer_.folder)) file_->setText(DefaultFilmPath(video, offer_.folder));
}

std::optional<FilmChoice> FilmDialog::choice(QString* problem) const
{
    const auto refuse = [problem](const QString& why) -> std::optional<FilmChoice> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    // The way from the chosen place to the one shown now, each place once.
    const std::vector<FilmPlace>& all = chosenPlaces();
    std::vector<FilmPlace> places;
    // Entry p of from_ is place p of the way. Only neighbours are compared, so A, A, B, A becomes
    // A, B, A; a repeat would otherwise claim a frame of its own in the count below.
    for (std::size_t p = std::size_t(std::max(from_->currentIndex(), 0)); p < all.size(); ++p)
        if (places.empty() || !SamePlace(places.back(), all[p])) places.push_back(all[p]);
    if (places.empty()) return refuse(QStringLiteral("Es gibt noch keinen Weg für einen Film."));

    FilmChoice chosen;
    chosen.video = kind_->currentIndex() == kVideoEntry;
    chosen.path = QFileInfo(file_->text().trimmed()).absoluteFilePath();
    chosen.pathFile = PathFileBeside(chosen.path);
    chosen.settings.fps = fps_->value();
    const std::string file = QFile::encodeName(chosen.path).toStdString();
    std::string why;
    if (file_->text().trimmed().isEmpty()) return refuse(QStringLiteral("Bitte einen Dateinamen angeben."));
    if (chosen.video && !VideoFormatOf(file))
        return refuse(QStringLiteral("Der Dateiname eines Videos muss auf .mp4, .mkv oder .webm enden."));
    if (!chosen.video && (FormatOf(file) != ImageFormat::Png || !FramePattern::Parse(file, why)))
        return refuse(QStringLiteral("Der Dateiname der Einzelbilder muss eine Nummer wie %05d enthalten und auf "
                                     ".png enden."));

    Film& film = chosen.film;
    film.first = chosenImage();
    film.first.width = size_->width();
    film.first.height = size_->height();
    film.first.antialias = AntialiasOf(antialias_);
    film.first.view = places.front().view;
    // Only a Julia image takes its iteration from the place; the other keeps the one of its last
    // render.
    if (film.first.iteration.julia)
        film.first.iteration = Iteration::DynamicPlane(places.front().cr, places.front().ci);
    // The first place already sits in film.first, so places holds just the rest: 5 places leave 4
    // here.
    film.places.assign(places.begin() + 1, places.end());
    // Counted in 64 bits so that the limit check sees the true product; 10 seconds at 25 frames a
    // second make 250 frames.
    const std::int64_t frames =
        unit_->currentIndex() == kFramesEntry ? length_->value() : std::int64_t{length_->value()} * fps_->value();
    if (frames > std::numeric_limits<std::int32_t>::max())
        return refuse(QStringLiteral("So viele Bilder kann ein Film nicht haben."));
    film.frames = static_cast<std::int32_t>(frames);
    if (std::size_t(film.frames) < places.size())
        return refuse(QStringLiteral("Der Weg hat %1 Orte: der Film braucht mindestens so viele Bilder, eines für "
                                     "jeden Ort.")
                          .arg(places.size()));
    if (FilmProblemOf(film).problem != FilmProblem::None)
        return refuse(QStringLiteral("Ein Ort des Weges ist gegen den vorigen gespiegelt: ein Zoom kann ihn nicht "
                                     "wenden."));
    // The limits of PNG hold for a video as well, whatever its own format.
    if (AntialiasRefusal(film.first.antialias, film.first.width, film.first.height) ||
        SizeProblemOf(ImageFormat::Png, film.first.width, film.first.height) != SizeProblem::None)
        return refuse(QStringLiteral("Bilder von %1 × %2 Pixeln sind für einen Film zu groß.")
                          .arg(film.first.width)
                          .arg(film.first.height));
    return chosen;
}

std::optional<FilmChoice> FilmDialog::shownChoice()
{
    // On success the text is empty and the label is hidden, which clears a reason left from an
    // earlier try.
    QString problem;
    auto chosen = choice(&problem);
    problem_->setText(problem);
    problem_->setVisible(!chosen);
    return chosen;
}

// The command, and beside the film the places' file it reads.
void FilmDialog::copyCommand()
{
    const auto chosen = shownChoice();
    if (!chosen) return;
    // The file goes first: if it cannot be written, the clipboard keeps its content rather than a
    // command without its places.
    if (!WritePathFile(*chosen)) {
        problem_->setText(QStringLiteral("Die Datei „%1“ mit den Orten des Weges kann nicht geschrieben werden.")
                              .arg(chosen->pathFile));
        problem_->show();
        return;
    }
    QApplication::clipboard()->setText(FilmCommandOf(*chosen));
}

void FilmDialog::accept()
{
    // Returning without QDialog::accept() keeps the dialog open with its fields as they are, so
    // askFilm() reads a choice only once it has passed.
    const auto chosen = shownChoice();
    if (!chosen) return;
    // Frames of the same names are replaced as a film's frames always are.
    if (chosen->video && !MayReplace(this, chosen->path)) return;
    QDialog::accept();
}

}  // namespace quarzblume
