// A list of actions given as an array plays exactly as the same list
// chained by hand from the left, one pair at a time, whatever its length:
// the same parts started, updated with the same times and stopped in the
// same frames, made, copied, reversed or repeated.
#include "ActionTestSupport.h"

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"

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
                        CCFiniteTimeAction* b = formed(byHand(kind, pattern, n, &fromHand), Form(form));
                        ASSERT_NE(a, nullptr);
                        ASSERT_NE(b, nullptr);
                        EXPECT_EQ(a->getDuration(), b->getDuration());
                        play(a, dt, frames, &fromList);
                        play(b, dt, frames, &fromHand);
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
