#ifndef TESTS_PLUGIN_DOORTABLERUN_H
#define TESTS_PLUGIN_DOORTABLERUN_H

// Playing the cells of the door table (DoorTable.h) so that a cell that
// brings its process down is a failed cell and not a dead test program.
//
// The test case (the parent) runs this test program again as a child
// process, with the worker case and the cells to play named in its
// environment; the child plays them one after the other, each as a
// package of its own, and says each cell's begin and verdict on its error
// output. A child that ends in the middle of a cell (a signal, an abort,
// a sanitizer's report, a hang its watch ended) fails that cell; the
// parent then plays the cell alone in a process of its own, to tell a
// cell's own fault from what an earlier cell of the child left behind,
// and goes on with the rest in a new child.
//
// A hang is a main thread that spends 2 s of its CPU time, or 60 s of the
// clock, in one step of a cell (a package's start or one frame): the
// scripts' budgets count looks at the test's meter, a millisecond a look
// (PluginTestBase), so a package that loops is stopped after a bounded
// amount of work however fast the machine; a step of these small packages
// takes milliseconds, and no step comes near the watch unless nothing
// ends the loop.

#include "DoorTable.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Foundation/NSLog.h"
#include "UIKit/SDKDeviceProfile.h"

namespace doortable {

// ---- the child's side ------------------------------------------------

// A line on the error output at once (it is the parent's record of how
// far the child came, and must be there if the next step kills it).
inline void say(const std::string& line) {
    const std::string text = "[door-cell] " + line + "\n";
    ssize_t unused = ::write(2, text.data(), text.size());
    // The transcript (on the standard output, see Transcript) too, so that
    // what a cell's scripts printed can be told from the cell before.
    std::fflush(stdout);
    unused = ::write(1, text.data(), text.size());
    (void)unused;
}

// The watch on the main thread's steps (see the top of the file).
class StepWatch {
public:
    StepWatch() {
        pthread_getcpuclockid(pthread_self(), &m_clock);
        m_thread = std::thread([this] { watch(); });
    }
    ~StepWatch() {
        m_quit = true;
        m_thread.join();
    }
    StepWatch(const StepWatch&) = delete;
    StepWatch& operator=(const StepWatch&) = delete;

    // Runs one step of cell `index` under the watch.
    template <class F>
    void step(int index, F&& f) {
        m_cell = index;
        m_cpuStart = cpu();
        m_wallStart = wall();
        m_inStep = true;
        f();
        m_inStep = false;
    }

private:
    double cpu() const {
        timespec t{};
        clock_gettime(m_clock, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    static double wall() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void watch() {
        while (!m_quit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!m_inStep) continue;
            const double spent = cpu() - m_cpuStart, waited = wall() - m_wallStart;
            if (m_inStep && (spent > 2.0 || waited > 60.0)) {
                std::ostringstream line;
                line << "hang " << m_cell << " a step of the cell went on for " << int(spent) << " s of CPU, "
                     << int(waited) << " s of the clock";
                say(line.str());
                std::_Exit(kHangExit);
            }
        }
    }

public:
    static constexpr int kHangExit = 86;

private:
    clockid_t m_clock{};
    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_inStep{false};
    std::atomic<int> m_cell{-1};
    std::atomic<double> m_cpuStart{0}, m_wallStart{0};
};

// Everything the child's engine says, in order, in one file: the scripts'
// lines and script errors go to the standard output, the engine's lines
// to the platform log; both land in the file, which the child reads a
// cell's part of.
class Transcript {
public:
    explicit Transcript(const std::string& path) {
        std::fflush(stdout);
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND, 0600);
        m_saved = ::dup(1);
        ::dup2(m_fd, 1);
        m_previous = sdk::setLogSink([](const std::string& line) {
            const std::string text = line + "\n";
            ssize_t unused = ::write(1, text.data(), text.size());
            (void)unused;
        });
    }
    ~Transcript() {
        std::fflush(stdout);
        sdk::setLogSink(m_previous);
        ::dup2(m_saved, 1);
        ::close(m_saved);
        ::close(m_fd);
    }
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    size_t size() const {
        std::fflush(stdout);
        struct stat st {};
        return ::fstat(m_fd, &st) == 0 ? size_t(st.st_size) : 0;
    }
    // The text written since offset.
    std::string textSince(size_t offset) const {
        const size_t end = size();
        std::string text(end > offset ? end - offset : 0, '\0');
        if (!text.empty()) {
            const ssize_t n = ::pread(m_fd, &text[0], text.size(), off_t(offset));
            text.resize(n > 0 ? size_t(n) : 0);
        }
        return text;
    }
    // Whether what was written since *offset holds the text; moves *offset
    // on to where the next look starts.
    bool saidSince(size_t* offset, const std::string& what) const {
        const std::string text = textSince(*offset);
        if (text.find(what) != std::string::npos) return true;
        *offset += text.size() > what.size() ? text.size() - what.size() : 0;
        return false;
    }
    // The lines written since offset.
    std::vector<std::string> linesSince(size_t offset) const {
        const size_t end = size();
        std::string text(end > offset ? end - offset : 0, '\0');
        if (!text.empty()) {
            const ssize_t n = ::pread(m_fd, &text[0], text.size(), off_t(offset));
            text.resize(n > 0 ? size_t(n) : 0);
        }
        std::vector<std::string> lines;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

private:
    int m_fd = -1;
    int m_saved = -1;
    sdk::LogSink m_previous;
};

// The cells draw on a screen of a quarter of the pixels of the default
// phone's (its points at scale 1): what they show is not looked at, and
// the drawing is most of what a cell costs. Put back at the end.
class SmallScreen {
public:
    SmallScreen() : m_saved(sdk::deviceProfile()) {
        sdk::DeviceProfile small = m_saved;
        small.scale = 1.0;
        sdk::setDeviceProfile(small);
    }
    ~SmallScreen() { sdk::setDeviceProfile(m_saved); }
    SmallScreen(const SmallScreen&) = delete;
    SmallScreen& operator=(const SmallScreen&) = delete;

private:
    sdk::DeviceProfile m_saved;
};

// What a package's run showed, for the verdict on its cells.
struct Observed {
    std::string id;             // the package
    std::vector<std::string> lines;  // the log lines from its start on
    bool started = false;       // its start answered that it plays
    bool stopped = false;       // it was stopped (or no longer plays)
    int framesAfter = 0;        // frames presented after its doors ran
    bool nextPlays = true;      // (doors at the stop) the package after it played
};

inline bool holds(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Whether a line ends with the text (a script's print of it).
inline bool said(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0) return true;
    return false;
}

// The package's problems in the order they were said: its script errors
// and its stops over a budget. The home screen's last line names the
// first. (The process keeps a few problems only, for its summary; a cell
// reads them from the lines that say them.)
inline std::vector<std::string> problemsOf(const Observed& o) {
    std::vector<std::string> list;
    const std::string error = "[LUA ERROR] ", budget = "[LUA BUDGET] package stopped: ";
    for (const std::string& l : o.lines) {
        size_t at = l.find(error);
        if (at != std::string::npos) {
            list.push_back(l.substr(at + error.size()));
            continue;
        }
        at = l.find(budget);
        if (at != std::string::npos) {
            list.push_back("it was stopped: " + l.substr(at + budget.size()));
            continue;
        }
        // The budget's other lines (a close cut short) name no call.
        at = l.find("[LUA BUDGET] ");
        if (at != std::string::npos) list.push_back(l.substr(at));
    }
    return list;
}

inline std::string shortened(const std::string& text) {
    return text.size() > 300 ? text.substr(0, 300) + "..." : text;
}

// The verdict on cell j of a unit whose package ended in its process: ""
// when it passes, else its cause and what shows it. A package of one cell
// is judged by its first problem (the home screen's last line); in a
// package of several, a refused change's error must name its line and
// every problem the package's file.
inline std::string judge(const Unit& unit, size_t j, const Observed& o, const Script& script) {
    const Cell& c = unit[j];
    const Door& door = doors()[c.door];
    const Mutation& mutation = mutations()[c.mutation];
    const std::string n = std::to_string(j);
    if (!said(o.lines, "[door] reached " + n)) return "door not reached";
    if (dryRun()) return "";
    const std::vector<std::string> problems = problemsOf(o);
    const std::string file = o.id + "/evil.qjm:";
    const std::string line = file + std::to_string(script.mutationLines[j]) + ":";
    const std::string first = problems.empty() ? "" : problems.front();
    if (refusedIn(door, mutation)) {
        if (said(o.lines, "[door] after " + n)) return "silent success: the script went on past the refused line";
        // An object of another class is refused once the override returned:
        // the error names the override's own line, above the change's.
        const std::string at = mutation.lua == std::string("do return %OTHER% end") ? file : line;
        bool named = false;
        for (const std::string& p : problems) named = named || p.find(at) != std::string::npos;
        if (!named && problems.empty()) return "silent success: no script error names the line";
        if (unit.size() == 1 && first.find(at) == std::string::npos)
            return "wrong last line: " + shortened(first) + " (wanted " + at + ")";
        if (!named) return "wrong last line: no script error names " + at;
    } else if (unit.size() == 1 && !problems.empty() && first.find(file) == std::string::npos) {
        return "wrong last line: " + shortened(first);
    }
    if (unit.size() > 1)
        for (const std::string& p : problems)
            if (p.find(file) == std::string::npos) return "wrong last line: " + shortened(p);
    if (door.atStop) {
        if (!o.nextPlays) return "the next package does not play";
    } else if (!o.stopped && o.framesAfter == 0) {
        return "no frames: the package neither plays on nor is stopped";
    } else if (unit.size() > 1 && o.stopped) {
        return "stopped: a package of several cells is stopped";
    }
    return "";
}

// The verdict on a unit: a single cell's, or for several "" when every
// cell passes, else which one did not (the parent plays them again one a
// package).
inline std::string judge(const Unit& unit, const Observed& o) {
    // The unit's script once: each cell's verdict reads its own line in it.
    const Script script = scriptOf(unit);
    for (size_t j = 0; j < unit.size(); ++j) {
        const std::string v = judge(unit, j, o, script);
        if (!v.empty()) return unit.size() == 1 ? v : "several: cell " + std::to_string(j) + ": " + v;
    }
    return "";
}

// The unit's script and what its run logged, on the error output: set
// TALVO_DOOR_SHOW in a child's environment to see why a cell fails.
inline void show(const Unit& unit, const Observed& o) {
    std::string text = "---- package " + o.id + ":";
    for (const Cell& c : unit) text += " [" + cellName(c) + "]";
    text += "\n";
    std::istringstream body(scriptOf(unit).body);
    std::string line;
    for (int n = 2; std::getline(body, line); ++n) text += std::to_string(n) + "  " + line + "\n";
    for (const std::string& l : o.lines) text += "| " + l + "\n";
    ssize_t unused = ::write(2, text.data(), text.size());
    (void)unused;
}

// Where the child keeps its transcript: where the parent, which reads
// it when the child ends in a unit, says.
inline std::string transcriptPath(const std::string& fallback) {
    const char* path = std::getenv("TALVO_DOOR_TRANSCRIPT");
    return path && *path ? path : fallback;
}

// The units the parent asked this child to play: "DxM,DxM;DxM" (door x
// mutation; a comma between the cells of a unit, a semicolon between
// units).
inline std::vector<Unit> unitsFromEnvironment() {
    std::vector<Unit> units;
    const char* text = std::getenv("TALVO_DOOR_CELLS");
    std::istringstream in(text ? text : "");
    std::string unitText;
    while (std::getline(in, unitText, ';')) {
        Unit unit;
        std::istringstream cells(unitText);
        std::string item;
        while (std::getline(cells, item, ',')) {
            const size_t x = item.find('x');
            if (x == std::string::npos) continue;
            unit.push_back(Cell{std::atoi(item.c_str()), std::atoi(item.c_str() + x + 1)});
        }
        if (!unit.empty()) units.push_back(unit);
    }
    return units;
}

// The frames a unit's doors need at most to be reached.
inline int reachFrames(const Unit& unit) {
    int frames = 0;
    for (const Cell& c : unit) frames = std::max(frames, doors()[c.door].reachFrames);
    return frames + int(unit.size()) - 1;
}

// Whether every door of the unit has run.
inline bool allReached(const Unit& unit, const std::string& text) {
    for (size_t j = 0; j < unit.size(); ++j)
        if (text.find("[door] reached " + std::to_string(j) + "\n") == std::string::npos) return false;
    return true;
}

// ---- the parent's side -----------------------------------------------

struct Outcome {
    Cell cell;
    std::string failure;  // "" when the cell passed
};

inline std::string unitsArgument(const std::vector<Unit>& units, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to && i < units.size(); ++i) {
        if (!text.empty()) text += ";";
        for (size_t j = 0; j < units[i].size(); ++j)
            text += (j ? "," : "") + std::to_string(units[i][j].door) + "x" + std::to_string(units[i][j].mutation);
    }
    return text;
}

// How a child that did not finish its cells ended, from its status and
// what it wrote since the cell began.
inline std::string endOf(int status, const std::string& since, const std::string& transcript = "") {
    const size_t hang = since.find("[door-cell] hang ");
    if (hang != std::string::npos) {
        const size_t end = since.find('\n', hang);
        const std::string line = since.substr(hang, end == std::string::npos ? std::string::npos : end - hang);
        // "[door-cell] hang N why"
        const size_t number = line.find(' ', 17);
        return "hang: " + (number == std::string::npos ? line : line.substr(number + 1));
    }
    for (const char* report : {"SUMMARY: AddressSanitizer", "ERROR: AddressSanitizer", "runtime error:",
                               "SUMMARY: UndefinedBehaviorSanitizer", "ERROR: LeakSanitizer"}) {
        const size_t at = since.find(report);
        if (at == std::string::npos) continue;
        size_t from = since.rfind('\n', at);
        from = from == std::string::npos ? 0 : from + 1;
        const size_t end = since.find('\n', at);
        return "sanitizer report: " + shortened(since.substr(from, end == std::string::npos ? std::string::npos : end - from));
    }
    int signal = 0;
    if (WIFSIGNALED(status)) signal = WTERMSIG(status);
    if (WIFEXITED(status) && WEXITSTATUS(status) > 128) signal = WEXITSTATUS(status) - 128;
    if (signal == SIGABRT) {
        // The engine's own abort says why in its last lines.
        const size_t at = transcript.rfind("assertion '");
        std::string why;
        if (at != std::string::npos && transcript.size() - at < 4096) {
            const size_t from = transcript.rfind('\n', at);
            const size_t end = transcript.find('\n', at);
            const size_t begin = from == std::string::npos ? 0 : from + 1;
            why = ": " + shortened(transcript.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        }
        return "abort" + why;
    }
    if (signal) return "signal: " + std::string(strsignal(signal));
    if (WIFEXITED(status) && WEXITSTATUS(status) == StepWatch::kHangExit) return "hang";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 6)
        return "hang: the home screen's watch ended the process (exit 6)";
    return "the process ended in the cell (exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
}

// One child process playing units[from, to): the verdicts of the units
// it finished (by index), and the index of the unit it ended in (to when
// none) with that unit's failure.
struct ChildRun {
    std::map<size_t, std::string> verdicts;
    size_t endedIn = 0;
    std::string failure;
    // Whether the unit it ended in had run a door: before, the child was
    // still starting it (and stopping the unit before).
    bool doorRan = false;
    // Every unit ended, but the child did not (the last unit's stop, or
    // the default package after it).
    std::string afterTheLast;
};

inline ChildRun runChild(const std::vector<Unit>& units, size_t from, size_t to, const std::string& worker,
                         const std::string& logPath) {
    // This very program, even when its file was built again meanwhile.
    const std::string self = "/proc/" + std::to_string(getpid()) + "/exe";
    ChildRun r;
    r.endedIn = to;
    // Leak reports come at a child's end and name no cell: off in the
    // children (the other test programs check leaks).
    // Each child's device roots lie in a scratch folder of its own, so
    // that the children of parts run side by side do not share packages.
    const std::string transcriptFile = logPath + ".transcript";
    const std::string scratch = logPath + ".scratch";
    const std::string command = "env TALVO_DOOR_CELLS=\"" + unitsArgument(units, from, to) +
                                "\" TALVO_DOOR_TRANSCRIPT=" + talvotest::shellQuoted(transcriptFile) +
                                " TALVO_TEST_TMP=" + talvotest::shellQuoted(scratch) +
                                " \"ASAN_OPTIONS=${ASAN_OPTIONS}:detect_leaks=0\"" +
                                // Freed memory filled in the release build too, so that a use after
                                // free (a "release to zero" cell's fault) fails there as under the
                                // sanitizers rather than reading what was left.
                                " MALLOC_PERTURB_=165 " + talvotest::shellQuoted(self) +
                                " --gtest_also_run_disabled_tests --gtest_filter=" + worker;
    int status = -1;
    {
        talvotest::BackgroundRun child(command, logPath);
        // A child says each unit as it goes, and ends a step that does
        // not come back itself: one that says nothing for ten minutes is
        // stuck past its own watch.
        size_t seen = 0;
        auto quiet = std::chrono::steady_clock::now();
        while ((status = child.waitForExit(1.0)) == -1) {
            const size_t size = talvotest::readAll(logPath).size();
            if (size != seen) {
                seen = size;
                quiet = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - quiet > std::chrono::minutes(10)) {
                status = child.killWith(SIGKILL);
                break;
            }
        }
    }
    std::system(("rm -rf " + talvotest::shellQuoted(scratch)).c_str());
    const std::string log = talvotest::readAll(logPath);
    std::string transcript = talvotest::readAll(transcriptFile);
    if (transcript.size() > 65536) transcript.erase(0, transcript.size() - 65536);
    int lastBegun = -1;
    size_t lastBegunAt = 0;
    std::istringstream in(log);
    std::string line;
    size_t offset = 0;
    while (std::getline(in, line)) {
        const size_t lineAt = offset;
        offset += line.size() + 1;
        const size_t at = line.find("[door-cell] ");
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + 12));
        std::string what;
        int index = -1;
        words >> what >> index;
        if (what == "begin") {
            lastBegun = index;
            lastBegunAt = lineAt;
        } else if (what == "end") {
            std::string rest;
            std::getline(words, rest);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            r.verdicts[from + size_t(index)] = rest == "pass" ? "" : rest;
        }
    }
    for (size_t i = from; i < to; ++i) {
        if (r.verdicts.count(i)) continue;
        r.endedIn = i;
        const std::string end = endOf(status, log.substr(lastBegunAt), transcript);
        if (int(i - from) == lastBegun) {
            r.failure = end;
            const size_t begun = transcript.rfind("[door-cell] begin " + std::to_string(i - from) + "\n");
            r.doorRan = begun != std::string::npos && transcript.find("[door] reached", begun) != std::string::npos;
        } else {
            r.failure = "not begun: the child ended before it (" + end + ")";
        }
        break;
    }
    if (r.endedIn == to && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        r.afterTheLast = "after its package: " + endOf(status, log.substr(lastBegunAt), transcript);
    return r;
}

// Plays the units in as few children as it can. A unit of several cells
// whose cells do not all pass (or that ends its child) is played again one
// cell a package. A unit of one that ends its child while it starts (no
// door of it ran yet) is played again alone, and if alone it passes, after
// the unit before it, to name the one whose fault it is; one that ends its
// child after its door ran is its own fault (the sanitizers report the
// first bad access).
inline std::vector<Outcome> playUnits(std::vector<Unit> units, const std::string& worker,
                                      const std::string& folder) {
    std::vector<Outcome> outcomes;
    int child = 0;
    auto logOf = [&folder, &child]() { return folder + "/child-" + std::to_string(child++) + ".log"; };
    std::vector<Unit> split;
    auto settle = [&](size_t i, const std::string& verdict) {
        const Unit& u = units[i];
        if (u.size() > 1 && !verdict.empty()) {
            for (const Cell& c : u) split.push_back({c});
            return;
        }
        for (const Cell& c : u) outcomes.push_back(Outcome{c, verdict});
    };
    for (int round = 0; round < 2; ++round) {
        size_t from = 0;
        while (from < units.size()) {
            ChildRun r = runChild(units, from, units.size(), worker, logOf());
            for (const auto& v : r.verdicts) settle(v.first, v.second);
            if (r.endedIn >= units.size()) {
                if (!r.afterTheLast.empty() && !outcomes.empty() && outcomes.back().failure.empty())
                    outcomes.back().failure = r.afterTheLast;
                break;
            }
            const size_t k = r.endedIn;
            std::string failure = r.failure;
            if (units[k].size() == 1 && k > from && !r.doorRan) {
                const ChildRun alone = runChild(units, k, k + 1, worker, logOf());
                if (alone.endedIn == k + 1 && alone.verdicts.count(k) && alone.verdicts.at(k).empty()) {
                    // Alone it passes: what was left before it ended the child.
                    const ChildRun pair = runChild(units, k - 1, k + 1, worker, logOf());
                    if (pair.endedIn <= k) {
                        for (Outcome& o : outcomes)
                            if (units[k - 1].size() == 1 && o.cell.door == units[k - 1][0].door &&
                                o.cell.mutation == units[k - 1][0].mutation && o.failure.empty())
                                o.failure = "what it left ended the next cell's process: " + failure;
                        failure = "";
                    } else {
                        failure = "only after earlier cells of its process: " + failure;
                    }
                } else if (alone.endedIn == k) {
                    failure = alone.failure;
                } else if (alone.verdicts.count(k)) {
                    failure = alone.verdicts.at(k);
                }
            }
            settle(k, failure.empty() && units[k].size() > 1 ? "ended its process" : failure);
            from = k + 1;
        }
        // The cells of the units of several that did not all pass, one a
        // package.
        units.swap(split);
        split.clear();
    }
    return outcomes;
}

inline std::vector<Outcome> playCells(const std::vector<Cell>& cells, const std::string& worker,
                                      const std::string& folder) {
    return playUnits(unitsOf(cells), worker, folder);
}

// The cause of a failure, for grouping: the words before the first colon.
inline std::string causeOf(const std::string& failure) {
    const size_t colon = failure.find(':');
    return colon == std::string::npos ? failure : failure.substr(0, colon);
}

// TALVO_DOOR_ONLY=TEXT keeps the cells whose name holds the text (to play
// again what a run failed).
inline std::vector<Cell> onlyAsked(std::vector<Cell> cells) {
    const char* only = std::getenv("TALVO_DOOR_ONLY");
    if (!only || !*only) return cells;
    std::vector<Cell> kept;
    for (const Cell& c : cells)
        if (cellName(c).find(only) != std::string::npos) kept.push_back(c);
    return kept;
}

// Reports the outcomes of one batch: a line of figures, and one test
// failure per failed cell naming it and why.
inline void report(const std::string& batch, const std::vector<Outcome>& outcomes) {
    std::map<std::string, int> causes;
    int failed = 0;
    for (const Outcome& o : outcomes) {
        if (o.failure.empty()) continue;
        ++failed;
        ++causes[causeOf(o.failure)];
        ADD_FAILURE() << cellName(o.cell) << ": " << o.failure;
    }
    std::printf("[door table] %s: %zu cells, %d failed", batch.c_str(), outcomes.size(), failed);
    for (const auto& c : causes) std::printf("; %s %d", c.first.c_str(), c.second);
    std::printf("\n");
    for (const Outcome& o : outcomes)
        if (!o.failure.empty()) std::printf("[door table] FAILED %s: %s\n", cellName(o.cell).c_str(), o.failure.c_str());
    std::fflush(stdout);
}

}  // namespace doortable

#endif
