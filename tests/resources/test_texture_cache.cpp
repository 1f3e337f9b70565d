/*
 * Checks the texture cache and the quad atlas against a live GL context. Image files are copied
 * into the bundle and loaded by relative name; background loads are handed back only when the
 * scheduler is updated, so the tests run frames by hand and collect results in a Receiver. The
 * atlas tests number quads through their top-left x, edit the atlas and read the order back. The
 * last test draws one textured quad and compares its pixels with the source image.
 */
#include "GLTestBase.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "ccMacros.h"
#include "shaders/CCGLProgram.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

#include <cstring>
#include <thread>

using namespace talvo2d;
using testsupport::LogCapture;
using testsupport::dataPath;

namespace {

// Records the textures handed back, in order.
class Receiver : public CCObject {
public:
    // A failed load is recorded as null, so received.size() counts callbacks, not successes. The
    // textures are not retained here.
    void loaded(CCObject* texture) { received.push_back(static_cast<CCTexture2D*>(texture)); }
    std::vector<CCTexture2D*> received;
};

}  // namespace

class TextureCacheTest : public GLTestBase {
protected:
    void SetUp() override {
        GLTestBase::SetUp();
        if (IsSkipped()) return;
        copyFile(dataPath("images/folder-templates.png"), bundle + "a.png");
        copyFile(dataPath("images/folder-templates.png"), bundle + "bg/Title.PNG");
        copyFile(dataPath("images/folder-templates.png"), bundle + "pic.qja");
        copyFile(dataPath("images/thin-white-stripe.jpg"), bundle + "a.jpg");
        copyFile(dataPath("pvr/v2-rgba8888-chain.pvr"), bundle + "sheet.pvr");
        cache = CCTextureCache::sharedTextureCache();
    }
    void TearDown() override {
        if (!IsSkipped()) CCDirector::sharedDirector()->getScheduler()->unscheduleAll();
        GLTestBase::TearDown();
    }
    // One frame of the hand-back, once a result is waiting.
    void frame() { CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60); }
    // Borrowed from the singleton, and null when the test is skipped. purgeSharedTextureCache does
    // not refresh it, so fetch the cache again after a purge.
    CCTextureCache* cache = nullptr;
};

TEST_F(TextureCacheTest, AddImageKeysAndExtensions) {
    LogCapture log;
    CCTexture2D* a = cache->addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache->addImage("a.png"), a);
    EXPECT_TRUE(log.contains("talvo2d: texture has existed a.png"));
    EXPECT_NE(cache->addImage("bg/Title.PNG"), nullptr);
    EXPECT_NE(cache->addImage("pic.qja"), nullptr);
    EXPECT_NE(cache->addImage("sheet.pvr"), nullptr);
    EXPECT_EQ(cache->addImage("pic.qjq"), nullptr);
    EXPECT_EQ(cache->addImage("pic.pkm"), nullptr);
    EXPECT_TRUE(log.contains("talvo2d: Couldn't add ETCImage:pic.qjq in CCTextureCache"));
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    // Cached under the relative name; a look-up by key uses the full path.
    EXPECT_EQ(cache->textureForKey("a.png"), nullptr);
    // The entries are a.png, bg/Title.PNG, pic.qja and sheet.pvr. Loading a.png twice adds
    // nothing, and the failed loads leave no entry behind.
    EXPECT_STREQ(cache->description(), "<CCTextureCache | Number of textures = 4>");
    cache->dumpCachedTextureInfo();
    EXPECT_TRUE(log.contains("CCTextureCache dumpDebugInfo: 4 textures"));
}

TEST_F(TextureCacheTest, UIImagesRemovalAndUnused) {
    CCImage* image = new CCImage();
    ASSERT_TRUE(image->initWithImageFile("a.png"));
    LogCapture log;
    // Without a key the texture is not stored: it arrives with a count of 1 and the caller has to
    // release it.
    CCTexture2D* loose = cache->addUIImage(image, nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(log.contains("talvo2d: Couldn't add UIImage in CCTextureCache"));
    EXPECT_EQ(loose->retainCount(), 1u);
    loose->release();
    CCTexture2D* keyed = cache->addUIImage(image, "cc_fps_images");
    EXPECT_EQ(cache->addUIImage(image, "cc_fps_images"), keyed);
    EXPECT_EQ(cache->textureForKey("cc_fps_images"), keyed);
    cache->removeTextureForKey("cc_fps_images");
    EXPECT_EQ(cache->textureForKey("cc_fps_images"), nullptr);
    image->release();

    CCTexture2D* kept = cache->addImage("a.png");
    CCTexture2D* dropped = cache->addImage("bg/Title.PNG");
    ASSERT_NE(dropped, nullptr);
    // This reference separates kept from dropped. Together with the cache's own it makes 2, so
    // kept survives the clean-up, while dropped has nobody but the cache holding it.
    kept->retain();
    cache->removeUnusedTextures();
    EXPECT_TRUE(log.contains("talvo2d: CCTextureCache: removing unused texture: bg/Title.PNG"));
    EXPECT_EQ(kept->retainCount(), 2u);
    CCDictionary* snapshot = cache->snapshotTextures();
    EXPECT_EQ(snapshot->count(), 1u);
    cache->removeTexture(kept);
    EXPECT_EQ(cache->snapshotTextures()->count(), 0u);
    kept->release();
}

TEST_F(TextureCacheTest, ResampledJpegs) {
    LogCapture log;
    CCTexture2D* same = cache->addImageWithResample("a.png", 100, 100);
    EXPECT_EQ(same, cache->addImage("a.png"));
    // A zero width turns resampling off, so the full width of 493 comes back. That entry does not
    // answer the next request, which makes a separate 100 by 20 texture.
    CCTexture2D* full = cache->addImageWithResample("a.jpg", 0, 100);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getPixelsWide(), 493u);
    CCTexture2D* small = cache->addImageWithResample("a.jpg", 100, 20);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->getPixelsWide(), 100u);
    EXPECT_EQ(small->getPixelsHigh(), 20u);
    // The short name works here, unlike for a plainly loaded a.png, because the resampled texture
    // is stored under the full path that textureForKey looks up.
    EXPECT_EQ(cache->textureForKey("a.jpg"), small);
    EXPECT_EQ(cache->addImageWithResample("a.jpg", 100, 20), small);
    EXPECT_EQ(cache->addImageWithResample("none.jpg", 10, 10), nullptr);
    EXPECT_TRUE(log.contains("CCTextureCache: Error initalizing image"));
}

TEST_F(TextureCacheTest, AsyncRequestsCompleteOnePerFrameInOrder) {
    Receiver* receiver = new Receiver();
    const char* names[] = {"a.png", "missing.png", "a.jpg", "sheet.pvr", "bg/Title.PNG"};
    // Failures come back too: a missing file, and a PVR name, which the
    // background loader does not take.
    std::vector<bool> expectTexture;
    for (int i = 0; i < 100; ++i) {
        cache->addImageAsync(names[i % 5], receiver, callfuncO_selector(Receiver::loaded));
        // Positions 1 and 3 in each group of five are missing.png and sheet.pvr. Request 8, for
        // example, has 8 % 5 = 3 and must come back null.
        expectTexture.push_back(i % 5 != 1 && i % 5 != 3);
    }
    // Results are handed over only inside frame(), so the count is 100 however far the loader has
    // got. Each request retains its target: 100 plus the test's own reference is 101.
    EXPECT_EQ(CCTextureCache::pendingAsyncRequests(), 100u);
    EXPECT_EQ(receiver->retainCount(), 101u);
    for (int frameNo = 0; frameNo < 100; ++frameNo) {
        // Wait for the loader (no clock involved), then run one frame.
        while (receiver->received.size() == size_t(frameNo)) {
            frame();
            if (receiver->received.size() == size_t(frameNo)) std::this_thread::yield();
        }
        // A frame that handed back two results would leave frameNo + 2 entries and end the test
        // here.
        ASSERT_EQ(receiver->received.size(), size_t(frameNo + 1));
        EXPECT_EQ(receiver->received.back() != nullptr, expectTexture[frameNo]) << frameNo;
    }
    EXPECT_EQ(CCTextureCache::pendingAsyncRequests(), 0u);
    EXPECT_EQ(receiver->retainCount(), 1u);
    // A cached full path calls back at once.
    const std::string full = bundle + "a.png";
    cache->addImageAsync(full.c_str(), receiver, callfuncO_selector(Receiver::loaded));
    EXPECT_EQ(receiver->received.size(), 101u);
    EXPECT_EQ(CCTextureCache::pendingAsyncRequests(), 0u);
    receiver->release();
}

TEST_F(TextureCacheTest, AsyncResampleAndTeardownWithRequestsInFlight) {
    Receiver* receiver = new Receiver();
    LogCapture log;
    // A PNG is passed on to addImageAsync instead and still calls back. Its result is delivered
    // first, which makes received[1] the JPEG.
    cache->addImageAsyncWithResample("a.png", receiver, callfuncO_selector(Receiver::loaded), 10, 10);
    EXPECT_TRUE(log.contains("Unsupported format for resample: " + bundle + "a.png, using addImageAsync"));
    cache->addImageAsyncWithResample("a.jpg", receiver, callfuncO_selector(Receiver::loaded), 50, 10);
    while (receiver->received.size() < 2) {
        frame();
        std::this_thread::yield();
    }
    ASSERT_NE(receiver->received[1], nullptr);
    EXPECT_EQ(receiver->received[1]->getPixelsWide(), 50u);
    EXPECT_EQ(receiver->received[1]->getPixelsHigh(), 10u);
    // Requests still queued when the cache goes: the thread is joined and
    // the targets released.
    for (int i = 0; i < 10; ++i) cache->addImageAsync("a.png", receiver, callfuncO_selector(Receiver::loaded));
    // Unscheduling comes first so that no hand-back stays registered for a cache about to go. The
    // purge then has to give back the ten references taken by the queued requests.
    CCDirector::sharedDirector()->getScheduler()->unscheduleAll();
    CCTextureCache::purgeSharedTextureCache();
    EXPECT_EQ(receiver->retainCount(), 1u);
    EXPECT_EQ(CCTextureCache::pendingAsyncRequests(), 0u);
    receiver->release();
}

namespace {

ccV3F_C4B_T2F_Quad quadTagged(float tag) {
    ccV3F_C4B_T2F_Quad q;
    std::memset(&q, 0, sizeof q);
    q.tl.vertices.x = tag;
    return q;
}

std::vector<float> tags(CCTextureAtlas* atlas) {
    std::vector<float> out;
    ccV3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (unsigned int i = 0; i < atlas->getTotalQuads(); ++i) out.push_back(quads[i].tl.vertices.x);
    return out;
}

// updateQuad raises the quad count to index + 1 when the index is past the end, so this loop
// appends. A null texture will do because these atlases are not drawn.
CCTextureAtlas* atlasWith(std::vector<float> values, unsigned int capacity = 10) {
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(nullptr, capacity);
    for (size_t i = 0; i < values.size(); ++i) {
        ccV3F_C4B_T2F_Quad q = quadTagged(values[i]);
        atlas->updateQuad(&q, unsigned(i));
    }
    return atlas;
}

}  // namespace

TEST_F(TextureCacheTest, AtlasIndicesAndQuadMoves) {
    CCTextureAtlas* three = CCTextureAtlas::createWithTexture(nullptr, 3);
    // Quad n uses 4n, 4n+1, 4n+2 and then 4n+3, 4n+2, 4n+1. For n = 2 that is 8, 9, 10 and 11, 10,
    // 9.
    const GLushort expected[] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    EXPECT_EQ(0, std::memcmp(three->getIndices(), expected, sizeof expected));
    EXPECT_STREQ(three->description(), "<CCTextureAtlas | totalQuads = 0>");

    CCTextureAtlas* empty = CCTextureAtlas::createWithTexture(nullptr, 10);
    ccV3F_C4B_T2F_Quad q = quadTagged(9);
    empty->updateQuad(&q, 5);
    EXPECT_EQ(empty->getTotalQuads(), 6u);

    const float A = 1, B = 2, C = 3, D = 4, E = 5, F = 6, X = 7, Y = 8;
    CCTextureAtlas* atlas = atlasWith({A, B, C});
    ccV3F_C4B_T2F_Quad xy[2] = {quadTagged(X), quadTagged(Y)};
    atlas->insertQuads(xy, 1, 2);
    EXPECT_EQ(tags(atlas), (std::vector<float>{A, X, Y, B, C}));

    atlas = atlasWith({A, B, C, D});
    atlas->insertQuadFromIndex(1, 3);
    EXPECT_EQ(tags(atlas), (std::vector<float>{A, C, D, B}));
    atlas = atlasWith({A, B, C, D});
    atlas->insertQuadFromIndex(3, 1);
    EXPECT_EQ(tags(atlas), (std::vector<float>{A, D, B, C}));

    atlas = atlasWith({A, B, C, D, E, F});
    // Arguments are old index, amount and new index, the last being the position after the move. D
    // and E go from 3 to 1; below, B and C go from 1 to 3 with the same outcome.
    atlas->moveQuadsFromIndex(3, 2, 1);
    EXPECT_EQ(tags(atlas), (std::vector<float>{A, D, E, B, C, F}));
    atlas = atlasWith({A, B, C, D, E, F});
    atlas->moveQuadsFromIndex(1, 2, 3);
    EXPECT_EQ(tags(atlas), (std::vector<float>{A, D, E, B, C, F}));

    atlas = atlasWith({A, B, C, D});
    atlas->removeQuadsAtIndex(1, 2);
    EXPECT_EQ(tags(atlas), (std::vector<float>{A, D}));

    atlas = atlasWith({A, B, C});
    ccV3F_C4B_T2F_Quad x = quadTagged(X);
    atlas->insertQuad(&x, 3);
    atlas->insertQuad(&x, 0);
    EXPECT_EQ(tags(atlas), (std::vector<float>{X, A, B, C, X}));
    // Out-of-range edits are refused, not written.
    LogCapture log;
    // There are 5 quads and room for 10. Index 9 fits the capacity but lies past the quads in use,
    // removing 5 from index 4 overruns them, and 10 and 20 are outside the storage.
    atlas->insertQuad(&x, 9);
    atlas->removeQuadsAtIndex(4, 5);
    atlas->updateQuad(&x, 10);
    atlas->moveQuadsFromIndex(0, 20);
    EXPECT_EQ(tags(atlas), (std::vector<float>{X, A, B, C, X}));
    EXPECT_TRUE(log.contains("insertQuadWithTexture: Invalid index"));

    EXPECT_TRUE(atlas->resizeCapacity(10));
    // Shrinking cuts the count from 5 to 3. The upper bound follows from 16-bit indices: 16384
    // quads have 65536 vertices, numbered 0 to 65535, so one more quad could not be addressed.
    EXPECT_TRUE(atlas->resizeCapacity(3));
    EXPECT_EQ(atlas->getTotalQuads(), 3u);
    EXPECT_FALSE(atlas->resizeCapacity(16385));
    EXPECT_EQ(CCTextureAtlas::createWithTexture(nullptr, 16385), nullptr);
    EXPECT_NE(CCTextureAtlas::createWithTexture(nullptr, 16384), nullptr);
}

TEST_F(TextureCacheTest, AtlasDrawsItsQuads) {
    CCTexture2D* texture = cache->addImage("a.png");
    ASSERT_NE(texture, nullptr);
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(texture, 2);
    ccV3F_C4B_T2F_Quad q;
    std::memset(&q, 0, sizeof q);
    const ccColor4B white = {255, 255, 255, 255};
    // A 48 by 48 square at the bottom left. Texture row 0 goes to the top edge, and white vertex
    // colours leave the texture's colours unchanged.
    q.tl.vertices = vertex3(0, 48, 0);
    q.bl.vertices = vertex3(0, 0, 0);
    q.tr.vertices = vertex3(48, 48, 0);
    q.br.vertices = vertex3(48, 0, 0);
    q.tl.colors = q.bl.colors = q.tr.colors = q.br.colors = white;
    q.tl.texCoords = tex2(0, 0);
    q.bl.texCoords = tex2(0, 1);
    q.tr.texCoords = tex2(1, 0);
    q.br.texCoords = tex2(1, 1);
    atlas->updateQuad(&q, 0);
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    ASSERT_NE(program, nullptr);
    program->use();
    program->setUniformsForBuiltins();
    const unsigned int before = g_uNumberOfDraws;
    atlas->drawNumberOfQuads(0);
    EXPECT_EQ(g_uNumberOfDraws, before);
    atlas->drawQuads();
    EXPECT_EQ(g_uNumberOfDraws, before + 1);
    EXPECT_FALSE(atlas->isDirty());
    std::vector<uint8_t> px = readBack();
    CCImage source;
    ASSERT_TRUE(source.initWithImageFile("a.png"));
    int worst = 0;
    // The square fills the last 48 rows of the read-back, so row kSize - 48 + y is held against
    // image row y. x counts bytes, 48 * 4 = 192 per image row.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48 * 4; ++x)
            worst = std::max(worst, std::abs(int(px[size_t(kSize - 48 + y) * kSize * 4 + x]) - int(source.getData()[size_t(y) * 192 + x])));
    if (worst > 1) writeActual("atlas-actual.png", px);
    EXPECT_LE(worst, 1);
    atlas->removeAllQuads();
    atlas->drawQuads();
    EXPECT_EQ(g_uNumberOfDraws, before + 1);
}
