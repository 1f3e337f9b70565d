#include "actions/ActionComposites.h"

#include "actions/ActionCopy.h"
#include "actions/ActionLoops.h"
#include "actions/CCActionInterval.h"
#include "support/FrameBudget.h"
#include "support/InputCheck.h"

#include <vector>

NS_CC_BEGIN

int CompositeSteps::s_direct = 0;

// ---------------------------------------------------------------------------
// Stepping
// ---------------------------------------------------------------------------

namespace {

enum class Op : unsigned char { kUpdate, kStart, kStop };

// How far one call of a sequence or spawn has got: what it does next.
enum class Stage : unsigned char {
    kBegin,
    // A sequence's update whose time left the part it stepped last. Time
    // jumped past the first part: it starts, ...
    kStartSkippedFirst,
    // ... is brought to its end and stops.
    kFinishFirst,
    kStopFirst,
    // Time went back past the split (a reversed sequence): the second part
    // goes to its start and stops.
    kRewindSecond,
    kStopSecond,
    // Then the part found starts, steps, and is the part stepped last.
    kStartFound,
    kStepFound,
    kRecordFound,
    // A spawn's second part, after its first.
    kSecondPart,
    // A stop ends the composite itself once its parts are stopped.
    kOwnStop,
    kDone,
};

// One call of a sequence or spawn, part way through: the record both roads
// keep, the direct one in its call, the loop on its list. A sequence's
// update keeps the part it found and that part's time; a spawn's start
// keeps its target.
struct Frame {
    CCActionInterval* self;
    Op op;
    Stage stage;
    signed char found;
    float t;
    float local;
    CCNode* target;
};

Frame frameFor(CCActionInterval* composite, Op op, float t, CCNode* target)
{
    return Frame{composite, op, Stage::kBegin, -1, t, 0, target};
}

// One call of a part that a frame makes next. `last` when the frame has
// nothing left to do after it.
struct Call {
    CCFiniteTimeAction* part;
    Op op;
    float t;
    CCNode* target;
    bool last;
};

bool hasBothParts(CCAction* composite)
{
    if (composite->part(0) && composite->part(1)) return true;
    refuseInputFormat("%s: used before its initialiser",
                      composite->compositeKind() == CCAction::kSequenceComposite ? "CCSequence" : "CCSpawn");
    return false;
}

}  // namespace

// What one call of a sequence or spawn does, written once: next() gives
// the next call of a part that the frame makes, doing the composite's own
// work between its parts' calls, and false once the call is over. The
// direct road makes each call it gives as a virtual call (which recurses
// into the part's own sequence or spawn code); the loop makes the calls of
// sequences and spawns with frames of its own. Both ask the frame's budget
// only here, so both stop at the same places with the same state.
class CompositeStep {
public:
    static bool next(Frame& f, Call& call)
    {
        if (f.self->compositeKind() == CCAction::kSequenceComposite) {
            CCSequence* s = static_cast<CCSequence*>(f.self);
            return f.op == Op::kUpdate ? sequenceUpdate(s, f, call) : sequenceStop(s, f, call);
        }
        CCSpawn* spawn = static_cast<CCSpawn*>(f.self);
        switch (f.op) {
        case Op::kUpdate:
            return spawnUpdate(spawn, f, call);
        case Op::kStart:
            return spawnStart(spawn, f, call);
        case Op::kStop:
            return spawnStop(spawn, f, call);
        }
        return false;
    }

private:
    // Every call asks the frame's budget before it calls any part: parts
    // held twice over many levels multiply the calls of spawns (and of
    // sequences catching up), and a long list adds up those that call one.
    // Spent, the call calls no part (a stop still ends the composite
    // itself). Once a call has begun calling parts it calls them all, so
    // what it keeps (the part a sequence stepped last) matches what ran;
    // the sequences and spawns among them ask for themselves.
    static bool spent() { return frameBudgetSpent(); }

    static bool make(Call& call, CCFiniteTimeAction* part, Op op, float t, CCNode* target, bool last = false)
    {
        call = Call{part, op, t, target, last};
        return true;
    }

    // Each part is read where it is used, as a part given meanwhile (by a
    // script called back from the call before) would be.
    static bool sequenceUpdate(CCSequence* s, Frame& f, Call& call)
    {
        for (;;) {
            switch (f.stage) {
            case Stage::kBegin: {
                if (!hasBothParts(s) || spent()) return false;
                if (f.t < s->m_split) {
                    f.found = 0;
                    f.local = s->m_split != 0 ? f.t / s->m_split : 1;
                } else {
                    f.found = 1;
                    f.local = s->m_split == 1 ? 1 : (f.t - s->m_split) / (1 - s->m_split);
                }
                if (f.found == s->m_last) {
                    // Running on, the part found is all there is to step;
                    // an instant second action is not run twice.
                    f.stage = Stage::kDone;
                    CCFiniteTimeAction* part = s->action(f.found);
                    if (part->isDone()) return false;
                    return make(call, part, Op::kUpdate, f.local, nullptr, true);
                }
                if (f.found == 1) {
                    f.stage = s->m_last == -1 ? Stage::kStartSkippedFirst : Stage::kFinishFirst;
                } else {
                    f.stage = s->m_last == 1 ? Stage::kRewindSecond : Stage::kStartFound;
                }
                continue;
            }
            case Stage::kStartSkippedFirst:
                f.stage = Stage::kFinishFirst;
                return make(call, s->action(0), Op::kStart, 0, s->getTarget());
            case Stage::kFinishFirst:
                f.stage = Stage::kStopFirst;
                return make(call, s->action(0), Op::kUpdate, 1.0f, nullptr);
            case Stage::kStopFirst:
                f.stage = Stage::kStartFound;
                return make(call, s->action(0), Op::kStop, 0, nullptr);
            case Stage::kRewindSecond:
                f.stage = Stage::kStopSecond;
                return make(call, s->action(1), Op::kUpdate, 0, nullptr);
            case Stage::kStopSecond:
                f.stage = Stage::kStartFound;
                return make(call, s->action(1), Op::kStop, 0, nullptr);
            case Stage::kStartFound:
                if (f.found == s->m_last && s->action(f.found)->isDone()) return false;
                f.stage = Stage::kStepFound;
                if (f.found != s->m_last) return make(call, s->action(f.found), Op::kStart, 0, s->getTarget());
                continue;
            case Stage::kStepFound:
                f.stage = Stage::kRecordFound;
                return make(call, s->action(f.found), Op::kUpdate, f.local, nullptr);
            case Stage::kRecordFound:
                s->m_last = f.found;
                f.stage = Stage::kDone;
                return false;
            default:
                return false;
            }
        }
    }

    static bool sequenceStop(CCSequence* s, Frame& f, Call& call)
    {
        if (f.stage == Stage::kBegin) {
            f.stage = Stage::kOwnStop;
            if (s->m_last != -1 && s->action(s->m_last) && !spent())
                return make(call, s->action(s->m_last), Op::kStop, 0, nullptr);
        }
        if (f.stage == Stage::kOwnStop) {
            f.stage = Stage::kDone;
            s->CCActionInterval::stop();
        }
        return false;
    }

    static bool spawnStart(CCSpawn* spawn, Frame& f, Call& call)
    {
        switch (f.stage) {
        case Stage::kBegin:
            spawn->CCActionInterval::startWithTarget(f.target);
            if (!hasBothParts(spawn) || spent()) return false;
            f.stage = Stage::kSecondPart;
            return make(call, spawn->getFirstAction(), Op::kStart, 0, f.target);
        case Stage::kSecondPart:
            f.stage = Stage::kDone;
            return make(call, spawn->getSecondAction(), Op::kStart, 0, f.target, true);
        default:
            return false;
        }
    }

    static bool spawnUpdate(CCSpawn* spawn, Frame& f, Call& call)
    {
        switch (f.stage) {
        case Stage::kBegin:
            if (spent()) return false;
            f.stage = Stage::kSecondPart;
            if (spawn->getFirstAction()) return make(call, spawn->getFirstAction(), Op::kUpdate, f.t, nullptr);
            // fall through
        case Stage::kSecondPart:
            f.stage = Stage::kDone;
            if (spawn->getSecondAction())
                return make(call, spawn->getSecondAction(), Op::kUpdate, f.t, nullptr, true);
            return false;
        default:
            return false;
        }
    }

    static bool spawnStop(CCSpawn* spawn, Frame& f, Call& call)
    {
        for (;;) {
            switch (f.stage) {
            case Stage::kBegin:
                f.stage = spent() ? Stage::kOwnStop : Stage::kSecondPart;
                if (f.stage == Stage::kSecondPart && spawn->getFirstAction())
                    return make(call, spawn->getFirstAction(), Op::kStop, 0, nullptr);
                continue;
            case Stage::kSecondPart:
                f.stage = Stage::kOwnStop;
                if (spawn->getSecondAction()) return make(call, spawn->getSecondAction(), Op::kStop, 0, nullptr);
                continue;
            case Stage::kOwnStop:
                f.stage = Stage::kDone;
                spawn->CCActionInterval::stop();
                return false;
            default:
                return false;
            }
        }
    }
};

namespace {

// Makes one call of a part.
void perform(const Call& call)
{
    switch (call.op) {
    case Op::kUpdate:
        call.part->update(call.t);
        break;
    case Op::kStart:
        call.part->startWithTarget(call.target);
        break;
    case Op::kStop:
        call.part->stop();
        break;
    }
}

// The direct road: the calls a frame gives, made in turn on the stack.
void runDirectly(Frame f)
{
    CompositeSteps::Direct direct;
    Call call;
    while (CompositeStep::next(f, call)) perform(call);
}

// Whether calling op on part goes down the loop: sequences and spawns do,
// except a sequence's start, which starts no part.
bool loops(CCFiniteTimeAction* part, Op op)
{
    const CCAction::CompositeKind kind = part->compositeKind();
    return kind == CCAction::kSpawnComposite || (kind == CCAction::kSequenceComposite && op != Op::kStart);
}

// Actions run on the main thread only: one list, kept for good, shared by
// the loops running at once (a loop calls a part that is no sequence or
// spawn directly, and that part may hold a list of its own).
std::vector<Frame>& frames()
{
    static auto* list = new std::vector<Frame>();
    return *list;
}

// The loop: the calls a frame gives are made in turn, those of sequences
// and spawns by a frame on the list, other parts' directly. A frame whose
// last call goes down the loop gives its place to the part's frame, so a
// list running on its way down costs no room. A script error raised by a
// part leaves by unwinding: the frames this run added go with it.
void runByTheLoop(const Frame& first)
{
    std::vector<Frame>& list = frames();
    const size_t base = list.size();
    struct Unwind {
        std::vector<Frame>& list;
        size_t base;
        ~Unwind() { list.resize(base); }
    } unwind{list, base};
    list.push_back(first);
    Call call;
    while (list.size() > base) {
        if (!CompositeStep::next(list.back(), call)) {
            list.pop_back();
            continue;
        }
        if (loops(call.part, call.op)) {
            const Frame part = frameFor(static_cast<CCActionInterval*>(call.part), call.op, call.t, call.target);
            if (call.last) {
                list.back() = part;
            } else {
                list.push_back(part);
            }
            continue;
        }
        perform(call);
        if (call.last) list.pop_back();
    }
}

void run(CCActionInterval* composite, Op op, float t, CCNode* target)
{
    const Frame first = frameFor(composite, op, t, target);
    if (CompositeSteps::goDeep()) {
        runByTheLoop(first);
    } else {
        runDirectly(first);
    }
}

}  // namespace

void CompositeSteps::update(CCActionInterval* composite, float t) { run(composite, Op::kUpdate, t, nullptr); }

void CompositeSteps::stop(CCActionInterval* composite) { run(composite, Op::kStop, 0, nullptr); }

void CompositeSteps::start(CCActionInterval* spawn, CCNode* target) { run(spawn, Op::kStart, 0, target); }

// ---------------------------------------------------------------------------
// Copying and reversing
// ---------------------------------------------------------------------------

namespace {

// A new sequence or spawn of the kind of from, with its tag and duration.
CCActionInterval* emptyCopyOf(CCFiniteTimeAction* from)
{
    CCActionInterval* copy = from->compositeKind() == CCAction::kSequenceComposite
                                 ? static_cast<CCActionInterval*>(new CCSequence())
                                 : static_cast<CCActionInterval*>(new CCSpawn());
    CCZone zone(copy);
    static_cast<CCActionInterval*>(from)->CCActionInterval::copyWithZone(&zone);
    return copy;
}

// Fresh copies cannot run the copy they are given to: no loop to look for.
bool setPartsOf(CCAction* into, CCFiniteTimeAction* one, CCFiniteTimeAction* two)
{
    if (into->compositeKind() == CCAction::kSequenceComposite)
        return static_cast<CCSequence*>(into)->setParts(one, two, false);
    return static_cast<CCSpawn*>(into)->setParts(one, two, false);
}

CCFiniteTimeAction* partOf(CCAction* composite, int index)
{
    return static_cast<CCFiniteTimeAction*>(composite->part(index));
}

bool loopsWhenCopied(CCFiniteTimeAction* part)
{
    return part && part->compositeKind() != CCAction::kNotComposite && part->part(0) && part->part(1);
}

// Gives into (a composite made by emptyCopyOf for from) copies of from's
// parts, and the nested composites theirs, down a list of its own. Each
// part is copied before the next; a composite gets its parts once both
// are made.
void copyParts(CCFiniteTimeAction* from, CCAction* into)
{
    struct Frame {
        CCFiniteTimeAction* from;
        CCAction* into;
        CCFiniteTimeAction* made[2];
        int next;
    };
    struct Frames {
        std::vector<Frame> list;
        // Left by a script error: the copies made so far go.
        ~Frames()
        {
            for (size_t i = 0; i < list.size(); ++i) {
                CC_SAFE_RELEASE(list[i].made[0]);
                CC_SAFE_RELEASE(list[i].made[1]);
                if (i > 0) list[i].into->release();
            }
        }
    } frames;
    frames.list.push_back(Frame{from, into, {nullptr, nullptr}, 0});
    while (!frames.list.empty()) {
        Frame& top = frames.list.back();
        if (top.next == 2) {
            Frame done = top;
            frames.list.pop_back();
            setPartsOf(done.into, done.made[0], done.made[1]);
            CC_SAFE_RELEASE(done.made[0]);
            CC_SAFE_RELEASE(done.made[1]);
            if (frames.list.empty()) return;
            Frame& parent = frames.list.back();
            parent.made[parent.next++] = static_cast<CCFiniteTimeAction*>(done.into);
            continue;
        }
        CCFiniteTimeAction* part = partOf(top.from, top.next);
        if (loopsWhenCopied(part)) {
            CCActionInterval* copy = emptyCopyOf(part);
            frames.list.push_back(Frame{part, copy, {nullptr, nullptr}, 0});
        } else {
            top.made[top.next] = part ? static_cast<CCFiniteTimeAction*>(part->copy()) : nullptr;
            ++top.next;
        }
    }
}

// The reverse of from (a composite with both parts): a sequence of the
// second part's reverse and the first's, a spawn of the first's and the
// second's, the nested composites reversed down a list of their own.
// Reverses are autoreleased, as reverse() gives them.
CCActionInterval* reverseOf(CCFiniteTimeAction* from)
{
    struct Frame {
        CCFiniteTimeAction* from;
        CCFiniteTimeAction* made[2];  // reverses of the parts, by index
        int done;                     // parts reversed so far
    };
    // The order the parts are reversed in: a sequence's second first.
    auto indexOf = [](const Frame& f) {
        return f.from->compositeKind() == CCAction::kSequenceComposite ? 1 - f.done : f.done;
    };
    std::vector<Frame> frames;
    frames.push_back(Frame{from, {nullptr, nullptr}, 0});
    while (true) {
        Frame& top = frames.back();
        if (top.done == 2) {
            CCActionInterval* reversed =
                top.from->compositeKind() == CCAction::kSequenceComposite
                    ? static_cast<CCActionInterval*>(CCSequence::createWithTwoActions(top.made[1], top.made[0]))
                    : static_cast<CCActionInterval*>(CCSpawn::createWithTwoActions(top.made[0], top.made[1]));
            frames.pop_back();
            // A part without a reverse: refused once, where it was met.
            if (frames.empty() || !reversed) return reversed;
            Frame& parent = frames.back();
            parent.made[indexOf(parent)] = reversed;
            ++parent.done;
            continue;
        }
        const int index = indexOf(top);
        CCFiniteTimeAction* part = partOf(top.from, index);
        if (loopsWhenCopied(part)) {
            frames.push_back(Frame{part, {nullptr, nullptr}, 0});
        } else {
            top.made[index] = part->reverse();
            ++top.done;
        }
    }
}

}  // namespace

CCObject* CompositeSteps::copy(CCActionInterval* self, CCZone* pZone, const char* operation)
{
    if (!actionWalkEnds(self, operation)) return nullptr;
    ActionWalkScope scope;
    CCZone* pNewZone;
    CCActionInterval* pCopy = self->compositeKind() == CCAction::kSequenceComposite
                                  ? static_cast<CCActionInterval*>(copyTargetOf<CCSequence>(pZone, pNewZone))
                                  : static_cast<CCActionInterval*>(copyTargetOf<CCSpawn>(pZone, pNewZone));
    // The copy made here goes if a script error leaves the copy of the
    // parts; one a derived class made is its caller's.
    struct Made {
        CCObject* object;
        ~Made() { CC_SAFE_RELEASE(object); }
    } made{pNewZone ? pCopy : nullptr};
    self->CCActionInterval::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    if (self->part(0) && self->part(1)) copyParts(self, pCopy);
    made.object = nullptr;
    return pCopy;
}

CCActionInterval* CompositeSteps::reverse(CCActionInterval* self, const char* operation)
{
    if (!hasBothParts(self) || !actionWalkEnds(self, operation)) return nullptr;
    ActionWalkScope scope;
    return reverseOf(self);
}

NS_CC_END
