#ifndef SDK_FOUNDATION_NSOBJECT_H
#define SDK_FOUNDATION_NSOBJECT_H

#include <atomic>
#include <string>

// Root of the stand-in classes that the platform shares by reference.
// A new object has a retain count of 1 (it is owned by whoever made it);
// release() deletes it when the count reaches zero. autorelease() hands
// that ownership to the calling thread's autorelease pool, which the run
// loop drains after each pass (and the thread drains when it ends).
class NSObject {
public:
    NSObject();
    virtual ~NSObject();
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    NSObject* retain();
    void release();
    NSObject* autorelease();
    unsigned retainCount() const;

    virtual std::string description() const;
    virtual const char* className() const { return "NSObject"; }

private:
    std::atomic<unsigned> m_uRetainCount;
};

// Releases every object autoreleased on the calling thread so far.
class NSAutoreleasePool {
public:
    static void drain();
    // Objects waiting in the calling thread's pool.
    static size_t pendingCount();
};

// Retain count helpers that tolerate null, as messages to nil do.
template <class T>
T* sdkRetain(T* o) {
    if (o) o->retain();
    return o;
}
template <class T>
void sdkRelease(T* o) {
    if (o) o->release();
}

#endif
