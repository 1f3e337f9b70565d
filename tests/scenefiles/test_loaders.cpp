// The loader library and what the class loaders refuse or report.
#include "SceneTestSupport.h"

#include "CCBReader/CCLayerLoader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "particle_nodes/CCParticleSystemQuad.h"

using namespace talvo2d;
using namespace talvo2d::extension;

TEST(SceneLoaderLibrary, DefaultsAnswerTheirNamesExactly) {
    CCNodeLoaderLibrary* library = CCNodeLoaderLibrary::newDefaultCCNodeLoaderLibrary();
    const char* names[] = {"CCNode", "CCLayer", "CCLayerColor", "CCLayerGradient", "CCSprite", "CCLabelBMFont",
                           "CCLabelTTF", "CCBFile", "CCMenu", "CCMenuItemImage", "CCParticleSystemQuad"};
    for (const char* n : names) EXPECT_NE(nullptr, library->getCCNodeLoader(n)) << n;
    EXPECT_EQ(nullptr, library->getCCNodeLoader("CCMenuItemFont"));
    EXPECT_EQ(nullptr, library->getCCNodeLoader("CCSPRITE"));
    EXPECT_EQ(nullptr, library->getCCNodeLoader(""));
}

TEST(SceneLoaderLibrary, FirstRegistrationWinsUntilUnregistered) {
    scenetest::LogCapture log;
    CCNodeLoaderLibrary* library = CCNodeLoaderLibrary::newDefaultCCNodeLoaderLibrary();
    CCNodeLoader* first = library->getCCNodeLoader("CCSprite");
    CCNodeLoader* second = CCLayerLoader::loader();
    second->retain();
    const unsigned int before = second->retainCount();
    library->registerCCNodeLoader("CCSprite", second);
    EXPECT_EQ(first, library->getCCNodeLoader("CCSprite"));
    EXPECT_EQ(before, second->retainCount());
    library->unregisterCCNodeLoader("CCSprite");
    library->registerCCNodeLoader("CCSprite", second);
    EXPECT_EQ(second, library->getCCNodeLoader("CCSprite"));
    library->unregisterCCNodeLoader("CCNoSuch");
    EXPECT_TRUE(log.contains("The loader (CCNoSuch) doesn't exist"));
    library->registerCCNodeLoader("", second);
    EXPECT_EQ(second, library->getCCNodeLoader(""));

    // purge(false) leaves the references the library held; purge(true)
    // gives them back.
    CCNodeLoaderLibrary* own = CCNodeLoaderLibrary::library();
    own->registerCCNodeLoader("a", second);
    const unsigned int held = second->retainCount();
    own->purge(false);
    EXPECT_EQ(nullptr, own->getCCNodeLoader("a"));
    EXPECT_EQ(held, second->retainCount());
    own->registerCCNodeLoader("b", second);
    own->purge(true);
    EXPECT_EQ(held, second->retainCount());
    second->release();  // what purge(false) left
    second->release();  // this test's own
}

TEST(SceneLoaderLibrary, SharedLibraryIsBuiltAgainAfterAPurge) {
    CCNodeLoaderLibrary* a = CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary();
    EXPECT_EQ(a, CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary());
    CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary();
    CCNodeLoaderLibrary* b = CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary();
    EXPECT_NE(nullptr, b->getCCNodeLoader("CCLayerColor"));
    CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary();
}

class SceneLoaders : public scenetest::StageTest {};

TEST_F(SceneLoaders, ClassLoadersReportWhatTheyCannotTake) {
    scenetest::LogCapture log;
    CCNode* root = load("loaders");
    ASSERT_NE(nullptr, root);
    // The layer's unsupported flag, the menu item's missing frame, the
    // particle system's other-mode speed and its count beyond the cap.
    EXPECT_TRUE(log.contains("The property 'isKeyboardEnabled' is not supported!"));
    EXPECT_TRUE(log.contains("CCParticleSystemQuadLoader: speed belongs to the other emitter mode; skipped"));
    EXPECT_TRUE(log.contains("CCParticleSystemQuadLoader: total particles 1000000 refused (1 to 16384)"));
    CCParticleSystemQuad* p = nullptr;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(root->getChildren(), child) {
        if (!p) p = dynamic_cast<CCParticleSystemQuad*>(child);
    }
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(50u, p->getTotalParticles());
    EXPECT_EQ(10, p->getStartRadius());
}

TEST_F(SceneLoaders, NamesNoLoaderKnowsAreUnexpected) {
    scenetest::LogCapture log;
    ASSERT_NE(nullptr, load("prop_03_PointLock"));
    EXPECT_TRUE(log.contains("Unexpected property: 'lockedPoint'!"));
    log.clear();
    ASSERT_NE(nullptr, load("prop_21_Block"));
    EXPECT_TRUE(log.contains("Unexpected NULL target for selector."));
}
