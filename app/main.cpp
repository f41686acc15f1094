// SPDX-License-Identifier: GPL-3.0-or-later
// Project1: the program body. Sets the application title, creates the one
// window (which renders both images while it is being created), shows it
// and runs the event loop until it is closed.
#include <QApplication>
#include <QCommandLineParser>

#include "engine/fpu_mode.h"
#include "ui/glyphs.h"
#include "ui/main_window.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The arithmetic mode is set once: Qt and the platform plugins are loaded
    // by now, and if any of them changed it, it is put back here.
    quarzblume::EnsureExtendedPrecision();
    QApplication::setApplicationName(QStringLiteral("Quarzblume"));
    QApplication::setApplicationVersion(QStringLiteral(QUARZBLUME_VERSION));
    // Ties the window to its menu entry, whose icon the desktop then shows.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUARZBLUME_APP_ID));
    QApplication::setWindowIcon(quarzblume::ApplicationIcon());

    // --help and --version only; the window itself takes no arguments.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Explorer for Mandelbrot-type sets and their Julia sets (see quarzblume(1))."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(application);

    TGrafik_Test Grafik_Test;
    Grafik_Test.show();
    return QApplication::exec();
}
