// Sprite frames in points and pixels, animations, animation frames and the
// animation cache with its two file formats.

#include <gtest/gtest.h>

#include <fstream>

#include "CCDirector.h"
#include "SpriteTestSupport.h"
#include "SpriteTestTextures.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCString.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "sprite_nodes/CCAnimationFrame.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace talvo2d;
using namespace spritetest;

namespace {

// Each test starts with one 64x64 white texture and empty shared caches. Both caches are
// singletons that outlive a test, so they are purged before and after: a name such as "walk"
// stored by one test must not be found by another.
class Animations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startGL(64, 64));
        tex = makeSolidTexture(64, 64, kWhite);
        CCAnimationCache::purgeSharedAnimationCache();
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    }
    void TearDown() override
    {
        CCAnimationCache::purgeSharedAnimationCache();
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        // Drops the fixture's own reference. Sprite frames still waiting in the autorelease pool
        // hold references of their own, which go with the pop below.
        tex->release();
        CCPoolManager::sharedPoolManager()->pop();
    }
    // The x of the 8x8 cell tells frames apart later, as in the texture rect a sprite reports; it
    // must be at most 56 to lie within the texture.
    CCSpriteFrame* frame(float x) { return CCSpriteFrame::createWithTexture(tex, CCRect(x, 0, 8, 8)); }
    CCAnimationFrame* animFrame(float x, float units)
    {
        CCAnimationFrame* f = new CCAnimationFrame();
        f->initWithSpriteFrame(frame(x), units, nullptr);
        f->autorelease();
        return f;
    }
    // Writes a property list to the test tmp folder and returns its path.
    std::string writeFile(const std::string& name, const std::string& body)
    {
        std::string path = tmpPath(name);
        // The body must be a single plist root element. The stream is a temporary, so the file is
        // flushed and closed at the end of this statement, before a test hands the path to the
        // cache.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" << body
                            << "\n</plist>\n";
        return path;
    }
    CCTexture2D* tex = nullptr;
};

}  // namespace

TEST_F(Animations, FrameKeepsPointsAndPixelsInStep)
{
    CCSpriteFrame* f = CCSpriteFrame::createWithTexture(tex, CCRect(10, 20, 30, 40));
    EXPECT_FLOAT_EQ(f->getRectInPixels().size.width, 30);
    EXPECT_FLOAT_EQ(f->getOriginalSizeInPixels().height, 40);
    EXPECT_TRUE(f->getOffset().equals(CCPointZero));
    EXPECT_FALSE(f->isRotated());
    f->setOffsetInPixels(CCPoint(4, -6));
    EXPECT_FLOAT_EQ(f->getOffset().y, -6);
    f->setOriginalSizeInPixels(CCSize(100, 50));
    EXPECT_FLOAT_EQ(f->getOriginalSize().width, 30);   // the other unit is left alone

    // Setting the texture already held must leave its count as it was; an extra retain would leak
    // the texture and an extra release would free it too early.
    unsigned int before = tex->retainCount();
    f->setTexture(tex);
    EXPECT_EQ(tex->retainCount(), before);
    // copy() hands the caller a reference to release. The copied frame shares the texture instead
    // of duplicating it, which is the one extra count checked below.
    CCSpriteFrame* copy = static_cast<CCSpriteFrame*>(f->copy());
    EXPECT_EQ(copy->getTexture(), tex);
    EXPECT_EQ(tex->retainCount(), before + 1);
    EXPECT_FLOAT_EQ(copy->getOffsetInPixels().x, 4);
    copy->release();
}

TEST_F(Animations, DurationsAndDelayUnits)
{
    CCAnimation* empty = CCAnimation::create();
    EXPECT_EQ(empty->getFrames()->count(), 0u);
    EXPECT_EQ(empty->getLoops(), 1u);
    EXPECT_FLOAT_EQ(empty->getDuration(), 0);

    CCArray* frames = CCArray::create();
    frames->addObject(frame(0));
    frames->addObject(frame(8));
    frames->addObject(frame(16));
    // A plain sprite frame gets a weight of one delay unit, so three frames make 3 units and 3 *
    // 0.1 = 0.3 seconds.
    CCAnimation* simple = CCAnimation::createWithSpriteFrames(frames, 0.1f);
    EXPECT_EQ(simple->getFrames()->count(), 3u);
    EXPECT_FLOAT_EQ(simple->getTotalDelayUnits(), 3);
    EXPECT_NEAR(simple->getDuration(), 0.3f, 1e-6);

    CCArray* animFrames = CCArray::create();
    animFrames->addObject(animFrame(0, 1));
    animFrames->addObject(animFrame(8, 2));
    CCAnimationFrame* third = animFrame(16, 3);
    animFrames->addObject(third);
    // Duration is units times delay per unit: (1 + 2 + 3) * 0.05 = 0.3 seconds. It covers one
    // pass, so the 2 loops do not double it.
    CCAnimation* weighted = CCAnimation::create(animFrames, 0.05f, 2);
    EXPECT_FLOAT_EQ(weighted->getTotalDelayUnits(), 6);
    EXPECT_NEAR(weighted->getDuration(), 0.3f, 1e-6);
    EXPECT_EQ(weighted->getLoops(), 2u);
    third->setDelayUnits(5);   // the animation holds copies
    EXPECT_FLOAT_EQ(static_cast<CCAnimationFrame*>(weighted->getFrames()->objectAtIndex(2))->getDelayUnits(), 3);
    EXPECT_FLOAT_EQ(weighted->getTotalDelayUnits(), 6);

    weighted->addSpriteFrame(frame(24));
    EXPECT_FLOAT_EQ(weighted->getTotalDelayUnits(), 7);
    // The total is kept apart from the list: adding a frame raised it by one unit to 7, but
    // replacing the frames does not recount it, so 7 stays although the new list is empty.
    weighted->setFrames(CCArray::create());
    EXPECT_FLOAT_EQ(weighted->getTotalDelayUnits(), 7);
}

TEST_F(Animations, CopyOwnsItsFramesAlone)
{
    CCArray* animFrames = CCArray::create();
    CCAnimationFrame* withInfo = animFrame(0, 2);
    CCDictionary* info = new CCDictionary();
    info->setObject(CCString::create("v"), "k");
    withInfo->setUserInfo(info);
    // Gives up the creating reference; the frame must hold on to the info by itself, since it is
    // read again below through the animations.
    info->release();
    animFrames->addObject(withInfo);
    CCAnimation* a = CCAnimation::create(animFrames, 0.1f, 3);
    a->setRestoreOriginalFrame(true);
    // The copy is deep: frame, sprite frame and user info must each be a separate object with
    // equal contents, so that changing one animation's frame cannot alter the other's.
    CCAnimation* b = static_cast<CCAnimation*>(a->copy());
    EXPECT_TRUE(b->getRestoreOriginalFrame());
    EXPECT_EQ(b->getLoops(), 3u);
    EXPECT_FLOAT_EQ(b->getTotalDelayUnits(), 2);
    CCAnimationFrame* fa = static_cast<CCAnimationFrame*>(a->getFrames()->objectAtIndex(0));
    CCAnimationFrame* fb = static_cast<CCAnimationFrame*>(b->getFrames()->objectAtIndex(0));
    EXPECT_NE(fa, fb);
    EXPECT_NE(fa->getSpriteFrame(), fb->getSpriteFrame());
    EXPECT_NE(fa->getUserInfo(), fb->getUserInfo());
    EXPECT_STREQ(fb->getUserInfo()->valueForKey("k")->getCString(), "v");
    b->release();

    // Setting the frame already held changes no count.
    CCSpriteFrame* sf = fa->getSpriteFrame();
    unsigned int count = sf->retainCount();
    fa->setSpriteFrame(sf);
    EXPECT_EQ(sf->retainCount(), count);
}

TEST_F(Animations, FileFormatOneWithMissingFrames)
{
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frame(0), "walk1");
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frame(8), "walk2");
    // A file without a properties dictionary is read as format 1, where frames are plain names and
    // delay is the delay per unit. walk mixes known and unknown names, ghost has only an unknown
    // one, and bare has no frames key.
    std::string path = writeFile("anim-v1.plist", R"(<dict>
  <key>animations</key><dict>
    <key>walk</key><dict>
      <key>frames</key><array><string>walk1</string><string>gone</string><string>walk2</string></array>
      <key>delay</key><real>0.25</real>
    </dict>
    <key>ghost</key><dict>
      <key>frames</key><array><string>nothing</string></array>
    </dict>
    <key>bare</key><dict><key>delay</key><real>1</real></dict>
  </dict>
</dict>)");
    LogCapture log;
    CCAnimationCache::sharedAnimationCache()->addAnimationsWithFile(path.c_str());
    CCAnimation* walk = CCAnimationCache::sharedAnimationCache()->animationByName("walk");
    ASSERT_NE(walk, nullptr);
    // The unknown name is skipped rather than ending the animation: three names give two frames.
    // With none left, as for ghost, nothing is stored.
    EXPECT_EQ(walk->getFrames()->count(), 2u);
    EXPECT_FLOAT_EQ(walk->getDelayPerUnit(), 0.25f);
    EXPECT_EQ(walk->getLoops(), 1u);
    EXPECT_EQ(CCAnimationCache::sharedAnimationCache()->animationByName("ghost"), nullptr);
    EXPECT_EQ(CCAnimationCache::sharedAnimationCache()->animationByName("bare"), nullptr);
    EXPECT_EQ(log.count("refers to frame 'gone'"), 1);
    EXPECT_EQ(log.count("Some or all of the frames for the animation 'walk' may be missing."), 1);
    EXPECT_EQ(log.count("None of the frames for animation 'ghost'"), 1);
    EXPECT_EQ(log.count("Animation 'bare' found in dictionary without any frames"), 1);
}

TEST_F(Animations, FileFormatTwoLoopsRestoreAndNotifications)
{
    // Held by the cache alone (not by the autorelease pool as well).
    CCSpriteFrame* f1 = new CCSpriteFrame();
    f1->initWithTexture(tex, CCRect(0, 0, 8, 8));
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(f1, "f1");
    f1->release();
    // Format 2 has to be declared in properties. Its frames are dictionaries with their own
    // delayUnits and an optional notification, which ends up as the frame's user info. jump leaves
    // out loops, and still names a frame the cache lacks.
    std::string path = writeFile("anim-v2.plist", R"(<dict>
  <key>properties</key><dict><key>format</key><integer>2</integer></dict>
  <key>animations</key><dict>
    <key>jump</key><dict>
      <key>delayPerUnit</key><real>0.1</real>
      <key>restoreOriginalFrame</key><true/>
      <key>frames</key><array>
        <dict><key>spriteframe</key><string>f1</string><key>delayUnits</key><real>2.5</real>
          <key>notification</key><dict><key>sound</key><string>boing</string></dict></dict>
      </array>
    </dict>
    <key>still</key><dict>
      <key>loops</key><integer>0</integer>
      <key>frames</key><array>
        <dict><key>spriteframe</key><string>missing</string></dict>
      </array>
    </dict>
  </dict>
</dict>)");
    CCAnimationCache::sharedAnimationCache()->addAnimationsWithFile(path.c_str());
    CCAnimation* jump = CCAnimationCache::sharedAnimationCache()->animationByName("jump");
    ASSERT_NE(jump, nullptr);
    // A missing loops key means one pass, whereas the explicit 0 of still is kept as 0.
    EXPECT_EQ(jump->getLoops(), 1u);
    EXPECT_TRUE(jump->getRestoreOriginalFrame());
    CCAnimationFrame* f = static_cast<CCAnimationFrame*>(jump->getFrames()->objectAtIndex(0));
    EXPECT_FLOAT_EQ(f->getDelayUnits(), 2.5f);
    ASSERT_NE(f->getUserInfo(), nullptr);
    EXPECT_STREQ(f->getUserInfo()->valueForKey("sound")->getCString(), "boing");
    CCAnimation* still = CCAnimationCache::sharedAnimationCache()->animationByName("still");
    // Unlike format 1, an animation whose frames all failed to resolve is still stored, with an
    // empty list and a duration of 0.
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->getLoops(), 0u);
    EXPECT_EQ(still->getFrames()->count(), 0u);
    EXPECT_FLOAT_EQ(still->getDuration(), 0);

    // The cache's frames are held by the cache alone once the frame's
    // autorelease pool has been emptied.
    CCPoolManager::sharedPoolManager()->pop();
    // The cache's own reference to f1 is the last one, so f1 counts as unused and goes. The
    // animation holds a copy of the sprite frame, so f still has one to show.
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeUnusedSpriteFrames();
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("f1"), nullptr);
    EXPECT_NE(f->getSpriteFrame(), nullptr);
}

TEST_F(Animations, BadFilesAreRefusedWithALogLine)
{
    LogCapture log;
    // A properties dictionary without a format is refused, although leaving out properties
    // altogether is accepted as format 1.
    std::string noFormat = writeFile("anim-noformat.plist", R"(<dict>
  <key>properties</key><dict><key>spritesheets</key><array/></dict>
  <key>animations</key><dict><key>a</key><dict><key>frames</key><array/></dict></dict>
</dict>)");
    CCAnimationCache::sharedAnimationCache()->addAnimationsWithFile(noFormat.c_str());
    EXPECT_EQ(CCAnimationCache::sharedAnimationCache()->animationByName("a"), nullptr);
    EXPECT_EQ(log.count("Invalid animation format"), 1);

    CCAnimationCache::sharedAnimationCache()->addAnimationsWithFile("no/such/animations.plist");
    EXPECT_EQ(log.count("File could not be found"), 1);

    std::string noAnimations = writeFile("anim-empty.plist", "<dict/>");
    CCAnimationCache::sharedAnimationCache()->addAnimationsWithFile(noAnimations.c_str());
    EXPECT_EQ(log.count("No animations were found in provided dictionary."), 1);
    CCAnimationCache::sharedAnimationCache()->removeAnimationByName("nothing");
    EXPECT_EQ(CCAnimationCache::sharedAnimationCache()->animationByName("nothing"), nullptr);
}

TEST_F(Animations, SpriteShowsAFrameOfACachedAnimation)
{
    CCArray* frames = CCArray::create();
    frames->addObject(frame(0));
    frames->addObject(frame(16));
    CCAnimationCache::sharedAnimationCache()->addAnimation(CCAnimation::createWithSpriteFrames(frames, 0.1f), "run");
    CCSprite* s = CCSprite::createWithTexture(tex);
    // The index counts from 0, so 1 picks the second frame, whose rect starts at x = 16.
    s->setDisplayFrameWithAnimationName("run", 1);
    EXPECT_FLOAT_EQ(s->getTextureRect().origin.x, 16);
    LogCapture log;
    // Index 7 is past the two frames, and walk is not in the cache, so each call logs its own
    // message and the sprite keeps the rect at 16.
    s->setDisplayFrameWithAnimationName("run", 7);   // refused, not fatal
    s->setDisplayFrameWithAnimationName("walk", 0);
    EXPECT_FLOAT_EQ(s->getTextureRect().origin.x, 16);
    EXPECT_EQ(log.count("CCSprite#setDisplayFrame. Invalid frame"), 1);
    EXPECT_EQ(log.count("CCSprite#setDisplayFrameWithAnimationName: Frame not found"), 1);
}

// With two pixels to a point, frames keep both units and sprites map
// their point rects onto a texture twice the size with the same
// coordinates.
TEST_F(Animations, ContentScaleFactorTwo)
{
    // The factor is global to the director, so it is set before the frame is made and put back to
    // 1 at the end. The checks between are all EXPECT, which carry on after a failure and still
    // reach the reset.
    CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
    CCSpriteFrame* f = CCSpriteFrame::createWithTexture(tex, CCRect(10, 20, 30, 40));
    EXPECT_FLOAT_EQ(f->getRectInPixels().origin.x, 20);
    EXPECT_FLOAT_EQ(f->getRectInPixels().size.height, 80);
    EXPECT_FLOAT_EQ(f->getOriginalSizeInPixels().width, 60);
    EXPECT_FLOAT_EQ(f->getOriginalSize().width, 30);
    f->setOffsetInPixels(CCPoint(4, -6));
    EXPECT_FLOAT_EQ(f->getOffset().x, 2);
    EXPECT_FLOAT_EQ(f->getOffset().y, -3);
    CCSize before = f->getOriginalSize();
    f->setOriginalSizeInPixels(CCSize(100, 50));
    EXPECT_FLOAT_EQ(f->getOriginalSize().width, before.width);

    CCTexture2D* big = makeSolidTexture(256, 128, kWhite);
    CCSprite* s = CCSprite::createWithTexture(big, CCRect(10, 20, 30, 40));
    // The 256x128 pixel texture is 128x64 points. The left edge is 10 * 2 / 256 = 0.078125; v
    // grows downwards, so the bottom edge is (20 + 40) * 2 / 128 = 0.9375.
    EXPECT_FLOAT_EQ(s->getQuad().bl.texCoords.u, 0.078125f);
    EXPECT_FLOAT_EQ(s->getQuad().bl.texCoords.v, 0.9375f);
    big->release();
    CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
}
