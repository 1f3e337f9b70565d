#ifndef TALVO2D_PLATFORM_CCTHREAD_H
#define TALVO2D_PLATFORM_CCTHREAD_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Gives a worker thread an autorelease pool of the platform's own kind,
// for the platform objects the thread makes; it is drained when this
// object goes. Engine objects are never autoreleased off the main thread.
class CC_DLL CCThread {
public:
    CCThread() : m_pAutoreasePool(nullptr) {}
    ~CCThread();

    void createAutoreleasePool();

private:
    // The platform keeps one pool per thread; this marks that the thread
    // asked for it and must drain it.
    void* m_pAutoreasePool;
};

NS_CC_END

#endif
