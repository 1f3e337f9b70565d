#include "EAGL/EAGLContext.h"
#include "TestGL.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "QuartzCore/CAEmitterCell.h"
#include "QuartzCore/CAEmitterLayer.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CARenderer.h"
#include "QuartzCore/CGImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// A 40 × 30-point frame buffer at 2 pixels per point, drawn by a renderer
// and read back top row first.
class RendererTest : public ::testing::Test {
protected:
    static constexpr int kW = 80, kH = 60;
    void SetUp() override {
        std::string why;
        if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
        ASSERT_TRUE(target.open(kW, kH, &why)) << why;
        root = new CALayer();
        root->setBounds(CGRectMake(0, 0, 40, 30));
        root->setContentsScale(2);
        root->setBackgroundColor(CGColorMake(0, 0, 0, 1));
        renderer = CARenderer::rendererWithEAGLContext(target.context());
        renderer->retain();
        renderer->setLayer(root);
    }
    void TearDown() override {
        if (!target.isOpen()) return;
        renderer->release();
        root->release();
        target.close();
        NSAutoreleasePool::drain();
    }
    std::vector<uint8_t> draw(double t = 0) {
        renderer->beginFrameAtTime(t);
        renderer->render();
        renderer->endFrame();
        return target.read().pixels;
    }
    static const uint8_t* at(const std::vector<uint8_t>& px, int x, int y) { return &px[(y * kW + x) * 4]; }

    talvotest::OffscreenTarget target;
    CALayer* root = nullptr;
    CARenderer* renderer = nullptr;
};

CGImage* solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
    return CGImage::createWithPremultipliedRGBA(w, h, px);
}
}  // namespace

// Contents fill the layer's frame (stretched), backgrounds show where
// there are no contents, and a layer that masks to its bounds clips its
// sublayers there.
TEST_F(RendererTest, ContentsBackgroundsAndMasksLandWhereTheLayersAre) {
    CALayer* picture = new CALayer();
    picture->setFrame(CGRectMake(10, 5, 10, 10));  // pixels 20..39 × 10..29
    CGImage* red = solid(2, 2, 255, 0, 0);
    picture->setContents(red);
    red->release();
    picture->setMasksToBounds(true);
    CALayer* overflow = new CALayer();
    overflow->setFrame(CGRectMake(5, 5, 20, 20));  // reaches past the picture; clipped
    overflow->setBackgroundColor(CGColorMake(0, 0, 1, 1));
    picture->addSublayer(overflow);
    overflow->release();
    root->addSublayer(picture);
    picture->release();

    const std::vector<uint8_t> px = draw();
    auto expect = [&](int x, int y, int r, int g, int b) {
        const uint8_t* p = at(px, x, y);
        EXPECT_NEAR(p[0], r, 1) << x << "," << y;
        EXPECT_NEAR(p[1], g, 1) << x << "," << y;
        EXPECT_NEAR(p[2], b, 1) << x << "," << y;
        EXPECT_EQ(p[3], 255) << x << "," << y;
    };
    expect(0, 0, 0, 0, 0);      // root background
    expect(21, 11, 255, 0, 0);  // picture
    expect(35, 25, 0, 0, 255);  // overflow, inside the picture
    expect(45, 25, 0, 0, 0);    // overflow, outside the picture: clipped
    expect(30, 35, 0, 0, 0);
}

TEST_F(RendererTest, CornerRadiusRoundsAMaskedLayersContents) {
    CALayer* picture = new CALayer();
    picture->setFrame(CGRectMake(0, 0, 40, 30));
    CGImage* white = solid(4, 4, 255, 255, 255);
    picture->setContents(white);
    white->release();
    picture->setCornerRadius(4);  // 8 pixels
    root->addSublayer(picture);
    picture->release();
    EXPECT_EQ(at(draw(), 0, 0)[0], 255) << "without masking, contents are not rounded";
    picture->setMasksToBounds(true);
    const std::vector<uint8_t> px = draw();
    EXPECT_EQ(at(px, 0, 0)[0], 0);
    EXPECT_EQ(at(px, kW - 1, kH - 1)[0], 0);
    EXPECT_EQ(at(px, 8, 8)[0], 255);
    EXPECT_EQ(at(px, kW / 2, 0)[0], 255);
}

// Two particles on the same spot: additive mode adds them, the default
// mode lays one over the other.
TEST_F(RendererTest, AdditiveEmittersAddTheirParticles) {
    CAEmitterLayer* emitter = new CAEmitterLayer();
    emitter->setPosition(CGPointMake(20, 15));
    CAEmitterCell* c = CAEmitterCell::emitterCell();
    c->setBirthRate(150);  // 2.5 owed in the one step it emits: two
    c->setDuration(CAEmitterLayer::kStep);
    c->setLifetime(10);
    c->setColor(CGColorMake(0.3, 0.3, 0.3, 1));
    CGImage* white = solid(8, 8, 255, 255, 255);
    c->setContents(white);
    white->release();
    emitter->setEmitterCells({c});
    root->addSublayer(emitter);
    emitter->release();
    draw(0);  // starts the layer's time
    emitter->setRenderMode(kCAEmitterLayerAdditive);
    std::vector<uint8_t> px = draw(CAEmitterLayer::kStep);
    ASSERT_EQ(emitter->particles().size(), 2u);
    EXPECT_EQ(renderer->particlesDrawn(), 2u);
    EXPECT_NEAR(at(px, 40, 30)[0], 153, 2);  // 2 × 0.3 × 255
    EXPECT_EQ(at(px, 40 + 12, 30)[0], 0) << "an 8-point particle covers 16 pixels";
    emitter->setRenderMode(kCAEmitterLayerUnordered);
    px = draw(CAEmitterLayer::kStep);
    EXPECT_NEAR(at(px, 40, 30)[0], 77, 2);
}
