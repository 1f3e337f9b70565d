// A person's own end of a run: SIGINT (Ctrl-C) and SIGTERM (`kill`).
// While an EndSignals lives, the first of them asks the run to end as
// after its last step: the handler only notes the signal and writes a
// byte to a pipe (all a handler may do), which wakes the run loop; the
// loop then calls onSignal on its own thread. The handlers reset
// themselves, so a second signal ends the process at once. One lives at a
// time in a process; its end puts the earlier handlers back.
#pragma once

#include <csignal>
#include <functional>

class NSRunLoop;

namespace sdk {

class EndSignals {
public:
    explicit EndSignals(NSRunLoop* loop, std::function<void()> onSignal = {});
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The signal received since the last EndSignals was made, 0 for none.
    static int received();
    // "SIGTERM", "SIGINT", or "a signal" for any other.
    static const char* nameOf(int signal);

private:
    NSRunLoop* m_loop;
    int m_token = -1;
    bool m_installed = false;
    struct sigaction m_oldTerm = {}, m_oldInt = {};
};

}  // namespace sdk
