#include "ParticleTestSupport.h"

#include <cstdlib>

namespace particletest {

bool startGL(int width, int height) {
    talvotest::StageSetup setup;
    setup.roots = {dataPath("")};
    return talvotest::openStage(width, height, setup);
}

std::string dataPath(const std::string& name) { return std::string(TALVO_TEST_DIR) + "/data/" + name; }

bool StageTest::openSuiteStage() {
    // The variances draw from the process-wide generator: every test
    // starts from the same sequence.
    std::srand(1);
    return startGL(128, 128);
}

}  // namespace particletest
