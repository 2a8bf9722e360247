#pragma once
// A show maker's test bench: documents as DocumentTest makes them, a click track at 120 beats per
// minute, the demo photos, and the sound and data caches in a folder of the test's own.
#include "DocumentTestSupport.h"
#include "support/ClickTrack.h"
#include "support/ScopedTestSettings.h"

#include "document/QMShowMaker.h"
#include "media/QMResources.h"

#include <QTemporaryDir>

class ShowMakerTestBase : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        music = dir.filePath(QStringLiteral("clicks.wav"));
        ASSERT_TRUE(clicktrack::writeWav(music, clicktrack::samples(120, 24, 0.25)));
        photos = QMShowMaker::collectMedia({ qmResourcePath(QStringLiteral("PreviewPhotos")) });
        ASSERT_GE(photos.size(), 8);
    }
    void TearDown() override
    {
        qunsetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_DATA_HOME");
    }

    ScopedTestSettings settings;
    QTemporaryDir dir;
    QString music;
    QStringList photos;
};
