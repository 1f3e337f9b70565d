/*
 * Runs the runtime tests around a single TestApplication, created after GoogleTest has read its
 * arguments and deleted once the tests have run. Tests reach it through testApplication(), which
 * returns null until main has created it, so static initialisers cannot use it.
 */
#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"

static TestApplication* s_app = nullptr;

TestApplication* testApplication()
{
    return s_app;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    s_app = new TestApplication();
    int result = RUN_ALL_TESTS();
    delete s_app;
    return result;
}

#include <mutex>
#include "Foundation/NSLog.h"

static std::mutex s_logLock;
static std::vector<std::string> s_lines;
static bool s_sinkInstalled = false;

std::vector<std::string> takeLogLines()
{
    if (!s_sinkInstalled) {
        s_sinkInstalled = true;
        sdk::setLogSink([](const std::string& line) {
            std::lock_guard<std::mutex> guard(s_logLock);
            s_lines.push_back(line);
        });
    }
    std::lock_guard<std::mutex> guard(s_logLock);
    std::vector<std::string> out;
    out.swap(s_lines);
    return out;
}
