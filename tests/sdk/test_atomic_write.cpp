// The one atomic file writer: unique temporaries under concurrent
// writers, owner-only files, and the PNG writer over it.
#include "FileIO/AtomicWrite.h"
#include "ImageIO/SDKPNGWriter.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string freshDir(const char* name) { return talvotest::freshFolder(std::string("atomic-write-") + name); }

std::string slurp(const std::string& path) { return talvotest::readAll(path); }

std::set<std::string> listing(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

}  // namespace

// Threads writing one file at once each use a temporary of their own:
// every write succeeds, the file holds one writer's whole text, and no
// temporary is left behind.
TEST(AtomicWrite, ConcurrentWritersNeverShareATemporary) {
    const std::string dir = freshDir("concurrent");
    const std::string path = dir + "/shared.txt";
    std::vector<std::string> texts;
    for (int t = 0; t < 6; ++t) texts.push_back(std::string(4096 + t * 100, char('a' + t)));
    std::vector<int> failures(texts.size(), 0);
    std::vector<std::thread> writers;
    for (size_t t = 0; t < texts.size(); ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                std::string error;
                if (!sdk::writeFileAtomically(path, texts[t], &error, false)) ++failures[t];
            }
        });
    for (std::thread& w : writers) w.join();
    for (int f : failures) EXPECT_EQ(f, 0);
    const std::string result = slurp(path);
    EXPECT_NE(std::find(texts.begin(), texts.end(), result), texts.end()) << "a mix of writers: " << result.size();
    EXPECT_EQ(listing(dir), std::set<std::string>{"shared.txt"});
}

// Owner-only files (keys, logins) are 0600 when new and when they
// replace a file anyone could read; durable writes leave only the file.
TEST(AtomicWrite, OwnerOnlyFilesAreNeverOpenedUp) {
    const std::string dir = freshDir("owner-only");
    const std::string path = dir + "/settings";
    sdk::AtomicWriteOptions options;
    options.ownerOnly = true;
    const std::string text = "talvo.config_key = k\n";
    std::string error;
    ASSERT_TRUE(sdk::writeFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), options,
                                         &error))
        << error;
    EXPECT_EQ(modeOf(path), 0600u);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(sdk::writeFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), options,
                                         &error))
        << error;
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(slurp(path), text);
    EXPECT_EQ(listing(dir), std::set<std::string>{"settings"});
    // A folder that is not there is refused with the reason.
    EXPECT_FALSE(sdk::writeFileAtomically(dir + "/missing/settings", reinterpret_cast<const uint8_t*>(text.data()),
                                          text.size(), options, &error));
    EXPECT_EQ(error.rfind("cannot create " + dir + "/missing/settings", 0), 0u) << error;
}

// The PNG writer writes through the atomic writer: the picture reads
// back as written, a replaced frame keeps its mode, bad sizes are refused
// and nothing else is left in the folder.
TEST(AtomicWrite, PngFramesAreWrittenWhole) {
    const std::string dir = freshDir("png");
    const std::string path = dir + "/frame.png";
    std::vector<uint8_t> rgba(3 * 2 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 10);
    ASSERT_TRUE(sdk::writeRGBAPNG(path, 3, 2, rgba));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(sdk::writeRGBAPNG(path, 3, 2, rgba));
    EXPECT_EQ(modeOf(path), 0640u);
    int w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(sdk::readRGBAPNG(path, &w, &h, &back));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back, rgba);
    EXPECT_FALSE(sdk::writeRGBAPNG(dir + "/short.png", 3, 2, std::vector<uint8_t>(5)));
    EXPECT_FALSE(sdk::writeRGBAPNG(dir + "/none/frame.png", 3, 2, rgba));
    EXPECT_EQ(listing(dir), std::set<std::string>{"frame.png"});
}

// The whole-file read opens what it is given without waiting, and reads
// only an ordinary file: a FIFO in a file's place (no writer will come) is
// refused at once as not a file, as a folder is, and a file reads whole.
TEST(WholeFileRead, AnythingButAFileIsRefusedWithoutWaiting) {
    const std::string dir = freshDir("whole-file-read");
    ASSERT_TRUE(talvotest::writeAll(dir + "/file", "4525\n"));
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir + "/folder").c_str(), 0700), 0);
    struct Case {
        const char* name;
        bool read;
        int error;
    };
    const Case cases[] = {
        {"file", true, 0}, {"fifo", false, EINVAL}, {"folder", false, EISDIR}, {"none", false, ENOENT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        std::atomic<bool> done{false};
        bool read = false;
        int error = 0;
        std::vector<uint8_t> bytes;
        std::thread reader([&] {
            read = sdk::readWholeFile(path, bytes, 1024, &error);
            done = true;
        });
        // A bound far beyond a busy machine against a read that waits;
        // then a writer's open lets the waiting one go.
        for (int i = 0; i < 120 * 20 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(done) << "the read waited on " << path;
        if (!done) {
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
        reader.join();
        EXPECT_EQ(read, c.read);
        if (c.read)
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "4525\n");
        else
            EXPECT_EQ(error, c.error);
    }
}
