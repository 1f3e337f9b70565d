/*
 * Swaps in a log sink that appends to a public vector, which a test reads directly or searches by
 * substring.
 */
#ifndef TESTS_MATH_LOGCAPTURE_H
#define TESTS_MATH_LOGCAPTURE_H

#include <string>
#include <vector>

#include "Foundation/NSLog.h"
#include "platform/CCPlatformMacros.h"

// Collects the engine's log lines while alive and selects a flavour,
// restoring both afterwards.
class LogCapture {
public:
    explicit LogCapture(bool pluginFlavour = false)
        : m_bOldFlavour(talvo2d::CCIsPluginFlavour()) {
        talvo2d::CCSetPluginFlavour(pluginFlavour);
        // The sink keeps this object's address, so the capture must stay where it was built until
        // the destructor puts the old sink back.
        m_oldSink = sdk::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() {
        sdk::setLogSink(m_oldSink);
        talvo2d::CCSetPluginFlavour(m_bOldFlavour);
    }
    bool contains(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    bool m_bOldFlavour;
    sdk::LogSink m_oldSink;
};

#endif
