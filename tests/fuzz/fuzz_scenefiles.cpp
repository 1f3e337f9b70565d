// The scene-file reader, from bytes: every input is read as a scene file
// (header, string cache, sequences, the node tree with each property and
// nested files the fixtures name), and what loads is put on a running
// stage, its timeline stepped and the stage drawn a few times, so that
// whatever values the reader let through meet the nodes, the actions and
// the quad writer. Without GL the reader still runs.
#include "CCBReader/CCBReader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "Foundation/NSLog.h"
#include "GLStage.h"
#include "cocoa/CCPoolManager.h"
#include "platform/ios/CCApplication.h"
#include "textures/CCTextureCache.h"

#include <cstdint>
#include <string>

using namespace talvo2d;
using namespace talvo2d::extension;

namespace {

// The director asks for an application object once nodes draw.
class FuzzApplication : public CCApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

CCNode* g_stage = nullptr;
bool g_gl = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sdk::setLogSink([](const std::string&) {});
    new FuzzApplication();
    talvotest::StageSetup setup;
    // The fixtures name each other, fonts and images from these folders.
    setup.roots = {TALVO_SCENE_FIXTURES, TALVO_SCENE_DATA};
    setup.searchPaths = {TALVO_SCENE_FIXTURES, talvotest::joined(TALVO_SCENE_FIXTURES, "/malformed"), TALVO_SCENE_DATA};
    setup.blend = false;
    g_gl = talvotest::openStage(128, 128, setup);
    CCPoolManager::sharedPoolManager()->push();
    g_stage = new CCNode();
    g_stage->init();
    g_stage->setContentSize(CCSize(128, 128));
    g_stage->onEnter();
    g_stage->onEnterTransitionDidFinish();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CCPoolManager::sharedPoolManager()->push();
    CCData* bytes = new CCData(const_cast<unsigned char*>(data), size);
    CCBReader* reader = new CCBReader(CCNodeLoaderLibrary::newDefaultCCNodeLoaderLibrary());
    if (CCNode* root = reader->readNodeGraphFromData(bytes, g_stage, CCSize(128, 128))) {
        g_stage->addChild(root);
        CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
        for (int i = 0; i < 4; ++i) {
            scheduler->update(0.25f);
            if (g_gl) talvotest::drawNode(g_stage);
        }
        g_stage->removeAllChildrenWithCleanup(true);
    }
    bytes->release();
    CCPoolManager::sharedPoolManager()->pop();
    // Once its nodes are gone nothing may keep the reader (a cycle
    // through it leaks the whole tree it read).
    if (reader->retainCount() != 1) __builtin_trap();
    reader->release();
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    return 0;
}
