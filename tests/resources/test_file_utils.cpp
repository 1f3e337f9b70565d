/*
 * Exercises the file utilities on real folders: how a name becomes a path, which paths may be read
 * or written, and how files, zip entries and property lists are loaded and saved. A typical test
 * puts files under bundle, root or docs, makes a call, and compares the path, bytes or containers,
 * often with the captured log as well, since refusals and misses are told apart there. The fixture
 * sets the read roots before each test, so a test may replace them freely. The quota limit is
 * shared with the code under test, and tests that lower it reset it at their end. Write tests also
 * check the folder's size, its walk counter or the absence of a file, because a refused write must
 * leave nothing behind.
 */
#include "FileTestBase.h"

#include "Foundation/CallDeadline.h"
#include "Foundation/DataQuota.h"

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "support/user_default/CCUserDefault.h"

#include "Foundation/PropertyList.h"
#include "platform/ios/CCFileUtilsIOS.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <typeinfo>

using namespace talvo2d;
using testsupport::LogCapture;
using testsupport::dataPath;

using Paths = std::vector<std::string>;

class FileUtilsTest : public FileTestBase {};

TEST_F(FileUtilsTest, FreshInstanceHasTheDefaults) {
    EXPECT_EQ(fu->getSearchPaths(), Paths{""});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), Paths{""});
    // The type id is the hash of the class's run-time name, so it is computed here in the same way
    // and not written as a number.
    EXPECT_EQ(fu->getClassTypeInfo(), long(getHashCodeByString(typeid(CCFileUtils).name())));
    EXPECT_EQ(getHashCodeByString(""), 0u);
    // Letters are folded to upper case before hashing: "a" and "A" both give 65, the code of "A".
    // Names that differ just in case therefore share a hash.
    EXPECT_EQ(getHashCodeByString("a"), getHashCodeByString("A"));
    EXPECT_EQ(getHashCodeByString("A"), 65u);
}

TEST_F(FileUtilsTest, AddSearchPathForms) {
    // Replaces the fixture's roots so that /a/b lies inside one; the folder itself need not exist
    // for the list to take it.
    sdk::setReadRoots({"/a"});
    fu->addSearchPath("script");
    fu->addSearchPath("/a/b");
    fu->addSearchPath("/a/b/");
    fu->addSearchPath("/a/b/");
    fu->addSearchPath("");
    // A missing final slash is added, relative entries stay relative, and duplicates and empty
    // entries are kept. Five additions behind the default entry therefore give six.
    EXPECT_EQ(fu->getSearchPaths(), (Paths{"", "script/", "/a/b/", "/a/b/", "/a/b/", ""}));
}

// Setting the list makes sure it has an empty entry: one is appended when none was given, and one
// that was given keeps its place, so {"", "/x"} does not gain a second.
TEST_F(FileUtilsTest, SetSearchPathsForms) {
    sdk::setReadRoots({"/x"});
    fu->setSearchPaths({});
    EXPECT_EQ(fu->getSearchPaths(), Paths{""});
    fu->setSearchPaths({"/x"});
    EXPECT_EQ(fu->getSearchPaths(), (Paths{"/x/", ""}));
    fu->setSearchPaths({"", "/x"});
    EXPECT_EQ(fu->getSearchPaths(), (Paths{"", "/x/"}));
}

TEST_F(FileUtilsTest, ResolutionOrderForms) {
    fu->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (Paths{"hd/", ""}));
    fu->setSearchResolutionsOrder({""});
    // Unlike setSearchResolutionsOrder, adding an entry does not append a slash, so "hd" stays
    // "hd" here but became "hd/" above.
    fu->addSearchResolutionsOrder("hd");
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (Paths{"", "hd"}));
    // The unslashed entry is glued to the file name.
    writeText(root + "/p/hdx.png", "x");
    fu->setSearchPaths({root + "/p/"});
    fu->setSearchResolutionsOrder({"hd"});
    // An empty list falls back to the single empty entry, which clears the "hd/" set just before.
    fu->setSearchResolutionsOrder(Paths{});
    fu->addSearchResolutionsOrder("hd");
    // An extra read whose result is dropped: asking for the order must not normalise the entries
    // it returns.
    fu->getSearchResolutionsOrder();
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (Paths{"", "hd"}));
    EXPECT_EQ(fu->fullPathForFilename("x.png"), root + "/p/hdx.png");
}

// The search path is the outer loop and the resolution the inner one. With paths a, b and
// resolutions "hd/", "" the order is a + hd/, a, b + hd/, b.
TEST_F(FileUtilsTest, ProbeOrderIsSearchPathThenResolution) {
    const std::string a = root + "/a/", b = root + "/b/";
    fu->setSearchPaths({a, b});
    fu->setSearchResolutionsOrder({"hd/", ""});
    LogCapture log;
    EXPECT_EQ(fu->fullPathForFilename("x.png"), "x.png");
    std::vector<std::string> probes;
    for (const std::string& line : log.lines) {
        // Cuts off whatever the logger puts in front, so that probes compare as plain text.
        if (line.find("getPathForFilename") != std::string::npos) probes.push_back(line.substr(line.find("getPathForFilename")));
    }
    // More than four probes are allowed for, because setSearchPaths appends the empty entry and
    // that is searched after a and b.
    ASSERT_GE(probes.size(), 4u);
    EXPECT_EQ(probes[0], "getPathForFilename x.png hd/ " + a);
    EXPECT_EQ(probes[1], "getPathForFilename x.png  " + a);
    EXPECT_EQ(probes[2], "getPathForFilename x.png hd/ " + b);
    EXPECT_EQ(probes[3], "getPathForFilename x.png  " + b);
    EXPECT_TRUE(log.contains("talvo2d: fullPathForFilename: No file found at x.png. Possible missing file."));

    writeText(b + "x.png", "b");
    writeText(a + "x.png", "a");
    writeText(b + "hd/x.png", "bhd");
    // The plain file under a wins over the hd one under b, since a is tried with both resolutions
    // before b is looked at. The earlier miss for the same name does not stand in the way.
    EXPECT_EQ(fu->fullPathForFilename("x.png"), a + "x.png");
    writeText(a + "img/hd/y.png", "y");
    // The resolution folder goes between the name's own folder and its last part: a/ + img/ + hd/
    // + y.png.
    EXPECT_EQ(fu->fullPathForFilename("img/y.png"), a + "img/hd/y.png");
}

TEST_F(FileUtilsTest, CacheKeepsAnswersUntilPurged) {
    writeText(bundle + "k.png", "k");
    EXPECT_EQ(fu->fullPathForFilename("k.png"), bundle + "k.png");
    // The file is gone and another folder has one of that name, yet the old path is still
    // returned. Adding a search path does not clear the cache; purgeCachedEntries does.
    unlink((bundle + "k.png").c_str());
    writeText(root + "/later/k.png", "k2");
    fu->addSearchPath((root + "/later").c_str());
    EXPECT_EQ(fu->fullPathForFilename("k.png"), bundle + "k.png");
    fu->purgeCachedEntries();
    EXPECT_EQ(fu->fullPathForFilename("k.png"), root + "/later/k.png");
}

// An absolute name inside a root is returned without looking for the file, so a returned path is
// no proof that the file exists. Neither of these two does.
TEST_F(FileUtilsTest, AbsoluteNamesInsideRootsComeBackUnchanged) {
    EXPECT_EQ(fu->fullPathForFilename((bundle + "missing.png").c_str()), bundle + "missing.png");
    EXPECT_EQ(fu->fullPathForFilename((docs + "save.plist").c_str()), docs + "save.plist");
}

TEST_F(FileUtilsTest, NamesLeavingTheRootsAreRefusedAsMissing) {
    writeText(root + "/outside/secret.txt", "secret");
    // From this folder "../../outside/secret.txt" leads to a file that really exists, so the null
    // results below come from the refusal and not from a missing file.
    fu->addSearchPath((root + "/pkg/script").c_str());
    writeText(root + "/pkg/script/ok.lua", "ok");
    LogCapture log;
    // The two refusals look different to the caller: an absolute name gives an empty path, a
    // relative one comes back unchanged like any missing name.
    EXPECT_EQ(fu->fullPathForFilename((root + "/outside/secret.txt").c_str()), "");
    EXPECT_TRUE(log.contains("No file found at " + root + "/outside/secret.txt"));
    EXPECT_EQ(fu->fullPathForFilename("../../outside/secret.txt"), "../../outside/secret.txt");
    // Starts non-zero to show that a refused read sets the size to 0.
    unsigned long size = 7;
    EXPECT_EQ(fu->getFileData("../../outside/secret.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0u);
    // The text begins with an allowed root but ".." leads out of it, so comparing prefixes alone
    // would not be enough.
    EXPECT_EQ(fu->getFileData((root + "/pkg/script/../../outside/secret.txt").c_str(), "rb", &size), nullptr);
    EXPECT_EQ(fu->getFileData("/etc/passwd", "rb", &size), nullptr);
    // A link inside a root that points out of it.
    ASSERT_EQ(symlink((root + "/outside/secret.txt").c_str(), (root + "/pkg/script/link.txt").c_str()), 0);
    EXPECT_EQ(fu->getFileData("link.txt", "rb", &size), nullptr);
    // Inside the root ".." is fine.
    makeDir(root + "/pkg/script/sub");
    unsigned char* data = fu->getFileData("sub/../ok.lua", "rb", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 2u);
    // The caller owns the buffer and frees it with delete[].
    delete[] data;
}

TEST_F(FileUtilsTest, MissingNamesComeBackUnchangedEveryTime) {
    LogCapture log;
    EXPECT_EQ(fu->fullPathForFilename("nope.png"), "nope.png");
    EXPECT_EQ(fu->fullPathForFilename("nope.png"), "nope.png");
    int count = 0;
    for (const std::string& l : log.lines) count += l.find("No file found at nope.png") != std::string::npos;
    // One line per call: a miss is not cached, so a file that appears later can be found without a
    // purge.
    EXPECT_EQ(count, 2);
}

TEST_F(FileUtilsTest, RenamingThroughTheLookupDictionary) {
    writeText(bundle + "b.png", "b");
    writeText(bundle + "e.png", "e");
    CCDictionary* table = CCDictionary::create();
    table->setObject(CCString::create("b.png"), "a.png");
    // An empty replacement means no renaming, so e.png is looked up under its own name.
    table->setObject(CCString::create(""), "e.png");
    fu->setFilenameLookupDictionary(table);
    EXPECT_EQ(fu->fullPathForFilename("a.png"), bundle + "b.png");
    EXPECT_EQ(fu->fullPathForFilename("e.png"), bundle + "e.png");
    fu->setFilenameLookupDictionary(nullptr);
    // Cached under the requested name.
    EXPECT_EQ(fu->fullPathForFilename("a.png"), bundle + "b.png");
}

TEST_F(FileUtilsTest, LookupDictionaryFileVersions) {
    copyFile(dataPath("plist/lookup-v2.plist"), bundle + "v2.plist");
    copyFile(dataPath("plist/lookup-v1.plist"), bundle + "v1.plist");
    writeText(bundle + "b.png", "b");
    writeText(bundle + "c.png", "c");
    // Loading v2.plist does not rename a.png. Loading v1.plist does, and loading v2.plist after
    // that leaves the table from v1.plist in force.
    fu->loadFilenameLookupDictionaryFromFile("v2.plist");
    EXPECT_EQ(fu->fullPathForFilename("a.png"), "a.png");
    fu->loadFilenameLookupDictionaryFromFile("v1.plist");
    fu->purgeCachedEntries();
    EXPECT_EQ(fu->fullPathForFilename("a.png"), bundle + "b.png");
    fu->loadFilenameLookupDictionaryFromFile("v2.plist");
    // Without this purge the answer would come from the cache and say nothing about which table is
    // in use.
    fu->purgeCachedEntries();
    EXPECT_EQ(fu->fullPathForFilename("a.png"), bundle + "b.png");
}

TEST_F(FileUtilsTest, PathBesideAnotherFile) {
    // The folder part of the second name is put before the first, up to and including its last
    // slash. A second name without a folder leaves the first as it is.
    EXPECT_STREQ(fu->fullPathFromRelativeFile("t.png", "sheets/s.plist"), "sheets/t.png");
    EXPECT_STREQ(fu->fullPathFromRelativeFile("t.png", "s.plist"), "t.png");
}

TEST_F(FileUtilsTest, WholeFileReads) {
    writeText(bundle + "empty.txt", "");
    // The length is given because a literal alone would end at the zero byte: 8 characters, the
    // zero and 4 more make 13.
    writeText(bundle + "z.lua", std::string("print(1)\0tail", 13));
    unsigned long size = 9;
    LogCapture log;
    unsigned char* data = fu->getFileData("empty.txt", "rb", &size);
    // An empty file gives a buffer with size 0 and a missing one gives null, so callers have to
    // test the pointer, not the size.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] data;
    EXPECT_FALSE(log.contains("failed!"));
    EXPECT_EQ(fu->getFileData("none.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(log.contains("Get data from file(none.txt) failed!"));
    CCString* text = fu->getFileDataForLua("z.lua", "rb");
    ASSERT_NE(text, nullptr);
    // The script text ends at the first zero byte, hence the 8 in the log line although the file
    // has 13 bytes.
    EXPECT_STREQ(text->getCString(), "print(1)");
    EXPECT_TRUE(log.contains("[LOAD FILE LUA] Loaded file length: 8"));
    EXPECT_EQ(fu->getFileDataForLua("none.lua", "rb"), nullptr);
    // A folder is not a file.
    makeDir(bundle + "folder");
    EXPECT_EQ(fu->getFileData((bundle + "folder").c_str(), "rb", &size), nullptr);
}

TEST_F(FileUtilsTest, ZipEntries) {
    copyFile(dataPath("zip/ok.zip"), bundle + "ok.zip");
    copyFile(dataPath("zip/short.zip"), bundle + "short.zip");
    unsigned long size = 3;
    unsigned char* data = fu->getFileDataFromZip((bundle + "ok.zip").c_str(), "dir/b.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "bee");
    delete[] data;
    data = fu->getFileDataFromZip((bundle + "ok.zip").c_str(), "a.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 1000u);
    delete[] data;
    // Entry names are matched with their case, so this does not find dir/b.txt.
    EXPECT_EQ(fu->getFileDataFromZip((bundle + "ok.zip").c_str(), "DIR/B.TXT", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(fu->getFileDataFromZip((bundle + "ok.zip").c_str(), "missing", &size), nullptr);
    EXPECT_EQ(fu->getFileDataFromZip("", "a.txt", &size), nullptr);
    EXPECT_EQ(fu->getFileDataFromZip((bundle + "nothere.zip").c_str(), "a.txt", &size), nullptr);
    // The entry holds fewer bytes than its header says: no partial data.
    EXPECT_EQ(fu->getFileDataFromZip((bundle + "short.zip").c_str(), "a.txt", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(FileUtilsTest, PropertyListsIntoContainers) {
    copyFile(dataPath("plist/values.xml.plist"), bundle + "values.plist");
    copyFile(dataPath("plist/values.bin.plist"), bundle + "values.bin");
    copyFile(dataPath("plist/root-array.plist"), bundle + "array.plist");
    // The XML and the binary form of the same values must give the same containers.
    for (const char* name : {"values.plist", "values.bin"}) {
        CCDictionary* dict = fu->createCCDictionaryWithContentsOfFile(name);
        ASSERT_NE(dict, nullptr) << name;
        // The create functions hand over a reference that the caller has to release.
        EXPECT_EQ(dict->retainCount(), 1u);
        // Numbers and booleans arrive as strings: 5, 0.5, and 1 for true.
        EXPECT_STREQ(dict->valueForKey("count")->getCString(), "5");
        EXPECT_STREQ(dict->valueForKey("half")->getCString(), "0.5");
        EXPECT_STREQ(dict->valueForKey("flag")->getCString(), "1");
        // These two keys are expected to be absent, so a reader of the dictionary must allow for
        // null.
        EXPECT_EQ(dict->objectForKey("when"), nullptr);
        EXPECT_EQ(dict->objectForKey("blob"), nullptr);
        CCArray* frames = dynamic_cast<CCArray*>(dict->objectForKey("frames"));
        ASSERT_NE(frames, nullptr);
        EXPECT_EQ(frames->count(), 4u);
        CCDictionary* inner = dynamic_cast<CCDictionary*>(frames->objectAtIndex(2));
        ASSERT_NE(inner, nullptr);
        EXPECT_STREQ(inner->valueForKey("rect")->getCString(), "{{0,0},{32,32}}");
        // The array holds the sole reference to the inner dictionary, so releasing the outer one
        // frees the whole tree.
        EXPECT_EQ(inner->retainCount(), 1u);
        dict->release();
    }
    // The containers' own file readers come here too.
    CCDictionary* viaDict = CCDictionary::createWithContentsOfFile("values.plist");
    ASSERT_NE(viaDict, nullptr);
    EXPECT_STREQ(viaDict->valueForKey("count")->getCString(), "5");
    CCArray* viaArray = CCArray::createWithContentsOfFileThreadSafe("array.plist");
    ASSERT_NE(viaArray, nullptr);
    EXPECT_EQ(viaArray->count(), 3u);
    viaArray->release();
    // The two readers fail differently: with the wrong root kind or no file, the dictionary reader
    // gives null and the array reader an empty array, which still has to be released.
    EXPECT_EQ(fu->createCCDictionaryWithContentsOfFile("array.plist"), nullptr);
    EXPECT_EQ(fu->createCCDictionaryWithContentsOfFile("missing.plist"), nullptr);
    CCArray* array = fu->createCCArrayWithContentsOfFile("array.plist");
    EXPECT_EQ(array->count(), 3u);
    array->release();
    for (const char* name : {"values.plist", "missing.plist"}) {
        CCArray* empty = fu->createCCArrayWithContentsOfFile(name);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->count(), 0u);
        empty->release();
    }
}

TEST_F(FileUtilsTest, WritingPropertyLists) {
    CCDictionary* dict = CCDictionary::create();
    dict->setObject(CCString::create("text"), "s");
    CCArray* list = CCArray::create();
    list->addObject(CCString::create("one"));
    list->addObject(CCString::create("two"));
    dict->setObject(list, "list");
    dict->setObject(CCInteger::create(5), "number");
    const std::string path = fu->getWritablePath() + "out.plist";
    EXPECT_EQ(fu->getWritablePath(), docs);
    ASSERT_TRUE(fu->writeToFile(dict, path));
    CCDictionary* back = fu->createCCDictionaryWithContentsOfFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->valueForKey("s")->getCString(), "text");
    EXPECT_EQ(dynamic_cast<CCArray*>(back->objectForKey("list"))->count(), 2u);
    // A CCInteger is not written, so its key is missing when the file is read back.
    EXPECT_EQ(back->objectForKey("number"), nullptr);
    back->release();

    // A null dictionary still writes a file: an empty list that replaces the earlier contents.
    ASSERT_TRUE(fu->writeToFile(nullptr, path));
    back = fu->createCCDictionaryWithContentsOfFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->count(), 0u);
    back->release();

    // Integers read from a file go back as strings.
    copyFile(dataPath("plist/values.xml.plist"), bundle + "values.plist");
    CCDictionary* read = fu->createCCDictionaryWithContentsOfFile("values.plist");
    ASSERT_TRUE(fu->writeToFile(read, path));
    read->release();
    std::vector<unsigned char> xml = testsupport::readFile(path);
    EXPECT_NE(std::string(xml.begin(), xml.end()).find("<string>5</string>"), std::string::npos);

    // Only the writable folder takes writes.
    LogCapture log;
    // The bundle can be read but not written. The second path starts with the writable folder and
    // leaves it through "..", and the third has nothing to do with it.
    EXPECT_FALSE(fu->writeToFile(dict, bundle + "out.plist"));
    EXPECT_FALSE(fu->writeToFile(dict, docs + "../escape.plist"));
    EXPECT_FALSE(fu->writeToFile(dict, "/tmp/out.plist"));
    EXPECT_TRUE(log.contains("refused to write outside the writable folder"));
}

// The data folder's quota holds for property lists: the size that will be
// written is what is checked, and the serialisation stops once it would
// hold more than the quota leaves, however often the dictionary refers to
// one big string. Nothing is written then.
TEST_F(FileUtilsTest, WritingPropertyListsKeepsToTheQuota) {
    sdk::writableQuotaLimit().set(256 << 10);
    // All keys refer to this one object. With 400 keys the memory used stays near 64 KiB while the
    // file would need 25 MiB, so the size has to be judged by output and not by objects.
    CCString* big = CCString::create(std::string(64 << 10, 'q'));
    const struct {
        const char* what;
        int keys;
        bool fits;
    } cases[] = {
        {"64 KiB", 1, true},
        {"320 KiB", 5, false},
        {"400 keys of one 64 KiB string", 400, false},
    };
    const std::string path = docs + "big.plist";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous row's file, so that stat below tells about this row's write.
        std::remove(path.c_str());
        CCDictionary* dict = CCDictionary::create();
        for (int i = 0; i < c.keys; ++i) dict->setObject(big, "k" + std::to_string(i));
        LogCapture log;
        EXPECT_EQ(fu->writeToFile(dict, path), c.fits);
        EXPECT_LE(sdk::writableFolderBytes(), uint64_t(256) << 10);
        struct stat st;
        EXPECT_EQ(stat(path.c_str(), &st) == 0, c.fits);
        if (!c.fits) {
            EXPECT_TRUE(log.contains("writeToFile: refused to write " + path)) << log.all();
        }
    }
    sdk::writableQuotaLimit().reset();
}

// A dictionary whose XML outgrows the quota only once escaped (60 values
// of one 1 MiB string of "&", each five bytes in the file) is refused
// after a walk of what fits, never built whole: the refusal costs at
// most twice the CPU of the refusal of the smallest such dictionary
// (the values that fit and one more; built whole, the 60 would cost
// over four times as much), and nothing is written. A write whose call
// runs out of time stops too.
TEST_F(FileUtilsTest, ARefusedPropertyListStopsAtTheQuotaAndTheDeadline) {
    CCString* amps = CCString::create(std::string(1 << 20, '&'));
    auto dictionaryOf = [amps](size_t values) {
        CCDictionary* made = CCDictionary::create();
        for (size_t i = 0; i < values; ++i) made->setObject(amps, "k" + std::to_string(i));
        return made;
    };
    CCDictionary* dict = dictionaryOf(60);
    // Each value takes 5 MiB in the file, since "&" becomes "&amp;". The division counts the
    // values that fit and one more tips it over: a quota of 50 MiB would give 11.
    const size_t fewest = size_t(sdk::writableQuota() / (5 << 20)) + 1;
    // If 60 were less than four times the smallest refused count, the factor of two below could
    // not tell an early stop from building it whole.
    ASSERT_LT(fewest, 60u / 4) << "the quota holds most of the values";
    CCDictionary* smallest = dictionaryOf(fewest);
    const std::string path = docs + "amps.plist";
    // The CPU a refused write costs, the least of two runs.
    auto refusalCpu = [&](CCDictionary* values) {
        double least = 0;
        for (int run = 0; run < 2; ++run) {
            timespec before, after;
            // Thread CPU time leaves out waiting and other threads' work, and taking the lower of
            // two runs dampens what noise remains.
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
            EXPECT_FALSE(fu->writeToFile(values, path));
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
            const double spent = double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
            least = run == 0 ? spent : std::min(least, spent);
        }
        return least;
    };
    {
        LogCapture log;
        const double reference = refusalCpu(smallest);
        const double spent = refusalCpu(dict);
        std::printf("refused writeToFile of 60 x 1 MiB of '&': %.1f ms of CPU (of %zu: %.1f ms)\n", spent * 1000,
                    fewest, reference * 1000);
        // Both refusals should stop at about the same amount of output, so the 60 values may not
        // cost much more than the few.
        EXPECT_LE(spent, 2 * reference);
        EXPECT_TRUE(log.contains("writeToFile: refused to write " + path)) << log.all();
        EXPECT_LE(sdk::writableFolderBytes(), sdk::writableQuota());
        struct stat st;
        EXPECT_NE(stat(path.c_str(), &st), 0);
    }
    {
        // Four values fit; the call's time runs out at the first look.
        CCDictionary* small = CCDictionary::create();
        for (int i = 0; i < 4; ++i) small->setObject(amps, "k" + std::to_string(i));
        LogCapture log;
        int looks = 0;
        // The check reports the time as up from its first call, and looks counts the calls.
        // Exactly one means the writer stopped at the first positive answer and did not ask again.
        sdk::CallDeadlineScope deadline([&looks] { return ++looks > 0; });
        EXPECT_FALSE(fu->writeToFile(small, path));
        EXPECT_EQ(looks, 1);
        EXPECT_TRUE(log.contains("writeToFile: gave up writing " + path)) << log.all();
        struct stat st;
        EXPECT_NE(stat(path.c_str(), &st), 0);
    }
}

// The file the dictionary is written to is the property-list writer's
// own layout, byte for byte: nesting, escapes, empty containers, and
// values a property list has no form for left out.
TEST_F(FileUtilsTest, WrittenPropertyListsAreLaidOutAsTheWriterDoes) {
    CCDictionary* dict = CCDictionary::create();
    dict->setObject(CCString::create("x&<>\"' \ty"), "a&<>\"'");
    dict->setObject(CCDictionary::create(), "empty");
    CCArray* items = CCArray::create();
    items->addObject(CCString::create(""));
    items->addObject(CCArray::create());
    CCDictionary* inner = CCDictionary::create();
    inner->setObject(CCString::create("v"), "k");
    // Left out of the inner dictionary, whose other key stays. The "numbers only" dictionary below
    // loses its single entry and must be written as an empty one, not dropped.
    inner->setObject(CCInteger::create(3), "number");
    items->addObject(inner);
    dict->setObject(items, "arr");
    CCDictionary* numbers = CCDictionary::create();
    numbers->setObject(CCInteger::create(1), "one");
    dict->setObject(numbers, "numbers only");
    dict->setObject(CCString::create("]]>"), "");
    // Builds the expected text by a separate route: each entry is converted into a property-list
    // value and the library serialises the tree. Inside this test, root is that tree and hides the
    // fixture's folder of the same name.
    sdk::PlistValue root = sdk::PlistValue::makeDictionary();
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(dict, element) { addCCObjectToNSDict(std::string(element->getStrKey()).c_str(), element->getObject(), root); }
    std::string expected;
    ASSERT_TRUE(sdk::serializePropertyListXML(root, expected));
    const std::string path = docs + "layout.plist";
    ASSERT_TRUE(fu->writeToFile(dict, path));
    std::vector<unsigned char> written = testsupport::readFile(path);
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);
    ASSERT_TRUE(fu->writeToFile(nullptr, path));
    written = testsupport::readFile(path);
    // The string still holds the first layout here; the comparison relies on the serialiser
    // replacing it and not appending.
    ASSERT_TRUE(sdk::serializePropertyListXML(sdk::PlistValue::makeDictionary(), expected));
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);
}

// Every file and folder of the data folder costs its share of the quota,
// empty or not: a package cannot make files without end.
TEST_F(FileUtilsTest, EveryFileCostsItsShareOfTheQuota) {
    const uint64_t before = sdk::writableFolderBytes();
    writeText(docs + "empty", "");
    EXPECT_EQ(sdk::writableFolderBytes() - before, sdk::kEntryCost);
    // Leaves room for sixteen entry costs. Each list also has some XML of its own, so sixteen
    // files cannot fit and the count ends at 15 or less; the lower bound of 10 keeps the quota
    // from being far stricter than that.
    sdk::writableQuotaLimit().set(sdk::writableFolderBytes() + 16 * sdk::kEntryCost);
    int made = 0;
    while (made < 100 && fu->writeToFile(nullptr, docs + "e" + std::to_string(made) + ".plist")) ++made;
    EXPECT_LE(made, 15);
    EXPECT_GE(made, 10);
    EXPECT_LE(sdk::writableFolderBytes(), sdk::writableQuota());
    sdk::writableQuotaLimit().reset();
}

// A dictionary written to a file walks the data folder once: the room
// the serialisation may take and the count of the file written come from
// that one measure.
TEST_F(FileUtilsTest, AWrittenDictionaryMeasuresTheFolderOnce) {
    writeText(docs + "sub/one", "1");
    writeText(docs + "sub/two", "2");
    CCDictionary* dict = CCDictionary::create();
    dict->setObject(CCString::create("v"), "k");
    // The counter runs on across tests, so the difference is what matters. The subfolder shows
    // that a walk counts once, however many folders it enters.
    const uint64_t before = sdk::writableFolderWalks();
    ASSERT_TRUE(fu->writeToFile(dict, docs + "once.plist"));
    EXPECT_EQ(sdk::writableFolderWalks() - before, 1u);
}

// The count the whole-file writers keep is what the data folder holds,
// whatever they did to it, and no write walks the folder after the
// first: property lists made, replaced by larger and smaller ones, a
// user default and its store's lock; writes that failed (in a folder
// that is not there, past the quota) change nothing.
TEST_F(FileUtilsTest, WholeFilesKeepTheCountOfTheDataFolderWithoutWalkingIt) {
    // 96 KiB is 98304 bytes. Two values of 20000 fit, but five make 100000 before any markup and
    // are refused.
    sdk::writableQuotaLimit().set(96 << 10);
    CCString* big = CCString::create(std::string(20000, 'q'));
    auto dictionary = [big](int values) {
        CCDictionary* dict = CCDictionary::create();
        for (int i = 0; i < values; ++i) dict->setObject(big, "k" + std::to_string(i));
        return dict;
    };
    const struct {
        const char* what;
        std::function<bool()> write;
        bool written;
    } rows[] = {
        {"a new list", [&] { return fu->writeToFile(dictionary(1), docs + "list.plist"); }, true},
        {"replaced by a larger one", [&] { return fu->writeToFile(dictionary(2), docs + "list.plist"); }, true},
        {"replaced by a smaller one", [&] { return fu->writeToFile(dictionary(0), docs + "list.plist"); }, true},
        {"in a folder that is not there", [&] { return fu->writeToFile(dictionary(1), docs + "none/list.plist"); },
         false},
        {"a user default", [&] {
             // The setter's outcome is not used, so the row reports success itself; the check is
             // on the folder's count afterwards.
             CCUserDefault::sharedUserDefault()->setStringForKey("key", "value");
             return true;
         },
         true},
        {"past the quota", [&] { return fu->writeToFile(dictionary(5), docs + "list.plist"); }, false},
    };
    const uint64_t walks = sdk::writableFolderWalks();
    uint64_t measured = 0;  // the test's own walks
    // The rows build on one another: the same list is created, grown and shrunk, so their order
    // matters.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LogCapture log;
        EXPECT_EQ(row.write(), row.written);
        // Compares the count the writers maintain with a fresh measurement, after failed writes as
        // well as successful ones.
        EXPECT_EQ(sdk::writableFolderCount(), sdk::writableFolderBytes());
        // That measurement walks the folder too. Six rows add six walks of the test's own, and
        // taking them off must leave the single one made by the writers.
        ++measured;
    }
    EXPECT_EQ(sdk::writableFolderWalks() - walks - measured, 1u) << "the folder is measured at the first write only";
    sdk::writableQuotaLimit().reset();
}

TEST_F(FileUtilsTest, PlatformExistenceRules) {
    EXPECT_FALSE(fu->isFileExist(""));
    writeText(bundle + "top.png", "t");
    writeText(bundle + "dir/in.png", "i");
    EXPECT_TRUE(fu->isFileExist("top.png"));
    EXPECT_TRUE(fu->isFileExist("dir/in.png"));
    // A bare name is looked for directly in the bundle; subfolders are not searched, so dir/in.png
    // has to be named in full.
    EXPECT_FALSE(fu->isFileExist("in.png"));
    // A folder counts as existing here, although getFileData refuses to read one.
    EXPECT_TRUE(fu->isFileExist(bundle + "dir"));
    EXPECT_TRUE(fu->isAbsolutePath("/x"));
    EXPECT_FALSE(fu->isAbsolutePath("x/y"));
    fu->setPopupNotify(false);
    EXPECT_FALSE(fu->isPopupNotify());
    // Switched back on after the check, so the popup setting does not stay off.
    fu->setPopupNotify(true);
}
