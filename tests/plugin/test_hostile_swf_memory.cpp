#include "HostilePackageFixture.h"
#include "ScriptPackage.h"
#include "support/PackageMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// What the SWF player holds for a movie a package made (its decoded
// bitmaps first of all: a few KiB of file may decode to many MiB) is
// charged to that package's account, so that its own engine memory limit
// stops it long before the process's bound.

namespace {

// The fixture movie: one bitmap of 2048 x 2048, 16 MiB decoded.
const size_t kBitmapBytes = size_t(2048) * 2048 * 4;

class HostileSwfMemoryTest : public HostilePackageFixture {};

}  // namespace

// Packages that make a movie under a small limit: one that makes the
// bitmap's movie again and again, keeping each, is stopped by its own limit
// (a script error, the package stopped) once the movies' bitmaps pass it,
// having held about what the bitmaps hold; one that plays it on its layer
// stays within the limit as its frames draw the movie, its account holding
// the bitmap; one that plays a shape whose mesh, made as the frame draws
// it, takes the package past its limit is stopped then. The host goes on
// and the default package plays after.
TEST_F(HostileSwfMemoryTest, AMoviesBitmapsAreChargedToThePackageThatMadeIt) {
    const std::string played = "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'movie.qjf'))\n"
                               "sceneControllerLayer():addChild(node)\n"
                               "node:runAction()\n";
    const size_t limit = size_t(24) << 20;
    // Reading the movie holds its bitmap three times at once (the inflated
    // data, the image, the copy the movie keeps), and the reading gives up
    // as soon as the package is past its limit: the movie that plays gets
    // room for that.
    const size_t playedLimit = size_t(56) << 20;
    // A package's start holds about 300 KiB besides its movies; the comb's
    // tags about 100 KiB, its mesh about 380 KiB.
    const size_t combLimit = size_t(560) << 10;
    const struct {
        const char* id;
        const char* what;
        const char* movie;
        std::string setup;
        size_t limit;
        size_t stoppedAt;  // what the package holds at least by its stop, 0: not stopped
    } rows[] = {
        {"9531", "eight movies kept", "big_bitmap.swf",
         "keep = {}\n"
         "for i = 1, 8 do\n"
         "  keep[i] = ZUZAVNode:create(sceneControllerPackageFile(entry, 'movie.qjf'))\n"
         "end\n",
         limit, (limit / kBitmapBytes + 1) * kBitmapBytes},
        {"9532", "one movie played on the layer", "big_bitmap.swf", played, playedLimit, 0},
        // Within the limit after the start (tags and objects); the mesh is
        // made as the frame draws the movie, outside the package's calls.
        {"9533", "a shape of 32,000 edges drawn", "comb.swf", played, combLimit, combLimit},
    };
    // The account's figures hold the drawing in flight: one frame's.
    takeEachFrameAsAScreenDoes();
    TalvoWallpaperView* view = makeView();
    for (const auto& row : rows) {
        const std::string id = row.id;
        SCOPED_TRACE(id + ": " + row.what);
        ASSERT_TRUE(scriptpackage::write(talvoRoot, id, row.setup, id + "/bg.png.png"));
        // The movie and the picture in the package's own folder.
        std::filesystem::copy_file(std::string(SWFNODE_MOVIE_DIR) + "/" + row.movie, talvoRoot + id + "/movie.qjf");
        std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4524/bg.qjb", talvoRoot + id + "/bg.qjb");
        useSetting("lua.engine_memory_limit", std::to_string(row.limit));
        // Memory, not time, is what stops these packages, however long
        // this build takes to make and draw the mesh.
        useSetting("talvo.frame_cpu_limit_ms", "3600000");
        const size_t from = all().size();
        show(view, id);
        step(4);
        const std::string stopLine =
            "[LUA BUDGET] package stopped: engine memory over " + std::to_string(row.limit) + " bytes (package " + id + ")";
        if (row.stoppedAt == 0) {
            // Still playing, its frames drawn: the account is there to read.
            const size_t charged = talvo2d::PackageMemory::used(account());
            std::printf("[swf memory] %s: the account holds %zu KiB\n", row.what, charged >> 10);
            EXPECT_EQ(all().find(stopLine, from), std::string::npos) << all().substr(from);
            EXPECT_EQ(scenePackage(), id);
            // The heap's growth since the start: the bitmap, less what the
            // package before it still held then and freed since.
            EXPECT_GE(charged, kBitmapBytes - (size_t(2) << 20));
            EXPECT_LE(charged, kBitmapBytes + (size_t(4) << 20));
        } else {
            const std::string said = all().substr(from);
            // The stop's line gives the most the package held of engine
            // memory, the figure its limit judged.
            const size_t at = said.find("PackageSession: package " + id + " stopped in ");
            const size_t most = at == std::string::npos ? std::string::npos : said.find("it held ", at);
            ASSERT_NE(most, std::string::npos) << said;
            const size_t held = size_t(std::atoll(said.c_str() + most + 8)) << 10;
            std::printf("[swf memory] %s: the package held %zu KiB at most, at least %zu KiB expected\n", row.what,
                        held >> 10, row.stoppedAt >> 10);
            EXPECT_NE(said.find(stopLine), std::string::npos) << said;
            EXPECT_GE(held, row.stoppedAt);
            // The heap holds each bitmap twice while it is made (decoded, and
            // the driver's copy) before the package is stopped.
            EXPECT_LE(held, 2 * row.stoppedAt + (size_t(4) << 20)) << "the account counts about what the movies hold";
        }
        // The default package under the default limit.
        useSetting("lua.engine_memory_limit", std::to_string(size_t(256) << 20));
        useSetting("talvo.frame_cpu_limit_ms", "3000");
        EXPECT_EQ(show(view, "4524"), 1) << all().substr(from);
        step(2);
        EXPECT_EQ(scenePackage(), "4524");
    }
    view->release();
}

// A movie whose frames each make 6,000 objects with no members and keep
// them: the objects are the package's memory as the allocator counts it,
// whatever the movie's own heap counts, and the package is stopped by its
// own limit as the movie plays; the default package plays after.
TEST_F(HostileSwfMemoryTest, AMoviesEmptyObjectsAreInThePackagesLimit) {
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "9535",
                                     "local node = ZUZAVNode:create(sceneControllerPackageFile(entry, 'movie.qjf'))\n"
                                     "sceneControllerLayer():addChild(node)\n"
                                     "node:setRepeat(true)\n"
                                     "node:runAction()\n",
                                     "9535/bg.png.png"));
    std::filesystem::copy_file(std::string(SWFNODE_MOVIE_DIR) + "/empty_objects.swf", talvoRoot + "9535/movie.qjf");
    std::filesystem::copy_file(std::string(TALVO_PACKAGES_DIR) + "/4524/bg.qjb", talvoRoot + "9535/bg.qjb");
    // The package holds some 6 MiB once its movie plays, and its objects
    // add some 600 KiB a frame. Each frame of the movie costs more than the
    // one before (its script's array is walked whole at each push), so a
    // limit a few frames away keeps the sanitizer build's frames far from
    // the frame loop's watchdog.
    const size_t limit = size_t(8) << 20;
    useSetting("lua.engine_memory_limit", std::to_string(limit));
    useSetting("talvo.frame_cpu_limit_ms", "3600000");
    TalvoWallpaperView* view = makeView();
    const size_t from = all().size();
    ASSERT_EQ(show(view, "9535"), 1) << all().substr(from);
    int frames = 0;
    while (frames < 120 && all().find("PackageSession: package 9535 stopped", from) == std::string::npos) {
        step(1);
        ++frames;
    }
    std::printf(
        "[swf memory] 6,000 empty objects a frame: %s after %d frames\n",
        all().find("PackageSession: package 9535 stopped", from) == std::string::npos ? "not stopped" : "stopped",
        frames);
    EXPECT_NE(all().find(
                  "[LUA BUDGET] package stopped: engine memory over " + std::to_string(limit) + " bytes (package 9535)",
                  from),
              std::string::npos)
        << all().substr(from);
    useSetting("talvo.frame_cpu_limit_ms", "3000");
    EXPECT_EQ(show(view, "4524"), 1) << all().substr(from);
    step(2);
    EXPECT_EQ(scenePackage(), "4524");
    view->release();
}
