#ifndef TESTS_SUPPORT_PROGRAMRUN_H
#define TESTS_SUPPORT_PROGRAMRUN_H

// Running one of the project's programs (a host, a tool) from a test, in
// a folder of the test's own, and reading what it wrote. A program is
// started without the variables that name a part of a test program's
// cases (TestParts.h), so that this test program started again runs the
// case it is given.

#include <string>
#include <sys/types.h>

namespace talvotest {

struct Run {
    int status = -1;  // the wait status of the shell
    std::string log;  // everything the program wrote to its output and error
    bool exitedWith(int code) const;
};

// Runs a shell command line with its output and error going to logPath.
Run runProgram(const std::string& command, const std::string& logPath);

// The test scratch folder ($TALVO_TEST_TMP, else /tmp) and a path in it.
std::string scratchDir();
std::string scratchPath(const std::string& name);

// A fresh, empty folder NAME in the scratch folder.
std::string freshFolder(const std::string& name);

// The whole file; empty when it cannot be read.
std::string readAll(const std::string& path);
// Writes the file, making its folder first.
bool writeAll(const std::string& path, const std::string& bytes);

// Quotes a path for a shell command line.
std::string shellQuoted(const std::string& path);

// A program running beside the test (a shell command line), its output
// and error going to a file; stopped (SIGTERM) when the object goes.
class BackgroundRun {
public:
    BackgroundRun(const std::string& command, const std::string& logPath);
    ~BackgroundRun() { stop(); }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;
    // Waits until the output holds the text, the program ended or the
    // deadline passed (a bound against hangs, not a measure).
    bool waitForOutput(const std::string& text, double seconds);
    // Waits until the program ends by itself; its wait status, or -1 at
    // the deadline.
    int waitForExit(double seconds);
    // Sends the program the signal (SIGKILL: it goes down at once, as in a
    // crash) and waits for its end; its wait status, or -1 when it had
    // ended already.
    int killWith(int signal);
    void stop();
    std::string output() const { return readAll(m_log); }

private:
    pid_t m_pid = -1;
    std::string m_log;
};

}  // namespace talvotest

#endif
