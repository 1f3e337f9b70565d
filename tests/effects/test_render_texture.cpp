// Render textures: sizes, drawing into the texture, clearing with saved
// state, auto draw, read-back orientation and saving inside the writable
// folder.

#include "EffectsTestSupport.h"

#include "CCDirector.h"
#include "Foundation/SDKPaths.h"
#include "misc_nodes/CCRenderTexture.h"
#include "platform/CCImage.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCPointExtension.h"
#include "textures/CCTexture2D.h"

#include <GLES2/gl2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace talvo2d;
using namespace effectstest;

namespace {

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

class RenderTextures : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        red = newPlainTexture(4, 4, kRed);
    }
    void TearDown() override
    {
        red->release();
        EffectsTest::TearDown();
    }
    // A red 4 x 4 square whose bottom-left corner is at (x, y).
    CCSprite* square(float x, float y)
    {
        CCSprite* s = CCSprite::createWithTexture(red);
        s->setAnchorPoint(ccp(0, 0));
        s->setPosition(ccp(x, y));
        return s;
    }
    static Rgba imagePixel(CCImage* image, int x, int row)
    {
        const unsigned char* p = image->getData() + (static_cast<size_t>(row) * image->getWidth() + x) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    }
    CCTexture2D* red = nullptr;
};

TEST_F(RenderTextures, SizeIsInPointsTimesTheContentScale)
{
    CCDirector::sharedDirector()->setContentScaleFactor(2);
    CCRenderTexture* rt = CCRenderTexture::create(100, 50);
    CCDirector::sharedDirector()->setContentScaleFactor(1);
    ASSERT_NE(nullptr, rt);
    CCTexture2D* tex = rt->getSprite()->getTexture();
    EXPECT_FLOAT_EQ(200, tex->getContentSizeInPixels().width);
    EXPECT_FLOAT_EQ(100, tex->getContentSizeInPixels().height);
    EXPECT_FLOAT_EQ(-1, rt->getSprite()->getScaleY());
}

TEST_F(RenderTextures, ClearRestoresTheClearColourAndReadsBackUpright)
{
    CCRenderTexture* rt = CCRenderTexture::create(64, 64);
    ASSERT_NE(nullptr, rt);
    glClearColor(0, 1, 0, 1);
    rt->beginWithClear(0, 0, 1, 1);
    // Window point (10, 20) lands on texture pixel (10, 20); the top-left
    // corner gets a square too.
    // Visited as a scene would between begin and end (drawNode would
    // reset the model-view matrix that begin set up).
    square(10, 20)->visit();
    square(0, 60)->visit();
    rt->end();
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(1, clear[1]);
    EXPECT_FLOAT_EQ(0, clear[2]);

    CCImage* bottomUp = rt->newCCImage(false);
    CCImage* upright = rt->newCCImage(true);
    ASSERT_TRUE(bottomUp && upright);
    EXPECT_EQ(64, upright->getWidth());
    EXPECT_EQ(kRed, imagePixel(bottomUp, 11, 21));
    EXPECT_EQ(kBlue, imagePixel(bottomUp, 11, 25));
    EXPECT_EQ(kRed, imagePixel(upright, 0, 0));   // top-left of the texture first
    EXPECT_EQ(kBlue, imagePixel(bottomUp, 0, 0)); // bottom-left first
    delete bottomUp;
    delete upright;
}

TEST_F(RenderTextures, AutoDrawAccumulatesUnlessCleared)
{
    CCRenderTexture* rt = CCRenderTexture::create(32, 32);
    ASSERT_NE(nullptr, rt);
    rt->setPosition(ccp(64, 64));
    CCSprite* mover = square(0, 0);
    rt->addChild(mover);
    rt->setAutoDraw(true);
    rt->clear(0, 0, 0, 0);
    // The node shows its texture before redrawing its children into it:
    // a frame shows what the previous frames drew.
    auto frame = [&](float x) {
        mover->setPosition(ccp(x, 0));
        clearTo(Rgba{0, 0, 0, 255});
        talvotest::drawNode(rt);
    };
    frame(0);
    frame(8);
    frame(8);
    // Centred on (64, 64), the texture's (0, 0) is at (48, 48); nothing
    // clears it, so both places of the square show.
    EXPECT_EQ(kRed, pixelAt(49, 49));
    EXPECT_EQ(kRed, pixelAt(57, 49));
    EXPECT_EQ((Rgba{0, 0, 0, 255}), pixelAt(65, 49));
    rt->setClearFlags(GL_COLOR_BUFFER_BIT);
    rt->setClearColor(ccc4f(0, 0, 0, 0));
    frame(16);
    frame(16);
    EXPECT_EQ((Rgba{0, 0, 0, 255}), pixelAt(49, 49));
    EXPECT_EQ(kRed, pixelAt(65, 49));
}

TEST_F(RenderTextures, SavesOnlyInsideTheWritableFolder)
{
    const std::string dir = std::string(std::getenv("TALVO_TEST_TMP") ? std::getenv("TALVO_TEST_TMP") : "/tmp") +
                            "/effects-writable-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    sdk::setWritableRoot(dir);
    CCRenderTexture* rt = CCRenderTexture::create(16, 8);
    ASSERT_NE(nullptr, rt);
    rt->clear(1, 0, 0, 1);
    EXPECT_TRUE(rt->saveToFile("out.png", kCCImageFormatJPEG));  // the name picks PNG
    talvotest::Image saved;
    ASSERT_TRUE(talvotest::readPng(dir + "/out.png", &saved));
    EXPECT_EQ(16, saved.width);
    EXPECT_EQ(kRed, saved.at(3, 3));
    EXPECT_TRUE(rt->saveToFile((dir + "/alpha.png").c_str()));
    LogCapture log;
    EXPECT_FALSE(rt->saveToFile("/tmp/effects-outside.png"));
    EXPECT_FALSE(rt->saveToFile("../escape.png", kCCImageFormatPNG));
    EXPECT_TRUE(log.contains("refused")) << log.all();
    sdk::setWritableRoot("");
}

}  // namespace
