/*
 * Tells whether the network is reachable and announces it on the main run loop. status() answers
 * with the override when one is set and otherwise asks the interfaces; startMonitoring() and
 * setStatusOverride() pass that answer to post(), which sends nothing unless monitoring is on. One
 * mutex guards the handler, the override and the monitoring flag.
 */
#include "HTTPClient/SDKReachability.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace sdk {

const char* const ReachabilityDidChangeNotification = "SDKReachabilityDidChangeNotification";
const char* const ReachabilityNotificationStatusItem = "SDKReachabilityNotificationStatusItem";

Reachability& Reachability::shared() {
    // Never freed, so it stays usable while the process is ending.
    static Reachability* r = new Reachability();
    return *r;
}

const char* Reachability::nameOf(Status status) {
    switch (status) {
    case NotReachable: return "NotReachable";
    case ReachableViaWWAN: return "ReachableViaWWAN";
    case ReachableViaWiFi: return "ReachableViaWiFi";
    default: return "Unknown";
    }
}

Reachability::Status Reachability::measured() const {
    ifaddrs* list = nullptr;
    // A failed query says nothing about the network, so it is not reported as NotReachable.
    if (getifaddrs(&list) != 0) return Unknown;
    bool up = false;
    for (ifaddrs* i = list; i; i = i->ifa_next)
        if ((i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING)) up = true;
    freeifaddrs(list);
    return up ? ReachableViaWiFi : NotReachable;
}

Reachability::Status Reachability::status() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_overridden ? m_override : measured();
}

void Reachability::post(Status status) {
    std::function<void(Status)> handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_monitoring) return;
        // Copied so that it is called without the mutex held and may itself call this object.
        handler = m_handler;
    }
    NSRunLoop::mainRunLoop()->performBlock([handler, status] {
        if (handler) handler(status);
        NSDictionary info;
        info[ReachabilityNotificationStatusItem] = NSValue::numberWithInt(static_cast<int>(status));
        NSNotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(ReachabilityDidChangeNotification,
                                                                                nullptr, info);
    });
}

void Reachability::startMonitoring() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_monitoring = true;
    }
    // Outside the scope above, because status() and post() lock the same mutex, which is not
    // recursive.
    post(status());
}

void Reachability::stopMonitoring() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_monitoring = false;
}

void Reachability::setStatusChangeHandler(std::function<void(Status)> handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

void Reachability::setStatusOverride(Status status) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_overridden = status != Unknown;
        m_override = status;
    }
    // Reads the status afresh instead of sending the argument: after Unknown the measured status
    // goes out, for example ReachableViaWiFi.
    post(this->status());
}

}  // namespace sdk
