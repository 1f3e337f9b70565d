#ifndef TALVO2D_SUPPORT_DISPATCHERLISTS_H
#define TALVO2D_SUPPORT_DISPATCHERLISTS_H

#include "cocoa/CCArray.h"
#include "cocoa/CCObject.h"
#include "cocoa/ccCArray.h"
#include "platform/CCCommon.h"
#include "support/BoundRefusal.h"
#include "support/CheckedAllocation.h"

#include <climits>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <vector>

NS_CC_BEGIN

// Changes to a dispatcher's delegate list asked for while it walks that
// list (a delegate's callback adding or removing layers, itself included).
// Editing the list mid-walk would skip or repeat delegates, so the
// dispatcher sets m_bLocked for the walk and queues the changes here;
// applyQueued replays them when the walk ends: every removal, then every
// addition, each in the order asked.
//
// Added is what an addition queues (a delegate, or a handler that also
// carries a priority), Removed what a removal queues (a delegate). Queued
// additions are retained: a layer that asks to join and is released later
// in the same dispatch must not be registered dangling.
template <class Added, class Removed>
class DelegateChangeQueue {
public:
    DelegateChangeQueue()
    : m_bLocked(false)
    , m_bToAdd(false)
    , m_bToRemove(false)
    , m_pHandlersToAdd(ccCArrayNew(8))
    , m_pHandlersToRemove(ccCArrayNew(8))
    {
    }

    ~DelegateChangeQueue()
    {
        clear();
        ccCArrayFree(m_pHandlersToAdd);
        ccCArrayFree(m_pHandlersToRemove);
    }

    DelegateChangeQueue(const DelegateChangeQueue&) = delete;
    DelegateChangeQueue& operator=(const DelegateChangeQueue&) = delete;

    void queueAdd(Added* pAdded)
    {
        if (!ccCArrayAppendValueWithResize(m_pHandlersToAdd, pAdded)) {
            refuseOutOfMemory("addDelegate");
            return;
        }
        CC_SAFE_RETAIN(objectOf(pAdded));
        m_bToAdd = true;
    }

    void queueRemove(Removed* pRemoved)
    {
        // A removal is never lost (the delegate may be going away): with
        // no room for it the process is out of memory, as operator new is.
        if (!ccCArrayAppendValueWithResize(m_pHandlersToRemove, pRemoved)) endOutOfMemory("removeDelegate");
        m_bToRemove = true;
    }

    // An addition or removal asked for from outside: made at once through
    // apply when no dispatch runs, queued for the end of the dispatch
    // otherwise. A null delegate is ignored.
    template <class Apply>
    void addOrQueue(Added* pAdded, Apply apply)
    {
        if (!pAdded) return;
        if (m_bLocked) {
            queueAdd(pAdded);
        } else {
            apply(pAdded);
        }
    }

    template <class Apply>
    void removeOrQueue(Removed* pRemoved, Apply apply)
    {
        if (!pRemoved) return;
        if (m_bLocked) {
            queueRemove(pRemoved);
        } else {
            apply(pRemoved);
        }
    }

    // Drops one queued removal of pRemoved; false when none was queued.
    bool cancelRemove(Removed* pRemoved)
    {
        if (!ccCArrayContainsValue(m_pHandlersToRemove, pRemoved)) {
            return false;
        }
        ccCArrayRemoveValue(m_pHandlersToRemove, pRemoved);
        return true;
    }

    // Drops the first queued addition for which matches(item) holds;
    // false when there is none.
    template <class Match>
    bool cancelAdd(Match matches)
    {
        return cancelAddsWhere(matches, 1) > 0;
    }

    // Drops the queued additions for which matches(item) holds (only the
    // first most of them, in the order queued, when most is given), giving
    // back their holds; answers how many. The others keep their order.
    template <class Match>
    unsigned int cancelAddsWhere(Match matches, unsigned int most = UINT_MAX)
    {
        unsigned int kept = 0;
        std::vector<Added*> dropped;
        for (unsigned int i = 0; i < m_pHandlersToAdd->num; ++i) {
            Added* pAdded = static_cast<Added*>(m_pHandlersToAdd->arr[i]);
            if (dropped.size() < most && matches(pAdded)) {
                dropped.push_back(pAdded);
            } else {
                m_pHandlersToAdd->arr[kept++] = pAdded;
            }
        }
        m_pHandlersToAdd->num = kept;
        for (Added* pAdded : dropped) CC_SAFE_RELEASE(objectOf(pAdded));
        return static_cast<unsigned int>(dropped.size());
    }

    // Replays the queue once a dispatch is over (m_bLocked already false,
    // so what remove and add do takes effect at once).
    template <class Remove, class Add>
    void applyQueued(Remove remove, Add add)
    {
        if (m_bToRemove) {
            m_bToRemove = false;
            for (unsigned int i = 0; i < m_pHandlersToRemove->num; ++i) {
                remove(static_cast<Removed*>(m_pHandlersToRemove->arr[i]));
            }
            ccCArrayRemoveAllValues(m_pHandlersToRemove);
        }
        if (m_bToAdd) {
            m_bToAdd = false;
            for (unsigned int i = 0; i < m_pHandlersToAdd->num; ++i) {
                Added* pAdded = static_cast<Added*>(m_pHandlersToAdd->arr[i]);
                add(pAdded);
                // The list holds it now (or refused it); our hold ends.
                CC_SAFE_RELEASE(objectOf(pAdded));
            }
            ccCArrayRemoveAllValues(m_pHandlersToAdd);
        }
    }

    // Forgets everything queued, giving back the holds on additions.
    void clear()
    {
        for (unsigned int i = 0; i < m_pHandlersToAdd->num; ++i) {
            CC_SAFE_RELEASE(objectOf(static_cast<Added*>(m_pHandlersToAdd->arr[i])));
        }
        ccCArrayRemoveAllValues(m_pHandlersToAdd);
        ccCArrayRemoveAllValues(m_pHandlersToRemove);
        m_bToAdd = false;
        m_bToRemove = false;
    }

    bool m_bLocked;
    bool m_bToAdd;
    bool m_bToRemove;
    ccCArray* m_pHandlersToAdd;
    ccCArray* m_pHandlersToRemove;

private:
    static CCObject* objectOf(Added* pAdded) { return dynamic_cast<CCObject*>(pAdded); }
};

// A dispatcher's list is kept in delivery order, and an entry is added
// or removed by its place in it: each costs up to the length of the list.
// A package that registers without end (a layer per touch it may take)
// would make that quadratic, in its first frame and its stop; so a list
// takes no more than this many entries, far more than a screen has
// places to touch.
enum { kDispatcherEntryLimit = 10000 };

// Whether pHandlers has room for one more entry; when it has not, full
// says so (who names the dispatcher) and the caller refuses the
// registration.
inline bool ccDispatcherHasRoom(CCArray* pHandlers, BoundRefusal& full, const char* who)
{
    return full.admits(pHandlers->count(), kDispatcherEntryLimit, who, "the dispatcher holds", "entries");
}

// Which delegates a dispatcher's lists hold, by hash: the removal of a
// delegate they do not hold (its registration was refused, or never
// made) is answered at once instead of by reading a whole list. The lists
// are also edited from outside (the host puts back the handlers it kept
// while a package played): when the entries counted here differ from
// the lists' own count, the index is made again from the lists.
template <class Handler, class Delegate>
class DelegateIndex {
public:
    void note(Delegate* pDelegate)
    {
        ++m_held[pDelegate];
        ++m_count;
    }
    void forget(Delegate* pDelegate)
    {
        auto it = m_held.find(pDelegate);
        if (it == m_held.end()) return;
        if (--it->second == 0) m_held.erase(it);
        --m_count;
    }
    void clear()
    {
        m_held.clear();
        m_count = 0;
    }
    bool mayHold(Delegate* pDelegate, std::initializer_list<CCArray*> lists)
    {
        size_t total = 0;
        for (CCArray* list : lists) total += list ? list->count() : 0;
        if (total != m_count) {
            clear();
            for (CCArray* list : lists) {
                for (unsigned int i = 0; list && i < list->count(); ++i) {
                    Handler* pHandler = static_cast<Handler*>(list->objectAtIndex(i));
                    if (pHandler) note(pHandler->getDelegate());
                }
            }
            m_count = total;
        }
        return m_held.count(pDelegate) != 0;
    }

private:
    std::unordered_map<Delegate*, unsigned int> m_held;
    size_t m_count = 0;
};

// Removes the last record in pHandlers whose delegate is pDelegate
// (releasing it); false when pDelegate has none there. A delegate has one
// record in a list; the search starts at the end, where a stop that
// gives back a package's layers in the order they were made finds the
// layer made first among equal touch priorities (each goes before those
// of its priority made earlier), and nothing moves when it goes.
template <class Handler, class Delegate>
bool ccRemoveHandlerOfDelegate(CCArray* pHandlers, Delegate* pDelegate)
{
    for (unsigned int i = pHandlers->count(); i > 0; --i) {
        Handler* pHandler = static_cast<Handler*>(pHandlers->objectAtIndex(i - 1));
        if (pHandler && pHandler->getDelegate() == pDelegate) {
            pHandlers->removeObjectAtIndex(i - 1, true);
            return true;
        }
    }
    return false;
}

// Takes out of pList, in one pass that keeps the others' order, every
// entry for which leaves(entry) holds, and releases them once the list is
// whole again (an entry's end may reach the list's owner). Answers how
// many went. For the lists that outlive a package: its stop takes its
// entries out of them at once, wherever its objects are.
template <class Leaves>
unsigned int ccRemoveEntriesWhere(CCArray* pList, Leaves leaves)
{
    if (!pList) return 0;
    ccArray* list = pList->data;
    std::vector<CCObject*> gone;
    unsigned int kept = 0;
    for (unsigned int i = 0; i < list->num; ++i) {
        if (leaves(list->arr[i])) {
            gone.push_back(list->arr[i]);
        } else {
            list->arr[kept++] = list->arr[i];
        }
    }
    list->num = kept;
    for (CCObject* entry : gone) entry->release();
    return static_cast<unsigned int>(gone.size());
}

// Takes out of pHandlers every record whose delegate's object
// leaves(object) says goes, forgetting it in index. While a dispatch walks
// the list nothing moves: each such delegate's removal is queued instead
// (queueRemove), as any other. Answers how many went or were queued.
template <class Handler, class Delegate, class Leaves, class QueueRemove>
unsigned int ccRemoveHandlersWhere(CCArray* pHandlers, DelegateIndex<Handler, Delegate>& index, bool locked,
                                   Leaves leaves, QueueRemove queueRemove)
{
    auto leaving = [&leaves](CCObject* entry) {
        Delegate* pDelegate = entry ? static_cast<Handler*>(entry)->getDelegate() : nullptr;
        return pDelegate && leaves(dynamic_cast<CCObject*>(pDelegate));
    };
    if (!locked) {
        return ccRemoveEntriesWhere(pHandlers, [&](CCObject* entry) {
            if (!leaving(entry)) return false;
            index.forget(static_cast<Handler*>(entry)->getDelegate());
            return true;
        });
    }
    unsigned int queued = 0;
    for (unsigned int i = 0; pHandlers && i < pHandlers->count(); ++i) {
        CCObject* entry = pHandlers->objectAtIndex(i);
        if (leaving(entry)) {
            queueRemove(static_cast<Handler*>(entry)->getDelegate());
            ++queued;
        }
    }
    return queued;
}

NS_CC_END

#endif
