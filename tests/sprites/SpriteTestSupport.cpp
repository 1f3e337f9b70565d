#include "SpriteTestSupport.h"

#include "Foundation/PathPolicy.h"
#include "ProgramRun.h"
#include "platform/CCFileUtils.h"

#include <GLES2/gl2.h>

namespace spritetest {

namespace {

talvotest::OffscreenTarget& target() {
    // Never closed: the engine's caches hold what was made in its context.
    static talvotest::OffscreenTarget* shared = new talvotest::OffscreenTarget();
    return *shared;
}

}  // namespace

bool startGL(int width, int height) {
    const bool first = !target().isOpen();
    if (!talvotest::openEngineTarget(target(), width, height, nullptr)) return false;
    if (first) {
        // The engine reads files only inside its roots: the fixtures and
        // the test tmp folder become read roots and search paths.
        sdk::setReadRoots({dataPath(""), tmpPath("")});
        talvo2d::CCFileUtils::sharedFileUtils()->addSearchPath(dataPath("").c_str());
        talvo2d::CCFileUtils::sharedFileUtils()->addSearchPath(tmpPath("").c_str());
    }
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    return true;
}

int viewWidth() { return target().width(); }
int viewHeight() { return target().height(); }

void clearTo(Rgba colour) { target().clear(colour); }

Image readFrame() { return target().read(); }

Rgba pixelAt(int x, int y) { return target().pixelAt(x, y); }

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
