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
#include <map>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::map<std::string, CPDistributedMessagingCenter*>& centers() {
    static std::map<std::string, CPDistributedMessagingCenter*> all;
    return all;
}

CPDistributedMessagingCenter::PeerCredentials& peerCredentials() {
    static CPDistributedMessagingCenter::PeerCredentials check;
    return check;
}

bool defaultPeerCredentials(int fd, uid_t* uid) {
    struct ucred cred;
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    *uid = cred.uid;
    return true;
}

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
        int r = poll(&p, 1, int(left * 1000) + 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        ssize_t k = reading ? read(fd, data + done, n - done) : send(fd, data + done, n - done, MSG_NOSIGNAL);
        if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (k <= 0) return false;
        done += size_t(k);
    }
    return true;
}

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
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0) {
        if (!create || chmod(dir.c_str(), 0700) != 0) return false;
    }
    return true;
}

// A socket address for path. Socket addresses are short (108 bytes);
// a longer path is reached through a handle on its folder, which *dirFd
// then holds until the caller closes it.
bool socketAddress(const std::string& path, sockaddr_un* addr, int* dirFd) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    *dirFd = -1;
    std::string usable = path;
    if (usable.size() >= sizeof addr->sun_path) {
        const size_t slash = path.rfind('/');
        *dirFd = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (*dirFd < 0) return false;
        usable = "/proc/self/fd/" + std::to_string(*dirFd) + path.substr(slash);
    }
    if (usable.size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, usable.c_str(), usable.size());
    return true;
}

bool validName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

}  // namespace

CPDistributedMessagingCenter* CPDistributedMessagingCenter::centerNamed(const std::string& name) {
    auto it = centers().find(name);
    if (it != centers().end()) return it->second;
    CPDistributedMessagingCenter* center = new CPDistributedMessagingCenter(name);
    centers()[name] = center;
    return center;
}

void CPDistributedMessagingCenter::purgeCenters() {
    for (auto& entry : centers()) {
        entry.second->stopServer();
        entry.second->release();
    }
    centers().clear();
}

void CPDistributedMessagingCenter::setPeerCredentials(PeerCredentials check) { peerCredentials() = std::move(check); }

CPDistributedMessagingCenter::CPDistributedMessagingCenter(const std::string& name) : m_name(name) {}

CPDistributedMessagingCenter::~CPDistributedMessagingCenter() { stopServer(); }

std::string CPDistributedMessagingCenter::socketFolder() {
    return sdk::devicePath("/var/mobile/Library/Talvo/messaging");
}

std::string CPDistributedMessagingCenter::socketPath() const { return socketFolder() + "/" + m_name + ".sock"; }

void CPDistributedMessagingCenter::runServerOnCurrentThread() {
    if (m_nListenFd >= 0) return;
    if (!validName(m_name)) {
        NSLog("messaging centre: the name %s is not usable", m_name.c_str());
        return;
    }
    const std::string dir = socketFolder();
    if (!ownerOnlyFolder(dir, true)) {
        NSLog("messaging centre: the folder %s is not owner-only; no server", dir.c_str());
        return;
    }
    sockaddr_un addr;
    const std::string path = socketPath();
    int dirFd = -1;
    if (!socketAddress(path, &addr, &dirFd)) {
        NSLog("messaging centre: the socket path is too long");
        return;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    unlink(path.c_str());
    const bool listening = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 8) == 0;
    if (dirFd >= 0) close(dirFd);
    if (!listening) {
        NSLog("messaging centre: cannot listen on %s: %s", path.c_str(), std::strerror(errno));
        if (fd >= 0) close(fd);
        return;
    }
    chmod(path.c_str(), 0600);
    m_nListenFd = fd;
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    m_pRunLoop = loop;
    m_nRunLoopToken = loop->addFileDescriptor(fd, POLLIN, [this](int, short) { acceptClient(); });
}

void CPDistributedMessagingCenter::stopServer() {
    if (m_nListenFd < 0) return;
    if (m_pRunLoop) static_cast<NSRunLoop*>(m_pRunLoop)->removeFileDescriptor(m_nRunLoopToken);
    m_pRunLoop = nullptr;
    m_nRunLoopToken = -1;
    close(m_nListenFd);
    m_nListenFd = -1;
    unlink(socketPath().c_str());
}

void CPDistributedMessagingCenter::registerForMessageNameTargetSelector(const std::string& message, Handler handler) {
    m_handlers[message] = std::move(handler);
}

void CPDistributedMessagingCenter::unregisterForMessageName(const std::string& message) { m_handlers.erase(message); }

void CPDistributedMessagingCenter::acceptClient() {
    int fd = accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    serveClient(fd);
    close(fd);
}

void CPDistributedMessagingCenter::serveClient(int fd) {
    uid_t uid = 0;
    const PeerCredentials& check = peerCredentials();
    const bool known = check ? check(fd, &uid) : defaultPeerCredentials(fd, &uid);
    if (!known || uid != geteuid()) {
        NSLog("messaging centre %s: refused a message from uid %ld", m_name.c_str(), known ? long(uid) : -1L);
        return;
    }
    // A client has one second to send its message.
    std::string payload, error;
    if (!readFrame(fd, &payload, nowSeconds() + 1.0, &error)) {
        NSLog("messaging centre %s: refused a message: %s", m_name.c_str(), error.c_str());
        return;
    }
    NSValue request;
    if (!sdk::propertyListFromData(payload, &request) || request.kind() != NSValue::Kind::Dictionary) {
        NSLog("messaging centre %s: refused a message that is not a dictionary", m_name.c_str());
        return;
    }
    const NSDictionary& dict = *request.dictionaryValue();
    auto nameIt = dict.find("name");
    auto infoIt = dict.find("userInfo");
    const std::string name = nameIt != dict.end() ? nameIt->second.stringValue() : "";
    NSDictionary userInfo;
    if (infoIt != dict.end() && infoIt->second.kind() == NSValue::Kind::Dictionary)
        userInfo = *infoIt->second.dictionaryValue();
    NSDictionary answer;
    auto handler = m_handlers.find(name);
    if (handler == m_handlers.end()) {
        NSLog("messaging centre %s: no handler for %s", m_name.c_str(), name.c_str());
        answer["error"] = NSValue("no handler");
    } else {
        Handler h = handler->second;
        answer["reply"] = NSValue(h(name, userInfo));
    }
    std::string xml;
    if (sdk::propertyListToXML(answer, &xml)) sendFrame(fd, xml, nowSeconds() + 1.0);
}

bool CPDistributedMessagingCenter::sendMessageAndReceiveReplyName(const std::string& message,
                                                                  const NSDictionary& userInfo, double timeout,
                                                                  NSDictionary* reply, std::string* error) {
    std::string why;
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    if (!validName(m_name)) return fail("bad centre name");
    if (!ownerOnlyFolder(socketFolder(), false)) return fail("no owner-only messaging folder");
    NSDictionary request;
    request["name"] = NSValue(message);
    request["userInfo"] = NSValue(userInfo);
    std::string xml;
    if (!sdk::propertyListToXML(request, &xml)) return fail("the message cannot be written");
    if (xml.size() > kMaxMessageBytes) return fail("message too large");
    sockaddr_un addr;
    int dirFd = -1;
    if (!socketAddress(socketPath(), &addr, &dirFd)) return fail("socket path too long");
    std::unique_ptr<int, void (*)(int*)> fd(new int(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)), [](int* p) {
        if (*p >= 0) close(*p);
        delete p;
    });
    const bool connected = *fd >= 0 && connect(*fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (dirFd >= 0) close(dirFd);
    if (!connected) return fail("no server");
    const double deadline = nowSeconds() + timeout;
    if (!sendFrame(*fd, xml, deadline)) return fail("sending failed");
    std::string payload;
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
