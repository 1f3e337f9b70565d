// Sprite-sheet files of the four formats, aliases, the once-only loading
// of a sheet, removal, and a sheet written by a real packer drawn frame by
// frame against its source pictures.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "SpriteTestSupport.h"
#include "SpriteTestTextures.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCString.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCAnimationFrame.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTextureCache.h"

using namespace talvo2d;
using namespace spritetest;

namespace {

// A dictionary from alternating keys and values; a value is a CCString
// unless it is given as an object.
struct Entry {
    // Just one of text and object is set, depending on the constructor. dict() tests object first
    // and falls back to text, so an Entry built from an object needs a non-null one.
    const char* key;
    const char* text;
    CCObject* object;
    // The text is kept as a bare pointer, so the string has to outlive the Entry. sheet() passes
    // the c_str() of a temporary, which lives until its whole return statement is done and so is
    // still there when dict() reads it.
    Entry(const char* k, const char* t) : key(k), text(t), object(nullptr) {}
    Entry(const char* k, CCObject* o) : key(k), text(nullptr), object(o) {}
};

// Nested calls are evaluated from the inside out, so the dictionary of a frame is complete before
// it is stored under the frame's name.
CCDictionary* dict(std::initializer_list<Entry> entries)
{
    // The reference from new is handed to the autorelease pool, so callers release nothing; the
    // fixture pops the pool in TearDown.
    CCDictionary* d = new CCDictionary();
    d->autorelease();
    for (const Entry& e : entries) {
        if (e.object) {
            d->setObject(e.object, e.key);
        } else {
            d->setObject(CCString::create(e.text), e.key);
        }
    }
    return d;
}

CCArray* strings(std::initializer_list<const char*> items)
{
    CCArray* a = CCArray::create();
    for (const char* s : items) {
        a->addObject(CCString::create(s));
    }
    return a;
}

// The format number is stored as text, like the other plain values, so sheet(-1, ...) holds "-1"
// and the cache has to parse it.
CCDictionary* sheet(int format, CCDictionary* frames)
{
    return dict({{"metadata", dict({{"format", std::to_string(format).c_str()}})}, {"frames", frames}});
}

// Each test starts with an empty shared cache. The purge comes before the cache pointer is
// fetched, since a pointer taken earlier would refer to the purged cache. At the end the cache
// goes first, then the texture its frames were cut from, and last the pool with the dictionaries
// and sprites of the test.
class FrameCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startGL(256, 256));
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        cache = CCSpriteFrameCache::sharedSpriteFrameCache();
        tex = makeSolidTexture(128, 128, kWhite);
    }
    void TearDown() override
    {
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        tex->release();
        CCPoolManager::sharedPoolManager()->pop();
    }
    CCSpriteFrameCache* cache = nullptr;
    // The fixture owns the reference that makeSolidTexture returns and gives it up in TearDown, so
    // tests must not release it.
    CCTexture2D* tex = nullptr;
};

void expectRect(const CCRect& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

}  // namespace

TEST_F(FrameCache, FormatZeroReadsNumbersAndAbsoluteUntrimmedSize)
{
    LogCapture log;
    // Frame a has an originalWidth of -32 and the check below wants 32, so the sign is dropped.
    // Frame b has an originalWidth of 0, which is treated as not found and logged; it also leaves
    // out y and both offsets, which must not stop the load.
    cache->addSpriteFramesWithDictionary(
        sheet(0, dict({{"a", dict({{"x", "1"}, {"y", "2"}, {"width", "3"}, {"height", "4"}, {"offsetX", "0.5"},
                                   {"offsetY", "-1"}, {"originalWidth", "-32"}, {"originalHeight", "8"}})},
                       {"b", dict({{"x", "0"}, {"width", "2"}, {"height", "2"}, {"originalWidth", "0"},
                                   {"originalHeight", "2"}})}})),
        tex);
    CCSpriteFrame* a = cache->spriteFrameByName("a");
    ASSERT_NE(a, nullptr);
    expectRect(a->getRectInPixels(), 1, 2, 3, 4);
    EXPECT_FLOAT_EQ(a->getOffsetInPixels().x, 0.5f);
    EXPECT_FLOAT_EQ(a->getOriginalSizeInPixels().width, 32);
    EXPECT_FALSE(a->isRotated());
    EXPECT_EQ(log.count("originalWidth/Height not found"), 1);   // only for b
}

TEST_F(FrameCache, FormatsOneAndTwoRotation)
{
    // Format 1 knows no rotation: the frame says "true" for rotated, and isRotated() must still be
    // false. Its sourceSize of {5,6} becomes the original size.
    cache->addSpriteFramesWithDictionary(
        sheet(1, dict({{"one", dict({{"frame", "{{1,2},{3,4}}"}, {"rotated", "true"}, {"offset", "{1,-1}"},
                                     {"sourceSize", "{5,6}"}})}})),
        tex);
    // The three frames differ just in the text of rotated, which format 2 does honour. Both
    // "false" and "0" have to read as not rotated.
    cache->addSpriteFramesWithDictionary(
        sheet(2, dict({{"t", dict({{"frame", "{{1,2},{3,4}}"}, {"rotated", "true"}})},
                       {"f", dict({{"frame", "{{1,2},{3,4}}"}, {"rotated", "false"}})},
                       {"z", dict({{"frame", "{{1,2},{3,4}}"}, {"rotated", "0"}})}})),
        tex);
    ASSERT_NE(cache->spriteFrameByName("one"), nullptr);
    EXPECT_FALSE(cache->spriteFrameByName("one")->isRotated());
    expectRect(cache->spriteFrameByName("one")->getRectInPixels(), 1, 2, 3, 4);
    EXPECT_FLOAT_EQ(cache->spriteFrameByName("one")->getOriginalSizeInPixels().height, 6);
    EXPECT_TRUE(cache->spriteFrameByName("t")->isRotated());
    EXPECT_FALSE(cache->spriteFrameByName("f")->isRotated());
    EXPECT_FALSE(cache->spriteFrameByName("z")->isRotated());
}

TEST_F(FrameCache, FormatThreeRectAndAliases)
{
    LogCapture log;
    // In format 3 the position comes from textureRect and the size from spriteSize:
    // {{2,4},{99,99}} with {10,20} gives the rect 2, 4, 10, 20, and the 99s are ignored. Both
    // frames claim the alias "shared" to provoke a clash.
    cache->addSpriteFramesWithDictionary(
        sheet(3, dict({{"first", dict({{"textureRect", "{{2,4},{99,99}}"}, {"spriteSize", "{10,20}"},
                                       {"textureRotated", "true"}, {"aliases", strings({"shared", "one"})}})},
                       {"second", dict({{"textureRect", "{{0,0},{1,1}}"}, {"spriteSize", "{1,1}"},
                                        {"aliases", strings({"shared"})}})}})),
        tex);
    CCSpriteFrame* first = cache->spriteFrameByName("first");
    ASSERT_NE(first, nullptr);
    expectRect(first->getRectInPixels(), 2, 4, 10, 20);
    EXPECT_TRUE(first->isRotated());
    EXPECT_EQ(cache->spriteFrameByName("one"), first);
    // The clash is logged once, yet it does not keep the old meaning: the alias ends up at second,
    // the frame that claimed it later.
    EXPECT_EQ(cache->spriteFrameByName("shared"), cache->spriteFrameByName("second"));
    EXPECT_EQ(log.count("an alias with name shared already exists"), 1);
}

TEST_F(FrameCache, UnknownFormatIsRefused)
{
    LogCapture log;
    // The supported formats are 0 to 3, so 4 and -1 lie just outside at either end. Such a sheet
    // is refused whole, with one log line per call and no frame added.
    cache->addSpriteFramesWithDictionary(sheet(4, dict({{"x", dict({{"frame", "{{0,0},{1,1}}"}})}})), tex);
    cache->addSpriteFramesWithDictionary(sheet(-1, dict({{"y", dict({{"frame", "{{0,0},{1,1}}"}})}})), tex);
    EXPECT_EQ(cache->spriteFrameByName("x"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("y"), nullptr);
    EXPECT_EQ(log.count("format is not supported"), 2);
}

TEST_F(FrameCache, ExistingFrameKeepsItsValues)
{
    cache->addSpriteFramesWithDictionary(sheet(1, dict({{"a", dict({{"frame", "{{1,1},{2,2}}"}})}})), tex);
    // The second sheet uses the name "a" again with another rect. The cache skips a name it
    // already has, so the values of the first sheet win and sprites that use the frame are not
    // changed behind their back.
    cache->addSpriteFramesWithDictionary(sheet(1, dict({{"a", dict({{"frame", "{{9,9},{9,9}}"}})}})), tex);
    expectRect(cache->spriteFrameByName("a")->getRectInPixels(), 1, 1, 2, 2);
}

TEST_F(FrameCache, RemoveUnusedKeepsRetainedFramesAndAliasLookupsReport)
{
    cache->addSpriteFramesWithDictionary(
        sheet(3, dict({{"kept", dict({{"spriteSize", "{1,1}"}})},
                       {"dropped", dict({{"spriteSize", "{1,1}"}, {"aliases", strings({"nick"})}})}})),
        tex);
    // The holder keeps its own reference to "kept", which is what makes that frame count as used.
    // "dropped" is held by the cache alone and goes.
    CCAnimationFrame* holder = new CCAnimationFrame();
    holder->initWithSpriteFrame(cache->spriteFrameByName("kept"), 1, nullptr);
    LogCapture log;
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(log.count("removing unused frame: dropped"), 1);
    EXPECT_NE(cache->spriteFrameByName("kept"), nullptr);
    // The log is cleared so that the counts below cover the lookups and not the removal.
    log.clear();
    // Removing the frame leaves its alias behind, so looking up "nick" finds the alias but no
    // frame and logs that. "nobody" was never an alias, and its lookup gives null without a log
    // line.
    EXPECT_EQ(cache->spriteFrameByName("nick"), nullptr);
    EXPECT_EQ(log.count("Frame 'nick' not found"), 1);
    EXPECT_EQ(cache->spriteFrameByName("nobody"), nullptr);
    EXPECT_EQ(log.count("nobody"), 0);
    // Released last, because without this reference "kept" would be unused as well.
    holder->release();
}

TEST_F(FrameCache, RemoveFromTextureAndByName)
{
    CCTexture2D* other = makeSolidTexture(4, 4, kWhite);
    cache->addSpriteFramesWithDictionary(sheet(1, dict({{"a", dict({{"frame", "{{0,0},{1,1}}"}})}})), tex);
    cache->addSpriteFramesWithDictionary(sheet(1, dict({{"b", dict({{"frame", "{{0,0},{1,1}}"}})}})), other);
    // Frames are picked by the texture they were added with, so b goes and a, cut from tex, stays.
    cache->removeSpriteFramesFromTexture(other);
    EXPECT_NE(cache->spriteFrameByName("a"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("b"), nullptr);
    // A null name has to be accepted and change nothing.
    cache->removeSpriteFrameByName(nullptr);
    cache->removeSpriteFrameByName("a");
    EXPECT_EQ(cache->spriteFrameByName("a"), nullptr);
    other->release();
}

TEST_F(FrameCache, SheetFileLoadsOnceAndAgainAfterARemoval)
{
    // A copy in the test tmp folder, so the test can take the file away.
    std::string dir = tmpPath("framecache-once");
    // The steps are joined with &&, so a failure in any of them gives a nonzero status and stops
    // the test at the assertion. Removing the folder first clears what an earlier run left, and
    // the quotes let the paths hold spaces.
    std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "' && cp '" + dataPath("sheet.plist") + "' '" +
        dataPath("sheet.png") + "' '" + dir + "/'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::string plist = dir + "/sheet.plist";
    cache->addSpriteFramesWithFile(plist.c_str());
    ASSERT_NE(cache->spriteFrameByName("plain.png"), nullptr);
    cache->removeSpriteFrameByName("plain.png");   // forgets which sheets were loaded
    // This load has to read the file again. If the cache still took the sheet for loaded,
    // plain.png would stay missing.
    cache->addSpriteFramesWithFile(plist.c_str());
    EXPECT_NE(cache->spriteFrameByName("plain.png"), nullptr);

    // Loaded once: with the file gone, a second load reads nothing and
    // complains about nothing.
    CCSpriteFrame* wide = cache->spriteFrameByName("wide.png");
    remove(plist.c_str());
    // Empties what the file utilities have cached, so that a second read could not be served from
    // there and would show up in the log.
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    LogCapture log;
    cache->addSpriteFramesWithFile(plist.c_str());
    EXPECT_EQ(log.lines.size(), 0u);
    // The same pointer shows that the frame was left alone and not rebuilt.
    EXPECT_EQ(cache->spriteFrameByName("wide.png"), wide);
}

TEST_F(FrameCache, UnreadableSheetAddsNothing)
{
    LogCapture log;
    cache->addSpriteFramesWithFile("no/such/sheet.plist");
    EXPECT_GE(log.lines.size(), 1u);
    std::string path = tmpPath("garbage.plist");
    // The stream is a temporary, so it is closed and its text written out at the end of this
    // statement, before the cache opens the file. The key x has no value yet where the text stops,
    // and no frame may come of it.
    std::ofstream(path) << "<plist><dict><key>frames</key><dict><key>x</key>";   // cut short
    cache->addSpriteFramesWithFile(path.c_str());
    EXPECT_EQ(cache->spriteFrameByName("x"), nullptr);
}

// Every frame of the packed sheet, drawn as a sprite (alone and in a batch
// node) at its untrimmed size, shows exactly the source picture.
TEST_F(FrameCache, PackedSheetFramesDrawAsTheirSourcePictures)
{
    cache->addSpriteFramesWithFile(dataPath("sheet.plist").c_str());
    const char* names[] = {"plain.png", "wide.png", "tall.png", "tall2.png", "trimmed.png", "trimmed-tall.png"};
    // These counters guard the test itself: a sheet packed without any turned or trimmed frame
    // would pass the pixel checks without testing those cases, so the end of the test demands at
    // least one of each.
    int checkedRotated = 0, checkedTrimmed = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        CCSpriteFrame* frame = cache->spriteFrameByName(name);
        ASSERT_NE(frame, nullptr);
        Image source;
        ASSERT_TRUE(readPng(dataPath(std::string("sheet-src/") + name), &source));
        checkedRotated += frame->isRotated() ? 1 : 0;
        // A frame rect narrower than the source picture means that the packer cut away transparent
        // columns. Frames trimmed in height alone are not counted.
        checkedTrimmed += frame->getRect().size.width < source.width ? 1 : 0;

        for (int batched = 0; batched < 2; ++batched) {
            SCOPED_TRACE(batched ? "batched" : "alone");
            // A new sprite is made for each pass, so the second one carries no state from the
            // first into the batch node.
            CCSprite* sprite = CCSprite::createWithSpriteFrame(frame);
            ASSERT_NE(sprite, nullptr);
            EXPECT_FLOAT_EQ(sprite->getContentSize().width, static_cast<float>(source.width));
            EXPECT_FLOAT_EQ(sprite->getContentSize().height, static_cast<float>(source.height));
            // With the anchor in the lower-left corner and a whole-number position, each source
            // pixel falls on exactly one screen pixel, which is what allows an exact comparison.
            sprite->setAnchorPoint(CCPoint(0, 0));
            sprite->setPosition(CCPoint(10, 10));
            CCNode* root = sprite;
            if (batched) {
                // The batch draws its children with one texture, so it is made from the frame's
                // own.
                CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(frame->getTexture());
                batch->addChild(sprite);
                root = batch;
            }
            // Cleared to zero alpha and not to opaque black, so that places where the picture is
            // fully transparent read back as all zeros.
            clearTo(Rgba{0, 0, 0, 0});
            drawNode(root);
            Image frameImage = readFrame();
            // Differing pixels are counted and checked once per picture, so a wrong frame gives
            // one failure and not one for each pixel.
            int mismatches = 0;
            // Rows of an Image run from the top and GL rows from the bottom, so the row is turned
            // over twice. For a source 20 high in a frame 256 high, source row 0 sits at GL row
            // 29, which is image row 226.
            for (int y = 0; y < source.height; ++y) {
                for (int x = 0; x < source.width; ++x) {
                    Rgba want = source.at(x, y);
                    // A source file may keep colour under zero alpha. Nothing of it reaches the
                    // screen, so the expected pixel is set to zeros too.
                    if (want.a == 0) {
                        want = Rgba{0, 0, 0, 0};
                    }
                    // Source row y from the top sits at GL row 10 + h - 1 - y.
                    Rgba got = frameImage.at(10 + x, frameImage.height - 1 - (10 + source.height - 1 - y));
                    if (!(got == want)) {
                        ++mismatches;
                    }
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
    EXPECT_GE(checkedRotated, 1);
    EXPECT_GE(checkedTrimmed, 1);
}
