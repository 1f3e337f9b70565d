#ifndef TESTS_PLUGIN_BUSYLOOPS_H
#define TESTS_PLUGIN_BUSYLOOPS_H

// Busy processes that load the machine while a row runs: each is forked
// at once and waits at a gate until go(), then spins until stop() (or the
// end of the object) kills it by its id.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace busyloops {

class BusyLoops {
public:
    // count loops, each on CPU cpu when it is 0 or more, else wherever the
    // kernel puts it.
    explicit BusyLoops(int count, int cpu = -1) {
        int gate[2];
        // Closed on exec: a program the test starts meanwhile holds no end.
        if (pipe2(gate, O_CLOEXEC) != 0) return;
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                if (cpu >= 0) {
                    cpu_set_t one;
                    CPU_ZERO(&one);
                    CPU_SET(cpu, &one);
                    sched_setaffinity(0, sizeof one, &one);
                }
                close(gate[1]);
                char c;
                while (read(gate[0], &c, 1) < 0) {
                }
                for (volatile unsigned long spin = 0;; spin = spin + 1) {
                }
            }
            if (pid > 0) m_pids.push_back(pid);
        }
        close(gate[0]);
        m_gate = gate[1];
    }
    ~BusyLoops() { stop(); }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;
    // They all start spinning.
    void go() {
        if (m_gate >= 0) close(m_gate);
        m_gate = -1;
    }
    void stop() {
        go();
        for (pid_t pid : m_pids) kill(pid, SIGKILL);
        for (pid_t pid : m_pids) waitpid(pid, nullptr, 0);
        m_pids.clear();
    }
    size_t count() const { return m_pids.size(); }

private:
    std::vector<pid_t> m_pids;
    int m_gate = -1;
};

}  // namespace busyloops

#endif
