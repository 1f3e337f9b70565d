#ifndef TESTS_SCENEFILES_SCENETESTSUPPORT_H
#define TESTS_SCENEFILES_SCENETESTSUPPORT_H

// The scene-file tests read the writer's fixtures (made at build time) and
// the assets in data/, both inside the engine's roots and on its search
// path, with a GL context for the textures the files name. Trees are
// compared as text dumps.

#include "CCBReader/CCBReader.h"
#include "GLStage.h"
#include "LogCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace scenetest {

using talvotest::LogCapture;

bool startGL();
std::string fixture(const std::string& name);
std::string expectedDump(const std::string& name);
std::vector<unsigned char> fixtureBytes(const std::string& name);

// One line per node, children indented: kind, tag, position, size,
// anchor, scale, rotation, skew, visibility and what the kind adds.
std::string dumpTree(talvo2d::CCNode* node);

// The node drawn over a cleared black frame of the 128 x 128 target.
talvotest::Image drawFrame(talvo2d::CCNode* node);

// A reader over a fresh default loader library.
talvo2d::extension::CCBReader* newReader();

// A base for tests whose nodes run actions: the 128 x 128 stage is
// running, step() ticks the director's scheduler, TearDown lets
// everything go.
class StageTest : public talvotest::StageTest {
protected:
    void SetUp() override;
    bool openSuiteStage() override { return startGL(); }
    void releaseSuiteObjects() override;
    // Reads the fixture with a reader of its own and puts the root on the stage.
    talvo2d::CCNode* load(const std::string& name, talvo2d::CCObject* owner = nullptr);
    talvo2d::extension::CCBReader* reader = nullptr;
};

}  // namespace scenetest

#endif
