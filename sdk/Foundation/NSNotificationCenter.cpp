/*
 * Delivers notifications synchronously, on the posting thread, to the registered selectors whose
 * name and object filters match. Entries are shared pointers, so a post can collect its targets
 * under the mutex and then call them without it. Removal clears an entry's alive flag as well as
 * dropping it from the list, which is how a post already under way learns of it.
 */
#include "Foundation/NSNotificationCenter.h"

#include <algorithm>

NSNotificationCenter* NSNotificationCenter::defaultCenter() {
    // Never deleted, so code that runs at exit can still reach it.
    static NSNotificationCenter* center = new NSNotificationCenter();
    return center;
}

void NSNotificationCenter::addObserverSelectorNameObject(const void* observer, Selector selector,
                                                         const std::string& name, const void* object) {
    if (!selector) return;
    auto e = std::make_shared<Entry>();
    e->observer = observer;
    e->selector = std::move(selector);
    e->name = name;
    e->object = object;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(std::move(e));
}

void NSNotificationCenter::removeObserver(const void* observer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Erasing alone would not reach the copies a running post holds; the flag does.
    for (auto& e : m_entries)
        if (e->observer == observer) e->alive = false;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const std::shared_ptr<Entry>& e) {
                        return !e->alive;
                    }),
                    m_entries.end());
}

void NSNotificationCenter::removeObserverNameObject(const void* observer, const std::string& name,
                                                    const void* object) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& e : m_entries) {
        if (e->observer != observer) continue;
        // An empty name or null object matches every entry of this observer, including those
        // registered with a specific one.
        if (!name.empty() && e->name != name) continue;
        if (object && e->object != object) continue;
        e->alive = false;
    }
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const std::shared_ptr<Entry>& e) {
                        return !e->alive;
                    }),
                    m_entries.end());
}

void NSNotificationCenter::postNotification(const NSNotification& n) {
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& e : m_entries) {
            // On the entry's side, an empty name or null object means no filter.
            if (!e->name.empty() && e->name != n.name()) continue;
            if (e->object && e->object != n.object()) continue;
            targets.push_back(e);
        }
    }
    for (auto& e : targets) {
        bool alive;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            alive = e->alive;
        }
        // Called with the mutex released, so a selector may add or remove observers or post again
        // without deadlock. Entries added meanwhile are not in targets and miss this notification.
        if (alive) e->selector(n);
    }
}

void NSNotificationCenter::postNotificationNameObject(const std::string& name, const void* object) {
    postNotification(NSNotification(name, object));
}

void NSNotificationCenter::postNotificationNameObjectUserInfo(const std::string& name, const void* object,
                                                             const NSDictionary& userInfo) {
    postNotification(NSNotification(name, object, userInfo));
}

size_t NSNotificationCenter::observerCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts registrations, not distinct observers.
    return m_entries.size();
}
