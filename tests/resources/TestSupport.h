#ifndef TESTS_RESOURCES_TESTSUPPORT_H
#define TESTS_RESOURCES_TESTSUPPORT_H

#include "Foundation/NSLog.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// Captures the platform log lines for the life of the object.
class LogCapture {
public:
    LogCapture() {
        previous_ = sdk::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { sdk::setLogSink(previous_); }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& text) {
        for (const std::string& l : lines()) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::string all() {
        std::string s;
        for (const std::string& l : lines()) s += l + "\n";
        return s;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    sdk::LogSink previous_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

inline std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string dataPath(const std::string& name) { return std::string(TALVO_TEST_DIR) + "/data/" + name; }

}  // namespace testsupport

#endif
