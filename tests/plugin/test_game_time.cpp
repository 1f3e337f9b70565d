// A wallpaper's time runs at the clock's speed whatever its frame rate: a
// rate decides how often a frame is drawn, and each frame's delta time is
// the time measured since the one before. Played by the home-screen host
// on the stepped clock for 10 s, at the rate a node asks for by default
// and at a rate whose frames are 0.4 s apart: the game time a function
// scheduled every frame adds up, a one-second schedule and a two-second
// move.
#include "EAGL/EAGLContext.h"
#include "HostRun.h"
#include "ScriptPackage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <string>

namespace {

struct RateCase {
    const char* name;
    const char* setRate;  // the script's line that sets the rate, or ""
    double frame;         // seconds between two frames at that rate
    int firesAtLeast;     // the one-second schedule's calls in 10 s
    int firesAtMost;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

// The number after the last "TEXT" in the log, or NAN.
double lastNumberAfter(const std::string& log, const std::string& text) {
    const size_t at = log.rfind(text);
    if (at == std::string::npos) return NAN;
    return std::strtod(log.c_str() + at + text.size(), nullptr);
}

class GameTime : public ::testing::TestWithParam<RateCase> {};

}  // namespace

TEST_P(GameTime, KeepsTheClocksTimeAtAnyRate) {
    const RateCase& c = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder(std::string("plugin-game-time-") + c.name);
    const std::string packages = root + "/device/Documents/Talvo/";
    ASSERT_TRUE(scriptpackage::writeFile(packages + "7310/dot.qjb",
                                         talvotest::readAll(std::string(TALVO_PACKAGES_DIR) + "/4530/bubble.qjb")));
    ASSERT_TRUE(scriptpackage::write(packages, "7310",
                                     "    local layer = sceneControllerLayer()\n"
                                     "    local dot = CCSprite:create(entry.config.image)\n"
                                     "    layer:addChild(dot)\n" +
                                         std::string(c.setRate) +
                                         "\n"
                                         "    local t, fired = 0, 0\n"
                                         "    sceneControllerSchedule(function(dt)\n"
                                         "        t = t + dt\n"
                                         "        print(string.format('gametime: game time %.4f', t))\n"
                                         "    end, 0)\n"
                                         "    sceneControllerSchedule(function(dt)\n"
                                         "        fired = fired + 1\n"
                                         "        print('gametime: fired ' .. fired)\n"
                                         "    end, 1)\n"
                                         "    local steps = CCArray:create()\n"
                                         "    steps:addObject(CCMoveBy:create(2, ccp(100, 0)))\n"
                                         "    steps:addObject(CCCallFunc:create(function()\n"
                                         "        print(string.format('gametime: moved at %.4f', t))\n"
                                         "    end))\n"
                                         "    dot:runAction(CCSequence:create(steps))",
                                     "7310/dot.png.png"));
    hostrun::choosePackage(root + "/device", "7310");
    // 600 refreshes of the stepped clock (4 N + 60 for --frames N): 10 s,
    // fewer frames than N at these rates.
    const hostrun::Run r = hostrun::run(talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                            talvotest::shellQuoted(root + "/device") + " --frames 135",
                                        root + "/log.txt");
    ASSERT_TRUE(r.exitedWith(0)) << r.log;
    const double gameTime = lastNumberAfter(r.log, "gametime: game time ");
    const double fired = lastNumberAfter(r.log, "gametime: fired ");
    const double moved = lastNumberAfter(r.log, "gametime: moved at ");
    std::cout << "[figures] " << c.name << ": game time " << gameTime << " s in 10 s, the 1 s schedule fired " << fired
              << " time(s), the 2 s move ended at " << moved << " s\n";
    EXPECT_NEAR(gameTime, 10.0, c.frame + 1e-3) << r.log;
    EXPECT_GE(fired, c.firesAtLeast) << r.log;
    EXPECT_LE(fired, c.firesAtMost) << r.log;
    EXPECT_NEAR(moved, 2.0, c.frame + 1e-3) << r.log;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, GameTime,
    ::testing::Values(
        // A node asks for 4 frames a second: a frame every 0.25 s, and the
        // one-second schedule fires at every fourth.
        RateCase{"DefaultRate", "", 0.25, 9, 10},
        // A frame every 0.4 s: every node on stage asks for 2.5 (the
        // director draws as often as the busiest asks).
        RateCase{"TwoAndAHalfFramesASecond",
                 "    for _, node in ipairs({layer:getParent(), layer, dot}) do node:setFPS(2.5) end", 0.4, 8, 8}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });
