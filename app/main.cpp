// SPDX-License-Identifier: GPL-3.0-or-later
// Project1: the program body. Reads the command line, sets the application
// title, creates the one window (which renders both images while it is
// being created), shows it and runs the event loop until it is closed.
#include <QApplication>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/command_line.h"
#include "engine/fpu_mode.h"
#include "tools/version_text.h"
#include "ui/glyphs.h"
#include "ui/main_window.h"
#include "ui/toolkit_language.h"

namespace {

// While the toolkit opens the display: its warnings are held back, and its
// fatal message (no display, or none that can be opened) becomes one line
// that says what to do, and exit status 1, instead of an abort.
QtMessageHandler gToolkitHandler = nullptr;
QList<std::pair<QtMsgType, QString>> gHeldBack;

void OnOpeningTheDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        gHeldBack.append({type, message});
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QString where = display.isEmpty() && wayland.isEmpty()
                              ? QStringLiteral("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)")
                              : QStringLiteral("cannot open the display %1")
                                    .arg(QString::fromLocal8Bit(display.isEmpty() ? wayland : display));
    std::fprintf(stderr,
                 "quarzblume: %s: the window needs a desktop session; quarzblume-render draws the images "
                 "without one\n",
                 where.toLocal8Bit().constData());
    std::fflush(stderr);
    (void)context;
    std::_Exit(1);
}

// Prints text on standard output; a text that does not arrive fails the run.
int Print(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "quarzblume: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before the toolkit, which needs a display: --help and --version work
    // on a console too.
    const quarzblume::WindowCommand command =
        quarzblume::ParseWindowArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.action) {
    case quarzblume::WindowCommand::Help:
        return Print(quarzblume::kWindowUsage);
    case quarzblume::WindowCommand::Version:
        return Print(quarzblume::VersionText("quarzblume"));
    case quarzblume::WindowCommand::Mistake:
        std::fprintf(stderr, "quarzblume: %s\nTry 'quarzblume --help' for more information.\n",
                     command.mistake.c_str());
        return 2;
    case quarzblume::WindowCommand::Run:
        break;
    }

    gToolkitHandler = qInstallMessageHandler(OnOpeningTheDisplay);
    QApplication application(argc, argv);
    qInstallMessageHandler(gToolkitHandler);
    for (const auto& [type, message] : gHeldBack) gToolkitHandler(type, QMessageLogContext(), message);
    quarzblume::SpeakGermanInToolkitDialogs(application);
    // The arithmetic mode is set once: Qt and the platform plugins are loaded
    // by now, and if any of them changed it, it is put back here.
    quarzblume::EnsureExtendedPrecision();
    QApplication::setApplicationName(QStringLiteral("Quarzblume"));
    QApplication::setApplicationVersion(QStringLiteral(QUARZBLUME_VERSION));
    // Ties the window to its menu entry, whose icon the desktop then shows.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUARZBLUME_APP_ID));
    QApplication::setWindowIcon(quarzblume::ApplicationIcon());

    TGrafik_Test Grafik_Test;
    Grafik_Test.show();
    if (command.explore) Grafik_Test.openExplorer(QString::fromLocal8Bit(command.exploreFile.c_str()));
    return QApplication::exec();
}
