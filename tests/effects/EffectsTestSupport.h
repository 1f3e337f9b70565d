#ifndef TESTS_EFFECTS_EFFECTSTESTSUPPORT_H
#define TESTS_EFFECTS_EFFECTSTESTSUPPORT_H

// The effect tests draw on the tests' GL stage, which is the director's
// window (points = pixels unless a test changes the content scale), and
// a test picture (a checkered, shaded square) gives the effects something
// to bend.

#include "GLStage.h"
#include "Golden.h"
#include "LogCapture.h"
#include "PatternTextures.h"

#include <gtest/gtest.h>
#include <string>

namespace effectstest {

using talvotest::Image;
using talvotest::LogCapture;
using talvotest::Rgba;

// Opens the stage at width x height as the director's window (content
// scale 1, 2D projection on the matrix stacks, blending on); false when
// no GL is available.
bool startGL(int width, int height);
inline void clearTo(Rgba colour) { talvotest::clearStage(colour); }
inline Image readFrame() { return talvotest::readStage(); }
inline Rgba pixelAt(int x, int y) { return talvotest::stagePixel(x, y); }

// A new size x size texture: 16-pixel checks of two colours, shaded from
// left to right so that mirrored or moved parts show. Caller releases.
inline talvo2d::CCTexture2D* newTestTexture(int size) { return talvogl::newCheckerTexture(size); }
// A one-colour opaque texture. Caller releases.
inline talvo2d::CCTexture2D* newPlainTexture(int width, int height, Rgba colour)
{
    return talvogl::newSolidTexture(width, height, colour);
}

// A test on the 128 x 128 stage as the director's window; the shaking and
// shuffling effects draw the same sequence in every test.
class EffectsTest : public talvotest::StageTest {
protected:
    bool openSuiteStage() override;
};

}  // namespace effectstest

#endif
