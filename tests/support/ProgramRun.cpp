/*
 * Starts shell commands with their output sent to a log file, and reads and writes files for the
 * tests. runProgram() waits for the end, while BackgroundRun keeps the process id so that a test
 * can watch the log, wait or send a signal. Its m_pid is -1 when no child was started or the child
 * has been reaped, and the methods test it so as not to signal or wait for a process that is not
 * theirs.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace talvotest {

bool Run::exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string scratchDir() {
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    // An empty variable counts as unset.
    return tmp && *tmp ? tmp : "/tmp";
}

std::string scratchPath(const std::string& name) { return scratchDir() + "/" + name; }

std::string shellQuoted(const std::string& path) {
    // Inside single quotes the shell takes everything literally but the quote itself, so each one
    // closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

namespace {

// This process's environment less what names a part of its cases
// (TestParts.h): a program started here, this test program again among
// them, runs its own cases whole.
class ChildEnvironment {
public:
    ChildEnvironment() {
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable(*entry);
            const std::string name = variable.substr(0, variable.find('='));
            if (name != "GTEST_TOTAL_SHARDS" && name != "GTEST_SHARD_INDEX" && name != "GTEST_SHARD_STATUS_FILE" &&
                name != "GTEST_FILTER")
                m_variables.push_back(variable);
        }
        // Pointers are taken only once the list is complete, because growing m_variables moves its
        // strings and would leave earlier pointers dangling. The null added last ends the array,
        // as posix_spawn() requires.
        for (std::string& variable : m_variables) m_pointers.push_back(&variable[0]);
        m_pointers.push_back(nullptr);
    }
    char** get() { return m_pointers.data(); }

private:
    std::vector<std::string> m_variables;
    std::vector<char*> m_pointers;
};

// The shell running `line`; its process id, or -1.
pid_t startShell(const std::string& line) {
    ChildEnvironment environment;
    const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environment.get()) != 0) return -1;
    return pid;
}

}  // namespace

Run runProgram(const std::string& command, const std::string& logPath) {
    Run r;
    const pid_t pid = startShell(command + " > " + shellQuoted(logPath) + " 2>&1");
    if (pid > 0) {
        // A signal can interrupt the wait before the child has ended, so only EINTR repeats it.
        while (waitpid(pid, &r.status, 0) < 0 && errno == EINTR) {
        }
    }
    r.log = readAll(logPath);
    return r;
}

std::string freshFolder(const std::string& name) {
    const std::string root = scratchPath(name);
    // A failure is recorded but does not end the test, and the path is returned all the same.
    EXPECT_EQ(std::system(("rm -rf " + shellQuoted(root) + " && mkdir -p " + shellQuoted(root)).c_str()), 0);
    return root;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeAll(const std::string& path, const std::string& bytes) {
    const size_t slash = path.rfind('/');
    // A bare name or a file directly under / has no folder to make.
    if (slash != std::string::npos && slash > 0 &&
        std::system(("mkdir -p " + shellQuoted(path.substr(0, slash))).c_str()) != 0)
        return false;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

BackgroundRun::BackgroundRun(const std::string& command, const std::string& logPath) : m_log(logPath) {
    // With exec the program takes the shell's place, so m_pid is the program itself and signals
    // reach it directly.
    m_pid = startShell("exec " + command + " > " + shellQuoted(logPath) + " 2>&1");
}

bool BackgroundRun::waitForOutput(const std::string& text, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (readAll(m_log).find(text) != std::string::npos) return true;
        // WNOHANG makes waitpid() return at once, with the process id only if the child has ended.
        // That reaps it, so a later waitForExit() gives -1, not the exit status.
        if (m_pid < 0 || waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            // Read once more, since the child may have written the text between the read above and
            // its end.
            return readAll(m_log).find(text) != std::string::npos;
        }
        // With no descriptors to watch, poll() is just a pause of 50 ms.
        poll(nullptr, 0, 50);
    }
    return false;
}

int BackgroundRun::waitForExit(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            // This is the raw wait status, to be read with WIFEXITED and WEXITSTATUS; -1 below
            // means the time ran out or there was no child left.
            return status;
        }
        poll(nullptr, 0, 50);
    }
    return -1;
}

int BackgroundRun::killWith(int signal) {
    // Needed before kill(), for which a process id of -1 means every process it may signal.
    if (m_pid <= 0) return -1;
    kill(m_pid, signal);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return status;
}

void BackgroundRun::stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // Waits without a time limit, so a child that ignores SIGTERM holds the caller here.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

}  // namespace talvotest
