/*
 * Checks how the resource folder is chosen: the environment variable wins when set, otherwise the
 * source tree's folder is used, and the fixture puts the variable back after the test.
 */
#include "media/QMResources.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class ResourcesEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = qgetenv("QUILLMERE_RESOURCES");
        // An unset variable and an empty one both read back as an empty array, so this flag tells
        // TearDown whether to restore or unset.
        m_hadValue = qEnvironmentVariableIsSet("QUILLMERE_RESOURCES");
    }
    void TearDown() override
    {
        if (m_hadValue)
            qputenv("QUILLMERE_RESOURCES", m_saved);
        else
            qunsetenv("QUILLMERE_RESOURCES");
    }
    QByteArray m_saved;
    bool m_hadValue = false;
};

TEST_F(ResourcesEnvironment, TheEnvironmentVariableWinsElseTheSourceTreeIsUsed)
{
    // The closing slash must neither survive in the folder nor double up in the joined path.
    qputenv("QUILLMERE_RESOURCES", "/somewhere/else/");
    EXPECT_EQ(qmResourcesDirectory(), QStringLiteral("/somewhere/else"));
    EXPECT_EQ(
        qmResourcePath(QStringLiteral("PreviewPhotos")), QStringLiteral("/somewhere/else/PreviewPhotos"));

    qunsetenv("QUILLMERE_RESOURCES");
    // Tests run from the build tree, where no installed share/ folder exists.
    EXPECT_EQ(QFileInfo(qmResourcesDirectory()).canonicalFilePath(),
        QFileInfo(QStringLiteral(QM_SOURCE_DIR "/resources")).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(qmResourcePath(QStringLiteral("PreviewPhotos"))).isDir());
    EXPECT_TRUE(QFileInfo(qmResourcePath(QStringLiteral("TransparentImage.tif"))).isFile());
}

} // namespace
