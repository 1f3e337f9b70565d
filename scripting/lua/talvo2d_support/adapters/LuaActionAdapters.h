#ifndef SCRIPTING_LUA_ADAPTERS_LUAACTIONADAPTERS_H
#define SCRIPTING_LUA_ADAPTERS_LUAACTIONADAPTERS_H

// Action factories as scripts call them. The engine refuses a missing
// inner action, a repeat count below 1, a list that holds something other
// than actions and a spline without points, but it does so after it has
// made the new object: inside a script call that refusal is a Lua error
// that unwinds past the factory, and the half-made object would be lost.
// These checks come first, with the engine's own refusal texts, and the
// engine is called only with what it accepts.

#include "lua.hpp"
#include "tolua++.h"

#include "LuaRefusal.h"

#include "actions/CCAction.h"
#include "actions/CCActionCatmullRom.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCArray.h"
#include "sprite_nodes/CCAnimation.h"
#include "platform/CCFileUtils.h"
#include "support/InputCheck.h"

#include <string>

namespace talvo_lua_actions {

using namespace talvo2d;

// Raised as the engine's refusals are raised inside a script call.
inline void refuse(lua_State* L, const char* message)
{
    talvo_lua::raiseRefusal(L, message);  // door: an action's parts refused, raised on the script's call
}

inline void require(lua_State* L, const void* part, const char* message)
{
    if (!part) refuse(L, message);
}

inline CCSpeed* speedCreate(CCActionInterval* action, float speed, lua_State* L)
{
    require(L, action, "CCSpeed: the inner action must not be null");
    return CCSpeed::create(action, speed);
}

inline CCFollow* followCreate(CCNode* node, lua_State* L)
{
    require(L, node, "CCFollow: the followed node must not be null");
    return CCFollow::create(node);
}

inline CCFollow* followCreate(CCNode* node, const CCRect& rect, lua_State* L)
{
    require(L, node, "CCFollow: the followed node must not be null");
    return CCFollow::create(node, rect);
}

// The parts of a sequence or spawn: every element must be a finite-time
// action; the engine would take anything else as a missing part.
inline void checkParts(lua_State* L, CCArray* actions, const char* owner)
{
    if (!actions) {
        talvo_lua::raiseRefusalFormat(L, "%s: no array of actions given", owner);  // door: an action's parts refused, raised on the script's call
    }
    for (unsigned int i = 0; i < actions->count(); ++i) {
        if (!dynamic_cast<CCFiniteTimeAction*>(actions->objectAtIndex(i))) {
            talvo_lua::raiseRefusalFormat(L, "%s: item %d of the array is not an action", owner,
                                          static_cast<int>(i + 1));  // door: an action's parts refused, raised on the script's call
        }
    }
}

// A sequence or a spawn (T) from a list or from two parts.
template <class T>
T* composite(lua_State* L, CCArray* actions, const char* owner)
{
    checkParts(L, actions, owner);
    return T::create(actions);
}

template <class T>
T* composite(lua_State* L, CCFiniteTimeAction* one, CCFiniteTimeAction* two, const char* nullPart)
{
    require(L, one && two ? one : nullptr, nullPart);
    return T::createWithTwoActions(one, two);
}

// An action that must end (a part of a sequence or a spawn, the action a
// CCRepeat counts) given one that never ends: a CCRepeatForever, or one
// that runs it as its own time (an ease, a speed, a repeat, a reverse, a
// targeted action of it). The words name it, "" for an action that ends.
// A sequence's or spawn's own parts are said where that one is made. The
// walk is as deep as the engine lets actions nest.
inline std::string endlessWords(CCAction* action)
{
    std::string words;
    for (int depth = 0; action && depth < 64; ++depth) {
        if (dynamic_cast<CCRepeatForever*>(action)) return words + "a CCRepeatForever";
        CCAction* inner = nullptr;
        const char* kind = nullptr;
        if (auto* ease = dynamic_cast<CCActionEase*>(action)) {
            inner = ease->getInnerAction();
            kind = "an ease";
        } else if (auto* speed = dynamic_cast<CCSpeed*>(action)) {
            inner = speed->getInnerAction();
            kind = "a CCSpeed";
        } else if (auto* repeat = dynamic_cast<CCRepeat*>(action)) {
            inner = repeat->getInnerAction();
            kind = "a CCRepeat";
        } else if (auto* reverse = dynamic_cast<CCReverseTime*>(action)) {
            inner = reverse->getInnerAction();
            kind = "a CCReverseTime";
        } else if (auto* targeted = dynamic_cast<CCTargetedAction*>(action)) {
            inner = targeted->getInnerAction();
            kind = "a CCTargetedAction";
        }
        if (!inner) return "";
        words += std::string(kind) + " of ";
        action = inner;
    }
    return "";
}

// A sequence waits for each part to end before the next; a part that
// never ends has no duration to wait for: it is never stepped, and what
// follows it runs at once. A spawn ends with its longest part: one that
// never ends is not run either. Said at the line that made them.
[[gnu::cold, gnu::noinline]] inline void warnEndlessPart(const char* owner, const std::string& words, unsigned int at)
{
    if (std::string(owner) == "CCSequence")
        warnAuthorFormat("CCSequence: its action %u is %s, which never ends: a sequence runs no such action (it is "
                         "not run, and the actions after it run at once); run it with runAction, or repeat a count "
                         "of times with CCRepeat",
                         at, words.c_str());
    else if (std::string(owner) == "CCSpawn")
        warnAuthorFormat("CCSpawn: its action %u is %s, which never ends: a spawn runs no such action (it is not "
                         "run); run it with runAction beside the spawn, or repeat a count of times with CCRepeat",
                         at, words.c_str());
    else
        warnAuthorFormat("CCRepeat: the action it repeats is %s, which never ends: a repeat runs no such action "
                         "(it is not run); run it with runAction, or repeat an action that ends",
                         words.c_str());
}

inline void warnEndless(const char* owner, CCObject* part, unsigned int at)
{
    const std::string words = endlessWords(dynamic_cast<CCAction*>(part));
    if (__builtin_expect(!words.empty(), 0)) warnEndlessPart(owner, words, at);
}

inline CCSequence* sequenceCreate(CCArray* actions, lua_State* L)
{
    CCSequence* made = composite<CCSequence>(L, actions, "CCSequence");
    for (unsigned int i = 0; i < actions->count(); ++i) warnEndless("CCSequence", actions->objectAtIndex(i), i + 1);
    return made;
}

inline CCSequence* sequenceCreateWithTwoActions(CCFiniteTimeAction* one, CCFiniteTimeAction* two, lua_State* L)
{
    CCSequence* made = composite<CCSequence>(L, one, two, "CCSequence: an action of the sequence is null");
    warnEndless("CCSequence", one, 1);
    warnEndless("CCSequence", two, 2);
    return made;
}

inline CCSpawn* spawnCreate(CCArray* actions, lua_State* L)
{
    CCSpawn* made = composite<CCSpawn>(L, actions, "CCSpawn");
    for (unsigned int i = 0; i < actions->count(); ++i) warnEndless("CCSpawn", actions->objectAtIndex(i), i + 1);
    return made;
}

inline CCSpawn* spawnCreateWithTwoActions(CCFiniteTimeAction* one, CCFiniteTimeAction* two, lua_State* L)
{
    CCSpawn* made = composite<CCSpawn>(L, one, two, "CCSpawn: an action of the spawn is null");
    warnEndless("CCSpawn", one, 1);
    warnEndless("CCSpawn", two, 2);
    return made;
}

inline CCRepeat* repeatCreate(CCFiniteTimeAction* action, unsigned int times, lua_State* L)
{
    require(L, action, "CCRepeat: the repeated action is null");
    if (times < 1) {
        // The count as the script wrote it (argument 3, after the class
        // and the action): a count below 0 reached this as 0.
        const double written = lua_isnumber(L, 3) ? lua_tonumber(L, 3) : double(times);
        talvo_lua::raiseRefusalFormat(L, "CCRepeat: a repeat count of %g is below 1%s", written,
                                      written < 0 ? " (CCRepeatForever repeats without end)" : "");  // door: an action's parts refused, raised on the script's call
    }
    warnEndless("CCRepeat", action, 1);
    return CCRepeat::create(action, times);
}

inline CCRepeatForever* repeatForeverCreate(CCActionInterval* action, lua_State* L)
{
    require(L, action, "CCRepeatForever: the repeated action is null");
    return CCRepeatForever::create(action);
}

inline CCReverseTime* reverseTimeCreate(CCFiniteTimeAction* action, lua_State* L)
{
    require(L, action, "CCReverseTime: the action is null");
    return CCReverseTime::create(action);
}

inline CCAnimate* animateCreate(CCAnimation* animation, lua_State* L)
{
    require(L, animation, "Animate: argument Animation must be non-NULL");
    if (!animation->getFrames() || animation->getFrames()->count() == 0)
        warnAuthor("CCAnimate: the animation has no frames (none was added to it): it shows nothing, however long "
                   "it runs");
    return CCAnimate::create(animation);
}

// An animation's frame from a picture that is missing adds no frame: the
// package does not play as meant, as a sprite frame of a missing picture
// does not, said at the script's line in the same words.
inline void addSpriteFrameWithFileName(CCAnimation* self, const char* fileName)
{
    if (fileName) {
        CCFileUtils* files = CCFileUtils::sharedFileUtils();
        const std::string path = files->fullPathForKey(fileName);
        if (path.empty() || path[0] != '/' || !files->isFileExist(path))
            reportAuthorProblem(std::string("its picture ") + fileName +
                                " is missing (an animation's frame is made from it: the frame is not added)");
    }
    self->addSpriteFrameWithFileName(fileName);
}

inline CCTargetedAction* targetedActionCreate(CCNode* target, CCFiniteTimeAction* action, lua_State* L)
{
    require(L, action, "CCTargetedAction: the action is null");
    return CCTargetedAction::create(target, action);
}

// A spline needs at least one control point.
inline void checkPoints(lua_State* L, CCPointArray* points)
{
    if (!points || points->count() == 0) refuse(L, "Invalid configuration. It must at least have one control point");
}

inline CCCardinalSplineTo* cardinalSplineToCreate(float duration, CCPointArray* points, float tension, lua_State* L)
{
    checkPoints(L, points);
    return CCCardinalSplineTo::create(duration, points, tension);
}

inline CCCardinalSplineBy* cardinalSplineByCreate(float duration, CCPointArray* points, float tension, lua_State* L)
{
    checkPoints(L, points);
    return CCCardinalSplineBy::create(duration, points, tension);
}

inline CCCatmullRomTo* catmullRomToCreate(float duration, CCPointArray* points, lua_State* L)
{
    checkPoints(L, points);
    return CCCatmullRomTo::create(duration, points);
}

inline CCCatmullRomBy* catmullRomByCreate(float duration, CCPointArray* points, lua_State* L)
{
    checkPoints(L, points);
    return CCCatmullRomBy::create(duration, points);
}

// The eases: one factory per class and form, each refusing a missing
// inner action; the rate eases also refuse a rate of 0 (an infinite
// exponent), as the engine does.
inline void checkInner(lua_State* L, CCActionInterval* action)
{
    require(L, action, "CCActionEase: the inner action is null");
}

inline void checkRate(lua_State* L, float rate)
{
    if (rate == 0) refuse(L, "CCEaseRateAction: a rate of 0 is refused");
}

#define TALVO_EASE_CREATE(E)                                  \
    inline E* E##Create(CCActionInterval* action, lua_State* L) \
    {                                                         \
        checkInner(L, action);                                \
        return E::create(action);                             \
    }

#define TALVO_EASE_RATE_CREATE(E)                                         \
    inline E* E##Create(CCActionInterval* action, float rate, lua_State* L) \
    {                                                                     \
        checkInner(L, action);                                            \
        checkRate(L, rate);                                               \
        return E::create(action, rate);                                   \
    }

#define TALVO_EASE_PERIOD_CREATE(E)                                         \
    TALVO_EASE_CREATE(E)                                                    \
    inline E* E##Create(CCActionInterval* action, float period, lua_State* L) \
    {                                                                       \
        checkInner(L, action);                                              \
        return E::create(action, period);                                   \
    }

TALVO_EASE_CREATE(CCActionEase)
TALVO_EASE_RATE_CREATE(CCEaseRateAction)
TALVO_EASE_RATE_CREATE(CCEaseIn)
TALVO_EASE_RATE_CREATE(CCEaseOut)
TALVO_EASE_RATE_CREATE(CCEaseInOut)
TALVO_EASE_CREATE(CCEaseExponentialIn)
TALVO_EASE_CREATE(CCEaseExponentialOut)
TALVO_EASE_CREATE(CCEaseExponentialInOut)
TALVO_EASE_CREATE(CCEaseSineIn)
TALVO_EASE_CREATE(CCEaseSineOut)
TALVO_EASE_CREATE(CCEaseSineInOut)
TALVO_EASE_PERIOD_CREATE(CCEaseElastic)
TALVO_EASE_PERIOD_CREATE(CCEaseElasticIn)
TALVO_EASE_PERIOD_CREATE(CCEaseElasticOut)
TALVO_EASE_PERIOD_CREATE(CCEaseElasticInOut)
TALVO_EASE_CREATE(CCEaseBounce)
TALVO_EASE_CREATE(CCEaseBounceIn)
TALVO_EASE_CREATE(CCEaseBounceOut)
TALVO_EASE_CREATE(CCEaseBounceInOut)
TALVO_EASE_CREATE(CCEaseBackIn)
TALVO_EASE_CREATE(CCEaseBackOut)
TALVO_EASE_CREATE(CCEaseBackInOut)

#undef TALVO_EASE_CREATE
#undef TALVO_EASE_RATE_CREATE
#undef TALVO_EASE_PERIOD_CREATE

}  // namespace talvo_lua_actions

#endif
