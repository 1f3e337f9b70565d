// The application's preview keeps the home screen's file rule: a package
// it only previews that asks to read the application's own scene
// controller, another package's picture or a bundle file in a mode that
// would write gets a script error naming the call and the mode, every file
// keeps its bytes, and the next preview plays.
#include "PreTalvoWallpaper.h"
#include "PreviewDevice.h"
#include "ProgramRun.h"
#include "../plugin/ScriptPackage.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Plays package 7245, whose generated script tries three files in three modes each and prints one
// line per attempt, then checks those nine lines against the files on disk. The fixture supplies
// the folders that the paths are built from. The bytes are read before the preview starts and
// again after its release, and a second preview, of package 4524, follows in the same process.
class PreviewReads : public PreviewDeviceTest {
protected:
    PreviewReads() : PreviewDeviceTest("app-preview-reads") {}
};

TEST_F(PreviewReads, AModeThatWouldWriteIsRefusedAndEveryFileKeepsItsBytes) {
    ASSERT_TRUE(scriptpackage::writeFile(bundle + "/victim.txt", "a file of the application's bundle\n"));

    const std::string files[] = {packages + "script/scenecontroller.qjm", packages + "4524/cloud.qjb",
                                 bundle + "/victim.txt"};
    std::string lua = "for _, p in ipairs({";
    // The trailing comma this leaves after the last path is legal in a Lua table.
    for (const std::string& f : files) lua += "'" + f + "', ";
    lua += "}) do\n"
           "  for _, m in ipairs({'w', 'a+', 'r+'}) do\n"
           "    local ok, err = pcall(function() return CCFileUtils:sharedFileUtils():getFileDataForLua(p, m) end)\n"
           "    print('[probe] ' .. m .. ' on ' .. p .. ': ' .. (ok and 'ESCAPED' or tostring(err)))\n"
           "  end\n"
           "end\n";
    ASSERT_TRUE(scriptpackage::write(packages, "7245", lua, "4524/cloud.png.png"));
    std::string before[3];
    for (int i = 0; i < 3; ++i) before[i] = talvotest::readAll(files[i]);

    talvotest::LogCapture log;
    testing::internal::CaptureStdout();
    PreTalvoWallpaper* view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    EXPECT_TRUE(view->showWallpaperWithID("7245")) << log.all();
    NSRunLoop::mainRunLoop()->advanceBy(0.1);
    view->release();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("ESCAPED"), std::string::npos) << printed;
    for (int i = 0; i < 3; ++i) {
        // Two failed reads could compare equal as empty strings, so the earlier content must be
        // non-empty for the next check to mean anything.
        EXPECT_FALSE(before[i].empty()) << files[i];
        EXPECT_EQ(talvotest::readAll(files[i]), before[i]) << files[i] << " changed";
        for (const char* mode : {"w", "a+", "r+"}) {
            const std::string line = std::string("[probe] ") + mode + " on " + files[i] + ": ";
            // The script's print may arrive on stdout or in the captured log, so the line is
            // looked for in both. An "ESCAPED" that reached only the log still fails below, as it
            // names no call.
            const std::string said = printed.find(line) != std::string::npos ? printed : log.all();
            const size_t at = said.find(line);
            ASSERT_NE(at, std::string::npos) << line << "\n" << printed << log.all();
            // Takes the rest of the line after the prefix: with the prefix at 100, 40 long, and
            // the newline at 200, that is 60 characters from 140.
            const std::string error = said.substr(at + line.size(), said.find('\n', at) - at - line.size());
            EXPECT_NE(error.find("getFileDataForLua"), std::string::npos) << error;
            EXPECT_NE(error.find(std::string("mode \"") + mode + "\""), std::string::npos) << error;
        }
    }

    // The next preview plays.
    view = new PreTalvoWallpaper();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    EXPECT_TRUE(view->showWallpaperWithID("4524"));
    // Counted after the start, so only frames shown during the advance can raise it.
    const unsigned long long shown = view->framesShown();
    NSRunLoop::mainRunLoop()->advanceBy(0.2);
    EXPECT_GT(view->framesShown(), shown);
    view->release();
}

}  // namespace
