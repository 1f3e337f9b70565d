#include "AppSupport/CPDistributedMessagingCenter.h"
#include "CCLuaEngine.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "HostilePackageFixture.h"
#include "PluginTestBase.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"

#include <dirent.h>

#include <cstdlib>
#include <string>

// Packages that reach through the bindings and the script libraries for
// what the host needs: memory addresses, descriptors. Each is refused
// with a log line while it plays, and the next package plays normally.
class HostileBindingTest : public HostilePackageFixture {
protected:
    // The descriptors this process holds now.
    static int openDescriptors() {
        DIR* dir = opendir("/proc/self/fd");
        if (!dir) return -1;
        int n = 0;
        while (readdir(dir)) ++n;
        closedir(dir);
        return n;
    }
};

// Each row's set-up hoards or reaches for what is not the package's; the
// descriptors it holds stay within the package's limit (64 by default),
// the refusal is logged (or printed as the resource's script error), and
// the next package is read and plays.
TEST_F(HostileBindingTest, WhatAPackageReachesForIsRefusedAndTheNextPlays) {
    // A file of the package's own to open again and again.
    const std::string prologue =
        "local path = CCFileUtils:sharedFileUtils():getWritablePath() .. 'hoard.txt'\n"
        "local f = assert(io.open(path, 'w')) f:write('line\\n') f:close()\n"
        "hoard = {}\n";
    const struct {
        const char* id;
        const char* body;
        const char* logged;
    } cases[] = {
        {"7201", "for i = 1, 30000 do local f = io.open(path) if not f then break end hoard[#hoard + 1] = f end",
         "io.open of \""},
        {"7202",
         "for i = 1, 30000 do local ok, it = pcall(io.lines, path) if not ok then break end hoard[#hoard + 1] = it end",
         "io.lines of \""},
        {"7203",
         "local mt = getmetatable(io.stdout) mt.__gc = nil mt.close = function() end\n"
         "for i = 1, 30000 do local f = io.open(path) if not f then break end f:close() hoard[#hoard + 1] = f end",
         "io.open of \""},
        {"7204",
         "local t = CCTexture2D:new()\n"
         "t:initWithData(CCNode:create(), kCCTexture2DPixelFormat_A8, 8, 1, CCSize(8, 1))",
         "argument #2 is 'CCNode'; 'string' expected"},
    };
    for (const auto& c : cases) ASSERT_TRUE(scriptpackage::write(talvoRoot, c.id, prologue + c.body)) << c.id;
    TalvoWallpaperView* view = new TalvoWallpaperView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    ASSERT_EQ(show(view, "4524"), 1) << all();
    const int baseline = openDescriptors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        log.clear();
        // The scene controller prints a resource's script error.
        testing::internal::CaptureStdout();
        show(view, c.id);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_LE(openDescriptors(), baseline + 64 + 8) << "descriptors the package holds";
        EXPECT_TRUE(logged(c.logged) || printed.find(c.logged) != std::string::npos) << all() << printed;
        const int frames = presented;
        EXPECT_EQ(show(view, "4525"), 1) << all();
        EXPECT_EQ(scenePackage(), "4525");
        step(20);
        EXPECT_GE(presented, frames + 4) << "frames keep coming";
    }
    view->release();
}
