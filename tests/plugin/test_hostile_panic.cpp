#include "EAGL/EAGLContext.h"
#include "HostRun.h"
#include "ScriptPackage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>

// An error raised where no protected call of the package's interpreter
// catches it (an engine read of a value the script handed back, outside
// the door) is the package's failure, never the home screen's end: the
// package's call ends at the frame's entry, the package is stopped with
// its file and line and the word "unprotected", and the host goes on to
// the next package. The error is raised on purpose through the test seam
// talvo_test_unprotected_error, which the interpreter has while
// TALVO_TEST_UNPROTECTED_ERROR is set. Lua's panic ended the home screen
// there (exit 1, before the next package's message was answered), and the
// next start's restart set the package aside.

namespace {

// A device root of its own with the project's packages; the home screen
// host plays id from its first refresh and 4524 from refresh 200 (a
// package's first frames come a few a second), with the seam on.
struct PanicHome {
    std::string root;
    std::string packages;

    explicit PanicHome(const std::string& name) : root(hostrun::freshRoot(name)), packages(root + "/device/Documents/Talvo/") {
        const std::string copy = "mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'";
        EXPECT_EQ(std::system(copy.c_str()), 0);
    }
    // from: the packages folder the host lays on the device as it starts
    // (none: the project's).
    talvotest::Run play(const std::string& id, const std::string& from = "") {
        EXPECT_TRUE(talvotest::writeAll(root + "/steps.scenario", "1 message " + id + "\n200 message 4524\n"));
        const std::string command = "env TALVO_TEST_UNPROTECTED_ERROR=1 " + talvotest::shellQuoted(TALVO_SPRINGBOARD) +
                                    " --device-root " + talvotest::shellQuoted(root + "/device") +
                                    " --frames 40 --scenario " + talvotest::shellQuoted(root + "/steps.scenario") +
                                    (from.empty() ? "" : " --packages " + talvotest::shellQuoted(from));
        const talvotest::Run run = talvotest::runProgram(command, root + "/log-" + id + ".txt");
        std::printf("[panic] package %s: %s %d\n", id.c_str(), WIFSIGNALED(run.status) ? "signal" : "exit",
                    WIFSIGNALED(run.status) ? WTERMSIG(run.status) : WEXITSTATUS(run.status));
        return run;
    }
};

// A script sprite and a script particle system in batches that die (the
// frame's pool lets go of them), each overriding setBatchNode with the
// unprotected error: the batches' destructors told their children through
// that override, and the error crossed the destructor, which ends the
// process. A dying batch asks no script: the package plays on.
const char kDyingBatchesPanic[] =
    "local layer = sceneControllerLayer()\n"
    "local tex = CCTextureCache:sharedTextureCache():addImage(entry.config.image)\n"
    "local p = Lua__CCParticleSnow:new() p:initWithTotalParticles(10) p:setTexture(tex) p:tolua__set_instance(p)\n"
    "local B = CCParticleBatchNode:createWithTexture(tex, 16) layer:addChild(B) B:addChild(p) p:retain()\n"
    "function p:setBatchNode(b) if b == nil then talvo_test_unprotected_error('read outside the door') end end\n"
    "local batch = CCSpriteBatchNode:create(entry.config.image, 16) layer:addChild(batch)\n"
    "local s = Lua__CCSprite:new() s:initWithTexture(batch:getTexture()) s:tolua__set_instance(s)\n"
    "batch:addChild(s) s:retain()\n"
    "function s:setBatchNode(b) if b == nil then talvo_test_unprotected_error('read outside the door') end end\n"
    "B:removeFromParentAndCleanup(true) batch:removeFromParentAndCleanup(true)\n";

std::string lastLine(const std::string& log) {
    std::string text = log;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

}  // namespace

#ifdef TALVO_SPRINGBOARD

// The unprotected error raised from the package script's chunk as it
// starts, and from the three kinds of call a frame makes into a
// package: a scheduled function (the scheduler's pass), an override of draw
// (the scene's visit) and an action's callback (the action manager's pass). Each run ends as a run ends (exit 1: the package did not
// play as meant), the package's last line names its file, its line and
// "unprotected", and the default package's message is answered after it.
TEST(HostilePanic, AnUnprotectedErrorStopsThePackageAndTheHomeScreenGoesOn) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const struct {
        const char* id;
        const char* what;
        const char* script;
        const char* place;  // the seam's line
    } rows[] = {
        // Its script's own chunk, which the scene controller runs as the
        // package starts, outside any frame (the other rows are its set-up
        // function's).
        {"9850", "its script's chunk", "talvo_test_unprotected_error('read outside the door')\nreturn function() end\n",
         "9850/evil.qjm:1: "},
        {"9851", "a scheduled function",
         "local frames = 0\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  frames = frames + 1\n"
         "  if frames == 1 then talvo_test_unprotected_error('read outside the door') end\n"
         "end, 0, false)\n",
         "9851/evil.qjm:5: "},
        {"9852", "an override of draw",
         "local w = Lua__CCNode:new() w:tolua__set_instance(w)\n"
         "function w:draw() talvo_test_unprotected_error('read outside the door') end\n"
         "sceneControllerLayer():addChild(w)\n",
         "9852/evil.qjm:3: "},
        {"9853", "an action's callback",
         "local n = CCNode:create() sceneControllerLayer():addChild(n)\n"
         "n:runAction(CCSequence:createWithTwoActions(CCDelayTime:create(0.01),\n"
         "  CCCallFunc:create(function() talvo_test_unprotected_error('read outside the door') end)))\n",
         "9853/evil.qjm:4: "},
        // Under a coroutine's resume, which a script's pcall holds in turn:
        // the seam raises it at once there, and each protected call on its
        // way (Lua's, which take every exception) passes it on. The line
        // after them never runs.
        {"9856", "a coroutine's resume under a pcall",
         "local frames = 0\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  frames = frames + 1\n"
         "  if frames ~= 1 then return end\n"
         "  local co = coroutine.create(function() talvo_test_unprotected_error('read outside the door') end)\n"
         "  pcall(coroutine.resume, co) io.open('resumed.txt', 'w'):close()\n"
         "end, 0, false)\n",
         "9856/evil.qjm:6: "},
    };
    PanicHome home("plugin-hostile-panic");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(home.packages, row.id, row.script));
        if (std::string(row.what) == "its script's chunk") {
            ASSERT_TRUE(scriptpackage::writeFile(home.packages + row.id + "/evil.qjm", row.script));
        }
        const talvotest::Run run = home.play(row.id);
        const std::string tail = run.log.substr(run.log.size() > 6000 ? run.log.size() - 6000 : 0);
        EXPECT_TRUE(run.exitedWith(1)) << tail;
        const std::string said = std::string(row.place) + "read outside the door";
        EXPECT_NE(run.log.find("[LUA ERROR] unprotected error: " + said), std::string::npos) << tail;
        EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tail;
        const std::string last = lastLine(run.log);
        EXPECT_NE(last.find("springboard: package " + std::string(row.id) + " does not play as meant: "), std::string::npos)
            << tail;
        EXPECT_NE(last.find(said), std::string::npos) << tail;
        EXPECT_NE(last.find("unprotected"), std::string::npos) << tail;
        EXPECT_FALSE(std::filesystem::exists(home.root + "/device/Library/Talvo/PackageData/" + row.id + "/resumed.txt"))
            << "the package's call went on past the panic";
    }
}

#endif

#ifdef TALVO_SPRINGBOARD

// The package's last events, which its stop delivers when the next
// package's message comes: an override of cleanup raises the unprotected
// error. It is said with its line, the rest of the last events end there,
// the close goes on, and the next package plays.
TEST(HostilePanic, AnUnprotectedErrorInTheLastEventsEndsThemAndTheCloseGoesOn) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    PanicHome home("plugin-hostile-panic-stop");
    ASSERT_TRUE(scriptpackage::write(home.packages, "9854",
                                     "local w = Lua__CCNode:new() w:tolua__set_instance(w)\n"
                                     "function w:cleanup() talvo_test_unprotected_error('read outside the door') end\n"
                                     "sceneControllerLayer():addChild(w)\n"));
    const talvotest::Run run = home.play("9854");
    const std::string tail = run.log.substr(run.log.size() > 6000 ? run.log.size() - 6000 : 0);
    EXPECT_TRUE(run.exitedWith(0) || run.exitedWith(1)) << tail;
    const std::string said = "9854/evil.qjm:3: read outside the door";
    EXPECT_NE(run.log.find("[LUA ERROR] unprotected error: " + said), std::string::npos) << tail;
    EXPECT_NE(run.log.find("[LUA BUDGET] package stopped: " + said + " (an unprotected error"), std::string::npos) << tail;
    EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tail;
}

#endif

#ifdef TALVO_SPRINGBOARD

// The package's start, outside any frame: the shared scene controller
// raises the unprotected error as it starts package 9855 (the first line
// of its call). The start's call ends there, the package is stopped with
// the line, and the default package's message is answered after it.
TEST(HostilePanic, AnUnprotectedErrorAtThePackagesStartStopsItAndTheHomeScreenGoesOn) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    PanicHome home("plugin-hostile-panic-start");
    // The host lays the shared scripts of its packages folder on the
    // device as it starts: the changed scene controller is that folder's.
    const std::string from = home.root + "/packages";
    const std::string copy = "mkdir -p '" + from + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + from + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    const std::string controller = from + "/script/scenecontroller.qjm";
    std::stringstream text;
    text << std::ifstream(controller).rdbuf();
    std::string source = text.str();
    const std::string entry = "function javaCallLua(resources, header)\n";
    ASSERT_NE(source.find(entry), std::string::npos);
    source.insert(source.find(entry) + entry.size(),
                  "    if header.id == '9855' then talvo_test_unprotected_error('read outside the door') end\n");
    ASSERT_TRUE(scriptpackage::writeFile(controller, source));
    ASSERT_TRUE(scriptpackage::write(home.packages, "9855", "sceneControllerLayer():setFPS(30)"));
    const talvotest::Run run = home.play("9855", from);
    const std::string tail = run.log.substr(run.log.size() > 6000 ? run.log.size() - 6000 : 0);
    EXPECT_TRUE(run.exitedWith(1)) << tail;
    const std::string said = "scenecontroller.qjm:201: read outside the door";
    const std::string last = lastLine(run.log);
    EXPECT_NE(last.find("springboard: package 9855 does not play as meant: "), std::string::npos) << tail;
    EXPECT_NE(last.find(said), std::string::npos) << tail;
    EXPECT_NE(last.find("unprotected"), std::string::npos) << tail;
    EXPECT_NE(run.log.find("[LUA ERROR] unprotected error: "), std::string::npos) << tail;
    EXPECT_NE(run.log.find(said), std::string::npos) << tail;
    EXPECT_NE(run.log.find(said + " (an unprotected error"), std::string::npos) << tail;
    EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tail;
}

#endif

#ifdef TALVO_SPRINGBOARD

// Both batch nodes' destructors with an override that raises the
// unprotected error (kDyingBatchesPanic): the home screen ended with
// SIGABRT ("terminate called"). The run now ends as a run, and the next
// package plays.
TEST(HostilePanic, ADyingBatchAsksNoScriptAndNoErrorCrossesItsDestructor) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    PanicHome home("plugin-hostile-panic-dying");
    ASSERT_TRUE(scriptpackage::write(home.packages, "9894", kDyingBatchesPanic));
    const talvotest::Run run = home.play("9894");
    const std::string tail = run.log.substr(run.log.size() > 6000 ? run.log.size() - 6000 : 0);
    EXPECT_TRUE(run.exitedWith(0)) << tail;
    EXPECT_EQ(run.log.find("terminate called"), std::string::npos) << tail;
    EXPECT_EQ(run.log.find("unprotected error"), std::string::npos) << tail;
    EXPECT_NE(run.log.find("message for 9894 answered, Status 1"), std::string::npos) << tail;
    EXPECT_NE(run.log.find("message for 4524 answered, Status 1"), std::string::npos) << tail;
}

#endif
