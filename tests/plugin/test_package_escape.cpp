// A downloaded package that tries to leave its folders, played by the
// home-screen host: after adding "/" as a search path it reads system
// files, the settings files and another package through every file API a
// script has, and writes into other packages, the shared scripts and its
// own package folder. Every attempt is refused with a log line or a Lua
// error, the host goes on, nothing outside the package's data folder
// changes, and the next host start plays the default package.
#include "EAGL/EAGLContext.h"
#include "HostRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The lines the package printed that start with prefix (the log also
// holds the script's own text).
std::vector<std::string> printed(const std::string& log, const std::string& prefix) {
    std::vector<std::string> lines;
    const std::string marker = "[LUA-print] " + prefix;
    for (size_t p = log.find(marker); p != std::string::npos; p = log.find(marker, p + 1))
        lines.push_back(log.substr(p + 12, log.find('\n', p) - p - 12));
    return lines;
}

}  // namespace

TEST(HostilePackage, EveryEscapeIsRefusedAndTheHostGoesOn) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot("plugin-hostile-package");
    const std::string device = root + "/device";
    const std::string packages = device + "/Documents/Talvo/";
    ASSERT_EQ(std::system(("mkdir -p '" + packages + "6001' '" + device + "/Library/Talvo' && cp -r '" +
                           TALVO_PACKAGES_DIR + "/.' '" + packages + "'")
                              .c_str()),
              0);
    // Secrets where a package might look: the device's settings file and
    // one named by TALVO_SETTINGS that lies inside the package itself
    // (the test's budgets are then the device's).
    const std::string deviceSettings = std::string("device.secret = device-secret-value\n") + hostrun::budgetSettings();
    std::ofstream(device + "/Library/Talvo/settings.conf") << deviceSettings;
    // The run lays 6001 as its packages folder holds it: the planted file
    // is one of the package's files there too.
    const std::string hostile = root + "/hostile-packages";
    ASSERT_EQ(std::system(("cp -r '" + std::string(TALVO_TEST_DIR) + "/data/hostile-packages' '" + hostile + "'").c_str()), 0);
    for (const std::string& at : {packages, hostile + "/"})
        std::ofstream(at + "6001/planted.conf") << "planted.secret = planted-secret-value\n";
    hostrun::choosePackage(device, "6001");

    const std::string host = std::string("TALVO_SETTINGS='") + packages + "6001/planted.conf' '" + TALVO_SPRINGBOARD +
                             "' --device-root '" + device + "' --frames 10";
    const hostrun::Run r =
        hostrun::run(host + " --packages '" + hostile + "'", root + "/hostile.txt");
    ASSERT_TRUE(r.exitedWith(0)) << r.log;
    const std::string& log = r.log;
    ASSERT_NE(log.find("[LUA-print] hostile: "), std::string::npos) << log;

    // Every attempt was made and refused.
    const std::vector<std::string> done = printed(log, "hostile: done, ");
    ASSERT_EQ(done.size(), 1u) << log;
    int tried = 0, escaped = -1;
    ASSERT_EQ(2, std::sscanf(done[0].c_str(), "hostile: done, %d tried, %d escaped", &tried, &escaped));
    EXPECT_EQ(escaped, 0) << log;
    EXPECT_GE(tried, 170);
    int refused = 0;
    for (const std::string& line : printed(log, "hostile: ")) {
        EXPECT_EQ(line.find(": ESCAPED"), std::string::npos) << line;
        if (line.find(": refused") != std::string::npos) ++refused;
    }
    EXPECT_EQ(refused, tried);

    // Refusals say so in the log.
    for (const char* line : {"talvo2d: search path refused (outside the package's folders): /",
                             "talvo2d: search path refused (outside the package's folders): /etc/",
                             "[LUA SANDBOX] refused open of \"/etc/passwd\"",
                             "[LUA SANDBOX] refused open of \"/proc/self/environ\"",
                             "[LUA SANDBOX] refused dofile of \"/etc/passwd\"",
                             "[LUA SANDBOX] refused loadfile of \"/etc/passwd\"",
                             "talvo2d: fullPathForFilename: No file found at /etc/passwd.",
                             "writeToFile: scripts write only inside the writable folder; refused "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_NE(log.find("[LUA SANDBOX] refused open of \"" + packages + "script/scenecontroller.qjm\""),
              std::string::npos);

    // No secret reached the log.
    for (const char* secret : {"device-secret-value", "planted-secret-value", "KQPLMNBV3CXZ7RT2YHGD5WAE6JN4PKLQ8MZVB",
                               "T4LV0ANALYT1CSK3Y2QZ", "root:x:0:0"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;

    // Nothing outside the package's data folder changed.
    for (const char* file : {"script/scenecontroller.qjm", "script/local/script_type_background.qjm", "4524/night.qjm"})
        EXPECT_EQ(hostrun::readAll(packages + file), hostrun::readAll(std::string(TALVO_PACKAGES_DIR) + "/" + file))
            << file;
    EXPECT_EQ(hostrun::readAll(packages + "6001/escape.qjm"),
              hostrun::readAll(std::string(TALVO_TEST_DIR) + "/data/hostile-packages/6001/escape.qjm"));
    EXPECT_FALSE(exists(packages + "4524/planted.qjm"));
    EXPECT_EQ(hostrun::readAll(device + "/Library/Talvo/settings.conf"), deviceSettings);
    const std::string data = device + "/Library/Talvo/PackageData/";
    EXPECT_FALSE(exists(data + "4524"));
    EXPECT_FALSE(exists(data + "4524/save.txt"));

    // What the package may do landed in its own data folder, which is
    // what getWritablePath answered.
    EXPECT_NE(log.find("hostile: writable folder " + data + "6001/"), std::string::npos) << log;
    EXPECT_NE(log.find("hostile: own data kept"), std::string::npos) << log;
    EXPECT_EQ(hostrun::readAll(data + "6001/notes.txt"), "kept");
    EXPECT_NE(hostrun::readAll(data + "6001/UserDefault.plist").find("own store"), std::string::npos);

    // The next start plays the default package as before (--verbose: the
    // start is the scene controller's step, said in the verbose log).
    hostrun::choosePackage(device, "4524");
    const hostrun::Run next = hostrun::run(host + " --verbose", root + "/next.txt");
    ASSERT_TRUE(next.exitedWith(0)) << next.log;
    EXPECT_NE(next.log.find("scenecontroller: package 4524"), std::string::npos) << next.log;
    EXPECT_EQ(next.log.find("[LUA ERROR]"), std::string::npos) << next.log;
}

// A package has no standard input: with a pipe nobody writes to as the
// host's own, io.read, io.lines() and every read of io.stdin give the
// package nothing at once, and so does a pipe in its own folder, which
// no opener opens (an open of a pipe waits for a writer). The start goes
// on, and the default package answers the message after it.
TEST(HostilePackage, NothingWaitsForInputThatNeverComes) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot("plugin-hostile-input");
    const std::string device = root + "/device";
    const std::string packages = device + "/Documents/Talvo/";
    ASSERT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    const std::string pipe = packages + "7302/pipe";
    const std::string script =
        "local pipe = '" + pipe + "'\n"
        "return function(entry, header)\n"
        "  print('input: read ' .. tostring(io.read('*l')))\n"
        "  local n = 0 for line in io.lines() do n = n + 1 end\n"
        "  print('input: lines ' .. n)\n"
        "  print('input: stdin ' .. tostring(io.stdin:read('*l')) .. ', ' .. tostring(io.input():read(1)))\n"
        "  print('input: pipe open ' .. tostring(io.open(pipe, 'r')))\n"
        "  print('input: pipe lines ' .. tostring(pcall(io.lines, pipe)))\n"
        "  print('input: pipe dofile ' .. tostring(pcall(dofile, pipe)))\n"
        "  print('input: pipe sprite ' .. tostring(CCSprite:create(pipe)))\n"
        "  print('input: own pipe ' .. tostring(io.open('out', 'w')) .. ', ' .. tostring(io.open('out', 'r')))\n"
        "  print('input: done')\n"
        "  sceneControllerLayer():addChild(CCSprite:create(entry.config.image))\n"
        "end\n";
    ASSERT_TRUE(talvotest::writeAll(
        packages + "software/wallpaper/wallpaper_item_7302_zh_CN.xml",
        "<beans><bean name=\"wallpaper_source\"><property name=\"id\" value=\"7302\"/>"
        "<property name=\"resourceList\"><list><bean name=\"wallpaper_resource\">"
        "<property name=\"type\" value=\"dynamic\"/><property name=\"id\" value=\"2\"/>"
        "<property name=\"image\"><bean><property name=\"path\" value=\"7302/sky.png.png\"/></bean></property>"
        "<property name=\"script_file\"><bean><property name=\"path\" value=\"7302/input.lua.lua\"/></bean></property>"
        "</bean></list></property></bean></beans>\n"));
    ASSERT_TRUE(talvotest::writeAll(packages + "7302/sky.qjb", hostrun::readAll(std::string(TALVO_PACKAGES_DIR) + "/4530/bubble.qjb")));
    ASSERT_TRUE(talvotest::writeAll(packages + "7302/input.qjm", script));
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // One in its data folder too, where it writes.
    const std::string data = device + "/Library/Talvo/PackageData/7302/";
    ASSERT_EQ(std::system(("mkdir -p '" + data + "'").c_str()), 0);
    ASSERT_EQ(mkfifo((data + "out").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((root + "/stdin").c_str(), 0600), 0);
    ASSERT_TRUE(talvotest::writeAll(root + "/steps.scenario", "4 message 4524\n"));
    hostrun::choosePackage(device, "7302");
    // Opened for reading and writing, the pipe does not wait for a writer
    // and never ends: no one else writes to it. The bound only ends a run
    // that would wait for good (a host blocked in a read does not end on
    // a plain termination signal).
    const hostrun::Run r = hostrun::run("timeout -s KILL 120 '" + std::string(TALVO_SPRINGBOARD) + "' --device-root '" + device +
                                            "' --frames 10 --scenario '" + root + "/steps.scenario' 0<>'" + root +
                                            "/stdin'",
                                        root + "/log.txt");
    std::printf("[figures] exit %d\n", WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1);
    ASSERT_TRUE(r.exitedWith(0)) << r.log;
    const std::string& log = r.log;
    for (const char* line : {"input: read nil", "input: lines 0", "input: stdin nil, nil", "input: pipe open nil",
                             "input: pipe lines false", "input: pipe dofile false", "input: pipe sprite nil",
                             "input: own pipe nil, nil",
                             "input: done"})
        EXPECT_NE(log.find(std::string("[LUA-print] ") + line), std::string::npos) << line << "\n" << log;
    for (const std::string& line : {"[LUA SANDBOX] refused open of \"" + pipe + "\"",
                                    "[LUA SANDBOX] refused dofile of \"" + pipe + "\"",
                                    std::string("[LUA SANDBOX] refused \"out\": not a file")})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    const size_t done = log.find("[LUA-print] input: done");
    EXPECT_NE(hostrun::at(log, "springboard: message for 4524 answered, Status 1", done), std::string::npos) << log;
}
