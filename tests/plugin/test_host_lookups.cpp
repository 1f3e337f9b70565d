#include "App2DDelegate.h"
#include "HostilePackageFixture.h"
#include "Foundation/PackageContract.h"
#include "ScriptPackage.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/ios/CCApplication.h"

#include <string>

// The file utilities' lookups (search paths, resolution order, the lookup
// table) are the host's: what it set before its first package is what
// every stop gives back, whatever the packages added, the shared scripts'
// search paths among them.
class HostLookupsTest : public HostilePackageFixture {
protected:
    static App2DDelegate* app() { return static_cast<App2DDelegate*>(talvo2d::CCApplication::sharedApplication()); }
};

TEST_F(HostLookupsTest, EachStopGivesTheHostItsOwnLookups) {
    useLookBudgets();
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7390",
                                     "local files = CCFileUtils:sharedFileUtils()\n"
                                     "files:addSearchPath('7390/')\nfiles:addSearchResolutionsOrder('hd')"));
    // The saved choice names no package, so the view starts none: the host
    // sets its lookups on the running engine before its first package.
    ASSERT_TRUE(scriptpackage::writeFile(
        sdk::package::preferencesPath(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>" +
            std::string(sdk::package::kPrefKeyCurrentWallpaperID) + "</key><string>none</string></dict></plist>\n"));
    TalvoWallpaperView* view = makeView();
    step(2);
    ASSERT_EQ(app()->playingId(), "") << all();
    talvo2d::CCFileUtils* files = talvo2d::CCFileUtils::sharedFileUtils();
    files->addSearchPath("host-fonts/");
    files->setSearchResolutionsOrder({"host-hd"});
    talvo2d::CCDictionary* table = new talvo2d::CCDictionary();
    table->setObject(talvo2d::CCString::create("host-title.png"), "title.png");
    files->setFilenameLookupDictionary(table);
    table->release();
    const std::string host = fileLookups();

    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(5);
    EXPECT_NE(fileLookups().find("/script/"), std::string::npos)
        << "the shared scripts are not found by name: " << fileLookups();
    app()->stopPackage();
    EXPECT_EQ(fileLookups(), host) << "after the first package's stop";

    ASSERT_EQ(show(view, "7390"), 1) << all();
    step(3);
    app()->stopPackage();
    EXPECT_EQ(fileLookups(), host) << "after a package that added its own";
    ASSERT_EQ(show(view, "4524"), 1) << all();
    view->release();
}
