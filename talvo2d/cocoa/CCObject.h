#ifndef TALVO2D_COCOA_CCOBJECT_H
#define TALVO2D_COCOA_CCOBJECT_H

#include "cocoa/CCZone.h"
#include "platform/CCPlatformMacros.h"
#include "support/PackageMemory.h"

#include <cstddef>
#include <new>

NS_CC_BEGIN

class CCObject;
class CCDataVisitor;
class CCHeldObjects;
class CCNode;
class CCEvent;

// The copy protocol. A class that does not implement copying keeps this
// default, which refuses (null).
class CC_DLL CCCopying {
public:
    virtual CCObject* copyWithZone(CCZone* pZone);
};

// Root of every engine object: reference count, autorelease bookkeeping,
// a unique number and the handle the script host attaches.
//
// Ownership: a constructor (plus init) gives the caller one reference;
// factories whose names start with "create" return autoreleased objects;
// containers retain what they hold; copy() returns an owned reference.
class CC_DLL CCObject : public CCCopying, public PackageMemory::Listed {
public:
    unsigned int m_uID;         // unique number; the first object ever built gets 1
    int m_nLuaID;               // script handle id, 0 while no script has seen the object
protected:
    unsigned int m_uReference;  // reference count
    unsigned int m_uAutoReleaseCount;  // entries this object has in autorelease pools

public:
    CCObject();
    virtual ~CCObject();

    void release();
    void retain();
    CCObject* autorelease();
    CCObject* copy();
    bool isSingleReference() const;
    unsigned int retainCount() const;
    // Whether its last reference went: it is being freed, or it was
    // finished inside a walk and waits for the walk's end (CCWalkHold.h).
    // A walk runs nothing more of such an object.
    bool isFinished() const { return m_uReference == 0; }
    // Entries this object has in autorelease pools (references they hold).
    unsigned int autoreleaseCount() const { return m_uAutoReleaseCount; }

    virtual bool isEqual(const CCObject* pObject);
    virtual void acceptVisitor(CCDataVisitor& visitor);
    virtual void update(float dt) { CC_UNUSED_PARAM(dt); }
    // Every reference this object counts on another engine object (one
    // per retain it keeps), declared to held: each class that keeps one
    // declares it here, after its base class's. What a stopped package's
    // objects hold of one another is all the collection knows of them
    // (support/PackageObjects.h), and a test checks the declarations
    // against the counts.
    virtual void heldObjects(CCHeldObjects& held) { CC_UNUSED_PARAM(held); }

    friend class CCAutoreleasePool;
    friend class CCPoolManager;
};

// What heldObjects declares to. It lists the references, or has the
// object give them up: its package has stopped and nothing outside the
// package's objects holds it, so what it holds may hold it back. Giving
// up comes in two steps over all such objects: first every holder lets
// go in its own way (a node detaches its children, a batch node its
// sprites), then the containers are emptied, so that no list a holder
// keeps in order is emptied under it.
class CC_DLL CCHeldObjects {
public:
    enum Step { kListing, kLettingGo, kEmptying };
    virtual ~CCHeldObjects() {}
    virtual Step step() const = 0;
    bool listing() const { return step() == kListing; }
    bool lettingGo() const { return step() == kLettingGo; }
    // One counted reference, while listing (null is skipped).
    virtual void held(CCObject* object) = 0;
    // A reference listed but kept when letting go: one that code uses
    // unchecked, to an object that cannot hold its holder back by itself.
    void kept(CCObject* object) {
        if (listing()) held(object);
    }
    // A reference kept in a member: listed, or released and cleared.
    template <class T>
    void member(T*& object) {
        if (!object) return;
        if (listing()) {
            held(object);
        } else if (lettingGo()) {
            T* gone = object;
            object = nullptr;
            gone->release();
        }
    }
};

// Holds an object for the length of a scope. A container can hold itself
// (or an object that holds it) as its last reference: removing that
// element would free the container in the middle of its own removal.
class CCObjectKeptAlive {
public:
    // An object its destructor is emptying has no references left to keep.
    explicit CCObjectKeptAlive(CCObject* object)
        : m_pObject(object && object->retainCount() > 0 ? object : nullptr) {
        if (m_pObject) m_pObject->retain();
    }
    ~CCObjectKeptAlive() {
        if (m_pObject) m_pObject->release();
    }
    CCObjectKeptAlive(const CCObjectKeptAlive&) = delete;
    CCObjectKeptAlive& operator=(const CCObjectKeptAlive&) = delete;

private:
    CCObject* m_pObject;
};

// The element copy the containers make for their deep copies: a copy
// (count 1) when the element's class can be copied, otherwise the element
// itself, retained once. Either way the caller owns one reference.
CCObject* CCCopyElement(CCObject* pObject);

// Member-function pointer types through which the scheduler, actions,
// menus and notifications call back into engine objects.
typedef void (CCObject::*SEL_SCHEDULE)(float);
typedef void (CCObject::*SEL_CallFunc)();
typedef void (CCObject::*SEL_CallFuncN)(CCNode*);
typedef void (CCObject::*SEL_CallFuncND)(CCNode*, void*);
typedef void (CCObject::*SEL_CallFuncO)(CCObject*);
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);
typedef void (CCObject::*SEL_EventHandler)(CCEvent*);
typedef int (CCObject::*SEL_Compare)(CCObject*);

#define schedule_selector(_SELECTOR) (talvo2d::SEL_SCHEDULE)(&_SELECTOR)
#define callfunc_selector(_SELECTOR) (talvo2d::SEL_CallFunc)(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) (talvo2d::SEL_CallFuncN)(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) (talvo2d::SEL_CallFuncND)(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) (talvo2d::SEL_CallFuncO)(&_SELECTOR)
#define menu_selector(_SELECTOR) (talvo2d::SEL_MenuHandler)(&_SELECTOR)
#define event_selector(_SELECTOR) (talvo2d::SEL_EventHandler)(&_SELECTOR)
#define compare_selector(_SELECTOR) (talvo2d::SEL_Compare)(&_SELECTOR)

NS_CC_END

#endif
