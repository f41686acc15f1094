// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+S: either image, as drawn, into a file at any size, written by the
// renderer's own code; and "Bild speichern", whose command makes that file.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <tuple>

#include "tests/box_watcher.h"
#include "tests/wait_until.h"
#include "tests/window_fixture.h"
#include "ui/colour_box.h"
#include "output/png_texts.h"
#include "ui/save_dialog.h"
#include "ui/save_messages.h"

using namespace quarzblume;

namespace {

// While it lives, this thread (and the threads it starts) no longer
// bypasses file permissions, even as root; the capability stays permitted,
// so it comes back afterwards.
class NoPermissionOverride {
public:
    // Only the effective bit goes, so the destructor can raise it again without needing any
    // further privilege. Capabilities belong to a thread, so both calls have to be made on the
    // same one.
    NoPermissionOverride() { set(false); }
    ~NoPermissionOverride() { set(true); }

private:
    // Reads the thread's three capability sets, changes one bit of the effective set and writes
    // them all back. The permitted and inheritable sets go back as they were read.
    static void set(bool on)
    {
        // The 0 is the process id and means the calling thread. Version 3 of the interface spreads
        // 64 capabilities over two structures of 32 bits, hence the array of two below.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        // When the sets cannot be read, nothing is written, since the zeroed data would otherwise
        // take every capability from the thread.
        if (syscall(SYS_capget, &header, data) != 0) return;
        // CAP_DAC_OVERRIDE is 1, so the bit is 1 << 1 = 2 in the word with index 1 / 32 = 0.
        const unsigned bit = 1u << (CAP_DAC_OVERRIDE % 32);
        // Masking with the permitted set makes this a no-op for an ordinary user. The kernel
        // refuses an effective set that is not within the permitted one.
        if (on) data[CAP_DAC_OVERRIDE / 32].effective |= bit & data[CAP_DAC_OVERRIDE / 32].permitted;
        else data[CAP_DAC_OVERRIDE / 32].effective &= ~bit;
        syscall(SYS_capset, &header, data);
    }
};

// A file that cannot be opened reads as empty, so callers that must tell the two apart have to
// check for the file themselves.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a file holds for its image: a PNG's bytes from its image data on
// (its texts differ between the window's files and the renderer's), with
// its recipe; a PPM's or BMP's bytes whole.
QByteArray ImageBytes(const QString& path)
{
    const QByteArray bytes = Contents(path);
    if (!path.endsWith(".png")) return bytes;
    // Reading the facts takes the file's name in the encoding of the file system, which is what
    // QFile::encodeName gives.
    const auto facts = ReadPngFacts(QFile::encodeName(path).toStdString());
    // A PNG chunk is a four-byte length, a four-byte type and then its data. With the type IDAT
    // found at byte 1000, the chunk starts at 996, and the comparison takes in its length too.
    const qsizetype data = bytes.indexOf("IDAT") - 4;
    // The recipe is put in front because it stands among the texts that the cut drops. A file
    // without one gets words of its own instead, so it compares unequal to a file that has a
    // recipe.
    return QByteArray::fromStdString(facts.text(kRecipeKeyword).value_or("no recipe")) + bytes.mid(data);
}

// The fixture for saves from a shown window. A test puts a callback into dialogs.answerSave,
// presses the shortcut, and then reads what the dialogs and the temporary folder have collected.
class SaveImage : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->show();
        // The tests send their shortcuts as key presses to the window's widgets, and Qt matches a
        // window's shortcuts against the active window.
        QApplication::setActiveWindow(window.get());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // folder that could not be made.
        ASSERT_TRUE(folder.isValid());
    }

    // Presses Ctrl+S and answers the dialog with the image (the large one
    // unless julia is false) at factor times its size, anti-aliased
    // antialias times, into name; when the dialog comes back after a
    // failure, cancels it.
    void save(bool julia, int factor, const QString& path, int antialias = 1)
    {
        // The captures are copies because the callback stays in dialogs after this function has
        // returned. It works for any later Ctrl+S too, until a test puts another in its place.
        dialogs.answerSave = [=](const SaveOffer& offer) -> std::optional<SaveChoice> {
            // A set offer.again means the last choice failed and the dialog has come back.
            // Answering with the same choice would fail once more, so the empty answer ends it.
            if (offer.again) return std::nullopt;
            // The chosen image must be in the offer, as the optional is read without a check.
            // Starting from the offered request keeps the view as drawn, and only size and
            // anti-aliasing change: 160 × 120 at factor 4 becomes 640 × 480.
            RenderRequest request = julia ? *offer.julia : *offer.mandel;
            request.width *= factor;
            request.height *= factor;
            request.antialias = antialias;
            return SaveChoice{request, path};
        };
        // The whole exchange, from the dialog to the written file or the error, happens within
        // this key press. The tests therefore look at files and errors straight after save
        // returns.
        QTest::keyClick(control("linksEdit"), Qt::Key_S, Qt::ControlModifier);
    }
    QString file(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // Hidden files count, so a temporary file whose name begins with a dot would be noticed.
    // Folders do not count, and a test that looks for leftover folders has to list them itself.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    // Runs a copied command as it was pasted, with no search path: from a
    // build folder it names the renderer built beside the window.
    int runCommand(const QString& command) const
    {
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With just the system's folders in PATH, the command has to carry the full path of the
        // renderer in order to run.
        environment.insert("PATH", "/usr/bin:/bin");
        shell.setProcessEnvironment(environment);
        // The shell takes the command apart, so the quoting of file names is tested along with the
        // options.
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        shell.waitForFinished(120000);
        return shell.exitCode();
    }

    // Each test has a folder of its own, which is removed with its contents when the fixture goes.
    QTemporaryDir folder;
};

TEST_F(SaveImage, AtItsOwnSizeTheFileIsTheWindowsImage)
{
    for (const bool julia : {true, false}) {
        const QString path = file(julia ? "julia.png" : "mandel.png");
        save(julia, 1, path);
        QImage saved(path);
        ASSERT_FALSE(saved.isNull()) << path.toStdString();
        // QImage's comparison includes the pixel format, so the loaded file is brought to the
        // format of the window's images first. bild2() is the large image and bild() the small
        // one.
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), julia ? bild2() : bild()) << julia;
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    // QDir sorts by name unless told otherwise, so the order here does not depend on the order of
    // saving.
    EXPECT_EQ(files(), QStringList({"julia.png", "mandel.png"})) << "no temporary file stays";
}

TEST_F(SaveImage, AtFourTimesTheFileHoldsTheRenderersImageByteForByte)
{
    // The sizes are four times the window's own: 4 × 160 by 4 × 120 is 640x480, and 4 × 700 by 4 ×
    // 525 is 2800x2100. No view is given for either, so the renderer's defaults have to agree with
    // what the window shows at start-up.
    const struct {
        bool julia;
        const char* name;
        QStringList arguments;
    } cases[] = {
        {false, "mandel.png", {"--size", "640x480"}},
        {true, "julia.bmp", {"--julia", "0.5", "0", "--size", "2800x2100"}},
    };
    for (const auto& c : cases) {
        save(c.julia, 4, file(c.name));
        // The last four characters are the ending, here .png or .bmp. The expected file must share
        // it, since ImageBytes picks its way of comparing by the ending.
        const QString expected = file("expected") + QString::fromLatin1(c.name).right(4);
        QProcess renderer;
        renderer.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(c.arguments) << "--quiet" << expected);
        // The exit code is read after the wait has succeeded. Stopping here keeps a missing
        // expected file from being compared as if it were an empty one.
        ASSERT_TRUE(renderer.waitForFinished(120000) && renderer.exitCode() == 0) << c.name;
        EXPECT_EQ(ImageBytes(file(c.name)), ImageBytes(expected)) << c.name;
    }
}

TEST_F(SaveImage, TheCopiedCommandMakesTheSavedFileAfterAMouseZoom)
{
    // The left and the right click mark two opposite corners of the new view. The odd pixel
    // positions give edges with long fractions, which the check of the digits further down relies
    // on.
    QTest::mouseClick(control("Bild"), Qt::LeftButton, {}, QPoint(37, 29));
    QTest::mouseClick(control("Bild"), Qt::RightButton, {}, QPoint(101, 77));
    click("Start");
    click("JuliaStart");
    ASSERT_TRUE(dialogs.errors.isEmpty());
    save(true, 1, file("julia.png"));
    // A finished save says so over the window's bottom edge, for a moment.
    const auto* said = window->findChild<QLabel*>("Bestaetigung");
    ASSERT_NE(said, nullptr) << "no confirmation of the save";
    EXPECT_TRUE(said->isVisibleTo(window.get()));
    EXPECT_EQ(said->text(), "Gespeichert: julia.png");
    // qWaitFor runs the event loop while it waits, which lets the window's own timer hide the
    // label.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !said->isVisibleTo(window.get()); }, quarzblume::testing::CeilingMs()))
        << "the confirmation stays";
    // Twice the small image is 320 × 240, with 3 × 3 samples for each pixel. The dialog below has
    // to be set to the same values for the two files to agree.
    save(false, 2, file("mandel.ppm"), 3);
    EXPECT_EQ(said->text(), "Gespeichert: mandel.ppm");

    // A copy of the latest offer. Nothing has been drawn since either save, so its two requests
    // still describe both saved files.
    const SaveOffer offer = dialogs.offers.back();
    for (const bool julia : {true, false}) {
        SaveDialog dialog(offer);
        dialog.findChild<QRadioButton*>(julia ? "JuliaImage" : "MandelImage")->setChecked(true);
        // Entry 0 is the image's own size and entry 1 is twice that, matching the factors 1 and 2
        // of the saves above.
        dialog.findChild<QComboBox*>("SaveSize")->setCurrentIndex(julia ? 0 : 1);
        dialog.findChild<QComboBox*>("SaveAntialias")->setCurrentIndex(julia ? 0 : 2);  // "aus", "3×3"
        // The blank in the first name makes the command fail unless the dialog quotes the path for
        // the shell.
        dialog.findChild<QLineEdit*>("SaveFile")->setText(file(julia ? "again julia.png" : "again-mandel.ppm"));
        auto* copy = dialog.findChild<QPushButton*>("CopyCommand");
        // The dialog is neither accepted nor asked to save: the command comes from the fields as
        // they stand.
        QTest::mouseClick(copy, Qt::LeftButton);
        const QString command = QApplication::clipboard()->text();
        // The button says it worked, then reads as before.
        EXPECT_EQ(copy->text(), "Befehl kopiert");
        EXPECT_TRUE(QTest::qWaitFor([&] { return copy->text() == "Befehl k&opieren"; }, quarzblume::testing::CeilingMs()));
        // Seventeen decimals after one leading digit are 18 significant digits, more than the 17
        // that are enough for any double. A coordinate that had passed through a double on its way
        // into the text would thus be likely to show here or in the byte comparison below.
        EXPECT_TRUE(command.contains(QRegularExpression(QStringLiteral(" -?\\d\\.\\d{17,} "))))
            << "the zoomed view (the small image's edges, the large one's C) with every digit: "
            << command.toStdString();
        EXPECT_EQ(command.contains("--julia"), julia) << command.toStdString();
        EXPECT_EQ(command.contains("--antialias 3"), !julia) << command.toStdString();
        // The path is compared in its canonical form, with symbolic links resolved, as the path in
        // the command is.
        EXPECT_TRUE(command.startsWith(QFileInfo(QUARZBLUME_RENDER).canonicalFilePath() + " "))
            << command.toStdString();
        // A command that fails would leave no file to compare, so the test stops here with the
        // command in its message.
        ASSERT_EQ(runCommand(command), 0) << command.toStdString();
        EXPECT_EQ(ImageBytes(file(julia ? "again julia.png" : "again-mandel.ppm")),
                  ImageBytes(file(julia ? "julia.png" : "mandel.ppm")))
            << command.toStdString();
    }
}

TEST_F(SaveImage, WhatWasTypedOrChosenButNotDrawnIsNotSaved)
{
    // Kept before any field is touched. The saved file must equal this image, whatever the fields
    // say by then.
    const QImage drawn = bild2();
    setText("j_linksEdit", "-0,5");
    setText("j_itermaxEdit", "7");
    setText("Cr_Edit", "0,25");
    auto* colours = control<ColourBox>("ColorBox1");
    // The remainder wraps the step of three round to the start of the list, so the index stays
    // valid wherever the current colour stands.
    colours->setCurrentIndex((colours->currentIndex() + 3) % colours->count());
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the test emits it to be treated like one.
    emit colours->activated(colours->currentIndex());
    save(true, 1, file("julia.png"));
    EXPECT_EQ(QImage(file("julia.png")).convertToFormat(QImage::Format_RGB32), drawn);
}

TEST_F(SaveImage, CancelledSavesLeaveNoFile)
{
    // In the dialog.
    dialogs.answerSave = [](const SaveOffer&) { return std::nullopt; };
    QTest::keyClick(control("linksEdit"), Qt::Key_S, Qt::ControlModifier);
    // One offer means that a cancelled dialog is not shown a second time, as it would be after a
    // failure.
    EXPECT_EQ(dialogs.offers.size(), 1u);

    // In the progress box of a save far too large to end within a second.
    BoxWatcher watcher([](QProgressDialog* box) { QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton); });
    dialogs.answerSave = [this](const SaveOffer& offer) -> std::optional<SaveChoice> {
        RenderRequest request = *offer.julia;
        // That is 900 million pixels, enough to leave plenty of time for the click to arrive.
        request.width = request.height = 30000;
        return SaveChoice{request, file("huge.png")};
    };
    QTest::keyClick(control("linksEdit"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(watcher.shown, 1);
    EXPECT_EQ(watcher.label, "Das Bild wird gespeichert …");
    // The list includes hidden files, so a half-written temporary file would fail this too.
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
}

TEST_F(SaveImage, FailuresGoToTheErrorBoxAndChangeNothing)
{
    // Kept for the end of the test, where the small image's view must still be the same although
    // the large one's was changed and failed.
    const Ausschnitt mandel = window->mandelAusschnitt();
    const QImage drawn = bild2();

    // A folder the user may not write in.
    ASSERT_TRUE(QDir(folder.path()).mkdir("locked"));
    // Without write permission the folder can be entered and listed, but no file can be made in
    // it.
    QFile::setPermissions(file("locked"), QFile::ReadOwner | QFile::ExeOwner);
    {
        // Root would pass the permission check and the save would succeed, so the override is off
        // for the length of this block. It must be back to normal before the rest of the test
        // runs.
        const NoPermissionOverride asAnyUser;
        save(true, 1, file("locked/julia.png"));
    }
    // Write permission comes back before anything else is checked, so the temporary folder can be
    // removed whatever the checks find.
    QFile::setPermissions(file("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(dialogs.errors[0], file("locked/julia.png") + " wurde nicht gespeichert: keine Berechtigung zum Schreiben");
    EXPECT_TRUE(QDir(file("locked")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The dialog came back with the choice that failed, to be corrected.
    ASSERT_EQ(dialogs.offers.size(), 2u);
    ASSERT_TRUE(dialogs.offers[1].again);
    EXPECT_EQ(dialogs.offers[1].again->path, file("locked/julia.png"));
    // 700 is the large image's own width, unchanged since the save used factor 1.
    EXPECT_EQ(dialogs.offers[1].again->request.width, 700);

    // An arithmetic fault of the saved view.
    setText("j_linksEdit", "-1E4930");
    setText("j_rechtsEdit", "1E4930");
    click("JuliaStart");
    // Whatever drawing the view has reported is dropped, so the list below holds what the save
    // alone adds.
    dialogs.errors.clear();
    save(true, 1, file("fault.png"));
    EXPECT_EQ(dialogs.errors, QStringList{"Gleitkommaüberlauf"});
    EXPECT_FALSE(QFile::exists(file("fault.png")));
    EXPECT_EQ(window->mandelAusschnitt().links, mandel.links);
    // The view that faulted stays in place. The suffix L is needed, as 1E4930 is far beyond the
    // range of a double.
    EXPECT_EQ(window->juliaAusschnitt().links, -1E4930L);
}

TEST(SaveDialogTest, OffersTheLargeImageFirstItsSizesAndAFileInThePicturesFolder)
{
    RenderRequest julia;
    julia.width = 700;
    julia.height = 525;
    RenderRequest mandel = julia;
    mandel.width = 160;
    mandel.height = 120;
    // The empty third field gives no folder, and the last says that this is a first showing and
    // not a return after a failure.
    SaveDialog dialog(SaveOffer{julia, mandel, {}, std::nullopt});
    auto* size = dialog.findChild<QComboBox*>("SaveSize");
    auto* name = dialog.findChild<QLineEdit*>("SaveFile");
    EXPECT_EQ(dialog.windowTitle(), "Bild speichern");
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("JuliaImage")->isChecked());
    EXPECT_EQ(name->text(), DefaultSavePath(true));
    EXPECT_TRUE(name->text().endsWith("/quarzblume-julia.png"));
    // The image's own size, the factors 2, 4, 8 and 16, and last a size typed by the user.
    ASSERT_EQ(size->count(), 6);
    EXPECT_EQ(size->itemText(0), "Eigene Größe (700 × 525)");
    // 16 × 700 is 11200 and 16 × 525 is 8400. The sizes in the list follow the image that is
    // chosen at the moment.
    EXPECT_EQ(size->itemText(4), "16-fach (11200 × 8400)");

    // Entry 2 is the factor 4. It is set before the image is changed, so the 640 × 480 expected
    // below shows that the factor survives the change and applies to the small image's 160 × 120.
    size->setCurrentIndex(2);
    dialog.findChild<QRadioButton*>("MandelImage")->setChecked(true);
    EXPECT_EQ(name->text(), DefaultSavePath(false)) << "a default name follows the image";
    auto chosen = dialog.choice();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->request.width, 640);
    EXPECT_EQ(chosen->request.height, 480);

    // With this entry the two spin boxes give the size. They are free of each other and of the
    // image's proportions, as 33 × 7 shows.
    size->setCurrentIndex(5);  // a size of one's own
    dialog.findChild<QSpinBox*>("SaveWidth")->setValue(33);
    dialog.findChild<QSpinBox*>("SaveHeight")->setValue(7);
    chosen = dialog.choice();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->request.width, 33);
    EXPECT_EQ(chosen->request.height, 7);
    EXPECT_EQ(chosen->request.antialias, 1) << "no anti-aliasing unless asked";

    auto* antialias = dialog.findChild<QComboBox*>("SaveAntialias");
    ASSERT_EQ(antialias->count(), 4);
    EXPECT_EQ(antialias->itemText(0), "aus");
    EXPECT_EQ(antialias->itemText(3), "4×4");
    antialias->setCurrentIndex(3);
    chosen = dialog.choice();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->request.antialias, 4);

    QString problem;
    // An ending the dialog does not know makes choice() return nothing and put the reason into
    // problem. The size and sampling chosen before are valid, so the name is the one thing it can
    // object to.
    name->setText("bild.jpg");
    EXPECT_FALSE(dialog.choice(&problem));
    EXPECT_EQ(problem, "Der Dateiname muss auf .png, .ppm oder .bmp enden.");
}

TEST_F(SaveImage, WhatStandsInTheWayIsSaidInGerman)
{
    // A folder that bears the name of a PNG, so the ending passes and the path itself is what gets
    // refused.
    ASSERT_TRUE(QDir(folder.path()).mkdir("ordner.png"));
    // The texts are compared as beginnings, because the one about memory goes on with an amount
    // that is not spelled out here. 2147483647 is the largest 32-bit int.
    const struct {
        const char* what;
        int width, height;
        QString path;
        QString says;
    } cases[] = {
        {"a folder's name", 700, 525, file("ordner.png"),
         file("ordner.png") + " wurde nicht gespeichert: „" + file("ordner.png") +
             "“ ist ein Ordner; bitte einen Dateinamen angeben"},
        {"a folder that is not there", 700, 525, file("fehlt/bild.png"),
         file("fehlt/bild.png") + " wurde nicht gespeichert: den Ordner „" + file("fehlt") + "“ gibt es nicht"},
        {"an absurd size", 2147483647, 2147483647, file("riesig.png"),
         "Für ein Bild von 2147483647 × 2147483647 Pixeln reicht der Arbeitsspeicher nicht: es braucht mindestens "},
    };
    for (const auto& c : cases) {
        dialogs.errors.clear();
        // Capturing c by reference is enough here, because the answer is asked for during the key
        // press a few lines on, while this turn of the loop still runs.
        dialogs.answerSave = [&](const SaveOffer& offer) -> std::optional<SaveChoice> {
            if (offer.again) return std::nullopt;
            RenderRequest request = *offer.julia;
            request.width = c.width;
            request.height = c.height;
            return SaveChoice{request, c.path};
        };
        QTest::keyClick(control("linksEdit"), Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(dialogs.errors.size(), 1) << c.what;
        EXPECT_TRUE(dialogs.errors[0].startsWith(c.says)) << c.what << ": " << dialogs.errors[0].toStdString();
    }
    // The folder made at the start does not count, as files() lists plain files.
    EXPECT_EQ(files(), QStringList()) << "nothing written";
}

TEST(SaveMessages, EveryFaultHasGermanWords)
{
    const QString path = QStringLiteral("/bilder/a.png");
    // Builds an outcome by hand from its end, the kind of problem and the errno value, so that
    // faults which are hard to bring about on a real disk can be worded too.
    const auto fact = [](Outcome::End end, FileProblem problem, int error) {
        Outcome outcome{end};
        outcome.problem = problem;
        outcome.error = error;
        return outcome;
    };
    // Where the reason names the folder, it is cut from the path: /bilder from /bilder/a.png.
    // System problems are told apart by their errno value: a few have words of their own, 0 is an
    // unknown fault, and a code without words, such as EXFULL, is given by its number.
    const struct {
        Outcome outcome;
        QString reason;
    } cases[] = {
        {fact(Outcome::End::WriteFailed, FileProblem::FolderMoved, ESTALE),
         "der Ordner „/bilder“ wurde verschoben oder ersetzt, während das Bild geschrieben wurde"},
        {fact(Outcome::End::FileRefused, FileProblem::NotAFile, 0),
         "„/bilder/a.png“ ist keine gewöhnliche Datei (ein Gerät, eine FIFO oder ein Socket) und wird nie überschrieben"},
        {fact(Outcome::End::FileRefused, FileProblem::NameTooLong, ENAMETOOLONG),
         "der Name ist länger, als das Dateisystem erlaubt"},
        {fact(Outcome::End::FileRefused, FileProblem::LinkLoop, ELOOP), "zu viele symbolische Verknüpfungen im Pfad"},
        {fact(Outcome::End::FileRefused, FileProblem::NotAFolder, ENOTDIR), "„/bilder“ ist kein Ordner"},
        {fact(Outcome::End::FileRefused, FileProblem::NoPermission, EACCES), "keine Berechtigung zum Schreiben"},
        {fact(Outcome::End::WriteFailed, FileProblem::System, ENOSPC), "kein Platz mehr auf dem Datenträger"},
        {fact(Outcome::End::WriteFailed, FileProblem::System, EROFS), "das Dateisystem ist nur zum Lesen eingehängt"},
        {fact(Outcome::End::WriteFailed, FileProblem::System, 0), "ein unbekannter Fehler"},
        {fact(Outcome::End::WriteFailed, FileProblem::System, EXFULL),
         QStringLiteral("das System meldet den Fehler Nr. %1").arg(EXFULL)},
        {Outcome{Outcome::End::NoMemory}, "nicht genug Arbeitsspeicher"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveFailureText(c.outcome, path), path + " wurde nicht gespeichert: " + c.reason)
            << c.reason.toStdString();
    // A fault of the arithmetic has nothing to do with the file, so its text comes without the
    // path in front.
    EXPECT_EQ(SaveFailureText(Outcome::Faulted(FaultKind::Overflow), path), "Gleitkommaüberlauf");
}

TEST(SaveDialogTest, AfterAFailureEveryChoiceIsShownAgain)
{
    RenderRequest julia;
    // The plane is what marks this request as the large image's. The other request keeps its
    // default plane, and the dialog has to pick the radio button by that difference.
    julia.plane = Plane::Dynamic(0.5L, 0);
    julia.width = 700;
    julia.height = 525;
    RenderRequest mandel;
    mandel.width = 160;
    mandel.height = 120;
    // The number is the entry of the size list that must come back. 640 × 480 is four times 160 ×
    // 120 and so entry 2, while 1234 × 77 is no listed multiple of 700 × 525 and has to appear as
    // a typed size, entry 5.
    for (const auto& [request, image, entry] :
         {std::tuple{mandel, "MandelImage", 2}, std::tuple{julia, "JuliaImage", 5}}) {
        SaveChoice again{request, QStringLiteral("/tmp/wo/bild.ppm")};
        again.request.width = request.plane.julia ? 1234 : 640;
        again.request.height = request.plane.julia ? 77 : 480;
        SaveDialog dialog(SaveOffer{julia, mandel, {}, again});
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(image)->isChecked()) << image;
        EXPECT_EQ(dialog.findChild<QComboBox*>("SaveSize")->currentIndex(), entry) << image;
        EXPECT_EQ(dialog.findChild<QLineEdit*>("SaveFile")->text(), again.path);
        // Asking for the choice without touching a field must give back the size that failed.
        const auto chosen = dialog.choice();
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->request.width, again.request.width);
        EXPECT_EQ(chosen->request.height, again.request.height);
    }
}

TEST(SaveDialogTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("da.png");
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    // Closing writes the file out, so it is on the disk before the dialog looks for it.
    existing.close();
    RenderRequest julia;
    julia.width = 700;
    julia.height = 525;
    for (const bool replace : {false, true}) {
        SaveDialog dialog(SaveOffer{julia, std::nullopt, folder.path(), std::nullopt});
        dialog.findChild<QLineEdit*>("SaveFile")->setText(path);
        QString asked;
        // accept() waits in the question's own event loop, so the answer has to be set up before
        // the call. The timer fires inside that loop, and its references stay valid because
        // accept() returns after the question is closed.
        QTimer::singleShot(0, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(question, nullptr) << "no question";
            asked = question->text();
            // The buttons are found by their text. The dialog's own one carries the & of its
            // accelerator, while the cancel button has the toolkit's German text without one.
            for (QAbstractButton* button : question->buttons())
                if (button->text() == (replace ? "&Ersetzen" : "Abbrechen")) button->click();
        });
        dialog.accept();
        // The question gives just the file's name, not its folder.
        EXPECT_EQ(asked, "Die Datei „da.png“ gibt es schon.\nSoll sie ersetzt werden?");
        // Declining leaves the dialog open with its result still at Rejected, the value a new
        // QDialog starts with.
        EXPECT_EQ(dialog.result(), replace ? QDialog::Accepted : QDialog::Rejected) << replace;
    }
    // A new file is not asked about.
    SaveDialog dialog(SaveOffer{julia, std::nullopt, folder.path(), std::nullopt});
    dialog.findChild<QLineEdit*>("SaveFile")->setText(folder.filePath("neu.png"));
    // No timer is set this time: if a question did come up, accept() would wait in it and the test
    // would not end.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(SaveDialogTest, TheToolkitsOwnTextsAreGermanAndTheAcceleratorsPlainLetters)
{
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Abbrechen")
        << "Qt's German translations (qt6-translations-l10n) are loaded";
    // The accelerator's mark is taken out, since its place in the word is up to the translation.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove('&'), "Ja");

    RenderRequest julia;
    julia.width = 700;
    julia.height = 525;
    SaveDialog dialog(SaveOffer{julia, std::nullopt, {}, std::nullopt});
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        // The letter after the first & is the one pressed with Alt. A label without a mark has no
        // accelerator and is passed over.
        const qsizetype mark = label->text().indexOf('&');
        if (mark < 0) continue;
        const QChar key = label->text().at(mark + 1);
        // An umlaut is a letter too, but ö is 246 and fails the limit of 128.
        EXPECT_TRUE(key.isLetter() && key.unicode() < 128) << label->text().toStdString() << ": Alt+" << QString(key).toStdString();
    }
}

}  // namespace

namespace {

// Ctrl+Shift+S: the film of the way so far, answered in the real dialog by
// fill(dialog), which may also press its buttons.
class SaveFilm : public SaveImage {
protected:
    // The dialog is built for real from the window's offer, filled in and asked for its choice
    // without being shown or accepted. The callback does not look at offer.again, so a test whose
    // film is meant to fail needs an answer of its own.
    void saveFilm(const std::function<void(FilmDialog&)>& fill)
    {
        dialogs.answerFilm = [fill](const FilmOffer& offer) -> std::optional<FilmChoice> {
            FilmDialog dialog(offer);
            fill(dialog);
            return dialog.choice();
        };
        QApplication::setActiveWindow(window.get());  // back from an earlier progress box
        QTest::keyClick(control("linksEdit"), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    }
    // Five zooms into the small image, each drawn with Start, and the large
    // image drawn at the last one.
    void zoomFiveTimes()
    {
        // Each turn marks a smaller part of the 160 × 120 image, always in its 4:3 shape: the
        // first from (40, 30) to (120, 90), 80 × 60 pixels, the last from (56, 42) to (104, 78),
        // 48 × 36. Start has to follow every pair of clicks, as a place counts once it is drawn.
        for (int zoom = 0; zoom < 5; ++zoom) {
            QTest::mouseClick(control("Bild"), Qt::LeftButton, {}, QPoint(40 + 4 * zoom, 30 + 3 * zoom));
            QTest::mouseClick(control("Bild"), Qt::RightButton, {}, QPoint(120 - 4 * zoom, 90 - 3 * zoom));
            click("Start");
        }
        click("JuliaStart");
        ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    }
};

TEST_F(SaveFilm, FiveZoomsAsFramesAreTheCopiedCommandsFramesAndAsAVideo)
{
    zoomFiveTimes();
    ASSERT_TRUE(QDir(folder.path()).mkdir("window"));
    // Filled inside the callback and run after the film is done, so it has to live outside the
    // lambda.
    QString command;
    saveFilm([&](FilmDialog& dialog) {
        // The kind is set before the file name, because a name still at its default follows the
        // kind. The other tests keep to the same order.
        dialog.findChild<QComboBox*>("FilmKind")->setCurrentIndex(1);  // "Einzelbilder (PNG)"
        dialog.findChild<QLineEdit*>("FilmFile")->setText(file("window/f-%03d.png"));
        dialog.findChild<QComboBox*>("FilmSize")->setCurrentIndex(0);  // the image's own
        dialog.findChild<QComboBox*>("FilmWay")->setCurrentIndex(1);   // through every zoom
        dialog.findChild<QSpinBox*>("FilmLength")->setValue(14);
        dialog.findChild<QComboBox*>("FilmUnit")->setCurrentIndex(0);  // "Bilder"
        dialog.findChild<QComboBox*>("FilmAntialias")->setCurrentIndex(1);  // "2×2"
        auto* copy = dialog.findChild<QPushButton*>("CopyFilmCommand");
        QTest::mouseClick(copy, Qt::LeftButton);
        command = QApplication::clipboard()->text();
        EXPECT_EQ(copy->text(), "Befehl kopiert");
    });
    ASSERT_EQ(dialogs.filmOffers.size(), 1u);
    EXPECT_EQ(dialogs.filmOffers[0].mandelPlaces.size(), 6u)
        << "the start and five zooms, the last with the large image's render right after it";
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    // The names are kept in order and serve again below to pair each frame with its counterpart.
    const QStringList frames = QDir(file("window")).entryList({"f-*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(frames.size(), 14);
    EXPECT_TRUE(QFileInfo(file("window/f.orte")).isFile()) << "the places' file beside the frames";
    EXPECT_TRUE(command.contains(" --path ") && command.contains("--antialias 2")) << command.toStdString();

    // The copied command, run as pasted, makes the very same frames.
    ASSERT_TRUE(QDir(folder.path()).rename("window", "renderer") && QDir(folder.path()).mkdir("window"));
    // The command reads the places through --path from the file beside the frames, which has just
    // moved away with them.
    ASSERT_TRUE(QFile::copy(file("renderer/f.orte"), file("window/f.orte")));
    ASSERT_EQ(runCommand(command), 0) << command.toStdString();
    for (const QString& frame : frames) {
        // Here made is what the command has just drawn, and drawn is the window's own frame from
        // before.
        const QString made = file("window/") + frame, drawn = file("renderer/") + frame;
        EXPECT_EQ(ImageBytes(made), ImageBytes(drawn)) << frame.toStdString();
    }

    // The same way as a video, of one second at ten frames a second.
    saveFilm([&](FilmDialog& dialog) {
        dialog.findChild<QLineEdit*>("FilmFile")->setText(file("weg.mp4"));
        dialog.findChild<QComboBox*>("FilmSize")->setCurrentIndex(0);
        dialog.findChild<QSpinBox*>("FilmLength")->setValue(1);
        // The length is left in its default unit, seconds, so 1 at 10 frames a second is a film of
        // ten frames.
        dialog.findChild<QSpinBox*>("FilmFps")->setValue(10);
    });
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    // The size merely shows that something was encoded. The pictures in the video are not
    // compared.
    EXPECT_GT(QFileInfo(file("weg.mp4")).size(), 1000);
    EXPECT_TRUE(QFileInfo(file("weg.orte")).isFile());
}

TEST_F(SaveFilm, ACancelledFilmLeavesNothing)
{
    zoomFiveTimes();
    BoxWatcher watcher([](QProgressDialog* box) { QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton); });
    // The folders made for a film go with it.
    const QDir::Filters everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    // Two kinds of film straight into the folder, then two that need new folders. With neu/tiefer
    // both levels have to go again.
    for (const auto& [video, name] : {std::pair{false, "f-%03d.png"}, std::pair{true, "film.mkv"},
                                      std::pair{false, "neu/tiefer/f-%03d.png"}, std::pair{true, "neu/film.mkv"}}) {
        // The structured bindings are copied into captures of the same name, since a C++17 lambda
        // cannot capture them directly.
        saveFilm([&, video = video, name = name](FilmDialog& dialog) {
            dialog.findChild<QComboBox*>("FilmKind")->setCurrentIndex(video ? 0 : 1);
            dialog.findChild<QLineEdit*>("FilmFile")->setText(file(name));
            dialog.findChild<QComboBox*>("FilmSize")->setCurrentIndex(4);  // "Andere Größe"
            dialog.findChild<QSpinBox*>("FilmWidth")->setValue(2400);
            dialog.findChild<QSpinBox*>("FilmHeight")->setValue(1800);
            // Frames enough that the cancel, 300 ms after the box shows,
            // comes long before the end however fast they are drawn (40
            // took less than that once whole boxes of pixels were proved).
            dialog.findChild<QSpinBox*>("FilmLength")->setValue(2000);
            dialog.findChild<QComboBox*>("FilmUnit")->setCurrentIndex(0);
        });
        EXPECT_EQ(watcher.label, "Der Film wird gespeichert …");
        EXPECT_TRUE(QDir(folder.path()).entryList(everything).isEmpty())
            << name << ": " << QDir(folder.path()).entryList(everything).join(' ').toStdString();
    }
    // One progress box for each of the four films, which shows that every one of them had really
    // begun when it was cancelled.
    EXPECT_EQ(watcher.shown, 4);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
}

// The straight way from the first place to the one shown now, past a
// detour, is the renderer's zoom film between the two: for the small image
// from its start-up view --to the view typed, for the large one with C from
// the start-up's --julia-to the one JuliaStart took last.
TEST_F(SaveFilm, TheStraightWayIsTheRenderersFilmBetweenItsTwoPlaces)
{
    QTest::mouseClick(control("Bild"), Qt::LeftButton, {}, QPoint(40, 30));  // the detour
    QTest::mouseClick(control("Bild"), Qt::RightButton, {}, QPoint(120, 90));
    click("Start");
    click("JuliaStart");
    // Reading the separator from a field makes the test independent of the locale: in "-1,5" it is
    // the character at index 2, after the sign and one digit.
    const QChar separator = text("untenEdit").at(2);  // of "-1,5", as the locale writes it
    const char* const edges[] = {"linksEdit", "rechtsEdit", "untenEdit", "obenEdit"};
    // Written with a point, as the renderer's options take them. The fields get the locale's
    // separator instead. The view is 0.08 by 0.06, so it has the image's 4:3 shape.
    const QStringList to{"0.7", "0.78", "-0.16", "-0.1"};
    for (int i = 0; i < 4; ++i) setText(edges[i], QString(to[i]).replace('.', separator));
    click("Start");
    click("JuliaStart");
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    const auto neutral = [&](const char* edit) { return text(edit).replace(separator, '.'); };
    const QStringList juliaTo{neutral("Cr_Edit"), neutral("Ci_Edit")};
    // (0.7 + 0.78) / 2 is 0.74 and (-0.16 - 0.1) / 2 is -0.13. Checking the text guards the
    // arguments below, where these two strings go to the renderer as they are.
    ASSERT_EQ(juliaTo, QStringList({"0.74", "-0.13"})) << "C is the centre of the view typed";

    // Each case names the radio button, the folder for its frames and the options by which the
    // renderer makes the same film.
    const struct {
        const char* image;
        const char* name;
        QStringList arguments;
    } cases[] = {
        {"FilmMandel", "klein", QStringList{"--view", "-1.5", "2.5", "-1.5", "1.5", "--to"} + to},
        {"FilmJulia", "gross", QStringList{"--julia", "0.5", "0", "--julia-to"} + juliaTo},
    };
    for (const auto& c : cases) {
        std::size_t places = 0;
        saveFilm([&](FilmDialog& dialog) {
            // The image comes first, as the lists of places checked next belong to it.
            dialog.findChild<QRadioButton*>(c.image)->setChecked(true);
            EXPECT_EQ(dialog.findChild<QComboBox*>("FilmFrom")->currentIndex(), 0) << "from the first place";
            EXPECT_EQ(dialog.findChild<QComboBox*>("FilmWay")->currentIndex(), 0) << "straight";
            dialog.findChild<QComboBox*>("FilmKind")->setCurrentIndex(1);  // "Einzelbilder (PNG)"
            dialog.findChild<QLineEdit*>("FilmFile")->setText(file(c.name) + "/f-%02d.png");
            dialog.findChild<QComboBox*>("FilmSize")->setCurrentIndex(4);  // "Andere Größe"
            dialog.findChild<QSpinBox*>("FilmWidth")->setValue(96);
            dialog.findChild<QSpinBox*>("FilmHeight")->setValue(72);
            dialog.findChild<QSpinBox*>("FilmLength")->setValue(6);
            dialog.findChild<QComboBox*>("FilmUnit")->setCurrentIndex(0);  // "Bilder"
            // Asked for once more inside the callback, so the number of places can be checked
            // outside it.
            if (const auto chosen = dialog.choice()) places = chosen->film.places.size();
        });
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
        // The start is held apart from this list, so a straight way has one entry, its end. A
        // second one would mean that the detour had got in.
        EXPECT_EQ(places, 1u) << c.name << ": no place between the two";
        const QString expected = file("renderer-") + c.name;
        ASSERT_TRUE(QDir().mkpath(expected));
        QProcess renderer;
        renderer.start(QStringLiteral(QUARZBLUME_RENDER),
                       QStringList{"--film", "6"} + c.arguments +
                           QStringList{"--size", "96x72", "--quiet", expected + "/f-%02d.png"});
        ASSERT_TRUE(renderer.waitForFinished(120000) && renderer.exitCode() == 0)
            << c.name << ": " << renderer.readAllStandardError().toStdString();
        const QStringList frames = QDir(expected).entryList({"f-*.png"}, QDir::Files, QDir::Name);
        ASSERT_EQ(frames.size(), 6) << c.name;
        // The same names on both sides come first. The loop below could not notice a frame that
        // the window made in excess.
        EXPECT_EQ(QDir(file(c.name)).entryList({"f-*.png"}, QDir::Files, QDir::Name), frames) << c.name;
        for (const QString& frame : frames)
            EXPECT_EQ(ImageBytes(file(c.name) + "/" + frame), ImageBytes(expected + "/" + frame))
                << c.name << " " << frame.toStdString();
    }
}

// By default a film's frames go into a folder named after it, made beside
// where the window's files went last; a video's missing folder is made too,
// and the next film starts beside the frames' folder, not inside it.
TEST_F(SaveFilm, FramesGoIntoANewFolderNamedAfterTheFilm)
{
    // This save is what sets the folder from which the film's default name is built. Without it
    // the film would go somewhere outside the test's folder.
    save(false, 1, file("bild.png"));
    ASSERT_TRUE(QFileInfo(file("bild.png")).isFile());
    saveFilm([&](FilmDialog& dialog) {
        dialog.findChild<QComboBox*>("FilmKind")->setCurrentIndex(1);  // "Einzelbilder (PNG)", its name as it comes
        dialog.findChild<QComboBox*>("FilmSize")->setCurrentIndex(0);  // the image's own
        dialog.findChild<QSpinBox*>("FilmLength")->setValue(3);
        dialog.findChild<QComboBox*>("FilmUnit")->setCurrentIndex(0);  // "Bilder"
    });
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    // Three frames numbered from 0 with five digits, and the file of the places, all under the
    // film's name. Any leftover beside them would fail the comparison.
    EXPECT_EQ(QDir(file("quarzblume-film")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"quarzblume-film-00000.png", "quarzblume-film-00001.png", "quarzblume-film-00002.png",
                           "quarzblume-film.orte"}));

    saveFilm([&](FilmDialog& dialog) {
        dialog.findChild<QLineEdit*>("FilmFile")->setText(file("neu/tiefer/weg.mp4"));
        dialog.findChild<QComboBox*>("FilmSize")->setCurrentIndex(0);
        dialog.findChild<QSpinBox*>("FilmLength")->setValue(2);
        dialog.findChild<QComboBox*>("FilmUnit")->setCurrentIndex(0);
    });
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    EXPECT_GT(QFileInfo(file("neu/tiefer/weg.mp4")).size(), 0);
    EXPECT_TRUE(QFileInfo(file("neu/tiefer/weg.orte")).isFile());
    ASSERT_EQ(dialogs.filmOffers.size(), 2u);
    // The folder on offer is the one that holds quarzblume-film. Were it the frames' own folder,
    // each further film would land one level deeper.
    EXPECT_EQ(dialogs.filmOffers[1].folder, folder.path());
}

// Every field of "Film speichern", as the dialog shows it.
QStringList FilmFields(const FilmDialog& dialog)
{
    QStringList fields;
    for (const char* radio : {"FilmJulia", "FilmMandel"})
        fields << QString::number(dialog.findChild<QRadioButton*>(radio)->isChecked());
    for (const char* box : {"FilmFrom", "FilmWay", "FilmUnit", "FilmSize", "FilmAntialias", "FilmKind"})
        fields << dialog.findChild<QComboBox*>(box)->currentText();
    for (const char* spin : {"FilmLength", "FilmFps", "FilmWidth", "FilmHeight"})
        fields << QString::number(dialog.findChild<QSpinBox*>(spin)->value());
    return fields << dialog.findChild<QLineEdit*>("FilmFile")->text();
}

// A film refused by the file system, as a video named like a folder or as
// frames in a folder under a plain file: the error, then the dialog again
// with every choice as the user left it.
TEST_F(SaveFilm, AfterAFailureTheDialogComesBackAsTheUserLeftIt)
{
    zoomFiveTimes();
    ASSERT_TRUE(QDir(folder.path()).mkdir("ordner.mkv"));
    // Opening for writing and closing again leaves an empty plain file. No folder can be made
    // under its name, which is what the second case runs into.
    QFile plain(file("datei"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const auto& [video, name] : {std::pair{true, "ordner.mkv"}, std::pair{false, "datei/f-%03d.png"}}) {
        dialogs.errors.clear();
        dialogs.filmOffers.clear();
        QStringList left, shownAgain;
        // Set directly instead of through saveFilm, because this answer has to tell the first
        // showing from the return.
        dialogs.answerFilm = [&, video = video, name = name](const FilmOffer& offer) -> std::optional<FilmChoice> {
            FilmDialog dialog(offer);
            // The second showing records what the dialog has filled in by itself and then cancels.
            if (offer.again) {
                shownAgain = FilmFields(dialog);
                return std::nullopt;
            }
            // The values differ from the defaults wherever possible, since a field that was merely
            // reset could otherwise pass for one that was restored.
            dialog.findChild<QComboBox*>("FilmFrom")->setCurrentIndex(2);
            dialog.findChild<QComboBox*>("FilmWay")->setCurrentIndex(1);   // as explored
            dialog.findChild<QComboBox*>("FilmUnit")->setCurrentIndex(0);  // "Bilder"
            dialog.findChild<QSpinBox*>("FilmLength")->setValue(9);
            dialog.findChild<QSpinBox*>("FilmFps")->setValue(12);
            dialog.findChild<QComboBox*>("FilmSize")->setCurrentIndex(4);  // "Andere Größe"
            dialog.findChild<QSpinBox*>("FilmWidth")->setValue(200);
            dialog.findChild<QSpinBox*>("FilmHeight")->setValue(150);
            dialog.findChild<QComboBox*>("FilmAntialias")->setCurrentIndex(1);  // "2×2"
            dialog.findChild<QComboBox*>("FilmKind")->setCurrentIndex(video ? 0 : 1);
            dialog.findChild<QLineEdit*>("FilmFile")->setText(file(name));
            // Taken after the last change, because setting one field may alter what another shows.
            left = FilmFields(dialog);
            return dialog.choice();
        };
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(control("linksEdit"), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(dialogs.errors.size(), 1) << name << ": " << dialogs.errors.join('\n').toStdString();
        EXPECT_TRUE(dialogs.errors[0].contains("wurde nicht gespeichert")) << dialogs.errors[0].toStdString();
        ASSERT_EQ(dialogs.filmOffers.size(), 2u) << name << ": the dialog comes back once";
        EXPECT_EQ(shownAgain, left) << name;
    }
}

TEST(FilmDialogTest, OffersTheWayFromItsFirstPlaceAndSaysWhatIsWrong)
{
    RenderRequest mandel;
    mandel.width = 160;
    mandel.height = 120;
    mandel.view = {-1.5L, 2.5L, -1.5L, 1.5L};
    // Three places are on offer for the small image, with left edges -1.5, -1 and 0. The last is
    // the one shown now. There is no large image, so its button must be disabled.
    FilmOffer offer{std::nullopt, mandel, {}, {{{-1.5L, 2.5L, -1.5L, 1.5L}}, {{-1, 1, -0.75L, 0.75L}}, {{0, 1, 0, 0.75L}}},
                    {}};
    FilmDialog dialog(offer);
    EXPECT_EQ(dialog.windowTitle(), "Film speichern");
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("FilmMandel")->isChecked());
    EXPECT_FALSE(dialog.findChild<QRadioButton*>("FilmJulia")->isEnabled());
    auto* from = dialog.findChild<QComboBox*>("FilmFrom");
    EXPECT_EQ(from->count(), 2) << "any place but the one shown now";
    auto chosen = dialog.choice();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->film.frames, 250) << "ten seconds at 25 frames a second";
    ASSERT_EQ(chosen->film.places.size(), 1u) << "straight to the place shown now";
    // A left edge of 0 belongs to the third place, so the second is skipped.
    EXPECT_EQ(chosen->film.places[0].view.links, 0);
    dialog.findChild<QComboBox*>("FilmWay")->setCurrentIndex(1);  // as explored
    ASSERT_TRUE((chosen = dialog.choice()));
    // The start is kept in film.first, so the list holds the second and the third place.
    EXPECT_EQ(chosen->film.places.size(), 2u) << "through the second place";
    EXPECT_TRUE(chosen->video);
    EXPECT_TRUE(chosen->path.endsWith("/quarzblume-film.mp4"));
    EXPECT_TRUE(chosen->pathFile.endsWith("/quarzblume-film.orte"));
    from->setCurrentIndex(1);
    ASSERT_TRUE((chosen = dialog.choice()));
    // The way now runs from the second place to the third and has two places in all, the number
    // that the message below gives.
    EXPECT_EQ(chosen->film.first.view.links, -1) << "from the second place";

    QString problem;
    dialog.findChild<QComboBox*>("FilmUnit")->setCurrentIndex(0);
    // One frame cannot show two places. The length counts as frames here because the unit was
    // switched just before.
    dialog.findChild<QSpinBox*>("FilmLength")->setValue(1);
    EXPECT_FALSE(dialog.choice(&problem));
    EXPECT_EQ(problem, "Der Weg hat 2 Orte: der Film braucht mindestens so viele Bilder, eines für jeden Ort.");
    // Twenty frames are enough for the way again, so the name is the next thing the dialog can
    // object to.
    dialog.findChild<QSpinBox*>("FilmLength")->setValue(20);
    dialog.findChild<QLineEdit*>("FilmFile")->setText("film.avi");
    EXPECT_FALSE(dialog.choice(&problem));
    EXPECT_EQ(problem, "Der Dateiname eines Videos muss auf .mp4, .mkv oder .webm enden.");
    dialog.findChild<QComboBox*>("FilmKind")->setCurrentIndex(1);
    // The ending is right for single frames, but there is no number in the name, so every frame
    // would get the same file.
    dialog.findChild<QLineEdit*>("FilmFile")->setText("bild.png");
    EXPECT_FALSE(dialog.choice(&problem));
    EXPECT_EQ(problem, "Der Dateiname der Einzelbilder muss eine Nummer wie %05d enthalten und auf .png enden.");
}

}  // namespace
