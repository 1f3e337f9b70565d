#ifndef TESTS_SUPPORT_GLSTAGE_H
#define TESTS_SUPPORT_GLSTAGE_H

// The one GL stage of the tests: the program's shared target opened for
// the engine (its GL state cache started afresh, its limits read, points
// = pixels with the origin bottom left), the folders a suite reads made
// engine roots, frames cleared and read back; and a running stage node
// whose children the director's scheduler updates.

#include "TestGL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo2d {
class CCNode;
}

namespace talvotest {

struct StageSetup {
    // Folders made read roots and search paths of the engine when the
    // stage first opens.
    std::vector<std::string> roots;
    // The search paths, in order, when they are not the roots.
    std::vector<std::string> searchPaths;
    // Depth test off and blending on, as the engine draws 2D.
    bool blend = true;
    // The director's window is the target (content scale 1), with a
    // viewport over the whole of it.
    bool directorWindow = false;
};

// Opens the shared target at width x height for the engine; false when
// no GL is available.
bool openStage(int width, int height, const StageSetup& setup = StageSetup());
int stageWidth();
int stageHeight();
void clearStage(Rgba colour);
// The frame buffer, top row first.
Image readStage();
// One pixel at GL coordinates (x from the left, y from the bottom).
Rgba stagePixel(int x, int y);

// A test whose stage is open and whose nodes live on a running stage
// node: step() ticks the director's scheduler, TearDown lets them go and
// drains the autorelease pool.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the stage the suite draws on; a 128 x 128 one unless the
    // suite says otherwise.
    virtual bool openSuiteStage() { return openStage(128, 128); }
    // What the suite lets go after the stage and before the pool drains.
    virtual void releaseSuiteObjects() {}
    // n scheduler ticks of dt seconds each.
    void step(float dt, int n = 1);
    talvo2d::CCNode* stage() { return m_pStage; }

private:
    talvo2d::CCNode* m_pStage = nullptr;
};

}  // namespace talvotest

#endif
