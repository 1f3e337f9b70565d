/*
 * Gives each test a pair of emptied folders and points the engine's file utilities at them. The
 * roots are set before the shared instance is purged, so the one fetched next starts out with
 * them; TearDown drains the pool first, then purges the instance and blanks the roots.
 */
#include "DeviceRoots.h"

#include "Foundation/PathPolicy.h"
#include "Golden.h"
#include "ProgramRun.h"
#include "cocoa/CCPoolManager.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCFileUtilsIOS.h"

#include <cstdlib>

namespace talvotest {

void DeviceRootsTest::SetUp() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = scratchPath(m_sPrefix + "-" + info->test_suite_name() + "-" + info->name());
    bundle = root + "/bundle/";
    docs = root + "/docs/";
    // A failed command ends SetUp here, before the engine is pointed at folders that were not
    // made.
    ASSERT_EQ(std::system(("rm -rf " + shellQuoted(root) + " && mkdir -p " + shellQuoted(bundle) + " " + shellQuoted(docs)).c_str()), 0);
    talvo2d::CCFileUtilsIOS::setApplicationRoots(bundle, docs);
    talvo2d::CCFileUtils::purgeFileUtils();
    fu = talvo2d::CCFileUtils::sharedFileUtils();
    talvo2d::CCPoolManager::sharedPoolManager()->push();
}

void DeviceRootsTest::TearDown() {
    talvo2d::CCPoolManager::sharedPoolManager()->pop();
    talvo2d::CCFileUtils::purgeFileUtils();
    talvo2d::CCPoolManager::purgePoolManager();
    talvo2d::CCFileUtilsIOS::setApplicationRoots("", "");
    sdk::setReadRoots({});
    fu = nullptr;
}

}  // namespace talvotest
