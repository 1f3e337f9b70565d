/*
 * Drives one thread's event loop. runModeBeforeDate() makes a pass over blocks, descriptors and
 * timed sources; if that finds nothing to run, it waits in poll() or moves the stepped clock, then
 * looks again. runUntilDate() and run() repeat such passes until a date, a stop() or a lack of
 * work ends them. An eventfd polled beside the registered descriptors lets performBlock() and
 * stop() interrupt a wait from another thread. The block queue has a mutex and the stop flag is
 * atomic, while the source and descriptor lists have no lock.
 */
#include "Foundation/NSRunLoop.h"

#include "Foundation/SDKClock.h"
#include "Foundation/ScriptPanic.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

const char* const NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
const char* const NSRunLoopCommonModes = "kCFRunLoopCommonModes";
const char* const UITrackingRunLoopMode = "UITrackingRunLoopMode";

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Blocks that post blocks could keep a stepped pass busy for ever.
constexpr int kMaxBlockRounds = 1000;

// On Linux the thread id of a process's first thread equals the process id.
bool isMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

thread_local std::unique_ptr<NSRunLoop> t_loop;
}  // namespace

NSRunLoop* NSRunLoop::mainRunLoop() {
    // Lives for the whole process: display links and timers may still be
    // scheduled on it while static objects are destroyed at exit.
    static NSRunLoop* loop = new NSRunLoop();
    return loop;
}

NSRunLoop* NSRunLoop::currentRunLoop() {
    if (isMainThread()) return mainRunLoop();
    if (!t_loop) t_loop.reset(new NSRunLoop());
    return t_loop.get();
}

NSRunLoop::NSRunLoop() : m_nWakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

NSRunLoop::~NSRunLoop() {
    for (TimedEntry& e : m_timed) e.source->release();
    if (m_nWakeFd >= 0) close(m_nWakeFd);
}

void NSRunLoop::performBlock(std::function<void()> block) {
    if (!block) return;
    {
        std::lock_guard<std::mutex> lock(m_blockMutex);
        m_blocks.push_back(std::move(block));
    }
    uint64_t one = 1;
    // Adds one to the eventfd counter, which makes it readable and ends a poll() in progress.
    // Several posts before the next read merge into one wake-up, which is enough because
    // runBlocks() takes the whole queue.
    if (m_nWakeFd >= 0) (void)!write(m_nWakeFd, &one, sizeof one);
}

bool NSRunLoop::modeMatches(const std::set<std::string>& modes, const std::string& mode) {
    if (modes.count(mode)) return true;
    // The common modes cover just these two; a source for another mode must be added under that
    // mode's own name.
    return modes.count(NSRunLoopCommonModes) && (mode == NSDefaultRunLoopMode || mode == UITrackingRunLoopMode);
}

void NSRunLoop::addTimedSourceForMode(sdk::RunLoopTimedSource* source, const std::string& mode) {
    if (!source || !source->isValid()) return;
    // A source has one entry however many modes it is in. Adding it again only widens the set,
    // without a second retain() or scheduledAt().
    for (TimedEntry& e : m_timed) {
        if (e.source == source) {
            e.modes.insert(mode);
            return;
        }
    }
    source->retain();
    m_timed.push_back(TimedEntry{source, {mode}});
    source->scheduledAt(sdk::Clock::now());
}

void NSRunLoop::removeTimedSourceForMode(sdk::RunLoopTimedSource* source, const std::string& mode) {
    for (size_t i = 0; i < m_timed.size(); ++i) {
        if (m_timed[i].source != source) continue;
        m_timed[i].modes.erase(mode);
        // The loop's single reference is given up with the last mode, not with each one.
        if (m_timed[i].modes.empty()) {
            m_timed.erase(m_timed.begin() + static_cast<long>(i));
            source->release();
        }
        return;
    }
}

size_t NSRunLoop::timedSourceCount(const std::string& mode) const {
    size_t n = 0;
    for (const TimedEntry& e : m_timed)
        if (e.source->isValid() && modeMatches(e.modes, mode)) ++n;
    return n;
}

int NSRunLoop::addFileDescriptor(int fd, short events, std::function<void(int, short)> handler,
                                 const std::string& mode) {
    int token = m_nNextToken++;
    m_fds.push_back(FdEntry{token, fd, events, std::move(handler), mode});
    return token;
}

void NSRunLoop::removeFileDescriptor(int token) {
    m_fds.erase(std::remove_if(m_fds.begin(), m_fds.end(), [token](const FdEntry& e) { return e.token == token; }),
                m_fds.end());
}

bool NSRunLoop::runBlocks() {
    bool ran = false;
    // Blocks posted by a running block land in the next round of this same call. After the last
    // permitted round the remainder stays queued for a later call.
    for (int round = 0; round < kMaxBlockRounds; ++round) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard<std::mutex> lock(m_blockMutex);
            // Taking the batch and dropping the lock before running it lets a block call
            // performBlock() without deadlock.
            batch.swap(m_blocks);
        }
        if (batch.empty()) break;
        for (auto& b : batch) sdk::endsAtLanding(b);
        ran = true;
    }
    return ran;
}

bool NSRunLoop::runFileDescriptors(const std::string& mode, int timeoutMs) {
    std::vector<struct pollfd> pfds;
    std::vector<int> tokens;
    // The wake descriptor is polled in every mode and sits at index 0, so the handler loop below
    // starts at 1. Its token 0 is never given out, as m_nNextToken starts at 1.
    pfds.push_back({m_nWakeFd, POLLIN, 0});
    tokens.push_back(0);
    for (const FdEntry& e : m_fds) {
        if (!modeMatches({e.mode}, mode)) continue;
        pfds.push_back({e.fd, e.events, 0});
        tokens.push_back(e.token);
    }
    int n;
    do {
        n = poll(pfds.data(), pfds.size(), timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    bool ran = false;
    if (pfds[0].revents) {
        // Reading resets the counter; otherwise every later poll() would return at once. A wake-up
        // alone does not count as something having run.
        uint64_t count;
        (void)!read(m_nWakeFd, &count, sizeof count);
    }
    for (size_t i = 1; i < pfds.size(); ++i) {
        if (!pfds[i].revents) continue;
        // The handler may remove itself or others: look it up again.
        for (const FdEntry& e : m_fds) {
            if (e.token != tokens[i]) continue;
            // The copy keeps the closure alive if the handler removes its own entry. The break
            // after the call matters too, since a change to m_fds invalidates this iteration.
            auto handler = e.handler;
            sdk::endsAtLanding([&] { handler(pfds[i].fd, pfds[i].revents); });
            ran = true;
            break;
        }
    }
    return ran;
}

void NSRunLoop::sweep() {
    for (size_t i = 0; i < m_timed.size();) {
        if (m_timed[i].source->isValid()) {
            ++i;
            continue;
        }
        // The index stays put after an erase, because the next entry slides into this position.
        sdk::RunLoopTimedSource* s = m_timed[i].source;
        m_timed.erase(m_timed.begin() + static_cast<long>(i));
        s->release();
    }
}

double NSRunLoop::nextDueDate(const std::string& mode) const {
    double next = kInfinity;
    for (const TimedEntry& e : m_timed)
        if (e.source->isValid() && modeMatches(e.modes, mode)) next = std::min(next, e.source->nextFireDate());
    return next;
}

bool NSRunLoop::runTimedSources(const std::string& mode) {
    sweep();
    // One reading of the clock serves the whole call, so a source that reschedules itself past
    // this date waits for a later one.
    double now = sdk::Clock::now();
    std::vector<sdk::RunLoopTimedSource*> due;
    for (const TimedEntry& e : m_timed)
        if (modeMatches(e.modes, mode) && e.source->nextFireDate() <= now) due.push_back(e.source);
    if (due.empty()) return false;
    // The stable sort lets sources with equal dates fire in the order they were scheduled.
    std::stable_sort(due.begin(), due.end(), [](sdk::RunLoopTimedSource* a, sdk::RunLoopTimedSource* b) {
        return a->nextFireDate() < b->nextFireDate();
    });
    // Held until all have fired, so that a source removed or swept by an earlier firing is not
    // deleted while due still points to it.
    for (auto* s : due) s->retain();
    for (auto* s : due) {
        // An earlier firing may have invalidated or rescheduled it.
        if (s->isValid() && s->nextFireDate() <= now) sdk::endsAtLanding([&] { s->fireAt(now); });
    }
    for (auto* s : due) s->release();
    sweep();
    return true;
}

bool NSRunLoop::runModeBeforeDate(const std::string& mode, double limitDate) {
    // Saved and put back at the end, so a pass nested inside a block or handler leaves the outer
    // pass's mode intact.
    std::string previousMode = m_sCurrentMode;
    m_sCurrentMode = mode;
    bool ran = runBlocks();
    ran |= runFileDescriptors(mode, 0);
    // That look at the descriptors also takes the wake-up of a block
    // posted since the blocks ran: run it now, or the wait below would
    // sleep with it queued and nothing left to wake it.
    ran |= runBlocks();
    ran |= runTimedSources(mode);
    if (!ran) {
        double until = std::min(nextDueDate(mode), limitDate);
        double now = sdk::Clock::now();
        if (sdk::Clock::isStepped()) {
            // With the clock at 10, a source due at 12.5 and a limit of 20, the clock jumps to
            // 12.5 and the source fires below. With a limit of 11 it stops at 11 and nothing
            // fires.
            if (until > now && std::isfinite(until)) sdk::Clock::advanceTo(until);
            ran |= runFileDescriptors(mode, 0);
        } else {
            // A negative timeout makes poll() wait without limit, which is right when there is
            // neither a due date nor a limit.
            int timeoutMs = -1;
            if (std::isfinite(until)) {
                // Rounded up so that the wait does not end just short of the date: 0.0123 seconds
                // gives 13 ms, not 12. The cap below keeps the value within an int.
                double ms = std::ceil((until - now) * 1000.0);
                timeoutMs = ms <= 0 ? 0 : (ms > 1e9 ? 1000000000 : static_cast<int>(ms));
            }
            ran |= runFileDescriptors(mode, timeoutMs);
        }
        ran |= runBlocks();
        ran |= runTimedSources(mode);
    }
    NSAutoreleasePool::drain();
    m_sCurrentMode = previousMode;
    return ran;
}

void NSRunLoop::runUntilDate(double date) {
    m_bStopRequested = false;
    while (!m_bStopRequested) {
        runModeBeforeDate(NSDefaultRunLoopMode, date);
        if (sdk::Clock::now() >= date) break;
    }
    m_bStopRequested = false;
}

void NSRunLoop::advanceBy(double seconds) { runUntilDate(sdk::Clock::now() + seconds); }

void NSRunLoop::run() {
    m_bStopRequested = false;
    while (!m_bStopRequested) {
        bool ran = runModeBeforeDate(NSDefaultRunLoopMode, kInfinity);
        // With virtual time nothing more can come due here, so waiting on would spin. Under the
        // real clock the loop keeps going, as the next pass blocks in poll().
        if (!ran && sdk::Clock::isStepped() && !std::isfinite(nextDueDate(NSDefaultRunLoopMode))) break;
    }
    m_bStopRequested = false;
}

void NSRunLoop::stop() {
    // Set before the write, so the woken loop finds the flag when it tests it after the pass.
    m_bStopRequested = true;
    uint64_t one = 1;
    if (m_nWakeFd >= 0) (void)!write(m_nWakeFd, &one, sizeof one);
}
