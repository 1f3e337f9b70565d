#include "SpriteTestSupport.h"

#include "ProgramRun.h"

namespace spritetest {

bool startGL(int width, int height) {
    talvotest::StageSetup setup;
    setup.roots = {dataPath(""), tmpPath("")};
    return talvotest::openStage(width, height, setup);
}

bool matchesGolden(const Image& actual, const std::string& goldenName, int tolerance, std::string* message) {
    talvotest::Tolerance t;
    t.channel = tolerance;
    const ::testing::AssertionResult r = talvotest::matchesGolden(actual, talvotest::goldenPath(goldenName), t);
    if (!r) *message = r.message();
    return bool(r);
}

std::string dataPath(const std::string& name) { return std::string(TALVO_TEST_DIR) + "/data/" + name; }

std::string tmpPath(const std::string& name) { return talvotest::scratchPath(name); }

}  // namespace spritetest
