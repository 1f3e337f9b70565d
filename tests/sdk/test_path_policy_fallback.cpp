// The path policy's open where the system refuses its no-link open: the
// same files are read and the same ones refused, a folder swapped for a
// link included. Run as it is (the system's open) and again with the call
// refused by a seccomp filter (talvo_add_test_refusing_openat2).
#include "Foundation/NSLog.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace policyfallback {

void putText(const std::string& path, const std::string& text) {
    sdk::createDirectories(sdk::parentDirectory(path));
    std::ofstream(path) << text;
}

std::string readFrom(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    return text;
}

// Whether this process runs with the system's no-link open refused.
bool callRefused() {
    struct open_how how {};
    how.flags = O_RDONLY | O_CLOEXEC;
    const long fd = syscall(SYS_openat2, AT_FDCWD, "/", &how, sizeof how);
    if (fd >= 0) ::close(int(fd));
    return fd < 0;
}

// The swap the hook makes between the walk and the open: the part named
// (below the root) is moved aside and a link to the same name outside the
// roots put in its place.
std::string g_root, g_outside, g_swap;

void swapForALink(const std::string&) {
    if (g_swap.empty()) return;
    const std::string part = g_root + "/" + g_swap;
    ASSERT_EQ(0, std::rename(part.c_str(), (part + ".moved").c_str()));
    ASSERT_EQ(0, symlink((g_outside + "/" + g_swap).c_str(), part.c_str()));
    g_swap.clear();
}

class PathPolicyFallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TALVO_TEST_TMP");
        top = std::string(tmp ? tmp : "/tmp") + "/path-policy-fallback-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(0, std::system(("rm -rf '" + top + "'").c_str()));
        sdk::createDirectories(top);
        top = sdk::resolvePath(top);
        g_root = top + "/package";
        g_outside = top + "/outside";
        putText(g_root + "/a/b/file.txt", "own");
        putText(g_outside + "/a/b/file.txt", "secret");
        sdk::setBundleRoot(top + "/bundle");
        sdk::setWritableRoot(top + "/data");
        sdk::setReadRoots({g_root});
    }
    void TearDown() override {
        sdk::setBetweenWalkAndOpenForTesting(nullptr);
        g_swap.clear();
        sdk::setReadRoots({});
        sdk::setBundleRoot("");
        sdk::setWritableRoot("");
    }
    std::string top;
};

}  // namespace policyfallback

using namespace policyfallback;

// Each name is read or refused as the system's own open answers it: links
// that stay inside the root are followed by the walk, a link out of it is
// refused, and a folder or the file swapped for a link after the walk
// checked the path is refused at the open (the walk's answer is no longer
// the file's).
TEST_F(PathPolicyFallbackTest, AFolderSwappedForALinkIsRefused) {
    ASSERT_EQ(0, symlink("a", (g_root + "/inside").c_str()));
    ASSERT_EQ(0, symlink((g_outside + "/a").c_str(), (g_root + "/out").c_str()));
    struct Row {
        const char* what;
        std::string name;
        const char* swap;  // the part swapped for a link between the walk and the open; "" for none
        const char* read;  // what is read, "" when refused
        int error;         // the open's error when refused there; 0 when the policy refuses the name
    };
    const Row rows[] = {
        {"the file named plainly", g_root + "/a/b/file.txt", "", "own", 0},
        {"the file named through a link inside the root", g_root + "/inside/b/file.txt", "", "own", 0},
        {"a folder in the middle linked out of the root", g_root + "/out/b/file.txt", "", "", 0},
        // A "." keeps the quick open away: the walk checks the name first.
        {"a folder in the middle swapped for a link", g_root + "/a/./b/file.txt", "a", "", ELOOP},
        {"the folder holding the file swapped for a link", g_root + "/a/./b/file.txt", "a/b", "", ELOOP},
        {"the file swapped for a link", g_root + "/a/./b/file.txt", "a/b/file.txt", "", ELOOP},
    };
    sdk::setBetweenWalkAndOpenForTesting(swapForALink);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(0, std::system(("rm -rf '" + g_root + "/a' '" + g_root + "/a.moved'").c_str()));
        putText(g_root + "/a/b/file.txt", "own");
        g_swap = row.swap;
        const sdk::ReadableFile file = sdk::openReadable(row.name);
        if (file.fd >= 0) {
            EXPECT_EQ(readFrom(file.fd), row.read);
            ::close(file.fd);
            continue;
        }
        EXPECT_STREQ(row.read, "");
        EXPECT_EQ(file.error, row.error);
        EXPECT_EQ(file.path, row.error ? g_root + "/a/b/file.txt" : "");
    }
}

// Where the system refuses the call, that is found once for the process
// (and logged once), and every later open goes the other way at once.
TEST_F(PathPolicyFallbackTest, TheRefusedCallIsFoundOnce) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::string file = g_root + "/a/b/file.txt";
    const bool refused = callRefused();
    EXPECT_EXIT(
        {
            std::mutex mutex;
            int lines = 0;
            sdk::setLogSink([&](const std::string& line) {
                std::lock_guard<std::mutex> lock(mutex);
                if (line.find("refuses the no-link open") != std::string::npos) ++lines;
            });
            bool read = true;
            for (int i = 0; i < 3; ++i) {
                const sdk::ReadableFile opened = sdk::openReadable(file);
                read = read && opened.fd >= 0 && readFrom(opened.fd) == "own";
                if (opened.fd >= 0) ::close(opened.fd);
            }
            std::exit(read && lines == (refused ? 1 : 0) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
