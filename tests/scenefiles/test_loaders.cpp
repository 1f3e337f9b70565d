// The loader library and what the class loaders refuse or report.
#include "SceneTestSupport.h"

#include "CCBReader/CCLayerLoader.h"
#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCBSelectorResolver.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "GUI/CCScrollView/CCScrollView.h"
#include "cocoa/CCString.h"
#include "label_nodes/CCLabelTTF.h"
#include "particle_nodes/CCParticleSystemQuad.h"

using namespace talvo2d;
using namespace talvo2d::extension;

// Lookup is by exact, case-sensitive name: "CCSprite" finds a loader where "CCSPRITE" gives null.
TEST(SceneLoaderLibrary, DefaultsAnswerTheirNamesExactly) {
    CCNodeLoaderLibrary* library = CCNodeLoaderLibrary::newDefaultCCNodeLoaderLibrary();
    const char* names[] = {"CCNode", "CCLayer", "CCLayerColor", "CCLayerGradient", "CCSprite", "CCLabelBMFont",
                           "CCLabelTTF", "CCBFile", "CCMenu", "CCMenuItemImage", "CCParticleSystemQuad",
                           "CCScale9Sprite", "CCScrollView", "CCControlButton"};
    for (const char* n : names) EXPECT_NE(nullptr, library->getCCNodeLoader(n)) << n;
    EXPECT_EQ(nullptr, library->getCCNodeLoader("CCMenuItemFont"));
    EXPECT_EQ(nullptr, library->getCCNodeLoader("CCSPRITE"));
    // The abstract bases are reached only through their derived loaders.
    EXPECT_EQ(nullptr, library->getCCNodeLoader("CCControl"));
    EXPECT_EQ(nullptr, library->getCCNodeLoader("CCMenuItem"));
    EXPECT_EQ(nullptr, library->getCCNodeLoader(""));
}

// Follows one loader's reference count through registering, refusing, unregistering and purging.
// The counts are compared with each other, not with fixed numbers, so the test does not depend on
// how many references a new loader starts with.
TEST(SceneLoaderLibrary, FirstRegistrationWinsUntilUnregistered) {
    scenetest::LogCapture log;
    CCNodeLoaderLibrary* library = CCNodeLoaderLibrary::newDefaultCCNodeLoaderLibrary();
    CCNodeLoader* first = library->getCCNodeLoader("CCSprite");
    CCNodeLoader* second = CCLayerLoader::loader();
    // The test's own reference keeps the loader alive whatever the libraries do with theirs; the
    // last line gives it back.
    second->retain();
    const unsigned int before = second->retainCount();
    library->registerCCNodeLoader("CCSprite", second);
    EXPECT_EQ(first, library->getCCNodeLoader("CCSprite"));
    // A refused registration must not take a reference, or the loader would never be freed.
    EXPECT_EQ(before, second->retainCount());
    library->unregisterCCNodeLoader("CCSprite");
    // The same call as before is accepted now, because unregistering freed the name.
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
    // Taken after "a" is registered, so it includes that reference. If it is 5, purge(false)
    // leaves 5, registering "b" makes 6 and purge(true) brings it back to 5.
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

// The shared library is one object until it is purged; the next request then builds another with
// the default loaders in it.
TEST(SceneLoaderLibrary, SharedLibraryIsBuiltAgainAfterAPurge) {
    CCNodeLoaderLibrary* a = CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary();
    EXPECT_EQ(a, CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary());
    CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary();
    // The new pointer is not compared with the old one: the allocator may hand out the same
    // address again, so equality would prove nothing.
    CCNodeLoaderLibrary* b = CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary();
    EXPECT_NE(nullptr, b->getCCNodeLoader("CCLayerColor"));
    CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary();
}

// Gives these tests the stage, its clock and load() from the base; loading needs the GL context
// for textures.
class SceneLoaders : public scenetest::StageTest {};

// A value that a loader refuses is logged and skipped, and the rest of the file still loads. The
// log checks show the refusal; the checks on the nodes show that the old values stayed.
TEST_F(SceneLoaders, ClassLoadersReportWhatTheyCannotTake) {
    scenetest::LogCapture log;
    CCNode* root = load("loaders");
    ASSERT_NE(nullptr, root);
    // The layer's unsupported flag, the menu item's missing frame, the
    // particle system's other-mode speed and its count beyond the cap,
    // the second label's alignments that are none.
    EXPECT_TRUE(log.contains("The property 'isKeyboardEnabled' is not supported!"));
    EXPECT_TRUE(log.contains("CCParticleSystemQuadLoader: speed belongs to the other emitter mode; skipped"));
    EXPECT_TRUE(log.contains("CCParticleSystemQuadLoader: total particles 1000000 refused (1 to 16384)"));
    EXPECT_TRUE(log.contains("CCLabelTTFLoader: unknown horizontal alignment 7; skipped"));
    EXPECT_TRUE(log.contains("CCLabelTTFLoader: unknown vertical alignment -14; skipped"));
    CCParticleSystemQuad* p = nullptr;
    std::vector<CCLabelTTF*> labels;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(root->getChildren(), child) {
        // The first particle system found is kept, while labels are gathered in child order, so
        // labels[0] is the file's first.
        if (!p) p = dynamic_cast<CCParticleSystemQuad*>(child);
        if (CCLabelTTF* label = dynamic_cast<CCLabelTTF*>(child)) labels.push_back(label);
    }
    ASSERT_NE(nullptr, p);
    // The refused 1000000 leaves the count at 50. The start radius of 10 is taken, which fits an
    // emitter in radius mode and explains why its speed was skipped.
    EXPECT_EQ(50u, p->getTotalParticles());
    EXPECT_EQ(10, p->getStartRadius());
    ASSERT_EQ(2u, labels.size());
    EXPECT_EQ(kCCVerticalTextAlignmentCenter, labels[0]->getVerticalAlignment());
    // The second label keeps what a label the file sets no alignment on has.
    EXPECT_EQ(labels[0]->getHorizontalAlignment(), labels[1]->getHorizontalAlignment());
    // Differs from the first label's centre, so the refused value neither reached this label nor
    // copied its neighbour's setting.
    EXPECT_EQ(kCCVerticalTextAlignmentTop, labels[1]->getVerticalAlignment());
}

// Unknown properties and selectors without a target are reported, yet both loads still return a
// root.
TEST_F(SceneLoaders, NamesNoLoaderKnowsAreUnexpected) {
    scenetest::LogCapture log;
    ASSERT_NE(nullptr, load("prop_03_PointLock"));
    EXPECT_TRUE(log.contains("Unexpected property: 'lockedPoint'!"));
    // Clearing the log makes the next check depend on the second file alone.
    log.clear();
    ASSERT_NE(nullptr, load("prop_21_Block"));
    EXPECT_TRUE(log.contains("Unexpected NULL target for selector."));
}

namespace {

// An owner whose control handler records the events it was sent.
class ControlOwner : public CCObject, public CCBSelectorResolver {
public:
    std::vector<unsigned int> events;
    SEL_MenuHandler resolveMenuItemSelector(CCObject*, const char*) override { return nullptr; }
    // Handlers are found by name, and a name other than "onPress" resolves to null. The selector
    // is a member of ControlOwner cast to the general handler type, so it must be called on a
    // ControlOwner.
    SEL_CCControlHandler resolveControlSelector(CCObject*, const char* name) override {
        return std::string(name) == "onPress" ? cccontrol_selector(ControlOwner::onPress) : nullptr;
    }
    void onPress(CCObject*, unsigned int event) { events.push_back(event); }
};

// Looks at direct children only and keeps their order, which the tests rely on when they index the
// result. Objects of classes derived from T are included.
template <class T>
std::vector<T*> childrenOf(CCNode* parent) {
    std::vector<T*> found;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(parent->getChildren(), child) {
        if (T* t = dynamic_cast<T*>(child)) found.push_back(t);
    }
    return found;
}

}  // namespace

TEST_F(SceneLoaders, ControlLoadersSetTheirClassesPropertiesAndPassTheRestOn) {
    scenetest::LogCapture log;
    // Created with one reference, which the release at the end gives back; it has to live until
    // the button has sent its events.
    ControlOwner* owner = new ControlOwner();
    CCNode* root = load("controls", owner);
    ASSERT_NE(nullptr, root) << log.all();
    const std::vector<CCControlButton*> buttons = childrenOf<CCControlButton>(root);
    ASSERT_EQ(2u, buttons.size());
    CCControlButton* button = buttons[0];
    // "|2" is the highlighted state, "|3" the disabled state (4, not 3).
    EXPECT_STREQ("Pressed", button->getTitleForState(CCControlStateHighlighted)->getCString());
    EXPECT_STREQ("Off", button->getTitleForState(CCControlStateDisabled)->getCString());
    EXPECT_FALSE(button->isEnabled()) << "\"enabled\" reaches the control loader";
    EXPECT_FALSE(button->getZoomOnTouchDown());
    // The number after the bar is a position in the list of states, not the state's value: "|3"
    // reaches the disabled state, whose value is 4, and "|4" is reported as unknown.
    EXPECT_TRUE(log.contains("Unexpected property: 'titleTTF|4'!"));

    // The nine-slice sprite takes its size from "preferedSize" only.
    const std::vector<CCScale9Sprite*> nines = childrenOf<CCScale9Sprite>(root);
    ASSERT_EQ(1u, nines.size());
    EXPECT_TRUE(nines[0]->getContentSize().equals(CCSize(40, 24)));
    // The property name is matched as the loader spells it, with one "r", so the usual spelling is
    // reported. "contentSize" and "blendFunc" pass without a report.
    EXPECT_TRUE(log.contains("Unexpected property: 'preferredSize'!"));
    EXPECT_FALSE(log.contains("Unexpected property: 'contentSize'!"));
    EXPECT_FALSE(log.contains("Unexpected property: 'blendFunc'!"));

    // The scroll view's "contentSize" is its view; its container is the
    // nested file's root, with that file's own timeline playing.
    const std::vector<CCScrollView*> views = childrenOf<CCScrollView>(root);
    ASSERT_EQ(2u, views.size());
    CCScrollView* view = views[0];
    EXPECT_TRUE(view->getViewSize().equals(CCSize(100, 50)));
    EXPECT_EQ(1.5f, view->getScale());
    EXPECT_EQ(kCCScrollViewDirectionVertical, view->getDirection());
    ASSERT_NE(nullptr, view->getContainer());
    // The container is a child of the view, so dumpTree also descends into the nested file's
    // nodes.
    EXPECT_EQ(view, view->getContainer()->getParent());
    CCBAnimationManager* inner = dynamic_cast<CCBAnimationManager*>(view->getContainer()->getUserObject());
    ASSERT_NE(nullptr, inner);
    EXPECT_STREQ("spin", inner->getRunningSequenceName());
    EXPECT_FALSE(log.contains("Unexpected property: 'scale'!"));
    // A container file that is not there leaves the view's own container.
    ASSERT_NE(nullptr, views[1]->getContainer());
    // A nested file's root would carry an animation manager here, as the first view's does; null
    // shows that no such root was put in.
    EXPECT_EQ(nullptr, views[1]->getContainer()->getUserObject());
    EXPECT_TRUE(views[1]->getViewSize().equals(CCSize(30, 30)));

    // The second button's control callback went to the owner's handler,
    // for touches that end inside.
    CCControlButton* pressed = buttons[1];
    // Checked before any event is sent, so the selected state comes from loading.
    EXPECT_TRUE(pressed->isSelected());
    pressed->sendActionsForControlEvents(CCControlEventTouchUpOutside);
    pressed->sendActionsForControlEvents(CCControlEventTouchUpInside);
    // The outside event is sent first, so a handler registered for both would have recorded two
    // entries. Comparing whole vectors checks the count as well as the value.
    EXPECT_EQ(std::vector<unsigned int>{CCControlEventTouchUpInside}, owner->events);
    owner->release();
}
