#ifndef SDK_FOUNDATION_NSNOTIFICATIONCENTER_H
#define SDK_FOUNDATION_NSNOTIFICATIONCENTER_H

#include "Foundation/NSValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A notification: its name, the sending object (compared by address) and
// a user-info dictionary.
class NSNotification {
public:
    NSNotification(std::string name, const void* object = nullptr, NSDictionary userInfo = NSDictionary())
        : m_sName(std::move(name)), m_pObject(object), m_userInfo(std::move(userInfo)) {}
    static NSNotification notificationWithNameObjectUserInfo(const std::string& name, const void* object,
                                                             const NSDictionary& userInfo) {
        return NSNotification(name, object, userInfo);
    }
    const std::string& name() const { return m_sName; }
    const void* object() const { return m_pObject; }
    const NSDictionary& userInfo() const { return m_userInfo; }

private:
    std::string m_sName;
    const void* m_pObject;
    NSDictionary m_userInfo;
};

// The platform's notification centre by name. Observers are delivered to
// synchronously on the posting thread, in the order they registered; an
// observer removed while a post is under way is not called after its
// removal. Any thread may add, remove and post.
class NSNotificationCenter {
public:
    typedef std::function<void(const NSNotification&)> Selector;

    static NSNotificationCenter* defaultCenter();

    // An empty name matches every name; a null object every sender.
    void addObserverSelectorNameObject(const void* observer, Selector selector, const std::string& name,
                                       const void* object);
    void removeObserver(const void* observer);
    void removeObserverNameObject(const void* observer, const std::string& name, const void* object);

    void postNotification(const NSNotification& notification);
    void postNotificationNameObject(const std::string& name, const void* object);
    void postNotificationNameObjectUserInfo(const std::string& name, const void* object, const NSDictionary& userInfo);

    size_t observerCount() const;

private:
    struct Entry {
        const void* observer;
        Selector selector;
        std::string name;
        const void* object;
        bool alive = true;
    };
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

#endif
