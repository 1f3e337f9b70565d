/*
 * Carries a signal to the run loop through a non-blocking pipe. The constructor makes the pipe,
 * registers its read end with the loop and only then installs the handlers, so a handler has
 * somewhere to write. The destructor undoes this in reverse order.
 */
#include "Foundation/EndSignals.h"

#include "Foundation/NSRunLoop.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace sdk {

namespace {

volatile sig_atomic_t g_endSignal = 0;
int g_endPipe[2] = {-1, -1};

void onEndSignal(int sig) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    g_endSignal = sig;
    const char byte = 1;
    // Nothing to do if the pipe is full: a wake-up is pending already.
    if (g_endPipe[1] >= 0 && write(g_endPipe[1], &byte, 1) < 0) {
    }
    errno = saved;
}

}  // namespace

EndSignals::EndSignals(NSRunLoop* loop, std::function<void()> onSignal) : m_loop(loop) {
    // Without a pipe nothing is installed: the earlier handlers stay, and m_installed keeps the
    // destructor from undoing anything.
    if (pipe2(g_endPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_endSignal = 0;
    m_token = loop->addFileDescriptor(g_endPipe[0], POLLIN, [onSignal = std::move(onSignal)](int fd, short) {
        // Emptied fully, or POLLIN would wake the loop again; O_NONBLOCK ends the last read
        // instead of letting it wait.
        char bytes[16];
        while (read(fd, bytes, sizeof bytes) > 0) {
        }
        if (onSignal) onSignal();
    });
    struct sigaction sa = {};
    sa.sa_handler = onEndSignal;
    sa.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, &m_oldTerm);
    sigaction(SIGINT, &sa, &m_oldInt);
    m_installed = true;
}

EndSignals::~EndSignals() {
    if (!m_installed) return;
    // Handlers go back first, so that none writes to a pipe already closed.
    sigaction(SIGTERM, &m_oldTerm, nullptr);
    sigaction(SIGINT, &m_oldInt, nullptr);
    m_loop->removeFileDescriptor(m_token);
    for (int& fd : g_endPipe) {
        close(fd);
        fd = -1;
    }
}

int EndSignals::received() { return g_endSignal; }

const char* EndSignals::nameOf(int signal) {
    return signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "a signal";
}

}  // namespace sdk
