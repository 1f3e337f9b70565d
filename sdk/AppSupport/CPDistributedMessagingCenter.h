#ifndef SDK_APPSUPPORT_CPDISTRIBUTEDMESSAGINGCENTER_H
#define SDK_APPSUPPORT_CPDISTRIBUTEDMESSAGINGCENTER_H

#include "Foundation/NSObject.h"
#include "Foundation/NSValue.h"
#include "Foundation/SDKSettingsLimit.h"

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
//
// The server's run loop is usually the one that draws frames, so the
// server never waits on a client: sockets are non-blocking, each client's
// bytes are gathered as they come, and a client that has not sent its
// whole message (or taken its whole reply) within clientTimeout()
// milliseconds is dropped. Bursts of clients wait in a backlog of kListenBacklog and up
// to kMaxClients are served at once. So that silent clients cannot keep
// the others out, one process holds at most kMaxClientsPerPeer of them
// (more from it are refused), a client's message is read as soon as it is
// accepted, and a newcomer to a full table takes the place of a client
// that has not sent its message: one of the process holding the most,
// one that has sent nothing before one that has sent some, the longest
// waiting first.
class CPDistributedMessagingCenter : public NSObject {
public:
    typedef std::function<NSDictionary(const std::string& name, const NSDictionary& userInfo)> Handler;
    // How the server learns the uid and the process of a connected peer
    // (SO_PEERCRED by default). Returns false when they cannot be learnt.
    typedef std::function<bool(int fd, uid_t* uid, pid_t* pid)> PeerCredentials;

    static const size_t kMaxMessageBytes = 64 * 1024;
    static const int kListenBacklog = 128;
    static const size_t kMaxClients = 64;
    static const size_t kMaxClientsPerPeer = 48;
    // Settings key "talvo.message_client_timeout_ms" (its default is the
    // settings table's).
    static sdk::SettingsLimit& clientTimeout();

    static CPDistributedMessagingCenter* centerNamed(const std::string& name);

    // One server per name and device root. A server holds the lock file
    // beside its socket while it runs, so two starting at the same instant
    // cannot both take the socket: the second finds the lock taken and
    // serves nothing, and says so. A socket some process answers on is
    // left to it likewise; a socket nobody answers on, left by a process
    // that ended, is replaced. At stop the socket is removed only while it
    // is still the one this centre bound, so a server that started in its
    // place since is not cut off.
    void runServerOnCurrentThread();
    void stopServer();
    // Whether a process serves the centre named name on the current
    // device root: a connection to its socket is taken.
    static bool serverAnswers(const std::string& name);
    bool isServerRunning() const { return m_nListenFd >= 0; }
    // Clients connected and not yet done with (tests).
    size_t clientCount() const { return m_clients.size(); }
    void registerForMessageNameTargetSelector(const std::string& message, Handler handler);
    void unregisterForMessageName(const std::string& message);

    // Sends the message and waits at most timeout seconds for the reply.
    // False (with a reason) when no server answered.
    bool sendMessageAndReceiveReplyName(const std::string& message, const NSDictionary& userInfo, double timeout,
                                        NSDictionary* reply, std::string* error = nullptr);

    // The folder of the sockets; the socket and lock file of the centre
    // (or other lock holder) of that name; this centre's.
    static std::string socketFolder();
    static std::string socketPathOf(const std::string& name);
    static std::string serverLockPathOf(const std::string& name);
    std::string socketPath() const { return socketPathOf(m_name); }
    std::string lockPath() const { return serverLockPathOf(m_name); }

    enum class Lock { Taken, HeldElsewhere, Unusable };
    // Takes the lock file serverLockPathOf(name) (the socket folder made
    // owner-only when missing) for as long as *fd stays open: another
    // process that asks meanwhile gets HeldElsewhere. The kernel lets the
    // lock go when the process ends, however it ends. Unusable: the folder
    // or the file cannot be used (problem says why).
    static Lock takeLock(const std::string& name, int* fd, std::string* problem);

    // A message's body (what follows the length prefix) as its name and
    // user info; false for anything that is not a dictionary. Every
    // message a server receives goes through here.
    static bool decodeMessage(const std::string& payload, std::string* name, NSDictionary* userInfo);

    static void setPeerCredentials(PeerCredentials check);  // empty: the default
    // Frees every centre (tests).
    static void purgeCenters();

    const char* className() const override { return "CPDistributedMessagingCenter"; }

private:
    explicit CPDistributedMessagingCenter(const std::string& name);
    ~CPDistributedMessagingCenter() override;
    struct Client {
        int fd = -1;
        int token = -1;
        pid_t peer = 0;
        double accepted = 0;  // steady-clock seconds
        double deadline = 0;  // steady-clock seconds
        std::string in;       // the length prefix, then the message
        std::string out;      // the framed reply
        size_t sent = 0;
        bool replying = false;
    };

    void acceptClients();
    bool peerAllowed(int fd, pid_t* pid);
    size_t clientsOf(pid_t peer) const;
    bool makeRoom();
    void clientReady(int fd, short revents);
    void receive(Client& client);
    void answer(Client& client);
    void transmit(Client& client);
    void dropClient(int fd, const char* reason);
    void dropExpiredClients();
    void armTimer();
    NSDictionary handle(const std::string& payload, bool* refused);

    std::string m_name;
    int m_nListenFd = -1;
    int m_nLockFd = -1;  // the lock file, held while serving
    // The socket this server bound, to tell it from one bound there since.
    std::string m_boundPath;
    dev_t m_boundDev = 0;
    ino_t m_boundIno = 0;
    int m_nRunLoopToken = -1;
    int m_nTimerFd = -1;
    int m_nTimerToken = -1;
    void* m_pRunLoop = nullptr;
    std::map<std::string, Handler> m_handlers;
    std::map<int, Client> m_clients;
    uint64_t m_nRefusedForPeer = 0;
    uint64_t m_nMadeRoom = 0;
};

#endif
