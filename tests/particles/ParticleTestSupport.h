#ifndef TESTS_PARTICLES_PARTICLETESTSUPPORT_H
#define TESTS_PARTICLES_PARTICLETESTSUPPORT_H

// The particle tests draw into one offscreen target that lives as long as
// the test program, read their definition files from data/ (a search
// path, so inside the engine's roots) and keep their systems on a running
// stage node, so that the scheduler updates them as in a frame and lets
// them go at the end.

#include "EngineGL.h"
#include "Golden.h"
#include "Image.h"
#include "LogCapture.h"

#include <gtest/gtest.h>
#include <string>

namespace talvo2d {
class CCNode;
}

namespace particletest {

using talvotest::Image;
using talvotest::LogCapture;
using talvotest::Rgba;

// Opens the shared target (points = pixels, origin bottom left, blending
// on); false when no GL is available.
bool startGL(int width, int height);
void clearTo(Rgba colour);
Image readFrame();
Rgba pixelAt(int x, int y);
std::string dataPath(const std::string& name);

// A base for tests with a running stage: systems added to stage() are
// updated by step() through the director's scheduler and cleaned up by
// TearDown.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // n scheduler ticks of dt seconds each.
    void step(float dt, int n = 1);
    talvo2d::CCNode* stage() { return m_pStage; }

private:
    talvo2d::CCNode* m_pStage = nullptr;
};

}  // namespace particletest

#endif
