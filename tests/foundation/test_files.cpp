// Containers and strings from files, through the file utilities, and the
// scheduler entry's timer hook.
#include "Foundation/PathPolicy.h"
#include "test_support.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCFileUtilsIOS.h"

#include <cstdio>
#include <fstream>

// Reads dictionaries, arrays and strings from files through the shared CCFileUtils, writes a
// dictionary and reads it back, and checks the timer held by a scheduler entry. SetUp changes
// state that outlives a single test: the read roots, the search paths and the application roots
// that decide where writing is allowed. TearDown purges the file utilities and clears the read
// roots, so a test should count only on what its own SetUp arranged.
USING_NS_CC;

class FilesTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        // The variable is tested before use because a std::string must not be built from a null
        // pointer. Without it the folder is /tmp/foundation-files.
        tmp = std::string(getenv("TALVO_TEST_TMP") ? getenv("TALVO_TEST_TMP") : "/tmp") + "/foundation-files";
        // The fixtures and the test's folder are read roots, as a package's
        // folders are.
        sdk::setReadRoots({talvotest::joined(TALVO_TEST_DIR, "/data"), tmp});
        CCFileUtils::sharedFileUtils()->addSearchPath(talvotest::joined(TALVO_TEST_DIR, "/data"));
        // The quotes keep a path with spaces in one piece, and -p lets mkdir succeed when the
        // folder is left over from an earlier run.
        std::string cmd = "mkdir -p '" + tmp + "'";
        ASSERT_EQ(0, system(cmd.c_str()));
        CCFileUtils::sharedFileUtils()->addSearchPath(tmp.c_str());
        // Writes go to a writable folder of the test's own.
        std::string documents = tmp + "/documents";
        ASSERT_EQ(0, system(("mkdir -p '" + documents + "'").c_str()));
        // The second root is where getWritablePath() leads. It lies inside tmp, so files written
        // there also fall under a read root.
        CCFileUtilsIOS::setApplicationRoots(tmp + "/bundle", documents);
    }
    void TearDown() override {
        // Drops the shared object together with the search paths added in SetUp. The read roots
        // are kept outside it and need their own reset.
        CCFileUtils::purgeFileUtils();
        sdk::setReadRoots({});
        FoundationTest::TearDown();
    }
    std::string tmp;
};

TEST_F(FilesTest, DictionaryFromPythonPlist) {
    CCDictionary* d = CCDictionary::createWithContentsOfFile("values.plist");
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(1u, d->retainCount());
    EXPECT_STREQ("wall", d->valueForKey("name")->getCString());
    EXPECT_STREQ("3", d->valueForKey("count")->getCString());  // numbers arrive as their text
    EXPECT_DOUBLE_EQ(0.5, d->valueForKey("ratio")->doubleValue());
    // dynamic_cast gives null for a missing key as well as for a wrong type, so the ASSERT below
    // covers both before the list is used.
    CCArray* list = dynamic_cast<CCArray*>(d->objectForKey("list"));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(3u, list->count());
    CCDictionary* deep = dynamic_cast<CCDictionary*>(list->objectAtIndex(2));
    ASSERT_NE(nullptr, deep);
    EXPECT_STREQ("x", deep->valueForKey("deep")->getCString());
}

// The three types differ when the file is missing: dictionary and string give null, the array
// comes back empty.
TEST_F(FilesTest, MissingFiles) {
    EXPECT_EQ(nullptr, CCDictionary::createWithContentsOfFile("no-such.plist"));
    CCArray* a = CCArray::createWithContentsOfFile("no-such.plist");
    ASSERT_NE(nullptr, a);  // an empty array, never null
    EXPECT_EQ(0u, a->count());
    EXPECT_EQ(nullptr, CCString::createWithContentsOfFile("no-such.txt"));
}

TEST_F(FilesTest, ArrayFromFile) {
    // This variant returns a reference that belongs to the caller, hence the release at the end.
    CCArray* a = CCArray::createWithContentsOfFileThreadSafe("list.plist");
    ASSERT_EQ(3u, a->count());
    EXPECT_STREQ("two", static_cast<CCString*>(a->objectAtIndex(1))->getCString());
    EXPECT_EQ(1u, static_cast<CCArray*>(a->objectAtIndex(2))->count());
    a->release();
}

TEST_F(FilesTest, DictionaryRoundTrip) {
    CCDictionary* d = CCDictionary::create();
    d->setObject(CCString::create("v"), "k");
    d->setObject(CCArray::createWithObject(CCString::create("e")), "arr");
    // Writes go only to the engine's writable folder.
    std::string path = CCFileUtils::sharedFileUtils()->getWritablePath() + "foundation-round.plist";
    // tmp is a read root but lies outside the writable folder, so the write is refused and
    // reported by false.
    EXPECT_FALSE(d->writeToFile((tmp + "/round.plist").c_str()));
    EXPECT_TRUE(d->writeToFile(path.c_str()));
    CCDictionary* back = CCDictionary::createWithContentsOfFile(path.c_str());
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ("v", back->valueForKey("k")->getCString());
    EXPECT_EQ(1u, static_cast<CCArray*>(back->objectForKey("arr"))->count());
    std::remove(path.c_str());
}

TEST_F(FilesTest, StringFromFileStopsAtZero) {
    std::string path = tmp + "/text.bin";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read. The length 11 is 5 + 1 + 5 and carries the zero byte and the text
    // behind it into the file.
    std::ofstream(path, std::ios::binary) << std::string("hello\0world", 11);
    CCString* s = CCString::createWithContentsOfFile(path.c_str());
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("hello", s->getCString());
}

// The scheduler's entry builds its timer through the timer type it is
// given; here a stand-in that records the call.
namespace {
// The entry's create() is a template, so this type only has to offer a matching
// initWithScriptHandler(). It derives from CCObject because the entry holds its timer by reference
// count.
struct FakeTimer : CCObject {
    int handler = 0;
    float interval = 0;
    bool initWithScriptHandler(int h, float i) {
        handler = h;
        interval = i;
        return true;
    }
};
}  // namespace

TEST_F(FilesTest, SchedulerEntryHoldsItsTimer) {
    // The arguments are handler, interval and paused. The first two go on to the timer, and the
    // last one is what isPaused() returns.
    CCSchedulerScriptHandlerEntry* e = CCSchedulerScriptHandlerEntry::create<FakeTimer>(33, 0.25f, true);
    EXPECT_TRUE(e->isPaused());
    EXPECT_FALSE(e->isMarkedForDeletion());
    // Only sets the mark: the timer can still be fetched from the entry afterwards.
    e->markedForDeletion();
    EXPECT_TRUE(e->isMarkedForDeletion());
    FakeTimer* t = e->getTimer<FakeTimer>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(33, t->handler);
    EXPECT_FLOAT_EQ(0.25f, t->interval);
    // The entry is the timer's only owner, and getTimer() adds no reference.
    EXPECT_EQ(1u, t->retainCount());
    EXPECT_FALSE(CCSchedulerScriptHandlerEntry::create<FakeTimer>(1, 0, false)->isPaused());
}
