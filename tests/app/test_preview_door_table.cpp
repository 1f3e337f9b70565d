// The door table (../plugin/DoorTable.h) in the catalogue application's
// live preview, whose engine runs in the application's flavour (no
// assertions that end the process, no frame watch): the doors crossed
// with the changes whose outcome differs there: the assertion, the
// endless loop, the frees of what the door's walk holds, and the values an
// override hands back. Each cell is a preview page of its own ("Back"
// ends it), played by a child process of this program; each ends with no
// signal and no sanitizer report, the package playing on or stopped, its
// last line naming its file and line, and the next page's package playing.
//
// Of the override doors the preview crosses those a walk of the frame
// reaches (the operations the census test of the home screen's table
// lists for each place, and the walk placements'): an operation no walk
// calls is reached only from a script's own bound call, inside that
// script's counted call, and the home screen's table crosses it. The
// close's rows (../plugin/DoorTableClose.h) are played whole.
#include "../plugin/DoorTable.h"
#include "../plugin/DoorTableRun.h"
#include "../plugin/ScriptPackage.h"
#include "PreTalvoWallpaper.h"
#include "PreviewDevice.h"
#include "../plugin/OverrideAnswerRows.h"
#include "LogCapture.h"

#include "CCLuaEngine.h"
#include "LuaBudget.h"
#include "ScriptCpuMeter.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIAccelerometer.h"
#include "UIKit/UIScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using doortable::Cell;

const std::set<std::string> kPreviewMutations = {"remove itself",
                                                 "remove its parent",
                                                 "release to zero",
                                                 "assertion",
                                                 "endless loop",
                                                 // The values an override hands back.
                                                 "hands back a table whose __index raises",
                                                 "hands back a table whose __index never ends",
                                                 "hands back a table whose __index yields",
                                                 "hands back an object of another class",
                                                 "hands back nil",
                                                 "hands back a number"};

// The preview's batches: the callbacks, the stop's doors, and the
// override doors of what the walks call; and the close's rows.
std::vector<std::string> previewBatches() {
    return {"callbacks", "stop", "overrides", "lookups", "walks", "walk lookups", doortable::kCloseBatch};
}

bool walked(const doortable::Door& d) {
    const doortable::Placement* p = doortable::placementOf(d.wrapper);
    return p && std::find(p->walked.begin(), p->walked.end(), d.operation) != p->walked.end();
}

std::vector<Cell> previewCells(const std::string& batch) {
    std::vector<Cell> cells;
    const auto& doors = doortable::doors();
    for (size_t i = 0; i < doors.size(); ++i) {
        const doortable::Door& d = doors[i];
        bool in = false;
        const bool walkPlacement = d.batch.compare(0, 6, "walks ") == 0;
        if (batch == "callbacks" || batch == "stop" || batch == doortable::kCloseBatch)
            in = d.batch == batch;
        else if (batch == "walks" || batch == "walk lookups")
            in = walkPlacement && d.lookup == (batch == "walk lookups");
        else if (batch == "overrides" || batch == "lookups")
            in = d.wrapper.size() && !walkPlacement && d.lookup == (batch == "lookups") && walked(d);
        if (!in) continue;
        const auto& mutations = doortable::mutations();
        for (size_t j = 0; j < mutations.size(); ++j)
            if ((kPreviewMutations.count(mutations[j].name) || doortable::isCloseRow(mutations[j].name)) &&
                doortable::leftOut(d, mutations[j]).empty())
                cells.push_back(Cell{int(i), int(j)});
    }
    return cells;
}

std::string bridgeMovie() {
#ifdef SWFNODE_MOVIE_DIR
    return talvotest::readAll(talvotest::joined(SWFNODE_MOVIE_DIR, "/bridge.swf"));
#else
    return "";
#endif
}

// The child's side: plays the cells its environment names, each on a
// preview page of its own, its scripts' time counted on the test's meter
// (a millisecond a look: a call has 100 looks, a start 1500).
class DoorTablePreview : public PreviewDeviceTest {
protected:
    DoorTablePreview() : PreviewDeviceTest("app-preview-door-table") {}
    void SetUp() override {
        PreviewDeviceTest::SetUp();
        if (!laidOut()) return;
        sdk::Settings& settings = sdk::Settings::shared();
        settings.setStringForKey("100", "lua.call_time_limit_ms");
        settings.setStringForKey("1500", "lua.setup_time_limit_ms");
        meter.reset(new talvotest::ScriptCpuMeter(0.001));
    }
    void TearDown() override {
        meter.reset();
        PreviewDeviceTest::TearDown();
    }
    static lua_State* packageState() {
        return talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    }
    static std::string scenePackage() {
        lua_State* L = packageState();
        lua_getglobal(L, "sceneControllerPackage");
        std::string id = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return id;
    }
    static PreTalvoWallpaper* page() {
        PreTalvoWallpaper* view = new PreTalvoWallpaper();
        view->initWithFrame(UIScreen::mainScreen()->bounds());
        return view;
    }

    std::unique_ptr<talvotest::ScriptCpuMeter> meter;
};

TEST_F(DoorTablePreview, DISABLED_PlayCells) {
    if (!laidOut()) return;
    const std::vector<doortable::Unit> units = doortable::unitsFromEnvironment();
    if (units.empty()) GTEST_SKIP() << "run by the door table's cases";
    doortable::StepWatch watch;
    doortable::Transcript transcript(doortable::transcriptPath(device + "/../transcript.txt"));
    const std::string movie = bridgeMovie();
    const std::string picture = talvotest::readAll(packages + "4524/bg.qjb");
    const double frame = 1.0 / 60;
    for (size_t i = 0; i < units.size(); ++i) {
        const doortable::Unit& unit = units[i];
        const int index = int(i);
        bool movieDoor = false, atStop = false;
        for (const Cell& c : unit) {
            movieDoor = movieDoor || doortable::doors()[c.door].movie;
            atStop = atStop || doortable::doors()[c.door].atStop;
        }
        doortable::say("begin " + std::to_string(i));
        const std::string id = std::to_string(300000 + i);
        const std::string body = doortable::scriptOf(unit).body;
        if (movieDoor) {
            ASSERT_TRUE(scriptpackage::write(packages, id, body, id + "/bg.png.png"));
            ASSERT_TRUE(scriptpackage::writeFile(packages + id + "/bg.qjb", picture));
            ASSERT_TRUE(scriptpackage::writeFile(packages + id + "/bridge.qjf", movie));
        } else {
            ASSERT_TRUE(scriptpackage::write(packages, id, body));
        }
        const size_t offset = transcript.size();
        doortable::Observed o;
        o.id = id;
        PreTalvoWallpaper* view = nullptr;
        watch.step(index, [&] {
            view = page();
            o.started = view->showWallpaperWithID(id);
        });
        {
            sdk::TouchInjector touches(view);
            touches.setFixedTarget(view);
            const int frames = doortable::reachFrames(unit);
            for (int f = 0; f < frames && !doortable::allReached(unit, transcript.textSince(offset)); ++f) {
                watch.step(index, [&] {
                    advance(frame);
                    if (f == 1) {
                        touches.tap(CGPointMake(160, 240));
                        sdk::injectAcceleration(0.1, 0.2, 0.3, 1.0);
                    }
                });
            }
            if (!atStop) {
                const unsigned long long before = view->framesShown();
                // A package stopped meanwhile has its verdict: no frame of
                // it comes any more.
                auto playing = [&] { return scenePackage() == id && !talvo_lua::LuaBudget::isStopped(packageState()); };
                for (int f = 0; f < 30 && view->framesShown() == before && playing(); ++f)
                    watch.step(index, [&] { advance(frame); });
                o.framesAfter = int(view->framesShown() - before);
                o.stopped = !playing();
            }
        }
        // Back, and the next page plays the default package.
        watch.step(index, [&] { view->release(); });
        if (atStop) {
            o.stopped = true;
            watch.step(index, [&] {
                PreTalvoWallpaper* next = page();
                const bool shown = next->showWallpaperWithID("4524");
                for (int f = 0; f < 6; ++f) advance(frame);
                o.nextPlays = shown && next->framesShown() > 0;
                next->release();
            });
        }
        std::vector<std::string> lines = transcript.linesSince(offset);
        const std::string start = "scenecontroller: package " + id + ",";
        for (size_t l = 0; l < lines.size(); ++l)
            if (lines[l].find(start) != std::string::npos) {
                lines.erase(lines.begin(), lines.begin() + long(l));
                break;
            }
        o.lines = lines;
        const std::string verdict = doortable::judge(unit, o);
        if (std::getenv("TALVO_DOOR_SHOW")) doortable::show(unit, o);
        doortable::say("end " + std::to_string(i) + " " + (verdict.empty() ? "pass" : verdict));
    }
    doortable::say("done");
}

// The parent's side: one case per batch.
// The override packages of the home screen's hostile rows
// (../plugin/OverrideAnswerRows.h), each on a preview page of its own: each
// ended the application (a write into a sorted list's freed array, a
// camera read through nil, a count and an element from two answers, a
// visit without end, a parallax node's walk through nil or into a freed
// child, the rate walk without end; a false warning); each now plays on, or is stopped at its line, and
// the next page's package plays.
TEST_F(DoorTablePreview, AnOverridesAnswerIsCheckedBeforeTheEngineLeansOnIt) {
    if (!laidOut()) return;
    talvotest::LogCapture log;
    for (const auto& row : overrideanswers::rows()) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(packages, row.id, overrideanswers::kPrelude + row.script));
        const size_t from = log.all().size();
        PreTalvoWallpaper* view = page();
        view->showWallpaperWithID(row.id);
        advance(0.5);
        const std::string written = log.all().substr(from);
        EXPECT_EQ(written.find("unprotected error"), std::string::npos) << written;
        if (!row.said.empty()) {
            EXPECT_NE(written.find(row.said), std::string::npos) << written;
        } else {
            EXPECT_EQ(written.find("[LUA ERROR]"), std::string::npos) << written;
            EXPECT_EQ(scenePackage(), row.id) << written;
        }
        if (!row.unsaid.empty()) {
            EXPECT_EQ(written.find(row.unsaid), std::string::npos) << written;
        }
        view->release();
    }
    PreTalvoWallpaper* view = page();
    EXPECT_TRUE(view->showWallpaperWithID("4524"));
    advance(0.1);
    EXPECT_EQ(scenePackage(), "4524");
    view->release();
}

class DoorTablePreviewCells : public ::testing::TestWithParam<std::string> {};

TEST_P(DoorTablePreviewCells, EachCellEndsWithNoSignalAndAVerdict) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string batch = GetParam();
    const std::vector<Cell> cells = doortable::onlyAsked(previewCells(batch));
    if (cells.empty()) GTEST_SKIP() << "no cell asked for";
    std::string folderName = "app-preview-door-table-" + batch;
    for (char& ch : folderName)
        if (!isalnum(static_cast<unsigned char>(ch)) && ch != '-') ch = '-';
    const std::string folder = talvotest::freshFolder(folderName);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<doortable::Outcome> outcomes =
        doortable::playCells(cells, "DoorTablePreview.DISABLED_PlayCells", folder);
    std::printf("[door table] preview %s: played in %.1f s\n", batch.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_EQ(outcomes.size(), cells.size());
    doortable::report("preview " + batch, outcomes);
}

INSTANTIATE_TEST_SUITE_P(Batches, DoorTablePreviewCells, ::testing::ValuesIn(previewBatches()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char ch : info.param) name += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
