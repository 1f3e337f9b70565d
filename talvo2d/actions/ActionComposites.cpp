#include "actions/ActionComposites.h"

#include "actions/ActionCopy.h"
#include "actions/ActionLoops.h"
#include "actions/CCActionInterval.h"
#include "support/FrameBudget.h"
#include "support/InputCheck.h"

#include <vector>

NS_CC_BEGIN

int CompositeSteps::s_direct = 0;

namespace {

enum class Op : unsigned char { kUpdate, kStart, kStop };

// A sequence or spawn part way through one of its calls: `at` says how
// far (the cases of Steps::next below). A sequence's update keeps the part
// it found and that part's time; a spawn's start keeps its target.
struct Frame {
    CCActionInterval* self;
    Op op;
    unsigned char at;
    signed char found;
    float t;
    float local;
    CCNode* target;
};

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

}  // namespace

// What each call of a sequence or spawn does, as its direct code in
// CCActionInterval.cpp does it, one call of a part at a time.
class CompositeStepsFrames {
public:
    // How often a sequence running on down a list asks the frame's budget.
    enum { kDescentsPerAsk = 64 };

    // The next call of a part frame f makes (true), or false when it has
    // done all it does; its own work between its parts' calls is done here.
    static bool next(Frame& f, Call& call)
    {
        if (f.self->compositeKind() == CCAction::kSequenceComposite) {
            CCSequence* s = static_cast<CCSequence*>(f.self);
            return f.op == Op::kUpdate ? sequenceUpdate(s, f, call) : sequenceStop(s, f, call);
        }
        switch (f.op) {
        case Op::kUpdate:
            return spawnUpdate(f, call);
        case Op::kStart:
            return spawnStart(f, call);
        case Op::kStop:
            return spawnStop(f, call);
        }
        return false;
    }

private:
    static unsigned s_descents;

    static bool make(Call& call, CCFiniteTimeAction* part, Op op, float t, CCNode* target, bool last = false)
    {
        call = Call{part, op, t, target, last};
        return true;
    }

    static bool sequenceUpdate(CCSequence* s, Frame& f, Call& call)
    {
        for (;;) {
            switch (f.at) {
            case 0: {
                float t = f.t;
                int found = 0;
                float local = 0;
                for (;;) {
                    if (!s->action(0) || !s->action(1)) return hasBothParts(s);
                    if (t < s->m_split) {
                        found = 0;
                        local = s->m_split != 0 ? t / s->m_split : 1;
                    } else {
                        found = 1;
                        local = s->m_split == 1 ? 1 : (t - s->m_split) / (1 - s->m_split);
                    }
                    // Down a list, every level above the element that runs
                    // finds the part it found before, a sequence: nothing
                    // to catch up, nothing to start, that part to step.
                    // (A sequence's isDone is the interval's: its elapsed
                    // time has reached its duration.)
                    CCFiniteTimeAction* part = s->action(found);
                    if (found != s->m_last || part->compositeKind() != CCAction::kSequenceComposite) break;
                    CCActionInterval* sequence = static_cast<CCActionInterval*>(part);
                    if (sequence->getElapsed() >= sequence->getDuration()) return false;
                    s = static_cast<CCSequence*>(part);
                    t = local;
                    if (++s_descents % kDescentsPerAsk == 0 && frameBudgetSpent()) return false;
                }
                f = Frame{s, Op::kUpdate, 0, static_cast<signed char>(found), t, local, nullptr};
                if (found == 0) {
                    f.at = s->m_last == 1 ? 6 : 4;
                } else {
                    f.at = s->m_last == -1 ? 1 : s->m_last == 0 ? 2 : 4;
                }
                continue;
            }
            // Time jumped past the first action: bring it to its end.
            case 1:
                f.at = 2;
                return make(call, s->action(0), Op::kStart, 0, s->getTarget());
            case 2:
                f.at = 3;
                return make(call, s->action(0), Op::kUpdate, 1.0f, nullptr);
            case 3:
                f.at = 4;
                return make(call, s->action(0), Op::kStop, 0, nullptr);
            // Time went back past the split (a reversed sequence).
            case 6:
                f.at = 7;
                return make(call, s->action(1), Op::kUpdate, 0, nullptr);
            case 7:
                f.at = 4;
                return make(call, s->action(1), Op::kStop, 0, nullptr);
            case 4:
                // An instant second action is not run twice.
                if (f.found == s->m_last && s->action(f.found)->isDone()) return false;
                f.at = 5;
                if (f.found != s->m_last) return make(call, s->action(f.found), Op::kStart, 0, s->getTarget());
                continue;
            case 5: {
                CCFiniteTimeAction* part = s->action(f.found);
                if (f.found != s->m_last) {
                    f.at = 8;
                    return make(call, part, Op::kUpdate, f.local, nullptr);
                }
                // Running on, the part found is all that is left to step.
                return make(call, part, Op::kUpdate, f.local, nullptr, true);
            }
            case 8:
                s->m_last = f.found;
                return false;
            default:
                return false;
            }
        }
    }

    static bool sequenceStop(CCSequence* s, Frame& f, Call& call)
    {
        if (f.at == 0) {
            f.at = 1;
            if (s->m_last != -1 && s->action(s->m_last)) return make(call, s->action(s->m_last), Op::kStop, 0, nullptr);
        }
        s->CCActionInterval::stop();
        return false;
    }

    static bool spawnStart(Frame& f, Call& call)
    {
        CCSpawn* spawn = static_cast<CCSpawn*>(f.self);
        switch (f.at) {
        case 0:
            spawn->CCActionInterval::startWithTarget(f.target);
            if (!hasBothParts(spawn)) return false;
            f.at = 1;
            return make(call, spawn->getFirstAction(), Op::kStart, 0, f.target);
        case 1:
            f.at = 2;
            return make(call, spawn->getSecondAction(), Op::kStart, 0, f.target, true);
        default:
            return false;
        }
    }

    static bool spawnUpdate(Frame& f, Call& call)
    {
        CCSpawn* spawn = static_cast<CCSpawn*>(f.self);
        switch (f.at) {
        case 0:
            f.at = 1;
            if (spawn->getFirstAction()) return make(call, spawn->getFirstAction(), Op::kUpdate, f.t, nullptr);
            // fall through
        case 1:
            f.at = 2;
            if (spawn->getSecondAction())
                return make(call, spawn->getSecondAction(), Op::kUpdate, f.t, nullptr, true);
            return false;
        default:
            return false;
        }
    }

    static bool spawnStop(Frame& f, Call& call)
    {
        CCSpawn* spawn = static_cast<CCSpawn*>(f.self);
        switch (f.at) {
        case 0:
            f.at = 1;
            if (spawn->getFirstAction()) return make(call, spawn->getFirstAction(), Op::kStop, 0, nullptr);
            // fall through
        case 1:
            f.at = 2;
            if (spawn->getSecondAction()) return make(call, spawn->getSecondAction(), Op::kStop, 0, nullptr);
            // fall through
        default:
            spawn->CCActionInterval::stop();
            return false;
        }
    }
};

unsigned CompositeStepsFrames::s_descents = 0;

namespace {

// Runs a call of composite and every call it leads to. The sequences and
// spawns among the parts called get a frame on the list; other parts are
// called directly. A frame whose last call goes down the loop gives its
// place to the part's frame, so a list running on its way down costs no
// room. A script error raised by a part leaves by unwinding: the frames
// this run added go with it. Once the frame's budget is spent nothing
// more is called.
void run(CCActionInterval* composite, Op op, float t, CCNode* target)
{
    std::vector<Frame>& list = frames();
    const size_t base = list.size();
    struct Unwind {
        std::vector<Frame>& list;
        size_t base;
        ~Unwind() { list.resize(base); }
    } unwind{list, base};
    list.push_back(Frame{composite, op, 0, -1, t, 0, target});
    Call call;
    while (list.size() > base) {
        if (frameBudgetSpent()) return;
        if (!CompositeStepsFrames::next(list.back(), call)) {
            list.pop_back();
            continue;
        }
        if (loops(call.part, call.op)) {
            const Frame part{static_cast<CCActionInterval*>(call.part), call.op, 0, -1, call.t, 0, call.target};
            if (call.last) {
                list.back() = part;
            } else {
                list.push_back(part);
            }
            continue;
        }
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
        if (call.last) list.pop_back();
    }
}

}  // namespace

void CompositeSteps::updateDeep(CCActionInterval* composite, float t) { run(composite, Op::kUpdate, t, nullptr); }

void CompositeSteps::stopDeep(CCActionInterval* composite) { run(composite, Op::kStop, 0, nullptr); }

void CompositeSteps::startDeep(CCActionInterval* spawn, CCNode* target) { run(spawn, Op::kStart, 0, target); }

// Copying and reversing.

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
