/*
 * Gives a test its own folder tree and points the process-wide roots, settings and device profile
 * at it. SetUp puts the roots and settings in place before it opens the store, whose path lies
 * inside the device root. TearDown closes the store first, then clears the shared settings and
 * roots so that nothing carries over into the next test.
 */
#include "AppFixture.h"

#include "ProgramRun.h"
#include "TalvoCoreData.h"

#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "UIKit/SDKDeviceProfile.h"

#include <sys/stat.h>

namespace apptest {

void setCatalogueSettings() {
    sdk::Settings& s = sdk::Settings::shared();
    s.setStringForKey("0123456789abcdef", "catalogue.client_text");
    s.setStringForKey("session.talvo.test", "catalogue.session_host");
    s.setStringForKey("im.talvo.test", "catalogue.service_domain");
    s.setStringForKey("vendor.talvo.test", "catalogue.vendor_host");
    s.setStringForKey("http://127.0.0.1:9", "catalogue.staging_url");
}

// The nine permission bits, or -1 when stat fails; a link is followed to its target.
int fileMode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

void AppTest::SetUp() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("app-") + info->test_suite_name() + "-" + info->name();
    // Parameterized tests have slashes in their names, which would otherwise become nested
    // folders.
    for (char& c : name)
        if (c == '/') c = '_';
    std::string base = talvotest::freshFolder(name);
    root = base + "/device";
    bundle = base + "/bundle";
    sdk::createDirectories(root);
    sdk::createDirectories(bundle);
    sdk::setDeviceRoot(root);
    sdk::setBundleRoot(bundle);
    sdk::Settings::shared().clear();
    setCatalogueSettings();
    sdk::setDeviceProfile(sdk::iPhoneProfile());
    talvopapers::TalvoCoreData::openStoreAtPath(root + "/Documents/TalvoPapers_iPhone.sqlite");
}

void AppTest::TearDown() {
    talvopapers::TalvoCoreData::closeStore();
    sdk::Settings::shared().clear();
    sdk::setDeviceRoot("");
    sdk::setBundleRoot("");
}

}  // namespace apptest
