#ifndef SDK_HTTPCLIENT_SDKREACHABILITY_H
#define SDK_HTTPCLIENT_SDKREACHABILITY_H

#include <functional>
#include <mutex>

namespace sdk {

// Network reachability as the phone reports it. Here the network counts
// as reachable through Wi-Fi while any interface (loopback included, the
// catalogue servers of the tests live there) is up; tests and hosts
// override the status and the change reaches the handler on the main
// run loop, followed there by ReachabilityDidChangeNotification on the
// default notification centre (user info: ReachabilityNotificationStatusItem,
// the status as a number), which pages observe.
extern const char* const ReachabilityDidChangeNotification;
extern const char* const ReachabilityNotificationStatusItem;

class Reachability {
public:
    enum Status { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

    static Reachability& shared();
    static const char* nameOf(Status status);

    // Reports the current status to the handler once, then every change.
    void startMonitoring();
    void stopMonitoring();
    void setStatusChangeHandler(std::function<void(Status)> handler);
    Status status();

    // Replaces what the interfaces say; Unknown returns to them.
    void setStatusOverride(Status status);

private:
    Status measured() const;
    void post(Status status);

    std::mutex m_mutex;
    std::function<void(Status)> m_handler;
    bool m_monitoring = false;
    bool m_overridden = false;
    Status m_override = Unknown;
};

}  // namespace sdk

#endif
