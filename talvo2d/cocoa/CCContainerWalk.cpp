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

thread_local int s_copyDepth = 0;

enum class Walk { Ends, Circle, TooDeep, TooLong, OutOfTime };

// What the look knows of a container: whether its walk is still open
// (on the path from the root) and, once closed, how many elements a walk
// along every path below it visits (saturated past the bound).
struct Seen {
    bool open = true;
    unsigned long long visits = 0;
};

// The containers an element of a container stands for, in order.
void partsOf(const CCObject* node, std::vector<const CCObject*>& out)
{
    out.clear();
    if (const CCArray* array = dynamic_cast<const CCArray*>(node)) {
        CCArray* a = const_cast<CCArray*>(array);
        CCObject* element = nullptr;
        CCARRAY_FOREACH(a, element) out.push_back(element);
    } else if (const CCDictionary* dict = dynamic_cast<const CCDictionary*>(node)) {
        CCDictionary* d = const_cast<CCDictionary*>(dict);
        CCDictElement* element = nullptr;
        CCDICT_FOREACH(d, element) out.push_back(element->getObject());
    }
}

bool isContainer(const CCObject* node)
{
    return dynamic_cast<const CCArray*>(node) || dynamic_cast<const CCDictionary*>(node);
}

// Depth first, on a stack of its own: each container is opened once,
// its visit count is the sum of its elements' (each element one visit,
// a container element its whole count), and a container met again while
// it is open closes a circle.
Walk look(const CCObject* root)
{
    struct Frame {
        const CCObject* node;
        std::vector<const CCObject*> parts;
        size_t next = 0;
        unsigned long long visits = 1;
    };
    const unsigned long long bound = kCCContainerVisitLimit;
    std::unordered_map<const CCObject*, Seen> seen;
    std::vector<Frame> path;
    path.push_back(Frame{root, {}, 0, 1});
    partsOf(root, path.back().parts);
    seen[root] = Seen{};
    size_t opened = 1;
    while (!path.empty()) {
        Frame& top = path.back();
        if (top.next == top.parts.size()) {
            Seen& done = seen[top.node];
            done.open = false;
            done.visits = top.visits;
            const unsigned long long visits = top.visits;
            path.pop_back();
            if (!path.empty()) {
                path.back().visits += visits;
                if (path.back().visits > bound) return Walk::TooLong;
            }
            continue;
        }
        const CCObject* part = top.parts[top.next++];
        if (!part || !isContainer(part)) {
            if (++top.visits > bound) return Walk::TooLong;
            continue;
        }
        auto known = seen.find(part);
        if (known != seen.end()) {
            if (known->second.open) return Walk::Circle;
            top.visits += known->second.visits;
            if (top.visits > bound) return Walk::TooLong;
            continue;
        }
        if (path.size() >= kNestingDepthLimit) return Walk::TooDeep;
        if (++opened % 4096 == 0 && platform::callDeadlinePassed()) return Walk::OutOfTime;
        seen[part] = Seen{};
        path.push_back(Frame{part, {}, 0, 1});
        partsOf(part, path.back().parts);
    }
    return Walk::Ends;
}

}  // namespace

bool CCContainerWalkEnds(const CCObject* root, const char* operation)
{
    if (s_copyDepth > 0 || !root || !isContainer(root)) return true;
    switch (look(root)) {
    case Walk::Ends:
        return true;
    case Walk::Circle:
        refuseInputFormat("%s: the container contains itself; refused", operation);
        return false;
    case Walk::TooDeep:
        refuseInputFormat("%s: containers nested deeper than the nesting limit of %d levels; refused", operation,
                          kNestingDepthLimit);
        return false;
    case Walk::TooLong:
        refuseInputFormat("%s: the containers hold shared parts that would be walked more than %d times; refused",
                          operation, kCCContainerVisitLimit);
        return false;
    case Walk::OutOfTime:
        refuseInputFormat("%s: the call ran out of time looking through the containers; refused", operation);
        return false;
    }
    return false;
}

CCContainerCopyScope::CCContainerCopyScope() { ++s_copyDepth; }
CCContainerCopyScope::~CCContainerCopyScope() { --s_copyDepth; }

NS_CC_END
