#ifndef TOOLS_CATALOGUE_SERVER_CATALOGUESERVER_H
#define TOOLS_CATALOGUE_SERVER_CATALOGUESERVER_H

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace catalogueserver {

// The server's side of the catalogue protocol, on loopback only: the four
// discovery hosts are 127.0.0.1 to 127.0.0.4 on one port, the catalogue
// and the files are on 127.0.0.1. It serves a catalogue made from the
// project's packages, keeps a log of the requests it answered, and has
// fault switches per endpoint.
enum class Endpoint { ServerList, DownloadList, Session, Register, Login, Categories, Items, Feedback, File };

enum class ZipFault { None, Truncated, Traversal, Absolute, Symlink, SharedScripts };

struct Fault {
    int status = 0;            // reply with this HTTP status
    int times = -1;            // how many replies the switch lasts (-1: until cleared)
    int badRequestId = 0;      // the next N replies carry the "bad-request-id" error
    bool delay = false;        // answer only after a delay (past the client's timeout)
    double delaySeconds = 0;   // the delay; 0: the server's delaySeconds
    bool hold = false;         // answer only once releaseHeld() is called (or the server stops)
    std::string pathContains;  // file downloads: only paths holding this text
    bool drop = false;         // close the connection without a reply
    bool malformed = false;    // a reply that is not XML
    bool emptyList = false;    // no addresses, no categories or no items
    bool noPassword = false;   // a register reply without the password
    bool noItemList = false;   // an item reply without its list
    ZipFault zip = ZipFault::None;
    bool oversized = false;    // a body far past any size cap
};

struct ServerOptions {
    std::string packagesFolder;  // the project's packages
    std::string clientText;      // the 16-character client text of the daily token
    std::string domain = "im.talvo.test";
    double delaySeconds = 5;     // how long a delayed reply waits
    bool sayRefusals = false;    // also write each refusal to standard error as it happens
};

class CatalogueServer {
public:
    explicit CatalogueServer(const ServerOptions& options);
    ~CatalogueServer();

    bool start();
    void stop();
    int port() const { return m_port; }
    // "127.0.0.{n}:PORT", the discovery host setting of a client.
    std::string discoveryHostPattern() const;
    std::string serverURL() const;
    std::string downloadURL() const;

    // host 0: every discovery host; 1 to 4: that one.
    void setFault(Endpoint endpoint, const Fault& fault, int host = 0);
    void clearFaults();
    // Lets the replies held by a "hold" switch go.
    void releaseHeld();

    // "GET server-list 1", "POST session", "POST items tag=live time=0",
    // "GET file wallpaper/4525/4525.zip", ... in the order answered.
    std::vector<std::string> requestLog() const;
    void clearLog();
    // Requests refused for a wrong daily token or session.
    int refusedCount() const { return m_refused; }

    // Serves bytes as the package archive of an id (benchmarks, bigger
    // packages than the project's). Before start().
    void addArchive(const std::string& id, const std::string& bytes) { m_archives[id] = bytes; }
    // The package archive the catalogue serves for an id.
    std::string packageArchive(const std::string& id) const;
    static std::string categoryReplyTag(int index);

private:
    struct Reply {
        int status = 200;
        std::string body;
        bool drop = false;
        bool oversized = false;
    };
    void acceptLoop();
    void serve(int fd, int host);
    Reply handle(const std::string& method, const std::string& target, const std::string& body, int host);
    Reply handleProtocol(const std::string& query, const std::string& body);
    Reply handleFile(const std::string& path);
    bool takeFault(Endpoint endpoint, int host, Fault* fault, const std::string& path = "");
    void delay(const Fault& fault);
    // The switches every endpoint has (delay, drop, status, malformed
    // text, oversized body); true when the reply is decided by them.
    bool applyFault(const Fault& fault, const std::string& malformed, Reply* reply);
    void log(const std::string& line);
    bool waitFor(double seconds);

    ServerOptions m_options;
    int m_port = 0;
    std::vector<int> m_listeners;  // 127.0.0.1 .. 127.0.0.4
    int m_wake[2] = {-1, -1};
    std::thread m_acceptThread;
    std::vector<std::thread> m_connections;
    std::set<int> m_openFds;
    std::atomic<bool> m_stopping{false};
    bool m_released = false;
    std::atomic<int> m_refused{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    std::map<std::pair<int, int>, Fault> m_faults;
    std::vector<std::string> m_log;
    std::set<std::string> m_sessions;
    std::map<std::string, std::string> m_accounts;  // user id -> password
    int m_nextAccount = 1001;
    std::map<std::string, std::string> m_archives;  // id -> zip bytes
    std::string m_thumbnail;
    std::map<unsigned, std::string> m_thumbnails;  // by the seed of the item's folder
    std::map<std::string, std::string> m_pictures;  // by path: the packages' catalogue pictures
};

}  // namespace catalogueserver

#endif
