/*
 * Runs HTTP requests with libcurl on a pool of threads and reports back on a run loop. enqueue()
 * queues an operation, a thread in workerLoop() moves it to the running list, and run() carries it
 * out, with libcurl calling onData() and onProgress() on that same thread. Results and progress go
 * through deliver(), which posts them as blocks. One mutex guards the queue, the running list and
 * the stop flag; cancelling a running operation only sets a flag that its transfer looks at as it
 * goes.
 */
#include "HTTPClient/SDKHTTPClient.h"

#include "Foundation/NSRunLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace sdk {

// Outlives the client in the blocks it posted, so that a block delivered
// after the client is gone does nothing.
struct HTTPClient::Shared {
    std::atomic<bool> alive{true};
};

namespace {

// libcurl's global setup has to come before its other use and run once, however many clients are
// built and on whichever threads.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The state of one run(), which owns it on its stack and lends it to the libcurl callbacks. An fd
// of -1 means the body is collected in memory. tooLong and writeFailed record why onData() refused
// a chunk, since libcurl itself reports just a write error.
struct Transfer {
    HTTPOperation* op;
    const HTTPRequest* request;
    std::string body;
    int fd = -1;
    uint64_t bytes = 0;
    bool tooLong = false;
    bool writeFailed = false;
    CURL* curl = nullptr;
    std::function<void(size_t, uint64_t, int64_t)> progress;
};

// Returning fewer bytes than were given makes libcurl end the transfer, so each refusal returns 0.
size_t onData(char* data, size_t size, size_t count, void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->op->isCancelled()) return 0;
    // Tested before the chunk is stored, so no part of a chunk that crosses the limit is kept.
    // With maxBytes 1000 and 900 bytes so far, a chunk of 100 passes and one of 101 fails.
    if (t->bytes + n > t->request->maxBytes) {
        t->tooLong = true;
        return 0;
    }
    if (t->fd >= 0) {
        size_t done = 0;
        // write() may take only part of the chunk or be interrupted by a signal, so it goes on
        // from the bytes already written.
        while (done < n) {
            ssize_t w = write(t->fd, data + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                t->writeFailed = true;
                return 0;
            }
            done += static_cast<size_t>(w);
        }
    } else {
        t->body.append(data, n);
    }
    t->bytes += n;
    if (t->progress) {
        curl_off_t expected = -1;
        curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        t->progress(n, t->bytes, static_cast<int64_t>(expected));
    }
    return n;
}

// libcurl calls this also while no data arrives, so a cancel takes effect on a stalled transfer. A
// nonzero result ends it with CURLE_ABORTED_BY_CALLBACK.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->op->isCancelled() ? 1 : 0;
}

int errorCodeFor(CURLcode code) {
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: return URLErrorCancelled;
    case CURLE_OPERATION_TIMEDOUT: return URLErrorTimedOut;
    case CURLE_UNSUPPORTED_PROTOCOL: return URLErrorUnsupportedURL;
    case CURLE_URL_MALFORMAT: return URLErrorBadURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return URLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT: return URLErrorCannotConnectToHost;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return URLErrorNetworkConnectionLost;
    case CURLE_FILESIZE_EXCEEDED: return URLErrorDataLengthExceedsMaximum;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return URLErrorSecureConnectionFailed;
    case CURLE_TOO_MANY_REDIRECTS: return URLErrorBadServerResponse;
    default: return URLErrorUnknown;
    }
}

}  // namespace

// The threads start in the body, once every member they use is built, m_stopping among them, which
// is declared after m_workers. A count of 0 or less still gives one worker.
HTTPClient::HTTPClient(int workers) : m_shared(std::make_shared<Shared>()) {
    globalInit();
    for (int i = 0; i < std::max(1, workers); ++i) m_workers.emplace_back([this] { workerLoop(); });
}

HTTPClient::~HTTPClient() {
    // Cleared first, so that blocks still waiting on the run loop drop their callbacks from here
    // on.
    m_shared->alive = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so that a worker about to wait cannot miss the wake-up below.
        // Cancelling the running operations keeps join() from waiting for whole transfers.
        m_stopping = true;
        for (auto& op : m_queue) op->cancel();
        for (auto& op : m_running) op->cancel();
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers) t.join();
}

std::shared_ptr<HTTPOperation> HTTPClient::enqueue(const HTTPRequest& request, Success success, Failure failure,
                                                   Progress progress) {
    auto op = std::make_shared<HTTPOperation>();
    // Everything is filled in before the operation enters the queue, because a worker reads these
    // fields without a lock.
    op->m_request = request;
    op->m_success = std::move(success);
    op->m_failure = std::move(failure);
    op->m_progress = std::move(progress);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(op);
    }
    m_wake.notify_one();
    return op;
}

void HTTPClient::cancelAllOperations() {
    std::deque<std::shared_ptr<HTTPOperation>> queued;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        queued.swap(m_queue);
        for (auto& op : m_running) op->cancel();
    }
    // No worker will see these operations any more, so their failures are delivered here; the
    // running ones report theirs from run(). The mutex is already released.
    for (auto& op : queued) {
        op->cancel();
        HTTPError error;
        error.code = URLErrorCancelled;
        error.description = "cancelled";
        auto failure = op->m_failure;
        if (failure) deliver([failure, error] { failure(error); });
    }
}

size_t HTTPClient::operationCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size() + m_running.size();
}

void HTTPClient::deliver(std::function<void()> block) {
    NSRunLoop* loop = m_completionLoop ? m_completionLoop : NSRunLoop::mainRunLoop();
    std::shared_ptr<Shared> shared = m_shared;
    // The block holds the shared flag and not the client, so the flag can still be read when the
    // client is gone.
    loop->performBlock([shared, block] {
        if (shared->alive) block();
    });
}

void HTTPClient::workerLoop() {
    for (;;) {
        std::shared_ptr<HTTPOperation> op;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping wins over a queue that still has entries.
            if (m_stopping) return;
            op = m_queue.front();
            m_queue.pop_front();
            // Moved under the same lock that took it off the queue, so operationCount() and a
            // cancel of all find it in one list or the other.
            m_running.push_back(op);
        }
        run(op);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Searched for by pointer, as operations finish in any order. The result was posted before
        // this, so a callback may still find its own operation counted.
        m_running.erase(std::find(m_running.begin(), m_running.end(), op));
    }
}

void HTTPClient::run(const std::shared_ptr<HTTPOperation>& op) {
    const HTTPRequest& r = op->m_request;
    Transfer t;
    t.op = op.get();
    t.request = &r;
    if (op->m_progress) {
        auto progress = op->m_progress;
        // Capturing the client is possible because this runs only inside run(), on a thread the
        // destructor joins.
        t.progress = [this, progress](size_t chunk, uint64_t soFar, int64_t expected) {
            deliver([progress, chunk, soFar, expected] { progress(chunk, soFar, expected); });
        };
    }
    HTTPError error;
    HTTPResponse response;
    bool failed = false;
    if (!r.outputPath.empty()) {
        // O_NOFOLLOW makes this fail when the last part of the path is a symbolic link.
        t.fd = open(r.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (t.fd < 0) {
            failed = true;
            error.code = URLErrorCannotWriteToFile;
            error.description = "the download file cannot be written";
        }
    }
    CURL* curl = failed ? nullptr : curl_easy_init();
    if (!failed && !curl) {
        failed = true;
        error.description = "no transfer handle";
    }
    if (curl) {
        t.curl = curl;
        char curlError[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(curl, CURLOPT_URL, r.url.c_str());
        // Keeps libcurl from using signals for its timeouts, which does not suit a process with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // Covers the whole transfer, redirects included: 60 seconds become 60000 milliseconds.
        // libcurl takes 0 as no limit.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutSeconds * 1000));
        // Lets libcurl refuse a reply by its announced length; onData() counts the bytes of one
        // that announces none.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBytes));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        // Without this libcurl never calls onProgress().
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        curl_slist* headers = nullptr;
        for (const auto& h : r.headers) headers = curl_slist_append(headers, (h.first + ": " + h.second).c_str());
        // A name without a value removes libcurl's own Expect header, so a larger POST does not
        // wait for the server's go-ahead.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        if (r.method == "POST") {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            // libcurl keeps only the pointer; the body lives in the operation, which the worker
            // holds until run() returns. The explicit size lets it contain zero bytes.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        } else if (r.method != "GET") {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        }
        CURLcode code = op->isCancelled() ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        // The flags come before the libcurl code, because a chunk refused by onData() ends in a
        // write error that errorCodeFor() would turn into URLErrorUnknown.
        if (op->isCancelled()) {
            failed = true;
            error.code = URLErrorCancelled;
            error.description = "cancelled";
        } else if (t.tooLong || code == CURLE_FILESIZE_EXCEEDED) {
            failed = true;
            error.code = URLErrorDataLengthExceedsMaximum;
            error.description = "the reply is longer than allowed";
        } else if (t.writeFailed) {
            failed = true;
            error.code = URLErrorCannotWriteToFile;
            error.description = "the download file cannot be written";
        } else if (code != CURLE_OK) {
            failed = true;
            error.code = errorCodeFor(code);
            error.description = curlError[0] ? curlError : curl_easy_strerror(code);
        } else if (response.status < 200 || response.status > 299) {
            // The transfer itself worked, but a status such as 404 still counts as a failure.
            failed = true;
            error.code = URLErrorBadServerResponse;
            error.status = response.status;
            error.description = "status " + std::to_string(response.status);
        }
    }
    // close() is called whether or not the request failed, and may report a late write error; an
    // earlier error is kept.
    if (t.fd >= 0 && close(t.fd) != 0 && !failed) {
        failed = true;
        error.code = URLErrorCannotWriteToFile;
        error.description = "the download file cannot be written";
    }
    if (failed) {
        auto failure = op->m_failure;
        if (failure) deliver([failure, error] { failure(error); });
    } else {
        response.body = std::move(t.body);
        response.bytes = t.bytes;
        auto success = op->m_success;
        // Shared, so that copying the block does not copy the body.
        auto shared = std::make_shared<HTTPResponse>(std::move(response));
        if (success) deliver([success, shared] { success(*shared); });
    }
}

}  // namespace sdk
