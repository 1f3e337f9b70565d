#ifndef TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_TRANSITIONCREATE_H
#define TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_TRANSITIONCREATE_H

#include "platform/CCPlatformMacros.h"

#include <memory>
#include <utility>

NS_CC_BEGIN

// The transitions' two-phase create: a transition whose initialisation
// fails is deleted and the caller gets null, also for the forms that take
// an orientation, a colour or a direction. A refusal raised as a script
// error unwinds through here without leaking the new object.
template <class T, class... Args>
T* createTransition(Args&&... args)
{
    std::unique_ptr<T> p(new T());
    if (!p->initWithDuration(std::forward<Args>(args)...)) return nullptr;
    p->autorelease();
    return p.release();
}

NS_CC_END

#endif
