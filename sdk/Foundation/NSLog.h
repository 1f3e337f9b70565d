#ifndef SDK_FOUNDATION_NSLOG_H
#define SDK_FOUNDATION_NSLOG_H

#include <functional>
#include <string>

// The platform log: one line per call, "<time> <process>[<pid>] <text>"
// on stderr. Tests replace the sink to capture lines.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace sdk {
using LogSink = std::function<void(const std::string& line)>;
// Installs a sink that receives the text of each line (without the time
// and process prefix); an empty function restores stderr. Returns the
// previous sink.
LogSink setLogSink(LogSink sink);
void logLine(const std::string& text);
}  // namespace sdk

#endif
