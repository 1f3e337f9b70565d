// The checkout's and the build folder's paths found at run time, and the
// build's compile commands of test and bench programs free of them.
#include "CheckoutPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A path as written in build.ninja: "$ " for a space, "$:" for a colon.
std::string ninjaUnescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Every spelling of `path` a compile command may carry: as it is, and
// with its spaces escaped for the shell or for ninja.
std::vector<std::string> spellings(const std::string& path) {
    std::string shell, ninja;
    for (char c : path) {
        if (c == ' ') {
            shell += "\\ ";
            ninja += "$ ";
        } else {
            shell += c;
            ninja += c;
        }
    }
    return {path, shell, ninja};
}

bool names(const std::string& text, const std::string& path) {
    for (const std::string& spelling : spellings(path))
        if (text.find(spelling) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(CheckoutPaths, FoldersAreThisCheckoutAndBuild) {
    EXPECT_TRUE(exists(std::string(talvotest::sourceDir()) + "/tests/paths/CheckoutPaths.h"));
    EXPECT_TRUE(exists(std::string(talvotest::buildDir()) + "/CMakeCache.txt"));
    EXPECT_STREQ(talvotest::sourceDir(), TALVO_SOURCE_DIR);
    EXPECT_EQ(std::string(talvotest::sourceDir()) + "/tests/paths", TALVO_TEST_DIR);
    EXPECT_TRUE(exists(talvotest::joined(TALVO_TEST_DIR, "/test_checkout_paths.cpp")));
}

TEST(CheckoutPaths, RelativeNamesResolveBelowEachFolder) {
    struct Row {
        const char* got;
        std::string want;
    };
    const std::string source = talvotest::sourceDir();
    const std::string build = talvotest::buildDir();
    const Row rows[] = {
        {talvotest::inSource(""), source},
        {talvotest::inSource("packages"), source + "/packages"},
        {talvotest::inSource("tests/sdk/data/camera"), source + "/tests/sdk/data/camera"},
        {talvotest::inBuild(""), build},
        {talvotest::inBuild("hosts/springboard/springboard"), build + "/hosts/springboard/springboard"},
        {talvotest::joined(source, "/tests/"), source + "/tests/"},
        {talvotest::joined("dir", ""), "dir"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.want, row.got);
}

// Call sites keep the pointer as they kept a literal (search paths, read
// roots, case tables): it must stay valid however many paths follow.
TEST(CheckoutPaths, HandedOutPathsOutliveLaterOnes) {
    const char* first = talvotest::inSource("tests/paths/first");
    const char* again = talvotest::inSource("tests/paths/first");
    std::vector<std::string> others;
    for (int i = 0; i < 2000; ++i) others.push_back(talvotest::inBuild(("many/" + std::to_string(i)).c_str()));
    EXPECT_EQ(std::string(talvotest::sourceDir()) + "/tests/paths/first", first);
    EXPECT_EQ(first, again);
    EXPECT_EQ(std::string(talvotest::buildDir()) + "/many/1999", others.back());
}

// A clone at another path hits the compiler cache only if no compile
// command of a test, test-support or bench object names the checkout or
// the build folder where the cache cannot rewrite it, in a macro's value,
// and no generated unit (a test program's, a library's eight files) names
// the checkout in the files it includes.
TEST(CheckoutPaths, TestAndBenchCompileCommandsNameNoAbsoluteFolder) {
    const std::string ninja = readFile(std::string(talvotest::buildDir()) + "/build.ninja");
    ASSERT_FALSE(ninja.empty()) << "no build.ninja in " << talvotest::buildDir();
    const std::string source = talvotest::sourceDir();
    const std::string build = talvotest::buildDir();
    std::istringstream lines(ninja);
    std::string line, object, unit;
    int objects = 0, units = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("build ", 0) == 0) {
            object.clear();
            unit.clear();
            const size_t rule = line.find("_COMPILER__");
            if (rule == std::string::npos) continue;
            const size_t input = line.find(' ', rule) + 1;
            const std::string path = ninjaUnescaped(line.substr(input, line.find(" |", input) - input));
            static const std::regex generatedUnit(R"(_unit_[0-9]+\.cpp$)");
            if (std::regex_search(path, generatedUnit)) unit = path;
            const bool ours = line.rfind("build tests/", 0) == 0 || line.rfind("build bench/", 0) == 0;
            if (ours) {
                object = line.substr(6, line.find(": ") - 6);
                ++objects;
            }
            if (!unit.empty()) {
                ++units;
                const std::string text = readFile(unit);
                EXPECT_FALSE(text.empty()) << unit;
                EXPECT_FALSE(names(text, source)) << unit << " names the checkout:\n" << text;
            }
        } else if (!object.empty() && line.rfind("  DEFINES = ", 0) == 0) {
            EXPECT_FALSE(names(line, source) || names(line, build)) << object << " is compiled with\n" << line;
        }
    }
    // Every test program and library unit is read, not a stray few.
    EXPECT_GT(objects, 50);
    EXPECT_GT(units, 150);
}
