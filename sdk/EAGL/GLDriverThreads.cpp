#include "EAGL/GLDriverThreads.h"

#include "ProcessAllocator/HeapCount.h"

#include <dirent.h>
#include <sys/types.h>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <mutex>
#include <vector>

namespace sdk {

namespace {

std::mutex s_mutex;
// The driver's threads by thread id. An id is reused only once the
// kernel's ids have wrapped around (millions of threads later), and an
// ended thread leaves the list at the next reading.
std::vector<pid_t> s_threads;

// The process's threads now, sorted.
std::vector<pid_t> threadsNow() {
    std::vector<pid_t> ids;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return ids;
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && id > 0) ids.push_back(pid_t(id));
    }
    closedir(dir);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The CPU clock of a thread of this process by its id, as
// pthread_getcpuclockid makes it for a thread it knows: the kernel's
// per-thread scheduler clock.
clockid_t threadClock(pid_t id) { return clockid_t((~unsigned(id) << 3) | 6); }

// The seconds the listed threads ran; drops the ended ones. Under the lock.
double readThreads() {
    double seconds = 0;
    for (size_t i = 0; i < s_threads.size();) {
        timespec ts;
        if (clock_gettime(threadClock(s_threads[i]), &ts) != 0) {
            s_threads.erase(s_threads.begin() + long(i));
            continue;
        }
        seconds += double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
        ++i;
    }
    return seconds;
}

}  // namespace

struct GLDriverThreadWatch::Before {
    std::vector<pid_t> threads;
};

GLDriverThreadWatch::GLDriverThreadWatch() : m_before(new Before{threadsNow()}) {}

GLDriverThreadWatch::~GLDriverThreadWatch() {
    const std::vector<pid_t> after = threadsNow();
    std::vector<pid_t> started;
    std::set_difference(after.begin(), after.end(), m_before->threads.begin(), m_before->threads.end(),
                        std::back_inserter(started));
    delete m_before;
    // What they allocate for the drawing a package queued is the package's.
    if (!started.empty()) addHeapWorkerThreads(started.data(), started.size());
    std::lock_guard<std::mutex> lock(s_mutex);
    for (pid_t id : started)
        if (std::find(s_threads.begin(), s_threads.end(), id) == s_threads.end()) s_threads.push_back(id);
}

double glDriverCPUSeconds() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return readThreads();
}

size_t glDriverThreadCount() {
    std::lock_guard<std::mutex> lock(s_mutex);
    readThreads();
    return s_threads.size();
}

}  // namespace sdk
