// The loop check looks through each action once, however often it is held:
// what it looks for (the action the parts are given to, met again below
// them) is found the first time or not at all. So it refuses loops, through
// chains of any length, and only loops: a spawn that holds one action twice
// at each of 21 levels (22 actions, two million paths) is taken. Its bound
// counts distinct actions, and a look that reaches it still refuses.
#include "ActionTestSupport.h"

#include "actions/ActionLoops.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCContainerWalk.h"

#include <vector>

using namespace talvo2d;
using namespace actiontest;

namespace {

// One action as both parts of a spawn, levels times over, on top of leaf.
CCFiniteTimeAction* spawnOfOneTwice(CCFiniteTimeAction* leaf, int levels)
{
    CCFiniteTimeAction* a = leaf;
    for (int i = 0; i < levels; ++i) a = CCSpawn::createWithTwoActions(a, a);
    return a;
}

// A chain of links sequences on top of first, each holding the one below.
CCFiniteTimeAction* chainOn(CCFiniteTimeAction* first, int links)
{
    CCFiniteTimeAction* a = first;
    for (int i = 0; i < links; ++i) a = CCSequence::createWithTwoActions(a, CCDelayTime::create(0.01f));
    return a;
}

// A repeat that another action holds (so that its new parts are looked
// through), its inner action two levels deep (so that a spawn may follow).
CCRepeat* heldRepeat()
{
    CCRepeat* repeat = CCRepeat::create(CCSpawn::createWithTwoActions(CCDelayTime::create(1), CCDelayTime::create(1)), 2);
    CCSequence::createWithTwoActions(repeat, CCDelayTime::create(1));
    EXPECT_TRUE(repeat->isPartOfAnother());
    return repeat;
}

bool partsOfAction(const CCObject* o, std::vector<const CCObject*>& out)
{
    out.clear();
    const CCAction* a = static_cast<const CCAction*>(o);
    for (int i = 0; i < 2; ++i)
        if (a->part(i)) out.push_back(a->part(i));
    return !out.empty();
}

}  // namespace

TEST_F(ActionTest, ASharedSpawnIsTakenAndOnlyLoopsAreRefused)
{
    const char* const kLoop = "CCRepeat: the action given already runs this one; refused";
    const struct {
        const char* what;
        // The action to give the held repeat, made with it.
        CCFiniteTimeAction* (*make)(CCRepeat* self);
        bool refused;
    } rows[] = {
        {"a spawn holding one action twice at each of 21 levels",
         [](CCRepeat*) { return spawnOfOneTwice(CCDelayTime::create(1), 21); }, false},
        {"the same, 60 levels", [](CCRepeat*) { return spawnOfOneTwice(CCDelayTime::create(1), 60); }, false},
        {"a chain of 20,000 sequences", [](CCRepeat*) { return chainOn(CCDelayTime::create(1), 20000); }, false},
        {"a sequence holding the repeat", [](CCRepeat* self) { return chainOn(self, 1); }, true},
        {"a chain of 20,000 sequences on the repeat", [](CCRepeat* self) { return chainOn(self, 20000); }, true},
        {"a spawn holding the repeat's chain twice at each of 21 levels",
         [](CCRepeat* self) { return spawnOfOneTwice(chainOn(self, 3), 21); }, true},
        {"a shared spawn of 21 levels, then a chain of 1,000 on the repeat",
         [](CCRepeat* self) {
             return static_cast<CCFiniteTimeAction*>(CCSequence::createWithTwoActions(
                 spawnOfOneTwice(CCDelayTime::create(1), 21), chainOn(self, 1000)));
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        talvotest::LogCapture log;
        CCRepeat* self = heldRepeat();
        CCFiniteTimeAction* given = row.make(self);
        ASSERT_NE(given, nullptr);
        const unsigned long long before = actionLoopVisits();
        self->setInnerAction(given);
        EXPECT_EQ(self->getInnerAction() == given, !row.refused);
        EXPECT_EQ(log.contains(kLoop), row.refused) << log.all();
        EXPECT_FALSE(log.contains("refused") && !row.refused) << log.all();
        // Each action looked at once (a leaf once per holder).
        EXPECT_LE(actionLoopVisits() - before, 2u * 20100u);
        CCPoolManager::sharedPoolManager()->pop();
    }
}

// The look's bound counts the distinct actions it opens: the 21-level
// spawn opens 21 (its leaf has no parts), two million paths or not, and
// a look that reaches the bound answers so (the check then refuses what it
// did not see, naming the distinct actions it counted).
TEST_F(ActionTest, TheLoopChecksBoundCountsDistinctActions)
{
    CCFiniteTimeAction* spawn = spawnOfOneTwice(CCDelayTime::create(1), 21);
    CCLook look;
    look.partsOf = partsOfAction;
    look.wanted = CCDelayTime::create(1);
    look.countsVisitsAgain = false;
    look.openedLimit = 21;
    EXPECT_EQ(CCLookBelow(spawn, look), CCLookResult::kEnds);
    look.openedLimit = 20;
    EXPECT_EQ(CCLookBelow(spawn, look), CCLookResult::kTooLong);
    // A walk that goes down every path (a copy) still counts them.
    look.countsVisitsAgain = true;
    look.openedLimit = 0;
    EXPECT_EQ(CCLookBelow(spawn, look), CCLookResult::kTooLong);
}

// A chain built link by link, each link given its parts before anything
// holds it, is looked through at no link: building it stays linear.
TEST_F(ActionTest, AChainBuiltLinkByLinkIsNotLookedThrough)
{
    const int kLinks = 20000;
    const unsigned long long before = actionLoopVisits();
    CCFiniteTimeAction* a = CCDelayTime::create(1);
    for (int i = 0; i < kLinks; ++i) {
        CCSequence* link = new CCSequence();
        link->autorelease();
        ASSERT_TRUE(link->initWithTwoActions(a, CCDelayTime::create(1)));
        CCSpawn* both = new CCSpawn();
        both->autorelease();
        ASSERT_TRUE(both->initWithTwoActions(link, link));
        a = both;
    }
    EXPECT_LE(actionLoopVisits() - before, 2u * kLinks);
    CCPoolManager::sharedPoolManager()->pop();
}
