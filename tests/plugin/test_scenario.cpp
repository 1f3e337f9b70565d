#include "EAGL/EAGLContext.h"
#include "HostRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using hostrun::at;

// A scenario of touches, a lock, an update and two wallpapers created and
// freed, played by the home-screen host with the plug-in bundle.
TEST(SpringboardScenario, TwoViewsAreCreatedAndFreedInTheirOrder) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot("plugin-scenario");
    // The engine's trace lines, which say the order, show with --verbose.
    const hostrun::Run r = hostrun::run(std::string("'") + TALVO_SPRINGBOARD + "' --verbose --device-root '" + root +
                                            "/device' --frames 20 --scenario '" + TALVO_TEST_DIR +
                                            "/data/two-views.scenario'",
                                        root + "/log.txt");
    ASSERT_TRUE(r.exitedWith(0)) << r.log;
    const std::string& log = r.log;

    EXPECT_NE(log.find("================= TalvoWallpaper touchesBegan"), std::string::npos) << log;
    EXPECT_NE(log.find("---- TalvoWallpaper::setAnimating[animating=0]"), std::string::npos);
    EXPECT_NE(log.find("---------------------App2DDelegate applicationDidEnterBackground"), std::string::npos);
    EXPECT_NE(log.find("---------------------App2DDelegate applicationWillEnterForeground"), std::string::npos);

    // The second wallpaper tears the first one's engine down before it
    // starts its own.
    const size_t create = at(log, "springboard: scenario create", 0);
    const size_t torn = at(log, "---- TalvoWallpaper::destroyContext[end]", create);
    const size_t started = at(log, "------------------------------------TalvoWallpaper::initWithFrame[end]", create);
    EXPECT_LT(torn, started);

    // Freeing the first leaves the engine alone.
    const size_t free0 = at(log, "springboard: scenario free", create);
    const size_t end0 = at(log, "---- TalvoWallpaper::dealloc[end]", free0);
    ASSERT_NE(end0, std::string::npos) << log;
    EXPECT_EQ(log.substr(free0, end0 - free0).find("destroyContext"), std::string::npos);

    // Freeing the second tears the engine down in order.
    size_t p = at(log, "springboard: scenario free", end0);
    for (const char* line : {"---- TalvoWallpaper::dealloc[begin]", "---- TalvoWallpaper::destroyContext[begin]",
                             "CCDirector syncEnd(end)", "stopServer[begin]", "stopServer[end]",
                             "---- TalvoWallpaper::destroyContext[end]", "---- TalvoWallpaper::dealloc[end]"}) {
        const size_t next = at(log, line, p);
        EXPECT_NE(next, std::string::npos) << line << "\n" << log.substr(p == std::string::npos ? 0 : p);
        p = next;
    }
}

// A package of the test's own whose scene controller prints every touch
// its layer's handler receives and every frame its schedule runs: the
// scenario's touches reach the script, and while the device is locked
// neither the host's frames nor the script's frames go on. A broken
// package asked for afterwards does not end the host, which plays on to
// its last frame and then ends with exit code 1, since the package the
// message asked for did not play.
TEST(SpringboardScenario, TouchesReachTheScriptAndLockingFreezesTheFrames) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot("plugin-scenario-probe");
    hostrun::choosePackage(root + "/device", "7001");
    const hostrun::Run r = hostrun::run(std::string("'") + TALVO_SPRINGBOARD + "' --device-root '" + root +
                                            "/device' --packages '" + TALVO_TEST_DIR +
                                            "/data/probe-packages' --frames 20 --scenario '" + TALVO_TEST_DIR +
                                            "/data/touch-lock.scenario'",
                                        root + "/log.txt");
    ASSERT_TRUE(r.exitedWith(1)) << r.log;
    const std::string& log = r.log;
    ASSERT_NE(log.find("probe: package 7001"), std::string::npos) << log;

    // Each touch reaches the handler in the frame after it, in order.
    size_t p = 0;
    for (const char* phase : {"began", "moved", "ended"}) {
        const size_t step = at(log, std::string("springboard: scenario touch-") + phase, p);
        const size_t handled = at(log, std::string("probe: touch ") + phase + " ", step);
        EXPECT_NE(handled, std::string::npos) << phase << "\n" << log;
        EXPECT_LT(handled, at(log, "probe: frame", handled)) << phase;
        p = handled;
    }
    EXPECT_EQ(log.find("probe: touch cancelled"), std::string::npos);

    // Locked: no frame is presented and the script's schedule stands still.
    const int locked = hostrun::framesAt(log, "springboard: scenario lock");
    const int unlocked = hostrun::framesAt(log, "springboard: scenario unlock");
    ASSERT_GT(locked, 0) << log;
    EXPECT_EQ(unlocked, locked) << log;
    const size_t lock = log.find("springboard: scenario lock");
    const size_t unlock = log.find("springboard: scenario unlock");
    EXPECT_EQ(log.substr(lock, unlock - lock).find("probe: frame"), std::string::npos) << log.substr(lock, unlock - lock);
    // Unlocked, both go on where they stood.
    const size_t last = log.rfind("probe: frame ", lock);
    const size_t next = at(log, "probe: frame ", unlock);
    ASSERT_NE(last, std::string::npos);
    ASSERT_NE(next, std::string::npos) << log;
    EXPECT_EQ(std::atoi(log.c_str() + next + 13), std::atoi(log.c_str() + last + 13) + 1);

    // A package whose configuration is not well-formed is refused with the
    // reader's lines; the running one goes on to the last frame.
    const size_t broken = log.find("springboard: scenario message 7002");
    ASSERT_NE(broken, std::string::npos) << log;
    EXPECT_NE(at(log, "XML_ERROR parse failed", broken), std::string::npos) << log.substr(broken);
    EXPECT_NE(at(log, "parser init error", broken), std::string::npos);
    EXPECT_NE(at(log, "springboard: message for 7002 answered, Status 0", broken), std::string::npos);
    EXPECT_EQ(at(log, "probe: package", broken), std::string::npos);
    EXPECT_NE(at(log, "probe: frame", broken), std::string::npos);
    EXPECT_NE(log.find("springboard: 20 frame(s) presented"), std::string::npos) << log;
}
