// A sequence or spawn steps its parts directly while few are stepping on
// the stack, and by a loop past that; both run one written step, so both
// stop at the frame's budget in the same places and keep the same state.
// Each row plays one tree of actions by the road it takes on its own and
// wholly by the loop (the test holds the direct road's depth full, as 48
// sequences stepping above it would), and spends the budget inside one
// part's call: during a step, and during a stop. The two transcripts (each
// part's starts, updates with their times, stops, frame by frame) are the
// same, and a sequence cut part way keeps the part it stepped last: what
// it caught up is not caught up again in the next frame.
#include "ActionTestSupport.h"

#include "actions/ActionComposites.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "support/FrameBudget.h"

#include <memory>
#include <string>
#include <vector>

using namespace talvo2d;
using namespace actiontest;

namespace {

// The test's clock stands still: the budget is spent only when a part
// moves it on.
double s_roadClock = 0;
double standingRoadClock() { return s_roadClock; }

// An interval action that writes down its starts, updates and stops, and
// spends the frame's budget at the entry it is told.
class RoadPart : public CCActionInterval {
public:
    static RoadPart* create(const std::string& name, float duration, Transcript* out, const std::string* cutAt)
    {
        RoadPart* p = new RoadPart();
        p->initWithDuration(duration);
        p->m_name = name;
        p->m_out = out;
        p->m_cutAt = cutAt;
        p->autorelease();
        return p;
    }
    void startWithTarget(CCNode* target) override
    {
        CCActionInterval::startWithTarget(target);
        note(m_name + " start");
    }
    void update(float t) override { note(m_name + " " + num(t) + (getTarget() ? "" : " without a target")); }
    void stop() override
    {
        note(m_name + " stop");
        CCActionInterval::stop();
    }

private:
    void note(const std::string& entry)
    {
        m_out->add(entry);
        if (entry != *m_cutAt) return;
        s_roadClock += 1000;
        int asks = 0;
        while (!frameBudgetSpent()) ASSERT_LT(++asks, 1000000) << "the budget was not seen spent";
        m_out->add("(budget spent)");
    }

    std::string m_name;
    Transcript* m_out = nullptr;
    const std::string* m_cutAt = nullptr;
};

using BuildTree = CCFiniteTimeAction* (*)(Transcript*, const std::string*);

// A sequence of a sequence (a part, then a spawn of two) and a part.
CCFiniteTimeAction* shallowTree(Transcript* out, const std::string* cutAt)
{
    CCFiniteTimeAction* spawn =
        CCSpawn::createWithTwoActions(RoadPart::create("b", 0.5f, out, cutAt), RoadPart::create("c", 0.5f, out, cutAt));
    CCFiniteTimeAction* first = CCSequence::createWithTwoActions(RoadPart::create("a", 0.5f, out, cutAt), spawn);
    return CCSequence::createWithTwoActions(first, RoadPart::create("d", 0.5f, out, cutAt));
}

// A part, then a spawn of two: the spawn starts in the frame that
// finishes the part.
CCFiniteTimeAction* spawnAfterAPart(Transcript* out, const std::string* cutAt) {
    CCFiniteTimeAction* spawn =
        CCSpawn::createWithTwoActions(RoadPart::create("a", 0.5f, out, cutAt), RoadPart::create("b", 0.5f, out, cutAt));
    return CCSequence::createWithTwoActions(RoadPart::create("c", 0.5f, out, cutAt), spawn);
}

// A list of 100 elements chained from the left (the first ones 100 levels
// down), every fourth a spawn of two parts.
CCFiniteTimeAction* deepList(Transcript* out, const std::string* cutAt)
{
    CCArray* list = CCArray::create();
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(i);
        if (i % 4 == 3) {
            list->addObject(CCSpawn::createWithTwoActions(RoadPart::create("x" + n, 0.1f, out, cutAt),
                                                          RoadPart::create("y" + n, 0.1f, out, cutAt)));
        } else {
            list->addObject(RoadPart::create("e" + n, 0.1f, out, cutAt));
        }
    }
    return CCSequence::create(list);
}

// Plays the tree in frames of dt until it is done (the manager stops it),
// the budget spent at cutAt; byTheLoop holds the direct road's depth full
// while it plays.
std::string playTree(BuildTree build, const std::string& cutAt, float dt, bool byTheLoop)
{
    std::unique_ptr<CompositeSteps::Direct[]> full(byTheLoop ? new CompositeSteps::Direct[CompositeSteps::kDirectDepth]
                                                             : nullptr);
    EXPECT_EQ(CompositeSteps::goDeep(), byTheLoop);
    Transcript out;
    CCNode* node = CCNode::create();
    CCActionManager* manager = new CCActionManager();
    manager->addAction(build(&out, &cutAt), node, false);
    s_roadClock = 0;
    setFrameBudgetClock(standingRoadClock);
    setFrameBudget(1);
    for (int frame = 0; frame < 400 && manager->numberOfRunningActionsInTarget(node) > 0; ++frame) {
        out.add("| frame " + std::to_string(frame));
        frameWorkBegins();
        manager->update(dt);
        frameWorkEnds();
    }
    setFrameBudget(0);
    setFrameBudgetClock(nullptr);
    manager->release();
    CCPoolManager::sharedPoolManager()->pop();
    return out.take();
}

size_t countOf(const std::string& text, const std::string& entry)
{
    size_t n = 0;
    for (size_t at = text.find(entry); at != std::string::npos; at = text.find(entry, at + entry.size())) ++n;
    return n;
}

class CompositeRoads : public ActionTest {
protected:
    void TearDown() override
    {
        frameWorkEnds();
        setFrameBudget(0);
        setFrameBudgetClock(nullptr);
        ActionTest::TearDown();
    }
};

}  // namespace

TEST_F(CompositeRoads, ACutDuringAStepOrAStopLeavesTheSameStateOnBothRoads)
{
    const struct {
        const char* what;
        BuildTree build;
        const char* cutAt;
        float dt;
        // An entry the cut frame makes that the next frame must not make
        // again (empty: none to look at).
        const char* once;
    } rows[] = {
        {"shallow, a sequence catching up its first part", shallowTree, "a 1", 0.7f, "a stop"},
        {"shallow, a spawn stopping its first part", shallowTree, "b stop", 0.7f, ""},
        {"shallow, a sequence stopping the part it stepped last", shallowTree, "d stop", 0.7f, ""},
        {"100 deep, catching up at the bottom of the list", deepList, "e1 1", 0.25f, "e0 1"},
        {"100 deep, catching up near its top", deepList, "e93 1", 0.25f, "e92 1"},
        {"100 deep, a spawn stopping at the bottom", deepList, "x3 stop", 0.25f, ""},
        {"100 deep, a spawn stopping near its top", deepList, "x95 stop", 0.25f, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.what) + ", cut at \"" + row.cutAt + "\"");
        const std::string own = playTree(row.build, row.cutAt, row.dt, false);
        const std::string loop = playTree(row.build, row.cutAt, row.dt, true);
        EXPECT_EQ(countOf(own, "(budget spent)"), 1u) << own;
        EXPECT_EQ(own, loop);
        if (*row.once) {
            EXPECT_EQ(countOf(own, std::string(row.once) + ";"), 1u) << own;
        }
    }
}

// With no cut the two roads make the same calls too: the step that both
// run is what the sequences and spawns do.
TEST_F(CompositeRoads, WithoutACutBothRoadsPlayAlike)
{
    for (BuildTree build : {shallowTree, deepList}) {
        const std::string own = playTree(build, "", 0.07f, false);
        const std::string loop = playTree(build, "", 0.07f, true);
        EXPECT_EQ(countOf(own, "(budget spent)"), 0u);
        EXPECT_FALSE(own.empty());
        EXPECT_EQ(own, loop);
    }
}

// A start is never cut halfway: a spawn whose start finds the budget
// spent starts none of its parts, and its first update that is not cut
// starts both before it updates them (no part is updated that was not
// started). A stop asks no budget: a sequence stopped once the budget is
// spent stops the part it runs. Both roads alike.
TEST_F(CompositeRoads, AStartIsNeverCutHalfwayAndAStopStopsWhatRuns) {
    const struct {
        const char* what;
        BuildTree build;
        const char* cutAt;
        float dt;
        // Entries the transcript holds in this order, after the cut.
        std::vector<std::string> then;
    } rows[] = {
        {"a spawn started in the frame the budget was spent",
         spawnAfterAPart,
         "c 1",
         0.3f,
         {"(budget spent)", "c stop", "| frame 3", "a start", "b start", "a 0.8", "b 0.8"}},
        {"a sequence stopped in the frame the budget was spent",
         shallowTree,
         "d 1",
         0.7f,
         {"(budget spent)", "d stop"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.what) + ", cut at \"" + row.cutAt + "\"");
        for (bool byTheLoop : {false, true}) {
            SCOPED_TRACE(byTheLoop ? "by the loop" : "directly");
            const std::string played = playTree(row.build, row.cutAt, row.dt, byTheLoop);
            size_t at = 0;
            for (const std::string& entry : row.then) {
                at = played.find(entry, at);
                if (at == std::string::npos) {
                    ADD_FAILURE() << "no \"" << entry << "\" where expected in: " << played;
                    break;
                }
            }
            EXPECT_EQ(played.find("without a target"), std::string::npos) << played;
        }
    }
}
