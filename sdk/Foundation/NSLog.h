#ifndef SDK_FOUNDATION_NSLOG_H
#define SDK_FOUNDATION_NSLOG_H

#include <functional>
#include <string>

// The platform log: one line per call, "<time> <process>[<pid>] <text>"
// on stderr. Tests replace the sink to capture lines. GLib's log (the
// text engine's libraries') is written through it, gate and all
// (LibraryLog.cpp).
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace sdk {
using LogSink = std::function<void(const std::string& line)>;
// Installs a sink that receives the text of each line (without the time
// and process prefix); an empty function restores stderr. Returns the
// previous sink.
LogSink setLogSink(LogSink sink);
void logLine(const std::string& text);

// Decides whether a line is written (the script host counts the lines
// written for a package against its share of the log, and writes a repeat
// once): it sees every line that would be written, trace lines included,
// from any thread, before the sink. Null: every line is.
// trace says whether the line is a trace line (below).
using LineGate = bool (*)(const std::string& text, bool trace);
void setLineGate(LineGate gate);
// Whether the gate lets text through, for lines written elsewhere than
// the platform log (the engine's lines on standard output).
bool lineAdmitted(const std::string& text, bool trace = false);

// A trace line: one that says what a program does step by step, not
// that anything went wrong. It goes to an installed sink like any line
// (tests read it there); on stderr it shows only in a verbose log (a
// host's --verbose, sdk::setVerboseLog), so that a plain run's stderr
// holds its warnings and its summary.
void traceLine(const std::string& text);
// printf-style, without the NSLog's object placeholder.
void traceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether a trace line written now goes anywhere: callers that format a
// line of their own ask first.
bool traceLinesShown();

// While one of these (or a hold not yet released) lives on a thread, that thread's lines for stderr are
// gathered and leave in one write when the outermost one ends (or once
// they fill 16 KB), instead of one write each: the engine's frame holds
// one, so the trace lines of a frame cost no system call each. Lines for a
// sink still arrive one by one, at once.
void holdLogLines();
void releaseLogLines();

class LogLineBatch {
public:
    LogLineBatch() { holdLogLines(); }
    ~LogLineBatch() { releaseLogLines(); }
    LogLineBatch(const LogLineBatch&) = delete;
    LogLineBatch& operator=(const LogLineBatch&) = delete;
};

// Writes this thread's gathered lines now (before the program stops on
// purpose, say).
void flushLogLines();
}  // namespace sdk

#endif
