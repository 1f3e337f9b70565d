#ifndef TESTS_FOUNDATION_FLAVOURLOGCAPTURE_H
#define TESTS_FOUNDATION_FLAVOURLOGCAPTURE_H

#include "LogCapture.h"
#include "platform/CCPlatformMacros.h"

// Collects the engine's log lines while alive and selects a flavour,
// restoring both afterwards.
class LogCapture : public talvotest::LogCapture {
public:
    explicit LogCapture(bool pluginFlavour = false) : m_bOldFlavour(talvo2d::isPluginFlavour()) {
        talvo2d::setPluginFlavour(pluginFlavour);
    }
    ~LogCapture() { talvo2d::setPluginFlavour(m_bOldFlavour); }

private:
    bool m_bOldFlavour;
};

#endif
