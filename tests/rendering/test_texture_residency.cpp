// Pictures held to the memory budget: a window may show a dropped picture's proxy until the
// picture is read again, a drawing that may not waits for it, and a warmed frame's bookkeeping
// allocates nothing.
#include "test_view_fixture.h"

#include "rendering/QMTexturePool.h"
#include "rendering/QMTextureResidency.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t size);
}

namespace {
std::atomic<bool> g_counting { false };
std::atomic<long long> g_allocations { 0 };

[[maybe_unused]] void countAllocation()
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// The sanitizers bring allocators of their own, which replacements would go around.
#if defined(__SANITIZE_ADDRESS__)
#define QM_COUNTS_ALLOCATIONS 0
#else
#define QM_COUNTS_ALLOCATIONS 1

// operator new ends in malloc, so these see every allocation of the program.
extern "C" void* malloc(size_t size)
{
    countAllocation();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t n, size_t size)
{
    countAllocation();
    return __libc_calloc(n, size);
}

extern "C" void* realloc(void* p, size_t size)
{
    countAllocation();
    return __libc_realloc(p, size);
}
#endif

namespace {

// Two pictures of 600 x 400 at photo size 512 on the GPU.
constexpr std::int64_t kBudget = 2 * 512LL * 341 * 4;

class TextureResidencyTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Pictures other tests left in the process's cache are not this test's.
        QMTexturePool::releaseCachedTextures();
        ASSERT_EQ(residency.residentBytes(), 0);
        ASSERT_TRUE(dir.isValid());
        QMTextureOptions options = saved;
        options.pictures = true;
        options.rectangleTextures = globals->QM_OPENGL_EXTENSIONS.rectangleTextures != 0;
        QMTextureOptions::setCurrent(options);
        for (int i = 0; i < 3; ++i) {
            QImage photo(600, 400, QImage::Format_RGB888);
            for (int y = 0; y < photo.height(); ++y)
                for (int x = 0; x < photo.width(); ++x)
                    photo.setPixel(x, y, qRgb((x + 80 * i) & 255, (y * 2) & 255, 60 * i));
            paths.push_back(dir.filePath(QStringLiteral("photo%1.png").arg(i)));
            ASSERT_TRUE(photo.save(paths.back()));
        }
    }

    void TearDown() override
    {
        residency.setBudget(0);
        pool.reset();
        QMTexturePool::releaseCachedTextures();
        QMTextureOptions::setCurrent(saved);
        SceneTest::TearDown();
    }

    // Loads the pictures at photo size 512 with room for two of them.
    void loadOverTheBudget()
    {
        residency.setBudget(kBudget);
        residency.resetFigures();
        pool = QMTexturePool::sharedTexturePoolForFilenames(paths, 512);
        ASSERT_TRUE(pool);
        ASSERT_EQ(pool->count(), 3);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(pool->objectAtIndex(i)->isManaged()) << i;
            ASSERT_TRUE(pool->objectAtIndex(i)->hasProxy()) << i;
        }
        EXPECT_GT(pool->objectAtIndex(0)->residentBytes(), 0) << "the first pictures fit";
        EXPECT_EQ(pool->objectAtIndex(2)->residentBytes(), 0) << "the last waits in its file";
        EXPECT_EQ(pool->objectAtIndex(0)->firstFollower(), pool->objectAtIndex(1));
    }

    QImage drawPicture(int index, bool mayShowProxies)
    {
        objects.clear();
        showObjects({ picture(pool->sharedObjectAtIndex(index), { 0, 0, 0 }) });
        view->setMayShowProxies(mayShowProxies);
        return render();
    }

    QMTextureResidency& residency = QMTextureResidency::shared();
    const QMTextureOptions saved = QMTextureOptions::current();
    QTemporaryDir dir;
    QStringList paths;
    std::shared_ptr<QMTexturePool> pool;
};

TEST_F(TextureResidencyTest, AWindowShowsAProxyUntilThePictureIsReadAgain)
{
    loadOverTheBudget();
    QMTexture& dropped = *pool->objectAtIndex(2);
    const QImage proxy = drawPicture(2, true);
    EXPECT_TRUE(dropped.boundProxy());
    EXPECT_EQ(residency.proxiesDrawn(), 1);
    EXPECT_GE(residency.decodedAhead(), 1) << "the picture is read again meanwhile";

    // The decoding thread's picture is taken at a later frame.
    QImage whole;
    for (int attempt = 0; attempt < 500 && dropped.boundProxy(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        whole = drawPicture(2, true);
    }
    ASSERT_FALSE(dropped.boundProxy()) << "the whole picture never came";
    EXPECT_GT(dropped.residentBytes(), 0);
    const QImage exported = drawPicture(2, false);
    EXPECT_EQ(whole, exported);
    EXPECT_NE(proxy, exported) << "the proxy is the small picture";
    EXPECT_LE(residency.peakResidentBytes(), residency.budget());
}

TEST_F(TextureResidencyTest, ADrawingThatMayShowNoProxyWaitsForTheWholePicture)
{
    loadOverTheBudget();
    const QImage waited = drawPicture(2, false);
    EXPECT_FALSE(pool->objectAtIndex(2)->boundProxy());
    EXPECT_EQ(residency.proxiesDrawn(), 0);
    EXPECT_EQ(pool->objectAtIndex(0)->residentBytes(), 0) << "dropped to make room";
    EXPECT_LE(residency.peakResidentBytes(), kBudget);

    // The same picture with no limit on the pictures held.
    residency.setBudget(0);
    pool->objectAtIndex(2)->unbindTexture();
    EXPECT_EQ(drawPicture(2, false), waited);
}

TEST_F(TextureResidencyTest, AWarmedFrameAllocatesNothing)
{
    if (!QM_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "allocations are counted only without the sanitizers";
    loadOverTheBudget();
    residency.setBudget(0); // all three stay once drawn
    std::vector<QMTexture*> textures;
    for (int i = 0; i < 3; ++i)
        textures.push_back(pool->objectAtIndex(i));
    QMTextureDateType data {};
    data.alpha = 1;
    const auto frame = [&] {
        residency.beginFrame(false);
        for (QMTexture* texture : textures)
            texture->bindTextureForData(data, *globals);
        residency.endFrame();
    };
    frame();
    frame();
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 10; ++i)
        frame();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    for (QMTexture* texture : textures)
        EXPECT_GT(texture->residentBytes(), 0);

    // The count sees allocations: a picture read again makes some.
    textures[0]->unbindTexture();
    g_allocations = 0;
    g_counting = true;
    frame();
    g_counting = false;
    EXPECT_GT(g_allocations.load(), 0);
}

} // namespace
