#include "EAGL/EAGLContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

// Position of the first occurrence of text at or after from, or npos.
size_t at(const std::string& log, const std::string& text, size_t from) {
    return from == std::string::npos ? std::string::npos : log.find(text, from);
}

}  // namespace

// A scenario of touches, a lock, an update and two wallpapers created and
// freed, played by the home-screen host with the plug-in bundle.
TEST(SpringboardScenario, TwoViewsAreCreatedAndFreedInTheirOrder) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    const std::string root = std::string(tmp ? tmp : "/tmp") + "/plugin-scenario";
    ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str()), 0);
    const std::string cmd = std::string("'") + TALVO_SPRINGBOARD +
                            "' --device-root '" + root + "/device' --frames 20 --scenario '" + TALVO_TEST_DIR +
                            "/data/two-views.scenario' > '" + root + "/log.txt' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(root + "/log.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << log;
    ASSERT_EQ(WEXITSTATUS(status), 0) << log;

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
