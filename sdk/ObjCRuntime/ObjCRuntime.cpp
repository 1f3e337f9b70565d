/*
 * Implements a small object runtime on one process-wide table of classes. Each class holds its
 * methods and instance variables by name, and lookups climb the superclass chain, so the nearest
 * entry wins. A new class is allocated, then registered, and can't be found by name in between.
 * Methods, variables and implementations change under a single lock, and each such change moves
 * objc::changes on so that callers drop remembered answers.
 */
#include "ObjCRuntime/ObjCRuntime.h"

#include "Foundation/NSLog.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

// One selector's entry. imp is untyped, so types is what lookUp compares before a caller casts it.
// After insertion only imp changes.
struct objc_method {
    std::string name;
    IMP imp;
    std::string types;
};

// Exactly one of the two getters is set, and the other is null; readers use that to tell object
// variables from integer ones.
struct objc_ivar {
    std::string name;
    std::string types;
    ObjCObjectIvarGetter objectGetter;
    ObjCIntegerIvarGetter integerGetter;
};

// A class or its metaclass. Only the class is in Runtime::classes; its metaclass is reached
// through meta, keeps registered false and gets no instance variables.
struct objc_class {
    std::string name;
    objc_class* superclass = nullptr;
    objc_class* meta = nullptr;  // null on a metaclass
    bool isMeta = false;
    bool registered = false;
    // Node-based maps: a Method or Ivar handed out stays valid.
    std::map<std::string, objc_method, std::less<>> methods;
    std::map<std::string, objc_ivar, std::less<>> ivars;
};

namespace {

// See objc::generation(); moved on under the lock, after the change.
void changed() { objc::changes.fetch_add(1, std::memory_order_release); }

// The class table and the lock that guards it. The lock isn't recursive, so code holding it must
// not call the public functions that take it. std::less<> lets the maps be searched by const char*
// without building a string.
struct Runtime {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<objc_class>, std::less<>> classes;

    Runtime() {
        // The platform classes the stand-ins' objects answer to, so that
        // classes of others can name them as superclasses.
        objc_class* object = make(nullptr, "NSObject");
        objc_class* responder = make(object, "UIResponder");
        objc_class* view = make(responder, "UIView");
        make(view, "UIWindow");
        make(object, "UIGestureRecognizer");
    }

    // Builds a class and its metaclass and links both chains, so class methods are inherited too:
    // UIWindow's metaclass leads to UIView's, then UIResponder's, then NSObject's, which ends in
    // null.
    objc_class* make(objc_class* superclass, const std::string& name) {
        std::unique_ptr<objc_class> c(new objc_class());
        c->name = name;
        c->superclass = superclass;
        c->registered = true;
        c->meta = new objc_class();
        c->meta->name = name;
        c->meta->isMeta = true;
        c->meta->superclass = superclass ? superclass->meta : nullptr;
        objc_class* raw = c.get();
        classes[name] = std::move(c);
        return raw;
    }

    // Hides classes that are allocated but not yet registered. Callers hold the lock.
    objc_class* find(const char* name) {
        if (!name) return nullptr;
        auto it = classes.find(name);
        return it == classes.end() || !it->second->registered ? nullptr : it->second.get();
    }
};

// Never freed: hook libraries and plug-ins may send messages from their
// own destructors at the end of the process.
Runtime& runtime() {
    static Runtime* r = new Runtime();
    return *r;
}

// Needs the lock held. The pointer leads into the map of the class that declares the method, which
// may be a superclass of cls.
objc_method* findMethod(objc_class* cls, const char* name) {
    for (objc_class* c = cls; c; c = c->superclass) {
        auto it = c->methods.find(name);
        if (it != c->methods.end()) return &it->second;
    }
    return nullptr;
}

objc_ivar* findIvar(objc_class* cls, const char* name) {
    for (objc_class* c = cls; c; c = c->superclass) {
        auto it = c->ivars.find(name);
        if (it != c->ivars.end()) return &it->second;
    }
    return nullptr;
}

bool isIntegerType(const char* t) {
    return t && (std::string(t) == "i" || std::string(t) == "B" || std::string(t) == "q");
}

}  // namespace

Class objc_getClass(const char* name) {
    Runtime& r = runtime();
    std::lock_guard<std::mutex> g(r.lock);
    return r.find(name);
}

Class objc_getMetaClass(const char* name) {
    Class c = objc_getClass(name);
    return c ? c->meta : nullptr;
}

Class objc_allocateClassPair(Class superclass, const char* name, size_t) {
    Runtime& r = runtime();
    std::lock_guard<std::mutex> g(r.lock);
    // Counts names in the table directly instead of using find(), so a name still waiting for
    // registration is already taken.
    if (!name || r.classes.count(name) || (superclass && (superclass->isMeta || !superclass->registered)))
        return nullptr;
    objc_class* c = r.make(superclass, name);
    // make() marks the class registered; this undoes it under the same lock, so no lookup sees it
    // early.
    c->registered = false;
    return c;
}

void objc_registerClassPair(Class cls) {
    if (!cls || cls->isMeta) return;
    std::lock_guard<std::mutex> g(runtime().lock);
    cls->registered = true;
    changed();
}

const char* class_getName(Class cls) { return cls ? cls->name.c_str() : "nil"; }

Class class_getSuperclass(Class cls) { return cls ? cls->superclass : nullptr; }

bool class_isMetaClass(Class cls) { return cls && cls->isMeta; }

// Looks the class up by name on each call and takes the lock, so it must not be called with the
// lock held.
Class object_getClass(id obj) { return obj ? objc_getClass(obj->className()) : nullptr; }

bool object_isMemberOfClass(id obj, Class cls) { return obj && cls && object_getClass(obj) == cls; }

bool object_isKindOfClass(id obj, Class cls) {
    if (!cls) return false;
    for (Class c = object_getClass(obj); c; c = c->superclass)
        if (c == cls) return true;
    return false;
}

bool class_addMethod(Class cls, SEL name, IMP imp, const char* types) {
    if (!cls || !name || !imp || !types) return false;
    std::lock_guard<std::mutex> g(runtime().lock);
    const bool added = cls->methods.emplace(name, objc_method{name, imp, types}).second;
    if (added) changed();
    return added;
}

Method class_getInstanceMethod(Class cls, SEL name) {
    if (!cls || !name) return nullptr;
    std::lock_guard<std::mutex> g(runtime().lock);
    return findMethod(cls, name);
}

Method class_getClassMethod(Class cls, SEL name) {
    // A metaclass is searched as it is, so either half of the pair can be passed.
    return cls ? class_getInstanceMethod(cls->isMeta ? cls : cls->meta, name) : nullptr;
}

bool class_respondsToSelector(Class cls, SEL name) { return class_getInstanceMethod(cls, name) != nullptr; }

IMP method_getImplementation(Method m) {
    if (!m) return nullptr;
    std::lock_guard<std::mutex> g(runtime().lock);
    return m->imp;
}

// Read without the lock, as types doesn't change once the entry exists.
const char* method_getTypeEncoding(Method m) { return m ? m->types.c_str() : nullptr; }

// Replaces the implementation in the declaring class. If m was found by inheritance, the
// superclass and every subclass without its own entry are affected; objcHookMethod limits the
// change to the given class and those that inherit from it.
IMP method_setImplementation(Method m, IMP imp) {
    if (!m || !imp) return nullptr;
    std::lock_guard<std::mutex> g(runtime().lock);
    IMP old = m->imp;
    m->imp = imp;
    changed();
    return old;
}

bool class_addIvar(Class cls, const char* name, ObjCObjectIvarGetter getter) {
    if (!cls || cls->isMeta || !name || !getter) return false;
    std::lock_guard<std::mutex> g(runtime().lock);
    const bool added = cls->ivars.emplace(name, objc_ivar{name, "@", getter, nullptr}).second;
    if (added) changed();
    return added;
}

bool class_addIntegerIvar(Class cls, const char* name, const char* type, ObjCIntegerIvarGetter getter) {
    if (!cls || cls->isMeta || !name || !getter || !isIntegerType(type)) return false;
    std::lock_guard<std::mutex> g(runtime().lock);
    const bool added = cls->ivars.emplace(name, objc_ivar{name, type, nullptr, getter}).second;
    if (added) changed();
    return added;
}

Ivar class_getInstanceVariable(Class cls, const char* name) {
    if (!cls || !name) return nullptr;
    std::lock_guard<std::mutex> g(runtime().lock);
    return findIvar(cls, name);
}

const char* ivar_getName(Ivar ivar) { return ivar ? ivar->name.c_str() : nullptr; }

const char* ivar_getTypeEncoding(Ivar ivar) { return ivar ? ivar->types.c_str() : nullptr; }

id object_getIvarObject(id obj, const char* name) {
    Ivar ivar = class_getInstanceVariable(object_getClass(obj), name);
    // The getter runs after the lock is released, so it may use the runtime itself. A nil object
    // has already ended as a null ivar.
    return ivar && ivar->objectGetter ? ivar->objectGetter(obj) : nullptr;
}

id object_getIvar(id obj, Ivar ivar) {
    return obj && ivar && ivar->objectGetter ? ivar->objectGetter(obj) : nullptr;
}

bool object_getIvarInteger(id obj, const char* name, long long* value) {
    Ivar ivar = class_getInstanceVariable(object_getClass(obj), name);
    if (!ivar || !ivar->integerGetter || !value) return false;
    *value = ivar->integerGetter(obj);
    return true;
}

namespace objc {

// Constant-initialized, so changes made from static initializers elsewhere are counted correctly.
std::atomic<unsigned long> changes{1};

// Finds the implementation only if the whole tag is equal. A method taking a bool and returning
// nothing is "v@:B"; sent with an int the tag is "v@:i" and the message is refused. The refusal
// text is built under the lock, where the entry can be read, and logged after it is released.
IMP lookUp(Class cls, SEL name, const char* types) {
    std::string refusal;
    {
        std::lock_guard<std::mutex> g(runtime().lock);
        objc_method* m = cls ? findMethod(cls, name) : nullptr;
        if (m && m->types == types) return m->imp;
        if (!cls)
            refusal = "objc: message " + std::string(name) + " to an object of no registered class";
        else if (!m)
            refusal = "objc: " + cls->name + (cls->isMeta ? " (class)" : "") + " does not respond to " + name;
        else
            refusal = "objc: " + cls->name + " " + name + " takes " + m->types + ", sent as " + types;
    }
    sdk::logLine(refusal);
    return nullptr;
}

}  // namespace objc

namespace sdk {

bool objcHookMethod(Class cls, SEL name, IMP hook, IMP* previous) {
    if (!cls || !name || !hook) return false;
    std::lock_guard<std::mutex> g(runtime().lock);
    objc_method* m = findMethod(cls, name);
    if (!m) return false;
    IMP old = m->imp;
    // An inherited method gets a new entry here instead of a change to the superclass: hooking on
    // UIWindow a method that UIView declares leaves plain UIView objects as they were. The copied
    // tag keeps existing calls matching.
    auto own = cls->methods.find(name);
    if (own != cls->methods.end())
        own->second.imp = hook;
    else
        cls->methods.emplace(name, objc_method{name, hook, m->types});
    changed();
    // Filled in before the lock is released, so lookUp can't hand out the hook while the caller's
    // saved original is still unset.
    if (previous) *previous = old;
    return true;
}

}  // namespace sdk
