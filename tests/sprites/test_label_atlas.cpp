// The character-map label: cell arithmetic, the character-map file, the
// quad count rules, and "0123.45" drawn at known cells.

#include <gtest/gtest.h>

#include <fstream>

#include "SpriteTestSupport.h"
#include "SpriteTestTextures.h"
#include "cocoa/CCPoolManager.h"
#include "label_nodes/CCLabelAtlas.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

using namespace talvo2d;
using namespace spritetest;

namespace {

// The colour of cell k of the fixture image (see the fixture's generator).
Rgba cellColour(int k)
{
    // Valid without wrapping for k from 0 to 12: red climbs to 255 and green falls to 15. Cell 7,
    // for example, is (155, 115, 164), blue being 420 mod 256.
    return Rgba{static_cast<uint8_t>(20 * k + 15), static_cast<uint8_t>(255 - 20 * k),
                static_cast<uint8_t>((60 * k) % 256), 255};
}

class LabelAtlas : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(startGL(128, 64)); }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

}  // namespace

TEST_F(LabelAtlas, CellCoordinatesFromFirstCharacter)
{
    CCTexture2D* tex = makeSolidTexture(120, 64, kWhite);
    CCLabelAtlas* label = new CCLabelAtlas();
    label->autorelease();
    // Ten 12-pixel cells fit across 120 pixels. '0' is two codes above '.', so it takes cell 2,
    // whose u runs from 24/120 to 36/120.
    ASSERT_TRUE(label->initWithString("0", tex, 12, 32, '.'));
    ccV3F_C4B_T2F_Quad q = label->getTextureAtlas()->getQuads()[0];
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 24.0f / 120);
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, 36.0f / 120);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0);
    EXPECT_FLOAT_EQ(q.br.vertices.x, 12);
    EXPECT_FLOAT_EQ(q.tl.vertices.y, 32);

    // A character below the first lands on cell 256 - distance: '-' is one
    // below '.', cell 255 = column 5 of row 25 with ten cells to a row.
    label->setString("-");
    // q is a copy, so it has to be read again after the text changes. Row 25 gives v = 12.5: the
    // cell number is not clamped to the rows that exist.
    q = label->getTextureAtlas()->getQuads()[0];
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 60.0f / 120);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 25 * 32.0f / 64);
    tex->release();
}

TEST_F(LabelAtlas, QuadCountRules)
{
    CCTexture2D* tex = makeSolidTexture(120, 64, kWhite);
    CCLabelAtlas* label = new CCLabelAtlas();
    label->autorelease();
    ASSERT_TRUE(label->initWithString("12345", tex, 12, 32, '.'));
    // Shorter text leaves all five quads in the atlas and lowers just the number to draw. The
    // width follows the text: 2 * 12 = 24.
    label->setString("12");
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 5u);
    EXPECT_EQ(label->getQuadsToDraw(), 2u);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 24);
    // Longer text grows the atlas to the seven quads it needs; the empty string after it then
    // keeps those seven and draws none.
    label->setString("1234567");
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 7u);
    label->setString("");
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 7u);
    EXPECT_EQ(label->getQuadsToDraw(), 0u);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 0);
    tex->release();
}

TEST_F(LabelAtlas, ZeroCellsPerRowFailsInit)
{
    CCTexture2D* tex = makeSolidTexture(8, 8, kWhite);
    CCLabelAtlas* label = new CCLabelAtlas();
    // An 8-pixel texture holds 8 / 12 = 0 whole cells per row. Finding a character's cell divides
    // by that number, so init has to fail.
    EXPECT_FALSE(label->initWithString("0", tex, 12, 8, '0'));
    label->release();
    tex->release();
}

TEST_F(LabelAtlas, DrawsTextAtKnownCells)
{
    CCLabelAtlas* label = CCLabelAtlas::create("0123.45", dataPath("charmap/charmap.plist").c_str());
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 56);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 8);
    label->setPosition(CCPoint(4, 4));
    clearTo(kBlack);
    // The draw counter is global, so the test compares it before and after; all seven characters
    // must go out in a single draw.
    unsigned int drawsBefore = g_uNumberOfDraws;
    drawNode(label);
    EXPECT_EQ(g_uNumberOfDraws - drawsBefore, 1u);
    const char* text = "0123.45";
    for (int i = 0; text[i]; ++i) {
        SCOPED_TRACE(i);
        // Samples the middle of each 8x8 cell: the label starts at 4, so character 0 is read at x
        // = 8 and character 6 at x = 56. It ends at 60, which leaves x = 64 black.
        EXPECT_EQ(pixelAt(4 + i * 8 + 4, 8), cellColour(text[i] - '.'));
    }
    EXPECT_EQ(pixelAt(64, 8), kBlack);
}

TEST_F(LabelAtlas, CharacterMapFilesAreChecked)
{
    std::string dir = tmpPath("charmap-bad");
    // The image is copied next to the files so that a case fails for its own fault and not because
    // charmap.png cannot be found.
    ASSERT_EQ(system(("mkdir -p '" + dir + "' && cp '" + dataPath("charmap/charmap.png") + "' '" + dir + "/'").c_str()),
              0);
    // Each body departs from a usable map in one point: the version, a left-out itemWidth, a cell
    // width of 64, or an image that does not exist.
    struct Case {
        const char* name;
        const char* body;
    } cases[] = {
        {"v2.plist", "<key>version</key><integer>2</integer><key>textureFilename</key><string>charmap.png</string>"
                     "<key>itemWidth</key><integer>8</integer><key>itemHeight</key><integer>8</integer>"
                     "<key>firstChar</key><integer>46</integer>"},
        {"nowidth.plist", "<key>version</key><integer>1</integer><key>textureFilename</key><string>charmap.png</string>"
                          "<key>itemHeight</key><integer>8</integer><key>firstChar</key><integer>46</integer>"},
        {"wide.plist", "<key>version</key><integer>1</integer><key>textureFilename</key><string>charmap.png</string>"
                       "<key>itemWidth</key><integer>64</integer><key>itemHeight</key><integer>8</integer>"
                       "<key>firstChar</key><integer>46</integer>"},
        {"noimage.plist", "<key>version</key><integer>1</integer><key>textureFilename</key><string>gone.png</string>"
                          "<key>itemWidth</key><integer>8</integer><key>itemHeight</key><integer>8</integer>"
                          "<key>firstChar</key><integer>46</integer>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.name;
        std::ofstream(path) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" << c.body << "</dict></plist>";
        EXPECT_EQ(CCLabelAtlas::create("01", path.c_str()), nullptr);
    }
    EXPECT_EQ(CCLabelAtlas::create("01", "no/such/map.plist"), nullptr);
}
