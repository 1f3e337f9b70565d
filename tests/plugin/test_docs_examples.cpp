#include "EAGL/EAGLContext.h"
#include "HostRun.h"
#include "ScriptPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The examples of the authors' page (docs/making-a-wallpaper.md) are
// played as the page says to play them: each marked script is the
// script of package 4600, whose one dynamic resource's picture is a copy
// of 4530's bubble, made the device's choice and played by the
// home-screen host on the stepped clock. It plays with exit code 0 and
// no warning, each frame it writes differs from the one before (the
// example moves or changes), and the frames side by side are the page's
// picture of it. A change to the engine
// that changes what an example draws fails here; the page's picture is
// then made again with TALVO_UPDATE_GOLDEN=1.

namespace {

struct ExampleRow {
    const char* name;      // <!-- example: NAME --> above its block; docs/images/example-NAME.png
    int frames;            // --frames
    int every;             // --every: the frames written, side by side at half size, are the picture
    const char* printed;   // a line its script prints, or null
};

const ExampleRow kExampleRows[] = {
    // 30 frames a second: 0, 0.83, 1.67 and 2.5 s in; the first round
    // ends at 2 s.
    {"actions", 76, 25, "[LUA-print] actions: round 1"},
    // 30 frames a second: 0, 1, 2 and 3 s in.
    {"particles", 91, 30, nullptr},
    // 4 frames a second, as a node asks by default: 0, 1.25 and 2.5 s in
    // ("0 s", "1 s", "2 s"); the run ends at refresh 4 x 23 + 60, after
    // 2.5 s.
    {"label", 23, 5, nullptr},
};

void PrintTo(const ExampleRow& row, std::ostream* os) { *os << row.name; }

// The blocks of the page marked "<!-- example: NAME -->" on the line
// before a fenced block, by name.
std::map<std::string, std::string> markedExamples(const std::string& page) {
    std::map<std::string, std::string> examples;
    std::istringstream lines(page);
    std::string line, name, body;
    const std::string mark = "<!-- example: ";
    enum { Text, Fence, Body } state = Text;
    while (std::getline(lines, line)) {
        if (state == Text && line.rfind(mark, 0) == 0 && line.size() > mark.size() + 4) {
            name = line.substr(mark.size(), line.size() - mark.size() - 4);
            state = Fence;
        } else if (state == Fence) {
            state = line.rfind("```", 0) == 0 ? Body : Text;
            body.clear();
        } else if (state == Body && line == "```") {
            examples[name] = body;
            state = Text;
        } else if (state == Body) {
            body += line + "\n";
        }
    }
    return examples;
}

// The frames a run wrote into out, in order.
std::vector<std::string> framesIn(const std::string& out) {
    std::vector<std::string> frames;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(out, ec))
        if (entry.path().filename().string().rfind("frame-", 0) == 0) frames.push_back(entry.path().string());
    std::sort(frames.begin(), frames.end());
    return frames;
}

// The frames side by side, each at half its size (each pixel the mean of
// four) and a grey line between two: what the page shows of a run.
talvotest::Image strip(const std::vector<talvotest::Image>& frames) {
    talvotest::Image out;
    if (frames.empty()) return out;
    const int w = frames[0].width / 2, h = frames[0].height / 2;
    out.width = w * int(frames.size());
    out.height = h;
    out.pixels.assign(size_t(out.width) * size_t(h) * 4, 0);
    for (size_t f = 0; f < frames.size(); ++f) {
        const talvotest::Image& in = frames[f];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int dx, int dy) { return int(in.pixels[(size_t(2 * y + dy) * in.width + 2 * x + dx) * 4 + c]); };
                    out.pixels[(size_t(y) * out.width + f * w + x) * 4 + c] =
                        uint8_t((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
                }
        // A grey line between two frames.
        for (int y = 0; f > 0 && y < h; ++y)
            for (int c = 0; c < 3; ++c) out.pixels[(size_t(y) * out.width + f * w) * 4 + c] = 96;
    }
    return out;
}

// The lines of a plain run that are neither the run's summary nor what
// the script printed: warnings.
std::vector<std::string> warnings(const std::string& log) {
    const char* const expected[] = {
        "[LUA-print] ",
        "frame(s) presented",
        "springboard: no sound card or sound server here",
        "springboard: packages installed into ",
        "frame(s) written to ",
        // How the sanitizer build bounds the home screen's memory.
        "springboard: the heap's live bytes are held to ",
    };
    std::vector<std::string> found;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        // The leak checker's report of its suppressions ends a sanitizer
        // build's run.
        if (line == "Suppressions used:") break;
        bool known = line.empty() || line.find_first_not_of('-') == std::string::npos;
        for (const char* text : expected) known = known || line.find(text) != std::string::npos;
        if (!known) found.push_back(line);
    }
    return found;
}

class DocsExample : public ::testing::TestWithParam<ExampleRow> {};

}  // namespace

TEST(DocsExamples, ThePageMarksEachExampleOnce) {
    const std::map<std::string, std::string> examples =
        markedExamples(talvotest::readAll(std::string(TALVO_SOURCE_DIR) + "/docs/making-a-wallpaper.md"));
    std::vector<std::string> names;
    for (const auto& e : examples) names.push_back(e.first);
    std::vector<std::string> rows;
    for (const ExampleRow& row : kExampleRows) rows.push_back(row.name);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(names, rows);
}

#ifdef TALVO_SPRINGBOARD

namespace {

// Package 4600 laid out as the page says, with the page's example as its
// script, made the device's choice on a fresh device; more is another
// resource bean for its resource list. Answers the device root.
std::string examplePackage(const std::string& name, const std::string& more = "",
                           const std::vector<std::pair<std::string, std::string>>& files = {}) {
    const std::map<std::string, std::string> examples =
        markedExamples(talvotest::readAll(std::string(TALVO_SOURCE_DIR) + "/docs/making-a-wallpaper.md"));
    const auto example = examples.find(name);
    EXPECT_NE(example, examples.end()) << "no block marked <!-- example: " << name << " -->";
    if (example == examples.end()) return "";

    const std::string root = hostrun::freshRoot("plugin-docs-example-" + name + (more.empty() ? "" : "-more"));
    const std::string device = root + "/device";
    const std::string packages = device + "/Documents/Talvo/";
    EXPECT_TRUE(scriptpackage::write(packages, "4600", "", "4600/dot.png.png"));
    // The page's layout: the picture dot, the script example.
    const std::string xml = packages + "software/wallpaper/wallpaper_item_4600_zh_CN.xml";
    std::string config = talvotest::readAll(xml);
    const size_t script = config.find("4600/evil.lua.lua");
    EXPECT_NE(script, std::string::npos);
    if (script == std::string::npos) return "";
    config.replace(script, std::string("4600/evil.lua.lua").size(), "4600/example.lua.lua");
    config.insert(config.find("</list>"), more);
    EXPECT_TRUE(talvotest::writeAll(xml, config));
    EXPECT_EQ(std::remove((packages + "4600/evil.qjm").c_str()), 0);
    EXPECT_TRUE(talvotest::writeAll(packages + "4600/example.qjm", example->second));
    EXPECT_TRUE(talvotest::writeAll(packages + "4600/dot.qjb",
                                    talvotest::readAll(std::string(TALVO_PACKAGES_DIR) + "/4530/bubble.qjb")));
    for (const auto& file : files) EXPECT_TRUE(talvotest::writeAll(packages + file.first, file.second));
    hostrun::choosePackage(device, "4600");
    return device;
}

}  // namespace

TEST_P(DocsExample, PlaysAsThePageShowsIt) {
    const ExampleRow& row = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string device = examplePackage(row.name);
    ASSERT_FALSE(device.empty());
    const std::string root = device.substr(0, device.rfind('/'));

    const std::string out = root + "/frames";
    const hostrun::Run r = hostrun::run(talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                            talvotest::shellQuoted(device) + " --out " + talvotest::shellQuoted(out) +
                                            " --frames " + std::to_string(row.frames) + " --every " +
                                            std::to_string(row.every),
                                        root + "/log.txt");
    ASSERT_TRUE(r.exitedWith(0)) << r.log;
    EXPECT_EQ(warnings(r.log), std::vector<std::string>{}) << r.log;
    if (row.printed) {
        EXPECT_NE(r.log.find(row.printed), std::string::npos) << r.log;
    }

    std::vector<talvotest::Image> frames;
    for (const std::string& path : framesIn(out)) {
        frames.emplace_back();
        ASSERT_TRUE(talvotest::readPng(path, &frames.back())) << path;
        ASSERT_EQ(frames.back().width, frames[0].width);
        ASSERT_EQ(frames.back().height, frames[0].height);
    }
    ASSERT_GE(frames.size(), 3u) << r.log;
    // Each frame shows something the one before did not: the example
    // moves or changes.
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(talvotest::differingPixels(frames[i - 1], frames[i], talvotest::Tolerance{16, 0}), 100u)
            << "frames " << i - 1 << " and " << i << " of the run are alike";
    // Drawn by llvmpipe on the stepped clock: the frames are the page's
    // picture up to rounding between the build flavours.
    EXPECT_TRUE(talvotest::matchesGolden(strip(frames),
                                         std::string(TALVO_SOURCE_DIR) + "/docs/images/example-" + row.name + ".png",
                                         hostrun::frameTolerance()));
}

// The label example played on the real clock for 30 s (121 frames at the
// 4 a second it asks for, or fewer a second on a busy machine) keeps to
// the clock: each time it changes it shows the seconds of the clock its
// schedule reads within one. A second resource of the package, set up
// first, adds up the time each frame is given (the scheduler's clock, the
// frames' own) and says it with each text the label is given. A count of
// the schedule's calls falls behind it by up to a frame at each call.
TEST(DocsExamples, TheLabelKeepsToTheRealClock) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string checker =
        "return function(entry, header)\n"
        "    local clock = 0\n"
        "    local setString = CCMenuItemFont.setString\n"
        "    CCMenuItemFont.setString = function(item, text)\n"
        "        setString(item, text)\n"
        "        print(string.format('label check: %s at %.3f s of the clock', text, clock))\n"
        "    end\n"
        "    sceneControllerSchedule(function(dt) clock = clock + dt end, 0)\n"
        "end\n";
    const std::string more =
        "<bean name=\"wallpaper_resource\"><property name=\"type\" value=\"dynamic\"/>"
        "<property name=\"id\" value=\"2\"/><property name=\"layer\" value=\"0\"/>"
        "<property name=\"image\"><bean><property name=\"path\" value=\"4600/dot.png.png\"/></bean></property>"
        "<property name=\"script_file\"><bean><property name=\"path\" value=\"4600/check.lua.lua\"/></bean>"
        "</property></bean>";
    const std::string device = examplePackage("label", more, {{"4600/check.qjm", checker}});
    ASSERT_FALSE(device.empty());
    const std::string root = device.substr(0, device.rfind('/'));
    const hostrun::Run r = hostrun::run(talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                            talvotest::shellQuoted(device) + " --real-time --frames 121",
                                        root + "/log.txt");
    ASSERT_TRUE(r.exitedWith(0)) << r.log;
    std::istringstream lines(r.log);
    std::string line;
    int changes = 0;
    double lastClock = 0;
    while (std::getline(lines, line)) {
        int shown = 0;
        double clock = 0;
        const size_t at = line.find("[LUA-print] label check: ");
        if (at == std::string::npos ||
            std::sscanf(line.c_str() + at, "[LUA-print] label check: %d s at %lf s of the clock", &shown, &clock) != 2)
            continue;
        ++changes;
        lastClock = clock;
        EXPECT_LE(std::abs(clock - shown), 1.0) << line;
    }
    std::cout << "[figures] the label changed " << changes << " times, last at " << lastClock
              << " s of the clock\n";
    // The schedule fires every fifth frame or sooner (at most 4 frames a
    // second, each at least 0.2 s after the one before): 24 times in 120
    // frames at least, however slow the machine.
    EXPECT_GE(changes, 24) << r.log;
}

INSTANTIATE_TEST_SUITE_P(Rows, DocsExample, ::testing::ValuesIn(kExampleRows),
                         [](const ::testing::TestParamInfo<ExampleRow>& info) { return std::string(info.param.name); });

// The page's scene-file example reads the file under the name the page's
// table of disguised names gives it: played as package 4600's script with
// the smallest scene file (a root node) as 4600/scene.qjo beside it, it
// plays with exit code 0 and no warning.
TEST(DocsExamples, TheSceneFileExampleReadsItsDisguisedName) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string page = talvotest::readAll(std::string(TALVO_SOURCE_DIR) + "/docs/making-a-wallpaper.md");
    const size_t mark = page.find("<!-- scene file example -->\n```lua\n");
    ASSERT_NE(mark, std::string::npos) << "no block marked <!-- scene file example -->";
    const size_t from = page.find("```lua\n", mark) + 7;
    const size_t to = page.find("\n```\n", from);
    ASSERT_NE(to, std::string::npos);
    const std::string root = hostrun::freshRoot("plugin-docs-example-scene-file");
    const std::string device = root + "/device";
    const std::string packages = device + "/Documents/Talvo/";
    ASSERT_TRUE(scriptpackage::write(packages, "4600", "", "4600/dot.png.png"));
    ASSERT_TRUE(talvotest::writeAll(packages + "4600/evil.qjm", page.substr(from, to - from + 1)));
    ASSERT_TRUE(talvotest::writeAll(packages + "4600/dot.qjb",
                                    talvotest::readAll(std::string(TALVO_PACKAGES_DIR) + "/4530/bubble.qjb")));
    ASSERT_TRUE(talvotest::writeAll(
        packages + "4600/scene.qjo",
        std::string("ibcc\x0c\x00\x02\x00\x06" "CCNode\x01\x02\x01\x01\x01\x01\x01\x01", 23)));
    hostrun::choosePackage(device, "4600");
    const hostrun::Run r = hostrun::run(talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                            talvotest::shellQuoted(device) + " --frames 3",
                                        root + "/log.txt");
    EXPECT_TRUE(r.exitedWith(0)) << r.log;
    EXPECT_EQ(warnings(r.log), std::vector<std::string>{}) << r.log;
}

#endif
