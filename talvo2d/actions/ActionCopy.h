#ifndef TALVO2D_ACTIONS_ACTIONCOPY_H
#define TALVO2D_ACTIONS_ACTIONCOPY_H

// Helpers every action family shares.
//
// The first step of every action's copyWithZone: the object a subclass's
// copy already made (carried by the zone), or a new object of the class
// itself with a zone that carries it down the chain of base copies. The
// caller deletes newZone (null when none was made) when it is done.

#include "cocoa/CCZone.h"

#include <memory>

NS_CC_BEGIN

template <class T>
T* copyTargetOf(CCZone*& zone, CCZone*& newZone)
{
    newZone = nullptr;
    if (zone && zone->m_pCopyObject) {
        return static_cast<T*>(zone->m_pCopyObject);
    }
    T* copy = new T();
    zone = newZone = new CCZone(copy);
    return copy;
}

// A new object initialised by init, autoreleased; null when init refuses.
// A refusal inside a script call leaves init by a script error: the guard
// frees the object on that way out too.
template <class T, class Init>
T* createChecked(Init init)
{
    std::unique_ptr<T> object(new T());
    if (!init(object.get())) return nullptr;
    object->autorelease();
    return object.release();
}

// A copy of an action's part, autoreleased; null when there is no part or
// its copy was refused (a sequence or spawn whose shared parts are past the
// walk's bound): the caller's init then refuses a null part as it says.
template <class T>
T* autoreleasedCopyOf(CCObject* part)
{
    CCObject* copy = part ? part->copy() : nullptr;
    return copy ? static_cast<T*>(copy->autorelease()) : nullptr;
}

NS_CC_END

#endif
