#ifndef TESTS_EFFECTS_EFFECTSTESTSUPPORT_H
#define TESTS_EFFECTS_EFFECTSTESTSUPPORT_H

// The effect tests draw into one offscreen target that lives as long as
// the test program. The director's window is the target (points =
// pixels unless a test changes the content scale), and a test picture
// (a checkered, shaded square) gives the effects something to bend.

#include "EngineGL.h"
#include "Golden.h"
#include "Image.h"
#include "LogCapture.h"

#include <gtest/gtest.h>
#include <string>

namespace talvo2d {
class CCNode;
class CCSprite;
class CCTexture2D;
}  // namespace talvo2d

namespace effectstest {

using talvotest::Image;
using talvotest::LogCapture;
using talvotest::Rgba;

// Opens the shared target at width x height and makes it the director's
// window (content scale 1, 2D projection on the matrix stacks, blending
// on); false when no GL is available.
bool startGL(int width, int height);
void clearTo(Rgba colour);
Image readFrame();
Rgba pixelAt(int x, int y);

// A new size x size texture: 16-pixel checks of two colours, shaded from
// left to right so that mirrored or moved parts show. Caller releases.
talvo2d::CCTexture2D* newTestTexture(int size);
// A one-colour opaque texture. Caller releases.
talvo2d::CCTexture2D* newPlainTexture(int width, int height, Rgba colour);

// A test with the shared target open at 128 x 128 and a running stage
// node whose children the director's scheduler updates through step().
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void step(float dt, int n = 1);
    talvo2d::CCNode* stage() { return m_pStage; }

private:
    talvo2d::CCNode* m_pStage = nullptr;
};

}  // namespace effectstest

#endif
