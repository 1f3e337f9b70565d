/*
 * Runs a small HTTP server on four loopback addresses that plays a wallpaper catalogue, with
 * faults that can be switched on per endpoint. The constructor prepares pictures and archives,
 * start binds the sockets and launches acceptLoop, and a connection gets its own thread in serve,
 * which reads one request, lets handle answer it and closes. handle passes requests on to the host
 * lists, the XML protocol or the files. Log, faults, sessions, accounts and open descriptors are
 * shared between threads under m_mutex. stop wakes whatever is waiting, then joins the threads.
 */
#include "CatalogueServer.h"

#include "ArchiveWriter.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace catalogueserver {

namespace {

// The size is tested before a read, so the data may pass this limit by one buffer of 8192 bytes. A
// request whose headers have not ended by then is answered with 400.
const size_t kMaxHeaderBytes = 64 * 1024;
// 1,048,576 bytes. A larger Content-Length is answered with 400 and the rest of the body is not
// read.
const size_t kMaxBodyBytes = 1 << 20;

// A byte becomes two lower-case digits, high half first: 0x3f gives "3f". The 16 bytes of an MD5
// make 32 characters. The token check compares them as text, so a token in capitals does not
// match.
std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Connection threads can be here at the same time, hence localtime_r with a struct of its own
// instead of localtime and its shared one. The date follows the machine's time zone.
std::string localDate(time_t t) {
    struct tm local;
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d", &local);
    return text;
}

// The generator is shared by the connection threads and is not made for that, so the lock covers
// the whole loop. n counts characters, not bytes: 16 gives a session id of 16 digits.
std::string randomHex(size_t n) {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mutex);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) s += hex[random() & 15];
    return s;
}

// A PNG chunk is length, type, data and checksum, with numbers written high byte first. The length
// counts the data alone, while the checksum covers type and data. The 13 bytes of an IHDR give the
// length bytes 0, 0, 0, 13.
std::string pngChunk(const char* type, const std::string& data) {
    std::string out;
    uint32_t n = static_cast<uint32_t>(data.size());
    out += static_cast<char>(n >> 24);
    out += static_cast<char>(n >> 16);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n);
    std::string typed = std::string(type) + data;
    out += typed;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    out += static_cast<char>(crc >> 24);
    out += static_cast<char>(crc >> 16);
    out += static_cast<char>(crc >> 8);
    out += static_cast<char>(crc);
    return out;
}

// A portrait thumbnail of 212 x 318 pixels (106 x 159 points on the
// phone's screen): a sky from one colour to another with a sun, both
// picked by the seed, so each item's picture is its own.
std::string makeThumbnail(unsigned seed) {
    const int w = 212, h = 318;
    // Folds the seed's bits from shift upwards into 0 to 96 and adds lo. Seed 0 gives a top colour
    // of 20, 60, 120. The largest possible value is 150 + 96 = 246, so a channel fits in a byte.
    auto channel = [seed](int shift, int lo) { return lo + static_cast<int>((seed >> shift) % 97u); };
    const int top[3] = {channel(0, 20), channel(5, 60), channel(10, 120)};
    const int bottom[3] = {channel(15, 150), channel(20, 110), channel(25, 60)};
    const int sunX = 40 + static_cast<int>(seed % 130u), sunY = 60 + static_cast<int>((seed / 7u) % 150u);
    std::string raw;
    raw.reserve(static_cast<size_t>(h) * (1 + w * 3));
    for (int y = 0; y < h; ++y) {
        // A PNG row starts with a filter byte, where 0 means that the pixels are stored as they
        // are. A row is 1 + 212 * 3 = 637 bytes, the whole picture 202,566.
        raw += '\0';
        for (int x = 0; x < w; ++x) {
            int dx = x - sunX, dy = y - sunY;
            bool sun = dx * dx + dy * dy < 28 * 28;
            // Gives the hill a saw-toothed edge. With seed 0 and x = 5 the remainder is 35, the
            // offset 18 * 35 / 40 = 15, and the hill starts below y = 248 + 15 = 263.
            bool hill = y > h - 70 + static_cast<int>(18 * ((x * 7 + static_cast<int>(seed)) % 40) / 40);
            for (int c = 0; c < 3; ++c) {
                // Blends from top to bottom by row. For seed 0, red at y = 159 is 20 + 130 * 159 /
                // 318 = 85. The multiplication must come before the division, or the integer
                // result would be 0 in every row.
                int v = top[c] + (bottom[c] - top[c]) * y / h;
                if (sun) v = c == 2 ? 120 : 250;
                if (hill) v = v / 3;
                raw += static_cast<char>(v);
            }
        }
    }
    // compressBound gives the worst case for the buffer, and compress then puts the real length
    // into size. The string is cut to that length so that no unused bytes end up in the IDAT
    // chunk.
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(size);
    std::string header;
    for (int v : {w, h})
        for (int shift : {24, 16, 8, 0}) header += static_cast<char>((v >> shift) & 0xFF);
    // The length is passed along because the zeros would otherwise end the string after two bytes.
    header += std::string("\x08\x02\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", packed) +
           pngChunk("IEND", "");
}

// Makes text fit for element content and for attributes in double quotes, the kind the replies
// use; an apostrophe passes unchanged. The input is read once, character by character, so the
// ampersand of an inserted entity is not escaped again.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Returns the value of the first pair with this key and decodes its percent codes: "st=a%62c"
// gives "abc". Keys are compared as they stand, without decoding. A missing key and an empty value
// both give "".
std::string queryValue(const std::string& query, const std::string& key) {
    size_t start = 0;
    while (start <= query.size()) {
        size_t amp = query.find('&', start);
        if (amp == std::string::npos) amp = query.size();
        std::string pair = query.substr(start, amp - start);
        size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == key) {
            std::string v = pair.substr(eq + 1), out;
            for (size_t i = 0; i < v.size(); ++i) {
                // A code needs two more characters after the percent sign; one too close to the
                // end is copied as it is.
                if (v[i] == '%' && i + 2 < v.size()) {
                    out += static_cast<char>(std::stoi(v.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    out += v[i];
                }
            }
            return out;
        }
        start = amp + 1;
    }
    return "";
}

// Copies the value so that libxml2's own string can be freed here. A null node and a missing
// attribute both give "", which lets callers chain it with firstElement without checks.
std::string prop(xmlNodePtr node, const char* name) {
    if (!node) return "";
    xmlChar* v = xmlGetProp(node, BAD_CAST name);
    if (!v) return "";
    std::string s = reinterpret_cast<const char*>(v);
    xmlFree(v);
    return s;
}

// Skips text and comments between the tags, so line breaks in a request do not matter. Null in
// gives null out, so calls can be nested.
xmlNodePtr firstElement(xmlNodePtr node) {
    if (!node) return nullptr;
    for (xmlNodePtr c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return c;
    return nullptr;
}

xmlNodePtr nextElement(xmlNodePtr node) {
    for (xmlNodePtr c = node ? node->next : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return c;
    return nullptr;
}

// The content of the node and everything below it, as a copy. Like prop, it gives "" for null.
std::string text(xmlNodePtr node) {
    if (!node) return "";
    xmlChar* v = xmlNodeGetContent(node);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// send may take only part of the data, so the loop moves on by what was taken. MSG_NOSIGNAL turns
// a connection closed by the client into an error return; without it the signal could end the
// whole process.
bool sendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = send(fd, data, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

struct Category {
    const char* id;
    const char* name;
    const char* tag;
    const char* seq;
    const char* color;
};
// Three categories; the last one holds the live wallpapers.
const Category kCategories[] = {{"1", "New", "new", "3", "3399ff"},
                                {"2", "Still", "still", "2", "66cc66"},
                                {"3", "Live", "live", "1", "ff9933"}};

// tag links an item to its category by text. live decides whether the item is offered with a zip,
// and its reported length is then that of the archive.
struct Item {
    const char* tag;
    const char* id;
    const char* name;
    const char* seq;
    bool horizontal;
    bool live;
};
// A live item also needs its id in the constructor's archive list. Without it packageArchive gives
// "", so the reported length is 0 and the download is answered with 404.
const Item kItems[] = {
    {"new", "101", "Aurora", "3", true, false},  {"new", "102", "Harbour", "2", false, false},
    {"new", "103", "Meadow", "1", false, false}, {"still", "201", "Dunes", "2", false, false},
    {"still", "202", "Glacier", "1", false, false}, {"live", "4525", "Dawn", "2", false, true},
    {"live", "4524", "Night sky", "1", false, true},
};

const char* const kCatalogueTime = "1400000000000";

}  // namespace

// Prepares the replies that do not change before any thread exists, so the connection threads can
// read these maps without the lock. Archives and pictures are read from packagesFolder at this
// point; later changes there do not reach them.
CatalogueServer::CatalogueServer(const ServerOptions& options) : m_options(options) {
    m_thumbnail = makeThumbnail(0);
    for (const Item& i : kItems) {
        unsigned seed = 2166136261u;
        // Hashes "wallpaper/101" and the like into a seed that is both the picture's look and its
        // key. handleFile repeats the same sum on the requested path, so start value, factor and
        // text must stay the same in both places.
        for (char c : std::string("wallpaper/") + i.id) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
        m_thumbnails[seed] = makeThumbnail(seed);
    }
    for (const char* id : {"4524", "4525"})
        m_archives[id] = archiveBytes(packageEntries(m_options.packagesFolder, id));
    // Each item's pictures in their sizes, as the packages' image script
    // made them; an item without them gets its drawn thumbnail for all.
    for (const Item& i : kItems)
        for (const char* name : {"thumb.png", "full.png", "wide.png"}) {
            std::ifstream in(m_options.packagesFolder + "/catalogue/" + i.id + "/" + name, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The iterators read the buffer directly and leave the stream's state alone, so in
            // still tells whether the file could be opened. A missing or empty file is not stored,
            // which is what sends handleFile to the drawn picture.
            if (in && !bytes.empty()) m_pictures[std::string("wallpaper/") + i.id + "/" + name] = bytes;
        }
}

CatalogueServer::~CatalogueServer() { stop(); }

std::string CatalogueServer::categoryReplyTag(int index) { return kCategories[index].tag; }

// An id without an archive gives "", which handleFile answers with 404.
std::string CatalogueServer::packageArchive(const std::string& id) const {
    auto it = m_archives.find(id);
    return it == m_archives.end() ? "" : it->second;
}

std::string CatalogueServer::discoveryHostPattern() const { return "127.0.0.{n}:" + std::to_string(m_port); }

std::string CatalogueServer::serverURL() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/http-bind"; }

std::string CatalogueServer::downloadURL() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/files/"; }

// Opens one listener for each of four loopback hosts, all on one port, and starts the accept
// thread last, when the list of listeners is complete. A failed bind or listen closes what was
// opened so far through stop.
bool CatalogueServer::start() {
    if (pipe2(m_wake, O_CLOEXEC) != 0) return false;
    for (int host = 1; host <= 4; ++host) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(m_port));
        // Puts the host number into the last byte: 0x7f000000 | 3 is 127.0.0.3.
        addr.sin_addr.s_addr = htonl(0x7f000000u | static_cast<uint32_t>(host));
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 64) != 0) {
            close(fd);
            stop();
            return false;
        }
        // With port 0 the system picks one for the first host. It is read back here so that the
        // other three bind the same number, and later passes skip this step.
        if (m_port == 0) {
            socklen_t len = sizeof(addr);
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
            m_port = ntohs(addr.sin_port);
        }
        m_listeners.push_back(fd);
    }
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

// The order matters: raise the flag, wake the waiters, join the accept thread, and only then end
// the connections. The exchange lets the first caller do the work, so the destructor may call this
// again after an explicit stop.
void CatalogueServer::stop() {
    if (m_stopping.exchange(true)) return;
    // One byte makes the pipe readable and so ends the poll in acceptLoop, which has no timeout.
    if (m_wake[1] >= 0 && write(m_wake[1], "x", 1) < 0) {
    }
    m_stopped.notify_all();
    // After this join no new connection can be added, so m_connections can be walked below without
    // the lock.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Ends a recv or send that is blocked in serve. The descriptors are not closed here, as
        // serve closes its own. The lock must be let go before the joins, because serve takes it
        // on its way out.
        for (int fd : m_openFds) shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : m_connections) t.join();
    m_connections.clear();
    for (int fd : m_listeners) close(fd);
    m_listeners.clear();
    for (int& fd : m_wake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void CatalogueServer::acceptLoop() {
    std::vector<pollfd> fds;
    for (int fd : m_listeners) fds.push_back({fd, POLLIN, 0});
    // The wake pipe is the last entry, so the loop below stops one short of the end and the index
    // of a listener stays its host number less one.
    fds.push_back({m_wake[0], POLLIN, 0});
    while (!m_stopping) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds.back().revents) return;
        for (size_t i = 0; i + 1 < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            int client = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // Ten seconds without data end a read, so a client that connects and stays silent does
            // not keep its thread for good.
            timeval tv{10, 0};
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
            // Descriptor and thread are recorded under one lock. serve needs the same lock to take
            // its descriptor out again, so it cannot do so before both are in place.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_openFds.insert(client);
            int host = static_cast<int>(i) + 1;
            m_connections.emplace_back([this, client, host] { serve(client, host); });
        }
    }
}

void CatalogueServer::log(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.push_back(line);
}

std::vector<std::string> CatalogueServer::requestLog() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

void CatalogueServer::clearLog() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
}

// One fault is kept for an endpoint and host; a second call replaces the first. Host 0 stands for
// any host.
void CatalogueServer::setFault(Endpoint endpoint, const Fault& fault, int host) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults[{static_cast<int>(endpoint), host}] = fault;
}

void CatalogueServer::clearFaults() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.clear();
}

// Looks for a fault set for this very host, then for one under host 0. A path filter that does not
// match leaves the fault unused and its counters as they were. The caller gets a copy, taken
// before the counters go down, so a badRequestId of 1 still counts for this request.
bool CatalogueServer::takeFault(Endpoint endpoint, int host, Fault* out, const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_faults.find({static_cast<int>(endpoint), host});
    if (it == m_faults.end()) it = m_faults.find({static_cast<int>(endpoint), 0});
    if (it == m_faults.end()) return false;
    if (!it->second.pathContains.empty() && path.find(it->second.pathContains) == std::string::npos) return false;
    *out = it->second;
    Fault& stored = it->second;
    if (stored.badRequestId > 0) --stored.badRequestId;
    // A times of 2 serves two requests and is then erased; a times of 0 is not counted and the
    // fault stays. stored refers to the map's entry, so it must not be used after the erase.
    if (stored.times > 0 && --stored.times == 0) m_faults.erase(it);
    return true;
}

// Sets a lasting flag instead of sending a single signal, so a request that reaches its hold after
// this call passes as well.
void CatalogueServer::releaseHeld() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
    }
    m_stopped.notify_all();
}

// True means that the reply is settled and the caller must return it. Hold and delay come first
// and settle nothing by themselves, so a fault with only these gives the normal answer late. Of
// the others the first that is set wins: drop, status, malformed, oversized.
bool CatalogueServer::applyFault(const Fault& fault, const std::string& malformed, Reply* reply) {
    if (fault.hold) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Stopping ends the hold too; otherwise stop would wait for ever to join this thread.
        m_stopped.wait(lock, [this] { return m_released || m_stopping.load(); });
    }
    if (fault.delay) delay(fault);
    if (fault.drop) {
        reply->drop = true;
        return true;
    }
    if (fault.status) {
        reply->status = fault.status;
        return true;
    }
    if (fault.malformed && !malformed.empty()) {
        reply->body = malformed;
        return true;
    }
    if (fault.oversized) {
        reply->oversized = true;
        return true;
    }
    return false;
}

void CatalogueServer::delay(const Fault& fault) {
    waitFor(fault.delaySeconds > 0 ? fault.delaySeconds : m_options.delaySeconds);
}

// True when the full time has passed, false when stopping cut it short. Waiting on the condition
// instead of sleeping lets stop end a long delay, and the lock is free during the wait.
bool CatalogueServer::waitFor(double seconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_stopped.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_stopping.load(); });
}

// Handles one connection from first byte to close, with a single request on it. host is the number
// of the loopback address the client connected to, which lets faults apply to one host.
void CatalogueServer::serve(int fd, int host) {
    std::string data;
    char buf[8192];
    size_t headerEnd = std::string::npos;
    while (headerEnd == std::string::npos && data.size() < kMaxHeaderBytes) {
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
        // Searches all the data gathered so far, because the blank line may be split between two
        // reads.
        headerEnd = data.find("\r\n\r\n");
    }
    Reply reply;
    bool ok = headerEnd != std::string::npos;
    std::string method, target, body;
    if (ok) {
        std::string head = data.substr(0, headerEnd);
        // For "GET /x HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
        // position 4, "/x".
        size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        method = head.substr(0, sp1);
        target = sp1 == std::string::npos ? "" : head.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t length = 0;
        std::string lower = head;
        for (char& c : lower) c = static_cast<char>(tolower(c));
        // Searches a lower-case copy, since header names may come in any case. Both strings have
        // the same length, so the position holds for head as well, and 17 is the length of the
        // text searched for.
        size_t cl = lower.find("\r\ncontent-length:");
        if (cl != std::string::npos) length = std::strtoul(head.c_str() + cl + 17, nullptr, 10);
        if (length > kMaxBodyBytes) ok = false;
        // The last header read may already hold part of the body, so the loop below asks only for
        // what is still missing.
        body = data.substr(headerEnd + 4);
        while (ok && body.size() < length) {
            ssize_t n = recv(fd, buf, sizeof(buf), 0);
            if (n <= 0) break;
            body.append(buf, static_cast<size_t>(n));
        }
        // Cuts off anything beyond the declared length. Without a Content-Length that length is 0
        // and the body is empty.
        if (body.size() > length) body.resize(length);
    }
    if (ok) reply = handle(method, target, body, host);
    if (!ok) reply.status = 400;
    // A dropped reply sends no byte at all; the client just sees the connection end.
    if (!reply.drop) {
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
        head += "Content-Type: text/xml\r\nConnection: close\r\n";
        if (reply.oversized) {
            // Far more than any client accepts; sent until the client stops reading.
            const uint64_t total = uint64_t(1) << 30;
            head += "Content-Length: " + std::to_string(total) + "\r\n\r\n";
            if (sendAll(fd, head.data(), head.size())) {
                std::string chunk(64 * 1024, 'z');
                // One GiB in pieces of 64 KiB is 16384 sends. The flag is checked between them so
                // that stopping does not have to wait for the rest.
                for (uint64_t sent = 0; sent < total && !m_stopping; sent += chunk.size())
                    if (!sendAll(fd, chunk.data(), chunk.size())) break;
            }
        } else {
            head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
            if (sendAll(fd, head.data(), head.size())) sendAll(fd, reply.body.data(), reply.body.size());
        }
    }
    shutdown(fd, SHUT_WR);
    // Removing and closing happen under one lock. Otherwise stop could shut down a number that the
    // system has already given to another connection.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openFds.erase(fd);
    close(fd);
}

// Picks the handler by method and path. The query is cut off first and is passed on to the
// protocol handler, which finds the daily token in it. Anything that fits no branch is logged and
// answered with 404.
CatalogueServer::Reply CatalogueServer::handle(const std::string& method, const std::string& target,
                                               const std::string& body, int host) {
    size_t q = target.find('?');
    std::string path = target.substr(0, q);
    std::string query = q == std::string::npos ? "" : target.substr(q + 1);
    Reply reply;
    if (method == "GET" && (path == "/front/server/" || path == "/front/download/")) {
        bool servers = path == "/front/server/";
        log(std::string("GET ") + (servers ? "server-list " : "download-list ") + std::to_string(host));
        Fault fault;
        bool faulty = takeFault(servers ? Endpoint::ServerList : Endpoint::DownloadList, host, &fault);
        if (faulty && applyFault(fault, "<servers><address>", &reply)) return reply;
        reply.body = "<servers>";
        // fault is filled in only when takeFault returned true, hence the test of faulty first. An
        // empty list is still well-formed XML, unlike the malformed reply above.
        if (!(faulty && fault.emptyList))
            reply.body += "<address>" + escape(servers ? serverURL() : downloadURL()) + "</address>";
        reply.body += "</servers>";
        return reply;
    }
    if (method == "POST" && path == "/http-bind") return handleProtocol(query, body);
    if (method == "GET" && path.compare(0, 7, "/files/") == 0) return handleFile(path.substr(7));
    log(method + " unknown " + path);
    reply.status = 404;
    return reply;
}

// Reads the request, logs it, checks the token, applies a fault and then answers by endpoint. This
// order means that a refused token does not use up a fault, and that whatever is needed from the
// XML has to be copied before the document is freed.
CatalogueServer::Reply CatalogueServer::handleProtocol(const std::string& query, const std::string& body) {
    Reply reply;
    xmlDocPtr doc = xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlNodePtr wrapper = doc ? xmlDocGetRootElement(doc) : nullptr;
    xmlNodePtr stanza = firstElement(wrapper);
    if (!stanza) {
        if (doc) xmlFreeDoc(doc);
        log("POST unreadable");
        reply.status = 400;
        return reply;
    }
    std::string stanzaName = reinterpret_cast<const char*>(stanza->name);
    // libxml2 keeps a bound prefix apart from the local name, so the two are joined again to
    // compare with "stream:stream".
    if (stanza->ns && stanza->ns->prefix)
        stanzaName = std::string(reinterpret_cast<const char*>(stanza->ns->prefix)) + ":" + stanzaName;
    xmlNodePtr queryNode = firstElement(stanza);
    std::string ns = queryNode && queryNode->ns && queryNode->ns->href
                         ? reinterpret_cast<const char*>(queryNode->ns->href)
                         : "";
    xmlNodePtr method = firstElement(queryNode);
    std::string methodName = prop(method, "name");
    Endpoint endpoint;
    std::string line;
    if (stanzaName == "stream:stream") {
        endpoint = Endpoint::Session;
        // Compares just the end of the namespace, so text in front of it is accepted. 18 is the
        // length of "jabber:iq:register", and 14 below that of "jabber:iq:auth".
        line = "POST session";
    } else if (ns.size() >= 18 && ns.compare(ns.size() - 18, 18, "jabber:iq:register") == 0) {
        endpoint = Endpoint::Register;
        line = "POST register";
    } else if (ns.size() >= 14 && ns.compare(ns.size() - 14, 14, "jabber:iq:auth") == 0) {
        endpoint = Endpoint::Login;
        line = "POST login";
    } else if (methodName == "get:wallpaper:tag") {
        endpoint = Endpoint::Categories;
        line = "POST categories";
    } else if (methodName == "get:wallpaper:list") {
        endpoint = Endpoint::Items;
        xmlNodePtr tag = firstElement(method);
        // The Items branch below cuts the tag out of this line again, so "tag=" and " time=" must
        // keep their form and order.
        line = "POST items tag=" + prop(tag, "name") + " time=" + prop(tag, "time");
    } else if (methodName == "send:note") {
        endpoint = Endpoint::Feedback;
        line = "POST feedback message=" + prop(firstElement(method), "message");
    } else {
        xmlFreeDoc(doc);
        log("POST unknown");
        reply.status = 400;
        return reply;
    }
    log(line);
    std::string sid = prop(wrapper, "sid");
    std::string stanzaID = prop(stanza, "id");

    // The daily token: MD5 of the client text and the local date (the
    // day before is still taken around midnight).
    std::string st = queryValue(query, "st");
    time_t now = std::time(nullptr);
    bool tokenOk = !m_options.clientText.empty() &&
                   (st == md5Hex(m_options.clientText + localDate(now)) ||
                    st == md5Hex(m_options.clientText + localDate(now - 86400)));
    std::string uid, password;
    if (endpoint == Endpoint::Login) {
        // Taken by position and not by name: the first child of the query is the account, the
        // second the password.
        uid = text(firstElement(queryNode));
        password = text(nextElement(firstElement(queryNode)));
    }
    xmlFreeDoc(doc);
    if (!tokenOk) {
        // Why, without the client text or the token: a client whose text
        // is not this server's finds every request refused, and the first
        // one it sends is the session's.
        const std::string why =
            m_options.clientText.empty() ? "this server has no client text (catalogue.client_text)"
            : st.empty()                 ? "the request carries no daily token (st)"
                                         : "its daily token is not the one this server's client text makes: the "
                                           "client's catalogue.client_text is not the server's";
        // A refused request leaves two lines in the log, the plain one written above and this one
        // with the reason.
        const std::string refusal = line + " refused (403): " + why;
        log(refusal);
        if (m_options.sayRefusals) std::fprintf(stderr, "catalogue-server: %s\n", refusal.c_str());
        reply.status = 403;
        return reply;
    }

    Fault fault;
    bool faulty = takeFault(endpoint, 0, &fault);
    if (faulty && applyFault(fault, "<body><iq type=\"result\"><query", &reply)) return reply;
    const std::string open = "<body xmlns=\"http://jabber.org/protocol/httpbind\">";
    const std::string badRequest = open + "<iq type=\"error\" id=\"" + escape(stanzaID) +
                                   "\"><error type=\"modify\"><bad-request-id/></error></iq></body>";
    // Comes before the check for a known session, since this is the request that hands out the id.
    if (endpoint == Endpoint::Session) {
        std::string newSid = randomHex(16);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sessions.insert(newSid);
        }
        reply.body = "<body xmlns=\"http://jabber.org/protocol/httpbind\" sid=\"" + newSid + "\" domain=\"" +
                     escape(m_options.domain) + "\" wait=\"60\" requests=\"2\"/>";
        return reply;
    }
    bool knownSession;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        knownSession = m_sessions.count(sid) != 0;
    }
    // Counts only requests with an unknown session id. A bad-request reply forced by a fault looks
    // the same to the client but is not counted.
    if (!knownSession) ++m_refused;
    if (!knownSession || (faulty && fault.badRequestId > 0)) {
        reply.body = badRequest;
        return reply;
    }
    std::string result = open + "<iq type=\"result\" id=\"" + escape(stanzaID) + "\">";
    switch (endpoint) {
    case Endpoint::Register: {
        std::string id, pw = randomHex(12);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Number and password are stored under one lock, so two registrations at once cannot
            // get the same account.
            id = std::to_string(m_nextAccount++);
            m_accounts[id] = pw;
        }
        reply.body = result + "<query xmlns=\"jabber:iq:register\"><uid>" + id + "</uid>" +
                     (faulty && fault.noPassword ? "" : "<password>" + pw + "</password>") + "</query></iq></body>";
        return reply;
    }
    case Endpoint::Login: {
        bool known;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_accounts.find(uid);
            // An unknown account and a wrong password get the same reply.
            known = it != m_accounts.end() && it->second == password;
        }
        if (!known) {
            reply.body = open + "<iq type=\"error\" id=\"" + escape(stanzaID) +
                         "\"><error type=\"auth\"><not-authorized/></error></iq></body>";
            return reply;
        }
        reply.body = result + "</iq></body>";
        return reply;
    }
    case Endpoint::Categories: {
        reply.body = result + "<query xmlns=\"jabber:iq:livewallpaper\"><method name=\"get:wallpaper:tag\">";
        if (!(faulty && fault.emptyList))
            for (const Category& c : kCategories)
                reply.body += std::string("<tag id=\"") + c.id + "\" name=\"" + c.name + "\" tag=\"" + c.tag +
                              "\" show=\"1\" seq=\"" + c.seq + "\" color=\"" + c.color +
                              "\" localpath=\"wallpaper/tags/" + c.tag + ".png\"/>";
        reply.body += "</method></query></iq></body>";
        return reply;
    }
    case Endpoint::Items: {
        // Recovers the tag from the log line, as the document has been freed: "POST items tag=new
        // time=0" becomes "new time=0" and then "new".
        std::string tag = line.substr(line.find("tag=") + 4);
        tag = tag.substr(0, tag.find(" time="));
        reply.body = result + "<query xmlns=\"jabber:iq:livewallpaper\"><method name=\"get:wallpaper:list\">";
        // Two different faults: noItemList leaves out the list element altogether, while emptyList
        // sends the list with its time but no items.
        if (!(faulty && fault.noItemList)) {
            reply.body += std::string("<list time=\"") + kCatalogueTime + "\">";
            if (!(faulty && fault.emptyList)) {
                for (const Item& i : kItems) {
                    if (tag != i.tag) continue;
                    // The paths built from this are the ones handleFile looks up, so the form
                    // "wallpaper/101/full.png" must match the keys set in the constructor. The
                    // time sent by the client does not filter the items.
                    std::string base = std::string("wallpaper/") + i.id + "/";
                    reply.body += std::string("<item id=\"") + i.id + "\" name=\"" + i.name +
                                  "\" author=\"Talvo\" create_time=\"1399075200000\" download=\"12\" length=\"" +
                                  std::to_string(i.live ? packageArchive(i.id).size() : 40000) + "\" localpath=\"" +
                                  base + "full.png\" seq=\"" + i.seq + "\" description=\"" + i.name + "\">";
                    reply.body += "<thumbnail localpath=\"" + base + "thumb.png\"/>";
                    if (i.horizontal) reply.body += "<thumbnail_horizontal localpath=\"" + base + "wide.png\"/>";
                    if (i.live) reply.body += "<zip localpath=\"" + base + i.id + ".zip\"/>";
                    reply.body += "</item>";
                }
            }
            reply.body += "</list>";
        }
        reply.body += "</method></query></iq></body>";
        return reply;
    }
    case Endpoint::Feedback:
        reply.body = result + "</iq></body>";
        return reply;
    default:
        reply.status = 400;
        return reply;
    }
}

// Serves pictures and live packages, told apart by the ending ".zip". The path is matched against
// maps in memory and is not used to open a file, so an unknown one gives a drawn picture or 404.
CatalogueServer::Reply CatalogueServer::handleFile(const std::string& path) {
    log("GET file " + path);
    Reply reply;
    Fault fault;
    bool faulty = takeFault(Endpoint::File, 0, &fault, path);
    if (faulty && applyFault(fault, "", &reply)) return reply;
    bool isZip = path.size() > 4 && path.compare(path.size() - 4, 4, ".zip") == 0;
    if (!isZip) {
        if (path.compare(0, 10, "wallpaper/") != 0) {
            reply.status = 404;
            return reply;
        }
        auto picture = m_pictures.find(path);
        if (picture != m_pictures.end()) {
            reply.body = picture->second;
            return reply;
        }
        // The picture is the item's own (named by its id in the path).
        unsigned seed = 2166136261u;
        // Hashes the path without its file name, so thumb.png, full.png and wide.png of one item
        // share a picture. An item that is not in the list gets the picture of seed 0.
        for (char c : path.substr(0, path.rfind('/'))) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
        auto it = m_thumbnails.find(seed);
        reply.body = it != m_thumbnails.end() ? it->second : m_thumbnail;
        return reply;
    }
    std::string id = path.substr(path.rfind('/') + 1);
    // "wallpaper/4525/4525.zip" gives "4525.zip" and then "4525". The folder in the path plays no
    // part in the choice.
    id = id.substr(0, id.size() - 4);
    std::string archive = packageArchive(id);
    if (archive.empty()) {
        reply.status = 404;
        return reply;
    }
    ZipFault zip = faulty ? fault.zip : ZipFault::None;
    // Starts from the real package, so the archives with a faulty entry differ from the good one
    // by that single entry at the end.
    std::vector<ArchiveEntry> hostile = packageEntries(m_options.packagesFolder, id);
    switch (zip) {
    case ZipFault::None: reply.body = archive; break;
    // A zip has its directory at the end, so the first half comes without it.
    case ZipFault::Truncated: reply.body = archive.substr(0, archive.size() / 2); break;
    case ZipFault::Traversal: hostile.push_back({"../../escaped.txt", "out"}); break;
    case ZipFault::Absolute: hostile.push_back({"/tmp/catalogue-absolute.txt", "out"}); break;
    case ZipFault::Symlink: hostile.push_back({"4525/link", "/etc", ArchiveEntry::Symlink}); break;
    case ZipFault::SharedScripts: hostile.push_back({"script/scenecontroller.qjm", "-- replaced"}); break;
    }
    // Packed afresh only when an entry was added; in the two other cases the body is already set
    // and must not be overwritten.
    if (zip != ZipFault::None && zip != ZipFault::Truncated) reply.body = archiveBytes(hostile);
    return reply;
}

}  // namespace catalogueserver
