#include "AppSupport/CPDistributedMessagingCenter.h"
#include "EAGL/EAGLContext.h"
#include "ImageIO/SDKPNGWriter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "HostRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using hostrun::at;

// The home-screen host plays the default package; the change-wallpaper
// message travels over the messaging centre's socket, the running package
// switches, and half a second later the picture is the dawn package's
// (its golden picture is frame 30 of a fresh start). The message for a
// package that is not installed ends the run with exit code 1.
TEST(ChangeWallpaperMessage, SwitchesThePlayingPackageOverTheSocket) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot("plugin-message-switch");
    const int kAfter = 30;  // frames after the switch, as in the golden picture
    // --verbose: the plug-in's handling of the message is a trace line.
    const hostrun::Run r = hostrun::run(std::string("'") + TALVO_SPRINGBOARD + "' --verbose --device-root '" + root +
                                            "/device' --out '" + root + "/frames' --from 30 --frames 40 --scenario '" +
                                            TALVO_TEST_DIR + "/data/message-switch.scenario'",
                                        root + "/log.txt");
    ASSERT_TRUE(r.exitedWith(1)) << r.log;
    const std::string& log = r.log;

    const size_t sent = at(log, "springboard: scenario message 4525", 0);
    ASSERT_NE(sent, std::string::npos) << log;
    EXPECT_LT(log.find("scenecontroller: package 4524"), sent) << log;
    const size_t handled = at(log, "handleClientCommand", sent);
    const size_t started = at(log, "scenecontroller: package 4525", handled);
    const size_t answered = at(log, "springboard: message for 4525 answered, Status 1", started);
    EXPECT_NE(handled, std::string::npos) << log;
    EXPECT_NE(started, std::string::npos) << log;
    EXPECT_NE(answered, std::string::npos) << log;

    // A package that is not there is answered with 0, and the dawn package
    // goes on playing.
    const size_t missing = at(log, "springboard: scenario message 999", answered);
    EXPECT_NE(at(log, "springboard: message for 999 answered, Status 0", missing), std::string::npos) << log;
    EXPECT_EQ(at(log, "scenecontroller: package", missing), std::string::npos) << log;

    const int switchedAt = hostrun::framesAt(log, "springboard: scenario message 4525");
    ASSERT_GT(switchedAt, 0) << log;
    ASSERT_LT(switchedAt, 10) << "the frames written are 30 to 39\n" << log;
    char name[64];
    std::snprintf(name, sizeof name, "/frames/frame-%04d.png", switchedAt + kAfter);
    EXPECT_TRUE(hostrun::matchesGolden(root + name, "package-4525-dawn"));

}

namespace {

struct ToolCase {
    const char* name;
    std::vector<std::string> args;  // after --device-root
    bool serving;
    int exitCode;
    const char* output;  // expected in what the tool printed
    const char* received;  // the id the server got, or nullptr
};

class TalvoMsgTool : public ::testing::TestWithParam<ToolCase> {};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

// The message tool against a server of this test: what it sends, what it
// prints and how it ends. The server answers on this thread's run loop
// while the tool runs.
TEST_P(TalvoMsgTool, SendsTheMessageAndReportsTheReply) {
    const ToolCase& c = GetParam();
    const std::string root = hostrun::freshRoot(std::string("plugin-talvo-msg-") + c.name);
    sdk::setDeviceRoot(root);
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed("com.talvo");
    std::vector<std::string> received;
    std::vector<std::string> names;
    if (c.serving) {
        center->runServerOnCurrentThread();
        ASSERT_TRUE(center->isServerRunning());
        center->registerForMessageNameTargetSelector("TalvoPaperMSG", [&](const std::string& n, const NSDictionary& info) {
            names.push_back(n);
            auto it = info.find("wallpaper-id");
            const std::string id = it != info.end() ? it->second.stringValue() : "";
            received.push_back(id);
            NSDictionary reply;
            reply["Status"] = NSValue::numberWithInteger(id == "4525" ? 1 : 0);
            return reply;
        });
    } else {
        ASSERT_TRUE(sdk::createDirectories(CPDistributedMessagingCenter::socketFolder(), 0700));
    }
    std::string cmd = std::string("'") + TALVO_MSG + "' --device-root '" + root + "'";
    for (const std::string& a : c.args) cmd += " '" + a + "'";
    std::atomic<bool> done{false};
    hostrun::Run r;
    std::thread tool([&] {
        r = hostrun::run(cmd, root + "/out.txt");
        done = true;
    });
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    while (!done) loop->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.05);
    tool.join();
    CPDistributedMessagingCenter::purgeCenters();
    sdk::setDeviceRoot("");

    EXPECT_TRUE(r.exitedWith(c.exitCode)) << r.log;
    EXPECT_NE(r.log.find(c.output), std::string::npos) << r.log;
    if (c.received) {
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0], c.received);
        EXPECT_EQ(names[0], "TalvoPaperMSG");
    } else {
        EXPECT_TRUE(received.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, TalvoMsgTool,
    ::testing::Values(ToolCase{"Shown", {"4525"}, true, 0, "Status 1", "4525"},
                      ToolCase{"NotShown", {"999"}, true, 1, "Status 0", "999"},
                      ToolCase{"NoServer", {"4525"}, false, 1, "talvo-msg: no server", nullptr},
                      ToolCase{"NoId", {}, true, 2, "usage: talvo-msg", nullptr},
                      ToolCase{"TwoIds", {"4525", "4524"}, true, 2, "usage: talvo-msg", nullptr},
                      ToolCase{"BadTimeout", {"--timeout", "0", "4525"}, true, 2, "usage: talvo-msg", nullptr}),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });
