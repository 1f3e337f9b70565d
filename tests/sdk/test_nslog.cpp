/*
 * Checks the log's two outlets, a replaceable sink and stderr, and the batching of stderr lines.
 * The batch tests redirect stderr into a temporary file and read it back at chosen moments, which
 * shows when lines are really written as well as what they say. Scope matters throughout: the end
 * of the outermost batch writes the held lines.
 */
#include "Foundation/NSLog.h"
#include <gtest/gtest.h>

TEST(NSLog, SinkReceivesFormattedLine) {
    std::string got;
    auto old = sdk::setLogSink([&](const std::string& l) { got = l; });
    NSLog("%s %d", "answer", 42);
    sdk::setLogSink(old);
    EXPECT_EQ(got, "answer 42");
}

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Points stderr at a fresh file for the life of the object and reads back
// what reached it.
class StderrFile {
public:
    // The original descriptor 2 is duplicated before being replaced, so that the destructor can
    // put it back. mkstemp fills in the name in place, hence the path is copied after it.
    StderrFile()
    {
        char name[] = "/tmp/talvo-nslog-XXXXXX";
        m_fd = mkstemp(name);
        m_path = name;
        m_saved = dup(2);
        dup2(m_fd, 2);
    }
    ~StderrFile()
    {
        dup2(m_saved, 2);
        close(m_saved);
        close(m_fd);
        unlink(m_path.c_str());
    }
    // Opens the file separately by path, so reading does not move the offset at which stderr
    // writes. A line longer than the buffer would come back in pieces.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        FILE* f = fopen(m_path.c_str(), "r");
        char buf[4096];
        while (f && fgets(buf, sizeof buf, f)) {
            std::string line = buf;
            if (!line.empty() && line.back() == '\n') line.pop_back();
            out.push_back(line);
        }
        if (f) fclose(f);
        return out;
    }

private:
    int m_fd = -1;
    int m_saved = -1;
    std::string m_path;
};

// "<date> <time>.<ms> <process>[<pid>] <text>"
bool isLine(const std::string& line, pid_t pid, const std::string& text)
{
    const std::string stamp = "dddd-dd-dd dd:dd:dd.ddd ";
    if (line.size() < stamp.size()) return false;
    for (size_t i = 0; i < stamp.size(); ++i) {
        // In the pattern, d stands for one digit; other characters must match exactly.
        if (stamp[i] == 'd' ? !isdigit(static_cast<unsigned char>(line[i])) : line[i] != stamp[i]) return false;
    }
    const std::string tail = "[" + std::to_string(pid) + "] " + text;
    const size_t name = stamp.size();
    const size_t at = line.find('[', name);
    // The process name must be non-empty and free of spaces, and the rest must equal the tail to
    // its end. After the stamp, "tests[7] alone 1" passes for process 7.
    return at != std::string::npos && at > name && line.compare(at, std::string::npos, tail) == 0 &&
           line.find(' ', name) > at;
}

}  // namespace

TEST(NSLog, LinesOfABatchLeaveTogetherWhenTheOutermostEnds) {
    StderrFile err;
    NSLog("alone %d", 1);
    ASSERT_EQ(1u, err.lines().size()) << "a line outside a batch is written at once";
    std::vector<std::string> sunk;
    {
        sdk::LogLineBatch outer;
        NSLog("held %d", 2);
        {
            sdk::LogLineBatch inner;
            NSLog("held %d", 3);
        }
        EXPECT_EQ(1u, err.lines().size()) << "an inner batch does not write";
        // A line taken by the sink bypasses the batch, so it is absent from the four lines in the
        // file.
        auto old = sdk::setLogSink([&](const std::string& l) { sunk.push_back(l); });
        NSLog("to the sink");
        sdk::setLogSink(old);
        NSLog("held %d", 4);
    }
    EXPECT_EQ(std::vector<std::string>{"to the sink"}, sunk);
    const std::vector<std::string> lines = err.lines();
    ASSERT_EQ(4u, lines.size());
    const char* const texts[] = {"alone 1", "held 2", "held 3", "held 4"};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(isLine(lines[i], getpid(), texts[i])) << lines[i];
    }
}

TEST(NSLog, HeldLinesCanBeWrittenEarlyAndAFullBatchWritesItself) {
    StderrFile err;
    // Declared after the redirect and so destroyed before it: lines still held at the end go to
    // the file, not the real stderr.
    sdk::LogLineBatch batch;
    NSLog("before a stop");
    sdk::flushLogLines();
    EXPECT_EQ(1u, err.lines().size());
    const std::string filler(1000, 'x');
    for (int i = 0; i < 20; ++i) NSLog("%s", filler.c_str());
    // One line was flushed by hand, so at least 15 of the 20 long ones must have been written
    // while the batch is still open.
    EXPECT_GE(err.lines().size(), 16u) << "held lines never grow without bound";
}

TEST(NSLog, AForkedChildWritesItsOwnLinesOnlyWithItsOwnProcessId) {
    StderrFile err;
    pid_t child = -1;
    {
        sdk::LogLineBatch batch;
        NSLog("parent before fork");
        // The child inherits a copy of the parent's held line and must not write it, or it would
        // appear twice.
        child = fork();
        if (child == 0) {
            NSLog("child");
            // Exiting this way does not run destructors of locals, so the child leaves the
            // temporary file in place for the parent to read.
            std::exit(0);  // the exit writes what the child holds
        }
        int status = 0;
        // Waiting inside the batch fixes the order: the child's line is written before the
        // parent's held one.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<std::string> lines = err.lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_TRUE(isLine(lines[0], child, "child")) << lines[0];
    EXPECT_TRUE(isLine(lines[1], getpid(), "parent before fork")) << lines[1];
}
