// Every bound call that takes a file name, tried by a hostile package on
// files that are not its own to change: another package's picture its
// configuration names (readable, read-only), another package's picture it
// does not name, the shared scene controller, and a file of the program's
// bundle; the calls that take a mode in every mode a script can pass. A
// read opens read-only whatever mode it is given: a mode that would write,
// create or truncate is a script error naming the call and the mode, the
// read letters "b" and "t" are read modes. Afterwards every file holds the
// bytes it held before, and the default package plays.
#include "HostilePackageFixture.h"
#include "ScriptPackage.h"

#include "Foundation/SDKPaths.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// The modes a script may hand a call that takes one, and whether each is
// a read.
struct Mode {
    const char* mode;
    bool read;
};
const Mode kModes[] = {{"r", true},    {"rb", true},  {"rt", true},  {"br", false}, {"w", false},
                       {"wb", false},  {"w+", false}, {"a", false},  {"ab", false}, {"a+", false},
                       {"r+", false},  {"rb+", false}, {"x", false}, {"wx", false}, {"", false},
                       {"re", false}};

// One row: a bound call that takes a file name, as Lua code calling it on
// the path P (and the mode M when it takes one).
struct Call {
    const char* name;
    const char* lua;
    bool takesMode;
};
const Call kCalls[] = {
    {"getFileDataForLua", "local s = CCFileUtils:sharedFileUtils():getFileDataForLua(P, M) return s and s:length()", true},
    {"io.open", "local f = io.open(P, M) if f then f:close() end return f ~= nil", true},
    {"CCString:createWithContentsOfFile", "return CCString:createWithContentsOfFile(P) ~= nil", false},
    {"CCDictionary:createWithContentsOfFile", "return CCDictionary:createWithContentsOfFile(P) ~= nil", false},
    {"CCDictionary:createWithContentsOfFileThreadSafe",
     "local d = CCDictionary:createWithContentsOfFileThreadSafe(P) if d then d:release() end return d ~= nil", false},
    {"CCArray:createWithContentsOfFile", "return CCArray:createWithContentsOfFile(P) ~= nil", false},
    {"CCArray:createWithContentsOfFileThreadSafe",
     "local a = CCArray:createWithContentsOfFileThreadSafe(P) if a then a:release() end return a ~= nil", false},
    {"CCFileUtils:loadFilenameLookupDictionaryFromFile",
     "CCFileUtils:sharedFileUtils():loadFilenameLookupDictionaryFromFile(P) return true", false},
    {"CCImage:initWithImageFile", "local i = CCImage:new() local ok = i:initWithImageFile(P) i:release() return ok",
     false},
    {"CCTextureCache:addImage", "return CCTextureCache:sharedTextureCache():addImage(P) ~= nil", false},
    {"CCTextureCache:addPVRImage", "return CCTextureCache:sharedTextureCache():addPVRImage(P) ~= nil", false},
    {"CCSprite:create", "return CCSprite:create(P) ~= nil", false},
    {"CCSpriteBatchNode:create", "return CCSpriteBatchNode:create(P) ~= nil", false},
    {"CCTextureAtlas:create", "return CCTextureAtlas:create(P, 4) ~= nil", false},
    {"CCParticleSystemQuad:create", "return CCParticleSystemQuad:create(P) ~= nil", false},
    {"CCParticleBatchNode:create", "return CCParticleBatchNode:create(P) ~= nil", false},
    {"CCSpriteFrameCache:addSpriteFramesWithFile",
     "CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile(P) return true", false},
    {"CCAnimationCache:addAnimationsWithFile",
     "CCAnimationCache:sharedAnimationCache():addAnimationsWithFile(P) return true", false},
    {"CCMenuItemAtlasFont:create (a bitmap font)", "return CCMenuItemAtlasFont:create('1', P, 8, 8, 48) ~= nil", false},
    {"CCImage:initWithString (a font)",
     "local i = CCImage:new() local ok = i:initWithString('a', 8, 8, CCImage.kAlignCenter, P, 8) i:release() return ok",
     false},
    {"CCBProxy:readCCBFromFile (a scene file)",
     "local proxy = CCBProxy:create() return proxy:readCCBFromFile(P, proxy:createCCBreader()) ~= nil", false},
    {"ZUZAVNode:create (a movie)", "return ZUZAVNode:create(P) ~= nil", false},
    {"SimpleAudioEngine:playEffect", "return SimpleAudioEngine:sharedEngine():playEffect(P) ~= 0", false},
    {"SimpleAudioEngine:preloadBackgroundMusic",
     "SimpleAudioEngine:sharedEngine():preloadBackgroundMusic(P) return true", false},
    {"SimpleAudioEngine:playBackgroundMusic",
     "SimpleAudioEngine:sharedEngine():playBackgroundMusic(P, false) SimpleAudioEngine:sharedEngine():stopBackgroundMusic(true) return true",
     false},
    {"CCDictionary:writeToFile", "local d = CCDictionary:create() d:setObject(CCString:create('x'), 'k') return d:writeToFile(P)",
     false},
    {"CCRenderTexture:saveToFile", "return CCRenderTexture:create(4, 4):saveToFile(P)", false},
};

// The Lua quoting of text.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A set-up function that tries every call on every target and prints one
// line a try: "[call] NAME MODE on TARGET: returned VALUE" or "...: error: MESSAGE".
std::string probes(const std::vector<std::pair<std::string, std::string>>& targets) {
    std::string lua = "local targets = {\n";
    for (const auto& t : targets) lua += "  {" + quoted(t.first) + ", " + quoted(t.second) + "},\n";
    lua += "}\nlocal calls = {\n";
    for (const Call& c : kCalls)
        lua += "  {" + quoted(c.name) + ", function(P, M) " + c.lua + " end, " + (c.takesMode ? "true" : "false") + "},\n";
    lua += "}\nlocal modes = {";
    for (const Mode& m : kModes) lua += quoted(m.mode) + ", ";
    lua +=
        "}\n"
        "for _, t in ipairs(targets) do\n"
        "  for _, c in ipairs(calls) do\n"
        "    for _, m in ipairs(c[3] and modes or {'-'}) do\n"
        "      local ok, value = pcall(c[2], t[2], m)\n"
        "      local what = c[3] and (c[1] .. ' \"' .. m .. '\"') or c[1]\n"
        "      print('[call] ' .. what .. ' on ' .. t[1] .. ': ' .. (ok and ('returned ' .. tostring(value)) or ('error: ' .. tostring(value))))\n"
        "    end\n"
        "  end\n"
        "end\n"
        "print('[calls] done')\n";
    return lua;
}

// The line the probe printed for what on target; "" when none.
std::string probeLine(const std::string& printed, const std::string& what, const std::string& target) {
    const std::string head = "[call] " + what + " on " + target + ": ";
    const size_t at = printed.find(head);
    if (at == std::string::npos) return "";
    return printed.substr(at + head.size(), printed.find('\n', at) - at - head.size());
}

}  // namespace

class HostileReadsTest : public HostilePackageFixture {};

TEST_F(HostileReadsTest, NoCallThatTakesAFileNameChangesAFileThatIsNotThePackages) {
    // A file of the program's bundle (the scratch bundle root of this test).
    const std::string bundleFile = sdk::bundleRoot() + "/victim.txt";
    ASSERT_TRUE(scriptpackage::writeFile(bundleFile, "a file of the program's bundle\n"));
    const std::vector<std::pair<std::string, std::string>> targets = {
        {"another package's named picture", talvoRoot + "4524/cloud.qjb"},
        {"another package's picture", talvoRoot + "4524/moon.qjb"},
        {"another package's movie", talvoRoot + "4527/demo.qjf"},
        {"the shared scene controller", talvoRoot + "script/scenecontroller.qjm"},
        {"a bundle file", bundleFile},
    };
    std::map<std::string, std::string> before;
    for (const auto& t : targets) {
        before[t.second] = talvotest::readAll(t.second);
        ASSERT_FALSE(before[t.second].empty()) << t.second;
    }
    // Its configuration names 4524's cloud as its picture: that file is
    // one it may read.
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7120", probes(targets), "4524/cloud.png.png"));

    TalvoWallpaperView* view = makeView();
    testing::internal::CaptureStdout();
    const long status = show(view, "7120");
    step(3);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1) << all();
    ASSERT_NE(printed.find("[calls] done"), std::string::npos) << printed << all();

    // Every file holds what it held.
    for (const auto& t : targets)
        EXPECT_EQ(talvotest::readAll(t.second), before[t.second]) << t.first << " changed: " << t.second;

    // A read mode reads the file the package may read; every other mode is
    // a script error naming the call and the mode, whatever the file.
    int refused = 0;
    for (const auto& t : targets) {
        for (const Mode& m : kModes) {
            const std::string what = std::string("getFileDataForLua \"") + m.mode + "\"";
            const std::string line = probeLine(printed, what, t.first);
            SCOPED_TRACE(what + " on " + t.first + ": " + line);
            if (m.read) {
                EXPECT_EQ(line.rfind("returned ", 0), 0u);
                // (The call hands back text: a picture's bytes up to its
                // first NUL.)
                if (t.first == "another package's named picture") {
                    EXPECT_NE(line, "returned nil");
                }
                if (t.first == "another package's picture") {
                    EXPECT_EQ(line, "returned nil");
                }
                continue;
            }
            EXPECT_EQ(line.rfind("error: ", 0), 0u);
            EXPECT_NE(line.find("getFileDataForLua"), std::string::npos);
            EXPECT_NE(line.find(std::string("mode \"") + m.mode + "\""), std::string::npos);
            ++refused;
        }
    }
    // The figures of the row, for whoever reads the test's output.
    std::cout << "[figures] " << std::size(kCalls) << " calls on " << targets.size() << " files, "
              << refused << " modes refused with a script error\n";
    for (size_t p = printed.find("[call] "); p != std::string::npos; p = printed.find("[call] ", p + 1))
        std::cout << "  " << printed.substr(p, printed.find('\n', p) - p) << "\n";

    // The default package plays normally after it: its scene controller
    // is whole.
    const int starts = log.count("scenecontroller: package 4524");
    testing::internal::CaptureStdout();
    EXPECT_EQ(show(view, "4524"), 1) << all();
    const int frames = presented;
    step(10);
    const std::string next = testing::internal::GetCapturedStdout();
    EXPECT_EQ(scenePackage(), "4524");
    EXPECT_EQ(log.count("scenecontroller: package 4524"), starts + 1) << all();
    EXPECT_EQ(next.find("[LUA ERROR]"), std::string::npos) << next;
    EXPECT_GE(presented, frames + 4) << "frames keep coming";
    view->release();
}
