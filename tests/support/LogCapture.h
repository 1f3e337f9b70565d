#ifndef TESTS_SUPPORT_LOGCAPTURE_H
#define TESTS_SUPPORT_LOGCAPTURE_H

// Collects the log lines written while the object lives, then gives the
// log back to whoever had it.

#include "Foundation/NSLog.h"

#include <mutex>
#include <string>
#include <vector>

namespace talvotest {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(const std::string& text) const;
    // Lines holding the text.
    int count(const std::string& text) const;
    // Index of the first line holding the text, or -1.
    int lineOf(const std::string& text) const;
    // Every line, one a line.
    std::string all() const;
    // The lines so far, which are then forgotten.
    std::vector<std::string> take();
    void clear();

    // What was logged. Threads of the engine may log at any time: read it
    // directly only once they are quiet, otherwise through the calls above.
    std::vector<std::string> lines;

private:
    mutable std::mutex m_mutex;
    sdk::LogSink m_previous;
};

}  // namespace talvotest

#endif
