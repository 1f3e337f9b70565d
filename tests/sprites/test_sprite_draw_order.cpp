// Sprites outside a batch node that draw alike (texture, program, blend
// function) are drawn by one GL call, and the picture is the one that
// drawing them one by one in the order of the visit gives: a change of
// texture, a node that draws by itself, and a change of blend function
// each end a run, and what follows draws over it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "SpriteTestSupport.h"
#include "SpriteTestTextures.h"
#include "ccMacros.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCPoolManager.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/SpriteDrawQueue.h"

using namespace talvo2d;
using namespace spritetest;

namespace {

class SpriteDrawOrder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(startGL(128, 128)); }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

CCSprite* spriteAt(CCTexture2D* texture, float x, float y, const ccColor3B& tint)
{
    CCSprite* s = CCSprite::createWithTexture(texture);
    s->setPosition(CCPoint(x, y));
    s->setColor(tint);
    return s;
}

bool near(const Rgba& a, const Rgba& b)
{
    for (int c = 0; c < 4; ++c) {
        if (std::abs(int(a[c]) - int(b[c])) > 2) return false;
    }
    return true;
}

}  // namespace

// Three rows of 16 x 16 sprites on black, one root, drawn in this order:
//   y 20: white tinted red, white tinted blue (the same texture: one run,
//         blue over red), the green texture (over blue), white tinted red
//         again (over green);
//   y 60: white tinted red, a blue colour layer over part of it, white
//         tinted green over both;
//   y 100: white at half red, white at half blue added (GL_ONE, GL_ONE)
//         onto it, white at half green drawn normally over both.
TEST_F(SpriteDrawOrder, RunsEndAtTextureNodeAndBlendChangesAndKeepTheOrder)
{
    CCTexture2D* white = makeSolidTexture(16, 16, kWhite);
    CCTexture2D* green = makeSolidTexture(16, 16, kGreen);
    CCNode* root = CCNode::create();
    root->addChild(spriteAt(white, 20, 20, ccc3(255, 0, 0)));
    root->addChild(spriteAt(white, 28, 20, ccc3(0, 0, 255)));
    root->addChild(spriteAt(green, 36, 20, ccc3(255, 255, 255)));
    root->addChild(spriteAt(white, 44, 20, ccc3(255, 0, 0)));

    root->addChild(spriteAt(white, 20, 60, ccc3(255, 0, 0)));
    CCLayerColor* layer = CCLayerColor::create(ccc4(0, 0, 255, 255), 10, 10);
    layer->setPosition(CCPoint(22, 55));
    root->addChild(layer);
    root->addChild(spriteAt(white, 34, 60, ccc3(0, 255, 0)));

    root->addChild(spriteAt(white, 20, 100, ccc3(128, 0, 0)));
    CCSprite* added = spriteAt(white, 24, 100, ccc3(0, 0, 128));
    added->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE});
    root->addChild(added);
    root->addChild(spriteAt(white, 28, 100, ccc3(0, 128, 0)));
    white->release();
    green->release();

    clearTo(kBlack);
    const SpriteDrawQueue::Counts before = SpriteDrawQueue::counts();
    const unsigned int countedBefore = g_uNumberOfDraws;
    drawNode(root);
    const SpriteDrawQueue::Counts after = SpriteDrawQueue::counts();
    const Image together = readFrame();

    // Nine sprites in six runs: [red, blue] [green] [red, red] layer
    // [green, half red] [half blue added] [half green]. The statistics
    // still count a draw per sprite, and the layer's own.
    EXPECT_EQ(after.quads - before.quads, 9u);
    EXPECT_EQ(after.draws - before.draws, 6u);
    EXPECT_EQ(g_uNumberOfDraws - countedBefore, 10u);

    struct Case {
        int x, y;
        Rgba expected;
        const char* what;
    };
    const Case cases[] = {
        {14, 20, kRed, "first red alone"},
        {22, 20, kBlue, "blue over red in the same run"},
        {32, 20, kGreen, "green texture over blue"},
        {41, 20, kRed, "red over green after the texture change"},
        {16, 60, kRed, "red before the layer"},
        {24, 58, kBlue, "layer over red"},
        {28, 60, kGreen, "green after the layer, over it and over red"},
        {13, 100, Rgba{128, 0, 0, 255}, "half red alone"},
        {18, 100, Rgba{128, 0, 128, 255}, "half blue added onto half red"},
        {26, 100, Rgba{0, 128, 0, 255}, "half green drawn normally over both"},
        {31, 100, Rgba{0, 128, 0, 255}, "half green over the added blue"},
    };
    for (const Case& c : cases) {
        const Rgba got = pixelAt(c.x, c.y);
        EXPECT_TRUE(near(got, c.expected)) << c.what << " at (" << c.x << ", " << c.y << "): got " << int(got.r)
                                           << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
    }

    // The same nodes drawn one by one, each in a visit of its own, give
    // the same picture to the bit.
    clearTo(kBlack);
    CCArray* children = root->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i) {
        drawNode(static_cast<CCNode*>(children->objectAtIndex(i)));
    }
    const Image alone = readFrame();
    EXPECT_TRUE(together.pixels == alone.pixels);
    writePng(tmpPath("sprite-draw-order.png"), together);
}
