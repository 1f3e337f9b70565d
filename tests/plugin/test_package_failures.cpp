// What keeps a package from playing as meant ends the run as a missing
// file does: exit code 1, and a last line that names the package and the
// file (and the line, for a script) where a person looks. A script's
// chunk is named by its file, and a budget's line names its package. A
// run that went well ends with its summary.
#include "EAGL/EAGLContext.h"
#include "HostRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

namespace {

// A package of one resource: its picture 7301/sky.qjb and, when script
// is not empty, its script 7301/star.qjm; a background resource gets the
// shared type script, which shows the picture.
std::string configuration(const std::string& type, const std::string& picture, bool script) {
    return "<beans><bean name=\"wallpaper_source\"><property name=\"id\" value=\"7301\"/>"
           "<property name=\"resourceList\"><list><bean name=\"wallpaper_resource\">"
           "<property name=\"type\" value=\"" + type + "\"/><property name=\"id\" value=\"2\"/>"
           "<property name=\"image\"><bean><property name=\"path\" value=\"" + picture + "\"/></bean></property>" +
           (script ? "<property name=\"script_file\"><bean><property name=\"path\" value=\"7301/star.lua.lua\"/>"
                     "</bean></property>"
                   : "") +
           "</bean></list></property></bean></beans>\n";
}

// A configuration whose resource list holds no resource.
const std::string kNoResource =
    "<beans><bean name=\"wallpaper_source\"><property name=\"id\" value=\"7301\"/>"
    "<property name=\"resourceList\"><list></list></property></bean></beans>\n";

// A script whose line `line` is the statement given, inside the function
// the scene controller calls.
std::string scriptWithLineAt(int line, const std::string& statement) {
    std::string text = "return function(entry, header)\n";
    for (int n = 2; n < line; ++n) text += "    -- line " + std::to_string(n) + "\n";
    return text + statement + "\nend\n";
}

// A script that plays the sound `call` names (an effect or the music) from
// the package's file tap.wav.
std::string playing(const std::string& call) {
    return scriptWithLineAt(3, "    sceneControllerLayer():addChild(CCSprite:create(entry.config.image))\n"
                               "    SimpleAudioEngine:sharedEngine():" + call +
                               "(sceneControllerPackageFile(entry, \"tap.wav\"))");
}

// The standard CRC of PNG chunks.
uint32_t crc32(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

std::string bigEndian(uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string chunk(const std::string& type, const std::string& data) {
    return bigEndian(uint32_t(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A PNG whose header says 5000 x 5000 pixels: refused before a pixel is
// read, so its pixels need not be there.
std::string hugePng() {
    const std::string header = bigEndian(5000) + bigEndian(5000) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", std::string("\x78\x9c", 2)) +
           chunk("IEND", "");
}

const std::string kConfig = "software/wallpaper/wallpaper_item_7301_zh_CN.xml";
// A script that uses the sprite of its picture as if it were there.
const std::string kWheel = scriptWithLineAt(2, "    local wheel = CCSprite:create(entry.config.image)\n"
                                               "    wheel:setPosition(ccp(10, 10))\n"
                                               "    sceneControllerLayer():addChild(wheel)");
const std::string kMisspelt = "    sceneControllerLayer():addChlid(CCSprite:create(entry.config.image))";

struct FailureCase {
    const char* name;
    const char* chosen;    // the device's choice; "" for the default
    const char* scenario;  // "" for none
    const char* settings;  // the run's own settings file; "" for the tests' budgets
    std::vector<std::pair<std::string, std::string>> files;  // put into the packages root; "{picture}" is a PNG
    int frames;
    int exitCode;
    std::string lastLine;  // what the last line holds ("" for anything); {packages} is the packages root
    std::string logHolds;  // "" for nothing more
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::string lastLineOf(const std::string& log) {
    size_t end = log.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t begin = log.rfind('\n', end);
    return log.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1) + 1);
}

class PackageFailure : public ::testing::TestWithParam<FailureCase> {};

}  // namespace

TEST_P(PackageFailure, EndsTheRunNamingThePackageAndTheFile) {
    const FailureCase& c = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder(std::string("plugin-package-failure-") + c.name);
    const std::string packages = root + "/device/Documents/Talvo/";
    const std::string picture = talvotest::readAll(std::string(TALVO_PACKAGES_DIR) + "/4530/bubble.qjb");
    ASSERT_FALSE(picture.empty());
    for (const auto& f : c.files)
        ASSERT_TRUE(talvotest::writeAll(packages + f.first, f.second == "{picture}" ? picture : f.second)) << f.first;
    if (*c.chosen) hostrun::choosePackage(root + "/device", c.chosen);
    std::string command = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                          talvotest::shellQuoted(root + "/device") + " --frames " + std::to_string(c.frames);
    if (*c.scenario) {
        ASSERT_TRUE(talvotest::writeAll(root + "/steps.scenario", c.scenario));
        command += " --scenario " + talvotest::shellQuoted(root + "/steps.scenario");
    }
    if (*c.settings) {
        ASSERT_TRUE(talvotest::writeAll(root + "/own.conf", c.settings));
        command = "env TALVO_SETTINGS=" + talvotest::shellQuoted(root + "/own.conf") + " " + command;
    }
    const hostrun::Run r = hostrun::run(command, root + "/log.txt");
    const std::string last = lastLineOf(r.log);
    std::cout << "[figures] " << c.name << ": exit " << (WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1)
              << ", last line: " << last << "\n";
    EXPECT_TRUE(r.exitedWith(c.exitCode)) << command << "\n" << r.log;
    if (!c.lastLine.empty()) {
        EXPECT_NE(last.find(replaced(c.lastLine, "{packages}", packages)), std::string::npos)
            << "the last line: " << last << "\n" << r.log;
    }
    if (c.exitCode == 0) {
        EXPECT_EQ(r.log.find("does not play as meant"), std::string::npos) << r.log;
    }
    if (!c.logHolds.empty()) {
        EXPECT_NE(r.log.find(c.logHolds), std::string::npos) << c.logHolds << "\n" << r.log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Packages, PackageFailure,
    ::testing::Values(
        // A script error in the start, named by the script's file and line.
        FailureCase{"ScriptErrorInItsStart", "7301", "", "",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm", scriptWithLineAt(24, kMisspelt)}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: 7301/star.qjm:24: "
                    "attempt to call method 'addChlid' (a nil value): exit code 1",
                    "[LUA ERROR] 7301/star.qjm:24: attempt to call method 'addChlid'"},
        FailureCase{"SyntaxError", "7301", "", "",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm", scriptWithLineAt(7, "    local x = = 1")}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: 7301/star.qjm:7: "
                    "unexpected symbol near '=': exit code 1",
                    ""},
        // In a frame, after a start that went well.
        FailureCase{"ScriptErrorInAFrame", "7301", "", "",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm",
                      scriptWithLineAt(5, "    sceneControllerSchedule(function(dt) local gone = nil; gone.x = dt end, 0)")}},
                    6, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: 7301/star.qjm:5: "
                    "attempt to index local 'gone' (a nil value): exit code 1",
                    ""},
        // The default package plays in its place; the budget's line names
        // it, and the script's file and line where the loop was stopped.
        FailureCase{"StartStoppedAtItsBudget", "7301", "",
                    "lua.setup_time_limit_ms = 1000\nlua.call_time_limit_ms = 20000\nlua.frame_time_limit_ms = 40000\n",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm", scriptWithLineAt(3, "    while true do end")}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: 7301/star.qjm:3: "
                    "a script call ran over its time budget of 1000 ms, with ",
                    "(package 7301)"},
        // A start that keeps what it makes until its time runs out: the
        // last line says how much memory it held then, against its cap.
        FailureCase{"StartThatAllocatesUntilItsTimeRunsOut", "7301", "",
                    "lua.setup_time_limit_ms = 1000\nlua.call_time_limit_ms = 20000\nlua.frame_time_limit_ms = 40000\n",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm",
                      scriptWithLineAt(3, "    local hog = {} while true do hog[#hog + 1] = string.rep('x', 1024) .. #hog end")}},
                    3, 1,
                    "7301/star.qjm:3: a script call ran over its time budget of 1000 ms, with ",
                    "MiB of its 64 MiB of Lua memory in use"},
        FailureCase{"FrameStoppedAtItsBudget", "7301", "",
                    "lua.setup_time_limit_ms = 20000\nlua.call_time_limit_ms = 1000\nlua.frame_time_limit_ms = 40000\n",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm",
                      scriptWithLineAt(4, "    sceneControllerLayer():addChild(CCSprite:create(entry.config.image))\n"
                                          "    sceneControllerSchedule(function(dt)\n"
                                          "        while true do end\n"
                                          "    end, 0)")}},
                    6, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: 7301/star.qjm:6: "
                    "a script call ran over its time budget of 1000 ms, with ",
                    "a script call ran over its time budget of 1000 ms at 7301/star.qjm:6"},
        // Another package's picture reads nothing.
        // What no package owns is nobody's to read, whoever names it.
        FailureCase{"ReferenceRefused", "7301", "", "",
                    {{kConfig, configuration("background", "sources/moon.png.png", false)},
                     {"sources/moon.qjb", "a picture no package owns\n"}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: its configuration "
                    "names {packages}sources/moon.qjb, which is not the package's to read: refused: exit code 1",
                    ""},
        FailureCase{"PictureNotAPicture", "7301", "", "",
                    {{kConfig, configuration("background", "7301/sky.png.png", false)},
                     {"7301/sky.qjb", "a picture, the author thought\n"}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: its picture "
                    "{packages}7301/sky.qjb is refused: unrecognised image data: exit code 1",
                    ""},
        FailureCase{"PictureTooLarge", "7301", "", "",
                    {{kConfig, configuration("background", "7301/sky.png.png", false)}, {"7301/sky.qjb", hugePng()}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: its picture "
                    "{packages}7301/sky.qjb is refused: image of 5000x5000 pixels is over the pixel limit",
                    ""},
        // Text saved under a sound's name: an effect, then the music.
        FailureCase{"SoundNotASound", "7301", "", "",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm", playing("playEffect")},
                     {"7301/tap.wav", "a sound, the author thought\n"}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: 7301/star.qjm:4: its sound "
                    "{packages}7301/tap.wav is refused: not a sound it can play: exit code 1",
                    ""},
        FailureCase{"MusicNotASound", "7301", "", "",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm", playing("playBackgroundMusic")},
                     {"7301/tap.wav", "a sound, the author thought\n"}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: 7301/star.qjm:4: its sound "
                    "{packages}7301/tap.wav is refused: not a sound it can play (the file cannot be opened): exit code 1",
                    ""},
        // A sound the package names and does not have is refused as a
        // picture is: an effect, then the music.
        FailureCase{"SoundMissing", "7301", "", "",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm", playing("playEffect")}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: its sound "
                    "{packages}7301/tap.wav is missing (a script plays it): exit code 1",
                    ""},
        FailureCase{"MusicMissing", "7301", "", "",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm", playing("playBackgroundMusic")}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: its sound "
                    "{packages}7301/tap.wav is missing (a script plays it): exit code 1",
                    ""},
        // A picture that is missing or refused is the cause, not the
        // script's error that follows from it (its sprite is nil).
        FailureCase{"PictureMissingThenItsSprite", "7301", "", "",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/star.qjm", kWheel}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: its picture "
                    "{packages}7301/sky.qjb is missing (its configuration names 7301/sky.png.png): exit code 1",
                    "7301/star.qjm:3: attempt to index local 'wheel' (a nil value)"},
        FailureCase{"PictureRefusedThenItsSprite", "7301", "", "",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "a picture, the author thought\n"},
                     {"7301/star.qjm", kWheel}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: 7301/star.qjm:2: its picture "
                    "{packages}7301/sky.qjb is refused: unrecognised image data: exit code 1",
                    "7301/star.qjm:3: attempt to index local 'wheel' (a nil value)"},
        // A ".." part is refused even where the name comes back into the
        // package's own folder: the picture reads nothing.
        FailureCase{"PictureNamedThroughDotDot", "7301", "", "",
                    {{kConfig, configuration("background", "7301/../7301/sky.png.png", false)},
                     {"7301/sky.qjb", "{picture}"}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: its configuration "
                    "{packages}" + kConfig + " names 7301/../7301/sky.png.png, which is refused (a \"..\" part "
                    "in a name); it reads nothing: exit code 1",
                    ""},
        FailureCase{"NoResource", "7301", "", "", {{kConfig, kNoResource}}, 3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: its configuration "
                    "{packages}" + kConfig + " lists no resource (no <bean name=\"wallpaper_resource\"> in its "
                    "resourceList): there is nothing to show: exit code 1",
                    ""},
        // A misspelt type leaves its resource out with a line that names
        // it; here nothing is left to show.
        FailureCase{"TypeMisspelt", "7301", "", "",
                    {{kConfig, configuration("dynamik", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm", playing("playEffect")}},
                    3, 1,
                    "springboard: the package the device chose, 7301, does not play as meant: its configuration "
                    "{packages}" + kConfig + " lists no resource of a type it shows (the type \"dynamik\" is none it "
                    "knows): there is nothing to show: exit code 1",
                    "lists a resource of type \"dynamik\", which is none of background, artwork, interaction, "
                    "dynamic and lockscreen: the resource is left out"},
        // Asked for by a scenario's message, as the application asks.
        FailureCase{"MessageNamesIt", "", "1 message 7301\n", "",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm", scriptWithLineAt(24, kMisspelt)}},
                    6, 1,
                    "springboard: package 7301 does not play as meant: 7301/star.qjm:24: attempt to call method "
                    "'addChlid' (a nil value); the scenario's message asks for it: exit code 1",
                    ""},
        // An error the script catches itself is no failure.
        FailureCase{"ErrorTheScriptCatchesPlays", "7301", "", "",
                    {{kConfig, configuration("dynamic", "7301/sky.png.png", true)},
                     {"7301/sky.qjb", "{picture}"},
                     {"7301/star.qjm",
                      scriptWithLineAt(4, "    print(pcall(function() error('caught') end))\n"
                                          "    sceneControllerLayer():addChild(CCSprite:create(entry.config.image))")}},
                    3, 0, "springboard: 3 frame(s) presented", "[LUA-print] false\t7301/star.qjm:4: caught"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });
