// An author's mistakes are said once, where they were made. A refusal the
// engine raises inside a bound call names the calling script's file and
// line; a mistake the package plays on with (an action run on two nodes,
// a text too large to draw, a configuration whose id is not its file's)
// is a warning naming the package and, for a script, its file and line;
// an error whose own text names no place (error("...", 0), Lua's memory
// refusal, a yield outside a coroutine) or no cause an author knows (a
// point's arithmetic, a binding's argument, os.exit) gets both on the
// last line; a configuration's number written in words is said with its
// line; an error every frame is written once and then counted; and a plain run
// writes no line about a file the package never named, nor the steps of
// reading its configuration. The catalogue server says why it refused a
// client whose client text is not its own.
#include "EAGL/EAGLContext.h"
#include "HostRun.h"

#include "CatalogueServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Package 7301: a dynamic resource showing 7301/sky.qjb, with the script
// 7301/star.qjm named under scriptKey; idGiven is the id its
// configuration gives, and the resource has the properties more (each on
// a line of its own, from line 3).
std::string configuration(const std::string& idGiven, const std::string& scriptKey, const std::string& more) {
    return "<beans><bean name=\"wallpaper_source\"><property name=\"id\" value=\"" + idGiven + "\"/>"
           "<property name=\"resourceList\"><list><bean name=\"wallpaper_resource\">\n"
           "<property name=\"type\" value=\"dynamic\"/><property name=\"id\" value=\"2\"/>\n" + more +
           "<property name=\"image\"><bean><property name=\"path\" value=\"7301/sky.png.png\"/></bean></property>"
           "<property name=\"" + scriptKey + "\"><bean><property name=\"path\" value=\"7301/star.lua.lua\"/>"
           "</bean></property></bean></list></property></bean></beans>\n";
}

// The script's set-up function, whose body begins at line 2.
std::string script(const std::string& body) { return "return function(entry, header)\n" + body + "\nend\n"; }

const std::string kShow = "    sceneControllerLayer():addChild(CCSprite:create(entry.config.image))\n";

struct MistakeCase {
    const char* name;
    const char* chosen;      // the device's choice
    std::string configId;    // the id 7301's configuration gives
    std::string body;        // 7301's set-up function; "" for no package 7301
    int frames;
    int exitCode;
    std::string lastLine;    // what the last line holds
    std::string saidOnce;    // a line the log holds exactly once ("" for none); {packages} is the packages root
    std::vector<std::string> lacks;  // what the log does not hold
    std::string atMostFive;  // text no more than five lines hold ("" for none)
    std::string scriptKey = "script_file";  // the property naming the script
    std::string wholeScript = "";           // the script, when it is not a set-up function of body
    // More files of package 7301 (path in the packages root, text).
    std::vector<std::pair<std::string, std::string>> files = {};
    std::string properties = "";  // more properties of its resource, a line each from line 3
    std::vector<std::string> alsoOnce = {};  // more lines the log holds exactly once
    std::string scenario = "";               // the host's scenario (touches by refresh), "" for none
    bool userBudgets = false;                // the host's script budgets as a user has them, not the tests'
};

void PrintTo(const MistakeCase& c, std::ostream* os) { *os << c.name; }

std::string lastLineOf(const std::string& log) {
    const size_t end = log.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t begin = log.rfind('\n', end);
    const size_t from = begin == std::string::npos ? 0 : begin + 1;
    return log.substr(from, end - from + 1);
}

int linesHolding(const std::string& log, const std::string& text) {
    int n = 0;
    size_t from = 0;
    while (from < log.size()) {
        size_t end = log.find('\n', from);
        if (end == std::string::npos) end = log.size();
        if (log.substr(from, end - from).find(text) != std::string::npos) ++n;
        from = end + 1;
    }
    return n;
}

class AuthorMistake : public ::testing::TestWithParam<MistakeCase> {};

}  // namespace

TEST_P(AuthorMistake, IsSaidOnceWhereItWasMade) {
    const MistakeCase& c = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = talvotest::freshFolder(std::string("plugin-author-mistake-") + c.name);
    const std::string packages = root + "/device/Documents/Talvo/";
    if (!c.body.empty()) {
        const std::string picture = talvotest::readAll(std::string(TALVO_PACKAGES_DIR) + "/4530/bubble.qjb");
        ASSERT_FALSE(picture.empty());
        ASSERT_TRUE(talvotest::writeAll(packages + "software/wallpaper/wallpaper_item_7301_zh_CN.xml",
                                        configuration(c.configId, c.scriptKey, c.properties)));
        ASSERT_TRUE(talvotest::writeAll(packages + "7301/sky.qjb", picture));
        ASSERT_TRUE(talvotest::writeAll(packages + "7301/star.qjm",
                                        c.wholeScript.empty() ? script(c.body) : c.wholeScript));
        for (const auto& file : c.files) ASSERT_TRUE(talvotest::writeAll(packages + file.first, file.second));
    }
    hostrun::choosePackage(root + "/device", c.chosen);
    const std::string scenario = root + "/scenario.txt";
    if (!c.scenario.empty()) {
        ASSERT_TRUE(talvotest::writeAll(scenario, c.scenario));
    }
    // The sanitizer's report of the suppressed leaks (the font library's,
    // once text is drawn) would come after the run's last line.
    const std::string command = "env \"LSAN_OPTIONS=${LSAN_OPTIONS}:print_suppressions=0\" " +
                                talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                talvotest::shellQuoted(root + "/device") + " --frames " + std::to_string(c.frames) +
                                (c.scenario.empty() ? "" : " --scenario " + talvotest::shellQuoted(scenario));
    const hostrun::Run r =
        c.userBudgets ? talvotest::runProgram(command, root + "/log.txt") : hostrun::run(command, root + "/log.txt");
    const auto withPackages = [&packages](std::string text) {
        const size_t at = text.find("{packages}");
        if (at != std::string::npos) text.replace(at, 10, packages);
        return text;
    };
    const std::string last = lastLineOf(r.log);
    std::cout << "[figures] " << c.name << ": exit " << (WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1)
              << ", last line: " << last << "\n";
    EXPECT_TRUE(r.exitedWith(c.exitCode)) << command << "\n" << r.log;
    EXPECT_NE(last.find(withPackages(c.lastLine)), std::string::npos) << "the last line: " << last << "\n" << r.log;
    if (!c.saidOnce.empty()) {
        const std::string once = withPackages(c.saidOnce);
        EXPECT_EQ(linesHolding(r.log, once), 1) << once << "\n" << r.log;
    }
    for (const std::string& text : c.alsoOnce) EXPECT_EQ(linesHolding(r.log, withPackages(text)), 1) << text << "\n" << r.log;
    for (const std::string& text : c.lacks) EXPECT_EQ(r.log.find(text), std::string::npos) << text << "\n" << r.log;
    if (!c.atMostFive.empty()) {
        const int lines = linesHolding(r.log, c.atMostFive);
        std::cout << "[figures] " << c.name << ": " << lines << " line(s) hold the error\n";
        EXPECT_LE(lines, 5) << r.log;
    }
}

namespace {

const std::string kChosenFails = "springboard: the package the device chose, 7301, does not play as meant: ";
const std::string kSummary = " frame(s) presented";

// A sequence that ends, run on two nodes: the second moves, the first
// stands still, as ever; it is said once, and the first node's list does
// not keep the finished action (no line each frame).
const std::string kTwoNodes =
    kShow +
    "    local a = CCSprite:create(entry.config.image)\n"
    "    local b = CCSprite:create(entry.config.image)\n"
    "    sceneControllerLayer():addChild(a)\n"
    "    sceneControllerLayer():addChild(b)\n"
    "    local seq = CCSequence:createWithTwoActions(CCMoveBy:create(0.2, ccp(50, 0)), CCDelayTime:create(0.1))\n"
    "    a:runAction(seq)\n"
    "    b:runAction(seq)";

// A refusal made in a coroutine's bound call (line 4), as the scripts meet
// it: through coroutine.wrap, a pcall inside a coroutine, and an observer
// a coroutine posts (which runs on the main thread).
const std::string kRefuse =
    kShow +
    "    local points = CCPointArray:create(1) points:retain()\n"
    "    local function refuse() points:insertControlPoint(ccp(0, 0), 5) end\n";
const std::string kRefused = "7301/star.qjm:4: ASSERT FAILED ON LUA EXECUTE: CCPointArray: insert at 5";
// As the last line says it: without the words of a failed engine check.
const std::string kRefusedSaid = "7301/star.qjm:4: CCPointArray: insert at 5";

// An error every frame (line 6 on) for a traceback handler (line 5 on).
std::string failingFrames(const std::string& handler) {
    return kRefuse + "    __G__TRACKBACK__ = " + handler +
           "\n"
           "    sceneControllerSchedule(function(dt) local gone = nil; gone.x = dt end, 0)";
}

// The configuration with one change (what stands in it, and what takes
// its place).
std::string configurationWith(const std::string& what, const std::string& with) {
    std::string text = configuration("7301", "script_file", "");
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

std::string bigEndian(uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string littleEndian(uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i));
    return out;
}

// A PNG of one row of width grey pixels, its data stored uncompressed.
std::string pngRow(uint32_t width) {
    const auto crc = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    const auto chunk = [&crc](const std::string& type, const std::string& data) {
        return bigEndian(uint32_t(data.size())) + type + data + bigEndian(crc(type + data));
    };
    const std::string row = std::string(1, '\0') + std::string(width, '\x80');  // filter 0, then the pixels
    uint32_t a = 1, b = 0;
    for (unsigned char c : row) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const uint16_t n = uint16_t(row.size());
    const std::string zlib = std::string("\x78\x01\x01", 3) + char(n & 0xFF) + char(n >> 8) + char(~n & 0xFF) +
                             char((~n >> 8) & 0xFF) + row + bigEndian((b << 16) | a);
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", bigEndian(width) + bigEndian(1) + std::string("\x08\x00\x00\x00\x00", 5)) +
           chunk("IDAT", zlib) + chunk("IEND", "");
}

// A WAV of one channel of 24-bit PCM, 4 frames.
std::string wav24() {
    const std::string fmt = "fmt " + littleEndian(16, 4) + littleEndian(1, 2) + littleEndian(1, 2) +
                            littleEndian(44100, 4) + littleEndian(44100 * 3, 4) + littleEndian(3, 2) +
                            littleEndian(24, 2);
    const std::string data = "data" + littleEndian(12, 4) + std::string(12, '\0');
    return "RIFF" + littleEndian(uint32_t(4 + fmt.size() + data.size()), 4) + "WAVE" + fmt + data;
}

// The smallest scene file: a root CCNode.
const std::string kSceneFile("ibcc\x0c\x00\x02\x00\x06" "CCNode\x01\x02\x01\x01\x01\x01\x01\x01", 23);

// A particle file with a lifespan in words and colours written 0 to 255.
const std::string kSparks =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
    "<key>maxParticles</key><real>20</real><key>emitterType</key><real>0</real>\n"
    "<key>particleLifespan</key><string>two seconds</string>\n"
    "<key>startColorRed</key><real>255</real><key>startColorGreen</key><real>0.5</real>"
    "<key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>\n"
    "<key>textureFileName</key><string>sky.qjb</string>\n</dict></plist>\n";

const std::string kConfigurationFile = "software/wallpaper/wallpaper_item_7301_zh_CN.xml";
const std::string kSprite =
    kShow + "    local s = CCSprite:create(entry.config.image) sceneControllerLayer():addChild(s)\n";

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Packages, AuthorMistake,
    ::testing::Values(
        // Refusals raised inside a bound call name the calling line.
        MistakeCase{"ActionMadeItsOwnPart", "7301", "7301",
                    kShow + "    local r = CCRepeat:create(CCDelayTime:create(1), 2)\n    r:setInnerAction(r)", 3, 1,
                    kChosenFails + "7301/star.qjm:4: CCRepeat: the action given already runs this one; refused: "
                                   "exit code 1",
                    "", {}, ""},
        MistakeCase{"MillionParticles", "7301", "7301",
                    kShow + "    local p = CCParticleSnow:createWithTotalParticles(1000000)", 3, 1,
                    kChosenFails + "7301/star.qjm:3: CCParticleSystem", "", {}, ""},
        // Mistakes the package plays on with: said once, naming the
        // package and the line, and the run ends with its summary.
        MistakeCase{"OneActionOnTwoNodes", "7301", "7301", kTwoNodes, 30, 0, kSummary,
                    "package 7301, 7301/star.qjm:9: runAction: the action given already runs on another node",
                    {"Target not found"}, ""},
        MistakeCase{"LabelWiderThanTheGLDraws", "7301", "7301",
                    kShow + "    sceneControllerLayer():addChild(CCMenu:createWithItem("
                            "CCMenuItemFont:create(string.rep('x', 1000))))",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:3: the text \"xxxxxxxxxxxxxxxxxxxxxxxx...\" (1000 bytes) at 32 pt "
                    "is too large to draw: its picture of ",
                    {"bigger than the supported"}, ""},
        MistakeCase{"LabelWiderThanAPicture", "7301", "7301",
                    kShow + "    local item = CCMenuItemFont:create(string.rep('x', 5000))\n"
                            "    sceneControllerLayer():addChild(CCMenu:createWithItem(item))",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:3: the text \"xxxxxxxxxxxxxxxxxxxxxxxx...\" (5000 bytes) at 32 pt "
                    "is too large to draw: its image of ",
                    {}, ""},
        MistakeCase{"ConfigurationIdNotItsFiles", "7301", "99999", kShow, 3, 0, kSummary,
                    "package 7301: its configuration {packages}software/wallpaper/wallpaper_item_7301_zh_CN.xml "
                    "gives the id \"99999\", not 7301 as its file's name does",
                    {}, ""},
        // One error a frame for five seconds of the stepped clock (150
        // frames at 30 a second): written once, then counted, and the
        // count said when the package stops.
        MistakeCase{"ErrorEveryFrame", "7301", "7301",
                    kShow + "    sceneControllerLayer():setFPS(30)\n"
                            "    sceneControllerSchedule(function(dt) local gone = nil; gone.x = dt end, 0)",
                    150, 1, kChosenFails + "7301/star.qjm:4: attempt to index local 'gone' (a nil value): exit code 1",
                    "[LUA ERROR] the same error ", {}, "attempt to index local 'gone'"},
        // A refusal inside a coroutine is the coroutine's: its caller gets
        // the message and the refused call's line, and the set-up, which
        // returned normally, succeeds.
        MistakeCase{"RefusalsInsideCoroutines", "7301", "7301",
                    kRefuse +
                        "    local nc = CCNotificationCenter:sharedNotificationCenter()\n"
                        "    nc:registerScriptObserver(sceneControllerLayer(), function()\n"
                        "      print('observer', pcall(refuse))\n"
                        "    end, 'boom')\n"
                        "    print('wrap', pcall(coroutine.wrap(refuse)))\n"
                        "    print('inside', coroutine.resume(coroutine.create(function() return pcall(refuse) end)))\n"
                        "    print('posted', coroutine.resume(coroutine.create(function()\n"
                        "      nc:postNotification('boom') return 'on'\n"
                        "    end)))",
                    3, 0, kSummary, "[LUA-print] inside\ttrue\tfalse\t" + kRefused,
                    {"(no message)", "does not play as meant", "[LUA ERROR]"}, kRefused},
        // A warning made in a coroutine names the coroutine's line (10),
        // not the line that resumed it (11).
        MistakeCase{"WarningInsideACoroutine", "7301", "7301",
                    kTwoNodes.substr(0, kTwoNodes.rfind("    b:runAction")) +
                        "    coroutine.wrap(function()\n"
                        "      b:runAction(seq)\n"
                        "    end)()",
                    30, 0, kSummary,
                    "package 7301, 7301/star.qjm:10: runAction: the action given already runs on another node",
                    {"star.qjm:11"}, ""},
        // A traceback handler that refuses too is called once per error:
        // one line names both, then the repeats are counted.
        MistakeCase{"TracebackHandlerThatRefuses", "7301", "7301", failingFrames("function(msg) refuse() end"), 150, 1,
                    kChosenFails + "__G__TRACKBACK__ failed: " + kRefusedSaid,
                    "[LUA ERROR] __G__TRACKBACK__ failed: " + kRefused,
                    {"(no message)", "C stack overflow", "error in error handling"}, "it was handling"},
        // One that resumes a refusing coroutine gets its answer, and one that
        // raises it again fails once, not up to the C-call limit.
        MistakeCase{"TracebackHandlerThatResumesARefusal", "7301", "7301",
                    failingFrames("function(msg)\n"
                                  "      local ok, e = coroutine.resume(coroutine.create(refuse)) error(e, 0) end"),
                    150, 1, kChosenFails + "__G__TRACKBACK__ failed: " + kRefusedSaid,
                    "[LUA ERROR] __G__TRACKBACK__ failed: " + kRefused,
                    {"(no message)", "C stack overflow", "error in error handling"}, "it was handling"},
        // A preset given the package's own picture names no other file.
        MistakeCase{"ParticlePresetWithItsOwnPicture", "7301", "7301",
                    kShow + "    local p = CCParticleSnow:create()\n"
                            "    p:setTexture(CCTextureCache:sharedTextureCache():addImage(entry.config.image))\n"
                            "    sceneControllerLayer():addChild(p)",
                    3, 0, kSummary, "", {"__firePngData", "No file found"}, ""},
        // A plain run of an encrypted configuration: its summary and
        // nothing of the decryption's steps.
        MistakeCase{"PlainRunOfAnEncryptedPackage", "4525", "", "", 3, 0, kSummary, "", {"Decrypt["}, ""},
        // require finds the package's script under its disguised name, as
        // its other files lie, and a name it does not find is the start's
        // script error, without the search's steps.
        MistakeCase{"RequireOfADisguisedScript", "7301", "7301",
                    "    assert(require('util').answer == 42 and require('lib.shapes') == 'shapes')\n" + kShow, 3, 0,
                    kSummary, "", {"No file found", "module 'util' not found"}, "", "script_file", "",
                    {{"7301/util.qjm", "return {answer = 42}\n"}, {"7301/lib/shapes.qjm", "return 'shapes'\n"}}},
        MistakeCase{"RequireOfAScriptThatIsNotThere", "7301", "7301", "    require('utils')\n" + kShow, 3, 1,
                    "no file 'utils.qjm'", "[LUA ERROR] 7301/star.qjm:2: module 'utils' not found",
                    {"No file found", "talvo2d_lua_loader", "can not get file data"}, "module 'utils' not found"},
        // A wrong argument to a scene controller function names the
        // author's line and what the call expects, not the controller's.
        MistakeCase{"ScheduleGivenAName", "7301", "7301", kShow + "    sceneControllerSchedule(\"tick\", 1)", 3, 1,
                    kChosenFails + "7301/star.qjm:3: sceneControllerSchedule: the first argument is a function to "
                                   "call; got a string: exit code 1",
                    "", {"scenecontroller.qjm"}, ""},
        MistakeCase{"ScheduleGivenTheIntervalFirst", "7301", "7301",
                    kShow + "    sceneControllerSchedule(1, function(dt) end)", 3, 1,
                    kChosenFails + "7301/star.qjm:3: sceneControllerSchedule: the first argument is a function to "
                                   "call; got a number: exit code 1",
                    "", {"scenecontroller.qjm"}, ""},
        MistakeCase{"TouchHandlerGivenATable", "7301", "7301", kShow + "    sceneControllerOnTouch({})", 3, 1,
                    kChosenFails + "7301/star.qjm:3: sceneControllerOnTouch: the argument is a function to call "
                                   "with (event, x, y); got a table: exit code 1",
                    "", {"scenecontroller.qjm"}, ""},
        // A frame rate of none is refused at the line that asked for it.
        MistakeCase{"NoFramesASecond", "7301", "7301", kShow + "    sceneControllerLayer():setFPS(0)", 3, 1,
                    kChosenFails + "7301/star.qjm:3: setFPS(0): a node asks for a number of frames a second above "
                                   "0; refused: exit code 1",
                    "", {}, ""},
        MistakeCase{"NegativeFramesASecond", "7301", "7301", kShow + "    sceneControllerLayer():setFPS(-5)", 3, 1,
                    kChosenFails + "7301/star.qjm:3: setFPS(-5): a node asks for a number of frames a second above "
                                   "0; refused: exit code 1",
                    "", {}, ""},
        // An error of several lines: the last line holds its whole cause.
        // Its argument counted as the binding counts it, said in words.
        MistakeCase{"BoundCallGivenAWrongType", "7301", "7301", kShow + "    sceneControllerLayer():addChild(42)",
                    3, 1,
                    kChosenFails + "7301/star.qjm:3: error in function 'addChild': argument #2 is a number, where a "
                                   "CCNode is expected (counting the object or class before a ':' as argument #1): "
                                   "exit code 1",
                    "", {}, ""},
        MistakeCase{"RequireOfAFileNotThere", "7301", "7301", kShow + "    require(\"util\")", 3, 1,
                    kChosenFails + "7301/star.qjm:3: module 'util' not found: no field package.preload['util']",
                    "", {}, ""},
        // A value raised that is no text is named with the line that
        // raised it.
        MistakeCase{"ErrorRaisedWithATable", "7301", "7301", kShow + "    error({code = 42})", 3, 1,
                    kChosenFails + "7301/star.qjm:3: the error raised is a table value, not a message",
                    "", {"(no message)"}, ""},
        // Silent no more: a misspelt script key, and a script that
        // returns no set-up function.
        MistakeCase{"ScriptKeyMisspelt", "7301", "7301", kShow, 3, 0, kSummary,
                    "package 7301: its configuration {packages}software/wallpaper/wallpaper_item_7301_zh_CN.xml "
                    "names the file 7301/star.lua.lua under \"scirpt_file\", which is none of script_file, image "
                    "and thumbnail: the file is not used",
                    {}, "", "scirpt_file"},
        MistakeCase{"ScriptReturnsNoSetUp", "7301", "7301", kShow, 3, 1,
                    kChosenFails + "7301/star.qjm: the script returns nil, not the function that sets its resource "
                                   "up: it ends with return function(entry, header) ... end: exit code 1",
                    "", {}, "", "script_file", "function main(entry, header)\n" + kShow + "end\n"},
        // A text over the layout's limit: a warning with the package and
        // the line, as a text too large to draw has.
        MistakeCase{"MegabyteLabel", "7301", "7301",
                    kShow + "    sceneControllerLayer():addChild(CCMenu:createWithItem("
                            "CCMenuItemFont:create(string.rep('x', 1048576))))",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:3: the text \"xxxxxxxxxxxxxxxxxxxxxxxx...\" (1048576 bytes) at 32 "
                    "pt is too large to lay out: 1048576 characters, over the limit of 65536; it is not drawn",
                    {"talvo2d: talvo2d:"}, ""},
        // A picture asked for by a name in the wrong case is named, with
        // the package and the line, as a missing bare name is.
        MistakeCase{"PictureNameInTheWrongCase", "7301", "7301",
                    kShow + "    local sky = CCSprite:create(sceneControllerPackageFile(entry, \"SKY.qjb\"))", 3, 0,
                    kSummary,
                    "package 7301, 7301/star.qjm:3: talvo2d: fullPathForFilename: No file found at "
                    "{packages}7301/SKY.qjb. Possible missing file.",
                    {}, ""},
        // Numbers of the configuration given as words: said once, with the
        // configuration's line, and what they are read as.
        MistakeCase{"ScaleGivenInWords", "7301", "7301", kShow, 3, 0, kSummary,
                    "package 7301: its configuration {packages}software/wallpaper/wallpaper_item_7301_zh_CN.xml, line "
                    "3 gives iscale the value \"big\", which is not a number: it is read as 0",
                    {}, "", "script_file", "", {}, "<property name=\"iscale\" value=\"big\"/>\n"},
        MistakeCase{"LayerGivenInWords", "7301", "7301", kShow, 3, 0, kSummary,
                    "package 7301: its configuration {packages}software/wallpaper/wallpaper_item_7301_zh_CN.xml, line "
                    "4 gives layer the value \"top\", which is not a number: it is read as 0",
                    {}, "", "script_file", "", {},
                    "<property name=\"posx\" value=\"12\"/>\n<property name=\"layer\" value=\"top\"/>\n"},
        // A package that takes its layer off the scene draws black frames:
        // said at the line that did, in its set-up and in a frame.
        MistakeCase{"SetUpRemovesItsLayer", "7301", "7301",
                    "    sceneControllerLayer():removeFromParentAndCleanup(true)", 3, 1,
                    kChosenFails + "7301/star.qjm:2: sceneControllerLayer() was taken off its scene: nothing the "
                                   "package draws into it is shown",
                    "", {}, ""},
        MistakeCase{"FrameRemovesItsLayer", "7301", "7301",
                    kShow + "    local layer, n = sceneControllerLayer(), 0\n"
                            "    sceneControllerSchedule(function(dt)\n"
                            "      n = n + 1 if n == 3 then layer:removeFromParentAndCleanup(true) end\n"
                            "    end, 0)",
                    30, 1,
                    kChosenFails + "7301/star.qjm:5: sceneControllerLayer() was taken off its scene: nothing the "
                                   "package draws into it is shown",
                    "", {}, ""},
        // An error raised with no message fails the set-up, at its line.
        MistakeCase{"ErrorOfNil", "7301", "7301", kShow + "    error(nil)", 3, 1,
                    kChosenFails + "7301/star.qjm:3: an error was raised with no message (error() or error(nil))",
                    "", {}, ""},
        MistakeCase{"ErrorOfNothing", "7301", "7301", kShow + "    error()", 3, 1,
                    kChosenFails + "7301/star.qjm:3: an error was raised with no message (error() or error(nil))",
                    "", {}, ""},
        // Errors whose own text names no place get the line that raised
        // them.
        MistakeCase{"YieldOutsideACoroutine", "7301", "7301", kShow + "    coroutine.yield()", 3, 1,
                    kChosenFails + "7301/star.qjm:3: coroutine.yield outside a coroutine: ", "", {}, ""},
        MistakeCase{"LuaMemoryCap", "7301", "7301",
                    kShow + "    local t, s = {}, string.rep('x', 1000000) for i = 1, 1000 do t[i] = s .. i end", 3, 1,
                    kChosenFails + "7301/star.qjm:3: not enough memory: the package's Lua data reached its limit of "
                                   "67108864 bytes (lua.memory_limit): exit code 1",
                    "", {}, ""},
        MistakeCase{"ErrorAtLevelZero", "7301", "7301", kShow + "    error('the sky is missing', 0)", 3, 1,
                    kChosenFails + "7301/star.qjm:3: the sky is missing: exit code 1", "", {}, ""},
        // Errors at the right line whose words now say what is wrong.
        MistakeCase{"ArithmeticOnAPoint", "7301", "7301",
                    kShow + "    local p = sceneControllerLayer():getPosition() + 10", 3, 1,
                    kChosenFails + "7301/star.qjm:3: arithmetic or a comparison (+ - * / < <=) on an engine value, "
                                   "such as the point getPosition() answers, which has none",
                    "", {}, ""},
        MistakeCase{"RunActionThatFinished", "7301", "7301",
                    kShow + "    local move = CCMoveBy:create(0.1, ccp(10, 0))\n"
                            "    sceneControllerLayer():runAction(move)\n"
                            "    sceneControllerSchedule(function(dt) sceneControllerLayer():runAction(move) end, 1)",
                    30, 1,
                    kChosenFails + "7301/star.qjm:5: runAction: the action given is nil, or one that finished and "
                                   "was freed",
                    "", {}, ""},
        MistakeCase{"MoveGivenNoPoint", "7301", "7301", kShow + "    CCMoveBy:create(2, nil)", 3, 1,
                    kChosenFails + "7301/star.qjm:3: error in function 'create': argument #3 is nil, where a value is "
                                   "needed (counting the object or class before a ':' as argument #1): exit code 1",
                    "", {}, ""},
        MistakeCase{"ExitOfTheProcess", "7301", "7301", kShow + "    os.exit(1)", 3, 1,
                    kChosenFails + "7301/star.qjm:3: os.exit is left out of a package's sandbox (a wallpaper cannot "
                                   "end the process it plays in): attempt to call field 'exit' (a nil value)",
                    "", {}, ""},
        // A negative duration (a delay computed as target - now) plays as
        // one of no time, said once at its line: the rest of the sequence
        // runs.
        MistakeCase{"NegativeDelay", "7301", "7301",
                    kShow + "    local s = CCSprite:create(entry.config.image) sceneControllerLayer():addChild(s)\n"
                            "    s:runAction(CCSequence:createWithTwoActions(CCDelayTime:create(-1),\n"
                            "      CCCallFunc:create(function() print('the rest runs') end)))",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:4: an action's duration is below 0: it is taken as 0, an action of "
                    "no time",
                    {}, "", "script_file", "", {}, "", {"[LUA-print] the rest runs"}},
        // A set-up that replaces the scene its start made: the line that
        // asked for the new scene, with the words a replaced scene gets.
        MistakeCase{"SetUpReplacesTheScene", "7301", "7301",
                    kShow + "    CCDirector:sharedDirector():replaceScene(CCTransitionFade:create(0.5, CCScene:create()))",
                    3, 1,
                    kChosenFails + "7301/star.qjm:3: sceneControllerLayer() was taken off its scene: nothing the "
                                   "package draws into it is shown",
                    "", {"runWithScene"}, ""},
        // A file a script asks for that is missing: the last line names it,
        // at the line that asked, before the error on what it did not get.
        MistakeCase{"PictureMissing", "7301", "7301",
                    kShow + "    local s = CCSprite:create('nothere.png')\n    s:setPosition(ccp(10, 10))", 3, 1,
                    kChosenFails + "7301/star.qjm:3: the file nothere.png is missing (it is in none of the "
                                   "package's folders): exit code 1",
                    "7301/star.qjm:4: attempt to index local 's' (a nil value): exit code 1", {}, ""},
        MistakeCase{"SpriteFrameOfAMissingPicture", "7301", "7301",
                    kShow + "    local f = CCSpriteFrame:create('nothere.png', CCRectMake(0, 0, 10, 10))\n"
                            "    sceneControllerLayer():addChild(CCSprite:createWithSpriteFrame(f))",
                    3, 1,
                    kChosenFails + "7301/star.qjm:3: its picture nothere.png is missing (a sprite frame is made "
                                   "from it, and draws nothing): exit code 1",
                    "", {}, ""},
        MistakeCase{"ParticlePictureMissing", "7301", "7301",
                    kShow + "    local p = CCParticleSnow:create()\n"
                            "    p:setTexture(CCTextureCache:sharedTextureCache():addImage("
                            "sceneControllerPackageFile(entry, 'nothere.png')))",
                    3, 1, kChosenFails + "7301/star.qjm:4: the file {packages}7301/nothere.png is missing: exit code 1",
                    "", {}, ""},
        MistakeCase{"ParticleFileMissing", "7301", "7301",
                    kShow + "    local p = CCParticleSystemQuad:create(sceneControllerPackageFile(entry, 'nothere.plist'))",
                    3, 1,
                    kChosenFails + "7301/star.qjm:3: the file {packages}7301/nothere.plist is missing: exit code 1",
                    "", {}, ""},
        MistakeCase{"OpenOutsideTheDataFolder", "7301", "7301",
                    kShow + "    local f = io.open('/tmp/notes.txt', 'w')\n    f:write('x')", 3, 1,
                    kChosenFails + "7301/star.qjm:3: io.open was refused /tmp/notes.txt: a package writes only into "
                                   "its data folder, ",
                    "[LUA SANDBOX] refused open of \"/tmp/notes.txt\" (package 7301, 7301/star.qjm:3): a package "
                    "writes only into its data folder, ",
                    {}, ""},
        MistakeCase{"SheetThatIsNoPropertyList", "7301", "7301",
                    kShow + "    CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile("
                            "sceneControllerPackageFile(entry, 'kite.plist'))\n"
                            "    sceneControllerLayer():addChild(CCSprite:createWithSpriteFrameName('kite.png'))",
                    3, 1,
                    kChosenFails + "7301/star.qjm:3: the sprite sheet {packages}7301/kite.plist is not a property "
                                   "list: its frames are not added: exit code 1",
                    "package 7301, 7301/star.qjm:4: Invalid spriteFrameName: kite.png", {}, "", "script_file", "",
                    {{"7301/kite.plist", "not a property list\n"}}},
        MistakeCase{"EndOfTheDirector", "7301", "7301", kShow + "    CCDirector:sharedDirector():endToLua()", 3, 1,
                    kChosenFails + "7301/star.qjm:3: the package ended the director (CCDirector:endToLua(), or "
                                   "popScene() of its last scene)",
                    "", {}, ""},
        // Mistakes the package plays on with, as it did: one warning each,
        // at its line.
        MistakeCase{"ScheduleEveryMinusOneSecond", "7301", "7301",
                    kShow + "    sceneControllerSchedule(function(dt) end, -1)", 3, 0, kSummary,
                    "package 7301, 7301/star.qjm:3: sceneControllerSchedule(fn, -1): seconds between calls below 0 "
                    "are taken as 0: fn is called every frame",
                    {}, ""},
        MistakeCase{"ScheduleGivenNoSeconds", "7301", "7301",
                    kShow + "    sceneControllerSchedule(function(dt) end)", 3, 0, kSummary,
                    "package 7301, 7301/star.qjm:3: sceneControllerSchedule(fn) is given no seconds between calls: "
                    "fn is called every frame",
                    {}, ""},
        MistakeCase{"FramesASecondGivenAsAPeriod", "7301", "7301", kShow + "    sceneControllerLayer():setFPS(1/30)",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:3: setFPS(0.0333333) asks for a frame every 30 s: setFPS takes "
                    "frames a second (setFPS(30) for",
                    {}, ""},
        MistakeCase{"PositionNotANumber", "7301", "7301",
                    kShow + "    local s = CCSprite:create(entry.config.image) sceneControllerLayer():addChild(s)\n"
                            "    s:setPosition(ccp(0/0, 100))",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:4: setPosition(nan, 100): a position that is not a number", {}, ""},
        MistakeCase{"RectLargerThanItsPicture", "7301", "7301",
                    kShow + "    sceneControllerLayer():addChild(CCSprite:create(entry.config.image, "
                            "CCRectMake(0, 0, 1000, 1000)))",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:3: the rect (0, 0, 1000 x 1000) reaches past its picture of 48 x "
                    "48 points",
                    {}, ""},
        // Words that say what is wrong.
        MistakeCase{"RemovedNodeUsedLater", "7301", "7301",
                    kShow + "    local s = CCSprite:create(entry.config.image) sceneControllerLayer():addChild(s)\n"
                            "    s:removeFromParentAndCleanup(true)\n"
                            "    sceneControllerSchedule(function(dt) s:setPosition(ccp(1, 1)) end, 0)",
                    3, 1,
                    kChosenFails + "7301/star.qjm:5: s:setPosition: s names an engine object that was freed: this "
                                   "node was removed from its parent",
                    "", {}, ""},
        MistakeCase{"SpriteOfNil", "7301", "7301", kShow + "    local s = CCSprite:create(entry.config.nothing)", 3, 1,
                    kChosenFails + "7301/star.qjm:3: CCSprite was given nil where the file name of a picture is "
                                   "expected",
                    "", {}, ""},
        MistakeCase{"LabelTextOfNil", "7301", "7301",
                    kShow + "    local item = CCMenuItemFont:create('x')\n    item:setString(entry.config.nothing)", 3,
                    1, kChosenFails + "7301/star.qjm:4: a label was given nil where a text is expected", "", {}, ""},
        MistakeCase{"RequireOfAFileThatReturnsNothing", "7301", "7301",
                    kShow + "    local helper = require('helper')\n    helper.draw()", 3, 1,
                    kChosenFails + "7301/star.qjm:4: 7301/helper.qjm returns nothing, so require('helper') answered "
                                   "true",
                    "", {}, "", "script_file", "", {{"7301/helper.qjm", "function draw() end\n"}}},
        MistakeCase{"RepeatCountMinusOne", "7301", "7301",
                    kShow + "    local r = CCRepeat:create(CCDelayTime:create(1), -1)", 3, 1,
                    kChosenFails + "7301/star.qjm:3: CCRepeat: a repeat count of -1 is below 1 (CCRepeatForever "
                                   "repeats without end)",
                    "", {}, ""},
        MistakeCase{"NameOfALaterLua", "7301", "7301", kShow + "    local a, b = table.unpack({1, 2})", 3, 1,
                    kChosenFails + "7301/star.qjm:3: table.unpack is a name of Lua 5.2 and later, not of this Lua "
                                   "5.1, where the global unpack(t) does it",
                    "", {}, ""},
        MistakeCase{"ClassTheBindingsLack", "7301", "7301",
                    kShow + "    local label = CCLabelTTF:create('hi', 'Arial', 20)", 3, 1,
                    kChosenFails + "7301/star.qjm:3: CCLabelTTF is not a class of the engine's Lua package (a "
                                   "package shows text with CCMenuItemFont",
                    "", {}, ""},
        // A value out of its range is taken as the nearest that is, and
        // said at its line with what was taken.
        MistakeCase{"ColourPartsPastTheirRange", "7301", "7301",
                    kSprite + "    s:setColor(ccc3(300, 128, -20))\n"
                              "    local c = s:getColor() print('taken', c.r, c.g, c.b)",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:4: ccc3(300, 128, -20): a colour's parts run from 0 to 255; "
                    "ccc3(255, 128, 0) is taken",
                    {}, "", "script_file", "", {}, "", {"[LUA-print] taken\t255\t128\t0"}},
        MistakeCase{"VolumesPastTheirRange", "7301", "7301",
                    kShow + "    SimpleAudioEngine:sharedEngine():setEffectsVolume(80)\n"
                            "    SimpleAudioEngine:sharedEngine():setBackgroundMusicVolume(-0.5)",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:3: setEffectsVolume(80): a volume runs from 0 (silent) to 1 "
                    "(full); 1 is taken",
                    {}, "", "script_file", "", {}, "",
                    {"package 7301, 7301/star.qjm:4: setBackgroundMusicVolume(-0.5): a volume runs from 0 (silent) "
                     "to 1 (full); 0 is taken"}},
        MistakeCase{"ParticleFileOfWordsAndBytes", "7301", "7301",
                    kShow + "    sceneControllerLayer():addChild(CCParticleSystemQuad:create("
                            "sceneControllerPackageFile(entry, 'sparks.plist')))",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:3: the particle file {packages}7301/sparks.plist gives "
                    "particleLifespan the value \"two seconds\", where a number is expected: it is read as 0",
                    {}, "", "script_file", "", {{"7301/sparks.plist", kSparks}}, "",
                    {"package 7301, 7301/star.qjm:3: the particle file {packages}7301/sparks.plist gives "
                     "startColorRed the value \"255\", where a colour's part runs from 0 to 1: it is read as 1"}},
        MistakeCase{"SlideGivenAsAWord", "7301", "7301", "    print('slide', header.slideScreen)\n" + kShow, 3, 0,
                    kSummary,
                    "package 7301: its configuration {packages}software/wallpaper/wallpaper_item_7301_zh_CN.xml, line "
                    "2 gives slide the value \"yes\", where 1 or 0 is meant: it is read as 1",
                    {}, "", "script_file", "",
                    {{kConfigurationFile,
                      configurationWith("<property name=\"resourceList\">",
                                        "<property name=\"itemData\"><bean name=\"wallpaper_item\">\n<property "
                                        "name=\"slide\" value=\"yes\"/></bean></property><property "
                                        "name=\"resourceList\">")}},
                    "", {"[LUA-print] slide\ttrue"}},
        MistakeCase{"ImageKeyMisspelt", "7301", "7301", kShow, 3, 0, kSummary,
                    "package 7301: its configuration {packages}software/wallpaper/wallpaper_item_7301_zh_CN.xml "
                    "names the file 7301/sky.png.png under \"imgae\", which is none of script_file, image and "
                    "thumbnail: the file is not used; the resource then has no image, so its script "
                    "7301/star.lua.lua never runs",
                    {}, "", "script_file", "",
                    {{kConfigurationFile, configurationWith("<property name=\"image\">", "<property name=\"imgae\">")}}},
        // Refusals whose last line says the file, the line that asked for
        // it and why.
        MistakeCase{"PictureFileEmpty", "7301", "7301", kShow, 3, 1,
                    kChosenFails + "7301/star.qjm:2: its picture {packages}7301/sky.qjb is refused: the file is "
                                   "empty (0 bytes), not a picture: exit code 1",
                    "", {}, "", "script_file", "", {{"7301/sky.qjb", ""}}},
        MistakeCase{"PictureSidePastTheLimit", "7301", "7301",
                    kShow + "    local s = CCSprite:create(sceneControllerPackageFile(entry, 'strip.qjb'))\n"
                            "    s:setPosition(ccp(10, 10))",
                    3, 1,
                    kChosenFails + "7301/star.qjm:3: its picture {packages}7301/strip.qjb is refused: it is 20000 x "
                                   "1 pixels, and a picture's side may be at most 16384 pixels",
                    "", {}, "", "script_file", "", {{"7301/strip.qjb", pngRow(20000)}}},
        MistakeCase{"PictureThatIsAScript", "7301", "7301",
                    kShow + "    local s = CCSprite:create(sceneControllerPackageFile(entry, 'lamp.qjb'))", 3, 1,
                    kChosenFails + "7301/star.qjm:3: its picture {packages}7301/lamp.qjb is refused: unrecognised "
                                   "image data: exit code 1",
                    "", {}, "", "script_file", "", {{"7301/lamp.qjb", "return function(entry, header) end\n"}}},
        MistakeCase{"SoundOf24Bits", "7301", "7301",
                    kShow + "    SimpleAudioEngine:sharedEngine():playEffect(sceneControllerPackageFile(entry, "
                            "'tap.wav'))",
                    3, 1,
                    kChosenFails + "7301/star.qjm:3: its sound {packages}7301/tap.wav is refused: not a sound it can "
                                   "play (a 24-bit sound; it plays 8- or 16-bit little-endian PCM in one or two "
                                   "channels): exit code 1",
                    "", {}, "", "script_file", "", {{"7301/tap.wav", wav24()}}},
        MistakeCase{"ScriptFileThatIsAPicture", "7301", "7301", kShow, 3, 1,
                    kChosenFails + "its script 7301/star.qjm is a picture (PNG), not a script (its configuration "
                                   "names it under script_file): it is not run: exit code 1",
                    "", {"\x89"}, "", "script_file",
                    std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29)},
        MistakeCase{"AnimationFrameOfAMissingPicture", "7301", "7301",
                    kShow + "    local a = CCAnimation:create()\n    a:addSpriteFrameWithFileName('nothere.png')", 3, 1,
                    kChosenFails + "7301/star.qjm:4: its picture nothere.png is missing (an animation's frame is "
                                   "made from it: the frame is not added): exit code 1",
                    "", {}, ""},
        // Scene files lie under the disguised name the docs give them, and
        // one that is not a scene file is said as such.
        MistakeCase{"SceneFileUnderItsDisguisedName", "7301", "7301",
                    kShow + "    local proxy = CCBProxy:create()\n"
                            "    sceneControllerLayer():addChild(proxy:readCCBFromFile("
                            "sceneControllerPackageFile(entry, 'scene.qjo'), proxy:createCCBreader()))",
                    3, 0, kSummary, "", {"scene.qjo.ccbi"}, "", "script_file", "", {{"7301/scene.qjo", kSceneFile}}},
        MistakeCase{"SceneFileThatIsText", "7301", "7301",
                    kShow + "    local proxy = CCBProxy:create()\n"
                            "    sceneControllerLayer():addChild(proxy:readCCBFromFile("
                            "sceneControllerPackageFile(entry, 'scene.qjo'), proxy:createCCBreader()))",
                    3, 1,
                    kChosenFails + "7301/star.qjm:4: the scene file {packages}7301/scene.qjo is refused: it is not a "
                                   "scene file (one begins with the bytes ibcc); readCCBFromFile answers nil: exit "
                                   "code 1",
                    "", {}, "", "script_file", "", {{"7301/scene.qjo", "a scene, the author thought\n"}}},
        // Actions that do nothing as written, said at the line that made
        // them.
        MistakeCase{"SequenceOfAnEndlessAction", "7301", "7301",
                    kSprite + "    s:runAction(CCSequence:createWithTwoActions(CCRepeatForever:create("
                              "CCRotateBy:create(1, 360)),\n"
                              "      CCCallFunc:create(function() end)))",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:4: CCSequence: its action 1 is a CCRepeatForever, which never ends: "
                    "a sequence runs no such action (it is not run, and the actions after it run at once)",
                    {}, ""},
        MistakeCase{"AnimationWithoutFrames", "7301", "7301",
                    kSprite + "    s:runAction(CCRepeatForever:create(CCAnimate:create(CCAnimation:create())))", 3, 0,
                    kSummary,
                    "package 7301, 7301/star.qjm:4: CCAnimate: the animation has no frames (none was added to it): "
                    "it shows nothing, however long it runs",
                    {}, ""},
        // Where the meaning is plain from the mistake, the words say it.
        MistakeCase{"DotForAColon", "7301", "7301",
                    kShow + "    local layer, s = sceneControllerLayer(), CCSprite:create(entry.config.image)\n"
                            "    layer.addChild(s)",
                    3, 1,
                    kChosenFails + "7301/star.qjm:4: layer.addChild(...) calls the method without its object: a "
                                   "method is called with a colon, layer:addChild(...): ",
                    "", {}, ""},
        // A chosen package that is not installed: its configuration's path.
        MistakeCase{"ChosenNotInstalled", "7302", "", "", 3, 1,
                    "the package the device chose, 7302, is not installed "
                    "({packages}software/wallpaper/wallpaper_item_7302_zh_CN.xml is missing): exit code 1",
                    "", {}, ""},
        // A whole number the script gives past its range is taken as the
        // nearest, never wrapped (300 as 255, not 44), and a fraction where
        // a whole is asked as the whole below it: said once at the line, in
        // the value's words, with what was taken.
        MistakeCase{"OpacityPastItsRange", "7301", "7301",
                    kSprite + "    s:setOpacity(300) print('taken', s:getOpacity())", 3, 0, kSummary,
                    "package 7301, 7301/star.qjm:4: setOpacity(300): an opacity runs from 0 to 255; 255 is taken",
                    {}, "", "script_file", "", {}, "", {"[LUA-print] taken\t255"}},
        MistakeCase{"TintPastItsRange", "7301", "7301", kSprite + "    s:runAction(CCTintTo:create(1, 255, 300, 0))", 3,
                    0, kSummary,
                    "package 7301, 7301/star.qjm:4: CCTintTo:create(1, 255, 300, 0): a colour's part runs from 0 to "
                    "255; 255 is taken",
                    {}, ""},
        MistakeCase{"FadePastItsRange", "7301", "7301", kSprite + "    s:runAction(CCFadeTo:create(0.5, 300))", 3, 0,
                    kSummary,
                    "package 7301, 7301/star.qjm:4: CCFadeTo:create(0.5, 300): an opacity runs from 0 to 255; 255 is "
                    "taken",
                    {}, ""},
        MistakeCase{"FourPartColourPastItsRange", "7301", "7301",
                    kShow + "    local c = ccc4(300, 0, 0, 300) print('taken', c.r, c.g, c.b, c.a)", 3, 0, kSummary,
                    "package 7301, 7301/star.qjm:3: ccc4(300, 0, 0, 300): a colour's parts run from 0 to 255; "
                    "ccc4(255, 0, 0, 255) is taken",
                    {}, "", "script_file", "", {}, "", {"[LUA-print] taken\t255\t0\t0\t255"}},
        MistakeCase{"ColourPartSetPastItsRange", "7301", "7301",
                    kShow + "    local c = ccc3(0, 0, 0)\n    c.r = 300 print('taken', c.r)", 3, 0, kSummary,
                    "package 7301, 7301/star.qjm:4: r = 300: a colour's part runs from 0 to 255; 255 is taken", {},
                    "", "script_file", "", {}, "", {"[LUA-print] taken\t255"}},
        MistakeCase{"LayerColourWrittenZeroToOne", "7301", "7301",
                    kShow + "    sceneControllerLayer():addChild(CCLayerColor:create(ccc4(0, 0, 0, 0.5)))", 3, 0,
                    kSummary,
                    "package 7301, 7301/star.qjm:3: ccc4(0, 0, 0, 0.5): a colour's parts are whole numbers from 0 to "
                    "255; ccc4(0, 0, 0, 0) is taken",
                    {}, ""},
        MistakeCase{"ParticleColourWrittenInBytes", "7301", "7301",
                    kShow + "    local p = CCParticleSnow:create()\n"
                            "    p:setStartColor(ccc4f(255, 128, 0, 255))\n"
                            "    local c = p:getStartColor() print('taken', c.r, c.g, c.b, c.a)",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:4: ccc4f(255, 128, 0, 255): a colour's parts run from 0 to 1; "
                    "ccc4f(1, 1, 0, 1) is taken",
                    {}, "", "script_file", "", {}, "", {"[LUA-print] taken\t1\t1\t0\t1"}},
        MistakeCase{"FontSizeGivenAsAScale", "7301", "7301",
                    kShow + "    local item = CCMenuItemFont:create('hi')\n    item:setFontSizeObj(0.5)\n"
                            "    sceneControllerLayer():addChild(CCMenu:createWithItem(item))", 3, 0,
                    kSummary, "package 7301, 7301/star.qjm:4: setFontSizeObj(0.5): a size is a whole number; 0 is taken",
                    {}, ""},
        MistakeCase{"FontNameMisspelt", "7301", "7301",
                    kShow + "    local item = CCMenuItemFont:create('hi')\n    item:setFontNameObj('Marker Feltt')\n"
                            "    sceneControllerLayer():addChild(CCMenu:createWithItem(item))", 3,
                    0, kSummary,
                    "package 7301, 7301/star.qjm:4: the font \"Marker Feltt\" is not found: the text is drawn in the "
                    "system's font, DejaVu Sans",
                    {}, ""},
        // A touch handler on a layer whose touches stay off never runs:
        // said at the line that registered it, at the first frame; one
        // whose touches are turned on after it is not.
        MistakeCase{"TouchHandlerOnALayerWithTouchesOff", "7301", "7301",
                    kShow + "    local layer = CCLayer:create()\n"
                            "    layer:registerScriptTouchHandler(function(event, x, y) return true end)\n"
                            "    sceneControllerLayer():addChild(layer)",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:4: registerScriptTouchHandler: the layer's touches are off, so its "
                    "handler never runs: call setTouchEnabled(true) on the layer",
                    {}, ""},
        MistakeCase{"TouchHandlerOnALayerWithTouchesOn", "7301", "7301",
                    kShow + "    local layer = CCLayer:create()\n"
                            "    layer:registerScriptTouchHandler(function(event, x, y) return true end)\n"
                            "    sceneControllerLayer():addChild(layer)\n    layer:setTouchEnabled(true)",
                    3, 0, kSummary, "", {"registerScriptTouchHandler"}, ""},
        // A picture's bean that names its file under another word than
        // path: nothing reads it, and the resource's script never runs.
        MistakeCase{"PictureBeanWithoutPath", "7301", "7301", kShow, 3, 0, kSummary,
                    "package 7301: its configuration {packages}software/wallpaper/wallpaper_item_7301_zh_CN.xml, line "
                    "3 gives the bean under \"image\" the property \"file\", which nothing reads (the bean names its "
                    "file under path): it is not used; the resource then has no image, so its script "
                    "7301/star.lua.lua never runs",
                    {}, "", "script_file", "",
                    {{kConfigurationFile, configurationWith("<property name=\"path\" value=\"7301/sky.png.png\"/>",
                                                            "<property name=\"file\" value=\"7301/sky.png.png\"/>")}}},
        // An action that never ends wherever one must end: in a spawn, and
        // inside another action in a sequence.
        MistakeCase{"SpawnOfAnEndlessAction", "7301", "7301",
                    kSprite + "    s:runAction(CCSpawn:createWithTwoActions(CCRepeatForever:create("
                              "CCRotateBy:create(1, 360)),\n"
                              "      CCFadeIn:create(1)))",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:4: CCSpawn: its action 1 is a CCRepeatForever, which never ends: a "
                    "spawn runs no such action (it is not run); run it with runAction beside the spawn, or repeat a "
                    "count of times with CCRepeat",
                    {}, ""},
        MistakeCase{"SequenceOfAnEasedEndlessAction", "7301", "7301",
                    kSprite + "    local spin = CCRepeatForever:create(CCRotateBy:create(1, 360))\n"
                              "    local list = CCArray:create() list:addObject(CCDelayTime:create(0.1))\n"
                              "    list:addObject(CCEaseIn:create(spin, 2)) s:runAction(CCSequence:create(list))",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:6: CCSequence: its action 2 is an ease of a CCRepeatForever, which "
                    "never ends: a sequence runs no such action",
                    {}, ""},
        MistakeCase{"RepeatOfAnEndlessAction", "7301", "7301",
                    kSprite + "    s:runAction(CCRepeat:create(CCRepeatForever:create(CCRotateBy:create(1, 360)), 3))",
                    3, 0, kSummary,
                    "package 7301, 7301/star.qjm:4: CCRepeat: the action it repeats is a CCRepeatForever, which never "
                    "ends: a repeat runs no such action (it is not run); run it with runAction, or repeat an action "
                    "that ends",
                    {}, ""}),
    [](const ::testing::TestParamInfo<MistakeCase>& info) { return std::string(info.param.name); });

namespace {

// A file of the checkout's, as its bytes.
std::string checkoutFile(const std::string& underPackages) {
    return talvotest::readAll(std::string(TALVO_PACKAGES_DIR) + "/" + underPackages);
}

// The demo movie's first 600 of its 1256 bytes.
std::string movieCutShort() { return checkoutFile("4527/demo.qjf").substr(0, 600); }

const std::string kWordsRow = "7301/star.qjm:3: error in function '";

}  // namespace

// Refusals that say their cause as an author reads it, at the line that
// asked: what a call expects, what the file is, why the name missed.
INSTANTIATE_TEST_SUITE_P(
    Words, AuthorMistake,
    ::testing::Values(
        // A function asked for, and something else given: the words say a
        // function is expected; a call given in its place is named.
        MistakeCase{"MovieHandlerGivenAName", "7301", "7301",
                    kShow + "    ZUZAVNode:registerASCallLuaScriptHandler(\"name\")", 3, 1,
                    kChosenFails + kWordsRow + "registerASCallLuaScriptHandler': argument #2 is a string, where a "
                                               "function is expected (counting",
                    "", {"is not a function"}, ""},
        MistakeCase{"CallFuncGivenWhatItsFunctionAnswered", "7301", "7301",
                    kShow + "    local function done() end\n    local a = CCCallFunc:create(done())", 3, 1,
                    kChosenFails + "7301/star.qjm:4: CCCallFunc:create(done()) gives create what done() answered, "
                                   "nil, where a function is expected: write CCCallFunc:create(done) to give it the "
                                   "function done itself: ",
                    "", {"is not a function"}, ""},
        // A particle file that is there but no property list, or that lies
        // outside the package's folders: each said for what it is.
        MistakeCase{"ParticleFileWrittenAsJSON", "7301", "7301",
                    kShow + "    sceneControllerLayer():addChild(CCParticleSystemQuad:create("
                            "sceneControllerPackageFile(entry, 'sparks.plist')))",
                    3, 1,
                    kChosenFails + "7301/star.qjm:3: the particle file {packages}7301/sparks.plist is not a property "
                                   "list (it is written as JSON): a particle file is the XML property list",
                    "", {"file not found", "is missing"}, "", "script_file", "",
                    {{"7301/sparks.plist", "{\"maxParticles\": 20, \"particleLifespan\": 2}\n"}}},
        MistakeCase{"ParticleFileOutsideTheFolders", "7301", "7301",
                    kShow + "    sceneControllerLayer():addChild(CCParticleSystemQuad:create('/etc/passwd'))", 3, 1,
                    kChosenFails + "7301/star.qjm:3: the particle file /etc/passwd is outside the package's folders "
                                   "(a package reads only its own files",
                    "", {"file not found", "is missing"}, ""},
        // A touch handler written function(x, y) gets the event's name as
        // its x.
        MistakeCase{"TouchHandlerWithoutTheEvent", "7301", "7301",
                    kShow + "    sceneControllerOnTouch(function(x, y) local p = ccp(x, y) end)", 5, 1,
                    kChosenFails + "7301/star.qjm:3: error in function 'ccp': argument #1 is a string, where a number "
                                   "is expected (counting the object or class before a ':' as argument #1): a touch "
                                   "handler is called fn(event, x, y), the event (\"began\", \"moved\", \"ended\" or "
                                   "\"cancelled\") first; this one names 2 parameters, so its first is the event",
                    "", {}, "", "script_file", "", {}, "", {}, "2 touch-began 100 100\n"},
        // An array's length is its count.
        MistakeCase{"LengthOfAnArray", "7301", "7301",
                    kShow + "    local arr = CCArray:create()\n    for i = 1, #arr do end", 3, 1,
                    kChosenFails + "7301/star.qjm:4: #arr asks the length of an engine object, which has none: a "
                                   "CCArray counts its items with arr:count(): ",
                    "", {}, ""},
        // The package's own file, opened by its bare name: read, and
        // nothing said missing.
        MistakeCase{"OpenOfItsOwnFile", "7301", "7301",
                    kShow + "    local f = io.open('words.txt') print('read', f:read('*a')) f:close()", 3, 0,
                    kSummary, "", {"No file found", "is missing"}, "", "script_file", "",
                    {{"7301/words.txt", "sun and moon"}}, "", {"[LUA-print] read\tsun and moon"}},
        // A movie cut short: said so, with the package and the line that
        // asked, before the error on the nil it then had.
        MistakeCase{"MovieCutShort", "7301", "7301",
                    kShow + "    local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'demo.qjf'))\n"
                            "    sceneControllerLayer():addChild(node)",
                    3, 1,
                    kChosenFails + "7301/star.qjm:3: ZUZAVNode:create: the movie {packages}7301/demo.qjf is refused: "
                                   "it is cut short: the file holds 600 bytes, where its header declares 1256; "
                                   "ZUZAVNode:create answers nil: exit code 1",
                    "package 7301, 7301/star.qjm:3: ZUZAVNode:create: the movie {packages}7301/demo.qjf is refused: "
                    "it is cut short",
                    {"Cannot open input file"}, "", "script_file", "", {{"7301/demo.qjf", movieCutShort()}}},
        // A FLAC named .wav: read as PCM by its name, refused at its format
        // with why; playEffect answers the muted status, no sound's id.
        MistakeCase{"FlacNamedWav", "7301", "7301",
                    kShow + "    local id = SimpleAudioEngine:sharedEngine():playEffect("
                            "sceneControllerPackageFile(entry, 'tap.wav')) print('muted', id == 0xFEEDBAB)",
                    3, 1,
                    kChosenFails + "7301/star.qjm:3: its sound {packages}7301/tap.wav is refused: not a sound it can "
                                   "play (a FLAC sound, not PCM: a name that ends in .wav (or has no extension) is "
                                   "read as 8- or 16-bit PCM, and a sound under another name (tap.flac) by what it "
                                   "holds): exit code 1",
                    "[LUA-print] muted\ttrue", {"could not be read"}, "", "script_file", "",
                    {{"7301/tap.wav", checkoutFile("../tests/audio/data/tone1k.flac")}}},
        // A name whose disguise another word chose, and a name in its
        // stored form where the file lies under its disguised one.
        MistakeCase{"ScriptNameWhoseWordChoseTheDisguise", "7301", "7301", kShow, 3, 1,
                    kChosenFails + "its script {packages}7301/metadataqjj is missing (its configuration names "
                                   "7301/metadata.lua.lua): the word \"data\" in that name chose its disguise, not "
                                   "\"lua\" (the type words are looked for in the order swf png gif jpg bmp avi mp4 "
                                   "flv txt data send plist lua js ccbi zip pkm svi, the first found deciding)",
                    "", {}, "", "script_file", "",
                    {{kConfigurationFile, configurationWith("7301/star.lua.lua", "7301/metadata.lua.lua")},
                     {"7301/metadata.qjm", script(kShow)}}},
        MistakeCase{"PictureNamedInItsStoredForm", "7301", "7301",
                    kShow + "    local s = CCSprite:create(sceneControllerPackageFile(entry, 'sand.png.png'))\n"
                            "    sceneControllerLayer():addChild(s)",
                    3, 1,
                    kChosenFails + "7301/star.qjm:3: the file {packages}7301/sand.png.png is missing: a package's "
                                   "files lie under their disguised names: sand.qjb lies beside it",
                    "", {}, "", "script_file", "", {{"7301/sand.qjb", checkoutFile("4530/bubble.qjb")}}},
        // A set-up that waits for frames is stopped at the start's budget,
        // at its own line, wherever in the shared script's function the
        // budget ran out (the second spends most of its time there). The
        // host keeps a user's budgets: the tests' own would let the frame
        // watch end the process first.
        MistakeCase{"SetUpWaitingForFrames", "7301", "7301", kShow + "    while sceneControllerFrames() < 30 do end", 3,
                    1,
                    kChosenFails + "7301/star.qjm:3: a script call ran over its time budget of ", "",
                    {"scenecontroller.qjm:"}, "", "script_file", "", {}, "", {}, "", true},
        MistakeCase{"SetUpWaitingInTheSharedScript", "7301", "7301",
                    kShow + "    while sceneControllerPackageFile(entry, 'sky.qjb') and sceneControllerFrames() < 30 do "
                            "end",
                    3, 1, kChosenFails + "7301/star.qjm:3: a script call ran over its time budget of ", "",
                    {"scenecontroller.qjm:"}, "", "script_file", "", {}, "", {}, "", true}),
    [](const ::testing::TestParamInfo<MistakeCase>& info) { return std::string(info.param.name); });

namespace {

// Sends one request to the server and answers the HTTP status line.
std::string post(int port, const std::string& target, const std::string& body) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return "";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            char buf[4096];
            ssize_t n;
            while ((n = recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, size_t(n));
        }
    }
    close(fd);
    return reply.substr(0, reply.find("\r\n"));
}

const char* kSessionBody =
    "<body rid=\"1\" xmlns=\"http://jabber.org/protocol/httpbind\"><stream:stream "
    "xmlns:stream=\"http://etherx.jabber.org/streams\" id=\"s1\"/></body>";

}  // namespace

// A client whose client text is not the server's: the session is refused,
// and the server's log says so and why, without either text.
TEST(CatalogueServerRefusal, NamesTheClientTextInItsLog) {
    const std::string root = talvotest::freshFolder("plugin-catalogue-server-refusal");
    ASSERT_TRUE(talvotest::writeAll(root + "/empty/.keep", ""));
    catalogueserver::ServerOptions options;
    options.packagesFolder = root + "/empty";
    options.clientText = "server-text-0042";
    catalogueserver::CatalogueServer server(options);
    ASSERT_TRUE(server.start());
    struct Case {
        const char* query;
        const char* why;
    } cases[] = {
        {"?st=0123456789abcdef0123456789abcdef",
         "POST session refused (403): its daily token is not the one this server's client text makes: the client's "
         "catalogue.client_text is not the server's"},
        {"", "POST session refused (403): the request carries no daily token (st)"},
    };
    for (const Case& c : cases) {
        server.clearLog();
        EXPECT_NE(post(server.port(), std::string("/http-bind") + c.query, kSessionBody).find("403"),
                  std::string::npos);
        const std::vector<std::string> log = server.requestLog();
        std::string all;
        for (const std::string& line : log) all += line + "\n";
        EXPECT_NE(all.find(c.why), std::string::npos) << all;
        EXPECT_EQ(all.find("server-text-0042"), std::string::npos) << all;
    }
    server.stop();
}

// By default the server's client text is the application's: the settings
// it writes for a client carry the one the application's settings hold.
TEST(CatalogueServerRefusal, DefaultClientTextIsTheApplications) {
    const std::string root = talvotest::freshFolder("plugin-catalogue-server-client-text");
    ASSERT_TRUE(talvotest::writeAll(root + "/empty/.keep", ""));
    const hostrun::Run r = hostrun::run(talvotest::shellQuoted(TALVO_CATALOGUE_SERVER) + " --packages " +
                                            talvotest::shellQuoted(root + "/empty") + " --settings-out " +
                                            talvotest::shellQuoted(root + "/client.conf") + " --serve-seconds 0.01",
                                        root + "/log.txt");
    ASSERT_TRUE(r.exitedWith(0)) << r.log;
    const std::string app = talvotest::readAll(TALVO_APP_SETTINGS);
    const size_t at = app.find("catalogue.client_text = ");
    ASSERT_NE(at, std::string::npos);
    const std::string line = app.substr(at, app.find('\n', at) - at);
    EXPECT_NE(talvotest::readAll(root + "/client.conf").find(line), std::string::npos);
    // Never in its log.
    EXPECT_EQ(r.log.find(line.substr(std::string("catalogue.client_text = ").size())), std::string::npos) << r.log;
}
