// Project1: the program body. Sets the application title, creates the one
// window (which renders both images while it is being created), shows it
// and runs the event loop until it is closed.
#include <QApplication>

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
    QApplication::setWindowIcon(quarzblume::ApplicationIcon());

    TGrafik_Test Grafik_Test;
    Grafik_Test.show();
    return QApplication::exec();
}
