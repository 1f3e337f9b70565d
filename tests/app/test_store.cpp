// The catalogue store: upserts, list orders, timestamps, flags, and a
// store file that cannot be used.
#include "AppFixture.h"
#include "LogCapture.h"
#include "ProgramRun.h"
#include "TalvoCoreData.h"

#include <cstdlib>

using namespace talvopapers;

namespace {

// Fills the catalogue store with small dictionaries and reads the rows back through the search
// calls. Categories are matched by id, and items by id and category together, so a second insert
// updates the row already there. The update calls answer true only when a row changed, which is
// how the tests tell a repeat or an unknown row from a real change. The last two tests close the
// store and open one by its path, to check that an unusable file is replaced and that the rows of
// a usable one survive.
NSValue dict(std::initializer_list<std::pair<const char*, const char*>> kv) {
    NSDictionary d;
    for (const auto& p : kv) d[p.first] = NSValue(p.second);
    return NSValue(d);
}

std::string ids(const std::vector<WallpaperItem>& items) {
    std::string s;
    for (const auto& i : items) s += (s.empty() ? "" : ",") + i.itemID;
    return s;
}

std::string typeNames(const std::vector<WallpaperType>& types) {
    std::string s;
    for (const auto& t : types) s += (s.empty() ? "" : ",") + t.name;
    return s;
}

class StoreTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Creation times are shown as calendar dates, so the zone decides the day: 1399075200000
        // is midnight of 2014-05-03 in UTC and still the day before further west.
        setenv("TZ", "UTC", 1);
    }
    void TearDown() override {
        unsetenv("TZ");
        AppTest::TearDown();
    }
};

// Higher sequences come first, so 10 stands before 9; compared as text, "9" would win. The third
// category has the highest sequence, 99, but its show is "0" and it is left out.
TEST_F(StoreTest, CategoriesAreListedBySequenceAndUpdatedInPlace) {
    ASSERT_TRUE(TalvoCoreData::insertWallpaperTypes({
        dict({{"id", "1"}, {"name", "Nine"}, {"tag", "a"}, {"show", "1"}, {"seq", "9"}, {"color", "ff0000"}}),
        dict({{"id", "2"}, {"name", "Ten"}, {"tag", "b"}, {"show", "1"}, {"seq", "10"}}),
        dict({{"id", "3"}, {"name", "Hidden"}, {"tag", "c"}, {"show", "0"}, {"seq", "99"}}),
    }));
    // Sequences compare as numbers.
    EXPECT_EQ(typeNames(TalvoCoreData::searchWallpaperTypeArray()), "Ten,Nine");
    // This category came without a color and without a time. The new row then holds "0" for the
    // time and the text "(null)" for the color.
    auto fresh = TalvoCoreData::searchWallpaperTypeByID("2");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->time, "0");
    EXPECT_EQ(fresh->color, "(null)");

    EXPECT_TRUE(TalvoCoreData::updateWallpaperTypeTimestamp(std::string("1400"), "b"));
    // Same time again: nothing changed.
    EXPECT_FALSE(TalvoCoreData::updateWallpaperTypeTimestamp(std::string("1400"), "b"));
    // A list without a time keeps the stored one; an unknown tag changes nothing.
    EXPECT_FALSE(TalvoCoreData::updateWallpaperTypeTimestamp(std::nullopt, "b"));
    EXPECT_FALSE(TalvoCoreData::updateWallpaperTypeTimestamp(std::string("5"), "zz"));
    EXPECT_EQ(TalvoCoreData::searchWallpaperTypeTimestampByTypeTag("b").value_or("-"), "1400");

    // A repeated id is an update that keeps the time; later replies that
    // leave a category out do not remove it.
    ASSERT_TRUE(TalvoCoreData::insertWallpaperTypes({dict({{"id", "2"}, {"name", "Ten!"}, {"tag", "b"},
                                                           {"show", "1"}, {"seq", "1"}})}));
    EXPECT_EQ(TalvoCoreData::searchWallpaperTypeByID("2")->time, "1400");
    EXPECT_EQ(typeNames(TalvoCoreData::searchWallpaperTypeArray()), "Nine,Ten!");
    EXPECT_TRUE(TalvoCoreData::insertWallpaperTypes({}));
}

TEST_F(StoreTest, ItemValuesAreConvertedAsTheGridShowsThem) {
    ASSERT_TRUE(TalvoCoreData::insertWallpaperItemsWithListArray(
        {dict({{"id", "7"}, {"create_time", "1399075200000"}, {"length", "1572864"}, {"name", "Dawn"}}),
         dict({{"id", "8"}, {"length", "1048576"}}), dict({{"id", "9"}})},
        "live"));
    struct Case {
        const char* id;
        const char* createTime;
        const char* length;
        const char* name;
    };
    // Lengths are in bytes and 1048576 of them make 1 MB: 1572864 / 1048576 = 1.50. A value the
    // dictionary lacks reads back as "0", as item 9 shows with nothing but its id.
    const Case cases[] = {{"7", "2014-05-03", "1.50MB", "Dawn"}, {"8", "0", "1.00MB", "0"}, {"9", "0", "0", "0"}};
    for (const Case& c : cases) {
        auto item = TalvoCoreData::searchWallpaperItemByID(c.id, "live");
        ASSERT_TRUE(item) << c.id;
        EXPECT_EQ(item->createTime, c.createTime) << c.id;
        EXPECT_EQ(item->length, c.length) << c.id;
        EXPECT_EQ(item->name, c.name) << c.id;
        EXPECT_EQ(item->hThumbLocalpath, "0") << c.id;
        EXPECT_EQ(item->typeTag, "live");
    }
}

// Of the three items with a horizontal thumbnail only h2, with the latest create_time, is listed,
// and it goes first; h1 and h3 are left out. The others follow by falling sequence, 10, 9 and 2,
// which gives h2,2,1,3.
TEST_F(StoreTest, GridListPutsTheNewestHorizontalItemFirst) {
    ASSERT_TRUE(TalvoCoreData::insertWallpaperItemsWithListArray(
        {dict({{"id", "1"}, {"seq", "9"}}), dict({{"id", "2"}, {"seq", "10"}}), dict({{"id", "3"}, {"seq", "2"}}),
         dict({{"id", "h1"}, {"hThumbLocalpath", "wallpaper/h1.jpg"}, {"create_time", "1398816000000"}}),
         dict({{"id", "h2"}, {"hThumbLocalpath", "wallpaper/h2.jpg"}, {"create_time", "1399075200000"}}),
         dict({{"id", "h3"}, {"hThumbLocalpath", "wallpaper/h3.jpg"}, {"create_time", "1388534400000"}})},
        "a"));
    // The same id in another category is a row of its own. If it replaced the first one, item 1
    // would leave category "a" or drop behind item 3.
    ASSERT_TRUE(TalvoCoreData::insertWallpaperItemsWithListArray({dict({{"id", "1"}, {"seq", "1"}})}, "other"));
    EXPECT_EQ(ids(TalvoCoreData::searchWallpaperItemsArrayByTypeTag("a")), "h2,2,1,3");
    EXPECT_EQ(ids(TalvoCoreData::searchWallpaperItemsArrayByTypeTag("other")), "1");
    EXPECT_EQ(ids(TalvoCoreData::searchWallpaperItemsArrayByTypeTag("none")), "");
}

TEST_F(StoreTest, DownloadedFlagSurvivesARedeliveryAndIsPerCategory) {
    ASSERT_TRUE(TalvoCoreData::insertWallpaperItemsWithListArray({dict({{"id", "4525"}, {"name", "Dawn"}})}, "live"));
    ASSERT_TRUE(TalvoCoreData::insertWallpaperItemsWithListArray({dict({{"id", "4525"}})}, "new"));
    EXPECT_TRUE(TalvoCoreData::updateWallpaperItemWithZipDownloaded(true, "4525", "live"));
    EXPECT_FALSE(TalvoCoreData::updateWallpaperItemWithZipDownloaded(true, "4525", "live"));
    EXPECT_FALSE(TalvoCoreData::updateWallpaperItemWithZipDownloaded(true, "1", "live"));
    ASSERT_TRUE(
        TalvoCoreData::insertWallpaperItemsWithListArray({dict({{"id", "4525"}, {"name", "Dawn 2"}})}, "live"));
    // The second delivery brings a new name but says nothing of the download, so the name is
    // replaced and the flag stays. The row in "new" was never marked.
    EXPECT_TRUE(TalvoCoreData::wallpaperZipHasDownloaded("4525", "live"));
    EXPECT_FALSE(TalvoCoreData::wallpaperZipHasDownloaded("4525", "new"));
    EXPECT_EQ(TalvoCoreData::searchWallpaperItemByID("4525", "live")->name, "Dawn 2");
}

TEST_F(StoreTest, ValuesAreDataNeverSQL) {
    const char* hostile = "1' OR '1'='1";
    ASSERT_TRUE(TalvoCoreData::insertWallpaperItemsWithListArray(
        {dict({{"id", "1"}}), dict({{"id", hostile}, {"name", "x'); DROP TABLE WallpaperItem; --"}})}, "a"));
    EXPECT_EQ(ids(TalvoCoreData::searchWallpaperItemsArrayByTypeTag("a")), std::string("1,") + hostile);
    // Pasted into a statement, this id would make the condition true for every row; taken as plain
    // text it matches none.
    EXPECT_FALSE(TalvoCoreData::searchWallpaperItemByID("2' OR '1'='1", "a"));
    EXPECT_EQ(TalvoCoreData::searchWallpaperItemByID(hostile, "a")->name, "x'); DROP TABLE WallpaperItem; --");
}

TEST_F(StoreTest, UnusableStoreIsMovedAsideAndMadeAnew) {
    std::string path = root + "/Documents/broken.sqlite";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"not a database", "this is not a database file, but it is long enough to look like one......"},
        {"a later schema", ""},
    };
    for (const Case& c : cases) {
        TalvoCoreData::closeStore();
        talvotest::freshFolder("app-store-aside");
        // The first round leaves a working store at this path, and the second file must not be
        // built on top of it.
        std::remove(path.c_str());
        // Empty bytes mark the row whose file is made by sqlite3: a table with the single column x
        // and version 7, above the store's own version 1.
        if (c.bytes.empty()) {
            // A store written by a later version of the application.
            ASSERT_TRUE(talvotest::runProgram("sqlite3 " + talvotest::shellQuoted(path) +
                                                  " 'CREATE TABLE WallpaperItem(x); PRAGMA user_version = 7;'",
                                              talvotest::scratchPath("app-store-aside/sqlite.log"))
                            .exitedWith(0));
        } else {
            ASSERT_TRUE(talvotest::writeAll(path, c.bytes));
        }
        talvotest::LogCapture log;
        ASSERT_TRUE(TalvoCoreData::openStoreAtPath(path)) << c.what;
        EXPECT_TRUE(log.contains("moved aside")) << c.what;
        // Version 1 shows that a new store is in use, not the file with 7. The insert and the
        // count of 1 then show that it takes rows and started out without categories.
        EXPECT_EQ(TalvoCoreData::schemaVersion(), 1) << c.what;
        EXPECT_TRUE(TalvoCoreData::insertWallpaperTypes({dict({{"id", "1"}, {"show", "1"}})})) << c.what;
        EXPECT_EQ(TalvoCoreData::searchWallpaperTypeArray().size(), 1u) << c.what;
    }
}

TEST_F(StoreTest, RowsPersistAcrossOpenings) {
    // Closing the store and opening the same file again means that the name has to come from disk.
    std::string path = TalvoCoreData::storePath();
    ASSERT_TRUE(TalvoCoreData::insertWallpaperTypes({dict({{"id", "1"}, {"show", "1"}, {"name", "Kept"}})}));
    TalvoCoreData::closeStore();
    ASSERT_TRUE(TalvoCoreData::openStoreAtPath(path));
    EXPECT_EQ(typeNames(TalvoCoreData::searchWallpaperTypeArray()), "Kept");
}

}  // namespace
