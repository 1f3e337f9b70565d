#include "Foundation/NSLog.h"
#include "Foundation/SDKLogVerbosity.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <limits>
#include <mutex>
#include <pthread.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

namespace sdk {
namespace {
std::mutex g_sinkMutex;
LogSink g_sink;
// Whether g_sink holds a function, read without the lock by every trace
// line (the plug-in's flavour writes one per node entering the stage).
std::atomic<bool> g_hasSink{false};

std::string processName() {
    char buf[256] = {0};
    FILE* f = std::fopen("/proc/self/comm", "r");
    if (f) {
        if (std::fgets(buf, sizeof buf, f)) {
            for (char* p = buf; *p; ++p)
                if (*p == '\n') *p = 0;
        }
        std::fclose(f);
    }
    return buf[0] ? buf : "talvo";
}

// The process id is asked of the kernel once, and again in a forked child.
std::atomic<pid_t> g_pid{0};

void forgetPid() { g_pid.store(0, std::memory_order_relaxed); }

pid_t processId() {
    pid_t pid = g_pid.load(std::memory_order_relaxed);
    if (pid == 0) {
        static const bool registered = pthread_atfork(nullptr, nullptr, forgetPid) == 0;
        (void)registered;
        pid = getpid();
        g_pid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}
}  // namespace

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    LogSink old = std::move(g_sink);
    g_sink = std::move(sink);
    g_hasSink.store(static_cast<bool>(g_sink), std::memory_order_relaxed);
    return old;
}

namespace {
// Lines held by a LogLineBatch on this thread, with their prefixes and
// line ends, ready for one write. A thread that ends (the main thread
// included, when the program exits) writes what it still holds; lines
// logged after that (by later destructors) are written one by one.
struct HeldLines {
    std::string text;
    int depth = 0;
    ~HeldLines()
    {
        write();
        depth = std::numeric_limits<int>::min() / 2;
    }
    void write()
    {
        size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(2, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        text.clear();
    }
};
thread_local HeldLines t_held;

// A forked child does not write its parent's held lines a second time.
void dropHeldLines() { t_held.text.clear(); }

// Past this many held bytes the lines leave without waiting for the batch.
constexpr size_t kHeldLimit = 16 * 1024;
}  // namespace

void holdLogLines()
{
    static const bool registered = pthread_atfork(nullptr, nullptr, dropHeldLines) == 0;
    (void)registered;
    ++t_held.depth;
}

void releaseLogLines()
{
    if (--t_held.depth == 0) t_held.write();
}

void flushLogLines() { t_held.write(); }

namespace {
std::atomic<LineGate> g_gate{nullptr};

void writeLine(const std::string& text);
}  // namespace

void setLineGate(LineGate gate) { g_gate.store(gate, std::memory_order_release); }

bool lineAdmitted(const std::string& text, bool trace) {
    const LineGate gate = g_gate.load(std::memory_order_acquire);
    return !gate || gate(text, trace);
}

void logLine(const std::string& text) {
    if (lineAdmitted(text)) writeLine(text);
}

namespace {
void writeLine(const std::string& text) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
    }
    if (sink) {
        sink(text);
        return;
    }
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    static const std::string name = processName();
    // The prefix is built on the stack; the calendar part changes once a
    // second.
    thread_local time_t stampSecond = -1;
    thread_local char stamp[64];
    if (tv.tv_sec != stampSecond) {
        struct tm tmv;
        localtime_r(&tv.tv_sec, &tmv);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tmv);
        stampSecond = tv.tv_sec;
    }
    char prefix[128 + 256];
    int n = std::snprintf(prefix, sizeof prefix, "%s.%03d %s[%d] ", stamp, static_cast<int>(tv.tv_usec / 1000),
                          name.c_str(), static_cast<int>(processId()));
    if (n < 0) n = 0;
    if (static_cast<size_t>(n) >= sizeof prefix) n = sizeof prefix - 1;
    if (t_held.depth > 0) {
        t_held.text.append(prefix, static_cast<size_t>(n)).append(text).append(1, '\n');
        if (t_held.text.size() >= kHeldLimit) t_held.write();
        return;
    }
    // One write per line, so that lines from several threads do not mix.
    struct iovec parts[3];
    parts[0].iov_base = prefix;
    parts[0].iov_len = static_cast<size_t>(n);
    parts[1].iov_base = const_cast<char*>(text.data());
    parts[1].iov_len = text.size();
    parts[2].iov_base = const_cast<char*>("\n");
    parts[2].iov_len = 1;
    (void)!writev(2, parts, 3);
}
}  // namespace

bool traceLinesShown() { return g_hasSink.load(std::memory_order_relaxed) || verboseLog(); }

void traceLine(const std::string& text) {
    // Shown lines pass the gate as every line does: they are a package's
    // share of the log when written for it.
    if (traceLinesShown() && lineAdmitted(text, true)) writeLine(text);
}

namespace {
// The text a printf format makes of its arguments.
std::string formatted(const char* format, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&text[0], text.size(), format, ap);
        text.resize(static_cast<size_t>(n));
    }
    return text;
}
}  // namespace

void traceLog(const char* format, ...) {
    if (!traceLinesShown()) return;
    va_list ap;
    va_start(ap, format);
    const std::string text = formatted(format, ap);
    va_end(ap);
    if (lineAdmitted(text, true)) writeLine(text);
}
}  // namespace sdk

void NSLog(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const std::string text = sdk::formatted(format, ap);
    va_end(ap);
    sdk::logLine(text);
}
