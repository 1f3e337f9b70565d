// User defaults: the engine's own store and the copy of the old shared
// XML file's values into it.
#include "test_support.h"

#include "platform/CCFileUtils.h"
#include "platform/ios/CCFileUtilsIOS.h"
#include "support/user_default/CCUserDefault.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKPaths.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

USING_NS_CC;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Every test gets a fresh device root and writable folder. The old file's
// path is worked out once per process, so the device root is set before
// the first sharedUserDefault() and the caches folder is emptied instead.
class UserDefaultTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        base = std::string(getenv("TALVO_TEST_TMP") ? getenv("TALVO_TEST_TMP") : "/tmp") + "/foundation-userdefault";
        static bool rootSet = false;
        if (!rootSet) {
            sdk::setDeviceRoot(base + "/device");
            rootSet = true;
        }
        ASSERT_EQ(0, system(("rm -rf '" + base + "/documents' '" + base + "/device/Library/Caches'").c_str()));
        sdk::createDirectories(base + "/documents");
        CCFileUtilsIOS::setApplicationRoots(base + "/bundle", base + "/documents");
        ud = CCUserDefault::sharedUserDefault();
        sdk::createDirectories(sdk::parentDirectory(CCUserDefault::getXMLFilePath()));
    }
    void TearDown() override {
        CCUserDefault::purgeSharedUserDefault();
        CCFileUtils::purgeFileUtils();
        FoundationTest::TearDown();
    }
    void writeXML(const std::string& body) {
        std::ofstream(CCUserDefault::getXMLFilePath()) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>"
                                                       << body << "</userDefaultRoot>\n";
    }

    std::string base;
    CCUserDefault* ud = nullptr;
};

}  // namespace

TEST_F(UserDefaultTest, TheOldFileLivesInTheCachesFolder) {
    EXPECT_EQ(base + "/device/Library/Caches/UserDefault.xml", CCUserDefault::getXMLFilePath());
    EXPECT_FALSE(CCUserDefault::createXMLFile());
    EXPECT_FALSE(CCUserDefault::isXMLFileExist());
}

TEST_F(UserDefaultTest, DefaultsWithoutAnyFile) {
    EXPECT_EQ(7, ud->getIntegerForKey("k", 7));
    EXPECT_EQ(0, ud->getIntegerForKey("k"));
    EXPECT_EQ("", ud->getStringForKey("never"));
    EXPECT_EQ("d", ud->getStringForKey("never", "d"));
    EXPECT_FALSE(ud->getBoolForKey("b"));
    EXPECT_TRUE(ud->getBoolForKey("b", true));
    EXPECT_DOUBLE_EQ(1.25, ud->getDoubleForKey("d", 1.25));
    EXPECT_FALSE(CCUserDefault::isXMLFileExist());
    EXPECT_FALSE(exists(CCUserDefault::getStoreFilePath()));  // reading creates nothing
}

TEST_F(UserDefaultTest, ValuesPersistInTheEnginesOwnFile) {
    ud->setBoolForKey("b", true);
    ud->setIntegerForKey("i", -12);
    ud->setFloatForKey("f", 0.1f);
    ud->setDoubleForKey("d", 2.5e-300);
    ud->setStringForKey("s", "h\xC3\xA9llo");
    std::string store = CCUserDefault::getStoreFilePath();
    EXPECT_EQ(base + "/documents/UserDefault.plist", store);
    std::string text = readAll(store);
    EXPECT_NE(std::string::npos, text.find("<key>s</key>"));
    CCUserDefault::purgeSharedUserDefault();
    ud = CCUserDefault::sharedUserDefault();
    EXPECT_TRUE(ud->getBoolForKey("b"));
    EXPECT_EQ(-12, ud->getIntegerForKey("i"));
    EXPECT_FLOAT_EQ(0.1f, ud->getFloatForKey("f"));
    EXPECT_DOUBLE_EQ(2.5e-300, ud->getDoubleForKey("d"));
    EXPECT_EQ("h\xC3\xA9llo", ud->getStringForKey("s"));
    // Other kinds convert the platform's way.
    EXPECT_EQ("-12", ud->getStringForKey("i"));
    EXPECT_EQ(1, ud->getIntegerForKey("b"));
    EXPECT_EQ(2, ud->getIntegerForKey("nope", 2));
}

// Package scripts reach every key here, so nothing lands in the host
// process's own defaults (where the catalogue login lives).
TEST_F(UserDefaultTest, TheHostsDefaultsAreNeverTouched) {
    NSUserDefaults* host = NSUserDefaults::standardUserDefaults();
    host->setObjectForKey(NSValue(std::string("secret")), "talvoLoginProbe");
    EXPECT_EQ("", ud->getStringForKey("talvoLoginProbe"));
    ud->setStringForKey("talvoLoginProbe", "overwritten");
    EXPECT_EQ("secret", host->stringForKey("talvoLoginProbe"));
    EXPECT_TRUE(host->objectForKey("talvoEngineOnly").isNil());
    ud->setIntegerForKey("talvoEngineOnly", 1);
    EXPECT_TRUE(host->objectForKey("talvoEngineOnly").isNil());
    host->removeObjectForKey("talvoLoginProbe");
}

TEST_F(UserDefaultTest, AnotherWriterIsSeen) {
    ud->setIntegerForKey("a", 1);
    // Another process changes the file (same format, written whole).
    std::string store = CCUserDefault::getStoreFilePath();
    std::string text = readAll(store);
    size_t at = text.find("<integer>1</integer>");
    ASSERT_NE(std::string::npos, at);
    text.replace(at, 20, "<integer>99</integer>");
    std::ofstream(store + ".tmp") << text;
    ASSERT_EQ(0, std::rename((store + ".tmp").c_str(), store.c_str()));
    ud->flush();
    EXPECT_EQ(99, ud->getIntegerForKey("a"));
    ud->setIntegerForKey("b", 2);  // a read-modify-write keeps the other's change
    EXPECT_EQ(99, ud->getIntegerForKey("a"));
}

TEST_F(UserDefaultTest, UnreadableStoreIsKeptAside) {
    std::ofstream(CCUserDefault::getStoreFilePath()) << "not a property list";
    EXPECT_EQ(3, ud->getIntegerForKey("a", 3));
    ud->setIntegerForKey("a", 4);
    EXPECT_EQ(4, ud->getIntegerForKey("a"));
    EXPECT_EQ("not a property list", readAll(CCUserDefault::getStoreFilePath() + ".unreadable"));
}

TEST_F(UserDefaultTest, NullKeysAreRefused) {
    EXPECT_EQ(5, ud->getIntegerForKey(nullptr, 5));
    ud->setStringForKey(nullptr, "x");
    EXPECT_FALSE(exists(CCUserDefault::getStoreFilePath()));
}

// Every package shares the old file: a read copies what it finds into the
// package's own store and leaves the file as it was.
TEST_F(UserDefaultTest, OldValueIsCopiedIntoTheStoreOnRead) {
    writeXML("<k>42</k><other>x</other>");
    const std::string old = readAll(CCUserDefault::getXMLFilePath());
    EXPECT_EQ(42, ud->getIntegerForKey("k"));
    EXPECT_EQ(old, readAll(CCUserDefault::getXMLFilePath()));
    EXPECT_NE(std::string::npos, readAll(CCUserDefault::getStoreFilePath()).find("<integer>42</integer>"));
    EXPECT_EQ(42, ud->getIntegerForKey("k"));
}

// The store answers first: a value set after the copy is the one read.
TEST_F(UserDefaultTest, SettingLeavesTheOldFileAsItWas) {
    writeXML("<k>42</k><z>1</z>");
    const std::string old = readAll(CCUserDefault::getXMLFilePath());
    EXPECT_EQ(42, ud->getIntegerForKey("k"));
    ud->setIntegerForKey("k", 5);
    ud->setIntegerForKey("z", 6);
    EXPECT_EQ(5, ud->getIntegerForKey("k"));
    EXPECT_EQ(6, ud->getIntegerForKey("z"));
    EXPECT_EQ(old, readAll(CCUserDefault::getXMLFilePath()));
}

TEST_F(UserDefaultTest, OldBooleansAreTrueOnlyForTrue) {
    writeXML("<a>yes</a><b>true</b><c>TRUE</c>");
    EXPECT_FALSE(ud->getBoolForKey("a", true));
    EXPECT_TRUE(ud->getBoolForKey("b"));
    EXPECT_FALSE(ud->getBoolForKey("c", true));
}

TEST_F(UserDefaultTest, TheFirstOfDuplicateOldKeysIsCopied) {
    writeXML("<a>first</a><a>second</a>");
    EXPECT_EQ("first", ud->getStringForKey("a"));
    EXPECT_EQ("first", ud->getStringForKey("a"));
}

TEST_F(UserDefaultTest, AnEmptyOldEntryReadsNothing) {
    ud->setIntegerForKey("e", 8);
    writeXML("<e/><f/><keep>1</keep>");
    const std::string old = readAll(CCUserDefault::getXMLFilePath());
    EXPECT_EQ(8, ud->getIntegerForKey("e"));
    EXPECT_EQ(3, ud->getIntegerForKey("f", 3));
    EXPECT_EQ(old, readAll(CCUserDefault::getXMLFilePath()));
}

// Nothing but an ordinary file is read there: a pipe would wait for a
// writer that never comes.
TEST_F(UserDefaultTest, AnOldFileThatIsNoFileReadsNothing) {
    ASSERT_EQ(0, ::mkfifo(CCUserDefault::getXMLFilePath().c_str(), 0600));
    EXPECT_FALSE(CCUserDefault::isXMLFileExist());
    EXPECT_EQ(7, ud->getIntegerForKey("k", 7));
}

TEST_F(UserDefaultTest, BrokenOldFileIsIgnored) {
    std::ofstream(CCUserDefault::getXMLFilePath()) << "<<<";
    ud->setIntegerForKey("k", 3);
    EXPECT_EQ(3, ud->getIntegerForKey("k"));
}

TEST(UserDefaultFreshProcess, PathIsEmptyBeforeFirstUse) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            bool ok = CCUserDefault::getXMLFilePath().empty() && !CCUserDefault::isXMLFileExist();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {

// The log lines written while it lives.
class CaptureLog {
public:
    CaptureLog() {
        m_previous = sdk::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_text += line + "\n";
        });
    }
    ~CaptureLog() { sdk::setLogSink(m_previous); }
    std::string text() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

private:
    sdk::LogSink m_previous;
    std::mutex m_mutex;
    std::string m_text;
};

}  // namespace

// A script chooses what it stores: a value or a file over the limits is
// refused at the write, and every key stored before still reads back.
TEST_F(UserDefaultTest, OversizedValueIsRefusedAndNothingStoredIsLost) {
    ud->setStringForKey("kept", "yes");
    ud->setIntegerForKey("count", 3);
    CaptureLog log;
    ud->setStringForKey("hog", std::string(8u << 20, 'x'));
    EXPECT_NE(log.text().find("CCUserDefault: refused to store hog: the value is"), std::string::npos) << log.text();
    CCUserDefault::purgeSharedUserDefault();
    ud = CCUserDefault::sharedUserDefault();
    EXPECT_EQ("yes", ud->getStringForKey("kept"));
    EXPECT_EQ(3, ud->getIntegerForKey("count"));
    EXPECT_EQ("", ud->getStringForKey("hog"));
    EXPECT_FALSE(exists(CCUserDefault::getStoreFilePath() + ".unreadable"));
}

TEST_F(UserDefaultTest, StoreIsCappedAsAWholeAndStaysReadable) {
    const std::string chunk(900u << 10, 'v');  // under the value limit
    int stored = 0;
    CaptureLog log;
    for (int i = 0; i < 8; ++i) {
        ud->setStringForKey(("k" + std::to_string(i)).c_str(), chunk);
        if (ud->getStringForKey(("k" + std::to_string(i)).c_str()) == chunk) ++stored;
    }
    EXPECT_EQ(stored, 4);  // 4 MiB by default
    EXPECT_NE(log.text().find("CCUserDefault: refused to store k4: the settings file would be"), std::string::npos)
        << log.text();
    CCUserDefault::purgeSharedUserDefault();
    ud = CCUserDefault::sharedUserDefault();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(chunk, ud->getStringForKey(("k" + std::to_string(i)).c_str())) << i;
}

// A store a package wrote itself with a NUL inside a string once aborted
// every later run inside the property-list library.
TEST_F(UserDefaultTest, StoreWithANulStringIsRefusedWithoutAborting) {
    std::string poisoned = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string><![CDATA[a";
    poisoned += '\0';
    poisoned += "b]]></string></dict></plist>";
    std::ofstream(CCUserDefault::getStoreFilePath(), std::ios::binary) << poisoned;
    CaptureLog log;
    EXPECT_EQ("d", ud->getStringForKey("k", "d"));
    EXPECT_NE(log.text().find("property list refused: property list holds a NUL byte"), std::string::npos)
        << log.text();
    ud->setIntegerForKey("after", 1);
    EXPECT_EQ(1, ud->getIntegerForKey("after"));
}
