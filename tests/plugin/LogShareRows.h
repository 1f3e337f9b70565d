#ifndef TESTS_PLUGIN_LOGSHAREROWS_H
#define TESTS_PLUGIN_LOGSHAREROWS_H

// The packages that flood the log, played a minute of the stepped clock in
// the home screen and in the application's preview: whatever they write,
// and wherever it is written (their calls, their frames, their movie), the
// log holds under 1 MB of it.


#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace logshare {

struct Row {
    const char* id;
    const char* what;
    std::string setup;
    const char* movie;  // copied into the package as movie.qjf, or null
    const char* line;   // what each of its lines holds
    unsigned long tried;  // lines it writes in the minute, at least
};

// Both packages ask for one frame a second: a minute is 60 frames.
inline std::vector<Row> rows() {
    const std::string oneFrameASecond = "sceneControllerLayer():setFPS(1)\n";
    return {
        {"9561", "a movie whose two frames trace 3,000 lines each",
         oneFrameASecond + "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'movie.qjf'))\n"
                           "sceneControllerLayer():addChild(node)\n"
                           "node:setRepeat(true)\n"
                           "node:runAction()\n",
         "trace_flood.swf", "frame traces line ", 150000},
        {"9562", "2,000 refused reads a frame, each of its own name",
         oneFrameASecond + "local files = CCFileUtils:sharedFileUtils()\n"
                           "local frame = 0\n"
                           "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
                           "  frame = frame + 1\n"
                           "  for i = 1, 2000 do pcall(files.getFileDataForLua, files, 'f' .. frame .. '_' .. i, 'w') end\n"
                           "end, 0, false)\n",
         nullptr, "refused the mode", 100000},
    };
}

// Writers that no script call of the package makes: the text engine's own
// warnings (its library's, for text that is not UTF-8) and the trace lines
// of the package's stop (one a node leaving the stage). What the package's
// play and stop write together keeps to its share: the burst and the rate
// for the seconds it played.
struct WriterRow {
    const char* id;
    const char* what;
    std::string setup;
    double seconds;  // of the engine's clock, at the package's own frame rate
    const char* saidOnce;  // a line the log holds exactly once, or null
};

inline std::vector<WriterRow> writerRows() {
    return {
        {"9563", "600 texts a frame that are not UTF-8, 5 frames a second",
         "sceneControllerLayer():setFPS(5)\n"
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()\n"
         "  for i = 1, 600 do\n"
         "    local image = CCImage:new()\n"
         "    image:initWithString('\\255\\254' .. i, 0, 0, 0x33, 'Helvetica', 12)\n"
         "    image:release()\n"
         "  end\n"
         "end, 0, false)\n",
         10, "9563/evil.qjm:6: the text to draw is not UTF-8: each of its bytes that is not is drawn as the "
             "replacement character (U+FFFD)"},
        {"9564", "the stop of a package of 20,000 nodes",
         "local layer = sceneControllerLayer()\n"
         "for i = 1, 20000 do layer:addChild(CCNode:create()) end\n",
         1, nullptr},
    };
}

// The share the settings give (lua.log_burst_bytes and
// lua.log_bytes_per_second at their defaults) for seconds of play, and
// room for the host's own lines about the package's start and stop.
inline size_t shareFor(double seconds) { return 256 * 1024 + size_t(10 * 1024 * seconds) + 16 * 1024; }

// The bytes of the log lines (as bytesWritten counts them) up to the one
// that holds marker, that one included; all of them when none does.
inline size_t bytesUpTo(const std::vector<std::string>& logLines, const std::string& marker) {
    size_t bytes = 0;
    for (const std::string& line : logLines) {
        bytes += line.size() + 44;
        if (line.find(marker) != std::string::npos) break;
    }
    return bytes;
}

// Budgets no machine reaches: the rows are about the log, and a package
// stopped over its time would write nothing more.
inline std::vector<std::pair<const char*, const char*>> budgets() {
    return {{"lua.call_time_limit_ms", "20000"},          {"lua.setup_time_limit_ms", "200000"},
            {"lua.frame_time_limit_ms", "40000"},         {"swfplayer.frame_time_limit_ms", "40000"},
            {"talvo.frame_cpu_limit_ms", "3600000"}};
}

// The bytes the lines would take on standard error, each with the time and
// process before it (43 bytes) and its line end, and the standard output's
// text as it is.
inline size_t bytesWritten(const std::vector<std::string>& logLines, const std::string& printed) {
    size_t bytes = printed.size();
    for (const std::string& line : logLines) bytes += line.size() + 44;
    return bytes;
}

// How many log lines hold text.
inline unsigned long logLinesHolding(const std::vector<std::string>& logLines, const std::string& text) {
    unsigned long n = 0;
    for (const std::string& line : logLines)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

// How many lines holding text were written, on both streams.
inline unsigned long linesHolding(const std::vector<std::string>& logLines, const std::string& printed,
                                  const std::string& text) {
    unsigned long n = 0;
    for (const std::string& line : logLines)
        if (line.find(text) != std::string::npos) ++n;
    for (size_t at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1)) ++n;
    return n;
}

// The engine and trace lines the share dropped, from its "[PACKAGE LOG]
// ... N engine line(s) and M trace line(s) ... dropped" sums.
inline unsigned long engineLinesDropped(const std::vector<std::string>& logLines) {
    unsigned long n = 0;
    for (const std::string& line : logLines) {
        if (line.find("[PACKAGE LOG] ") == std::string::npos || line.find(" dropped in the last ") == std::string::npos)
            continue;
        for (const char* kind : {" engine line(s)", " trace line(s)"}) {
            const size_t at = line.find(kind);
            if (at == std::string::npos) continue;
            size_t start = at;
            while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') --start;
            n += std::strtoul(line.c_str() + start, nullptr, 10);
        }
    }
    return n;
}

}  // namespace logshare

#endif
