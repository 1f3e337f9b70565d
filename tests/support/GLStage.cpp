/*
 * Opens the shared target for the engine and runs a bare node on it as the parent of a test's
 * nodes. openStage() can be called by test after test: the target is opened anew, while roots and
 * search paths are handled on the first opening only. StageTest enters the node by hand, as it
 * belongs to no scene, and TearDown takes it out again before the pool drains.
 */
#include "GLStage.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "Foundation/PathPolicy.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCPoolManager.h"
#include "platform/CCFileUtils.h"

#include <GLES2/gl2.h>

namespace talvotest {

bool openStage(int width, int height, const StageSetup& setup) {
    // Asked before the opening, after which isOpen() could not tell a first call from a later one;
    // roots passed to a later call have no effect.
    const bool first = !sharedTarget().isOpen();
    if (!openEngineTarget(sharedTarget(), width, height, nullptr)) return false;
    if (first && !setup.roots.empty()) {
        // The engine reads files only inside its roots.
        sdk::setReadRoots(setup.roots);
        for (const std::string& path : setup.searchPaths.empty() ? setup.roots : setup.searchPaths)
            talvo2d::CCFileUtils::sharedFileUtils()->addSearchPath(path.c_str());
    }
    if (setup.directorWindow) {
        makeDirectorWindow(width, height);
    }
    if (setup.blend) {
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
    }
    return true;
}

int stageWidth() { return sharedTarget().width(); }
int stageHeight() { return sharedTarget().height(); }
void clearStage(Rgba colour) { sharedTarget().clear(colour); }
Image readStage() { return sharedTarget().read(); }
Rgba stagePixel(int x, int y) { return sharedTarget().pixelAt(x, y); }

void StageTest::SetUp() {
    ASSERT_TRUE(openSuiteStage());
    m_pStage = new talvo2d::CCNode();
    m_pStage->init();
    m_pStage->onEnter();
    m_pStage->onEnterTransitionDidFinish();
}

void StageTest::TearDown() {
    // Null when SetUp stopped at its assertion.
    if (m_pStage) {
        // Exits while the children are still attached, so that they get their onExit() too.
        m_pStage->onExit();
        m_pStage->removeAllChildrenWithCleanup(true);
        m_pStage->release();
        m_pStage = nullptr;
    }
    releaseSuiteObjects();
    talvo2d::CCPoolManager::sharedPoolManager()->pop();
}

void StageTest::step(float dt, int n) {
    talvo2d::CCScheduler* scheduler = talvo2d::CCDirector::sharedDirector()->getScheduler();
    for (int i = 0; i < n; ++i) scheduler->update(dt);
}

}  // namespace talvotest
