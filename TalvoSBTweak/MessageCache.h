#ifndef TALVOSBTWEAK_MESSAGECACHE_H
#define TALVOSBTWEAK_MESSAGECACHE_H

// Messages the library sends on every touch, resolved once and kept until
// the runtime changes. A send by name asks the runtime under its lock for
// the receiver's class (by the class name) and then for the selector's
// entry (by the selector's text) on every call; a forwarded touch made ten
// of those. Each cache here holds one answer for the receiver class it was
// made for, keyed by the address of the receiver's class name, and is
// asked again when that key or the runtime's generation has moved on (an
// added method, a replaced implementation, a new class or variable).
// Refusals are not kept: each one is asked (and logged) again, as before.

#include "ObjCRuntime/ObjCRuntime.h"

namespace TalvoSBTweak {

// The implementation of one selector for the last receiver class seen.
struct SendCache {
    const char* receiverClass = nullptr;
    unsigned long generation = 0;
    IMP imp = nullptr;
};

// The receiver's key: its class name's address and the runtime's
// generation, read once for all the messages sent to it in a row.
struct Receiver {
    id self;
    const char* receiverClass;
    unsigned long generation;
    explicit Receiver(id object)
        : self(object), receiverClass(object ? object->className() : nullptr), generation(objc::generation()) {}
};

// objc_msgSend<R>(to.self, name, args...) with its lookup kept in cache.
template <class R = void, class... A>
R cachedSend(SendCache& cache, const Receiver& to, SEL name, A... args) {
    if (!to.self) return R();
    if (cache.receiverClass != to.receiverClass || cache.generation != to.generation || !cache.imp) {
        IMP imp = objc::lookUp(object_getClass(to.self), name, objc::signature<id, R, objc::PassedT<A>...>());
        if (!imp) return R();
        cache = SendCache{to.receiverClass, to.generation, imp};
    }
    return reinterpret_cast<R (*)(id, SEL, objc::PassedT<A>...)>(cache.imp)(
        to.self, name, static_cast<objc::PassedT<A>>(args)...);
}

template <class R = void, class... A>
R cachedSend(SendCache& cache, id self, SEL name, A... args) {
    return cachedSend<R>(cache, Receiver(self), name, args...);
}

// A class method of one named class: the class and its implementation.
struct ClassSendCache {
    const char* className;
    Class cls = nullptr;
    unsigned long generation = 0;
    IMP imp = nullptr;
    explicit ClassSendCache(const char* name) : className(name) {}
};

// objc_msgSendClass<R>(objc_getClass(className), name, args...).
template <class R = void, class... A>
R cachedClassSend(ClassSendCache& cache, SEL name, A... args) {
    const unsigned long generation = objc::generation();
    if (cache.generation != generation || !cache.imp) {
        Class cls = objc_getClass(cache.className);
        if (!cls) return R();
        IMP imp = objc::lookUp(objc_getMetaClass(class_getName(cls)), name,
                               objc::signature<Class, R, objc::PassedT<A>...>());
        if (!imp) return R();
        cache.cls = cls;
        cache.generation = generation;
        cache.imp = imp;
    }
    return reinterpret_cast<R (*)(Class, SEL, objc::PassedT<A>...)>(cache.imp)(
        cache.cls, name, static_cast<objc::PassedT<A>>(args)...);
}

// The class of the last object seen, and one of its object variables.
struct IvarCache {
    const char* name;
    const char* receiverClass = nullptr;
    unsigned long generation = 0;
    Class cls = nullptr;
    Ivar ivar = nullptr;
    explicit IvarCache(const char* ivarName) : name(ivarName) {}
};

// Refreshes the cache for the receiver (not nil); false when its class
// is not registered.
inline bool refresh(IvarCache& cache, const Receiver& of) {
    if (cache.receiverClass == of.receiverClass && cache.generation == of.generation && cache.cls) return true;
    Class cls = object_getClass(of.self);
    if (!cls) return false;
    cache.receiverClass = of.receiverClass;
    cache.generation = of.generation;
    cache.cls = cls;
    cache.ivar = cache.name ? class_getInstanceVariable(cls, cache.name) : nullptr;
    return true;
}

// object_getIvarObject(of.self, name).
inline id cachedIvarObject(IvarCache& cache, const Receiver& of) {
    if (!of.self || !refresh(cache, of) || !cache.ivar) return nullptr;
    return object_getIvar(of.self, cache.ivar);
}

// object_getClass(of.self), through the same kind of cache.
inline Class cachedClassOf(IvarCache& cache, const Receiver& of) {
    return of.self && refresh(cache, of) ? cache.cls : nullptr;
}

}  // namespace TalvoSBTweak

#endif
