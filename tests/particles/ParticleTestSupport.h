#ifndef TESTS_PARTICLES_PARTICLETESTSUPPORT_H
#define TESTS_PARTICLES_PARTICLETESTSUPPORT_H

// The particle tests draw on the tests' GL stage, read their definition
// files from data/ (a search path, so inside the engine's roots) and keep
// their systems on a running stage node, so that the scheduler updates
// them as in a frame and lets them go at the end.

#include "GLStage.h"
#include "Golden.h"
#include "LogCapture.h"

#include <gtest/gtest.h>
#include <string>

namespace particletest {

using talvotest::Image;
using talvotest::LogCapture;
using talvotest::Rgba;

inline const Rgba kBlack{0, 0, 0, 255};

// Opens the stage (points = pixels, origin bottom left, blending on) with
// data/ among the engine's roots; false when no GL is available.
bool startGL(int width, int height);
inline void clearTo(Rgba colour) { talvotest::clearStage(colour); }
inline Image readFrame() { return talvotest::readStage(); }
inline Rgba pixelAt(int x, int y) { return talvotest::stagePixel(x, y); }
std::string dataPath(const std::string& name);

// A 128 x 128 stage whose variances draw from the same sequence in every
// test.
class StageTest : public talvotest::StageTest {
protected:
    bool openSuiteStage() override;
};

}  // namespace particletest

#endif
