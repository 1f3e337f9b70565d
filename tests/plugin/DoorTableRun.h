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

// What a cell's run showed, for the verdict.
struct Observed {
    std::string id;             // the cell's package
    std::vector<std::string> lines;  // the log lines from the cell's start on
    bool started = false;       // its start answered that it plays
    bool stopped = false;       // it was stopped (or no longer plays)
    int framesAfter = 0;        // frames presented after the door ran
    bool nextPlays = true;      // (doors at the stop) the package after it played
};

inline bool holds(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// The package's problems in the order they were said: its script errors
// and its stop over a budget. The home screen's last line names the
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

// The verdict on a cell that ended in its process: "" when it passes,
// else its cause and what shows it.
inline std::string judge(const Cell& c, const Observed& o) {
    const Door& door = doors()[c.door];
    const Mutation& mutation = mutations()[c.mutation];
    const Script script = scriptOf(c);
    if (!holds(o.lines, "[door] reached")) return "door not reached";
    const std::vector<std::string> problems = problemsOf(o);
    const std::string file = o.id + "/evil.qjm:";
    const std::string first = problems.empty() ? "" : problems.front();
    if (mutation.refused) {
        if (holds(o.lines, "[door] after")) return "silent success: the script went on past the refused line";
        if (problems.empty()) return "silent success: no script error names the line";
        const std::string line = file + std::to_string(script.mutationLine) + ":";
        if (first.find(line) == std::string::npos)
            return "wrong last line: " + shortened(first) + " (wanted " + line + ")";
    } else if (!problems.empty() && first.find(file) == std::string::npos) {
        return "wrong last line: " + shortened(first);
    }
    if (door.atStop) {
        if (!o.nextPlays) return "the next package does not play";
    } else if (!o.stopped && o.framesAfter == 0) {
        return "no frames: the package neither plays on nor is stopped";
    }
    return "";
}

// The cell's script and what its run logged, on the error output: set
// TALVO_DOOR_SHOW in a child's environment to see why a cell fails.
inline void show(const Cell& c, const Observed& o) {
    std::string text = "---- " + cellName(c) + " (package " + o.id + ")\n";
    std::istringstream body(scriptOf(c).body);
    std::string line;
    for (int n = 2; std::getline(body, line); ++n) text += std::to_string(n) + "  " + line + "\n";
    for (const std::string& l : o.lines) text += "| " + l + "\n";
    ssize_t unused = ::write(2, text.data(), text.size());
    (void)unused;
}

// Where the child keeps its transcript: where the parent, which reads
// it when the child ends in a cell, says.
inline std::string transcriptPath(const std::string& fallback) {
    const char* path = std::getenv("TALVO_DOOR_TRANSCRIPT");
    return path && *path ? path : fallback;
}

// The cells the parent asked this child to play.
inline std::vector<Cell> cellsFromEnvironment() {
    std::vector<Cell> cells;
    const char* text = std::getenv("TALVO_DOOR_CELLS");
    std::istringstream in(text ? text : "");
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t x = item.find('x');
        if (x == std::string::npos) continue;
        cells.push_back(Cell{std::atoi(item.c_str()), std::atoi(item.c_str() + x + 1)});
    }
    return cells;
}

// ---- the parent's side -----------------------------------------------

struct Outcome {
    Cell cell;
    std::string failure;  // "" when the cell passed
};

inline std::string cellsArgument(const std::vector<Cell>& cells, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to && i < cells.size(); ++i)
        text += (text.empty() ? "" : ",") + std::to_string(cells[i].door) + "x" + std::to_string(cells[i].mutation);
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

// One child process playing cells[from, to); the outcomes of the cells it
// finished, and the index of the cell it ended in (to when none) with
// that cell's failure.
struct ChildRun {
    std::vector<Outcome> done;
    size_t endedIn = 0;
    std::string failure;
    // Whether the cell it ended in had run its door: before, the child
    // was still starting it (and stopping the cell before).
    bool doorRan = false;
};

inline ChildRun runChild(const std::vector<Cell>& cells, size_t from, size_t to, const std::string& worker,
                         const std::string& logPath) {
    // This very program, even when its file was built again meanwhile.
    const std::string self = "/proc/" + std::to_string(getpid()) + "/exe";
    ChildRun r;
    r.endedIn = to;
    // Leak reports come at a child's end and name no cell: off in the
    // children (the other test programs check leaks).
    const std::string transcriptFile = logPath + ".transcript";
    const std::string command = "env TALVO_DOOR_CELLS=" + cellsArgument(cells, from, to) +
                                " TALVO_DOOR_TRANSCRIPT=" + talvotest::shellQuoted(transcriptFile) +
                                " \"ASAN_OPTIONS=${ASAN_OPTIONS}:detect_leaks=0\" " + talvotest::shellQuoted(self) +
                                " --gtest_also_run_disabled_tests --gtest_filter=" + worker;
    int status = -1;
    {
        talvotest::BackgroundRun child(command, logPath);
        // A child says each cell as it goes, and ends a step that does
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
    const std::string log = talvotest::readAll(logPath);
    std::string transcript = talvotest::readAll(transcriptFile);
    if (transcript.size() > 65536) transcript.erase(0, transcript.size() - 65536);
    std::map<int, std::string> verdicts;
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
            verdicts[index] = rest == "pass" ? "" : rest;
        }
    }
    for (size_t i = from; i < to; ++i) {
        const int index = int(i - from);
        const auto v = verdicts.find(index);
        if (v == verdicts.end()) {
            r.endedIn = i;
            if (index == lastBegun) {
                r.failure = endOf(status, log.substr(lastBegunAt), transcript);
                const size_t begun = transcript.rfind("[door-cell] begin " + std::to_string(index) + "\n");
                r.doorRan = begun != std::string::npos && transcript.find("[door] reached", begun) != std::string::npos;
            } else {
                r.failure = "not begun: the child ended before it (" + endOf(status, log.substr(lastBegunAt), transcript) + ")";
            }
            break;
        }
        r.done.push_back(Outcome{cells[i], v->second});
    }
    if (r.endedIn == to && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        // Every cell ended, but the child did not: its last stop (the
        // switch to the default package) or its end.
        if (!r.done.empty() && r.done.back().failure.empty())
            r.done.back().failure = "after its cell: " + endOf(status, log.substr(lastBegunAt), transcript);
    }
    return r;
}

// Plays the cells in as few children as it can: on a cell that ends its
// child, that cell is played again alone (and with the cell before it, if
// alone it passes), to name the cell whose fault it is.
inline std::vector<Outcome> playCells(const std::vector<Cell>& cells, const std::string& worker,
                                      const std::string& folder) {
    std::vector<Outcome> outcomes;
    size_t from = 0;
    int child = 0;
    auto logOf = [&folder, &child]() { return folder + "/child-" + std::to_string(child++) + ".log"; };
    while (from < cells.size()) {
        ChildRun r = runChild(cells, from, cells.size(), worker, logOf());
        outcomes.insert(outcomes.end(), r.done.begin(), r.done.end());
        if (r.endedIn >= cells.size()) break;
        const size_t k = r.endedIn;
        std::string failure = r.failure;
        // A cell that ended its child after its door ran is its own
        // fault (the sanitizers report the first bad access); one that
        // ended it while it started is played again alone.
        if (k > from && !r.doorRan) {
            const ChildRun alone = runChild(cells, k, k + 1, worker, logOf());
            if (alone.endedIn == k + 1 && !alone.done.empty() && alone.done[0].failure.empty()) {
                // Alone it passes: what was left before it ended the child.
                const ChildRun pair = runChild(cells, k - 1, k + 1, worker, logOf());
                if (pair.endedIn <= k) {
                    Outcome& before = outcomes.back();
                    if (before.failure.empty())
                        before.failure = "what it left ended the next cell's process: " + failure;
                    failure = "";
                } else {
                    failure = "only after earlier cells of its process: " + failure;
                }
            } else if (alone.endedIn == k) {
                failure = alone.failure;
            } else if (!alone.done.empty()) {
                failure = alone.done[0].failure;
            }
        }
        outcomes.push_back(Outcome{cells[k], failure});
        from = k + 1;
    }
    return outcomes;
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
