#ifdef QM_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <gtest/gtest.h>

// Qt's settings, notifications and timers want an application object; widget tests a widget one.
int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName("QuillmereTests");
    QCoreApplication::setApplicationName("QuillmereTests");
#ifdef QM_TEST_WIDGETS
    // Widget tests run headless unless a test run chooses a platform (xvfb-run with xcb).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
