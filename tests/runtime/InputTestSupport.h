#ifndef TESTS_INPUT_INPUTTESTSUPPORT_H
#define TESTS_INPUT_INPUTTESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cocoa/CCPoolManager.h"
#include "cocoa/CCSet.h"
#include "platform/CCPlatformMacros.h"
#include "touch_dispatcher/CCTouch.h"

namespace inputtest {

// Ordered record of what receivers saw, compared as a whole.
struct DeliveryLog {
    std::vector<std::string> lines;
    void add(const std::string& s) { lines.push_back(s); }
};

// "{1,3}" for a set of touches, ids sorted (sets walk in address order).
inline std::string idsOf(talvo2d::CCSet* set)
{
    std::vector<int> ids;
    for (auto it = set->begin(); it != set->end(); ++it) {
        ids.push_back(static_cast<talvo2d::CCTouch*>(*it)->getID());
    }
    std::sort(ids.begin(), ids.end());
    std::string s = "{";
    for (size_t i = 0; i < ids.size(); ++i) {
        s += (i ? "," : "") + std::to_string(ids[i]);
    }
    return s + "}";
}

// Clears the current autorelease pool, as the end of a frame does.
inline void drainPool()
{
    talvo2d::CCPoolManager::sharedPoolManager()->pop();
}

// Drains the autorelease pool after each test so the sanitizers see
// every object freed.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { talvo2d::setPluginFlavour(true); }
    void TearDown() override
    {
        talvo2d::CCPoolManager::sharedPoolManager()->pop();
        talvo2d::setPluginFlavour(true);
    }
};

}  // namespace inputtest

#endif
