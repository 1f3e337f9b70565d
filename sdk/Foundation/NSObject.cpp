/*
 * Keeps an atomic reference count in each object and a per-thread list of objects whose release is
 * postponed. autorelease() only records the pointer; the matching release() comes when that same
 * thread drains its pool or ends.
 */
#include "Foundation/NSObject.h"

#include <cstdio>
#include <vector>

namespace {
// Held per thread; destroying it at thread end releases what is left.
struct ThreadPool {
    std::vector<NSObject*> objects;
    void drain() {
        // Releasing may autorelease more objects; loop until calm.
        while (!objects.empty()) {
            std::vector<NSObject*> batch;
            // Swapping first leaves objects empty, so a destructor that autoreleases something
            // appends to another vector than the one being iterated.
            batch.swap(objects);
            for (NSObject* o : batch) o->release();
        }
    }
    ~ThreadPool() { drain(); }
};
thread_local ThreadPool t_pool;
}  // namespace

NSObject::NSObject() : m_uRetainCount(1) {}
NSObject::~NSObject() = default;

NSObject* NSObject::retain() {
    m_uRetainCount.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void NSObject::release() {
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // reference.
    if (m_uRetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

NSObject* NSObject::autorelease() {
    t_pool.objects.push_back(this);
    return this;
}

unsigned NSObject::retainCount() const { return m_uRetainCount.load(std::memory_order_relaxed); }

std::string NSObject::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<%s: %p>", className(), static_cast<const void*>(this));
    return buf;
}

void NSAutoreleasePool::drain() { t_pool.drain(); }
size_t NSAutoreleasePool::pendingCount() { return t_pool.objects.size(); }
