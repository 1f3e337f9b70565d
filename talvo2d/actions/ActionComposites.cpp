#include "actions/ActionComposites.h"

#include "actions/ActionCopy.h"
#include "actions/ActionLoops.h"
#include "actions/ActionSteps.h"
#include "actions/CCActionInterval.h"
#include "support/FrameBudget.h"
#include "support/InputCheck.h"

#include <vector>

NS_CC_BEGIN

CompositeSteps::DirectSteps CompositeSteps::s_direct = {};

// ---------------------------------------------------------------------------
// Stepping
// ---------------------------------------------------------------------------

namespace {

enum class Op : unsigned char { kUpdate, kStart, kStop };

// How far one call of a sequence or spawn has got on the deep road: what
// it does next.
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
    // A spawn's update after a start the budget cut: the second part
    // starts after the first, then the first is updated.
    kStartSecond,
    kUpdateFirst,
    // A spawn's second part, after its first.
    kSecondPart,
    // A stop ends the composite itself once its parts are stopped.
    kOwnStop,
    kDone,
};

// One call of a sequence or spawn, part way through, kept on the loop's
// list. A sequence's update keeps the part it found and that part's time;
// a spawn's start keeps its target.
struct CompositeCall {
    CCActionInterval* self;
    Op op;
    Stage stage;
    signed char found;
    float t;
    float local;
    CCNode* target;
};

CompositeCall callOf(CCActionInterval* composite, Op op, float t, CCNode* target) {
    return CompositeCall{composite, op, Stage::kBegin, -1, t, 0, target};
}

// One call of a part that a composite call makes next. `last` when the
// composite call has nothing left to do after it.
struct PartCall {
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

// What one call of a sequence or spawn does, stage by stage, as the
// direct road's code in CCSequence and CCSpawn does it: next() gives the
// next call of a part that the composite call makes, doing the
// composite's own work between its parts' calls, and false once the call
// is over. Each part is read where it is used, as the direct road reads
// it.
class SequenceAndSpawnStages {
public:
    static bool next(CompositeCall& c, PartCall& call) {
        if (c.self->compositeKind() == CCAction::kSequenceComposite) {
            CCSequence* s = static_cast<CCSequence*>(c.self);
            return c.op == Op::kUpdate ? sequenceUpdate(s, c, call) : sequenceStop(s, c, call);
        }
        CCSpawn* spawn = static_cast<CCSpawn*>(c.self);
        switch (c.op) {
            case Op::kUpdate:
                return spawnUpdate(spawn, c, call);
            case Op::kStart:
                return spawnStart(spawn, c, call);
            case Op::kStop:
                return spawnStop(spawn, c, call);
        }
        return false;
    }

private:
    static bool make(PartCall& call, CCFiniteTimeAction* part, Op op, float t, CCNode* target, bool last = false) {
        call = PartCall{part, op, t, target, last};
        return true;
    }

    // How a sequence's update ends down the levels that hand their time on
    // (handDown below): over, with a call of the part found, or moving on
    // from the part a sequence stepped last to another.
    enum class HandedDown : unsigned char { kOver, kToPart, kMovesOn };

    // A sequence's update whose time falls in the part it stepped last hands
    // that part its time and does nothing after it; down a list chained from
    // the left, every level above the running part does so at every step.
    // Those levels are followed here one after the other, in the composite
    // call itself (it becomes the call of the sequence handed to, as the
    // loop makes a last call of a part), each checked, asking the frame's
    // budget and computing its part's time as its own update would. No level
    // is skipped: a part's time is its parents' 32-bit times divided level
    // by level, and a time worked out in one go would land some frames in
    // the neighbouring part.
    //
    // kToPart leaves the call of a part that is no sequence in call (the
    // composite call is then done); kMovesOn leaves s, c.self, c.found and
    // c.local set for the stages that take the sequence s from the part it
    // stepped last to the one found. Out of line, so that its loop keeps
    // what it reads in registers.
    __attribute__((noinline)) static HandedDown handDown(CCSequence*& s, CompositeCall& c, PartCall& call) {
        CCSequence* at = s;
        float t = c.t;
        for (;;) {
            // A sequence holds both its parts or none (see CCSequence::update).
            CCFiniteTimeAction* first = at->action(0);
            if (!first) {
                hasBothParts(at);
                return HandedDown::kOver;
            }
            if (frameBudgetSpent()) return HandedDown::kOver;
            const float split = at->m_split;
            int found;
            float local;
            if (t < split) {
                found = 0;
                local = split != 0 ? t / split : 1;
            } else {
                found = 1;
                local = split == 1 ? 1 : (t - split) / (1 - split);
            }
            if (found != at->m_last) {
                s = at;
                c.self = at;
                c.found = static_cast<signed char>(found);
                c.local = local;
                return HandedDown::kMovesOn;
            }
            CCFiniteTimeAction* part = found == 0 ? first : at->action(1);
            if (part->compositeKind() != CCAction::kSequenceComposite) {
                c.stage = Stage::kDone;
                if (part->isDone()) return HandedDown::kOver;
                make(call, part, Op::kUpdate, local, nullptr, true);
                return HandedDown::kToPart;
            }
            // A sequence's own isDone, read here (no class derives from
            // CCSequence).
            CCSequence* next = static_cast<CCSequence*>(part);
            if (next->m_elapsed >= next->m_fDuration) {
                c.stage = Stage::kDone;
                return HandedDown::kOver;
            }
            at = next;
            t = local;
        }
    }

    static bool sequenceUpdate(CCSequence* s, CompositeCall& c, PartCall& call) {
        for (;;) {
            switch (c.stage) {
                case Stage::kBegin: {
                    switch (handDown(s, c, call)) {
                        case HandedDown::kOver:
                            return false;
                        case HandedDown::kToPart:
                            return true;
                        case HandedDown::kMovesOn:
                            break;
                    }
                    if (c.found == 1) {
                        c.stage = s->m_last == -1 ? Stage::kStartSkippedFirst : Stage::kFinishFirst;
                    } else {
                        c.stage = s->m_last == 1 ? Stage::kRewindSecond : Stage::kStartFound;
                    }
                    continue;
                }
                case Stage::kStartSkippedFirst:
                    c.stage = Stage::kFinishFirst;
                    return make(call, s->action(0), Op::kStart, 0, s->getTarget());
                case Stage::kFinishFirst:
                    c.stage = Stage::kStopFirst;
                    return make(call, s->action(0), Op::kUpdate, 1.0f, nullptr);
                case Stage::kStopFirst:
                    c.stage = Stage::kStartFound;
                    return make(call, s->action(0), Op::kStop, 0, nullptr);
                case Stage::kRewindSecond:
                    c.stage = Stage::kStopSecond;
                    return make(call, s->action(1), Op::kUpdate, 0, nullptr);
                case Stage::kStopSecond:
                    c.stage = Stage::kStartFound;
                    return make(call, s->action(1), Op::kStop, 0, nullptr);
                case Stage::kStartFound:
                    if (c.found == s->m_last && s->action(c.found)->isDone()) return false;
                    c.stage = Stage::kStepFound;
                    if (c.found != s->m_last) return make(call, s->action(c.found), Op::kStart, 0, s->getTarget());
                    continue;
                case Stage::kStepFound:
                    c.stage = Stage::kRecordFound;
                    return make(call, s->action(c.found), Op::kUpdate, c.local, nullptr);
                case Stage::kRecordFound:
                    s->m_last = c.found;
                    c.stage = Stage::kDone;
                    return false;
                default:
                    return false;
            }
        }
    }

    static bool sequenceStop(CCSequence* s, CompositeCall& c, PartCall& call) {
        if (c.stage == Stage::kBegin) {
            c.stage = Stage::kOwnStop;
            if (s->m_last != -1 && s->action(s->m_last)) return make(call, s->action(s->m_last), Op::kStop, 0, nullptr);
        }
        if (c.stage == Stage::kOwnStop) {
            c.stage = Stage::kDone;
            s->CCActionInterval::stop();
        }
        return false;
    }

    static bool spawnStart(CCSpawn* spawn, CompositeCall& c, PartCall& call) {
        switch (c.stage) {
            case Stage::kBegin:
                spawn->CCActionInterval::startWithTarget(c.target);
                spawn->m_bPartsWaiting = false;
                if (!hasBothParts(spawn)) return false;
                if (frameBudgetSpent()) {
                    spawn->m_bPartsWaiting = true;
                    return false;
                }
                c.stage = Stage::kSecondPart;
                return make(call, spawn->getFirstAction(), Op::kStart, 0, c.target);
            case Stage::kSecondPart:
                c.stage = Stage::kDone;
                return make(call, spawn->getSecondAction(), Op::kStart, 0, c.target, true);
            default:
                return false;
        }
    }

    static bool spawnUpdate(CCSpawn* spawn, CompositeCall& c, PartCall& call) {
        switch (c.stage) {
            case Stage::kBegin:
                if (frameBudgetSpent()) return false;
                if (spawn->startsPartsLate()) {
                    spawn->m_bPartsWaiting = false;
                    c.stage = Stage::kStartSecond;
                    return make(call, spawn->getFirstAction(), Op::kStart, 0, spawn->getTarget());
                }
                // fall through
            case Stage::kUpdateFirst:
                c.stage = Stage::kSecondPart;
                if (spawn->getFirstAction()) return make(call, spawn->getFirstAction(), Op::kUpdate, c.t, nullptr);
                // fall through
            case Stage::kSecondPart:
                c.stage = Stage::kDone;
                if (spawn->getSecondAction())
                    return make(call, spawn->getSecondAction(), Op::kUpdate, c.t, nullptr, true);
                return false;
            case Stage::kStartSecond:
                c.stage = Stage::kUpdateFirst;
                return make(call, spawn->getSecondAction(), Op::kStart, 0, spawn->getTarget());
            default:
                return false;
        }
    }

    static bool spawnStop(CCSpawn* spawn, CompositeCall& c, PartCall& call) {
        for (;;) {
            switch (c.stage) {
                case Stage::kBegin:
                    c.stage = spawn->m_bPartsWaiting ? Stage::kOwnStop : Stage::kSecondPart;
                    spawn->m_bPartsWaiting = false;
                    if (c.stage == Stage::kSecondPart && spawn->getFirstAction())
                        return make(call, spawn->getFirstAction(), Op::kStop, 0, nullptr);
                    continue;
                case Stage::kSecondPart:
                    c.stage = Stage::kOwnStop;
                    if (spawn->getSecondAction()) return make(call, spawn->getSecondAction(), Op::kStop, 0, nullptr);
                    continue;
                case Stage::kOwnStop:
                    c.stage = Stage::kDone;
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
void perform(const PartCall& call) {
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
std::vector<CompositeCall>& callsInProgress() {
    static auto* list = new std::vector<CompositeCall>();
    return *list;
}

// The loop: the calls a composite call gives are made in turn, those of
// sequences and spawns by a composite call on the list, other parts'
// directly. A composite call whose last call goes down the loop gives its
// place to the part's, so a list running on its way down costs no room.
// A script error raised by a part leaves by unwinding: the calls this run
// added go with it.
void runByTheLoop(const CompositeCall& first) {
    // The calls on the list are all below the first one: it alone goes on
    // the record of what is being stepped (ActionSteps.h).
    ActionStepMark stepping(first.self);
    std::vector<CompositeCall>& list = callsInProgress();
    const size_t base = list.size();
    struct Unwind {
        std::vector<CompositeCall>& list;
        size_t base;
        ~Unwind() { list.resize(base); }
    } unwind{list, base};
    list.push_back(first);
    PartCall call;
    while (list.size() > base) {
        if (!SequenceAndSpawnStages::next(list.back(), call)) {
            list.pop_back();
            continue;
        }
        if (loops(call.part, call.op)) {
            const CompositeCall part = callOf(static_cast<CCActionInterval*>(call.part), call.op, call.t, call.target);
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

}  // namespace

void CompositeSteps::updateDeep(CCActionInterval* composite, float t) {
    runByTheLoop(callOf(composite, Op::kUpdate, t, nullptr));
}

void CompositeSteps::stopDeep(CCActionInterval* composite) { runByTheLoop(callOf(composite, Op::kStop, 0, nullptr)); }

void CompositeSteps::startDeep(CCActionInterval* spawn, CCNode* target) {
    runByTheLoop(callOf(spawn, Op::kStart, 0, target));
}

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
    // One composite whose parts are being copied.
    struct CopyLevel {
        CCFiniteTimeAction* from;
        CCAction* into;
        CCFiniteTimeAction* made[2];
        int next;
    };
    struct Levels {
        std::vector<CopyLevel> list;
        // Left by a script error: the copies made so far go.
        ~Levels() {
            for (size_t i = 0; i < list.size(); ++i) {
                CC_SAFE_RELEASE(list[i].made[0]);
                CC_SAFE_RELEASE(list[i].made[1]);
                if (i > 0) list[i].into->release();
            }
        }
    } levels;
    levels.list.push_back(CopyLevel{from, into, {nullptr, nullptr}, 0});
    while (!levels.list.empty()) {
        CopyLevel& top = levels.list.back();
        if (top.next == 2) {
            CopyLevel done = top;
            levels.list.pop_back();
            setPartsOf(done.into, done.made[0], done.made[1]);
            CC_SAFE_RELEASE(done.made[0]);
            CC_SAFE_RELEASE(done.made[1]);
            if (levels.list.empty()) return;
            CopyLevel& parent = levels.list.back();
            parent.made[parent.next++] = static_cast<CCFiniteTimeAction*>(done.into);
            continue;
        }
        CCFiniteTimeAction* part = partOf(top.from, top.next);
        if (loopsWhenCopied(part)) {
            CCActionInterval* copy = emptyCopyOf(part);
            levels.list.push_back(CopyLevel{part, copy, {nullptr, nullptr}, 0});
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
    // One composite whose parts are being reversed.
    struct ReverseLevel {
        CCFiniteTimeAction* from;
        CCFiniteTimeAction* made[2];  // reverses of the parts, by index
        int done;                     // parts reversed so far
    };
    // The order the parts are reversed in: a sequence's second first.
    auto indexOf = [](const ReverseLevel& level) {
        return level.from->compositeKind() == CCAction::kSequenceComposite ? 1 - level.done : level.done;
    };
    std::vector<ReverseLevel> levels;
    levels.push_back(ReverseLevel{from, {nullptr, nullptr}, 0});
    while (true) {
        ReverseLevel& top = levels.back();
        if (top.done == 2) {
            CCActionInterval* reversed =
                top.from->compositeKind() == CCAction::kSequenceComposite
                    ? static_cast<CCActionInterval*>(CCSequence::createWithTwoActions(top.made[1], top.made[0]))
                    : static_cast<CCActionInterval*>(CCSpawn::createWithTwoActions(top.made[0], top.made[1]));
            levels.pop_back();
            // A part without a reverse: refused once, where it was met.
            if (levels.empty() || !reversed) return reversed;
            ReverseLevel& parent = levels.back();
            parent.made[indexOf(parent)] = reversed;
            ++parent.done;
            continue;
        }
        const int index = indexOf(top);
        CCFiniteTimeAction* part = partOf(top.from, index);
        if (loopsWhenCopied(part)) {
            levels.push_back(ReverseLevel{part, {nullptr, nullptr}, 0});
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
