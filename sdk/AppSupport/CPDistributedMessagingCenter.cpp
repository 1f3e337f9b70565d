/*
 * Passes named messages with dictionaries between processes of one user over Unix sockets, one
 * request and one reply per connection. Both directions use a 4-byte big-endian length followed by
 * a property list. The server runs without blocking on a run loop: acceptClients() admits a
 * client, receive() collects its message, answer() calls the handler and transmit() sends the
 * reply, with m_clients holding the state between passes and a timer dropping late clients. The
 * sender, sendMessageAndReceiveReplyName(), works synchronously against one deadline. Handlers may
 * stop the server, so code that runs after one must look its client up again.
 */
#include "AppSupport/CPDistributedMessagingCenter.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKPropertyList.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::map<std::string, CPDistributedMessagingCenter*>& centers() {
    static std::map<std::string, CPDistributedMessagingCenter*> all;
    return all;
}

// While this function is empty, peerAllowed() asks the kernel through defaultPeerCredentials().
CPDistributedMessagingCenter::PeerCredentials& peerCredentials() {
    static CPDistributedMessagingCenter::PeerCredentials check;
    return check;
}

// The kernel recorded these values when the connection was made; the peer does not supply them in
// its message.
bool defaultPeerCredentials(int fd, uid_t* uid, pid_t* pid) {
    struct ucred cred;
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    *uid = cred.uid;
    *pid = cred.pid;
    return true;
}

// Lines about an attack that repeats are written at its 1st, 2nd, 4th,
// 8th... occurrence, so it shows in the log without filling it.
bool worthALine(uint64_t count) { return (count & (count - 1)) == 0; }

// The steady clock does not jump when the wall clock is set, so deadlines built on it keep their
// length.
double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reads or writes exactly n bytes before the deadline.
bool transfer(int fd, char* data, size_t n, bool reading, double deadline) {
    size_t done = 0;
    while (done < n) {
        const double left = deadline - nowSeconds();
        if (left <= 0) return false;
        struct pollfd p = {fd, short(reading ? POLLIN : POLLOUT), 0};
        // Rounded up to a full millisecond: with 0.4 ms left the product truncates to 0, and poll
        // would return at once and be taken for a timeout.
        int r = poll(&p, 1, int(left * 1000) + 1);
        // The time left is worked out afresh on the next turn, so signals do not extend the
        // deadline.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        // MSG_NOSIGNAL turns a closed peer into an error return; a plain write would raise SIGPIPE
        // and could end the process.
        ssize_t k = reading ? read(fd, data + done, n - done) : send(fd, data + done, n - done, MSG_NOSIGNAL);
        if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (k <= 0) return false;
        done += size_t(k);
    }
    return true;
}

// The length and the payload share one deadline. An empty payload sends just the four length
// bytes.
bool sendFrame(int fd, const std::string& payload, double deadline) {
    uint32_t n = htonl(uint32_t(payload.size()));
    return transfer(fd, reinterpret_cast<char*>(&n), 4, false, deadline) &&
           transfer(fd, const_cast<char*>(payload.data()), payload.size(), false, deadline);
}

bool readFrame(int fd, std::string* payload, double deadline, std::string* error) {
    uint32_t n = 0;
    if (!transfer(fd, reinterpret_cast<char*>(&n), 4, true, deadline)) {
        *error = "no message";
        return false;
    }
    n = ntohl(n);
    // Checked before the string is sized, so a peer cannot make this process allocate whatever
    // length it announces.
    if (n > CPDistributedMessagingCenter::kMaxMessageBytes) {
        *error = "message too large";
        return false;
    }
    payload->assign(n, '\0');
    if (n && !transfer(fd, &(*payload)[0], n, true, deadline)) {
        *error = "message cut short";
        return false;
    }
    return true;
}

// The socket folder must belong to this user and be closed to others.
bool ownerOnlyFolder(const std::string& dir, bool create) {
    if (create && !sdk::createDirectories(dir, 0700)) return false;
    struct stat st;
    // lstat does not follow links, so a symbolic link in place of the folder is refused even if it
    // points to a suitable one.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    // Any permission for group or others counts: 0755 & 077 leaves 055. The server side (create)
    // tightens the mode to 0700, while the sender changes nothing and gives up.
    if ((st.st_mode & 077) != 0) {
        if (!create || chmod(dir.c_str(), 0700) != 0) return false;
    }
    return true;
}

// Why dir is not a folder of this user that only it may enter, for the
// log: a device root that is a file is no permission problem.
std::string folderProblem(const std::string& dir) {
    struct stat st;
    if (lstat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return dir + " is not a folder";
        if (st.st_uid != geteuid()) return "the folder " + dir + " belongs to another user";
        return "the folder " + dir + " is not owner-only";
    }
    // Climbs to the nearest ancestor that exists. If /a/b is a file and dir is /a/b/c, the answer
    // names /a/b, which is the real obstacle.
    for (std::string up = sdk::parentDirectory(dir); !up.empty() && up != "/"; up = sdk::parentDirectory(up))
        if (stat(up.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode) ? "the folder " + dir + " cannot be made" : up + " is not a folder";
    return "the folder " + dir + " cannot be made";
}

// A socket address for path. Socket addresses are short (108 bytes);
// a longer path is reached through a handle on its folder, which *dirFd
// then holds until the caller closes it.
bool socketAddress(const std::string& path, sockaddr_un* addr, int* dirFd) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    *dirFd = -1;
    std::string usable = path;
    // The comparison is >= because one byte must remain for the terminating zero, which the memset
    // above has already put there.
    if (usable.size() >= sizeof addr->sun_path) {
        const size_t slash = path.rfind('/');
        *dirFd = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (*dirFd < 0) return false;
        // The kernel resolves this short path through the open folder, so dirFd must stay open
        // until bind or connect is done. With descriptor 12 and a 64-character name it takes 14 +
        // 2 + 1 + 64 + 5 = 86 bytes.
        usable = "/proc/self/fd/" + std::to_string(*dirFd) + path.substr(slash);
    }
    if (usable.size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, usable.c_str(), usable.size());
    return true;
}

// Whether a process listens on the socket at path: it takes the
// connection, or would once its backlog has room. A socket file nobody
// listens on (its process ended) refuses it.
bool socketAnswers(const std::string& path) {
    sockaddr_un addr;
    int dirFd = -1;
    if (!socketAddress(path, &addr, &dirFd)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A non-blocking connect on a Unix socket gives EAGAIN when the backlog is full, which still
    // proves that somebody listens.
    const bool live =
        fd >= 0 && (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 || errno == EAGAIN);
    if (fd >= 0) close(fd);
    if (dirFd >= 0) close(dirFd);
    return live;
}

// The name becomes part of a file name. Without '/' it cannot lead out of the socket folder, and
// the limit of 64 keeps the path through /proc/self/fd short enough.
bool validName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

}  // namespace

// One centre per name within the process, created on first use. The map keeps it until
// purgeCenters(), so callers share the same handlers and server.
CPDistributedMessagingCenter* CPDistributedMessagingCenter::centerNamed(const std::string& name) {
    auto it = centers().find(name);
    if (it != centers().end()) return it->second;
    CPDistributedMessagingCenter* center = new CPDistributedMessagingCenter(name);
    centers()[name] = center;
    return center;
}

// Stops the servers first, because another holder of a reference could keep a centre alive beyond
// the release.
void CPDistributedMessagingCenter::purgeCenters() {
    for (auto& entry : centers()) {
        entry.second->stopServer();
        entry.second->release();
    }
    centers().clear();
}

sdk::SettingsLimit& CPDistributedMessagingCenter::clientTimeout() {
    static sdk::SettingsLimit limit("talvo.message_client_timeout_ms");
    return limit;
}

void CPDistributedMessagingCenter::setPeerCredentials(PeerCredentials check) { peerCredentials() = std::move(check); }

CPDistributedMessagingCenter::CPDistributedMessagingCenter(const std::string& name) : m_name(name) {}

CPDistributedMessagingCenter::~CPDistributedMessagingCenter() { stopServer(); }

std::string CPDistributedMessagingCenter::socketFolder() {
    return sdk::devicePath("/var/mobile/Library/Talvo/messaging");
}

std::string CPDistributedMessagingCenter::socketPathOf(const std::string& name) {
    return socketFolder() + "/" + name + ".sock";
}

std::string CPDistributedMessagingCenter::serverLockPathOf(const std::string& name) {
    return socketFolder() + "/" + name + ".lock";
}

// Tries an exclusive lock without waiting. On Taken the caller owns *fd, and closing it releases
// the lock; the kernel also does so when the process ends, so a lock file left on disk blocks
// nobody. In the other cases *fd is -1, and *problem is set only for Unusable.
CPDistributedMessagingCenter::Lock CPDistributedMessagingCenter::takeLock(const std::string& name, int* fd,
                                                                         std::string* problem) {
    *fd = -1;
    const std::string dir = socketFolder();
    if (!ownerOnlyFolder(dir, true)) {
        *problem = folderProblem(dir);
        return Lock::Unusable;
    }
    const std::string path = serverLockPathOf(name);
    // O_NOFOLLOW refuses a symbolic link at this path, and O_CLOEXEC keeps the lock from passing
    // to a program started by this process, which would hold it on.
    const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) {
        *problem = "cannot open " + path + ": " + std::strerror(errno);
        return Lock::Unusable;
    }
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close() may overwrite errno.
        const int error = errno;
        close(lock);
        if (error == EWOULDBLOCK) return Lock::HeldElsewhere;
        *problem = "cannot lock " + path + ": " + std::strerror(error);
        return Lock::Unusable;
    }
    *fd = lock;
    return Lock::Taken;
}

// Takes the folder, the lock, the socket and the run loop registrations in that order. Members are
// set only once listening has succeeded, so each earlier return leaves the centre stopped and must
// close its own descriptors. A second call while serving does nothing.
void CPDistributedMessagingCenter::runServerOnCurrentThread() {
    if (m_nListenFd >= 0) return;
    if (!validName(m_name)) {
        NSLog("messaging centre: the name %s is not usable", m_name.c_str());
        return;
    }
    const std::string dir = socketFolder();
    if (!ownerOnlyFolder(dir, true)) {
        NSLog("messaging centre: %s; no server", folderProblem(dir).c_str());
        return;
    }
    sockaddr_un addr;
    const std::string path = socketPath();
    int dirFd = -1;
    if (!socketAddress(path, &addr, &dirFd)) {
        NSLog("messaging centre: the socket path is too long");
        return;
    }
    // Held from before the bind to the stop: between another server's
    // bind and its listen its socket answers nobody yet, and without the
    // lock it would look left behind and be removed.
    std::string problem;
    int lockFd = -1;
    switch (takeLock(m_name, &lockFd, &problem)) {
    case Lock::Taken:
        break;
    case Lock::HeldElsewhere:
        NSLog("messaging centre %s: another process serves %s; no server here", m_name.c_str(), path.c_str());
        if (dirFd >= 0) close(dirFd);
        return;
    case Lock::Unusable:
        NSLog("messaging centre %s: %s; no server", m_name.c_str(), problem.c_str());
        if (dirFd >= 0) close(dirFd);
        return;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    // bind fails with EADDRINUSE for any existing file at the path, whether or not a process still
    // listens there, so the path is probed before it is removed.
    if (!bound && fd >= 0 && errno == EADDRINUSE) {
        // Removing the socket of a server that still runs would cut it
        // off from every client while it goes on as if nothing happened.
        if (socketAnswers(path)) {
            NSLog("messaging centre %s: another process serves %s; no server here", m_name.c_str(), path.c_str());
            close(fd);
            close(lockFd);
            if (dirFd >= 0) close(dirFd);
            return;
        }
        // Left by a server whose process ended.
        unlink(path.c_str());
        bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    const bool listening = bound && listen(fd, kListenBacklog) == 0;
    if (dirFd >= 0) close(dirFd);
    struct stat mine;
    // Device and inode identify this very socket file; stopServer() compares them before it
    // unlinks the path.
    if (!listening || lstat(path.c_str(), &mine) != 0) {
        NSLog("messaging centre: cannot listen on %s: %s", path.c_str(), std::strerror(errno));
        if (fd >= 0) close(fd);
        close(lockFd);
        return;
    }
    chmod(path.c_str(), 0600);
    m_boundPath = path;
    m_boundDev = mine.st_dev;
    m_boundIno = mine.st_ino;
    m_nListenFd = fd;
    m_nLockFd = lockFd;
    // Deadlines are real time even under the stepped clock: they protect
    // the process, not the animation.
    m_nTimerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    m_pRunLoop = loop;
    m_nRunLoopToken = loop->addFileDescriptor(fd, POLLIN, [this](int, short) { acceptClients(); });
    // Without a timer the server still works, but late clients are then dropped only when the next
    // connection arrives.
    if (m_nTimerFd >= 0) {
        m_nTimerToken = loop->addFileDescriptor(m_nTimerFd, POLLIN, [this](int timer, short) {
            // Reading the expiry count makes the timer descriptor unreadable again; otherwise the
            // loop would call back at once, over and over.
            uint64_t expirations = 0;
            (void)!read(timer, &expirations, sizeof expirations);
            dropExpiredClients();
            armTimer();
        });
    }
}

// Closes the clients without a reply, then the registrations, the timer and the listening socket.
// It may run inside a handler, so callers up the stack must not touch a Client reference
// afterwards. Registered handlers stay for a later start.
void CPDistributedMessagingCenter::stopServer() {
    if (m_nListenFd < 0) return;
    NSRunLoop* loop = static_cast<NSRunLoop*>(m_pRunLoop);
    for (auto& entry : m_clients) {
        // Deregistered before the close, as the number could soon belong to another file.
        if (loop) loop->removeFileDescriptor(entry.second.token);
        close(entry.first);
    }
    m_clients.clear();
    if (loop) {
        loop->removeFileDescriptor(m_nRunLoopToken);
        if (m_nTimerToken >= 0) loop->removeFileDescriptor(m_nTimerToken);
    }
    m_pRunLoop = nullptr;
    m_nRunLoopToken = -1;
    m_nTimerToken = -1;
    if (m_nTimerFd >= 0) close(m_nTimerFd);
    m_nTimerFd = -1;
    close(m_nListenFd);
    m_nListenFd = -1;
    // Only while the path is still this server's socket: a server that
    // replaced it meanwhile keeps its clients.
    struct stat now;
    if (lstat(m_boundPath.c_str(), &now) == 0 && now.st_dev == m_boundDev && now.st_ino == m_boundIno)
        unlink(m_boundPath.c_str());
    m_boundPath.clear();
    // Last, once the socket is gone: the next server finds no socket.
    close(m_nLockFd);
    m_nLockFd = -1;
}

// Connects and closes without sending a byte; receive() on the other side recognises this and logs
// nothing.
bool CPDistributedMessagingCenter::serverAnswers(const std::string& name) {
    return validName(name) && socketAnswers(socketPathOf(name));
}

void CPDistributedMessagingCenter::registerForMessageNameTargetSelector(const std::string& message, Handler handler) {
    m_handlers[message] = std::move(handler);
}

void CPDistributedMessagingCenter::unregisterForMessageName(const std::string& message) { m_handlers.erase(message); }

bool CPDistributedMessagingCenter::peerAllowed(int fd, pid_t* pid) {
    uid_t uid = 0;
    *pid = 0;
    const PeerCredentials& check = peerCredentials();
    const bool known = check ? check(fd, &uid, pid) : defaultPeerCredentials(fd, &uid, pid);
    // Only the same effective user is served, and credentials that cannot be read count as a
    // refusal.
    if (known && uid == geteuid()) return true;
    NSLog("messaging centre %s: refused a message from uid %ld", m_name.c_str(), known ? long(uid) : -1L);
    return false;
}

size_t CPDistributedMessagingCenter::clientsOf(pid_t peer) const {
    size_t n = 0;
    for (const auto& entry : m_clients)
        if (entry.second.peer == peer) ++n;
    return n;
}

// Chooses a client to drop when all slots are taken: first from the process with the most
// connections, then one that has sent nothing yet, then the one accepted earliest. If A holds 5
// connections and B holds 2, one of A's goes even if B's are older. Returns false when all clients
// are already taking their replies.
bool CPDistributedMessagingCenter::makeRoom() {
    std::map<pid_t, size_t> held;
    // Counts replying clients too, since they occupy slots of their process even though they
    // cannot be chosen.
    for (const auto& entry : m_clients) ++held[entry.second.peer];
    const Client* victim = nullptr;
    for (const auto& entry : m_clients) {
        const Client& c = entry.second;
        // A client taking its reply has had its turn; it leaves soon.
        if (c.replying) continue;
        if (!victim) {
            victim = &c;
            continue;
        }
        const size_t mine = held[c.peer], theirs = held[victim->peer];
        if (mine != theirs) {
            if (mine > theirs) victim = &c;
        } else if (c.in.empty() != victim->in.empty()) {
            if (c.in.empty()) victim = &c;
        } else if (c.accepted < victim->accepted) {
            victim = &c;
        }
    }
    if (!victim) return false;
    if (worthALine(++m_nMadeRoom))
        NSLog("messaging centre %s: %zu clients are being served; dropped one that had not sent its message "
              "to make room (%llu so far)",
              m_name.c_str(), m_clients.size(), static_cast<unsigned long long>(m_nMadeRoom));
    // Done after the loop, because dropping erases the map entry that victim points to.
    dropClient(victim->fd, nullptr);
    return true;
}

void CPDistributedMessagingCenter::acceptClients() {
    // Frees the slots of late clients before new ones are counted against the limits.
    dropExpiredClients();
    // Everything waiting in the backlog, so a burst is taken in one pass.
    while (m_nListenFd >= 0) {
        int fd = accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            break;
        }
        pid_t peer = 0;
        if (!peerAllowed(fd, &peer)) {
            close(fd);
            continue;
        }
        // This limit per process comes before the overall one, so a process at its own limit
        // cannot push out the clients of others.
        const size_t held = clientsOf(peer);
        if (held >= kMaxClientsPerPeer) {
            if (worthALine(++m_nRefusedForPeer))
                NSLog("messaging centre %s: refused a client: process %ld holds %zu connections (%llu refused so far)",
                      m_name.c_str(), long(peer), held, static_cast<unsigned long long>(m_nRefusedForPeer));
            close(fd);
            continue;
        }
        if (m_clients.size() >= kMaxClients && !makeRoom()) {
            NSLog("messaging centre %s: refused a client: %zu clients are being served", m_name.c_str(),
                  m_clients.size());
            close(fd);
            continue;
        }
        Client& client = m_clients[fd];
        client.fd = fd;
        client.peer = peer;
        client.accepted = nowSeconds();
        // The limit is in milliseconds, deadlines are in seconds: 1500 becomes 1.5. It covers the
        // whole message, so sending byte by byte does not prolong it.
        client.deadline = client.accepted + double(clientTimeout().value()) / 1000.0;
        // The token must be stored before receive() runs, because dropClient() uses it to
        // deregister.
        client.token = static_cast<NSRunLoop*>(m_pRunLoop)
                           ->addFileDescriptor(fd, POLLIN, [this](int ready, short revents) { clientReady(ready, revents); });
        // A client usually sends its message right after connecting, so
        // it is often here already: answered now, it needs no slot for
        // long (the handler may stop the server, which ends the loop).
        receive(client);
    }
    // If a handler stopped the server, the timer descriptor is already -1 and this does nothing.
    armTimer();
}

void CPDistributedMessagingCenter::clientReady(int fd, short revents) {
    // The client may have been dropped earlier in the same pass, so the descriptor alone does not
    // prove that it is still there.
    auto it = m_clients.find(fd);
    if (it == m_clients.end()) return;
    Client& client = it->second;
    // The events are not examined here: if the peer has gone, send() in transmit() reports it.
    if (client.replying) {
        transmit(client);
        return;
    }
    if (revents & (POLLIN | POLLHUP | POLLERR)) receive(client);
}

// Reads what is available and returns to the run loop when there is no more; client.in keeps the
// partial message until the next call. After answer() or dropClient() the reference may be dead,
// so both are followed by a return.
void CPDistributedMessagingCenter::receive(Client& client) {
    const int fd = client.fd;
    char buffer[16384];
    for (;;) {
        // The prefix first, then no more than the message it announces.
        size_t want = sizeof buffer;
        if (client.in.size() < 4) {
            want = 4 - client.in.size();
        } else {
            uint32_t n = 0;
            std::memcpy(&n, client.in.data(), 4);
            n = ntohl(n);
            if (n > kMaxMessageBytes) {
                dropClient(fd, "message too large");
                return;
            }
            // The length counts the payload only. An announced length of 10 is complete at 14
            // bytes; a length of 0 is complete with the prefix and goes to answer() as an empty
            // payload.
            const size_t total = 4 + size_t(n);
            if (client.in.size() == total) {
                answer(client);
                return;
            }
            want = std::min(want, total - client.in.size());
        }
        ssize_t k = read(fd, buffer, want);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (k <= 0) {
            // A peer that leaves before its first byte only looked whether
            // a server is there (a second host on this device root does).
            const bool looked = k == 0 && client.in.empty();
            dropClient(fd, looked ? nullptr : client.in.size() < 4 ? "no message" : "message cut short");
            return;
        }
        client.in.append(buffer, size_t(k));
    }
}

bool CPDistributedMessagingCenter::decodeMessage(const std::string& payload, std::string* name,
                                                 NSDictionary* userInfo) {
    NSValue request;
    if (!sdk::propertyListFromData(payload, &request) || request.kind() != NSValue::Kind::Dictionary) return false;
    const NSDictionary& dict = *request.dictionaryValue();
    auto nameIt = dict.find("name");
    auto infoIt = dict.find("userInfo");
    *name = nameIt != dict.end() ? nameIt->second.stringValue() : "";
    userInfo->clear();
    // A missing userInfo, or one that is not a dictionary, is passed on as an empty one; only a
    // payload that is no dictionary at all makes the message invalid.
    if (infoIt != dict.end() && infoIt->second.kind() == NSValue::Kind::Dictionary)
        *userInfo = *infoIt->second.dictionaryValue();
    return true;
}

// Sets *refused only for an undecodable message, which gets no reply at all. An unknown name gets
// a dictionary with "error" and no "reply", which the sender reports as "refused".
NSDictionary CPDistributedMessagingCenter::handle(const std::string& payload, bool* refused) {
    *refused = false;
    std::string name;
    NSDictionary userInfo;
    if (!decodeMessage(payload, &name, &userInfo)) {
        NSLog("messaging centre %s: refused a message that is not a dictionary", m_name.c_str());
        *refused = true;
        return NSDictionary();
    }
    NSDictionary answer;
    auto handler = m_handlers.find(name);
    if (handler == m_handlers.end()) {
        NSLog("messaging centre %s: no handler for %s", m_name.c_str(), name.c_str());
        answer["error"] = NSValue("no handler");
    } else {
        // A copy, so that a handler may unregister or replace itself while it runs.
        Handler h = handler->second;
        answer["reply"] = NSValue(h(name, userInfo));
    }
    return answer;
}

void CPDistributedMessagingCenter::answer(Client& client) {
    const int fd = client.fd;
    bool refused = false;
    // The payload is copied out of the client first, so it outlives the client should the handler
    // stop the server. From here on the parameter client must not be used.
    const NSDictionary reply = handle(client.in.substr(4), &refused);
    // The handler may have stopped the server or dropped this client.
    auto it = m_clients.find(fd);
    if (it == m_clients.end()) return;
    std::string xml;
    if (refused || !sdk::propertyListToXML(reply, &xml) || xml.size() > kMaxMessageBytes) {
        // The sender sees the connection close without a message and reports "no reply".
        dropClient(fd, nullptr);
        return;
    }
    Client& c = it->second;
    uint32_t n = htonl(uint32_t(xml.size()));
    c.out.assign(reinterpret_cast<const char*>(&n), 4);
    c.out += xml;
    c.sent = 0;
    c.replying = true;
    // A fresh time limit for the reply, so a slow handler does not use up the time the client has
    // to read it.
    c.deadline = nowSeconds() + double(clientTimeout().value()) / 1000.0;
    NSRunLoop* loop = static_cast<NSRunLoop*>(m_pRunLoop);
    // The loop now has to wait for room to write instead of input, which takes a new registration
    // and token.
    loop->removeFileDescriptor(c.token);
    c.token = loop->addFileDescriptor(fd, POLLOUT, [this](int ready, short revents) { clientReady(ready, revents); });
    // Tried at once, since a short reply usually fits into the socket buffer and the slot is then
    // free without another pass.
    transmit(c);
}

// Sends as much as the socket takes; client.sent marks where the next call goes on. The connection
// is closed after the last byte, as it carries a single exchange.
void CPDistributedMessagingCenter::transmit(Client& client) {
    const int fd = client.fd;
    while (client.sent < client.out.size()) {
        ssize_t k = send(fd, client.out.data() + client.sent, client.out.size() - client.sent, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (k <= 0) {
            dropClient(fd, "the client left before the reply");
            return;
        }
        client.sent += size_t(k);
    }
    dropClient(fd, nullptr);
}

// The one place where a single client is removed: it deregisters, closes and erases in that order,
// and invalidates references to the Client. A null reason means that nothing is logged.
void CPDistributedMessagingCenter::dropClient(int fd, const char* reason) {
    auto it = m_clients.find(fd);
    if (it == m_clients.end()) return;
    if (reason) NSLog("messaging centre %s: refused a message: %s", m_name.c_str(), reason);
    if (m_pRunLoop) static_cast<NSRunLoop*>(m_pRunLoop)->removeFileDescriptor(it->second.token);
    close(fd);
    m_clients.erase(it);
}

void CPDistributedMessagingCenter::dropExpiredClients() {
    const double now = nowSeconds();
    // Collected first, because dropClient() erases from the map being walked.
    std::vector<std::pair<int, bool>> late;
    for (const auto& entry : m_clients)
        if (entry.second.deadline <= now) late.emplace_back(entry.first, entry.second.replying);
    for (const auto& l : late) dropClient(l.first, l.second ? "the client did not take its reply in time" : "no message in time");
}

// Sets the timer to the earliest deadline among the clients. With no clients the time stays zero,
// which disarms it.
void CPDistributedMessagingCenter::armTimer() {
    if (m_nTimerFd < 0) return;
    double first = 0;
    for (const auto& entry : m_clients)
        if (first == 0 || entry.second.deadline < first) first = entry.second.deadline;
    struct itimerspec when;
    std::memset(&when, 0, sizeof when);
    if (first > 0) {
        double wait = first - nowSeconds();
        // A deadline already reached must still fire: zero would disarm the timer and a negative
        // time would be rejected. A wait of 2.5 s becomes 2 s and 500000000 ns.
        if (wait < 0.001) wait = 0.001;
        when.it_value.tv_sec = time_t(wait);
        when.it_value.tv_nsec = long((wait - double(when.it_value.tv_sec)) * 1e9);
    }
    timerfd_settime(m_nTimerFd, 0, &when, nullptr);
}

// Blocks the calling thread. It returns true only if the answer holds a "reply" dictionary;
// otherwise *error, if given, receives the reason and *reply stays untouched.
bool CPDistributedMessagingCenter::sendMessageAndReceiveReplyName(const std::string& message,
                                                                  const NSDictionary& userInfo, double timeout,
                                                                  NSDictionary* reply, std::string* error) {
    std::string why;
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    if (!validName(m_name)) return fail("bad centre name");
    // No folder at all means that no server ever started here.
    struct stat folder;
    if (lstat(socketFolder().c_str(), &folder) != 0 && errno == ENOENT) return fail("no server");
    // Passes create as false: a sender neither makes the folder nor changes its mode.
    if (!ownerOnlyFolder(socketFolder(), false)) return fail("no owner-only messaging folder: " + folderProblem(socketFolder()));
    NSDictionary request;
    request["name"] = NSValue(message);
    request["userInfo"] = NSValue(userInfo);
    std::string xml;
    if (!sdk::propertyListToXML(request, &xml)) return fail("the message cannot be written");
    if (xml.size() > kMaxMessageBytes) return fail("message too large");
    sockaddr_un addr;
    int dirFd = -1;
    if (!socketAddress(socketPath(), &addr, &dirFd)) return fail("socket path too long");
    // The deleter closes the socket on each of the returns below.
    std::unique_ptr<int, void (*)(int*)> fd(new int(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)), [](int* p) {
        if (*p >= 0) close(*p);
        delete p;
    });
    const bool connected = *fd >= 0 && connect(*fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (dirFd >= 0) close(dirFd);
    if (!connected) return fail("no server");
    // One deadline, in seconds from here, covers both sending the message and waiting for the
    // reply.
    const double deadline = nowSeconds() + timeout;
    if (!sendFrame(*fd, xml, deadline)) return fail("sending failed");
    std::string payload;
    // readFrame() says "no message" when not even the length arrived, which from the sender's side
    // means that no reply came.
    if (!readFrame(*fd, &payload, deadline, &why)) return fail(why == "no message" ? "no reply" : why);
    NSValue answer;
    if (!sdk::propertyListFromData(payload, &answer) || answer.kind() != NSValue::Kind::Dictionary)
        return fail("bad reply");
    const NSDictionary& got = *answer.dictionaryValue();
    auto it = got.find("reply");
    if (it == got.end() || it->second.kind() != NSValue::Kind::Dictionary) return fail("refused");
    if (reply) *reply = *it->second.dictionaryValue();
    return true;
}
