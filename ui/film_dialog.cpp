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

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "engine/faults.h"
#include "engine/kinds.h"
#include "engine/start_up.h"
#include "output/image_format.h"
#include "output/recipe.h"
#include "ui/confirmation.h"
#include "ui/deep_view.h"
#include "ui/image_choices.h"
#include "ui/save_dialog.h"
#include "ui/save_messages.h"

namespace quarzblume {

namespace {

// These numbers are positions in the combo boxes, so they must match the order in which the
// constructor adds the entries; restore, kindChosen and choice compare currentIndex with them.
constexpr int kFramesEntry = 0;    // of the unit: "Bilder", then "Sekunden"
constexpr int kSecondsEntry = 1;
constexpr int kVideoEntry = 0;     // of the kind: "Video", then "Einzelbilder (PNG)"
constexpr int kFramesKindEntry = 1;
constexpr int kStraightEntry = 0;  // of the way: straight, then as explored
constexpr int kExploredEntry = 1;

// A video is one file beside the others; a film's frames, many, get a
// folder of their own.
QString DefaultFilmPath(bool video, const QString& folder)
{
    // kindChosen compares the field's text with this result to tell a default from a typed name,
    // so the same kind and folder must give the same path while the dialog is open.
    return QDir(NewFileFolder(folder))
        .filePath(video ? QStringLiteral("quarzblume-film.mp4")
                        : QStringLiteral("quarzblume-film/quarzblume-film-%05d.png"));
}

// The typographic minus, not the ASCII hyphen. ComplexText looks for this very character at the
// start of Decimal's text, so both must go on using the same one.
const QChar kMinus(0x2212);
const QChar kGroupSpace(0x202F);  // narrow and unbreakable, as digits are grouped in print

QString KindName(Funktionstyp kind)
{
    // The label is built from its data and size, so it need not end in a zero byte. A kind without
    // facts falls back to its number.
    if (const std::optional<KindFacts> facts = FactsOf(kind))
        return QString::fromUtf8(facts->label.data(), static_cast<qsizetype>(facts->label.size()));
    return QStringLiteral("Funktionstyp %1").arg(static_cast<int>(kind));
}

// "a·10ⁿ" with digits significant digits, as German text writes it.
QString Scientific(Coordinate value, int digits)
{
    // to_chars writes no terminating zero, so the end pointer marks the text's length. The
    // precision counts digits after the point and one stands before it, hence digits - 1: two
    // digits of 25300000000 give "2.5e+10".
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, std::max(digits - 1, 0));
    if (error != std::errc()) return QStringLiteral("?");
    const std::string_view written(text, std::size_t(end - text));
    const std::size_t e = written.find('e');
    QString mantissa = QString::fromLatin1(written.substr(0, e));
    // Zeros may go only when there is a point, where they follow the fraction: "2.50" becomes
    // "2.5", and "3.0" becomes "3." and then "3".
    if (mantissa.contains('.')) {
        while (mantissa.endsWith('0')) mantissa.chop(1);
        if (mantissa.endsWith('.')) mantissa.chop(1);
    }
    mantissa.replace('.', ',').replace('-', kMinus);
    int exponent = 0;
    const std::string_view power = written.substr(e + 1);
    // from_chars takes a leading minus but not a plus, so a plus is stepped over; "+09" is read as
    // 9 and "-05" as -5.
    std::from_chars(power.data() + (power.front() == '+' ? 1 : 0), power.data() + power.size(), exponent);
    static const char16_t kRaised[] = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
    QString raised = exponent < 0 ? QString(QChar(0x207B)) : QString();
    // The sign was written above as a raised minus; std::abs keeps it out of this loop, where each
    // character must be a digit to index kRaised.
    for (const QChar digit : QString::number(std::abs(exponent))) raised += QChar(kRaised[digit.unicode() - '0']);
    return mantissa + QStringLiteral("·10") + raised;
}

// value with at most decimals digits after the comma, no trailing zeros,
// never "−0"; past 10¹⁵, as a power of ten.
QString Decimal(Coordinate value, int decimals)
{
    if (!IsFinite(value)) return QStringLiteral("?");
    // This bound also keeps the fixed text below within its buffer: a sign, some 15 digits, the
    // point and the at most 18 decimals DecimalsFor allows fit well into 64 characters.
    if (std::fabs(value) >= 1e15L) return Scientific(value, 15);
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return QStringLiteral("?");
    QString written = QString::fromLatin1(text, end - text);
    // Without the check for a point, a whole number would lose zeros that count: 100 would turn
    // into 1.
    if (written.contains('.')) {
        while (written.endsWith('0')) written.chop(1);
        if (written.endsWith('.')) written.chop(1);
    }
    // A small negative value can round to nothing: -0.0001 with two decimals is written "-0.00",
    // trimmed to "-0", and becomes "0" here.
    if (written == QStringLiteral("-0")) written = QStringLiteral("0");
    return written.replace('.', ',').replace('-', kMinus);
}

// "a + bi" or "a − bi".
QString ComplexText(Coordinate re, Coordinate im, int decimals)
{
    // The sign is taken from the rounded text, not from the value, so an imaginary part of -0.0001
    // at two decimals reads "+ 0i" and agrees with the digits shown.
    QString imaginary = Decimal(im, decimals);
    const bool negative = imaginary.startsWith(kMinus);
    if (negative) imaginary.remove(0, 1);
    return QStringLiteral("%1 %2 %3i").arg(Decimal(re, decimals), negative ? QString(kMinus) : QStringLiteral("+"),
                                          imaginary);
}

// The digits after the comma that tell apart two points a hundredth of
// width apart.
int DecimalsFor(Coordinate width)
{
    // For a width of 0.003, -log10 is about 2.52, rounded up to 3, plus 2 gives 5 decimals, enough
    // for steps of 0.00003. A width of 4 gives 2. A width of 0 makes the logarithm infinite and
    // falls back to 6; fabs lets a mirrored view, whose width is negative, pass too.
    const Coordinate digits = std::ceil(-std::log10(std::fabs(width))) + 2;
    return IsFinite(digits) ? static_cast<int>(std::clamp(digits, 0.0L, 18.0L)) : 6;
}

// A ratio's larger side: up to 10 with one decimal, then whole and grouped
// in threes, from 10⁹ on as a power of ten.
QString RatioSide(Coordinate side)
{
    // The one decimal may round up to the next step: 9.96 is written "10.0" and trimmed to "10",
    // which joins on to the whole numbers that follow.
    if (side < 10) return Decimal(side, 1);
    if (side >= 1e9L) return Scientific(side, 2);
    QString digits = QString::number(static_cast<std::int64_t>(std::llround(side)));
    // Going from the right keeps the positions still to come valid, as each insertion moves only
    // what lies behind it: 1234567 is split at 4, then at 1, into 1 234 567.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, kGroupSpace);
    return digits;
}

// How deep width is zoomed into a plane whose start-up view is start
// wide: "1 : 25 000", or "2 : 1" for a view wider than that.
QString ZoomText(Coordinate start, Coordinate width)
{
    // With a start 4 wide, a width of 0.00016 gives 25000 and "1 : 25 000"; a width of 8 gives
    // 0.5, which is turned over into "2 : 1".
    const Coordinate zoom = start / std::fabs(width);
    // A width of 0 makes the ratio infinite; the empty text tells PlaceDescription to leave the
    // zoom out.
    if (!IsFinite(zoom) || !(zoom > 0)) return {};
    if (zoom >= 1 || !IsFinite(1 / zoom)) return QStringLiteral("1 : ") + RatioSide(zoom);
    return RatioSide(1 / zoom) + QStringLiteral(" : 1");
}

// Decides which neighbouring places of a way choice drops as repeats. The comparison is exact,
// without a tolerance: even the smallest move counts as a new place.
bool SamePlace(const FilmPlace& a, const FilmPlace& b)
{
    // Deep places apart by less than 80 bits tell are told apart by their texts.
    const auto texts = [](const FilmPlace& place) {
        // The texts are compared as written, not as numbers, so the same edge spelled with one
        // more zero counts as another place.
        return place.texts ? std::tuple{place.texts->links, place.texts->rechts, place.texts->unten, place.texts->oben,
                                        place.texts->cr, place.texts->ci}
                           : std::tuple<std::string, std::string, std::string, std::string, std::string, std::string>{};
    };
    return a.view.links == b.view.links && a.view.rechts == b.view.rechts && a.view.unten == b.view.unten &&
           a.view.oben == b.view.oben && a.cr == b.cr && a.ci == b.ci && texts(a) == texts(b);
}

}  // namespace

// Puts together the line for one place in the "Von" list or the "Bis" label: number and kind, C
// for a Julia set, the centre and the zoom. cWidth is the width of the view C was picked in and
// sets how many digits of C are shown; 0 means it is not known, and 6 are used.
QString PlaceDescription(int number, Funktionstyp kind, const FilmPlace& place, bool julia, Coordinate cWidth)
{
    const Ausschnitt& v = place.view;
    // The zoom is measured against the start-up view of the same plane, so the two planes have
    // different references.
    const StartUp& start = julia ? kDynamicPlaneStartUp : kParameterPlaneStartUp;
    QStringList words{QStringLiteral("%1: %2").arg(number).arg(KindName(kind))};
    if (julia)
        words << QStringLiteral("C = ") + ComplexText(place.cr, place.ci, cWidth != 0 ? DecimalsFor(cWidth) : 6);
    if (place.texts) {
        // A deep place: its width and centre from its texts, which 80 bits
        // no longer tell apart.
        const DeepEdges edges{place.texts->links, place.texts->rechts, place.texts->unten, place.texts->oben};
        const DeepPoint centre = DeepCentre(edges);
        words << QStringLiteral("Mitte %1 + %2i").arg(QString::fromStdString(centre.x), QString::fromStdString(centre.y));
        if (const QString zoom = ZoomText(start.view.rechts - start.view.links, DeepWidth(edges)); !zoom.isEmpty())
            words << zoom;
        return words.join(QStringLiteral(", "));
    }
    const Coordinate width = v.rechts - v.links;
    words << QStringLiteral("Mitte ") +
                 ComplexText(v.links + (v.rechts - v.links) / 2, v.unten + (v.oben - v.unten) / 2, DecimalsFor(width));
    if (const QString zoom = ZoomText(start.view.rechts - start.view.links, width); !zoom.isEmpty()) words << zoom;
    return words.join(QStringLiteral(", "));
}

// Makes the folders missing above path and returns 0, or the errno of the mkdir that failed. made
// receives only what this call created, parents first, also when it fails halfway, so the caller
// can hand it to RemoveMadeFolders.
int MakeFoldersOf(const QString& path, QStringList& made)
{
    QStringList missing;
    // Climbs from the file's folder until something exists. A link whose target is gone does not
    // count as existing, so it is asked for separately and ends the climb as well.
    for (QFileInfo folder(QFileInfo(path).absolutePath()); !folder.exists() && !folder.isSymLink();
         folder = QFileInfo(folder.absolutePath())) {
        if (folder.isRoot() || missing.contains(folder.absoluteFilePath())) break;
        // Prepending puts parents before children, as mkdir makes one level at a time: for
        // /a/b/c/film.mp4 with only /a there, the list is /a/b, /a/b/c.
        missing.prepend(folder.absoluteFilePath());
    }
    for (const QString& folder : missing) {
        // A folder that turned up since the climb is no error, but it is not noted in made either:
        // it belongs to someone else and must not be removed later.
        if (mkdir(QFile::encodeName(folder).constData(), 0777) == 0) made << folder;
        else if (errno != EEXIST) return errno;
    }
    return 0;
}

// Goes backwards through the list, since a parent can be removed only after the child made inside
// it. rmdir refuses a folder that holds something, so files written there meanwhile stay.
void RemoveMadeFolders(const QStringList& made)
{
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
        rmdir(QFile::encodeName(*folder).constData());  // only where it is empty
}

namespace {

// A film's name: its file's name without the extension and the frame
// number's conversion ("film" when nothing is left).
QString FilmStem(const QFileInfo& info)
{
    // Cuts at the first '%' or the last dot, whichever comes first: "quarzblume-film-%05d.png"
    // becomes "quarzblume-film-", and the loop below takes off the dash. A name that starts with
    // either leaves nothing.
    QString stem = info.fileName();
    stem.truncate(std::min(stem.indexOf('%') < 0 ? stem.size() : stem.indexOf('%'),
                           stem.lastIndexOf('.') < 0 ? stem.size() : stem.lastIndexOf('.')));
    while (stem.endsWith('-') || stem.endsWith('_')) stem.chop(1);
    if (stem.isEmpty()) stem = QStringLiteral("film");
    return stem;
}

}  // namespace

// Video and frames share this rule: both "quarzblume-film.mp4" and "quarzblume-film-%05d.png" lead
// to "quarzblume-film.orte" in the film's own folder.
QString PathFileBeside(const QString& film)
{
    const QFileInfo info(film);
    return info.dir().filePath(FilmStem(info) + QStringLiteral(".orte"));
}

// Steps out of a folder that is named after the film's frames:
// /x/quarzblume-film/quarzblume-film-%05d.png gives /x, while a video, or frames in a folder of
// another name, give the folder they lie in.
QString FolderAfterFilm(const FilmChoice& choice)
{
    const QFileInfo info(choice.path);
    const QDir folder = info.absoluteDir();
    if (choice.video || folder.dirName() != FilmStem(info) || folder.isRoot()) return folder.absolutePath();
    return QFileInfo(folder.absolutePath()).absolutePath();
}

bool WritePathFile(const FilmChoice& choice)
{
    // QSaveFile writes to a temporary file and puts it in place only on commit, so an older
    // places' file survives a failure. A failed write is reported by commit, which is why its own
    // result is not looked at.
    QSaveFile file(choice.pathFile);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QByteArray::fromStdString(PathFileText(choice.film)));
    return file.commit();
}

QString FilmCommandOf(const FilmChoice& choice)
{
    const std::string path = QFile::encodeName(choice.path).toStdString();
    return QString::fromStdString(FilmCommand(RendererCommand().toStdString(), choice.film,
                                              QFile::encodeName(choice.pathFile).toStdString(), path,
                                              choice.video ? &choice.settings : nullptr));
}

// offer must hold at least one of the two images, as chosenImage reads the one whose button is
// checked. The widgets are filled first, then connected, then brought into step by imageChosen.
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
    to_ = new QLabel(this);
    to_->setObjectName(QStringLiteral("FilmTo"));
    // A zoom film goes from a start to the view shown now: straight, unless
    // the detours are wanted too.
    way_ = new QComboBox(this);
    way_->setObjectName(QStringLiteral("FilmWay"));
    way_->addItems({QStringLiteral("Gerade zum jetzigen Ort (ein Zoom)"),
                    QStringLiteral("Wie erkundet, über jeden Ort dazwischen")});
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

    size_ = new SizeChoice(this, QStringLiteral("Film"), {1, 2, 4}, kFilmWidth);
    antialias_ = MakeAntialiasBox(this, QStringLiteral("FilmAntialias"));

    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("FilmKind"));
    kind_->addItems({QStringLiteral("Video"), QStringLiteral("Einzelbilder (PNG)")});
    // The default for a video, matching the kind box, which starts on its first entry.
    file_ = new QLineEdit(DefaultFilmPath(true, offer_.folder), this);
    file_->setObjectName(QStringLiteral("FilmFile"));
    file_->setMinimumWidth(360);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Von Ort:"), from_);
    form->addRow(QStringLiteral("Bis:"), to_);
    form->addRow(QStringLiteral("&Weg:"), way_);
    form->addRow(QStringLiteral("&Länge:"), lengthRow);
    form->addRow(QStringLiteral("G&röße:"), size_->box());
    form->addRow(QString(), size_->ownSize());
    form->addRow(QStringLiteral("Kan&tenglättung:"), antialias_);
    form->addRow(QStringLiteral("&Als:"), kind_);
    form->addRow(QStringLiteral("&Datei:"), file_);
    // The row is a layout, for which the form sets no buddy, so the label's shortcut key is tied
    // to the length field by hand.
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

    // toggled is sent when the button gains the check and when it loses it, so this one connection
    // covers a change in either direction.
    connect(julia_, &QRadioButton::toggled, this, &FilmDialog::imageChosen);
    connect(kind_, &QComboBox::currentIndexChanged, this, &FilmDialog::kindChosen);
    connect(copy, &QPushButton::clicked, this, &FilmDialog::copyCommand);
    connect(buttons, &QDialogButtonBox::accepted, this, &FilmDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FilmDialog::reject);
    // Nothing was connected while the buttons were set up, so the first filling of the places and
    // sizes is asked for here.
    imageChosen();
    // A film is watched larger than either image is drawn.
    size_->box()->setCurrentIndex(size_->wideEntry());
    if (offer_.again) restore(*offer_.again);
}

// Puts an earlier choice back into the widgets. The order matters: checking the image's button may
// run imageChosen, which refills the start places and resets the size, so both are set after it;
// the kind may replace a default file name, so the file comes last.
void FilmDialog::restore(const FilmChoice& again)
{
    const bool julia = again.film.first.plane.julia;
    if (julia ? offer_.julia.has_value() : offer_.mandel.has_value()) (julia ? julia_ : mandel_)->setChecked(true);
    // The way may be shorter now than it was then: index 5 in a list of 3 becomes 2. imageChosen
    // leaves at least one entry, so the upper bound is not below 0.
    from_->setCurrentIndex(std::clamp(again.from, 0, from_->count() - 1));
    way_->setCurrentIndex(again.straight ? kStraightEntry : kExploredEntry);
    unit_->setCurrentIndex(again.seconds ? kSecondsEntry : kFramesEntry);
    length_->setValue(again.length);
    fps_->setValue(again.settings.fps);
    size_->show(again.film.first.width, again.film.first.height);
    ShowAntialias(antialias_, again.film.first.antialias);
    kind_->setCurrentIndex(again.video ? kVideoEntry : kFramesKindEntry);
    file_->setText(again.path);
}

// Refers into offer_, so the result lives as long as the dialog. The checked button must belong to
// an image the offer holds, as the optional is read without asking.
const RenderRequest& FilmDialog::chosenImage() const
{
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
    const std::vector<FilmPlace>& way = chosenPlaces();
    const bool julia = julia_->isChecked();
    // C was picked in the small image: its width there says how closely.
    const bool paired = offer_.mandelPlaces.size() == way.size();
    // A number past the end of the way is shown bare, which happens when the way has no places
    // yet.
    const auto describe = [&](std::size_t p) {
        if (p >= way.size()) return QString::number(p + 1);
        return PlaceDescription(static_cast<int>(p + 1), image.kind, way[p], julia,
                                julia && paired ? offer_.mandelPlaces[p].view.rechts - offer_.mandelPlaces[p].view.links
                                                : 0.0L);
    };
    const int places = static_cast<int>(way.size());
    {
        const QSignalBlocker quiet(from_);
        from_->clear();
        // The last place is the goal, not a start: of 4 places, 1 to 3 are offered here and 4 goes
        // into the label. With one place or none the list still gets one entry.
        for (int p = 0; p + 1 < std::max(places, 2); ++p) from_->addItem(describe(std::size_t(p)));
        from_->setCurrentIndex(0);
    }
    to_->setText(describe(std::size_t(std::max(places - 1, 0))));
    size_->follow(image.width, image.height);
}

// A default file name follows the kind of film.
void FilmDialog::kindChosen()
{
    // The text is compared with the default of the other kind, the one just left; a name the user
    // typed differs from it and is kept.
    const bool video = kind_->currentIndex() == kVideoEntry;
    if (file_->text() == DefaultFilmPath(!video, offer_.folder)) file_->setText(DefaultFilmPath(video, offer_.folder));
}

// Reads the widgets into a film and checks it, without changing the dialog. On refusal it returns
// nothing and puts the reason into problem, if one was given. The checks run in order, so only the
// first reason is told.
std::optional<FilmChoice> FilmDialog::choice(QString* problem) const
{
    const auto refuse = [problem](const QString& why) -> std::optional<FilmChoice> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    // The way from the chosen place to the one shown now, each place once:
    // straight, the two alone, as the renderer's --to (and --julia-to) goes.
    const std::vector<FilmPlace>& all = chosenPlaces();
    const bool straight = way_->currentIndex() == kStraightEntry;
    std::vector<FilmPlace> places;
    // With 5 places and a start at index 1, the straight way takes 1 and 4, the explored one 1, 2,
    // 3 and 4. Only a place equal to the one just taken is dropped; coming back to an earlier
    // place later on stays part of the way.
    for (std::size_t p = std::size_t(std::max(from_->currentIndex(), 0)); p < all.size(); ++p)
        if ((!straight || places.empty() || p + 1 == all.size()) && (places.empty() || !SamePlace(places.back(), all[p])))
            places.push_back(all[p]);
    if (places.empty()) return refuse(QStringLiteral("Es gibt noch keinen Weg für einen Film."));

    FilmChoice chosen;
    chosen.from = std::max(from_->currentIndex(), 0);
    chosen.straight = straight;
    chosen.length = length_->value();
    chosen.seconds = unit_->currentIndex() != kFramesEntry;
    chosen.video = kind_->currentIndex() == kVideoEntry;
    // Made absolute, so that a copied command means the same file whatever folder it is run in.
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
    // The image shown supplies what is not set below, such as the kind; size, smoothing, view and
    // C are then replaced by the film's own.
    film.first = chosenImage();
    film.first.width = size_->width();
    film.first.height = size_->height();
    film.first.antialias = AntialiasOf(antialias_);
    film.first.view = places.front().view;
    if (film.first.plane.julia)
        film.first.plane = Plane::Dynamic(places.front().cr, places.front().ci);
    // The first place's texts, where it is deep: the image's own deep view
    // is the place shown now, not the film's first.
    film.first.deep.reset();
    film.firstTexts = places.front().texts;
    // film.first already stands for the first place, so only the others are listed; a way of one
    // place leaves this empty.
    film.places.assign(places.begin() + 1, places.end());
    // 10 seconds at 30 images each make 300 frames. The product is formed in 64 bits, so that the
    // check below sees it before it is narrowed to 32.
    const std::int64_t frames =
        unit_->currentIndex() == kFramesEntry ? length_->value() : std::int64_t{length_->value()} * fps_->value();
    if (frames > std::numeric_limits<std::int32_t>::max())
        return refuse(QStringLiteral("So viele Bilder kann ein Film nicht haben."));
    film.frames = static_cast<std::int32_t>(frames);
    // Counts the places left after repeats were dropped, the first included: a way of 5 places
    // needs 5 frames or more.
    if (std::size_t(film.frames) < places.size())
        return refuse(QStringLiteral("Der Weg hat %1 Orte: der Film braucht mindestens so viele Bilder, eines für "
                                     "jeden Ort.")
                          .arg(places.size()));
    if (FilmProblemOf(film).problem != FilmProblem::None)
        return refuse(QStringLiteral("Ein Ort des Weges ist gegen den vorigen gespiegelt: ein Zoom kann ihn nicht "
                                     "wenden."));
    // The limits of PNG are applied to a video's images as well.
    if (AntialiasRefusal(film.first.antialias, film.first.width, film.first.height) ||
        SizeProblemOf(ImageFormat::Png, film.first.width, film.first.height) != SizeProblem::None)
        return refuse(QStringLiteral("Bilder von %1 × %2 Pixeln sind für einen Film zu groß.")
                          .arg(film.first.width)
                          .arg(film.first.height));
    return chosen;
}

// Both buttons that need a valid film go through here: the reason for a refusal appears in the
// dialog, and one left from an earlier try disappears once the choice holds.
std::optional<FilmChoice> FilmDialog::shownChoice()
{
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
    // The folder a new film's frames get is made for its places' file.
    QStringList made;
    // The result is not needed: if a folder could not be made, writing the file below fails and is
    // reported there.
    MakeFoldersOf(chosen->pathFile, made);
    // Written before the clipboard is filled, so that a command is handed out only when the
    // places' file it names exists.
    if (!WritePathFile(*chosen)) {
        RemoveMadeFolders(made);
        problem_->setText(QStringLiteral("Die Datei „%1“ mit den Orten des Weges kann nicht geschrieben werden.")
                              .arg(chosen->pathFile));
        problem_->show();
        return;
    }
    QApplication::clipboard()->setText(FilmCommandOf(*chosen));
    // The button is found by the object name the constructor gave it; both spellings must stay the
    // same.
    ConfirmOnButton(findChild<QAbstractButton*>(QStringLiteral("CopyFilmCommand")), QStringLiteral("Befehl kopiert"));
}

// Stands in for the dialog's own accept: returning early leaves the dialog open, with the reason
// shown or after the user declined to replace a video. Only a choice that passed closes it.
void FilmDialog::accept()
{
    const auto chosen = shownChoice();
    if (!chosen) return;
    // Frames of the same names are replaced as a film's frames always are.
    if (chosen->video && !MayReplace(this, chosen->path)) return;
    QDialog::accept();
}

// Turns a film's outcome into what the user is told. A cancelled film ends without a message; a
// finished one is confirmed over window once its places' file is written. The flag is false when
// only that file failed and true when the film itself did.
FilmEnd EndOfFilm(QWidget* window, const FilmChoice& choice, const FilmOutcome& outcome)
{
    if (outcome.last.end == Outcome::End::Cancelled) return {};
    if (outcome.last.done()) {
        // The places' file goes beside the film, to make it again elsewhere.
        if (!WritePathFile(choice))
            return {false, QStringLiteral("Die Datei „%1“ mit den Orten des Weges kann nicht geschrieben werden")
                               .arg(choice.pathFile)};
        if (choice.video)
            ShowConfirmation(window, QStringLiteral("Gespeichert: %1").arg(QFileInfo(choice.path).fileName()));
        else
            ShowConfirmation(window, QStringLiteral("Gespeichert: %1 Einzelbilder in %2")
                                         .arg(outcome.drawn.size())
                                         .arg(QFileInfo(choice.path).absoluteDir().dirName()));
        return {};
    }
    // A negative frame means that the failure belongs to no single frame; the film's path is named
    // then, otherwise the name the outcome carries.
    const QString where = outcome.frame < 0 ? choice.path : QString::fromStdString(outcome.name);
    return {true, SaveFailureText(outcome.last, where)};
}

// Nothing is returned when the dialog is left without saving. After a save the choice is read from
// the widgets once more, which works because the closed dialog still lives here.
std::optional<FilmChoice> AskFilm(const FilmOffer& offer, QWidget* parent)
{
    FilmDialog dialog(offer, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

}  // namespace quarzblume
