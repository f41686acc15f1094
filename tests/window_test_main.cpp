// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the window tests inside one QApplication, without a display unless
// one is asked for; --hidpi doubles the device pixel ratio.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/toolkit_language.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--hidpi") == 0) qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarzblume"));
    // As the program does; a test checks that they were there to load.
    quarzblume::SpeakGermanInToolkitDialogs(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
