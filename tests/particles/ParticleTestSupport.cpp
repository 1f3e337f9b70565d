#include "ParticleTestSupport.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "Foundation/PathPolicy.h"
#include "ProgramRun.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCPoolManager.h"
#include "platform/CCFileUtils.h"

#include <GLES2/gl2.h>
#include <cstdlib>

namespace particletest {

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
        // The engine reads files only inside its roots: the fixtures
        // become a read root and a search path.
        sdk::setReadRoots({dataPath("")});
        talvo2d::CCFileUtils::sharedFileUtils()->addSearchPath(dataPath("").c_str());
    }
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    return true;
}

void clearTo(Rgba colour) { target().clear(colour); }
Image readFrame() { return target().read(); }
Rgba pixelAt(int x, int y) { return target().pixelAt(x, y); }
std::string dataPath(const std::string& name) { return std::string(TALVO_TEST_DIR) + "/data/" + name; }

void StageTest::SetUp() {
    ASSERT_TRUE(startGL(128, 128));
    // The variances draw from the process-wide generator: every test
    // starts from the same sequence.
    std::srand(1);
    m_pStage = new talvo2d::CCNode();
    m_pStage->init();
    m_pStage->onEnter();
    m_pStage->onEnterTransitionDidFinish();
}

void StageTest::TearDown() {
    m_pStage->onExit();
    m_pStage->removeAllChildrenWithCleanup(true);
    m_pStage->release();
    talvo2d::CCPoolManager::sharedPoolManager()->pop();
}

void StageTest::step(float dt, int n) {
    talvo2d::CCScheduler* scheduler = talvo2d::CCDirector::sharedDirector()->getScheduler();
    for (int i = 0; i < n; ++i) scheduler->update(dt);
}

}  // namespace particletest
