#include "cocoa/CCContainerWalk.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "support/InputCheck.h"

#include <vector>

NS_CC_BEGIN

namespace {

thread_local int s_copyDepth = 0;

enum class Walk { Ends, Circle, TooDeep };

Walk walk(const CCObject* node, std::vector<const CCObject*>& path)
{
    const CCArray* array = dynamic_cast<const CCArray*>(node);
    const CCDictionary* dict = array ? nullptr : dynamic_cast<const CCDictionary*>(node);
    if (!array && !dict) return Walk::Ends;
    for (const CCObject* open : path) {
        if (open == node) return Walk::Circle;
    }
    if (path.size() >= kCCContainerDepthLimit) return Walk::TooDeep;
    path.push_back(node);
    Walk result = Walk::Ends;
    if (array) {
        CCArray* a = const_cast<CCArray*>(array);
        CCObject* element = nullptr;
        CCARRAY_FOREACH(a, element) {
            result = walk(element, path);
            if (result != Walk::Ends) break;
        }
    } else {
        CCDictionary* d = const_cast<CCDictionary*>(dict);
        CCDictElement* element = nullptr;
        CCDICT_FOREACH(d, element) {
            result = walk(element->getObject(), path);
            if (result != Walk::Ends) break;
        }
    }
    path.pop_back();
    return result;
}

}  // namespace

bool CCContainerWalkEnds(const CCObject* root, const char* operation)
{
    if (s_copyDepth > 0 || !root) return true;
    std::vector<const CCObject*> path;
    switch (walk(root, path)) {
    case Walk::Ends:
        return true;
    case Walk::Circle:
        refuseInputFormat("%s: the container contains itself; refused", operation);
        return false;
    case Walk::TooDeep:
        refuseInputFormat("%s: containers nested deeper than %d; refused", operation, kCCContainerDepthLimit);
        return false;
    }
    return false;
}

CCContainerCopyScope::CCContainerCopyScope() { ++s_copyDepth; }
CCContainerCopyScope::~CCContainerCopyScope() { --s_copyDepth; }

NS_CC_END
