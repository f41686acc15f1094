// Runs the window tests inside one QApplication, without a display unless
// one is asked for.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarzblume"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
