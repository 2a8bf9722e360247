#include <QCoreApplication>
#include <gtest/gtest.h>

// Qt's settings, notifications and timers want an application object.
int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName("QuillmereTests");
    QCoreApplication::setApplicationName("QuillmereTests");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
