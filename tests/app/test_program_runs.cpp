// The application's program and the home-screen host as a person runs
// them: state files that are not files do not hold their start, a good
// browse, preview and set says only what a person needs, and the
// catalogue server's settings beside it are its owner's alone.
#include "CatalogueServer.h"
#include "ProgramRun.h"

#include "EAGL/EAGLContext.h"
#include "Foundation/NSValue.h"
#include "Foundation/SDKPropertyList.h"
#include "Foundation/SDKSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string shq(const std::string& s) { return talvotest::shellQuoted(s); }

// Settings that point the application at the server, or at nothing when
// none is given (the server stopped: the network cannot be reached).
std::string writeSettings(const std::string& path, catalogueserver::CatalogueServer& server,
                          const std::string& clientText) {
    sdk::Settings settings;
    settings.setStringForKey(server.discoveryHostPattern(), "catalogue.discovery_host");
    settings.setStringForKey("http://127.0.0.1:" + std::to_string(server.port()) + "/files", "catalogue.staging_url");
    settings.setStringForKey(clientText, "catalogue.client_text");
    // Bounds against a lost request or message only, far beyond a busy
    // machine; the packages' script budgets twenty times the usual (they
    // count CPU time, and this build's loads on a busy machine take a good
    // part of them).
    settings.setStringForKey("120", "catalogue.request_timeout");
    settings.setStringForKey("127.0.0.1:0", "accelerometer.simulation_address");
    settings.setStringForKey("10000", "lua.call_time_limit_ms");
    settings.setStringForKey("100000", "lua.setup_time_limit_ms");
    EXPECT_TRUE(settings.saveFile(path));
    return "env TALVO_SETTINGS=" + shq(path) + " ";
}

class ProgramRuns : public ::testing::Test {
protected:
    void SetUp() override {
        root = talvotest::freshFolder(std::string("app-program-runs-") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        device = root + "/device";
        catalogueserver::ServerOptions options;
        options.packagesFolder = std::string(TALVO_SOURCE_DIR) + "/packages";
        options.clientText = "0123456789abcdef";
        server.reset(new catalogueserver::CatalogueServer(options));
        ASSERT_TRUE(server->start());
        settings = writeSettings(root + "/catalogue.conf", *server, options.clientText);
    }
    void TearDown() override {
        if (server) server->stop();
    }
    std::string app(const std::string& scenario) const {
        return settings + shq(TALVO_APP) + " --device-root " + shq(device) + " --out " + shq(root) +
               " --scenario " + shq(scenario);
    }
    std::string state(const std::string& name) const { return device + "/Library/Talvo/state/" + name; }
    // A FIFO where the state file is: nothing ever writes into it, so an
    // open that waits for a writer waits for ever.
    void fifoAt(const std::string& path) {
        ASSERT_TRUE(talvotest::writeAll(path, ""));
        ASSERT_EQ(::unlink(path.c_str()), 0);
        ::chmod(fs::path(path).parent_path().c_str(), 0700);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    }
    // Runs a program that must end by itself; a start held by something
    // (a FIFO's open) is ended after a bound far beyond a busy machine.
    int runBounded(const std::string& command, const std::string& log) {
        talvotest::BackgroundRun run(command, log);
        const int status = run.waitForExit(300);
        if (status == -1) {
            run.killWith(SIGKILL);
            ADD_FAILURE() << "it did not end: " << run.output();
        }
        return status;
    }

    std::string root, device, settings;
    std::unique_ptr<catalogueserver::CatalogueServer> server;
};

// A FIFO (or anything but a file) in place of one of the application's
// state files is not waited on: it is said and taken as absent, and the
// application starts, previews (its marker replaces the FIFO) and ends as
// it would without it.
TEST_F(ProgramRuns, TheApplicationStartsOverAStateFileThatIsNoFile) {
    // Offline: the grid shows the packages on the device, the default
    // package first.
    server->stop();
    talvotest::writeAll(root + "/preview.txt", "wait-idle 300\nexpect-text \"On this device\"\ntap 53 140\nwait 1.0\n");
    for (const char* name : {"previewing-package", "preview-set-aside-package"}) {
        SCOPED_TRACE(name);
        const std::string path = state(name);
        fifoAt(path);
        const std::string log = root + "/" + name + ".log";
        const int status = runBounded(app(root + "/preview.txt"), log);
        const std::string said = talvotest::readAll(log);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << said;
        EXPECT_NE(said.find("PackageCrashGuard: " + path + " is not a regular file; taken as absent"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("PreViewController: previewing wallpaper 4524"), std::string::npos) << said;
        EXPECT_EQ(said.find("went down"), std::string::npos) << said;
        ::unlink(path.c_str());
    }
    EXPECT_FALSE(fs::exists(state("previewing-package")));
}

// The same for the home screen's: it plays the default package.
TEST_F(ProgramRuns, TheHomeScreenStartsOverAStateFileThatIsNoFile) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    for (const char* name : {"playing-package", "set-aside-package"}) {
        SCOPED_TRACE(name);
        const std::string path = state(name);
        fifoAt(path);
        const std::string log = root + "/" + name + ".log";
        // --verbose: the package's start is a step of the scene
        // controller, said in the verbose log.
        const int status = runBounded(
            settings + shq(TALVO_SPRINGBOARD) + " --device-root " + shq(device) + " --frames 3 --verbose", log);
        const std::string said = talvotest::readAll(log);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << said;
        EXPECT_NE(said.find("PackageCrashGuard: " + path + " is not a regular file; taken as absent"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("scenecontroller: package 4524"), std::string::npos) << said;
        ::unlink(path.c_str());
    }
}

// What the shader entries under folder take on the disk (their blocks, as
// the driver counts them against its cap), every depth; 0 when it is not
// there. The driver's index of entries beside them is a sparse file of a
// fixed size, never grown by what is cached, and not counted.
uint64_t shaderEntryBytes(const std::string& folder) {
    std::error_code ec;
    uint64_t bytes = 0;
    if (!fs::is_directory(folder, ec)) return 0;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st;
        if (!it->is_regular_file(ec) || it->path().filename() == "index") continue;
        if (::stat(it->path().c_str(), &st) == 0) bytes += uint64_t(st.st_blocks) * 512;
    }
    return bytes;
}

// The GL driver's compiled shaders go in the home screen's own folder
// under the device's caches, within talvo.shader_cache_limit (the small
// row's is under what 4524's first frames compile), and none in
// the user's cache folder (the row's own here: the driver takes
// XDG_CACHE_HOME, else the account's home, not HOME); at 0 there is no
// cache anywhere; a cache folder the user names in the environment wins.
TEST_F(ProgramRuns, TheDriversShaderCacheIsTheHostsOwnAndCapped) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const struct {
        const char* name;
        const char* limit;  // the setting, or null for its default
        bool userFolder;    // MESA_SHADER_CACHE_DIR set in the environment
        uint64_t cap;       // the host folder's bytes at most (0: none)
    } rows[] = {
        {"default", nullptr, false, uint64_t(8) << 20},
        {"small", "16384", false, 16384},
        {"off", "0", false, 0},
        {"the user's", nullptr, true, 0},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.name);
        const std::string dir = root + "/cache-" + std::to_string(i);
        const std::string home = dir + "/home", xdgCache = dir + "/xdg-cache", userCache = dir + "/user-cache", rowDevice = dir + "/device";
        fs::create_directories(home);
        sdk::Settings rowSettings;
        if (row.limit) rowSettings.setStringForKey(row.limit, "talvo.shader_cache_limit");
        ASSERT_TRUE(rowSettings.saveFile(dir + "/settings.conf"));
        std::string command = "env -u MESA_SHADER_CACHE_DIR -u MESA_GLSL_CACHE_DIR "
                              "-u MESA_SHADER_CACHE_DISABLE -u MESA_GLSL_CACHE_DISABLE -u MESA_SHADER_CACHE_MAX_SIZE "
                              "HOME=" + shq(home) + " XDG_CACHE_HOME=" + shq(xdgCache) + " TALVO_SETTINGS=" + shq(dir + "/settings.conf") + " ";
        if (row.userFolder) command += "MESA_SHADER_CACHE_DIR=" + shq(userCache) + " ";
        command += shq(TALVO_SPRINGBOARD) + " --device-root " + shq(rowDevice) + " --frames 3";
        const int status = runBounded(command, dir + "/run.log");
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << talvotest::readAll(dir + "/run.log");
        const uint64_t hostBytes = shaderEntryBytes(rowDevice + "/Library/Caches/springboard/ShaderCache");
        const uint64_t userBytes = shaderEntryBytes(userCache);
        std::printf("[shader cache] %s: %llu bytes in the host's folder, %llu in the user's named folder\n", row.name,
                    (unsigned long long)hostBytes, (unsigned long long)userBytes);
        EXPECT_FALSE(fs::exists(xdgCache + "/mesa_shader_cache")) << "nothing in the user's cache folder";
        EXPECT_LE(hostBytes, row.cap);
        if (row.cap > 0) { EXPECT_GT(hostBytes, 0u) << "the driver keeps its shaders in the host's folder"; }
        if (row.userFolder) { EXPECT_GT(userBytes, 0u) << "the environment's folder wins"; }
    }
}

// The lines of a program's log that are the application's own (its time
// stamp and name; not the engine's "Talvo2d:" lines nor what a package's
// script prints), each without its stamp.
std::vector<std::string> applicationLines(const std::string& log) {
    static const std::regex stamped(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} TalvoPapers-iPh\[\d+\] (.*)$)");
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, stamped)) continue;
        const std::string text = m[1];
        if (text.rfind("Talvo2d: ", 0) == 0) continue;
        lines.push_back(text);
    }
    return lines;
}

// A good run through the catalogue (browse, download, preview, set) says
// what a person needs: what was unpacked, previewed and set, and the
// categories it holds; no trace line (requests, replies, stored rows,
// unpacking, the pages' steps, the preview's scene controller), which a
// verbose log has.
TEST_F(ProgramRuns, AGoodBrowsePreviewAndSetSaysOnlyWhatAPersonNeeds) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    // The programs keep their compiled shaders where a user's would: not in
    // the tests' shared cache.
    struct UserCache {
        std::string before;
        bool had;
        UserCache() : had(std::getenv("MESA_SHADER_CACHE_DIR") != nullptr) {
            if (had) before = std::getenv("MESA_SHADER_CACHE_DIR");
            unsetenv("MESA_SHADER_CACHE_DIR");
        }
        ~UserCache() {
            if (had) setenv("MESA_SHADER_CACHE_DIR", before.c_str(), 1);
        }
    } userCache;
    const std::vector<std::regex> needed = {
        std::regex(R"(TalvoPapers: package \d+ of \w+ unpacked)"),
        std::regex(R"(PreViewController: previewing wallpaper \d+)"),
        std::regex(R"(requestChangeWallpaper: wallpaper \d+ set; the home screen plays it)"),
        std::regex(R"(toast: Wallpaper set)"),
        std::regex(R"(TalvoPapers: category \w+: \d+ items)"),
    };
    auto expectQuiet = [&](const talvotest::Run& run, const char* which) {
        const std::vector<std::string> lines = applicationLines(run.log);
        EXPECT_FALSE(lines.empty()) << which << ": " << run.log;
        for (const std::string& line : lines) {
            bool known = false;
            for (const std::regex& r : needed) known = known || std::regex_match(line, r);
            EXPECT_TRUE(known) << which << ": a line no person needs: " << line;
        }
        for (const char* trace : {"PreTalvoWallpaper::", "PreApp2DDelegate()"})
            EXPECT_EQ(run.log.find(trace), std::string::npos) << which << ": " << trace;
        // The package previewed (4525) prints nothing of its own, and the
        // shared scene controller's and type scripts' steps are no print.
        EXPECT_EQ(run.log.find("[LUA-print] "), std::string::npos) << which << ": " << run.log;
    };

    talvotest::writeAll(root + "/first.txt", "wait-idle 300\n");
    talvotest::Run first = talvotest::runProgram(app(root + "/first.txt"), root + "/first.log");
    ASSERT_TRUE(first.exitedWith(0)) << first.log;
    expectQuiet(first, "the first run");

    // The home screen plays the plug-in's wallpaper, as its hook library
    // records in the shared preferences, and answers the application.
    const std::string prefsPath = device + "/Library/Preferences/com.talvo.TalvoPapers-iPhone.plist";
    NSValue prefs;
    ASSERT_TRUE(sdk::readPropertyListFile(prefsPath, &prefs) && prefs.dictionaryValue());
    NSDictionary running = *prefs.dictionaryValue();
    running["isWallpaperRunning"] = NSValue::numberWithBool(true);
    ASSERT_TRUE(sdk::writePropertyListFileAtomically(prefsPath, running));
    // --verbose: its package's start is a step of the scene controller,
    // said in the verbose log; the application's run is the quiet one.
    talvotest::BackgroundRun home(settings + shq(TALVO_SPRINGBOARD) + " --device-root " + shq(device) +
                                      " --packages '' --verbose --real-time --frames 360000",
                                  root + "/springboard.log");
    ASSERT_TRUE(home.waitForOutput("scenecontroller: package 4524", 300)) << home.output();

    talvotest::writeAll(root + "/live.txt",
                        "wait-idle 300\n"
                        "tap 28 42\nwait 0.5\ntap-text \"Live\"\nwait-idle 300\nwait 0.6\n"
                        "tap 53 140\nwait-idle 300\n"
                        "tap 53 140\nwait 1.5\n"
                        "expect-text \"Set wallpaper\"\ntap-text \"Set wallpaper\"\nwait-idle 300\n"
                        "expect-pref currentWallpaperID 4525\n");
    talvotest::Run live = talvotest::runProgram(app(root + "/live.txt"), root + "/live.log");
    ASSERT_TRUE(live.exitedWith(0)) << live.log;
    EXPECT_NE(live.log.find("TalvoPapers: package 4525 of live unpacked"), std::string::npos) << live.log;
    EXPECT_NE(live.log.find("PreViewController: previewing wallpaper 4525"), std::string::npos) << live.log;
    EXPECT_NE(live.log.find("toast: Wallpaper set"), std::string::npos) << live.log;
    expectQuiet(live, "the browse");
    // The preview's compiled shaders are in the application's own folder.
    EXPECT_GT(shaderEntryBytes(device + "/Library/Caches/TalvoPapers/ShaderCache"), 0u);
    EXPECT_TRUE(home.waitForOutput("scenecontroller: package 4525", 300)) << home.output();

    // The trace lines are there in a verbose log.
    talvotest::writeAll(root + "/idle.txt", "wait-idle 300\n");
    talvotest::Run verbose = talvotest::runProgram(app(root + "/idle.txt") + " --verbose", root + "/verbose.log");
    ASSERT_TRUE(verbose.exitedWith(0)) << verbose.log;
    for (const char* trace : {"TalvoPapers: step wait-idle (line 1)", "-- Post Body: categories", "categories reply: "})
        EXPECT_NE(verbose.log.find(trace), std::string::npos) << trace << "\n" << verbose.log;
}

// Offline, the application says so once a start, in plain words: the
// failed requests' errors and codes are steps of the verbose log.
TEST_F(ProgramRuns, OfflineSaysOnePlainLine) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    server->stop();
    talvotest::writeAll(root + "/idle.txt", "wait-idle 300\n");
    const talvotest::Run run = talvotest::runProgram(app(root + "/idle.txt"), root + "/offline.log");
    ASSERT_TRUE(run.exitedWith(0)) << run.log;
    int plain = 0;
    for (const std::string& line : applicationLines(run.log)) {
        EXPECT_EQ(line.rfind("Error", 0), std::string::npos) << line << "\n" << run.log;
        if (line.find("network not reachable") != std::string::npos) ++plain;
    }
    EXPECT_EQ(plain, 1) << run.log;
}

// The settings the catalogue server reads beside itself hold the
// application's keys: the build lays them owner-only, and the server
// starts without a word about them.
TEST(CatalogueServerSettings, TheBuildsCopyIsTheOwnersAlone) {
    const std::string copy = fs::path(TALVO_CATALOGUE_SERVER).parent_path().string() + "/TalvoSettings.conf";
    struct stat st;
    ASSERT_EQ(::stat(copy.c_str(), &st), 0) << copy;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << copy;
    const std::string root = talvotest::freshFolder("app-program-runs-server-settings");
    talvotest::Run run =
        talvotest::runProgram("env -u TALVO_SETTINGS " + shq(TALVO_CATALOGUE_SERVER) + " --packages " +
                                  shq(std::string(TALVO_SOURCE_DIR) + "/packages") + " --serve-seconds 1",
                              root + "/server.log");
    EXPECT_TRUE(run.exitedWith(0)) << run.log;
    EXPECT_NE(run.log.find("listening on"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("should be 0600"), std::string::npos) << run.log;
}

}  // namespace
