#include "Foundation/NSLog.h"
#include <gtest/gtest.h>

TEST(NSLog, SinkReceivesFormattedLine) {
    std::string got;
    auto old = sdk::setLogSink([&](const std::string& l) { got = l; });
    NSLog("%s %d", "answer", 42);
    sdk::setLogSink(old);
    EXPECT_EQ(got, "answer 42");
}
