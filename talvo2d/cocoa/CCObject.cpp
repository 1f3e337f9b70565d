#include "cocoa/CCObject.h"

#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDataVisitor.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCWalkHold.h"
#include "platform/CCCommon.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"
#include "support/CheckedAllocation.h"
#include "support/InputCheck.h"
#include "support/PackageMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

NS_CC_BEGIN

namespace {

// Objects whose last reference went while another object of this thread
// was being destroyed. A container's destructor releases what it holds,
// and each of those may be a container too: destroying them where they
// drop would nest one destructor per level, and a chain a script builds
// can be deep enough to overflow the stack. The outermost destruction
// frees them one after the other instead. Plain thread-local values (no
// destructor of their own): objects are still released while the process
// exits, after the thread's objects with destructors are gone.
struct DeathRow {
    bool draining;
    CCObject** slots;       // inline below, or on the heap once it outgrew it
    unsigned int capacity;
    unsigned int head, tail;  // first waiting, one past the last
    CCObject* inlineSlots[32];
};
thread_local DeathRow t_deathRow = {false, nullptr, 0, 0, 0, {}};

void queueForDeath(DeathRow& row, CCObject* object) {
    if (!row.slots) {
        row.slots = row.inlineSlots;
        row.capacity = sizeof(row.inlineSlots) / sizeof(row.inlineSlots[0]);
    }
    if (row.tail == row.capacity) {
        const unsigned int waiting = row.tail - row.head;
        if (row.head >= row.capacity / 2) {
            // Half of it already freed: move the waiting ones to the front.
            std::memmove(row.slots, row.slots + row.head, waiting * sizeof(CCObject*));
        } else {
            const unsigned int grown = row.capacity * 2;
            CCObject** slots = static_cast<CCObject**>(std::malloc(grown * sizeof(CCObject*)));
            if (!slots) {
                // No memory for the list: free this one here, nested.
                delete object;
                return;
            }
            std::memcpy(slots, row.slots + row.head, waiting * sizeof(CCObject*));
            if (row.slots != row.inlineSlots) std::free(row.slots);
            row.slots = slots;
            row.capacity = grown;
        }
        row.head = 0;
        row.tail = waiting;
    }
    row.slots[row.tail++] = object;
}

// The objects finished while a hold was open on this thread (see
// CCWalkHold.h), in the order they were finished; t_walks.kept slots are
// used. A slot is emptied when its object is taken back. Plain values for
// the reason the death row's are.
struct KeptRow {
    bool freeing;
    CCObject** slots;  // inline below, or on the heap once it outgrew it
    unsigned int capacity;
    CCObject* inlineSlots[32];
};
thread_local KeptRow t_keptRow = {false, nullptr, 0, {}};

// The script's handle on the object goes: no script reaches an object
// whose last reference went, whether it is freed now or when the walks
// end.
void cutScriptHandle(CCObject* object) {
    CCScriptEngineManager* manager = CCScriptEngineManager::sharedManager();
    CCScriptEngineProtocol* engine = manager->getScriptEngine();
    if (object->m_nLuaID) {
        // An object that dies while the engine's interpreter closes (a
        // finalizer gave back its last reference) loses its handle too.
        if (!engine) engine = manager->getLeavingScriptEngine();
        if (engine) engine->removeScriptObjectByCCObject(object);
    } else if (engine && engine->getScriptType() == kScriptTypeAllObjects) {
        engine->removeScriptObjectByCCObject(object);
    }
}

// Finishes an object whose last reference went while a hold is open, and
// keeps it for the outermost close.
void keepUntilWalksEnd(CCObject* object) {
    cutScriptHandle(object);
    object->m_nLuaID = 0;
    KeptRow& row = t_keptRow;
    unsigned int& used = walkhold_detail::t_walks.kept;
    if (!row.slots) {
        row.slots = row.inlineSlots;
        row.capacity = sizeof(row.inlineSlots) / sizeof(row.inlineSlots[0]);
    }
    if (used == row.capacity) {
        const size_t grown = size_t(row.capacity) * 2;
        CCObject** slots = static_cast<CCObject**>(std::malloc(grown * sizeof(CCObject*)));
        // Freeing the object here would free it under the walk that may
        // still reach it: with no room to keep it the process is out of
        // memory, as operator new is.
        if (!slots) endOutOfMemory("CCWalkHold: keeping a finished object");
        std::memcpy(slots, row.slots, used * sizeof(CCObject*));
        if (row.slots != row.inlineSlots) std::free(row.slots);
        row.slots = slots;
        row.capacity = static_cast<unsigned int>(grown);
    }
    row.slots[used++] = object;
}

// Whether the object was finished and waits for the outermost close; it
// no longer waits.
bool takeBackKept(CCObject* object) {
    KeptRow& row = t_keptRow;
    for (unsigned int i = walkhold_detail::t_walks.kept; i-- > 0;) {
        if (row.slots[i] == object) {
            row.slots[i] = nullptr;
            return true;
        }
    }
    return false;
}

void destroy(CCObject* object) {
    if (walkhold_detail::t_walks.open != 0) {
        keepUntilWalksEnd(object);
        return;
    }
    DeathRow& row = t_deathRow;
    if (row.draining) {
        queueForDeath(row, object);
        return;
    }
    row.draining = true;
    delete object;
    while (row.head < row.tail) delete row.slots[row.head++];
    if (row.slots && row.slots != row.inlineSlots) std::free(row.slots);
    row.slots = nullptr;
    row.capacity = 0;
    row.head = row.tail = 0;
    row.draining = false;
}

}  // namespace

namespace walkhold_detail {

__thread Walks t_walks = {0, 0};

void freeKept() {
    KeptRow& row = t_keptRow;
    // A destructor below that opens and closes a hold of its own leaves
    // what it finished to this loop.
    if (row.freeing) return;
    row.freeing = true;
    Walks& walks = t_walks;
    for (unsigned int i = 0; i < walks.kept; ++i) {
        CCObject* object = row.slots[i];
        if (!object) continue;
        row.slots[i] = nullptr;
        destroy(object);
    }
    walks.kept = 0;
    if (row.slots != row.inlineSlots) std::free(row.slots);
    row.slots = nullptr;
    row.capacity = 0;
    row.freeing = false;
}

}  // namespace walkhold_detail

unsigned int CCWalkHold::keptCount() {
    const KeptRow& row = t_keptRow;
    unsigned int waiting = 0;
    for (unsigned int i = 0; i < walkhold_detail::t_walks.kept; ++i)
        if (row.slots[i]) ++waiting;
    return waiting;
}

// Set while a container copies its elements: a class without its own
// copy is then shared quietly instead of being reported.
static thread_local int s_nElementCopyDepth = 0;

CCObject* CCCopying::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    // Scripts can ask any object for a copy, so this refuses instead of
    // stopping the program.
    if (s_nElementCopyDepth == 0) refuseInput("not implement");
    return nullptr;
}

CCObject* CCCopyElement(CCObject* pObject) {
    if (!pObject) return nullptr;
    ++s_nElementCopyDepth;
    CCObject* pCopy = pObject->copy();
    --s_nElementCopyDepth;
    if (pCopy) return pCopy;
    pObject->retain();
    return pObject;
}

CCObject::CCObject() : m_nLuaID(0), m_uReference(1), m_uAutoReleaseCount(0) {
    // Atomic because the texture loader thread builds objects too; ids
    // wrap silently after 2^32 objects.
    static std::atomic<unsigned int> uObjectCount{0};
    m_uID = ++uObjectCount;
    // An object a package's script makes is listed as its own: its stop
    // sees what is left of them. (Its bytes are the heap's, counted there.)
    PackageMemory::listObject(this);
}

CCObject::~CCObject() {
    PackageMemory::unlistObject(this);
    // An object released by hand while pools still list it must leave no
    // entry behind, whichever pool holds it.
    if (m_uAutoReleaseCount > 0) CCPoolManager::sharedPoolManager()->removeObject(this);
    cutScriptHandle(this);
}

void CCObject::release() {
    CCAssert(m_uReference > 0, "reference count should greater than 0");
    if (m_uReference == 0) return;  // over-release in the application's flavour: ignore
    --m_uReference;
    if (m_uReference == 0) destroy(this);
}

void CCObject::retain() {
    // An object at zero is being destroyed, or waits to be: a reference
    // taken now would outlive it. Refused in both flavours, whoever asks:
    // a script's handler reaches engine code that retains (an array's add,
    // a node's parent) while the object's destructor runs, and that must
    // not end the host.
    if (m_uReference == 0) {
        // One finished inside a walk and not freed yet is held again by
        // whoever takes it (see CCWalkHold.h).
        if (takeBackKept(this)) {
            m_uReference = 1;
            return;
        }
        CCLog("CCObject: a retain of object %u, which is being freed, is refused", m_uID);
        return;
    }
    ++m_uReference;
}

CCObject* CCObject::autorelease() {
    CCPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

CCObject* CCObject::copy() { return copyWithZone(nullptr); }

bool CCObject::isSingleReference() const { return m_uReference == 1; }

unsigned int CCObject::retainCount() const { return m_uReference; }

bool CCObject::isEqual(const CCObject* pObject) { return this == pObject; }

void CCObject::acceptVisitor(CCDataVisitor& visitor) { visitor.visitObject(this); }

NS_CC_END
