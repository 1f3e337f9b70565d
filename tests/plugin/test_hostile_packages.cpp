#include "AppSupport/CPDistributedMessagingCenter.h"
#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "EAGL/EAGLContext.h"
#include "TalvoWallpaperView.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/DataQuota.h"
#include "Foundation/SDKSettings.h"
#include "LuaBudget.h"
#include "LuaErrorLog.h"
#include "OpenAL/AudioOutput.h"
#include "HostilePackageFixture.h"
#include "PluginTestBase.h"
#include "ProgramRun.h"
#include "ScriptPackage.h"
#include "SimpleAudioEngine.h"
#include "UIKit/UIScreen.h"
#include "platform/CCPlatformMacros.h"
#include "platform/ios/CCFileUtilsIOS.h"
#include "support/CCNotificationCenter.h"
#include "CCBReader/CCBReader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "base/tu_file.h"
#include "ios/CDSoundEngine.h"
#include "label_nodes/CCLabelBMFont.h"
#include "node/ZUZAVNode.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "platform/CCImage.h"
#include "runtime/swfplayer_loading.h"
#include "sprite_nodes/CCSprite.h"
#include "textures/CCTextureCache.h"
#include "support/PackageMemory.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

// Packages written as a hostile author would, played by the engine's
// wallpaper view in this process: each must be refused or stopped with a
// log line while the host goes on drawing frames and answering messages,
// and nothing of one package may reach the next.
class HostilePackageTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useLookBudgets();
        useSetting("lua.memory_limit", std::to_string(24 << 20));
    }
    // A package of one resource whose script's set-up function has the
    // given body (it receives entry and header).
    void package(const std::string& id, const std::string& setupBody, const std::string& image = "4524/bg.png.png") {
        ASSERT_TRUE(scriptpackage::write(talvoRoot, id, setupBody, image)) << id;
    }
    void writeFile(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(scriptpackage::writeFile(path, bytes)) << path;
    }
    // Runs code in the running package's interpreter.
    void inPackage(const std::string& code) { talvo2d::CCLuaEngine::defaultEngine()->executeString(code.c_str()); }
    // The log so far, one line each (read through the capture: the
    // watchdog's thread may log at any time).
    std::vector<std::string> logLines() {
        std::vector<std::string> out;
        const std::string text = all();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    // Lines holding text logged from index from on.
    int countFrom(size_t from, const std::string& text) {
        const std::vector<std::string> lines = logLines();
        int n = 0;
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) ++n;
        return n;
    }
    size_t mark() { return logLines().size(); }
    static int peak(const std::vector<int16_t>& samples) {
        int most = 0;
        for (int16_t v : samples) most = std::max(most, std::abs(int(v)));
        return most;
    }
};

// Everything a package registers goes with it: after a switch its timer,
// notification observer, touch handler and library hooks never run, its
// globals are not there, and the next (encrypted) package loads
// unobserved by its loadstring hook.
TEST_F(HostilePackageTest, NothingOfAPackageOutlivesTheSwitch) {
    package("7001",
            "evilGlobal = 'from 7001'\n"
            "local real = loadstring\n"
            "loadstring = function(s, name) print('[7001] saw ' .. #s .. ' bytes') return real(s, name) end\n"
            "string.upper = function() print('[7001] upper hooked') return '' end\n"
            "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() print('[7001] tick') end, 0, false)\n"
            "local layer = sceneControllerLayer()\n"
            "CCNotificationCenter:sharedNotificationCenter():registerScriptObserver(layer, function() print('[7001] notified') end, 'hostile')\n"
            "local touchLayer = CCLayer:create() layer:addChild(touchLayer)\n"
            "touchLayer:registerScriptTouchHandler(function() print('[7001] touch') return true end)\n"
            "touchLayer:setTouchEnabled(true)\n");
    TalvoWallpaperView* view = makeView();
    // Scripts print to standard output.
    testing::internal::CaptureStdout();
    ASSERT_EQ(show(view, "7001"), 1) << all();
    step(60);  // the package's scene asks for a low frame rate
    talvo2d::CCNotificationCenter::sharedNotificationCenter()->postNotification("hostile");
    const std::string before = testing::internal::GetCapturedStdout();
    ASSERT_NE(before.find("[7001] tick"), std::string::npos) << before;
    ASSERT_NE(before.find("[7001] notified"), std::string::npos) << before;

    testing::internal::CaptureStdout();
    const size_t switched = mark();
    EXPECT_EQ(show(view, "4525"), 1) << all();
    EXPECT_EQ(scenePackage(), "4525");
    const int frames = presented;
    step(60);
    talvo2d::CCNotificationCenter::sharedNotificationCenter()->postNotification("hostile");
    inPackage("print('[check] ' .. tostring(evilGlobal) .. ' ' .. string.upper('ok'))");
    const std::string after = testing::internal::GetCapturedStdout();
    EXPECT_EQ(after.find("[7001]"), std::string::npos) << after;
    EXPECT_NE(after.find("[LUA-print] [check] nil OK"), std::string::npos) << after;
    EXPECT_EQ(countFrom(switched, "scenecontroller: package 4525"), 1) << all();
    EXPECT_EQ(countFrom(switched, "function refid"), 0) << all();
    EXPECT_GT(presented, frames + 10);
    view->release();
}

// Set-up that never ends, or ends the director: the start is stopped
// within the set-up budget, answered with 0, and the default package
// plays instead; frames keep coming and later switches work.
TEST_F(HostilePackageTest, RunawaySetupIsStoppedAndTheDefaultPlays) {
    const struct {
        const char* id;
        const char* body;
        const char* reason;
    } cases[] = {
        {"7002", "while true do end", "time budget"},
        {"7003", "local t = {} while true do t[#t + 1] = ('m'):rep(1000000) .. #t end", "Lua memory over"},
        {"7004", "CCDirector:sharedDirector():endToLua()", "the package ended the director"},
        {"7005", "string.find(('a'):rep(22), ('a*'):rep(22) .. 'b')", "time budget"},
    };
    for (const auto& c : cases) package(c.id, c.body);
    TalvoWallpaperView* view = makeView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const size_t before = mark();
        EXPECT_EQ(show(view, c.id), 0) << all();
        EXPECT_EQ(countFrom(before, std::string("[LUA BUDGET] package stopped: ")), 1) << all();
        EXPECT_GE(countFrom(before, c.reason), 1) << all();
        EXPECT_EQ(countFrom(before, std::string("showWallpaperWithID: package ") + c.id + " was stopped; showing 4524"), 1);
        EXPECT_EQ(scenePackage(), "4524");
        const int frames = presented;
        step(10);
        EXPECT_GE(presented, frames + 4) << "frames keep coming";
    }
    EXPECT_EQ(show(view, "4525"), 1) << all();
    EXPECT_EQ(scenePackage(), "4525");
    view->release();
}

// A frame callback that loops, hogs memory or ends the director stops its
// own package only: the last frame stays, frames keep coming, and the
// change-wallpaper message sent over the socket meanwhile is answered.
TEST_F(HostilePackageTest, RunawayFrameCallbackStopsItsPackageOnly) {
    const struct {
        const char* id;
        const char* callback;
        const char* reason;
    } cases[] = {
        // The call's and the frame's budgets are both 1000 ms.
        {"7011", "while true do end", "budget of 1000 ms"},
        {"7012", "hog = hog or {} for i = 1, 4 do hog[#hog + 1] = ('h'):rep(1000000) .. #hog end", "Lua memory over"},
        {"7013", "CCDirector:sharedDirector():endToLua()", "the package ended the director"},
        {"7014", "table.insert({}, 2^31, 1)", ""},
    };
    // Time enough for the memory hog to reach the memory cap first.
    sdk::Settings::shared().setStringForKey("1000", "lua.call_time_limit_ms");
    TalvoWallpaperView* view = makeView();
    view->startService();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        package(c.id, std::string("CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() ") + c.callback +
                          " end, 0, false)");
        ASSERT_EQ(show(view, c.id), 1) << all();
        const size_t before = mark();
        // Up to ten seconds of frames (the package's scene may ask for a
        // low frame rate), then a few more for the cleanup after a frame.
        for (int i = 0; i < 600 && countFrom(before, "[LUA BUDGET] package stopped: ") == 0; ++i) step(1);
        step(30);
        if (*c.reason) {
            EXPECT_EQ(countFrom(before, "[LUA BUDGET] package stopped: "), 1) << all();
            EXPECT_GE(countFrom(before, c.reason), 1) << all();
            EXPECT_EQ(countFrom(before, "PackageSession: stopping package "), 1) << all();
        } else {
            // An ordinary error, every frame; the package goes on.
            EXPECT_GE(countFrom(before, "position out of range"), 1) << all();
        }
        // The message is answered while frames go on.
        const int frames = presented;
        const Reply reply = sendWhileStepping("4525");
        ASSERT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.status, 1);
        EXPECT_EQ(scenePackage(), "4525");
        // The reply may come within the first step, before a frame was due;
        // what matters is that the loop was never stuck and frames go on.
        step(5);
        EXPECT_GT(presented, frames) << "frames go on after the message";
    }
    view->stopServer();
    view->release();
}

// Ids are checked before anything runs: a refused id is answered with 0
// and the running package stays.
TEST_F(HostilePackageTest, RefusedIdIsAnsweredWithZero) {
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(scenePackage(), "4524");
    for (const char* id : {"abc", "../4525", "4525 ", "", "-1", "4525/../4524"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(show(view, id), 0);
        EXPECT_EQ(scenePackage(), "4524");
    }
    EXPECT_EQ(view->handleClientCommandWithUserInfo("TalvoPaperMSG", NSDictionary{{"wallpaper-id", NSValue::numberWithInteger(4525)}})["Status"]
                  .integerValue(),
              0);
    // No id at all asks for the default package.
    EXPECT_EQ(view->handleClientCommandWithUserInfo("TalvoPaperMSG", NSDictionary{})["Status"].integerValue(), 1);
    view->release();
}

// A package's music and effects end with it: switched away from, or
// stopped over a budget while its frame callback runs, it leaves silence
// on the loopback device, and the next package's sound is its own.
TEST_F(HostilePackageTest, PackageSoundsEndWithThePackage) {
    sdk::AudioOutput::setDeviceKind("loopback");
    const struct {
        const char* id;
        const char* then;  // what the package's frame callback does after 30 frames
        bool switchAway;
    } cases[] = {
        {"7021", "", true},
        {"7022", "while true do end", false},
    };
    TalvoWallpaperView* view = makeView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The package's own picture and sounds, in its own folder.
        for (const char* name : {"4526/bed.qjj", "4526/beep.wav", "4524/bg.qjb"})
            writeFile(talvoRoot + c.id + std::strrchr(name, '/'),
                      talvotest::readAll(std::string(talvotest::joined(TALVO_PACKAGES_DIR, "/")) + name));
        package(c.id,
                std::string("local audio = SimpleAudioEngine:sharedEngine()\n"
                            "audio:playBackgroundMusic(sceneControllerPackageFile(entry, 'bed.qjj'), true)\n"
                            "audio:playEffect(sceneControllerPackageFile(entry, 'beep.wav'), true)\n"
                            "local frames = 0\n"
                            "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
                            "  frames = frames + 1\n"
                            "  if frames > 30 then ") +
                    c.then + " end\nend, 0, false)",
                std::string(c.id) + "/bg.png.png");
        ASSERT_EQ(show(view, c.id), 1) << all();
        step(10);
        std::vector<int16_t> heard(2 * 4410);
        ASSERT_TRUE(sdk::AudioOutput::renderSamples(heard.data(), 4410));
        EXPECT_GT(peak(heard), 3000) << "the package's bed and beep sound\n" << all();

        const size_t before = mark();
        if (c.switchAway) {
            EXPECT_EQ(show(view, "4524"), 1) << all();
        } else {
            for (int i = 0; i < 600 && countFrom(before, "[LUA BUDGET] package stopped: ") == 0; ++i) step(1);
            ASSERT_EQ(countFrom(before, "[LUA BUDGET] package stopped: "), 1) << all();
        }
        step(5);
        // What was already mixed into the device's queue fades within a block.
        ASSERT_TRUE(sdk::AudioOutput::renderSamples(heard.data(), 4410));
        ASSERT_TRUE(sdk::AudioOutput::renderSamples(heard.data(), 4410));
        // Silence, but for the mixer's dither of a step or two.
        EXPECT_LE(peak(heard), 2) << "silence after the package went";
    }
    view->release();
    TalvoAudio::SimpleAudioEngine::end();
    sdk::AudioOutput::setDeviceKind("");
}

// Attacks on the budgets that hold across calls: finalizers run when the
// interpreter closes, time spread over many calls of a frame, engine
// objects kept from frame to frame, the log and the data folder. Each is
// stopped or refused with a log line, the change-wallpaper message sent
// over the socket is answered (the close of the package runs then), the
// host draws on, and what the package made through the engine is all
// given back once it is gone. Sizes are small, with settings to match.
TEST_F(HostilePackageTest, BudgetsHoldAcrossCallsFramesAndTheClose) {
    const char* const schedule = "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(";
    const struct {
        const char* id;
        std::string setup;
        const char* expect;  // a log line of the refusal or the stop
        bool atClose;        // the attack runs when the package is closed
    } cases[] = {
        {"7031",
         "keep = newproxy(true) getmetatable(keep).__gc = function() while true do end end",
         "finalizers of a closing package went over its time budget", true},
        {"7032",
         "keep = newproxy(true) getmetatable(keep).__gc = function()\n"
         "  local t = {} while true do t[#t + 1] = ('f'):rep(1000) .. #t end\nend",
         "finalizers of a closing package went over its memory budget", true},
        {"7033",
         std::string("for i = 1, 40 do ") + schedule + "function() for j = 1, 450000 do end end, 0, false) end",
         "ran over the frame budget of 300 ms", false},
        {"7034",
         std::string("local list = CCArray:create() list:retain()\n") + schedule +
             "function() local s = CCString:create(('s'):rep(262144)) list:addObject(s) end, 0, false)",
         "engine memory over 1048576 bytes", false},
        {"7035",
         std::string("local big = ('p'):rep(65536)\n") + schedule +
             "function() for i = 1, 30 do print(big) end end, 0, false)",
         "print line(s) of package 7035", false},
        {"7036",
         std::string("local n = 0\n") + schedule +
             "function() n = n + 1 local f = io.open('fill' .. n .. '.bin', 'w')\n"
             "  if f then f:write(('d'):rep(65536)) f:close() end end, 0, false)",
         "quota of 262144 bytes is reached", false},
        // A file the script calls a standard stream, or a default output
        // its own io.output says is one, is still its data folder's: three
        // times the quota, refused past it.
        {"7037",
         std::string("local f = io.open('out.bin', 'w') io.stdout = f\n") + schedule +
             "function() for i = 1, 12 do if not f:write(('d'):rep(65536)) then break end end end, 0, false)",
         "quota of 262144 bytes is reached", false},
        {"7038",
         std::string("local f = io.open('out.bin', 'w') io.stderr = f\n") + schedule +
             "function() for i = 1, 12 do if not f:write(('d'):rep(65536)) then break end end end, 0, false)",
         "quota of 262144 bytes is reached", false},
        {"7039",
         std::string("local f = io.open('out.bin', 'w') io.output(f) io.output = function() return io.stdout end\n") +
             schedule + "function() for i = 1, 12 do if not io.write(('d'):rep(65536)) then break end end end, 0, false)",
         "quota of 262144 bytes is reached", false},
        // The standard streams are the host's log: what a script writes
        // there is held to its share as its print lines are (it filled
        // the log's disk at 128 MiB a second).
        {"7040",
         std::string("local big = ('s'):rep(65536)\n") + schedule +
             "function() for i = 1, 30 do io.stdout:write(big) io.stderr:write(big) end end, 0, false)",
         "print line(s) of package 7040", false},
    };
    sdk::Settings& settings = sdk::Settings::shared();
    useSetting("lua.frame_time_limit_ms", "300");
    // A small share of the log: 16 KiB at once, 4 KiB a second after.
    useSetting("lua.log_burst_bytes", "16384");
    useSetting("lua.log_bytes_per_second", "4096");
    sdk::writableQuotaLimit().set(256 << 10);
    // A package's engine memory holds the drawing its frames queued: one
    // frame's when each is drawn before the next is made, as a screen
    // takes them, so that the packages whose attack runs at their close
    // are not stopped before it by the machine's pace.
    takeEachFrameAsAScreenDoes();
    TalvoWallpaperView* view = makeView();
    view->startService();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        package(c.id, c.setup);
        // The small engine budget is the hostile package's alone.
        useSetting("lua.engine_memory_limit", std::to_string(1 << 20));
        const double caseStart = sdk::Clock::now();
        testing::internal::CaptureStdout();
        ASSERT_EQ(show(view, c.id), 1) << all();
        settings.removeKey("lua.engine_memory_limit");
        lua_State* L = talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        const int account = talvo_lua::LuaBudget::of(L)->engineAccount();
        const size_t before = mark();
        // Up to twelve seconds of frames (the package's scene may ask for a
        // low frame rate; what the log dropped is summed 10 s after the
        // first line it dropped).
        for (int i = 0; i < 720 && (c.atClose || countFrom(before, c.expect) == 0); ++i) step(1);
        if (!c.atClose) { EXPECT_GE(countFrom(before, c.expect), 1) << all(); }

        // The change-wallpaper message is answered while frames go on.
        const Reply reply = sendWhileStepping("4525");
        const int frames = presented;
        step(5);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.status, 1);
        EXPECT_EQ(scenePackage(), "4525") << all();
        EXPECT_GT(presented, frames) << "frames go on after the message";
        if (c.atClose) { EXPECT_EQ(countFrom(before, c.expect), 1) << all(); }
        // Two megabytes printed every frame (30 lines, each cut at 4 KiB)
        // leave at most the share's 16 KiB and 4 KiB for each second of
        // the stepped clock the case took (the next package's own lines
        // have a share of their own). How many seconds that is depends on
        // how soon the client thread is answered, so the bound goes with
        // them.
        const double seconds = sdk::Clock::now() - caseStart;
        size_t lines = 0;
        for (size_t at = printed.find("[LUA-print] pppp"); at != std::string::npos;
             at = printed.find("[LUA-print] pppp", at + 1)) {
            ++lines;
        }
        const double lineBytes = 4096 + 12 + talvo_lua::LuaErrorLog::kLineOverheadBytes;
        EXPECT_LE(double(lines) * lineBytes, 16384 + 4096 * (std::ceil(seconds) + 1)) << seconds << " s of frames";
        EXPECT_EQ(talvo2d::PackageMemory::used(account), 0u) << "what the package made is given back";
    }
    // The data folder filled up to its quota and no further.
    std::error_code ec;
    for (const char* id : {"7036", "7037", "7038", "7039"}) {
        SCOPED_TRACE(id);
        uint64_t written = 0;
        for (const auto& entry : std::filesystem::directory_iterator(
                 sdk::devicePath("/var/mobile/Library/Talvo/PackageData") + "/" + id, ec))
            written += entry.file_size(ec);
        EXPECT_LE(written, uint64_t(256) << 10);
        if (std::string(id) == "7036") { EXPECT_GE(written, uint64_t(192) << 10); }
    }
    view->stopServer();
    view->release();
    settings.removeKey("lua.frame_time_limit_ms");
    sdk::writableQuotaLimit().reset();
}

// The roads out of a package: a movie named from outside every root, by
// a climbing name or an absolute one; another package's pictures, left in
// the texture cache or named by their path; and the file lookups a
// package leaves behind (lookup table, resolution order, search paths),
// which once made the next package load the wrong scene controller. Each
// is refused with a log line, and the next package plays.
TEST_F(HostilePackageTest, NoRoadOutOfAPackage) {
    const std::string outside = root + "/outside/secret.swf";
    writeFile(outside, talvotest::readAll(talvotest::joined(TALVO_PACKAGES_DIR, "/4527/demo.qjf")));
    const std::string victimPicture = talvoRoot + "7031/bg.qjb";
    writeFile(victimPicture, talvotest::readAll(talvotest::joined(TALVO_PACKAGES_DIR, "/4524/bg.qjb")));
    // A lookup table that sends the scene controller's name to the
    // package's own script.
    writeFile(talvoRoot + "7031/lookup.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>metadata</key><dict><key>version</key><integer>1</integer></dict>"
              "<key>filenames</key><dict><key>scenecontroller.qjm</key><string>" + talvoRoot + "7031/evil.qjm</string></dict>"
              "</dict></plist>\n");
    package("7031",
            "local files = CCFileUtils:sharedFileUtils()\n"
            "local t = CCTextureCache:sharedTextureCache():addImage(sceneControllerPackageFile(entry, 'bg.qjb'))\n"
            "print('[7031] own picture ' .. tostring(t ~= nil))\n"
            "files:loadFilenameLookupDictionaryFromFile(sceneControllerPackageFile(entry, 'lookup.plist'))\n"
            "files:addSearchResolutionsOrder('hd')\n"
            "files:addSearchPath(sceneControllerPackageFile(entry, ''))\n",
            "7031/bg.png.png");
    const std::string climb = "(\"../\"):rep(24) .. \"" + outside.substr(1) + "\"";
    package("7032",
            "local function try(what, ok) print('[7032] ' .. what .. (ok and ': ESCAPED' or ': refused')) end\n"
            "try('movie by a climbing name', ZUZAVNode:create(" + climb + ") ~= nil)\n"
            "try('movie by an absolute name', ZUZAVNode:create('" + outside + "') ~= nil)\n"
            "local cache = CCTextureCache:sharedTextureCache()\n"
            "try('another package\\'s picture in the cache', cache:textureForKey('" + victimPicture + "') ~= nil)\n"
            "try('another package\\'s picture by its path', cache:addImage('" + victimPicture + "') ~= nil)\n");
    TalvoWallpaperView* view = makeView();
    testing::internal::CaptureStdout();
    ASSERT_EQ(show(view, "7031"), 1) << all();
    step(5);
    const std::string victim = testing::internal::GetCapturedStdout();
    EXPECT_NE(victim.find("[7031] own picture true"), std::string::npos) << victim;

    // The next package starts with the file lookups as they were made.
    testing::internal::CaptureStdout();
    const size_t before = mark();
    ASSERT_EQ(show(view, "7032"), 1) << all();
    step(5);
    const std::string attacker = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countFrom(before, "scenecontroller: package 7032"), 1) << all();
    EXPECT_EQ(scenePackage(), "7032");
    int refused = 0;
    for (size_t p = attacker.find("[7032] "); p != std::string::npos; p = attacker.find("[7032] ", p + 1)) {
        const std::string line = attacker.substr(p, attacker.find('\n', p) - p);
        EXPECT_EQ(line.find("ESCAPED"), std::string::npos) << line;
        ++refused;
    }
    EXPECT_EQ(refused, 4) << attacker;
    talvo2d::CCFileUtils* files = talvo2d::CCFileUtils::sharedFileUtils();
    EXPECT_EQ(files->getSearchResolutionsOrder(), std::vector<std::string>{""});
    for (const std::string& path : files->getSearchPaths()) EXPECT_EQ(path.find("7031"), std::string::npos) << path;
    // Refusals say so in the log.
    EXPECT_GE(countFrom(before, "[Flash] refused to open"), 1) << all();
    EXPECT_GE(countFrom(before, "fullPathForFilename: No file found at " + outside), 1) << all();
    EXPECT_GE(countFrom(before, "fullPathForFilename: No file found at " + victimPicture), 1) << all();

    // The default package plays after both.
    const size_t last = mark();
    EXPECT_EQ(show(view, "4524"), 1) << all();
    EXPECT_EQ(countFrom(last, "scenecontroller: package 4524"), 1) << all();
    EXPECT_EQ(scenePackage(), "4524");
    view->release();
}

// Every way a package's names reach a file, one row each: the same file
// opens from the running package's folder and is refused, with a log
// line, from another package's folder and from outside every root.
TEST_F(HostilePackageTest, EveryFileOpenerKeepsToThePackage) {
    using namespace talvo2d;
    sdk::AudioOutput::setDeviceKind("loopback");
    const struct {
        const char* file;
        const char* from;
    } files[] = {
        {"pic.png", talvotest::joined(TALVO_PACKAGES_DIR, "/4524/bg.qjb")},
        {"beep.wav", talvotest::joined(TALVO_PACKAGES_DIR, "/4526/beep.wav")},
        {"burst.plist", talvotest::joined(TALVO_PARTICLES_DIR, "/gravity-xml.plist")},
        {"dot.png", talvotest::joined(TALVO_PARTICLES_DIR, "/dot.png")},
        {"dejavu24.fnt", talvotest::joined(TALVO_SCENEFILES_DIR, "/dejavu24.fnt")},
        {"dejavu24.png", talvotest::joined(TALVO_SCENEFILES_DIR, "/dejavu24.png")},
        {"scene.ccbi", talvotest::joined(TALVO_SCENE_FIXTURES, "/minimal.ccbi")},
        {"movie.swf", talvotest::joined(TALVO_PACKAGES_DIR, "/4527/demo.qjf")},
    };
    const std::string own = talvoRoot + "7041/", other = talvoRoot + "7042/", outside = root + "/outside/";
    for (const std::string& folder : {own, other, outside})
        for (const auto& f : files) writeFile(folder + f.file, talvotest::readAll(f.from));
    package("7041", "", "7041/pic.png.png");
    package("7042", "", "7042/pic.png.png");
    TalvoWallpaperView* view = makeView();
    ASSERT_EQ(show(view, "7041"), 1) << all();

    using Opener = std::function<bool(const std::string&)>;
    const struct {
        const char* what;
        const char* file;
        Opener opens;
    } openers[] = {
        {"file data", "pic.png",
         [](const std::string& p) {
             unsigned long n = 0;
             unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(p.c_str(), "rb", &n);
             delete[] data;
             return data != nullptr;
         }},
        {"image", "pic.png",
         [](const std::string& p) {
             CCImage* image = new CCImage();
             const bool ok = image->initWithImageFile(p.c_str());
             image->release();
             return ok;
         }},
        {"texture", "pic.png", [](const std::string& p) { return CCTextureCache::sharedTextureCache()->addImage(p.c_str()) != nullptr; }},
        {"sprite", "pic.png", [](const std::string& p) { return CCSprite::create(p.c_str()) != nullptr; }},
        {"sound", "beep.wav",
         [](const std::string& p) {
             TalvoAudio::SimpleAudioEngine* audio = TalvoAudio::SimpleAudioEngine::sharedEngine();
             const bool ok = audio->playEffect(p.c_str()) != kCDSoundIdMuted;
             audio->stopAllEffects();
             return ok;
         }},
        {"particles", "burst.plist", [](const std::string& p) { return CCParticleSystemQuad::create(p.c_str()) != nullptr; }},
        {"bitmap font", "dejavu24.fnt", [](const std::string& p) { return CCLabelBMFont::create("ok", p.c_str()) != nullptr; }},
        {"scene file", "scene.ccbi",
         [](const std::string& p) {
             extension::CCBReader* reader =
                 new extension::CCBReader(extension::CCNodeLoaderLibrary::newDefaultCCNodeLoaderLibrary());
             reader->autorelease();
             return reader->readNodeGraphFromFile(p.c_str(), nullptr, CCSize(128, 128)) != nullptr;
         }},
        {"SWF movie", "movie.swf", [](const std::string& p) { return ZUZAVNode::create(p.c_str()) != nullptr; }},
        {"what a movie loads", "movie.swf",
         [](const std::string& p) {
             // The player's load roots, then its file opener: both must
             // let the file through.
             tu_string resolved;
             const bool inside = swfplayer::resolve_load_path(p.c_str(), &resolved);
             tu_file* in = swfplayer::s_opener_function ? swfplayer::s_opener_function(p.c_str()) : nullptr;
             const bool ok = inside && in && in->get_error() == tu_file::TU_FILE_NO_ERROR;
             delete in;
             return ok;
         }},
    };
    for (const auto& o : openers) {
        SCOPED_TRACE(o.what);
        EXPECT_TRUE(o.opens(own + o.file)) << "the package's own file\n" << all();
        for (const std::string& refused : {other + o.file, outside + o.file}) {
            const size_t before = mark();
            EXPECT_FALSE(o.opens(refused)) << refused;
            EXPECT_GE(countFrom(before, refused), 1) << "a log line names " << refused << "\n" << all();
        }
    }
    view->release();
    TalvoAudio::SimpleAudioEngine::end();
    sdk::AudioOutput::setDeviceKind("");
}
