#ifndef TESTS_RUNTIME_RUNTIMETESTSUPPORT_H
#define TESTS_RUNTIME_RUNTIMETESTSUPPORT_H

#include <string>
#include <vector>

#include "LogCapture.h"
#include "StubApplication.h"

// Engine log lines written since the last call (collected from the first
// call on, for the rest of the run).
inline std::vector<std::string> takeLogLines()
{
    static talvotest::LogCapture* capture = new talvotest::LogCapture();
    return capture->take();
}

#endif
