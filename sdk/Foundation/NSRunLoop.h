#ifndef SDK_FOUNDATION_NSRUNLOOP_H
#define SDK_FOUNDATION_NSRUNLOOP_H

#include "Foundation/NSObject.h"

#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <vector>

extern const char* const NSDefaultRunLoopMode;
// Registering for the common modes means the default mode and the
// tracking mode (UITrackingRunLoopMode, while a scroll view is dragged).
extern const char* const NSRunLoopCommonModes;
extern const char* const UITrackingRunLoopMode;

namespace sdk {
// Something a run loop fires at a date on the clock (sdk::Clock): timers
// and display links.
class RunLoopTimedSource : public NSObject {
public:
    // The date of the next firing; +infinity while there is none.
    virtual double nextFireDate() const = 0;
    virtual void fireAt(double now) = 0;
    virtual bool isValid() const = 0;
    // Called when the source is added to a run loop.
    virtual void scheduledAt(double now) {}
};
}  // namespace sdk

// The run loop of one thread. The main thread's loop (the thread that
// runs main()) is mainRunLoop(); every other thread gets its own loop
// from currentRunLoop(). Blocks may be posted from any thread; everything
// else is used on the loop's own thread. Dates are sdk::Clock seconds.
// One pass runs the posted blocks, the ready file descriptors and the due
// timed sources of the mode, then drains the thread's autorelease pool.
// Under the stepped clock a pass never sleeps: it moves the virtual
// clock to the next due date (bounded by the limit date) instead.
class NSRunLoop {
public:
    static NSRunLoop* mainRunLoop();
    static NSRunLoop* currentRunLoop();

    NSRunLoop();
    ~NSRunLoop();
    NSRunLoop(const NSRunLoop&) = delete;
    NSRunLoop& operator=(const NSRunLoop&) = delete;

    // Runs the block on this loop's next pass, whatever the mode. Any thread.
    void performBlock(std::function<void()> block);

    // Timed sources are retained while scheduled; an invalid source is
    // dropped (and released) on the next pass.
    void addTimedSourceForMode(sdk::RunLoopTimedSource* source, const std::string& mode);
    void removeTimedSourceForMode(sdk::RunLoopTimedSource* source, const std::string& mode);

    // Calls handler(fd, revents) on a pass where poll() reports one of
    // the events. Returns a token for removeFileDescriptor.
    int addFileDescriptor(int fd, short events, std::function<void(int fd, short revents)> handler,
                          const std::string& mode = NSDefaultRunLoopMode);
    void removeFileDescriptor(int token);

    // One pass in the mode, waiting (or stepping) at most until limitDate
    // for something to do. Returns whether anything ran.
    bool runModeBeforeDate(const std::string& mode, double limitDate);
    // Passes in the default mode until the clock reaches date or stop().
    void runUntilDate(double date);
    // runUntilDate(now + seconds): under the stepped clock this fires
    // everything due in the interval, in date order, without waiting.
    void advanceBy(double seconds);
    // Passes until stop(). Under the stepped clock it returns once
    // nothing is left to do at any finite date.
    void run();
    // Makes run()/runUntilDate() return after the current pass. Any thread.
    void stop();

    // The mode of the pass in progress, "" between passes.
    const std::string& currentMode() const { return m_sCurrentMode; }
    // Timed sources scheduled (and still valid) in the mode.
    size_t timedSourceCount(const std::string& mode) const;

private:
    struct TimedEntry {
        sdk::RunLoopTimedSource* source;
        std::set<std::string> modes;
    };
    struct FdEntry {
        int token;
        int fd;
        short events;
        std::function<void(int, short)> handler;
        std::string mode;
    };

    static bool modeMatches(const std::set<std::string>& modes, const std::string& mode);
    bool runBlocks();
    bool runFileDescriptors(const std::string& mode, int timeoutMs);
    bool runTimedSources(const std::string& mode);
    double nextDueDate(const std::string& mode) const;
    void sweep();

    int m_nWakeFd;
    std::mutex m_blockMutex;
    std::deque<std::function<void()>> m_blocks;
    std::vector<TimedEntry> m_timed;
    std::vector<FdEntry> m_fds;
    int m_nNextToken = 1;
    std::atomic<bool> m_bStopRequested{false};
    std::string m_sCurrentMode;
};

#endif
