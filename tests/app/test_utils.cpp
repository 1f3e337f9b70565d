// Digests, device facts, the first run and the shared preferences.
#include "AppFixture.h"
#include "ArchiveWriter.h"
#include "LogCapture.h"
#include "ProgramRun.h"
#include "TalvoConstants.h"
#include "TalvoSystemInfo.h"
#include "TalvoUtils.h"

#include "Foundation/NSUserDefaults.h"
#include "Foundation/PropertyList.h"
#include "UIKit/SDKDeviceProfile.h"
#include "UIKit/UIDevice.h"

#include <sys/stat.h>

using namespace talvopapers;

namespace {

TEST(Digests, Md5FormsFollowTheStandardDigest) {
    // RFC 1321's test suite.
    struct Case {
        const char* text;
        const char* md5;
    };
    // Each text is checked in both forms. The 16-digit form is the middle of the 32-digit one: for
    // "abc", dropping the first 8 digits (90015098) and the last 8 (28e17f72) leaves
    // 3cd24fb0d6963f7d.
    const Case cases[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"},
                          {"a", "0cc175b9c0f1b6a831c399e269772661"},
                          {"abc", "900150983cd24fb0d6963f7d28e17f72"},
                          {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TalvoUtils::getMd5_32Bit_String(c.text), c.md5);
        EXPECT_EQ(TalvoUtils::getMd5_16Bit_String(c.text), std::string(c.md5).substr(8, 16));
    }
    EXPECT_EQ(TalvoUtils::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Request id seeds are 64-bit values taken from 16 hexadecimal digits.
    EXPECT_NE(TalvoUtils::makeIqID(), TalvoUtils::makeIqID());
}

TEST(DeviceFacts, ScreenFactsFollowTheScreen) {
    struct Case {
        double w, h;
        const char* width;
        const char* height;
        bool iphone5;
    };
    // Pixels are twice the points, with the fraction dropped before doubling. 320.7 by 567.9
    // becomes 320 by 567 and then 640 by 1134; doubling first would give 641 and 1135. The last
    // row also shows that a screen two pixels short of 1136 does not count as an iPhone 5.
    const Case cases[] = {{320, 568, "640", "1136", true}, {320, 480, "640", "960", false},
                          {320.7, 567.9, "640", "1134", false}};
    for (const Case& c : cases) {
        sdk::DeviceProfile p = sdk::iPhoneProfile();
        p.widthPoints = c.w;
        p.heightPoints = c.h;
        sdk::setDeviceProfile(p);
        EXPECT_EQ(TalvoSystemInfo::screenWidth(), c.width);
        EXPECT_EQ(TalvoSystemInfo::screenHeight(), c.height);
        EXPECT_EQ(TalvoSystemInfo::isIphone5(), c.iphone5);
    }
    // The profile is shared by the whole process, so the standard one is put back. The facts below
    // are read under it, and later tests do not inherit the odd screen of the last case.
    sdk::setDeviceProfile(sdk::iPhoneProfile());
    EXPECT_FALSE(TalvoSystemInfo::isIOS6());
    EXPECT_EQ(TalvoSystemInfo::language(), "zh_CN");
    EXPECT_FALSE(TalvoSystemInfo::deviceModel().empty());
}

class PreferencesTest : public apptest::AppTest {
protected:
    NSUserDefaults* prefs() { return TalvoUtils::sharedPreferences(); }
    // Writes the two archives the first run unpacks: the common scripts and the package of
    // wallpaper 4524. ASSERT_TRUE needs a void function and leaves only this helper on failure;
    // the calling test then goes on with whatever was written.
    void makeBundleArchives() {
        std::string packages = std::string(TALVO_SOURCE_DIR) + "/packages";
        ASSERT_TRUE(catalogueserver::writeArchive(bundle + "/local.zip", catalogueserver::scriptEntries(packages)));
        ASSERT_TRUE(
            catalogueserver::writeArchive(bundle + "/4524.zip", catalogueserver::packageEntries(packages, "4524")));
    }
};

TEST_F(PreferencesTest, FirstRunSeedsOnceAndUnpacksTheBundle) {
    // The archives have to be there before the first run. Without them it does not set the
    // ever-run flag, as the next test shows.
    makeBundleArchives();
    TalvoUtils::checkFirstRun();
    std::string talvo = root + "/Documents/Talvo";
    EXPECT_TRUE(prefs()->boolForKey(UserDefaultKeyAppEverRun));
    EXPECT_EQ(prefs()->stringForKey(UserDefaultKeyUserID), "0");
    EXPECT_EQ(prefs()->stringForKey(UserDefaultKeyPasswd), "0");
    EXPECT_FALSE(prefs()->boolForKey(dSettingsKeyIsWallpaperRunning));
    EXPECT_TRUE(prefs()->boolForKey(dSettingsKeyIsWallpaperFirstSet));
    EXPECT_EQ(prefs()->stringForKey(dSettingsKeyCurrentWallpaperID), "4524");
    EXPECT_FALSE(prefs()->boolForKey(dSettingsKeyCurrentWallpaperUnlock));
    // A missing file reads as empty, which the last check of this test relies on, so content here
    // shows that the file was unpacked. The paths cover both archives: scripts and software from
    // one, the 4524 folder from the other.
    EXPECT_FALSE(talvotest::readAll(talvo + "/script/scenecontroller.qjm").empty());
    EXPECT_FALSE(talvotest::readAll(talvo + "/script/local/script_type_background.qjm").empty());
    EXPECT_FALSE(talvotest::readAll(talvo + "/software/wallpaper/wallpaper_item_4524_zh_CN.xml").empty());
    EXPECT_FALSE(talvotest::readAll(talvo + "/4524/night.qjm").empty());
    EXPECT_EQ(apptest::fileMode(TalvoUtils::preferencesPath()), 0600);

    // Later launches change and unpack nothing.
    prefs()->setObjectForKey(NSValue("4525"), dSettingsKeyCurrentWallpaperID);
    // Two traces are left for the second call: a changed wallpaper id and a deleted file. Seeding
    // again would bring back 4524, and unpacking again would bring back night.qjm.
    std::remove((talvo + "/4524/night.qjm").c_str());
    TalvoUtils::checkFirstRun();
    EXPECT_EQ(prefs()->stringForKey(dSettingsKeyCurrentWallpaperID), "4525");
    EXPECT_TRUE(talvotest::readAll(talvo + "/4524/night.qjm").empty());
}

TEST_F(PreferencesTest, FirstRunIsRepeatedUntilTheBundleUnpacked) {
    talvotest::LogCapture log;
    // No archives exist yet, so unpacking fails. The flag stays false, and that is what makes the
    // second call below do the work again.
    TalvoUtils::checkFirstRun();
    EXPECT_FALSE(prefs()->boolForKey(UserDefaultKeyAppEverRun));
    EXPECT_TRUE(log.contains("--------unzip " + bundle + "/local.zip failed"));
    // An account made meanwhile is kept by the repeated first run.
    TalvoUtils::setUidAndPasswd({{"userID", NSValue("77")}, {"passwd", NSValue("pw")}});
    makeBundleArchives();
    TalvoUtils::checkFirstRun();
    EXPECT_TRUE(prefs()->boolForKey(UserDefaultKeyAppEverRun));
    // A plain first run seeds "0" for the user id. Here the id 77 and its password must survive,
    // so seeding may not overwrite an account that is already set.
    EXPECT_EQ(prefs()->stringForKey(UserDefaultKeyUserID), "77");
    EXPECT_EQ(TalvoUtils::accountPassword(), "pw");
}

TEST_F(PreferencesTest, PasswordLivesInAnOwnerOnlyFile) {
    EXPECT_TRUE(TalvoUtils::setUidAndPasswd({{"userID", NSValue("1001")}, {"passwd", NSValue("s3cret")}}));
    EXPECT_EQ(prefs()->stringForKey(UserDefaultKeyUserID), "1001");
    // The preferences hold a placeholder under the password key, while the real password goes to a
    // file of its own and comes back through accountPassword(). Code that reads the key directly
    // gets the placeholder.
    EXPECT_EQ(prefs()->stringForKey(UserDefaultKeyPasswd), kPasswordPlaceholder);
    EXPECT_EQ(TalvoUtils::accountPassword(), "s3cret");
    EXPECT_EQ(apptest::fileMode(TalvoUtils::passwordFilePath()), 0600);
    EXPECT_EQ(apptest::fileMode(TalvoUtils::preferencesPath()), 0600);
    // Searches the whole preferences file, so the password may not turn up under another key
    // either.
    EXPECT_EQ(talvotest::readAll(TalvoUtils::preferencesPath()).find("s3cret"), std::string::npos);
}

TEST_F(PreferencesTest, CurrentWallpaperTakesDigitsOnlyAndLocksIt) {
    // Starts unlocked, so the first accepted id has to clear the flag itself. The later rows check
    // that it stays cleared, for refused ids too.
    prefs()->setBoolForKey(true, dSettingsKeyCurrentWallpaperUnlock);
    struct Case {
        const char* id;
        bool taken;
    };
    // Setting the same id twice is accepted both times. The refused rows lie between two accepted
    // ones, so a refusal must leave 4525 in place until 9001 replaces it.
    const Case cases[] = {{"4525", true}, {"4525", true}, {"../4524", false}, {"", false}, {"45 25", false},
                          {"-1", false}, {"9001", true}};
    std::string current;
    for (const Case& c : cases) {
        EXPECT_EQ(TalvoUtils::setCurrentWallpaper(c.id), c.taken) << c.id;
        if (c.taken) current = c.id;
        EXPECT_EQ(prefs()->stringForKey(dSettingsKeyCurrentWallpaperID), current) << c.id;
        EXPECT_FALSE(prefs()->boolForKey(dSettingsKeyCurrentWallpaperUnlock));
    }
    // Another process's key survives our writes (locked read-modify-write).
    NSUserDefaults* other = (new NSUserDefaults())->initWithSuiteName(AppBundleIdentifier);
    // The value is written through a second object on the same suite. The call below then writes
    // through the shared object, which must merge its change into what is stored instead of saving
    // an older copy over it.
    other->setBoolForKey(true, dSettingsKeyIsWallpaperRunning);
    EXPECT_TRUE(TalvoUtils::wallpaperAfterFirstSet());
    EXPECT_TRUE(prefs()->boolForKey(dSettingsKeyIsWallpaperRunning));
    EXPECT_FALSE(prefs()->boolForKey(dSettingsKeyIsWallpaperFirstSet));
    // The object was made with new and belongs to this test, so it is released here.
    other->release();
}

TEST_F(PreferencesTest, IdentifierForVendorIsOnePerInstallation) {
    std::string id = UIDevice::currentDevice()->identifierForVendor();
    // A UUID in text form has 32 hexadecimal digits and 4 hyphens. Index 14 follows 8 digits, a
    // hyphen, 4 digits and a hyphen, so it is the version digit, and 4 marks a random UUID.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    EXPECT_EQ(UIDevice::currentDevice()->identifierForVendor(), id);
    std::string file = root + "/Library/Talvo/identifier-for-vendor";
    EXPECT_EQ(talvotest::readAll(file), id);
    EXPECT_EQ(apptest::fileMode(file), 0600);
    // A damaged file is replaced by a new identifier.
    talvotest::writeAll(file, "not a uuid");
    // The changed answer also shows that the identifier is checked against the file on each
    // request, not just kept in memory.
    EXPECT_NE(UIDevice::currentDevice()->identifierForVendor(), id);
}

TEST_F(PreferencesTest, PackageFoldersComeBackWhenRemoved) {
    std::string zf = TalvoUtils::pathForZipFiles();
    EXPECT_EQ(zf, root + "/Documents/Talvo/wallpaperzf");
    // The whole tree is removed, the script folder with it. The log goes to root, outside the
    // deleted folder, and the path is quoted for the shell.
    EXPECT_EQ(talvotest::runProgram("rm -rf " + talvotest::shellQuoted(root + "/Documents/Talvo"),
                                    root + "/rm.log").exitedWith(0),
              true);
    EXPECT_EQ(TalvoUtils::pathForUnzipScriptTo(), root + "/Documents/Talvo/script");
    struct stat st;
    // stat gives 0 only for a path that exists, so asking for the script path must have created
    // the folder again, with its parents.
    EXPECT_EQ(stat((root + "/Documents/Talvo/script").c_str(), &st), 0);
}

}  // namespace
