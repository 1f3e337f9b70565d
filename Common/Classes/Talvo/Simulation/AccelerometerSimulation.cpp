/*
 * Feeds accelerometer samples that arrive as UDP text to the accelerometer's delegate. A
 * background thread waits on the socket, turns away senders that are not allowed and puts each
 * text in a bounded queue. A block posted to the run loop of the thread that called initialize
 * empties that queue, parses each text and delivers it there. The queue is shared by reference
 * count with the posted blocks, so a block that runs late finds a cleared owner instead of a dead
 * object.
 */
#include "AccelerometerSimulation.h"

#include "UIAccelerationSimulation.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKSettings.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kAddressKey = "accelerometer.simulation_address";
const char* const kSenderKey = "accelerometer.simulation_sender";
const char* const kDefaultAddress = "127.0.0.1:10552";
// The longest datagram text read; the rest of a longer one is lost.
const size_t kDatagramLimit = 1024;

// Whether the bytes read as UTF-8 (lead bytes and continuations).
bool isUTF8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n;
        // n is the number of continuation bytes the lead byte calls for. 0x80 to 0xBF cannot lead,
        // and 0xC0 and 0xC1 could only start overlong forms, so they fail like everything above
        // 0xF4.
        if (c < 0x80)
            n = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        // The lead byte and its n followers must all be there: a lone 0xE2 at the end leaves 1
        // byte where n is 2, and the text is refused.
        if (s.size() - i <= n) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

// The platform's doubleValue: leading blanks skipped, then the longest
// decimal number there (sign, digits, point, exponent); 0 when none.
double doubleValue(const std::string& field) {
    size_t i = field.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string::npos) return 0;
    size_t end = i;
    if (end < field.size() && (field[end] == '+' || field[end] == '-')) ++end;
    size_t digits = 0;
    while (end < field.size() && std::isdigit(static_cast<unsigned char>(field[end]))) ++end, ++digits;
    if (end < field.size() && field[end] == '.') {
        ++end;
        while (end < field.size() && std::isdigit(static_cast<unsigned char>(field[end]))) ++end, ++digits;
    }
    // A sign or a point without any digit, such as "-" or ".", is no number.
    if (!digits) return 0;
    if (end < field.size() && (field[end] == 'e' || field[end] == 'E')) {
        // The exponent is scanned with an index of its own and taken only if a digit follows:
        // "2e+" ends before the e and reads as 2.
        size_t e = end + 1;
        if (e < field.size() && (field[e] == '+' || field[e] == '-')) ++e;
        if (e < field.size() && std::isdigit(static_cast<unsigned char>(field[e]))) {
            while (e < field.size() && std::isdigit(static_cast<unsigned char>(field[e]))) ++e;
            end = e;
        }
    }
    // strtod sees only the part scanned above, so its other forms are shut out: "0x10" is cut to
    // "0", and "inf" or "nan" has already returned 0.
    return std::strtod(field.substr(i, end - i).c_str(), nullptr);
}

bool parseAddress(const std::string& text, sockaddr_in* out) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
    if (end == text.c_str() + colon + 1 || *end || port < 0 || port > 65535) return false;
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons(static_cast<uint16_t>(port));
    return inet_pton(AF_INET, text.substr(0, colon).c_str(), &out->sin_addr) == 1;
}

// A flood is logged as it grows (the 1st, 2nd, 4th, 8th... event), so
// it shows in the log without filling it.
bool worthALine(uint64_t count) { return (count & (count - 1)) == 0; }

// Guards the creation of g_shared, so that two threads asking first at the same time get one
// instance.
std::mutex g_sharedLock;
AccelerometerSimulation* g_shared = nullptr;

}  // namespace

AccelerometerSimulation::AccelerometerSimulation()
    : accObject(new UIAccelerationSimulation()), m_queue(std::make_shared<Queue>()) {}

// The first call also fixes where samples are delivered, because initialize records the calling
// thread's run loop. That thread has to run its loop for samples to arrive.
AccelerometerSimulation* AccelerometerSimulation::getAccelerometer() {
    std::lock_guard<std::mutex> lock(g_sharedLock);
    if (!g_shared) {
        const sdk::Settings& settings = sdk::Settings::shared();
        g_shared = (new AccelerometerSimulation())
                       ->initialize(settings.stringForKey(kAddressKey, kDefaultAddress),
                                    settings.stringForKey(kSenderKey, ""));
    }
    return g_shared;
}

void AccelerometerSimulation::installAsSharedAccelerometer() {
    // Only the provider is registered; the instance, its socket and its thread come with the first
    // request for the accelerometer.
    UIAccelerometer::setSharedAccelerometerProvider([]() -> UIAccelerometer* { return getAccelerometer(); });
}

AccelerometerSimulation* AccelerometerSimulation::createListening(const std::string& address, const std::string& sender) {
    return (new AccelerometerSimulation())->initialize(address, sender);
}

// Returns the object on every path. After a failure it still works as an accelerometer but has no
// thread and delivers no samples.
AccelerometerSimulation* AccelerometerSimulation::initialize(const std::string& address, const std::string& sender) {
    isExiting = false;
    // Done before the thread starts, as queueDatagram posts to the run loop recorded here.
    setUpThreadingSupport();
    if (sender == "any") {
        m_anySender = true;
    } else if (!sender.empty() && inet_pton(AF_INET, sender.c_str(), &m_allowedSender) != 1) {
        NSLog("AccelerometerSimulation: the sender \"%s\" is no IPv4 address; loopback senders only", sender.c_str());
        m_allowedSender = 0;
    }
    if (address == "off") {
        NSLog("AccelerometerSimulation: off");
        return this;
    }
    sockaddr_in where;
    if (!parseAddress(address, &where)) {
        NSLog("AccelerometerSimulation: \"%s\" is no address:port; no simulated samples", address.c_str());
        return this;
    }
    udpSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (udpSocket < 0) {
        NSLog("AccelerometerSimulation: no UDP socket (%s); no simulated samples", std::strerror(errno));
        return this;
    }
    if (bind(udpSocket, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        NSLog("AccelerometerSimulation: cannot listen on %s (%s); no simulated samples", address.c_str(),
              std::strerror(errno));
        close(udpSocket);
        // The destructor closes every descriptor that is not negative, so a closed one is reset to
        // keep it from being closed twice.
        udpSocket = -1;
        return this;
    }
    socklen_t length = sizeof where;
    // Read back from the socket because with port 0 the real number is known only after bind.
    if (getsockname(udpSocket, reinterpret_cast<sockaddr*>(&where), &length) == 0) m_boundPort = ntohs(where.sin_port);
    if (pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        NSLog("AccelerometerSimulation: no stop pipe (%s); no simulated samples", std::strerror(errno));
        close(udpSocket);
        udpSocket = -1;
        return this;
    }
    // Started last, when the socket and the pipe it waits on are both in place. The destructor
    // takes a joinable thread as the sign that there is one to stop.
    thread = std::thread([this] { threadLoop(); });
    return this;
}

AccelerometerSimulation::~AccelerometerSimulation() {
    if (thread.joinable()) {
        isExiting = true;
        // The thread waits in poll without a timeout, and this byte is what wakes it.
        const char stop = 1;
        (void)!write(m_stopPipe[1], &stop, 1);
        // The descriptors may be closed only after the thread has ended, since it still uses them
        // until then.
        thread.join();
    }
    for (int fd : {udpSocket, m_stopPipe[0], m_stopPipe[1]})
        if (fd >= 0) close(fd);
    {
        std::lock_guard<std::mutex> lock(m_queue->notificationLock);
        // Blocks already posted keep the queue alive and do nothing once they find the owner null.
        m_queue->owner = nullptr;
        m_queue->notifications.clear();
    }
    accObject->release();
}

void AccelerometerSimulation::setUpThreadingSupport() {
    notificationThread = std::this_thread::get_id();
    notificationPort = NSRunLoop::currentRunLoop();
    m_queue->owner = this;
}

void AccelerometerSimulation::threadLoop() {
    // One byte more than the longest read, for the end of the text.
    char buffer[kDatagramLimit + 1];
    bool refusedLogged = false;
    for (;;) {
        pollfd fds[2] = {{udpSocket, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            // A signal interrupted the wait, which is no failure.
            if (errno == EINTR) continue;
            NSLog("AccelerometerSimulation: waiting for datagrams failed (%s); no more samples", std::strerror(errno));
            return;
        }
        // Tested before the socket, so a stop is not held up by datagrams still waiting.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        sockaddr_in from;
        socklen_t fromLength = sizeof from;
        // Reads at most 1024 bytes into 1025, which leaves room for the terminator written at
        // buffer[n].
        const ssize_t n = recvfrom(udpSocket, buffer, kDatagramLimit, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 1) continue;
        const bool loopback = fromLength >= sizeof from && from.sin_family == AF_INET &&
                              (ntohl(from.sin_addr.s_addr) >> 24) == 127;
        const bool allowed =
            m_anySender || (m_allowedSender ? from.sin_addr.s_addr == m_allowedSender : loopback);
        if (!allowed) {
            // Only the first refusal is logged; later ones, from whatever sender, are dropped
            // silently.
            if (!refusedLogged) {
                char text[INET_ADDRSTRLEN] = "?";
                inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
                NSLog("AccelerometerSimulation: datagrams from %s refused", text);
                refusedLogged = true;
            }
            continue;
        }
        buffer[n] = '\0';
        queueDatagram(std::string(buffer, static_cast<size_t>(n)));
    }
}

// Called on the socket thread. When the queue is full the oldest text makes way, so the latest
// kQueueLimit are kept, and dropped stays 0 unless one was lost.
void AccelerometerSimulation::queueDatagram(const std::string& text) {
    uint64_t dropped = 0;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_queue->notificationLock);
        if (m_queue->notifications.size() >= kQueueLimit) {
            m_queue->notifications.pop_front();
            dropped = ++m_queue->dropped;
        }
        m_queue->notifications.push_back(text);
        // One wake-up drains the whole queue, so a flood posts no more.
        wake = !m_queue->wakePosted;
        m_queue->wakePosted = true;
    }
    if (dropped && worthALine(dropped))
        NSLog("AccelerometerSimulation: %zu samples wait; dropped the oldest (%" PRIu64 " dropped so far)", kQueueLimit,
              dropped);
    if (!wake) return;
    // The block captures the queue and not this, as it may run after the object is gone.
    std::shared_ptr<Queue> queue = m_queue;
    notificationPort->performBlock([queue] {
        std::unique_lock<std::mutex> lock(queue->notificationLock);
        AccelerometerSimulation* owner = queue->owner;
        // handleMachMessage takes the same lock, which is not recursive, so it must be free before
        // the call. The owner read above is used without it, so the object should be destroyed on
        // the delivering thread.
        lock.unlock();
        if (owner) owner->handleMachMessage();
    });
}

uint64_t AccelerometerSimulation::droppedSamples() const {
    std::lock_guard<std::mutex> lock(m_queue->notificationLock);
    return m_queue->dropped;
}

size_t AccelerometerSimulation::queuedSamples() const {
    std::lock_guard<std::mutex> lock(m_queue->notificationLock);
    return m_queue->notifications.size();
}

void AccelerometerSimulation::handleMachMessage() {
    std::unique_lock<std::mutex> lock(m_queue->notificationLock);
    // From here on a new datagram needs a new wake-up.
    m_queue->wakePosted = false;
    while (!m_queue->notifications.empty()) {
        // Taken out before unlocking, because during the delivery queueDatagram may drop or add
        // entries.
        const std::string text = std::move(m_queue->notifications.front());
        m_queue->notifications.pop_front();
        // The lock guards the queue only, never a delivery.
        lock.unlock();
        processNotification(text);
        // Held again for the empty() test, so texts queued during a delivery are handled in this
        // same pass.
        lock.lock();
    }
}

void AccelerometerSimulation::processNotification(const std::string& text) {
    if (!isUTF8(text)) return;
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // Empty fields are kept, so positions hold: in "a,,1,2,3" the timestamp is empty and reads
        // as 0.
        fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Too few fields drop the sample silently, while any after the fifth are ignored.
    if (fields.size() < 5) return;
    const double values[4] = {doubleValue(fields[1]), doubleValue(fields[2]), doubleValue(fields[3]),
                              doubleValue(fields[4])};
    for (double v : values) {
        // "1e999" reads as infinity, which scripts would then compute with.
        if (std::isfinite(v)) continue;
        if (worthALine(++m_refused))
            NSLog("AccelerometerSimulation: refused a sample with a value that is not a finite number: \"%.64s\" "
                  "(%" PRIu64 " refused so far)",
                  text.c_str(), m_refused);
        return;
    }
    // One object is filled anew for each sample, so a delegate that needs the values later must
    // copy them.
    accObject->initWithTimestampXYZ(values[0], values[1], values[2], values[3]);
    if (UIAccelerometerDelegate* d = delegate()) d->accelerometerDidAccelerate(this, accObject);
}
