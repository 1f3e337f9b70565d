#include "EffectsTestSupport.h"

#include <cstdlib>

namespace effectstest {

bool startGL(int width, int height)
{
    talvotest::StageSetup setup;
    setup.directorWindow = true;
    return talvotest::openStage(width, height, setup);
}

bool EffectsTest::openSuiteStage()
{
    // The shaking and shuffling effects draw from the process-wide
    // generator: every test starts from the same sequence.
    std::srand(1);
    return startGL(128, 128);
}

}  // namespace effectstest
