#ifndef SDK_HTTPCLIENT_SDKHTTPCLIENT_H
#define SDK_HTTPCLIENT_SDKHTTPCLIENT_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class NSRunLoop;

namespace sdk {

// The platform's error codes of a failed request.
enum URLErrorCode {
    URLErrorUnknown = -1,
    URLErrorCancelled = -999,
    URLErrorBadURL = -1000,
    URLErrorTimedOut = -1001,
    URLErrorUnsupportedURL = -1002,
    URLErrorCannotFindHost = -1003,
    URLErrorCannotConnectToHost = -1004,
    URLErrorNetworkConnectionLost = -1005,
    URLErrorBadServerResponse = -1011,
    URLErrorDataLengthExceedsMaximum = -1103,
    URLErrorSecureConnectionFailed = -1200,
    URLErrorCannotWriteToFile = -3003,
};

struct HTTPRequest {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double timeoutSeconds = 60;
    // Replies longer than this fail with URLErrorDataLengthExceedsMaximum.
    uint64_t maxBytes = uint64_t(8) << 20;
    // When set, the reply body is written to this file (from its start)
    // as it arrives instead of being kept in memory.
    std::string outputPath;
};

struct HTTPResponse {
    long status = 0;
    std::string body;  // empty when written to a file
    uint64_t bytes = 0;
};

struct HTTPError {
    int code = URLErrorUnknown;
    long status = 0;  // the HTTP status of a bad server response
    std::string description;
};

// One request on a client's queue.
class HTTPOperation {
public:
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    const HTTPRequest& request() const { return m_request; }

private:
    friend class HTTPClient;
    HTTPRequest m_request;
    std::atomic<bool> m_cancelled{false};
    std::function<void(const HTTPResponse&)> m_success;
    std::function<void(const HTTPError&)> m_failure;
    std::function<void(size_t, uint64_t, int64_t)> m_progress;
};

// An HTTP client over libcurl: an operation queue run by a few worker
// threads, whose success, failure and progress callbacks are delivered
// on a run loop (the main one unless set). Only http and https, also
// for redirects; certificates are always verified. Cancelling an
// operation delivers its failure with URLErrorCancelled.
class HTTPClient {
public:
    using Success = std::function<void(const HTTPResponse&)>;
    using Failure = std::function<void(const HTTPError&)>;
    // Bytes of the latest chunk, bytes so far, bytes expected (-1 unknown).
    using Progress = std::function<void(size_t, uint64_t, int64_t)>;

    explicit HTTPClient(int workers = 4);
    // Cancels everything and waits for the workers; callbacks not yet
    // delivered are dropped.
    ~HTTPClient();
    HTTPClient(const HTTPClient&) = delete;
    HTTPClient& operator=(const HTTPClient&) = delete;

    std::shared_ptr<HTTPOperation> enqueue(const HTTPRequest& request, Success success, Failure failure,
                                           Progress progress = {});
    void cancelAllOperations();
    // Operations queued or running.
    size_t operationCount() const;
    void setCompletionRunLoop(NSRunLoop* loop) { m_completionLoop = loop; }

private:
    struct Shared;
    void workerLoop();
    void run(const std::shared_ptr<HTTPOperation>& op);
    void deliver(std::function<void()> block);

    std::shared_ptr<Shared> m_shared;
    NSRunLoop* m_completionLoop = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<HTTPOperation>> m_queue;
    std::vector<std::shared_ptr<HTTPOperation>> m_running;
    std::vector<std::thread> m_workers;
    bool m_stopping = false;
};

}  // namespace sdk

#endif
