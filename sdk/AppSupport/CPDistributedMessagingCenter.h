#ifndef SDK_APPSUPPORT_CPDISTRIBUTEDMESSAGINGCENTER_H
#define SDK_APPSUPPORT_CPDISTRIBUTEDMESSAGINGCENTER_H

#include "Foundation/NSObject.h"
#include "Foundation/NSValue.h"

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>

// A named messaging centre between processes of one user. The server
// side runs on a run loop and hands each message to the handler
// registered for its name; the client sends a message and waits for the
// reply. Messages travel over a Unix socket in an owner-only folder
// under the device root; a peer of another uid is refused, and a message
// larger than kMaxMessageBytes is refused.
class CPDistributedMessagingCenter : public NSObject {
public:
    typedef std::function<NSDictionary(const std::string& name, const NSDictionary& userInfo)> Handler;
    // How the server learns the uid of a connected peer (SO_PEERCRED by
    // default). Returns false when it cannot be learnt.
    typedef std::function<bool(int fd, uid_t* uid)> PeerCredentials;

    static const size_t kMaxMessageBytes = 64 * 1024;

    static CPDistributedMessagingCenter* centerNamed(const std::string& name);

    void runServerOnCurrentThread();
    void stopServer();
    bool isServerRunning() const { return m_nListenFd >= 0; }
    void registerForMessageNameTargetSelector(const std::string& message, Handler handler);
    void unregisterForMessageName(const std::string& message);

    // Sends the message and waits at most timeout seconds for the reply.
    // False (with a reason) when no server answered.
    bool sendMessageAndReceiveReplyName(const std::string& message, const NSDictionary& userInfo, double timeout,
                                        NSDictionary* reply, std::string* error = nullptr);

    // The folder of the sockets and this centre's socket.
    static std::string socketFolder();
    std::string socketPath() const;

    static void setPeerCredentials(PeerCredentials check);  // empty: the default
    // Frees every centre (tests).
    static void purgeCenters();

    const char* className() const override { return "CPDistributedMessagingCenter"; }

private:
    explicit CPDistributedMessagingCenter(const std::string& name);
    ~CPDistributedMessagingCenter() override;
    void acceptClient();
    void serveClient(int fd);

    std::string m_name;
    int m_nListenFd = -1;
    int m_nRunLoopToken = -1;
    void* m_pRunLoop = nullptr;
    std::map<std::string, Handler> m_handlers;
};

#endif
