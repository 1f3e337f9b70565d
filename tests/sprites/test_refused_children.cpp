// A child whose add the allocator refuses is not given a parent: each way
// of adding a node to a list grows every list first, so that the child
// and the parent are left as they were, and the refusal names the call.
// The allocator refuses everything above 32 bytes here, as it refuses a
// request past the process's data bound; every list below is full at four
// (32 bytes of slots), so the fifth add needs 64. No script engine is set:
// the refusal returns, as it does where no script call is open to raise it.

#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCPoolManager.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCLayerMultiplex.h"
#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "misc_nodes/CCParallaxNode.h"
#include "particle_nodes/CCParticleBatchNode.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "support/CheckedAllocation.h"
#include "textures/CCTextureAtlas.h"

#include <functional>
#include <string>
#include <vector>

using namespace talvo2d;
using namespace spritetest;

namespace {

const size_t kRefusedAbove = 32;

class RefusedChildren : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(startGL(64, 64));
        std::vector<uint8_t> pixels(8 * 8 * 4, 255);
        tex = new CCTexture2D();
        tex->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CCSize(8, 8));
    }
    void TearDown() override
    {
        failAllocationsAbove(kNoAllocationFails);
        tex->release();
        CCPoolManager::sharedPoolManager()->pop();
    }
    CCSprite* sprite() { return CCSprite::createWithTexture(tex); }
    CCParticleSystem* system()
    {
        CCParticleSystemQuad* s = CCParticleSystemQuad::createWithTotalParticles(1);
        s->setTexture(tex);
        return s;
    }
    CCTexture2D* tex = nullptr;
};

// What a row looks at in its parent: the counts of every list the add
// would have grown.
std::string counts(const std::vector<CCArray*>& lists)
{
    std::string text;
    for (CCArray* list : lists) text += std::to_string(list ? list->count() : 0) + " ";
    return text;
}

}  // namespace

TEST_F(RefusedChildren, AChildTheAllocatorRefusesRoomForIsNotGivenAParent)
{
    struct Row {
        const char* what;
        const char* call;  // the call the refusal names
        // Makes the parent with its lists full; returns it, the node that
        // adds (the parent or a child of it), and the lists to compare.
        std::function<CCNode*(RefusedChildren*, CCNode** adder, std::vector<CCArray*>* lists)> make;
        std::function<void(CCNode* adder, CCNode* child)> add;
        std::function<CCNode*(RefusedChildren*)> child;
    };
    const auto plain = [](CCNode* adder, CCNode* child) { adder->addChild(child); };
    const auto node = [](RefusedChildren*) -> CCNode* { return CCNode::create(); };
    const Row rows[] = {
        {"a node", "CCNode:addChild",
         [](RefusedChildren*, CCNode** adder, std::vector<CCArray*>* lists) {
             CCNode* parent = CCNode::create();
             for (int i = 0; i < 4; ++i) parent->addChild(CCNode::create());
             *adder = parent;
             lists->push_back(parent->getChildren());
             return parent;
         },
         plain, node},
        {"a menu", "CCNode:addChild",
         [](RefusedChildren*, CCNode** adder, std::vector<CCArray*>* lists) {
             CCMenu* menu = CCMenu::create();
             for (int i = 0; i < 4; ++i) menu->addChild(CCMenuItem::create());
             *adder = menu;
             lists->push_back(menu->getChildren());
             return static_cast<CCNode*>(menu);
         },
         plain, [](RefusedChildren*) -> CCNode* { return CCMenuItem::create(); }},
        {"a sprite batch whose children's list is full", "CCSpriteBatchNode:addChild",
         [](RefusedChildren* t, CCNode** adder, std::vector<CCArray*>* lists) {
             CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(t->tex, 4);
             for (int i = 0; i < 4; ++i) batch->addChild(t->sprite());
             *adder = batch;
             lists->push_back(batch->getChildren());
             lists->push_back(batch->getDescendants());
             return static_cast<CCNode*>(batch);
         },
         plain, [](RefusedChildren* t) -> CCNode* { return t->sprite(); }},
        {"a sprite batch whose descendants' list is full", "CCSpriteBatchNode:addChild",
         [](RefusedChildren* t, CCNode** adder, std::vector<CCArray*>* lists) {
             CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(t->tex, 4);
             ccArrayEnsureExtraCapacity(batch->getChildren()->data, 8);
             for (int i = 0; i < 4; ++i) batch->addChild(t->sprite());
             *adder = batch;
             lists->push_back(batch->getChildren());
             lists->push_back(batch->getDescendants());
             return static_cast<CCNode*>(batch);
         },
         plain, [](RefusedChildren* t) -> CCNode* { return t->sprite(); }},
        {"a sprite in a batch whose descendants' list is full", "CCSprite:addChild",
         [](RefusedChildren* t, CCNode** adder, std::vector<CCArray*>* lists) {
             CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(t->tex, 4);
             for (int i = 0; i < 4; ++i) batch->addChild(t->sprite());
             CCSprite* first = static_cast<CCSprite*>(batch->getChildren()->objectAtIndex(0));
             *adder = first;
             lists->push_back(batch->getChildren());
             lists->push_back(batch->getDescendants());
             return static_cast<CCNode*>(batch);
         },
         plain, [](RefusedChildren* t) -> CCNode* { return t->sprite(); }},
        {"a particle batch", "CCParticleBatchNode:addChild",
         [](RefusedChildren* t, CCNode** adder, std::vector<CCArray*>* lists) {
             CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(t->tex, 4);
             for (int i = 0; i < 4; ++i) batch->addChild(t->system());
             *adder = batch;
             lists->push_back(batch->getChildren());
             return static_cast<CCNode*>(batch);
         },
         plain, [](RefusedChildren* t) -> CCNode* { return t->system(); }},
        {"a parallax node", "CCNode:addChild",
         [](RefusedChildren*, CCNode** adder, std::vector<CCArray*>* lists) {
             CCParallaxNode* parallax = CCParallaxNode::create();
             for (int i = 0; i < 4; ++i) parallax->addChild(CCNode::create(), 0, CCPoint(1, 1), CCPoint(0, 0));
             *adder = parallax;
             lists->push_back(parallax->getChildren());
             return static_cast<CCNode*>(parallax);
         },
         [](CCNode* adder, CCNode* child) {
             static_cast<CCParallaxNode*>(adder)->addChild(child, 0, CCPoint(2, 2), CCPoint(0, 0));
         },
         node},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CCNode* adder = nullptr;
        std::vector<CCArray*> lists;
        CCNode* parent = row.make(this, &adder, &lists);
        parent->retain();
        const std::string before = counts(lists);
        const unsigned int adderChildren = adder->getChildrenCount();
        CCNode* child = row.child(this);
        child->retain();
        LogCapture log;
        failAllocationsAbove(kRefusedAbove);
        row.add(adder, child);
        failAllocationsAbove(kNoAllocationFails);
        EXPECT_EQ(child->getParent(), nullptr);
        EXPECT_EQ(counts(lists), before);
        EXPECT_EQ(adder->getChildrenCount(), adderChildren);
        const std::string refused =
            std::string(row.call) + " was refused: there is not enough memory for it; nothing it would have changed was changed";
        EXPECT_EQ(log.count(refused), 1) << log.all();
        EXPECT_EQ(log.count("refused"), 1) << log.all();
        // The parent goes; the child, which names no parent, is taken out of
        // none (a parent left named would be freed memory here).
        parent->release();
        CCPoolManager::sharedPoolManager()->pop();
        child->removeFromParent();
        // With room again the same add is made.
        CCNode* again = row.make(this, &adder, &lists);
        row.add(adder, child);
        EXPECT_EQ(child->getParent(), adder);
        (void)again;
        child->release();
    }
}

// A batch node's atlas holds at most 16,384 quads (its indices are sixteen
// bits): the sprite past them is refused in those words, not as memory the
// machine did not have, whether the batch or a sprite in it adds it.
TEST_F(RefusedChildren, ASpritePastTheBatchsQuadCapIsRefusedInItsWords)
{
    const struct {
        const char* call;
        bool bySprite;
    } rows[] = {{"CCSpriteBatchNode:addChild", false}, {"CCSprite:addChild", true}};
    const unsigned int cap = CCTextureAtlas::kMaxQuads;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(tex, cap);
        batch->retain();
        for (unsigned int i = 0; i < cap; ++i) batch->addChild(sprite());
        ASSERT_EQ(batch->getDescendants()->count(), cap);
        CCNode* adder = row.bySprite ? static_cast<CCNode*>(batch->getChildren()->objectAtIndex(0)) : batch;
        CCSprite* past = sprite();
        LogCapture log;
        adder->addChild(past);
        EXPECT_EQ(past->getParent(), nullptr);
        EXPECT_EQ(batch->getDescendants()->count(), cap);
        EXPECT_EQ(log.count(std::string(row.call) + " was refused: a batch node holds at most 16384 sprites; nothing it "
                                                    "would have changed was changed"),
                  1)
            << log.all();
        EXPECT_EQ(log.count("not enough memory"), 0) << log.all();
        batch->release();
        CCPoolManager::sharedPoolManager()->pop();
    }
}

// A multiplex whose list of layers the allocator refuses is not made with
// fewer layers than it was given.
TEST_F(RefusedChildren, AMultiplexWhoseLayersCannotBeHeldIsNotMade)
{
    CCArray* layers = CCArray::create();
    for (int i = 0; i < 9; ++i) layers->addObject(CCLayer::create());
    LogCapture log;
    failAllocationsAbove(64);
    CCLayerMultiplex* multiplex = CCLayerMultiplex::createWithArray(layers);
    failAllocationsAbove(kNoAllocationFails);
    EXPECT_EQ(multiplex, nullptr);
    EXPECT_TRUE(log.contains("CCArray:addObjectsFromArray was refused")) << log.all();
    multiplex = CCLayerMultiplex::createWithArray(layers);
    ASSERT_NE(multiplex, nullptr);
    EXPECT_EQ(multiplex->getChildrenCount(), 1u);
}
