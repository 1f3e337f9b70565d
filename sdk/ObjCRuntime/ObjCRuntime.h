#ifndef SDK_OBJCRUNTIME_OBJCRUNTIME_H
#define SDK_OBJCRUNTIME_OBJCRUNTIME_H

// The platform's object runtime in small, for code that reaches classes
// it does not link: the hook libraries and the home screen's classes they
// patch. Classes are registered by name with a superclass chain; each
// holds method entries (selector text -> implementation and a signature
// tag), class-side entries on its metaclass, and named instance variables
// read through typed getters.
//
// A message goes out as objc_msgSend<R>(receiver, "selector:", args...).
// The call's signature tag, made from R and the argument types, must equal
// the entry's; otherwise the message is refused with a log line and
// answers R(), as a message to nil does. Objects are NSObjects; an
// object's class is the registered class named by its className().
// Entries are looked up and swapped under one lock, never held while an
// implementation runs.

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

#include <atomic>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>

typedef NSObject* id;
struct objc_class;
typedef objc_class* Class;
typedef const char* SEL;
// Stored untyped; cast to the entry's real function type before a call.
typedef void (*IMP)(void);
struct objc_method;
typedef objc_method* Method;
struct objc_ivar;
typedef objc_ivar* Ivar;

// Reads an instance variable of an object of the declaring class.
typedef id (*ObjCObjectIvarGetter)(id self);
typedef long long (*ObjCIntegerIvarGetter)(id self);

// Classes. A class is made with objc_allocateClassPair and becomes known
// by name once objc_registerClassPair has run; neither ever goes away.
Class objc_getClass(const char* name);
Class objc_getMetaClass(const char* name);
// Null when the name is taken or the superclass is not registered.
Class objc_allocateClassPair(Class superclass, const char* name, size_t extraBytes);
void objc_registerClassPair(Class cls);
const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
bool class_isMetaClass(Class cls);
// The registered class named by the object's className(); null for nil
// and for objects of classes nobody registered.
Class object_getClass(id obj);
// Exact class test (a subclass does not count) and kind test.
bool object_isMemberOfClass(id obj, Class cls);
bool object_isKindOfClass(id obj, Class cls);

// Methods. class_addMethod leaves an entry the class itself already has
// in place (and answers false); one inherited from a superclass is
// overridden. Lookups walk the superclass chain.
bool class_addMethod(Class cls, SEL name, IMP imp, const char* types);
Method class_getInstanceMethod(Class cls, SEL name);
Method class_getClassMethod(Class cls, SEL name);
bool class_respondsToSelector(Class cls, SEL name);
IMP method_getImplementation(Method m);
const char* method_getTypeEncoding(Method m);
// Answers the entry's previous implementation.
IMP method_setImplementation(Method m, IMP imp);

// Instance variables, declared by name with a type ("@" an object, "i",
// "B", "q" integers) and a getter. The typed getters answer null (false)
// when the object is nil, its class declares no variable of that name, or
// the variable is of another type; nothing is read at a raw offset.
bool class_addIvar(Class cls, const char* name, ObjCObjectIvarGetter getter);
bool class_addIntegerIvar(Class cls, const char* name, const char* type, ObjCIntegerIvarGetter getter);
Ivar class_getInstanceVariable(Class cls, const char* name);
const char* ivar_getName(Ivar ivar);
const char* ivar_getTypeEncoding(Ivar ivar);
id object_getIvarObject(id obj, const char* name);
bool object_getIvarInteger(id obj, const char* name, long long* value);
// Reads an object variable through the handle class_getInstanceVariable
// gave for the object's class; null for nil, no handle, or a variable of
// another type.
id object_getIvar(id obj, Ivar ivar);

namespace objc {

// The signature tag of one C++ type. Objects are "@"; types without a
// platform form get a tag of their own so that they never match another.
template <class T, class Enable = void>
struct TypeCode {
    static const char* get() { return "?"; }
};
template <> struct TypeCode<void> { static const char* get() { return "v"; } };
template <> struct TypeCode<id> { static const char* get() { return "@"; } };
template <> struct TypeCode<Class> { static const char* get() { return "#"; } };
template <> struct TypeCode<bool> { static const char* get() { return "B"; } };
template <> struct TypeCode<int> { static const char* get() { return "i"; } };
template <> struct TypeCode<unsigned> { static const char* get() { return "I"; } };
template <> struct TypeCode<long long> { static const char* get() { return "q"; } };
template <> struct TypeCode<long> { static const char* get() { return "q"; } };
template <> struct TypeCode<float> { static const char* get() { return "f"; } };
template <> struct TypeCode<double> { static const char* get() { return "d"; } };
template <> struct TypeCode<const char*> { static const char* get() { return "*"; } };
template <> struct TypeCode<CGPoint> { static const char* get() { return "{CGPoint}"; } };
template <> struct TypeCode<CGSize> { static const char* get() { return "{CGSize}"; } };
template <> struct TypeCode<CGRect> { static const char* get() { return "{CGRect}"; } };
template <> struct TypeCode<std::string> { static const char* get() { return "@\"NSString\""; } };
// Other pointers keep their type name, so two different ones never match.
template <class T>
struct TypeCode<T*, typename std::enable_if<!std::is_base_of<NSObject, T>::value>::type> {
    static const char* get() {
        static const std::string code = std::string("^") + typeid(T).name();
        return code.c_str();
    }
};

// What an argument travels as: every object pointer (and nullptr) as id.
template <class T>
struct Passed {
    typedef T type;
};
template <class T>
struct Passed<T*> {
    typedef typename std::conditional<std::is_base_of<NSObject, T>::value, id, T*>::type type;
};
template <>
struct Passed<std::nullptr_t> {
    typedef id type;
};
template <class T>
using PassedT = typename Passed<typename std::decay<T>::type>::type;

// "R@:A..." for an instance method, "R#:A..." for a class method.
template <class Self, class R, class... A>
const char* signature() {
    static const std::string sig = [] {
        std::string s = TypeCode<R>::get();
        s += TypeCode<Self>::get();
        s += ':';
        const char* parts[] = {"", TypeCode<A>::get()...};
        for (const char* p : parts) s += p;
        return s;
    }();
    return sig.c_str();
}

// Moves on whenever an answer of the runtime may have changed: a class
// registered, a method or instance variable added, an implementation
// replaced. Callers that keep a lookup's answer ask again when it moved.
// Read without the lock, inline: a cache asks on every message.
extern std::atomic<unsigned long> changes;
inline unsigned long generation() { return changes.load(std::memory_order_acquire); }

// The implementation of the selector for a receiver of the class (the
// metaclass for class methods) when its tag matches; null otherwise,
// with a log line saying why.
IMP lookUp(Class cls, SEL name, const char* types);

// Adds a method from a typed function, its tag made from the function's
// type: R fn(id self, SEL, A...) or, on a metaclass, R fn(Class, SEL, A...).
template <class Self, class R, class... A>
bool addMethod(Class cls, SEL name, R (*fn)(Self, SEL, A...)) {
    // Messages pass every object as id, so implementations take id too.
    static_assert(std::is_same<Self, id>::value || std::is_same<Self, Class>::value, "the receiver is id or Class");
    static_assert(std::is_same<std::tuple<A...>, std::tuple<PassedT<A>...>>::value, "object arguments are id");
    return class_addMethod(cls, name, reinterpret_cast<IMP>(fn), signature<Self, R, A...>());
}

}  // namespace objc

template <class R = void, class... A>
R objc_msgSend(id self, SEL name, A... args) {
    if (!self) return R();
    IMP imp = objc::lookUp(object_getClass(self), name, objc::signature<id, R, objc::PassedT<A>...>());
    if (!imp) return R();
    return reinterpret_cast<R (*)(id, SEL, objc::PassedT<A>...)>(imp)(self, name,
                                                                        static_cast<objc::PassedT<A>>(args)...);
}

// A class method: looked up on the class's metaclass.
template <class R = void, class... A>
R objc_msgSendClass(Class cls, SEL name, A... args) {
    if (!cls) return R();
    IMP imp = objc::lookUp(objc_getMetaClass(class_getName(cls)), name,
                           objc::signature<Class, R, objc::PassedT<A>...>());
    if (!imp) return R();
    return reinterpret_cast<R (*)(Class, SEL, objc::PassedT<A>...)>(imp)(cls, name,
                                                                           static_cast<objc::PassedT<A>>(args)...);
}

// Calls a saved implementation (a hook's "original") with its real type.
template <class R = void, class Self, class... A>
R objc_callIMP(IMP imp, Self self, SEL name, A... args) {
    if (!imp) return R();
    return reinterpret_cast<R (*)(Self, SEL, objc::PassedT<A>...)>(imp)(self, name,
                                                                          static_cast<objc::PassedT<A>>(args)...);
}

namespace sdk {
// The substrate's primitive: under the runtime's lock, installs hook as
// the class's implementation of the selector and answers the one it had
// (an inherited one is overridden in the class with the superclass's
// tag, the superclass's implementation answered). False, nothing changed,
// when no class in the chain has the selector.
bool objcHookMethod(Class cls, SEL name, IMP hook, IMP* previous);
}  // namespace sdk

#endif
