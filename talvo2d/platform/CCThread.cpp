/*
 * Drains the autorelease pool at destruction, only if createAutoreleasePool set the marker.
 */
#include "platform/CCThread.h"

#include "Foundation/NSObject.h"

NS_CC_BEGIN

CCThread::~CCThread() {
    if (m_pAutoreasePool) NSAutoreleasePool::drain();
}

void CCThread::createAutoreleasePool() { m_pAutoreasePool = this; }

NS_CC_END
