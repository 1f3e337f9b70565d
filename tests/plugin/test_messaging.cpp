#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKPropertyList.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The address of the socket at path, reached through its folder (opened
// and returned, -1 when it cannot be): the path may be longer than a
// socket address holds.
int addressThroughFolder(const std::string& path, sockaddr_un* addr) {
    const size_t slash = path.rfind('/');
    const int dir = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    const std::string name = "/proc/self/fd/" + std::to_string(dir) + path.substr(slash);
    std::memcpy(addr->sun_path, name.c_str(), name.size());
    return dir;
}

class MessagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TALVO_TEST_TMP");
        root = std::string(tmp ? tmp : "/tmp") + "/plugin-msg-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str()), 0);
        sdk::setDeviceRoot(root);
        // The deadline is not what most cases test: a client thread that a
        // busy machine leaves waiting between its connect and its message
        // is not dropped. The cases about deadlines set their own.
        CPDistributedMessagingCenter::clientTimeout().set(60000);
        center = CPDistributedMessagingCenter::centerNamed("com.talvo.test");
        center->runServerOnCurrentThread();
        ASSERT_TRUE(center->isServerRunning());
        center->registerForMessageNameTargetSelector("Echo", [this](const std::string&, const NSDictionary& info) {
            ++handled;
            NSDictionary reply;
            auto it = info.find("wallpaper-id");
            reply["Status"] = NSValue::numberWithInteger(it != info.end() && it->second.stringValue() == "4525" ? 1 : 0);
            return reply;
        });
    }
    void TearDown() override {
        CPDistributedMessagingCenter::clientTimeout().reset();
        CPDistributedMessagingCenter::setPeerCredentials(nullptr);
        CPDistributedMessagingCenter::purgeCenters();
        sdk::setDeviceRoot("");
    }

    // Runs the server's loop until done(). Every pass ends on an event: a
    // client's bytes or its leaving, a deadline's timer, or the block a
    // client thread posts when it has its answer. A wait whose event never
    // comes fails here, saying what it waited for, instead of holding the
    // program until CTest's time-out: after kQuietSeconds in which nothing
    // at all happened, or after maxPasses passes that brought other events
    // (silent processes connecting again and again) but never this one.
    static constexpr double kQuietSeconds = 60;
    template <typename Done>
    static ::testing::AssertionResult serveUntil(Done done, const std::string& what, int* passes = nullptr,
                                                 int maxPasses = 1000000) {
        NSRunLoop* loop = NSRunLoop::currentRunLoop();
        // A pass can also end with nothing run well before its limit: a
        // client thread's wake-up that arrives after the loop already ran
        // its block. Only the time since something last ran counts.
        auto lastEvent = std::chrono::steady_clock::now();
        for (int pass = 0; !done(); ++pass) {
            if (pass == maxPasses)
                return ::testing::AssertionFailure() << "waited for " << what << " through " << maxPasses
                                                     << " passes of the loop; it did not come";
            const bool ran = loop->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + kQuietSeconds);
            const auto now = std::chrono::steady_clock::now();
            if (ran) {
                lastEvent = now;
            } else if (!done() && now - lastEvent >= std::chrono::duration<double>(kQuietSeconds)) {
                return ::testing::AssertionFailure() << "waited for " << what << "; nothing happened for "
                                                     << kQuietSeconds << " s: the event was lost";
            }
            if (passes) ++*passes;
        }
        return ::testing::AssertionSuccess();
    }

    // Sends with the centre's own client from another thread while this
    // thread serves; the client thread wakes the loop when it has its
    // answer. The client gives up before the serving loop does.
    bool send(const NSDictionary& info, NSDictionary* reply, std::string* error, const char* name = "Echo") {
        std::atomic<bool> done{false};
        bool ok = false;
        NSRunLoop* loop = NSRunLoop::currentRunLoop();
        std::thread client([&] {
            ok = CPDistributedMessagingCenter::centerNamed("com.talvo.test")
                     ->sendMessageAndReceiveReplyName(name, info, kQuietSeconds / 2, reply, error);
            done = true;
            loop->performBlock([] {});
        });
        EXPECT_TRUE(serveUntil([&] { return done.load(); }, std::string("the answer to a message ") + name));
        client.join();
        return ok;
    }

    // A client whose whole message is in the socket before the server
    // looks, as the application's is right after it connects: connected
    // and written from this thread, which is the server's, so that no
    // scheduling of a client thread can leave the server waiting for the
    // rest. Then served until the reply is there whole, which is read and
    // decoded. False with a reason when the server closed the connection
    // without one.
    bool sendWhole(const NSDictionary& info, NSDictionary* reply, std::string* error) {
        NSDictionary request;
        request["name"] = NSValue("Echo");
        request["userInfo"] = NSValue(info);
        std::string xml;
        if (!sdk::propertyListToXML(request, &xml)) return *error = "the message cannot be written", false;
        // The backlog holds every silent client of these tests and this
        // one; should it still be full, a pass of the server makes room.
        int fd = connectRaw(true);
        for (int pass = 0; fd < 0 && errno == EAGAIN && pass < 1000; ++pass) {
            NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + kQuietSeconds);
            fd = connectRaw(true);
        }
        if (fd < 0) return *error = std::string("no connection: ") + std::strerror(errno), false;
        const bool sent = sendFramed(fd, xml);
        EXPECT_TRUE(sent);
        std::string payload;
        bool ended = false;
        EXPECT_TRUE(serveUntil([&] { return replyArrived(fd, &payload, &ended); }, "a reply"));
        close(fd);
        NSValue answer;
        if (!sent || ended) return *error = "the server closed the connection without a reply", false;
        if (!sdk::propertyListFromData(payload, &answer) || answer.kind() != NSValue::Kind::Dictionary)
            return *error = "bad reply", false;
        auto it = answer.dictionaryValue()->find("reply");
        if (it == answer.dictionaryValue()->end() || it->second.kind() != NSValue::Kind::Dictionary)
            return *error = "refused", false;
        *reply = *it->second.dictionaryValue();
        return true;
    }
    // Whether the whole framed reply is queued (then read into *payload)
    // or the server has closed the connection first (*ended).
    static bool replyArrived(int fd, std::string* payload, bool* ended) {
        int queued = 0;
        uint32_t n = 0;
        if (ioctl(fd, FIONREAD, &queued) == 0 && queued >= 4 && recv(fd, &n, 4, MSG_PEEK | MSG_DONTWAIT) == 4 &&
            size_t(queued) >= 4 + size_t(ntohl(n))) {
            payload->assign(4 + size_t(ntohl(n)), '\0');
            if (recv(fd, &(*payload)[0], payload->size(), MSG_DONTWAIT) != ssize_t(payload->size())) *ended = true;
            payload->erase(0, 4);
            return true;
        }
        char c;
        *ended = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
        return *ended;
    }

    // A client that connects as any process could and sends what it
    // likes (or nothing). A non-blocking connect answers EAGAIN (in
    // errno) when the backlog is full.
    static int connectRaw(bool nonBlocking = false) {
        sockaddr_un addr;
        const int dir =
            addressThroughFolder(CPDistributedMessagingCenter::centerNamed("com.talvo.test")->socketPath(), &addr);
        if (dir < 0) return -1;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
        const bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        const int why = errno;
        close(dir);
        if (!ok && fd >= 0) close(fd);
        if (ok && nonBlocking) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        errno = why;
        return ok ? fd : -1;
    }
    static bool sendFramed(int fd, const std::string& body) {
        uint32_t n = htonl(uint32_t(body.size()));
        std::string frame(reinterpret_cast<const char*>(&n), 4);
        frame += body;
        return write(fd, frame.data(), frame.size()) == ssize_t(frame.size());
    }
    // Whether the server has closed the connection (without waiting).
    // What it sent before closing (a refusal's reply) is read and dropped:
    // the end of the stream lies behind it.
    static bool closedByServer(int fd) {
        char buffer[4096];
        for (;;) {
            const ssize_t k = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (k == 0) return true;
            if (k < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        }
    }

    std::string root;
    CPDistributedMessagingCenter* center = nullptr;
    int handled = 0;
};

}  // namespace

TEST_F(MessagingTest, MessageReachesTheHandlerAndTheReplyComesBack) {
    NSDictionary info, reply;
    info["wallpaper-id"] = NSValue("4525");
    std::string error;
    ASSERT_TRUE(send(info, &reply, &error)) << error;
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(reply["Status"].integerValue(), 1);
    struct stat st;
    ASSERT_EQ(stat(CPDistributedMessagingCenter::socketFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(MessagingTest, PeerOfAnotherUidIsRefused) {
    CPDistributedMessagingCenter::setPeerCredentials([](int, uid_t* uid, pid_t*) {
        *uid = geteuid() + 1;
        return true;
    });
    NSDictionary info, reply;
    info["wallpaper-id"] = NSValue("4525");
    std::string error;
    EXPECT_FALSE(send(info, &reply, &error));
    EXPECT_EQ(handled, 0);
}

TEST_F(MessagingTest, UnknownMessageAndOversizedMessageAreRefused) {
    NSDictionary info, reply;
    std::string error;
    EXPECT_FALSE(send(info, &reply, &error, "Other"));
    EXPECT_EQ(error, "refused");
    info["blob"] = NSValue(std::string(CPDistributedMessagingCenter::kMaxMessageBytes + 1, 'x'));
    EXPECT_FALSE(send(info, &reply, &error));
    EXPECT_EQ(error, "message too large");
    EXPECT_EQ(handled, 0);
}

TEST_F(MessagingTest, StoppedServerIsNotReached) {
    center->stopServer();
    NSDictionary info, reply;
    std::string error;
    EXPECT_FALSE(CPDistributedMessagingCenter::centerNamed("com.talvo.test")
                     ->sendMessageAndReceiveReplyName("Echo", info, 1.0, &reply, &error));
    EXPECT_EQ(error, "no server");
}

// A client that connects and says nothing used to hold the loop that
// serves messages (the one that draws frames) for a second. Now the
// others are answered while it is still connected.
TEST_F(MessagingTest, SilentClientHoldsUpNobody) {
    CPDistributedMessagingCenter::clientTimeout().set(60000);
    const int silent = connectRaw();
    ASSERT_GE(silent, 0);
    NSDictionary info, reply;
    info["wallpaper-id"] = NSValue("4525");
    std::string error;
    ASSERT_TRUE(send(info, &reply, &error)) << error;
    EXPECT_EQ(reply["Status"].integerValue(), 1);
    EXPECT_FALSE(closedByServer(silent));
    close(silent);
}

TEST_F(MessagingTest, SilentAndSlowClientsAreDroppedAtTheirDeadline) {
    CPDistributedMessagingCenter::clientTimeout().set(100);
    const int silent = connectRaw();
    const int slow = connectRaw();
    ASSERT_GE(silent, 0);
    ASSERT_GE(slow, 0);
    // Half a length prefix, then nothing more.
    ASSERT_EQ(write(slow, "\0\0", 2), 2);
    EXPECT_TRUE(serveUntil([&] { return closedByServer(silent) && closedByServer(slow); },
                           "the silent and the slow client dropped at their deadline"));
    close(silent);
    close(slow);
    EXPECT_EQ(handled, 0);
}

// Forty clients at once (the backlog was 8 and 29 of them were refused),
// with a silent one connected throughout, while the loop keeps turning.
TEST_F(MessagingTest, FortyConcurrentClientsAreAllAnswered) {
    CPDistributedMessagingCenter::clientTimeout().set(60000);
    const int silent = connectRaw();
    ASSERT_GE(silent, 0);
    CPDistributedMessagingCenter* client = CPDistributedMessagingCenter::centerNamed("com.talvo.test");
    const int kClients = 40;
    std::atomic<int> ready{0}, answered{0}, finished{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&] {
            ++ready;
            while (!go) std::this_thread::yield();
            NSDictionary info, reply;
            info["wallpaper-id"] = NSValue("4525");
            std::string error;
            if (client->sendMessageAndReceiveReplyName("Echo", info, kQuietSeconds / 2, &reply, &error) &&
                reply["Status"].integerValue() == 1)
                ++answered;
            ++finished;
            loop->performBlock([] {});  // the loop sees the count
        });
    }
    while (ready < kClients) std::this_thread::yield();
    go = true;
    int passes = 0;
    EXPECT_TRUE(serveUntil([&] { return finished == kClients; }, "every client's answer", &passes));
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(answered, kClients);
    EXPECT_EQ(handled, kClients);
    EXPECT_GT(passes, 0);
    EXPECT_FALSE(closedByServer(silent));
    close(silent);
}

// A message is downloaded-content-shaped input too: one with a NUL in a
// string aborted the host inside the property-list library.
TEST_F(MessagingTest, HostileMessagesAreRefusedAndTheServerGoesOn) {
    std::string nul = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>name</key><string><![CDATA[Ec";
    nul += '\0';
    nul += "ho]]></string></dict></plist>";
    std::string deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    for (int i = 0; i < 5000; ++i) deep += "</array>";
    deep += "</plist>";
    for (const std::string& body : {nul, deep, std::string("not a property list")}) {
        const int fd = connectRaw();
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendFramed(fd, body));
        EXPECT_TRUE(serveUntil([&] { return closedByServer(fd); }, "the hostile message's client dropped"));
        close(fd);
    }
    EXPECT_EQ(handled, 0);
    NSDictionary info, reply;
    info["wallpaper-id"] = NSValue("4525");
    std::string error;
    ASSERT_TRUE(send(info, &reply, &error)) << error;
    EXPECT_EQ(handled, 1);
}

namespace {

// Processes that hold silent connections to the centre: each opens its
// share, says nothing, and connects again whenever the server drops one,
// until it is killed (or after a minute, should the test die first).
class SilentProcesses {
public:
    SilentProcesses(const std::string& socketPath, int processes, int each) {
        const size_t slash = socketPath.rfind('/');
        const std::string folder = socketPath.substr(0, slash), name = socketPath.substr(slash);
        for (int p = 0; p < processes; ++p) {
            const pid_t pid = fork();
            if (pid == 0) hold(folder, name, each);
            if (pid > 0) m_pids.push_back(pid);
        }
    }
    ~SilentProcesses() {
        for (pid_t pid : m_pids) kill(pid, SIGKILL);
        for (pid_t pid : m_pids) waitpid(pid, nullptr, 0);
    }
    size_t started() const { return m_pids.size(); }

private:
    // Only system calls from here on: this is a child of a test process.
    // The process sleeps in poll() until the server drops one of its
    // connections, and connects again at the next millisecond's tick, so
    // that a silent process costs the machine nothing while it is silent.
    [[noreturn]] static void hold(const std::string& folder, const std::string& name, int each) {
        std::vector<pollfd> fds(static_cast<size_t>(each));
        for (struct pollfd& p : fds) p = {-1, POLLIN, 0};
        const int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        sockaddr_un addr;
        std::memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        const std::string path = "/proc/self/fd/" + std::to_string(dir) + name;
        std::memcpy(addr.sun_path, path.c_str(), std::min(path.size(), sizeof addr.sun_path - 1));
        const time_t end = time(nullptr) + 60;
        bool missing = true;
        while (time(nullptr) < end) {
            const bool reconnect = missing;
            missing = false;
            for (struct pollfd& p : fds) {
                if (p.fd >= 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
                    char c;
                    const ssize_t k = recv(p.fd, &c, 1, MSG_DONTWAIT);
                    if (k == 0 || (k < 0 && errno != EAGAIN && errno != EINTR)) {
                        close(p.fd);
                        p.fd = -1;
                    }
                }
                p.revents = 0;
                if (p.fd < 0 && reconnect) {
                    p.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    if (p.fd >= 0 && connect(p.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                        close(p.fd);
                        p.fd = -1;
                    }
                }
                if (p.fd < 0) missing = true;
            }
            poll(fds.data(), fds.size(), missing ? 1 : 1000);
        }
        _exit(0);
    }
    std::vector<pid_t> m_pids;
};

}  // namespace

// Silent clients of this user, connecting again as soon as they are
// dropped, held every slot and every change-wallpaper message was
// refused. Rows: one process with more clients than the table holds (its
// share is capped), a process per client filling the table (a newcomer
// takes the place of a silent one), and the same with a short deadline,
// the silent ones dropped and back all the time. Each time eight
// messages in a row are answered, and every slot is free once the
// silent processes are gone. The messages come from a client whose whole
// message is there when the server accepts it, as the application's is
// on a quiet machine: the server is tested as it runs.
TEST_F(MessagingTest, SilentClientsOfThisUserKeepNoMessageOut) {
    const size_t table = CPDistributedMessagingCenter::kMaxClients;
    struct Row {
        int processes, each;
        uint64_t timeoutMs;
        size_t heldBefore;  // slots the silent ones hold before the messages
        const char* line;
    };
    const Row rows[] = {
        {1, int(table), 60000, CPDistributedMessagingCenter::kMaxClientsPerPeer, "connections (1 refused so far)"},
        {int(table), 1, 60000, table, "to make room (1 so far)"},
        {int(table), 1, 200, 0, "refused a message: no message in time"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.processes) + " x " + std::to_string(row.each));
        talvotest::LogCapture log;
        CPDistributedMessagingCenter::clientTimeout().set(row.timeoutMs);
        handled = 0;
        {
            SilentProcesses silent(center->socketPath(), row.processes, row.each);
            ASSERT_EQ(silent.started(), size_t(row.processes));
            if (row.heldBefore) {
                EXPECT_TRUE(serveUntil([&] { return center->clientCount() >= row.heldBefore; },
                                       "the silent clients in their slots"));
            }
            for (int i = 0; i < 8; ++i) {
                NSDictionary info, reply;
                info["wallpaper-id"] = NSValue("4525");
                std::string error;
                EXPECT_TRUE(sendWhole(info, &reply, &error)) << "message " << i << ": " << error;
                EXPECT_EQ(reply["Status"].integerValue(), 1);
            }
            EXPECT_EQ(handled, 8);
            EXPECT_TRUE(serveUntil([&] { return log.contains(row.line); }, std::string("the line \"") + row.line + "\""))
                << log.all();
            EXPECT_LE(center->clientCount(), table);
        }
        EXPECT_TRUE(serveUntil([&] { return center->clientCount() == 0; }, "every slot free"))
            << center->clientCount();
    }
}

namespace {

// A socket bound at path by "another process": listening, or closed and
// left behind as a process that ended leaves it.
int bindOther(const std::string& path, bool listening) {
    sockaddr_un addr;
    const int dir = addressThroughFolder(path, &addr);
    if (dir < 0) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 4) == 0;
    close(dir);
    if (!ok || !listening) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    return ok ? fd : -2;
}

ino_t inodeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// One server per socket. Rows: a server whose socket was replaced by
// another's removes nothing when it stops; a centre that finds another
// server answering on its socket serves nothing and leaves it; so does
// one that finds the lock held by a server that has bound its socket but
// does not listen yet (two started at the same instant); a socket left by
// a process that ended is replaced.
TEST_F(MessagingTest, ServerTakesAndRemovesOnlyASocketNobodyElseServes) {
    const std::string path = center->socketPath();
    struct Row {
        const char* name;
        bool otherFirst;      // the other socket is there before this centre starts
        bool otherListening;  // it answers (else it was left behind)
        bool serving;         // this centre serves afterwards
        const char* line;
        bool otherLocked = false;  // the other holds the lock beside the socket
    };
    const Row rows[] = {
        {"replaced while serving", false, true, false, nullptr},
        {"another serves", true, true, false, "messaging centre com.talvo.test: another process serves"},
        {"another is starting", true, false, false, "messaging centre com.talvo.test: another process serves", true},
        {"left behind", true, false, true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        talvotest::LogCapture log;
        center->stopServer();
        ASSERT_EQ(inodeOf(path), ino_t(0)) << "the centre's own socket goes when it stops";
        int other = -1, otherLock = -1;
        ino_t otherSocket = 0;
        if (row.otherFirst) {
            if (row.otherLocked) {
                otherLock = open(center->lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                ASSERT_EQ(flock(otherLock, LOCK_EX | LOCK_NB), 0);
            }
            other = bindOther(path, row.otherListening);
            ASSERT_NE(other, -2);
            otherSocket = inodeOf(path);
            center->runServerOnCurrentThread();
        } else {
            center->runServerOnCurrentThread();
            ASSERT_TRUE(center->isServerRunning());
            ASSERT_EQ(unlink(path.c_str()), 0);
            other = bindOther(path, row.otherListening);
            ASSERT_NE(other, -2);
            center->stopServer();
        }
        EXPECT_EQ(center->isServerRunning(), row.serving);
        if (row.line) {
            EXPECT_TRUE(log.contains(row.line)) << log.all();
        }
        if (row.otherListening) {
            // The other server's socket is still there and still reached.
            EXPECT_TRUE(CPDistributedMessagingCenter::serverAnswers("com.talvo.test"));
            close(other);
            ASSERT_EQ(unlink(path.c_str()), 0);
        }
        if (row.otherLocked) {
            // The socket of the server about to listen is left as it was.
            EXPECT_EQ(inodeOf(path), otherSocket);
            close(otherLock);
            ASSERT_EQ(unlink(path.c_str()), 0);
        }
        center->runServerOnCurrentThread();
        ASSERT_TRUE(center->isServerRunning());
    }
    NSDictionary info, reply;
    info["wallpaper-id"] = NSValue("4525");
    std::string error;
    ASSERT_TRUE(send(info, &reply, &error)) << error;
    EXPECT_EQ(reply["Status"].integerValue(), 1);
}
