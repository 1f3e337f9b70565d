#include "Foundation/NSLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/time.h>
#include <unistd.h>

namespace sdk {
namespace {
std::mutex g_sinkMutex;
LogSink g_sink;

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
}  // namespace

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    LogSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

void logLine(const std::string& text) {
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
    struct tm tmv;
    localtime_r(&tv.tv_sec, &tmv);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tmv);
    static const std::string name = processName();
    // One write per line so that lines from several threads do not mix.
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03d ", static_cast<int>(tv.tv_usec / 1000));
    std::string line = std::string(stamp) + millis + name + "[" + std::to_string(getpid()) + "] " + text + "\n";
    (void)!write(2, line.data(), line.size());
}
}  // namespace sdk

void NSLog(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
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
    va_end(ap);
    sdk::logLine(text);
}
