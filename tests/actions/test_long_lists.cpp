// A list of actions given as an array plays exactly as the same list
// chained by hand from the left, one pair at a time, whatever its length:
// the same parts started, updated with the same times and stopped in the
// same frames, made, copied, reversed or repeated. The list chained by hand
// is played by the test's own reading of what a sequence, a spawn and a
// repeat do to their parts, call by call, so that the engine's way of
// stepping long lists is measured against the rules, not against itself.
#include "ActionTestSupport.h"

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"

#include <pthread.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace talvo2d;

namespace {

// What happened to which part in which frame; t is exact.
struct Event {
    int frame;
    char what;  // s start, u update, x stop, i instant's effect, D the whole list done
    int id;
    float t;
    bool operator==(const Event& o) const { return frame == o.frame && what == o.what && id == o.id && t == o.t; }
};

struct Record {
    std::vector<Event> events;
    int frame = 0;
    void add(char what, int id, float t = 0) { events.push_back(Event{frame, what, id, t}); }
};

// A timed part that tells what it is given. Its copy and its reverse
// carry its number, so that the two sides of a comparison name the same
// parts alike.
class Timed : public CCActionInterval {
public:
    static Timed* create(int id, float duration, Record* record)
    {
        Timed* t = make(id, duration, record);
        t->autorelease();
        return t;
    }
    void startWithTarget(CCNode* target) override
    {
        CCActionInterval::startWithTarget(target);
        m_record->add('s', m_id);
    }
    void update(float t) override { m_record->add('u', m_id, t); }
    void stop() override
    {
        m_record->add('x', m_id);
        CCActionInterval::stop();
    }
    CCObject* copyWithZone(CCZone*) override { return make(m_id, m_fDuration, m_record); }
    CCActionInterval* reverse() override { return create(m_id, m_fDuration, m_record); }

private:
    static Timed* make(int id, float duration, Record* record)
    {
        Timed* t = new Timed();
        t->initWithDuration(duration);
        t->m_id = id;
        t->m_record = record;
        return t;
    }
    int m_id = 0;
    Record* m_record = nullptr;
};

// An instant part (a callback's stand-in) that tells each time it acts.
class Instant : public CCActionInstant {
public:
    static Instant* create(int id, Record* record)
    {
        Instant* i = make(id, record);
        i->autorelease();
        return i;
    }
    void update(float) override { m_record->add('i', m_id); }
    CCObject* copyWithZone(CCZone*) override { return make(m_id, m_record); }
    CCFiniteTimeAction* reverse() override { return create(m_id, m_record); }

private:
    static Instant* make(int id, Record* record)
    {
        Instant* i = new Instant();
        i->m_id = id;
        i->m_record = record;
        return i;
    }
    int m_id = 0;
    Record* m_record = nullptr;
};

// The parts of a list: element i of n.
using Element = std::function<CCFiniteTimeAction*(int i, int n, Record*)>;

struct Pattern {
    const char* name;
    Element element;
};

const Pattern kPatterns[] = {
    {"delay, call", [](int i, int, Record* r) -> CCFiniteTimeAction* {
         return i % 2 == 0 ? static_cast<CCFiniteTimeAction*>(Timed::create(i, 0.1f, r)) : Instant::create(i, r);
     }},
    {"call, call, delay", [](int i, int, Record* r) -> CCFiniteTimeAction* {
         return i % 3 == 2 ? static_cast<CCFiniteTimeAction*>(Timed::create(i, 0.05f, r)) : Instant::create(i, r);
     }},
    {"a delay, calls, a delay", [](int i, int n, Record* r) -> CCFiniteTimeAction* {
         return i == 0 || i == n - 1 ? static_cast<CCFiniteTimeAction*>(Timed::create(i, 1, r))
                                     : Instant::create(i, r);
     }},
    {"frames of zero to three sixtieths", [](int i, int, Record* r) -> CCFiniteTimeAction* {
         return Timed::create(i, float(i % 4) / 60.0f, r);
     }},
    {"spawns of a delay and a call", [](int i, int, Record* r) -> CCFiniteTimeAction* {
         return CCSpawn::createWithTwoActions(Timed::create(2 * i, 0.02f * float(1 + i % 3), r),
                                              Instant::create(2 * i + 1, r));
     }},
};

enum Kind { kSequence, kSpawn };
enum Form { kMade, kCopied, kReversed, kRepeated };
const char* const kFormNames[] = {"made", "copied", "reversed", "repeated"};

CCFiniteTimeAction* fromArray(Kind kind, const Pattern& p, int n, Record* r)
{
    CCArray* list = CCArray::createWithCapacity(n);
    for (int i = 0; i < n; ++i) list->addObject(p.element(i, n, r));
    return kind == kSequence ? static_cast<CCFiniteTimeAction*>(CCSequence::create(list))
                             : static_cast<CCFiniteTimeAction*>(CCSpawn::create(list));
}

CCFiniteTimeAction* formed(CCFiniteTimeAction* list, Form form)
{
    if (!list) return nullptr;
    switch (form) {
    case kMade:
        return list;
    case kCopied:
        return static_cast<CCFiniteTimeAction*>(list->copy()->autorelease());
    case kReversed:
        return list->reverse();
    case kRepeated:
        return CCRepeat::create(list, 2);
    }
    return nullptr;
}

// Runs the action as the manager does (a step a frame, a stop once it is
// done) for at most `frames` frames.
void play(CCFiniteTimeAction* action, float dt, int frames, Record* r)
{
    CCNode* node = CCNode::create();
    r->frame = 0;
    action->startWithTarget(node);
    for (int f = 1; f <= frames; ++f) {
        r->frame = f;
        action->step(dt);
        if (action->isDone()) {
            action->stop();
            r->add('D', 0);
            return;
        }
    }
}

// The oracle. The list chained by hand: createWithTwoActions, left to
// right. Its copy and its reverse made by hand too, as the rules give them
// (a copy of each part; a sequence of the second's reverse and the
// first's, a spawn of the reverses of its two padded parts).
CCFiniteTimeAction* byHand(Kind kind, const Pattern& p, int n, Record* r)
{
    CCFiniteTimeAction* chain = p.element(0, n, r);
    for (int i = 1; i < n && chain; ++i) {
        CCFiniteTimeAction* next = p.element(i, n, r);
        chain = kind == kSequence ? static_cast<CCFiniteTimeAction*>(CCSequence::createWithTwoActions(chain, next))
                                  : static_cast<CCFiniteTimeAction*>(CCSpawn::createWithTwoActions(chain, next));
    }
    return chain;
}

CCFiniteTimeAction* copiedByHand(CCFiniteTimeAction* a)
{
    if (auto* s = dynamic_cast<CCSequence*>(a))
        return CCSequence::createWithTwoActions(copiedByHand(s->getFirstAction()), copiedByHand(s->getSecondAction()));
    if (auto* s = dynamic_cast<CCSpawn*>(a))
        return CCSpawn::createWithTwoActions(copiedByHand(s->getFirstAction()), copiedByHand(s->getSecondAction()));
    return static_cast<CCFiniteTimeAction*>(a->copy()->autorelease());
}

CCFiniteTimeAction* reversedByHand(CCFiniteTimeAction* a)
{
    if (auto* s = dynamic_cast<CCSequence*>(a))
        return CCSequence::createWithTwoActions(reversedByHand(s->getSecondAction()),
                                                reversedByHand(s->getFirstAction()));
    if (auto* s = dynamic_cast<CCSpawn*>(a))
        return CCSpawn::createWithTwoActions(reversedByHand(s->getFirstAction()), reversedByHand(s->getSecondAction()));
    return a->reverse();
}

// Plays a tree of sequences and spawns over the test's parts by the rules,
// call by call: a sequence's split and the part it updated last, its
// catch-up of a part time jumped past, the instant part not run twice; a
// spawn's two parts; the repeat of the whole list twice. The test's own
// parts are called for what is done to them. Recursive: run on a stack of
// its own (onLargeStack).
class Rules {
public:
    static CCSequence* asSequence(CCFiniteTimeAction* a)
    {
        return a->compositeKind() == CCAction::kSequenceComposite ? static_cast<CCSequence*>(a) : nullptr;
    }
    static CCSpawn* asSpawn(CCFiniteTimeAction* a)
    {
        return a->compositeKind() == CCAction::kSpawnComposite ? static_cast<CCSpawn*>(a) : nullptr;
    }

    void start(CCFiniteTimeAction* a, CCNode* target)
    {
        if (auto* s = asSequence(a)) {
            State& st = m_state[a];
            st.target = target;
            st.split = s->getFirstAction()->getDuration() / s->getDuration();
            st.last = -1;
        } else if (auto* s = asSpawn(a)) {
            start(s->getFirstAction(), target);
            start(s->getSecondAction(), target);
        } else {
            a->startWithTarget(target);
        }
    }
    void update(CCFiniteTimeAction* a, float t)
    {
        if (auto* s = asSequence(a)) {
            State& st = m_state[a];
            CCFiniteTimeAction* part[2] = {s->getFirstAction(), s->getSecondAction()};
            const int found = t < st.split ? 0 : 1;
            const float local = found == 0 ? (st.split != 0 ? t / st.split : 1)
                                           : (st.split == 1 ? 1 : (t - st.split) / (1 - st.split));
            if (found == 1 && st.last != 1) {
                if (st.last == -1) start(part[0], st.target);
                update(part[0], 1);
                stop(part[0]);
            } else if (found == 0 && st.last == 1) {
                update(part[1], 0);
                stop(part[1]);
            }
            if (found == st.last && done(part[found])) return;
            if (found != st.last) start(part[found], st.target);
            update(part[found], local);
            st.last = found;
        } else if (auto* s = asSpawn(a)) {
            update(s->getFirstAction(), t);
            update(s->getSecondAction(), t);
        } else {
            a->update(t);
        }
    }
    void stop(CCFiniteTimeAction* a)
    {
        if (auto* s = asSequence(a)) {
            State& st = m_state[a];
            if (st.last != -1) stop(st.last == 0 ? s->getFirstAction() : s->getSecondAction());
        } else if (auto* s = asSpawn(a)) {
            stop(s->getFirstAction());
            stop(s->getSecondAction());
        } else {
            a->stop();
        }
    }
    // Whether the part would say it is done: the test's instants are; an
    // interval part is driven by update alone, so its elapsed time stays 0.
    static bool done(CCFiniteTimeAction* a)
    {
        if (asSequence(a) || asSpawn(a)) return 0 >= a->getDuration();
        return a->isDone();
    }

    // The frame loop of play() over the list, or over a repeat of it twice
    // (the repeat's rule over an inner part that is no instant).
    void play(CCFiniteTimeAction* list, bool repeated, float dt, int frames, Record* r)
    {
        CCNode* node = CCNode::create();
        const unsigned times = repeated ? 2 : 1;
        const float duration = repeated ? list->getDuration() * times : list->getDuration();
        float elapsed = 0;
        bool firstTick = true;
        unsigned total = 0;
        float nextDt = list->getDuration() / duration;
        r->frame = 0;
        start(list, node);
        for (int f = 1; f <= frames; ++f) {
            r->frame = f;
            if (firstTick) {
                firstTick = false;
                elapsed = 0;
            } else {
                elapsed += dt;
            }
            float t = elapsed / (duration < FLT_EPSILON ? FLT_EPSILON : duration);
            if (!(t < 1)) t = 1;
            if (!(t > 0)) t = 0;
            if (!repeated) {
                update(list, t);
                if (elapsed >= duration) {
                    stop(list);
                    r->add('D', 0);
                    return;
                }
                continue;
            }
            const float share = list->getDuration() / duration;
            if (t >= nextDt) {
                while (t > nextDt && total < times) {
                    update(list, 1.0f);
                    total++;
                    stop(list);
                    start(list, node);
                    nextDt += share;
                }
                if (t >= 1.0f && total < times) total++;
                if (total == times) {
                    update(list, 1);
                    stop(list);
                } else {
                    update(list, t - (nextDt - share));
                }
            } else {
                update(list, fmodf(t * times, 1.0f));
            }
            if (total == times) {
                stop(list);
                r->add('D', 0);
                return;
            }
        }
    }

    // Objects numbered from first on are the ones it keeps a state for.
    explicit Rules(unsigned first) : m_first(first) {}

private:
    struct State {
        CCNode* target = nullptr;
        float split = 0;
        int last = -1;
    };
    struct States {
        unsigned first;
        std::vector<State> list;
        State& operator[](CCFiniteTimeAction* a)
        {
            const size_t at = a->m_uID - first;
            if (at >= list.size()) list.resize(at + 1 + at / 2);
            return list[at];
        }
    };
    unsigned m_first;
    States m_state{m_first, {}};
};

// Runs f on a thread with a stack of a gigabyte (reserved, not used): the
// oracle's recursion goes as deep as the list is long.
void onLargeStack(const std::function<void()>& f)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size_t(1) << 30);
    pthread_t thread;
    auto body = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&f)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

std::string describe(const std::vector<Event>& events, size_t at)
{
    if (at >= events.size()) return "(nothing)";
    const Event& e = events[at];
    char text[96];
    std::snprintf(text, sizeof text, "frame %d: %c of part %d at %.9g", e.frame, e.what, e.id, double(e.t));
    return text;
}

class LongListTest : public actiontest::ActionTest {};

}  // namespace

TEST_F(LongListTest, AnArrayPlaysAsTheListChainedByHandFromTheLeft)
{
    const int lengths[] = {2, 64, 65, 200, 10000};
    const float steps[] = {1.0f / 60, 0.5f};
    for (const Pattern& pattern : kPatterns) {
        for (Kind kind : {kSequence, kSpawn}) {
            for (int n : lengths) {
                for (int form = kMade; form <= kRepeated; ++form) {
                    for (float dt : steps) {
                        // Each frame of a long spawn updates every part:
                        // its first frames show what there is to see.
                        const int frames = kind == kSpawn && n > 1000 ? 40 : n > 1000 ? 120 : 2000;
                        SCOPED_TRACE(std::string(pattern.name) + (kind == kSequence ? ", sequence" : ", spawn") +
                                     " of " + std::to_string(n) + ", " + kFormNames[form] + ", step " +
                                     std::to_string(dt));
                        Record fromList, fromHand;
                        CCFiniteTimeAction* a = formed(fromArray(kind, pattern, n, &fromList), Form(form));
                        ASSERT_NE(a, nullptr);
                        play(a, dt, frames, &fromList);
                        // Engine code runs on one thread at a time: the
                        // oracle's thread runs while this one waits.
                        onLargeStack([&] {
                            // Every object made from here on is newer.
                            CCObject* mark = new CCObject();
                            const unsigned first = mark->m_uID;
                            mark->release();
                            CCFiniteTimeAction* b = byHand(kind, pattern, n, &fromHand);
                            if (!b) return;
                            if (form == kCopied) b = copiedByHand(b);
                            if (form == kReversed) b = reversedByHand(b);
                            const float duration = form == kRepeated ? b->getDuration() * 2 : b->getDuration();
                            EXPECT_EQ(a->getDuration(), duration);
                            Rules(first).play(b, form == kRepeated, dt, frames, &fromHand);
                        });
                        ASSERT_FALSE(fromHand.events.empty());
                        size_t at = 0;
                        while (at < fromList.events.size() && at < fromHand.events.size() &&
                               fromList.events[at] == fromHand.events[at])
                            ++at;
                        EXPECT_TRUE(at == fromList.events.size() && at == fromHand.events.size())
                            << "first difference: from the array " << describe(fromList.events, at)
                            << "; chained by hand " << describe(fromHand.events, at);
                        talvo2d::CCPoolManager::sharedPoolManager()->pop();
                    }
                }
            }
        }
    }
}

// Lists a package measured, each from an array: their callbacks and their
// ends come in the frames of the list chained from the left (frame 1 is
// the first step). Paired level by level, the first call came a frame
// early (7), the list of 66 ended a frame late (6) and its repeat too (10).
TEST_F(LongListTest, CallbacksInALongListFireInTheFramesOfTheLeftChain)
{
    struct Row {
        const char* what;
        int n;
        const Pattern* pattern;
        float dt;
        int part;        // the part whose first effect is looked for (-1: the list's end)
        bool repeated;
        int frame;
    } rows[] = {
        {"40 x (0.1 s delay, call): the first call", 80, &kPatterns[0], 1.0f / 60, 1, false, 8},
        {"30 x (call, call, 0.05 s delay): the 21st pair", 90, &kPatterns[1], 1.0f / 60, 60, false, 62},
        {"a 1 s delay, 64 calls, a 1 s delay: the end", 66, &kPatterns[2], 0.5f, -1, false, 5},
        {"a repeat of that, twice: the end", 66, &kPatterns[2], 0.5f, -1, true, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Record r;
        CCFiniteTimeAction* list = fromArray(kSequence, *row.pattern, row.n, &r);
        ASSERT_NE(list, nullptr);
        if (row.repeated) list = CCRepeat::create(list, 2);
        play(list, row.dt, 2000, &r);
        int frame = -1;
        for (const Event& e : r.events) {
            if ((row.part < 0 && e.what == 'D') || (row.part >= 0 && e.what == 'i' && e.id == row.part)) {
                frame = e.frame;
                break;
            }
        }
        EXPECT_EQ(frame, row.frame);
    }
}

// ---------------------------------------------------------------------------
// A step down a long list
// ---------------------------------------------------------------------------

namespace {

// A list of moves played frame by frame on a node of its own: by the
// engine (the list's own step), or by the test's reading of the rules
// (Rules above, the list chained by hand). After every frame both nodes
// stand at the same place, to the bit.
struct ListRun {
    CCFiniteTimeAction* list = nullptr;
    CCNode* node = nullptr;
    Rules* rules = nullptr;  // null: the engine plays
    float elapsed = 0;
    bool firstTick = true;

    void start()
    {
        if (!rules) {
            list->startWithTarget(node);
            return;
        }
        rules->start(list, node);
        elapsed = 0;
        firstTick = true;
    }
    // As the interval step does it.
    void step(float dt)
    {
        if (!rules) {
            list->step(dt);
            return;
        }
        if (firstTick) {
            firstTick = false;
            elapsed = 0;
        } else {
            elapsed += dt;
        }
        const float d = list->getDuration();
        float t = elapsed / (d < FLT_EPSILON ? FLT_EPSILON : d);
        if (!(t < 1)) t = 1;
        if (!(t > 0)) t = 0;
        rules->update(list, t);
    }
    bool done() { return rules ? elapsed >= list->getDuration() : list->isDone(); }
    void stop()
    {
        if (rules) {
            rules->stop(list);
        } else {
            list->stop();
        }
    }
};

// The moves of a list: element i moves by its own small step.
CCFiniteTimeAction* moveElement(int i, float duration)
{
    return CCMoveBy::create(duration, CCPointMake(0.5f + float(i % 3), float(i % 5) - 2.25f));
}

// An element of a nested list: a spawn of a sequence of two moves and a
// move, the three moving the same node.
CCFiniteTimeAction* spawnElement(int i, float duration)
{
    CCFiniteTimeAction* two = CCSequence::createWithTwoActions(moveElement(i, duration * 0.25f),
                                                               moveElement(i + 1, duration * 0.75f));
    return CCSpawn::createWithTwoActions(two, moveElement(i + 2, duration * 0.5f));
}

// The sequence `level` steps down the first parts from the top.
CCSequence* nestedSequence(CCFiniteTimeAction* top, int level)
{
    CCFiniteTimeAction* at = top;
    for (int i = 0; i < level && at; ++i) {
        CCSequence* s = Rules::asSequence(at);
        at = s ? s->getFirstAction() : nullptr;
    }
    return at ? Rules::asSequence(at) : nullptr;
}

// What a case does between two frames of its play, to both sides alike.
enum class Between {
    kNothing,
    kStopAndStartAgain,   // the list stopped and started again
    kCopy,                // the list's copy played from its start
    kReverse,             // the list's reverse played from its start
    kReinitialiseAPart,   // at the end, a nested sequence given two new moves, and the list played again
    kANestedPartEnds,     // a nested sequence on the way to the running move lasts no more (its duration 0)
    kTheRunningMoveEnds,  // the running move stepped by hand to its end
};

struct LongStepCase {
    const char* what;
    CCFiniteTimeAction* (*element)(int i, float duration);
    int length;
    Between between;
    int atFrame;  // the frame after which it happens
    int level;    // the nested sequence it concerns
};

}  // namespace

// A list made from an array is handed its time down every level at every
// step, one level after the other as its rules say, even once the loop for
// deep lists runs it: the engine's node and the rules' node stand at the
// same place after every frame of lists of moves, whatever happens to the
// list between two frames.
TEST_F(LongListTest, AStepDownALongListGivesEveryMoveItsTimeLevelByLevel)
{
    const float dt = 1.0f / 60;
    const LongStepCase cases[] = {
        {"each move in turn", moveElement, 2000, Between::kNothing, 0, 0},
        {"stopped and started again in the middle", moveElement, 2000, Between::kStopAndStartAgain, 1500, 0},
        {"copied in the middle", moveElement, 2000, Between::kCopy, 1500, 0},
        {"reversed in the middle", moveElement, 2000, Between::kReverse, 2500, 0},
        {"a part given new moves between two runs", moveElement, 2000, Between::kReinitialiseAPart, -1, 1200},
        {"a nested sequence on the way ending early", moveElement, 2000, Between::kANestedPartEnds, 1000, 1000},
        {"the running move stepped to its end by hand", moveElement, 2000, Between::kTheRunningMoveEnds, 1001, 0},
        {"a list of spawns of sequences", spawnElement, 500, Between::kNothing, 0, 0},
        {"a list of spawns of sequences, reversed in the middle", spawnElement, 500, Between::kReverse, 400, 0},
    };
    for (const LongStepCase& c : cases) {
        SCOPED_TRACE(c.what);
        const float duration = 2 * dt;
        // The oracle's recursion goes as deep as the list is long: both
        // sides play on a stack of their own, one frame at a time each.
        onLargeStack([&] {
            CCArray* elements = CCArray::createWithCapacity(c.length);
            for (int i = 0; i < c.length; ++i) elements->addObject(c.element(i, duration));
            ListRun engine;
            engine.list = CCSequence::create(elements);
            engine.node = CCNode::create();
            CCObject* mark = new CCObject();
            Rules rules(mark->m_uID);
            mark->release();
            ListRun oracle;
            oracle.rules = &rules;
            oracle.node = CCNode::create();
            CCFiniteTimeAction* chain = c.element(0, duration);
            for (int i = 1; i < c.length; ++i) chain = CCSequence::createWithTwoActions(chain, c.element(i, duration));
            oracle.list = chain;
            ASSERT_EQ(engine.list->getDuration(), oracle.list->getDuration());

            ListRun* sides[] = {&engine, &oracle};
            for (ListRun* side : sides) side->start();
            bool happened = false;
            int frame = 0;
            for (; frame < 20 * c.length; ++frame) {
                for (ListRun* side : sides) side->step(dt);
                const CCPoint a = engine.node->getPosition();
                const CCPoint b = oracle.node->getPosition();
                ASSERT_TRUE(a.x == b.x && a.y == b.y) << "frame " << frame << ": the engine's node at (" << a.x
                                                      << ", " << a.y << "), the rules' at (" << b.x << ", " << b.y
                                                      << ")";
                const bool done = engine.done();
                ASSERT_EQ(done, oracle.done()) << "frame " << frame;
                if (done) {
                    for (ListRun* side : sides) side->stop();
                    if (c.between != Between::kReinitialiseAPart || happened) break;
                }
                if (happened || (frame != c.atFrame && !(done && c.atFrame < 0))) continue;
                happened = true;
                for (ListRun* side : sides) {
                    switch (c.between) {
                    case Between::kNothing:
                        break;
                    case Between::kStopAndStartAgain:
                        side->stop();
                        side->start();
                        break;
                    case Between::kCopy:
                        side->list = side->rules ? copiedByHand(side->list)
                                                 : static_cast<CCFiniteTimeAction*>(side->list->copy()->autorelease());
                        side->start();
                        break;
                    case Between::kReverse:
                        side->list = side->rules ? reversedByHand(side->list) : side->list->reverse();
                        side->start();
                        break;
                    case Between::kReinitialiseAPart: {
                        CCSequence* part = nestedSequence(side->list, c.level);
                        ASSERT_NE(part, nullptr);
                        ASSERT_TRUE(part->initWithTwoActions(moveElement(7, duration * 3), moveElement(8, duration)));
                        side->start();
                        break;
                    }
                    case Between::kANestedPartEnds: {
                        CCSequence* part = nestedSequence(side->list, c.level);
                        ASSERT_NE(part, nullptr);
                        part->setDuration(0);
                        break;
                    }
                    case Between::kTheRunningMoveEnds: {
                        // The move the frame's time falls in: 1001 frames
                        // into a list of moves of two frames, the 501st.
                        CCSequence* holder = nestedSequence(side->list, c.length - 1 - 500);
                        ASSERT_NE(holder, nullptr);
                        holder->getSecondAction()->step(0);
                        holder->getSecondAction()->step(duration);
                        break;
                    }
                    }
                }
            }
            EXPECT_TRUE(happened || c.between == Between::kNothing);
            EXPECT_LT(frame, 20 * c.length) << "the list ends";
        });
        talvo2d::CCPoolManager::sharedPoolManager()->pop();
    }
}
