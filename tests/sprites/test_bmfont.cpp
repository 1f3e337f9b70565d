// The bitmap-font label: layout with kerning, wrapping and alignment,
// glyph reuse, colours, and a rendered label of a font drawn from DejaVu
// Sans.

#include <gtest/gtest.h>


#include "BMFontTestFonts.h"
#include "SpriteTestSupport.h"
#include "SpriteTestTextures.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCPoolManager.h"
#include "label_nodes/CCBMFontConfiguration.h"
#include "label_nodes/CCLabelBMFont.h"
#include "sprite_nodes/CCSprite.h"

using namespace talvo2d;
using namespace spritetest;

namespace {

// The font file is written again before each test, and the cached configurations are dropped after
// it, so no test sees a configuration parsed for another.
class BMFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startGL(256, 128));
        fontPath = writeFont("synthetic.fnt", syntheticFont());
    }
    void TearDown() override
    {
        CCLabelBMFont::purgeCachedData();
        CCPoolManager::sharedPoolManager()->pop();
    }
    // Visible glyph sprites by position in the displayed string.
    CCSprite* glyph(CCLabelBMFont* label, int position)
    {
        // A glyph's tag is its position in the displayed string, counting newlines and characters
        // that have no sprite. Hidden sprites are spares kept for reuse, so they count as absent
        // here.
        CCSprite* s = static_cast<CCSprite*>(label->getChildByTag(position));
        return (s && s->isVisible()) ? s : nullptr;
    }
    int visibleGlyphs(CCLabelBMFont* label)
    {
        int n = 0;
        CCObject* o = nullptr;
        CCARRAY_FOREACH(label->getChildren(), o) { n += static_cast<CCNode*>(o)->isVisible() ? 1 : 0; }
        return n;
    }
    std::string fontPath;
};

}  // namespace


// Positions are glyph centres. 'a' sits at 10 / 2 = 5, and 'b' at 10 - 3 + 5 = 12 because of the
// kerning. The width is 10 - 3 + 10 = 17.
TEST_F(BMFont, KerningPositionsAndContentSize)
{
    CCLabelBMFont* label = CCLabelBMFont::create("ab", fontPath.c_str());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->kerningAmountForFirst('a', 'b'), -3);
    EXPECT_EQ(label->kerningAmountForFirst('b', 'a'), 0);
    ASSERT_NE(glyph(label, 0), nullptr);
    EXPECT_FLOAT_EQ(glyph(label, 0)->getPosition().x, 5);
    EXPECT_FLOAT_EQ(glyph(label, 1)->getPosition().x, 12);
    EXPECT_FLOAT_EQ(glyph(label, 1)->getPosition().y, 7);   // 0 + (12 - 0) - 10 / 2
    EXPECT_FLOAT_EQ(label->getContentSize().width, 17);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 12);

    // Kerning is not reset at a newline; a newline at the end adds no line.
    label->setString("a\nb\n");
    // The second line starts again at 0, but the a-b pair still applies across the newline: -3 + 5
    // = 2. Two lines of 12 give the height 24.
    EXPECT_FLOAT_EQ(glyph(label, 2)->getPosition().x, 2);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 24);

    // A last glyph wider than its advance reaches its right edge.
    label->setString("aW");
    // The pen stops at 20, but 'W' starts at 10 and is 14 wide, so the width is 24.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 24);
}

TEST_F(BMFont, WordWrapKeepsWordsWhole)
{
    CCLabelBMFont* label = CCLabelBMFont::create("cde cdef", fontPath.c_str(), 35);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getString(), "cde cdef");
    // "cde\ncdef": the second word starts the second line and sticks out.
    ASSERT_NE(glyph(label, 4), nullptr);
    // The space at position 3 was turned into the newline, so it has no sprite and later positions
    // do not move. getString still returns the text as it was set.
    EXPECT_EQ(glyph(label, 3), nullptr);
    EXPECT_FLOAT_EQ(glyph(label, 4)->getPosition().x, 5);
    EXPECT_FLOAT_EQ(glyph(label, 4)->getPosition().y, 7);
    EXPECT_FLOAT_EQ(glyph(label, 0)->getPosition().y, 19);
    // The last glyph is centred at 30 + 5 and ends at 40, past the width of 35, because a single
    // word is not split.
    EXPECT_FLOAT_EQ(glyph(label, 7)->getPosition().x, 35);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 24);
}

TEST_F(BMFont, BreakWithoutSpacesSplitsWords)
{
    CCLabelBMFont* label = CCLabelBMFont::create("cdefcd", fontPath.c_str(), 30);
    label->setLineBreakWithoutSpace(true);
    // "cde\nfcd"
    EXPECT_EQ(glyph(label, 3), nullptr);
    // This break inserts a newline instead of replacing a space, so later glyphs move up by one
    // position: the final 'd' goes from 5 to 6.
    ASSERT_NE(glyph(label, 6), nullptr);
    EXPECT_FLOAT_EQ(glyph(label, 4)->getPosition().x, 5);
    EXPECT_FLOAT_EQ(glyph(label, 6)->getPosition().x, 25);
    EXPECT_FLOAT_EQ(glyph(label, 6)->getPosition().y, 7);

    // A glyph wider than the width gets a line of its own, and layout ends.
    label->setWidth(5);
    // Each of the six glyphs is wider than 5 and takes its own line: 6 * 12 = 72.
    EXPECT_EQ(visibleGlyphs(label), 6);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 72);
}

// Lines shift against the longest one, here 30 wide. The lone 'c' is 10 wide, so centring moves it
// by (30 - 10) / 2 = 10 to x = 15, and right alignment by 20 to x = 25.
TEST_F(BMFont, AlignmentShiftsEachLine)
{
    CCLabelBMFont* label = CCLabelBMFont::create("cde\nc", fontPath.c_str(), -1, kCCTextAlignmentCenter);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(glyph(label, 2)->getPosition().x, 25);
    EXPECT_FLOAT_EQ(glyph(label, 4)->getPosition().x, 15);
    label->setAlignment(kCCTextAlignmentRight);
    EXPECT_FLOAT_EQ(glyph(label, 4)->getPosition().x, 25);
    label->setAlignment(kCCTextAlignmentLeft);
    EXPECT_FLOAT_EQ(glyph(label, 4)->getPosition().x, 5);
}

// Sprites are kept when the text gets shorter and shown again when it grows, so the child count
// stays at 4 throughout. An empty string hides them all but keeps the width of the earlier "c".
TEST_F(BMFont, SpritesAreReusedAndHidden)
{
    CCLabelBMFont* label = CCLabelBMFont::create("cdef", fontPath.c_str());
    CCSprite* first = glyph(label, 0);
    label->setString("c");
    EXPECT_EQ(label->getChildren()->count(), 4u);
    EXPECT_EQ(visibleGlyphs(label), 1);
    EXPECT_EQ(glyph(label, 0), first);
    label->setString("");
    EXPECT_EQ(visibleGlyphs(label), 0);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 10);   // left as it was
    label->setString("cdef");
    EXPECT_EQ(label->getChildren()->count(), 4u);
    EXPECT_EQ(visibleGlyphs(label), 4);
}

TEST_F(BMFont, MissingCharactersBadFontsAndNoFont)
{
    LogCapture log;
    CCLabelBMFont* label = CCLabelBMFont::create("cZd", fontPath.c_str());
    EXPECT_EQ(visibleGlyphs(label), 2);
    EXPECT_EQ(log.count("Attempted to use character not defined in this bitmap: 90"), 1);
    // The undefined 'Z' takes no width but still uses up position 1, so 'd' has tag 2 and sits at
    // 10 + 5 = 15.
    EXPECT_FLOAT_EQ(glyph(label, 2)->getPosition().x, 15);

    label->setFntFile("no/such/font.fnt");
    // A font that fails to load leaves the label's current font and glyphs in place.
    EXPECT_EQ(std::string(label->getFntFile()), fontPath);
    EXPECT_EQ(visibleGlyphs(label), 2);
    EXPECT_EQ(CCLabelBMFont::create("abc", "no/such/font.fnt"), nullptr);
    EXPECT_EQ(log.count("Impossible to create font. Please check file: 'no/such/font.fnt'"), 1);

    CCLabelBMFont* bare = CCLabelBMFont::create();
    ASSERT_NE(bare, nullptr);
    bare->setString("cde");
    // Without a font no glyph sprites are made, and the child array may then be null. The draw
    // below has no expectation; it only has to return.
    EXPECT_EQ(bare->getChildren() ? bare->getChildren()->count() : 0u, 0u);
    drawNode(bare);
}

TEST_F(BMFont, ColourAndOpacityReachGlyphs)
{
    CCLabelBMFont* label = CCLabelBMFont::create("cd", fontPath.c_str());
    ccColor3B orange = {255, 128, 0};
    label->setColor(orange);
    label->setOpacity(128);
    ccColor4B c = glyph(label, 1)->getQuad().tl.colors;
    // When opacity is multiplied into the colour, green becomes 128 * 128 / 255 = 64 in whole
    // numbers; otherwise it stays 128.
    EXPECT_EQ(c.g, label->isOpacityModifyRGB() ? 64 : 128);
    EXPECT_EQ(c.a, 128);
    EXPECT_FALSE(label->isCascadeColorEnabled());
}

// The generated DejaVu font drawn: kerned pairs, a wrapped and centred
// paragraph. Golden image beside the test; tolerance 8 per channel.
TEST_F(BMFont, RendersWrappedKernedText)
{
    CCLabelBMFont* label = CCLabelBMFont::create("AVAV To Wrap this text\nat words", dataPath("dejavu24.fnt").c_str(),
                                                 200, kCCTextAlignmentCenter);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(CCPoint(0, 0));
    label->setPosition(CCPoint(20, 10));
    unsigned int drawsBefore = g_uNumberOfDraws;
    clearTo(Rgba{30, 30, 60, 255});
    drawNode(label);
    // All glyphs on both pages of text lines share one texture, so the whole label costs a single
    // draw.
    EXPECT_EQ(g_uNumberOfDraws - drawsBefore, 1u);
    std::string message;
    EXPECT_TRUE(matchesGolden(readFrame(), "bmfont-wrapped.png", 8, &message)) << message;
}
