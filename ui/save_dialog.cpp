// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/save_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "output/image_format.h"
#include "output/recipe.h"
#include "ui/confirmation.h"
#include "ui/image_choices.h"

namespace quarzblume {

namespace {

// Runs the save dialog: the offered images become radio buttons, a size choice, an antialiasing
// box and a file field, and these widgets hold the state until it is read. Saving and copying the
// command both read them through one check, which gives either a complete choice or a German
// reason shown in the dialog. A change of image passes through one slot that adjusts the size and
// an untouched default name. The caller gets a choice back and does the saving itself; nothing is
// written here. Helpers find the folder for new files and the renderer's command.
QString FileName(bool julia)
{
    return julia ? QStringLiteral("quarzblume-julia.png") : QStringLiteral("quarzblume-mandel.png");
}

}  // namespace

// Each step is taken when the one before is empty or is no existing folder, so a remembered folder
// that was deleted since does no harm. The home folder is the last resort and is not checked.
QString NewFileFolder(const QString& folder)
{
    QString into = folder;
    if (into.isEmpty() || !QFileInfo(into).isDir())
        into = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (into.isEmpty() || !QFileInfo(into).isDir()) into = QDir::homePath();
    return into;
}

QString DefaultSavePath(bool julia, const QString& folder)
{
    return QDir(NewFileFolder(folder)).filePath(FileName(julia));
}

// With the program in /build/ui, the second candidate is /build/ui/../tools/quarzblume-render,
// which is given back as /build/tools/quarzblume-render. When neither candidate is an executable
// file, the bare name is returned and the shell has to find it.
QString RendererCommand()
{
    const QString name = QStringLiteral("quarzblume-render");
    const QDir here(QCoreApplication::applicationDirPath());
    // Installed, the renderer lies beside the program; in a build folder,
    // in the tools folder beside the program's.
    for (const QString& candidate : {here.filePath(name), here.filePath(QStringLiteral("../tools/") + name)}) {
        const QFileInfo found(candidate);
        if (!found.isFile() || !found.isExecutable()) continue;
        // Canonical paths are compared so that a symbolic link in the search path counts as the
        // same renderer. If the shell would find a different copy, the full path is used instead
        // of the name.
        const QString onPath = QStandardPaths::findExecutable(name);
        if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == found.canonicalFilePath()) return name;
        return found.canonicalFilePath();
    }
    return name;
}

// The order matters: makeImageChoice sets the radio buttons that makeSizeAndFile reads for the
// default name, and imageChosen needs the size and file widgets as well. restore comes last, so
// that a failed save's values replace the defaults.
SaveDialog::SaveDialog(const SaveOffer& offer, QWidget* parent) : QDialog(parent), offer_(offer)
{
    setObjectName(QStringLiteral("SaveDialog"));
    setWindowTitle(QStringLiteral("Bild speichern"));
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("SaveProblem"));
    problem_->setWordWrap(true);
    problem_->hide();

    auto* column = new QVBoxLayout(this);
    column->addWidget(makeImageChoice());
    column->addLayout(makeSizeAndFile());
    column->addWidget(problem_);
    column->addWidget(makeButtons());
    imageChosen();
    if (offer_.again) restore(*offer_.again);
}

// Which image: the large one unless only the small one is drawn.
QWidget* SaveDialog::makeImageChoice()
{
    const ImageChoice images =
        MakeImageChoice(this, offer_.julia.has_value(), offer_.mandel.has_value(), true, QStringLiteral("JuliaImage"),
                        QStringLiteral("MandelImage"));
    julia_ = images.julia;
    mandel_ = images.mandel;
    // Connected after the buttons are made, so that an initial check cannot call imageChosen while
    // size_ and file_ are still null. One connection serves both directions, as toggled fires when
    // the button is checked and when it is unchecked.
    connect(julia_, &QRadioButton::toggled, this, &SaveDialog::imageChosen);
    return images.box;
}

// The size (a factor of the image's own, or one's own) and the file.
QLayout* SaveDialog::makeSizeAndFile()
{
    size_ = new SizeChoice(this, QStringLiteral("Save"), {1, 2, 4, 8, 16});
    antialias_ = MakeAntialiasBox(this, QStringLiteral("SaveAntialias"));

    file_ = new QLineEdit(DefaultSavePath(julia_->isChecked(), offer_.folder), this);
    file_->setObjectName(QStringLiteral("SaveFile"));
    file_->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("D&urchsuchen …"), this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_);
    fileRow->addWidget(browse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("G&röße:"), size_->box());
    form->addRow(QString(), size_->ownSize());
    form->addRow(QStringLiteral("Kan&tenglättung:"), antialias_);
    form->addRow(QStringLiteral("&Datei:"), fileRow);
    // QFormLayout sets a label's buddy for a widget but not for a layout, so without this line the
    // shortcut of "Datei" would not lead to the field.
    static_cast<QLabel*>(form->labelForField(fileRow))->setBuddy(file_);
    connect(browse, &QPushButton::clicked, this, &SaveDialog::browse);
    return form;
}

QWidget* SaveDialog::makeButtons()
{
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&Speichern"), QDialogButtonBox::AcceptRole)->setDefault(true);
    // An ActionRole button neither accepts nor rejects the dialog, so it needs its own connection,
    // and the dialog stays open after copying. copyCommand finds the button by the object name set
    // here.
    auto* copy = buttons->addButton(QStringLiteral("Befehl k&opieren"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("CopyCommand"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(copy, &QPushButton::clicked, this, &SaveDialog::copyCommand);
    connect(buttons, &QDialogButtonBox::accepted, this, &SaveDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SaveDialog::reject);
    return buttons;
}

// The button comes first, because checking it can run imageChosen, which changes the size and
// perhaps the file name; the saved values are set after that and win. If the Julia image is no
// longer on offer, the other one is chosen.
void SaveDialog::restore(const SaveChoice& again)
{
    (again.request.plane.julia && offer_.julia ? julia_ : mandel_)->setChecked(true);
    size_->show(again.request.width, again.request.height);
    ShowAntialias(antialias_, again.request.antialias);
    file_->setText(again.path);
}

// The checked button must belong to an image that offer_ holds, because the optional is read
// without a test.
const RenderRequest& SaveDialog::chosenImage() const
{
    return julia_->isChecked() ? *offer_.julia : *offer_.mandel;
}

// The sizes follow the image; a default file name follows it too.
void SaveDialog::imageChosen()
{
    const RenderRequest& image = chosenImage();
    size_->follow(image.width, image.height);
    // The button has already switched, so the negation gives the default name of the image chosen
    // before. Going from Julia to Mandel, a field that still ends in quarzblume-julia.png changes
    // to quarzblume-mandel.png, while a name the user typed stays.
    if (file_->text() == DefaultSavePath(!julia_->isChecked(), offer_.folder))
        file_->setText(DefaultSavePath(julia_->isChecked(), offer_.folder));
}

void SaveDialog::browse()
{
    // One filter a format, as its table names it: "PNG-Bild (*.png)".
    QStringList filters;
    for (const StillFormat& format : StillFormats())
        filters << QStringLiteral("%1-Bild (*.%2)").arg(QLatin1String(format.title), QLatin1String(format.name));
    // Preselects the first format; the file dialog writes the filter the user picked back into
    // this variable.
    QString filter = filters.front();
    // Whether an existing file is replaced is asked once, on "Speichern".
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Bild speichern"), file_->text(),
                                                filters.join(QStringLiteral(";;")),
                                                &filter, QFileDialog::DontConfirmOverwrite);
    // The keyboard comes back to this dialog, also without a window
    // manager to hand it back.
    activateWindow();
    file_->setFocus(Qt::OtherFocusReason);
    // Empty means cancelled, and the field keeps its text.
    if (path.isEmpty()) return;
    // A name without a known extension gets the chosen type's.
    if (!FormatOf(path.toStdString())) {
        // filters was filled in the order of StillFormats(), so one index serves both. A filter
        // that is not found gives -1, which becomes 0, the first format. "bild" with the PNG
        // filter becomes "bild.png".
        const qsizetype chosen = std::max<qsizetype>(filters.indexOf(filter), 0);
        path += QLatin1Char('.') + QLatin1String(StillFormats()[std::size_t(chosen)].name);
    }
    file_->setText(path);
}

// The checks run from the file name to the size, and the first that fails gives the reason; with a
// null problem the reason is dropped. No widget is changed, so AskSave can call this again after
// the dialog has closed.
std::optional<SaveChoice> SaveDialog::choice(QString* problem) const
{
    const auto refuse = [problem](const QString& why) -> std::optional<SaveChoice> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    const QString path = file_->text().trimmed();
    if (path.isEmpty()) return refuse(QStringLiteral("Bitte einen Dateinamen angeben."));
    const auto format = FormatOf(path.toStdString());
    if (!format)
        return refuse(QStringLiteral("Der Dateiname muss auf %1 enden.")
                          .arg(QString::fromStdString(FormatNameList(".", " oder "))));
    // Copies the offered request, so that the chosen size does not change offer_. A relative name
    // is resolved against the current folder.
    SaveChoice chosen{chosenImage(), QFileInfo(path).absoluteFilePath()};
    chosen.request.width = size_->width();
    chosen.request.height = size_->height();
    chosen.request.antialias = AntialiasOf(antialias_);
    if (AntialiasRefusal(chosen.request.antialias, chosen.request.width, chosen.request.height))
        return refuse(QStringLiteral("Ein Bild von %1 Pixeln ist für diese Kantenglättung zu groß.")
                          .arg(SizeText(chosen.request.width, chosen.request.height)));
    if (SizeProblemOf(*format, chosen.request.width, chosen.request.height) != SizeProblem::None)
        return refuse(QStringLiteral("Ein Bild von %1 Pixeln ist für dieses Dateiformat zu groß.")
                          .arg(SizeText(chosen.request.width, chosen.request.height)));
    return chosen;
}

// On success the reason is empty and the label is hidden, which also clears the message of an
// earlier attempt.
std::optional<SaveChoice> SaveDialog::shownChoice()
{
    QString problem;
    auto chosen = choice(&problem);
    problem_->setText(problem);
    problem_->setVisible(!chosen);
    return chosen;
}

void SaveDialog::copyCommand()
{
    const auto chosen = shownChoice();
    if (!chosen) return;
    QApplication::clipboard()->setText(QString::fromStdString(
        RecipeCommand(RendererCommand().toStdString(), chosen->request, chosen->path.toStdString())));
    ConfirmOnButton(findChild<QAbstractButton*>(QStringLiteral("CopyCommand")), QStringLiteral("Befehl kopiert"));
}

bool MayReplace(QWidget* dialog, const QString& path)
{
    const QFileInfo there(path);
    // exists() follows links and is false for a link whose target is missing, so isSymLink() makes
    // the question appear for such a link too.
    if (!there.exists() && !there.isSymLink()) return true;
    QMessageBox question(QMessageBox::Question, dialog->windowTitle(),
                         QStringLiteral("Die Datei „%1“ gibt es schon.\nSoll sie ersetzt werden?").arg(there.fileName()),
                         QMessageBox::NoButton, dialog);
    QPushButton* replace = question.addButton(QStringLiteral("&Ersetzen"), QMessageBox::AcceptRole);
    // Cancelling is the default, so that Enter pressed by habit does not replace a file.
    question.setDefaultButton(question.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
    question.setObjectName(QStringLiteral("ReplaceQuestion"));
    question.exec();
    // The clicked button is compared because the result of exec() has no fixed meaning for custom
    // buttons. Closing the box counts as no.
    return question.clickedButton() == replace;
}

// The question about replacing is asked only for a valid choice. A reason shown or a "no" leaves
// the dialog open with its fields as they were.
void SaveDialog::accept()
{
    const auto chosen = shownChoice();
    if (chosen && MayReplace(this, chosen->path)) QDialog::accept();
}

// The fields are read after exec() has returned, while the dialog object still exists; they hold
// what accept() has just checked.
std::optional<SaveChoice> AskSave(const SaveOffer& offer, QWidget* parent)
{
    SaveDialog dialog(offer, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

}  // namespace quarzblume
