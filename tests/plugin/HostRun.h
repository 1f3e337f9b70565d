#ifndef TESTS_PLUGIN_HOSTRUN_H
#define TESTS_PLUGIN_HOSTRUN_H

// Running the home-screen host from a test, and comparing its frames with
// the golden pictures beside the tests.
#include "ImageIO/SDKPNGWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace hostrun {

// The frames are drawn by llvmpipe on the stepped clock, so a run gives the
// same pixels each time; a few units per channel allow for rounding
// between build flavours, and a handful of pixels for edge sampling.
const int kTolerance = 4;
const int kMaxBadPixels = 200;

inline std::string tmpDir() {
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    return tmp ? tmp : "/tmp";
}

// A fresh, empty folder of the test's own.
inline std::string freshRoot(const std::string& name) {
    const std::string root = tmpDir() + "/" + name;
    EXPECT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str()), 0);
    return root;
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the device's shared preferences choose the package id.
inline void choosePackage(const std::string& deviceRoot, const std::string& id) {
    EXPECT_EQ(std::system(("mkdir -p '" + deviceRoot + "/Library/Preferences'").c_str()), 0);
    std::ofstream settings(deviceRoot + "/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist");
    settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
             << "<key>currentWallpaperID</key><string>" << id << "</string></dict></plist>\n";
}

struct Run {
    int status = -1;  // the wait status of the shell
    std::string log;  // everything the host wrote
    bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// Runs a command line with its output going to logPath.
inline Run run(const std::string& command, const std::string& logPath) {
    Run r;
    r.status = std::system((command + " > '" + logPath + "' 2>&1").c_str());
    r.log = readAll(logPath);
    return r;
}

// Pixels that differ from the other picture by more than the tolerance in
// any channel.
inline int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int bad = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        for (int k = 0; k < 4; ++k) {
            if (std::abs(int(a[i + k]) - int(b[i + k])) > kTolerance) {
                ++bad;
                break;
            }
        }
    }
    return bad;
}

// Compares a frame with golden/NAME.png beside the tests; a failure writes
// the frame as NAME.actual.png into the test folder and says where.
// TALVO_UPDATE_GOLDEN=1 writes the frame as the golden picture instead.
inline ::testing::AssertionResult matchesGolden(const std::string& framePath, const std::string& name) {
    int w = 0, h = 0;
    std::vector<uint8_t> frame;
    if (!sdk::readRGBAPNG(framePath, &w, &h, &frame)) return ::testing::AssertionFailure() << "no frame " << framePath;
    const std::string golden = std::string(TALVO_TEST_DIR) + "/golden/" + name + ".png";
    const char* update = std::getenv("TALVO_UPDATE_GOLDEN");
    if (update && *update == '1') {
        if (!sdk::writeRGBAPNG(golden, w, h, frame)) return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess() << "golden written";
    }
    const std::string actual = tmpDir() + "/" + name + ".actual.png";
    int gw = 0, gh = 0;
    std::vector<uint8_t> expected;
    if (!sdk::readRGBAPNG(golden, &gw, &gh, &expected) || gw != w || gh != h) {
        sdk::writeRGBAPNG(actual, w, h, frame);
        return ::testing::AssertionFailure() << "no usable golden " << golden << "; actual in " << actual;
    }
    const int bad = differingPixels(frame, expected);
    if (bad > kMaxBadPixels) {
        sdk::writeRGBAPNG(actual, w, h, frame);
        return ::testing::AssertionFailure() << bad << " pixels differ from " << golden << "; actual in " << actual;
    }
    return ::testing::AssertionSuccess() << bad << " pixels differ";
}

// Position of the first occurrence of text at or after from, or npos.
inline size_t at(const std::string& log, const std::string& text, size_t from) {
    return from == std::string::npos ? std::string::npos : log.find(text, from);
}

// The number N in the first "TEXT (N frame(s) presented)" of the log, or -1.
inline int framesAt(const std::string& log, const std::string& text) {
    const size_t p = log.find(text + " (");
    if (p == std::string::npos) return -1;
    return std::atoi(log.c_str() + p + text.size() + 2);
}

}  // namespace hostrun

#endif
