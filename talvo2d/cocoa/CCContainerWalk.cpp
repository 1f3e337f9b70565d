/*
 * Decides, before a walk over nested arrays and dictionaries starts, whether that walk ends in
 * bounded work. CCLookBelow explores the object graph depth first on vectors, so deep nesting does
 * not use up the call stack, and totals the visits the real walk would make. CCContainerWalkEnds
 * supplies containerParts as the way to list elements and turns each unfavourable result into a
 * refusal line. A per-thread depth, raised by CCContainerCopyScope, lets nested copies skip the
 * look.
 */
#include "cocoa/CCContainerWalk.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "platform/PlatformServices.h"
#include "support/InputCheck.h"
#include "support/NestingLimit.h"

#include <unordered_map>
#include <vector>

NS_CC_BEGIN

namespace {

// Copy scopes open on this thread. It is a count, not a flag, so the end of an inner scope leaves
// the outer one in force.
thread_local int s_copyDepth = 0;

// The elements of a container, in order; other objects are leaves.
bool containerParts(const CCObject* node, std::vector<const CCObject*>& out)
{
    out.clear();
    if (const CCArray* array = dynamic_cast<const CCArray*>(node)) {
        CCArray* a = const_cast<CCArray*>(array);
        CCObject* element = nullptr;
        CCARRAY_FOREACH(a, element) out.push_back(element);
        return true;
    }
    if (const CCDictionary* dict = dynamic_cast<const CCDictionary*>(node)) {
        CCDictionary* d = const_cast<CCDictionary*>(dict);
        CCDictElement* element = nullptr;
        CCDICT_FOREACH(d, element) out.push_back(element->getObject());
        return true;
    }
    return false;
}

bool isContainer(const CCObject* node)
{
    return dynamic_cast<const CCArray*>(node) || dynamic_cast<const CCDictionary*>(node);
}

}  // namespace

CCLookResult CCLookBelow(const CCObject* root, const CCLook& look)
{
    const unsigned long long bound = kCCContainerVisitLimit;
    // Totals can double at every level, so sums stop at this ceiling. Two values of at most 2^62
    // add up to at most 2^63, which still fits.
    const unsigned long long saturated = 1ULL << 62;
    auto add = [saturated](unsigned long long a, unsigned long long b) { return a + b < saturated ? a + b : saturated; };
    // An object on the path from the root, with its parts (a range of the
    // parts list below) and the visits counted at and below it so far.
    struct Frame {
        const CCObject* object;
        size_t begin;
        size_t next;
        size_t end;
        unsigned long long visits;
    };
    std::vector<Frame> path;
    std::vector<const CCObject*> parts;
    std::vector<const CCObject*> found;
    // The visits at and below each object opened; 0 while it is open.
    std::unordered_map<const CCObject*, unsigned long long> seen;
    unsigned long long again = 0;
    unsigned long long opened = 0;
    // The parts list works as a stack: with 3 entries in it and 2 found, the new frame's range is
    // 3 to 5. The count starts at 1 for the object's own visit.
    auto open = [&](const CCObject* object) {
        seen[object] = 0;
        ++opened;
        path.push_back(Frame{object, parts.size(), parts.size(), parts.size() + found.size(), 1});
        parts.insert(parts.end(), found.begin(), found.end());
    };
    if (!root) return CCLookResult::kEnds;
    if (root == look.wanted) return CCLookResult::kFound;
    if (!look.partsOf(root, found)) return CCLookResult::kEnds;
    open(root);
    while (!path.empty()) {
        // open() may reallocate path, so this reference must not be used after it; that is why
        // open() comes last in the loop.
        Frame& top = path.back();
        if (top.next == top.end) {
            const unsigned long long visits = top.visits;
            // A finished total is at least 1, so it cannot be mistaken for the 0 of an object
            // still open.
            seen[top.object] = visits;
            parts.resize(top.begin);
            path.pop_back();
            if (!path.empty()) path.back().visits = add(path.back().visits, visits);
            continue;
        }
        const CCObject* part = parts[top.next++];
        if (!part) continue;
        if (part == look.wanted) return CCLookResult::kFound;
        auto known = seen.find(part);
        if (known != seen.end()) {
            if (known->second == 0) return CCLookResult::kCircle;
            // Walked again: every visit below it, again.
            top.visits = add(top.visits, known->second);
            // If A holds B twice and B holds two leaves, B totals 3. A then reaches 1 + 3 + 3 = 7,
            // of which 3 are repeats.
            again = add(again, known->second);
            if (look.countsVisitsAgain && again > bound) return CCLookResult::kTooLong;
            continue;
        }
        if (!look.partsOf(part, found)) {
            top.visits = add(top.visits, 1);
            continue;
        }
        // The path includes the root: with a limit of 3, the root and two nested containers may be
        // open, and a further one is refused.
        if (look.depthLimit && path.size() >= look.depthLimit) return CCLookResult::kTooDeep;
        if (look.openedLimit && opened >= look.openedLimit) return CCLookResult::kTooLong;
        if ((opened + 1) % 4096 == 0 && platform::callDeadlinePassed()) return CCLookResult::kOutOfTime;
        open(part);
    }
    return CCLookResult::kEnds;
}

bool CCContainerWalkEnds(const CCObject* root, const char* operation)
{
    if (s_copyDepth > 0 || !root || !isContainer(root)) return true;
    CCLook look;
    look.partsOf = containerParts;
    look.depthLimit = kNestingDepthLimit;
    switch (CCLookBelow(root, look)) {
    case CCLookResult::kEnds:
    case CCLookResult::kFound:
        return true;
    case CCLookResult::kCircle:
        refuseInputFormat("%s: the container contains itself; refused", operation);
        return false;
    case CCLookResult::kTooDeep:
        refuseInputFormat("%s: containers nested deeper than the nesting limit of %d levels; refused", operation,
                          kNestingDepthLimit);
        return false;
    case CCLookResult::kTooLong:
        refuseInputFormat("%s: the containers hold shared parts that would be walked more than %d times; refused",
                          operation, kCCContainerVisitLimit);
        return false;
    case CCLookResult::kOutOfTime:
        refuseInputFormat("%s: the package %s looking through the containers; refused", operation,
                          platform::budgetCutWords().c_str());
        return false;
    }
    return false;
}

CCContainerCopyScope::CCContainerCopyScope() { ++s_copyDepth; }
CCContainerCopyScope::~CCContainerCopyScope() { --s_copyDepth; }

NS_CC_END
