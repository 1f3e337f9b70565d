// The system-font label: what renders when, the font definition it hands
// to text rendering, and a rendered text.

#include <gtest/gtest.h>

#include "CCDirector.h"
#include "SpriteTestSupport.h"
#include "cocoa/CCPoolManager.h"
#include "label_nodes/CCLabelTTF.h"
#include "textures/CCTexture2D.h"

using namespace talvo2d;
using namespace spritetest;

namespace {

// Labels from create() are autoreleased, so the pop in TearDown is what lets go of them and their
// textures between tests.
class LabelTTF : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(startGL(128, 64)); }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

}  // namespace

TEST_F(LabelTTF, EmptyLabelRendersOnlyOnStyleChangesWithUpdate)
{
    CCLabelTTF* label = CCLabelTTF::create("", "DejaVu Sans", 12);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_TRUE(label->getContentSize().equals(CCSizeZero));
    // With empty text these four setters just store their value. The fill colour's second argument
    // asks for an update at once, and that renders even an empty text.
    label->setHorizontalAlignment(kCCTextAlignmentRight);
    label->setDimensions(CCSize(40, 20));
    label->setFontSize(20);
    label->setFontName("DejaVu Serif");
    EXPECT_EQ(label->getTexture(), nullptr);
    ccColor3B red = {255, 0, 0};
    label->setFontFillColor(red, true);
    EXPECT_NE(label->getTexture(), nullptr);
}

TEST_F(LabelTTF, SameTextDoesNotRenderAgain)
{
    CCLabelTTF* label = CCLabelTTF::create("Hi", "DejaVu Sans", 12);
    CCTexture2D* first = label->getTexture();
    ASSERT_NE(first, nullptr);
    // A render replaces the texture object, so comparing pointers shows whether one took place.
    label->setString("Hi");
    EXPECT_EQ(label->getTexture(), first);
    label->setString("Ho");
    EXPECT_NE(label->getTexture(), first);
    EXPECT_STREQ(label->getString(), "Ho");
}

TEST_F(LabelTTF, FactoryCentresInitialiserAlignsLeft)
{
    CCLabelTTF* made = CCLabelTTF::create("x", "DejaVu Sans", 12);
    EXPECT_EQ(made->getHorizontalAlignment(), kCCTextAlignmentCenter);
    CCLabelTTF* inited = new CCLabelTTF();
    // The two ways of making a label differ in default alignment, so swapping one for the other
    // can shift text within its box.
    inited->initWithString("x", "DejaVu Sans", 12);
    EXPECT_EQ(inited->getHorizontalAlignment(), kCCTextAlignmentLeft);
    inited->release();
}

TEST_F(LabelTTF, DefinitionIsInPointsAndCopiesSettings)
{
    CCLabelTTF* label = CCLabelTTF::create("x", "DejaVu Sans", 12.5f, CCSize(50, 30), kCCTextAlignmentRight);
    // The last argument, false, puts off the render while several settings are changed.
    label->enableShadow(CCSize(2, -2), 0.5f, 1.0f, false);
    ccColor3B blue = {0, 0, 255};
    label->enableStroke(blue, 1.5f, false);
    // The caller owns the returned definition and must delete it. Its font size is cut to whole
    // points, 12.5 to 12, and the label made from it has size 12 as well.
    _ccFontDefinition* def = label->getTextDefinition();
    EXPECT_EQ(def->m_fontSize, 12);
    EXPECT_EQ(def->m_fontName, "DejaVu Sans");
    EXPECT_EQ(def->m_alignment, kCCTextAlignmentRight);
    EXPECT_FLOAT_EQ(def->m_dimensions.width, 50);
    EXPECT_TRUE(def->m_shadow.m_shadowEnabled);
    EXPECT_FLOAT_EQ(def->m_shadow.m_shadowOffset.height, -2);
    EXPECT_TRUE(def->m_stroke.m_strokeEnabled);
    EXPECT_FLOAT_EQ(def->m_stroke.m_strokeSize, 1.5f);

    CCLabelTTF* copy = CCLabelTTF::createWithFontDefinition("y", *def);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getFontSize(), 12);
    EXPECT_EQ(copy->getHorizontalAlignment(), kCCTextAlignmentRight);
    // Deleted before the last check: the new label must have copied what it needs.
    delete def;
    EXPECT_STREQ(copy->description(), "<CCLabelTTF | FontName = DejaVu Sans, FontSize = 12.0>");
}

TEST_F(LabelTTF, RendersVisibleText)
{
    CCLabelTTF* label = CCLabelTTF::create("Talvo", "DejaVu Sans", 24);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 40);
    label->setPosition(CCPoint(64, 32));
    clearTo(Rgba{0, 0, 0, 255});
    drawNode(label);
    Image frame = readFrame();
    int lit = 0;
    // Four bytes per pixel, of which the first, red, is tested. Counting bright pixels avoids
    // depending on exact glyph shapes.
    for (size_t i = 0; i < frame.pixels.size(); i += 4) {
        lit += frame.pixels[i] > 128 ? 1 : 0;
    }
    EXPECT_GT(lit, 50);
}

TEST_F(LabelTTF, FontSizeReachesRenderingInPixels)
{
    CCLabelTTF* label = CCLabelTTF::create("x", "DejaVu Sans", 12.5f);
    _ccFontDefinition* def = label->getTextDefinition();
    EXPECT_EQ(def->m_fontSize, 12);   // points, truncated
    delete def;
    CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
    // The factor is set before the size because the size change is what triggers the render.
    label->setFontSize(13.0f);        // renders at 26 pixels
    float twoX = label->getTexture()->getContentSizeInPixels().height;
    CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
    label->setFontSize(12.5f);
    float oneX = label->getTexture()->getContentSizeInPixels().height;
    // 26 pixels against 12.5 is a ratio of about 2.1; asking for 1.6 leaves room for rounding in
    // the line height.
    EXPECT_GT(twoX, oneX * 1.6f);
}
