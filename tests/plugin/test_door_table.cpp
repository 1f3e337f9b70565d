// Every door through which the home screen's engine calls a package's
// script, crossed with every change a script can make from it to what the
// door's walk holds (DoorTable.h): each cell is a package of its own,
// played in-process in the plug-in's flavour on the stepped clock, and
// each ends with no signal and no sanitizer report, the package either
// playing on (frames drawn after the change) or stopped, its last line
// naming the package's file and line; a change the engine must refuse
// (an error, an assertion, an endless loop) goes no further than its line,
// and the script error names that line. The cells are played by child
// processes of this program (DoorTableRun.h), so a cell that brings its
// process down fails alone.
#include "DoorTable.h"
#include "DoorTableAnswers.h"
#include "DoorTableRun.h"
#include "HostilePackageFixture.h"
#include "ScriptPackage.h"

#include "LuaBudget.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/UIAccelerometer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using doortable::Cell;

// The bridge movie (tests/swfnode/movies/bridge.movie.txt) calls callLua in
// its second frame.
std::string bridgeMovie() {
#ifdef SWFNODE_MOVIE_DIR
    return talvotest::readAll(talvotest::joined(SWFNODE_MOVIE_DIR, "/bridge.swf"));
#else
    return "";
#endif
}

// The child's side: plays the cells its environment names, each as a
// package of its own on one home-screen view.
class DoorTableHome : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useLookBudgets();
    }

    // The lines since offset, from the cell's package's start on.
    static std::vector<std::string> linesSinceStart(const doortable::Transcript& t, size_t offset,
                                                    const std::string& id) {
        std::vector<std::string> lines = t.linesSince(offset);
        const std::string start = "scenecontroller: package " + id + ",";
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(start) != std::string::npos) return std::vector<std::string>(lines.begin() + long(i), lines.end());
        return lines;
    }

    bool playsNow(const std::string& id) {
        return scenePackage() == id && !talvo_lua::LuaBudget::isStopped(packageState());
    }
};

TEST_F(DoorTableHome, DISABLED_PlayCells) {
    const std::vector<doortable::Unit> units = doortable::unitsFromEnvironment();
    if (units.empty()) GTEST_SKIP() << "run by the door table's cases";
    doortable::SmallScreen screen;
    TalvoWallpaperView* view = makeView();
    sdk::TouchInjector touches(view);
    touches.setFixedTarget(view);
    doortable::StepWatch watch;
    doortable::Transcript transcript(doortable::transcriptPath(root + "/transcript.txt"));
    step(3);
    const std::string movie = bridgeMovie();
    const std::string picture = talvotest::readAll(talvoRoot + "4524/bg.qjb");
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
            // The movie lies beside the package's own picture.
            ASSERT_TRUE(scriptpackage::write(talvoRoot, id, body, id + "/bg.png.png"));
            ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + id + "/bg.qjb", picture));
            ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + id + "/bridge.qjf", movie));
        } else {
            ASSERT_TRUE(scriptpackage::write(talvoRoot, id, body));
        }
        const size_t offset = transcript.size();
        doortable::Observed o;
        o.id = id;
        long status = 0;
        watch.step(index, [&] { status = show(view, id); });
        o.started = status == 1;
        const int frames = doortable::reachFrames(unit);
        for (int f = 0; f < frames && !doortable::allReached(unit, transcript.textSince(offset)); ++f) {
            watch.step(index, [&] {
                step(1);
                // After the second frame: a tap and a sample of the
                // accelerometer, for the doors that take them.
                if (f == 1) {
                    touches.tap(CGPointMake(160, 240));
                    sdk::injectAcceleration(0.1, 0.2, 0.3, 1.0);
                }
            });
        }
        if (atStop) {
            watch.step(index, [&] { step(3); });
            long next = 0;
            watch.step(index, [&] { next = show(view, "4524"); });
            const int before = presented;
            watch.step(index, [&] { step(4); });
            o.nextPlays = next == 1 && presented > before && scenePackage() == "4524";
            o.stopped = true;
        } else {
            // Half a second of the clock at most: a change may leave a
            // scene that asks for few frames a second. A package stopped
            // meanwhile has its verdict: no frame of it comes any more.
            const int before = presented;
            for (int f = 0; f < 30 && presented == before && playsNow(id); ++f) watch.step(index, [&] { step(1); });
            o.framesAfter = presented - before;
            o.stopped = !playsNow(id);
        }
        o.lines = linesSinceStart(transcript, offset, id);
        const std::string verdict = doortable::judge(unit, o);
        if (std::getenv("TALVO_DOOR_SHOW")) doortable::show(unit, o);
        doortable::say("end " + std::to_string(i) + " " + (verdict.empty() ? "pass" : verdict));
    }
    // The last unit's stop, and the default package after it.
    watch.step(int(units.size()) - 1, [&] {
        show(view, "4524");
        step(3);
    });
    view->release();
    doortable::say("done");
}

// What the walks look up on a script object in each place the table puts
// one, in the frames a cell plays before its trigger (with the tap and the
// accelerometer's sample), and not in its set-up: the lists the table
// gives (the operations a walk placement's doors cover, and those the
// preview crosses in the usual places) are what the walks call.
TEST_F(DoorTableHome, TheWalksCallWhatTheTableSays) {
    struct Place {
        std::string name, setup;
        std::vector<std::string> listed;
        std::set<std::string> walked;
    };
    std::vector<Place> places;
    for (const doortable::Placement& p : doortable::placements())
        places.push_back({p.wrapper, std::string(p.make) + "\nplace(cell, obj, " + p.child + ", true)\n", p.walked, {}});
    for (const doortable::WalkPlacement& w : doortable::walkPlacements())
        places.push_back({std::string(w.wrapper) + " " + w.name, std::string(w.setup) + "\n", w.operations, {}});
    const std::string spy =
        "local seen = {}\n"
        "obj:tolua__set_instance(setmetatable({}, {__index = function(t, k)\n"
        "  if not seen[k] then seen[k] = true print('[walk] ' .. k) end\n"
        "end}))\n";
    TalvoWallpaperView* view = makeView();
    {
        sdk::TouchInjector touches(view);
        touches.setFixedTarget(view);
        // The standard output goes to the transcript meanwhile.
        doortable::Transcript transcript(root + "/census.txt");
        step(3);
        int n = 0;
        for (Place& p : places) {
            const std::string id = std::to_string(290000 + n++);
            const std::string body = std::string(doortable::prelude()) +
                                     "do\nlocal cell = newCell()\nlocal holder = cell.parent\n" + p.setup + spy + "end\n";
            if (!scriptpackage::write(talvoRoot, id, body)) break;
            const size_t offset = transcript.size();
            if (show(view, id) != 1) continue;
            for (int f = 0; f < 8; ++f) {
                step(1);
                if (f == 1) {
                    touches.tap(CGPointMake(160, 240));
                    sdk::injectAcceleration(0.1, 0.2, 0.3, 1.0);
                }
            }
            for (const std::string& line : linesSinceStart(transcript, offset, id)) {
                const size_t at = line.find("[walk] ");
                if (at != std::string::npos) p.walked.insert(line.substr(at + 7));
            }
        }
        show(view, "4524");
    }
    view->release();
    for (const Place& p : places) {
        const std::set<std::string> listed(p.listed.begin(), p.listed.end());
        std::string text;
        for (const std::string& w : p.walked) text += "\"" + w + "\", ";
        EXPECT_EQ(p.walked, listed) << p.name << ": the walks call " << text;
        std::printf("[door table] %s: the walks call %s\n", p.name.c_str(), text.c_str());
    }
}

// The parent's side: one case per batch of doors.
class DoorTableHomeCells : public ::testing::TestWithParam<std::string> {};

TEST_P(DoorTableHomeCells, EachCellEndsWithNoSignalAndAVerdict) {
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string batch = GetParam();
    const std::vector<Cell> cells = doortable::onlyAsked(doortable::cellsOf(batch));
    if (cells.empty()) GTEST_SKIP() << "no cell asked for";
    std::string folderName = "plugin-door-table-" + batch;
    for (char& ch : folderName)
        if (!isalnum(static_cast<unsigned char>(ch)) && ch != '-') ch = '-';
    const std::string folder = talvotest::freshFolder(folderName);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<doortable::Outcome> outcomes =
        doortable::playCells(cells, "DoorTableHome.DISABLED_PlayCells", folder);
    std::printf("[door table] %s: played in %.1f s\n", batch.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_EQ(outcomes.size(), cells.size());
    doortable::report(batch, outcomes);
}

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char ch : info.param) name += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Batches, DoorTableHomeCells, ::testing::ValuesIn(doortable::batches()), caseName);

// The table itself: every operation the wrapper tables forward has a door
// that reaches it, the presets forward what the quad emitter does, every
// door has one place for its mutation, and what is left out says why.
TEST(DoorTableRows, EveryOperationOfTheWrapperTablesIsADoor) {
    std::set<std::string> doorNames;
    for (const doortable::Door& d : doortable::doors()) {
        EXPECT_TRUE(doorNames.insert(d.name).second) << "two doors named " << d.name;
        const size_t at = d.setup.find("%MUTATION%");
        EXPECT_NE(at, std::string::npos) << d.name;
        EXPECT_EQ(d.setup.find("%MUTATION%", at + 1), std::string::npos) << d.name << ": one place for the mutation";
        EXPECT_TRUE(at == 0 || d.setup[at - 1] == '\n') << d.name << ": the mutation's place is a line of its own";
    }
    for (const doortable::WrapperOperation& op : doortable::wrapperOperations()) {
        EXPECT_TRUE(doortable::placementOf(op.wrapper)) << op.wrapper << " has no usual place";
        EXPECT_TRUE(doortable::triggerArguments(op.name) || doortable::onlyAWalkReaches(op.name))
            << op.wrapper << ":" << op.name << op.parameters
            << " is forwarded to scripts, and the door table does not know how a script calls it";
        EXPECT_TRUE(doorNames.count(op.wrapper + ":" + op.name)) << op.wrapper << ":" << op.name;
        EXPECT_TRUE(doorNames.count(op.wrapper + ":" + op.name + " (its lookup)")) << op.wrapper << ":" << op.name;
    }
    std::vector<std::string> quad;
    for (const doortable::WrapperOperation& op : doortable::wrapperOperations())
        if (op.wrapper == "Lua__CCParticleSystemQuad") quad.push_back(op.name + op.parameters);
    for (const auto& preset : doortable::presetOperations()) {
        std::vector<std::string> names;
        for (const doortable::WrapperOperation& op : preset) names.push_back(op.name + op.parameters);
        EXPECT_EQ(names, quad) << preset.front().wrapper << " forwards what the quad emitter does";
    }
    // What is left out, said once.
    std::map<std::string, int> reasons;
    size_t cells = 0;
    for (const doortable::Door& d : doortable::doors())
        for (const doortable::Mutation& m : doortable::mutations()) {
            const std::string why = doortable::leftOut(d, m);
            if (why.empty())
                ++cells;
            else
                ++reasons[std::string(m.name) + ": " + why];
        }
    // TALVO_DOOR_LIST=1 lists the doors with their numbers, and the
    // mutations with theirs, for a child's TALVO_DOOR_CELLS (door x mutation).
    if (std::getenv("TALVO_DOOR_LIST")) {
        for (size_t i = 0; i < doortable::doors().size(); ++i)
            std::printf("door %zu: %s\n", i, doortable::doors()[i].name.c_str());
        for (size_t i = 0; i < doortable::mutations().size(); ++i)
            std::printf("mutation %zu: %s\n", i, doortable::mutations()[i].name);
    }
    size_t packages = 0;
    for (const std::string& batch : doortable::batches()) {
        const std::vector<doortable::Cell> of = doortable::cellsOf(batch);
        const size_t units = doortable::unitsOf(of).size();
        packages += units;
        std::printf("[door table] %s: %zu cells in %zu packages\n", batch.c_str(), of.size(), units);
    }
    std::printf("[door table] %zu doors x %zu mutations: %zu cells in %zu packages\n", doortable::doors().size(),
                doortable::mutations().size(), cells, packages);
    for (const auto& r : reasons) std::printf("[door table] left out, %d cells: %s\n", r.second, r.first.c_str());
}

// The column of answers (DoorTableAnswers.h): each kind of answer is a
// package whose rows are the getters (or ten setters) answered that way,
// played in-process on the stepped clock. Each ends with no signal and no
// sanitizer report, the package playing on or stopped at its line, and the
// default package plays after it. Before, a getter's answer was taken for
// the engine's own state: the list a sort held reallocated under it, a
// camera read through nil, a count and an element taken from two answers,
// a parent asserted to be a sprite, a child whose parent link its setter
// never set.
class DoorTableAnswersHome : public HostilePackageFixture {};

TEST_F(DoorTableAnswersHome, EachGetterAndKindOfAnswerEndsWithNoSignalAndAVerdict) {
    TalvoWallpaperView* view = makeView();
    step(2);
    int id = 9861;
    for (const doortable::AnswerPackage& package : doortable::answerPackages()) {
        const std::string& kind = package.kind;
        const size_t rows = package.rows.size();
        SCOPED_TRACE(kind);
        const std::string name = std::to_string(id++);
        ASSERT_TRUE(scriptpackage::write(talvoRoot, name, doortable::answerScript(package)));
        const size_t from = all().size();
        const long status = show(view, name);
        step(20);
        const std::string after = all().substr(from);
        const bool playsOn =
            status == 1 && scenePackage() == name && !talvo_lua::LuaBudget::isStopped(packageState());
        std::string why;
        for (const char* said : {"package stopped: ", "resource 1 failed: "}) {
            const size_t at = after.find(said);
            if (!playsOn && why.empty() && at != std::string::npos) why = after.substr(at, after.find('\n', at) - at);
        }
        std::printf("[door table] answers, %s: %zu rows, package %s %s%s\n", kind.c_str(), rows, name.c_str(),
                    playsOn ? "plays on" : "stopped", why.empty() ? "" : (" (" + why + ")").c_str());
        EXPECT_EQ(after.find("unprotected error"), std::string::npos) << after;
        // A stop names the package's file and line, or the budget it ran over.
        if (after.find("PackageSession: package " + name + " stopped") != std::string::npos) {
            EXPECT_TRUE(after.find(name + "/evil.qjm:") != std::string::npos ||
                        after.find("[LUA BUDGET] package stopped") != std::string::npos)
                << after;
        }
        ASSERT_EQ(show(view, "4524"), 1) << after;
        step(2);
        EXPECT_EQ(scenePackage(), "4524");
    }
    view->release();
}

}  // namespace
