// Package and image downloads against the local catalogue server.
#include "AppFixture.h"
#include "LogCapture.h"
#include "ProgramRun.h"
#include "SessionFixture.h"
#include "TalvoCoreData.h"
#include "TalvoImageCache.h"
#include "TalvoUtils.h"

#include "Foundation/SDKSettings.h"

#include <sys/stat.h>

using namespace talvopapers;
using catalogueserver::Endpoint;
using catalogueserver::Fault;
using catalogueserver::ZipFault;

namespace apptest {
namespace {

// lstat does not follow links, so a symbolic link left behind by an archive counts as existing
// even when its target is missing.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Keeps what it is given in order of arrival, so a test can tell the placeholder from the picture
// that follows it. The index is fixed at construction.
class ImageView : public ImageTarget {
public:
    explicit ImageView(int index) : m_index(index) {}
    int urlIndex() const override { return m_index; }
    void setImageData(const std::string& bytes) override { images.push_back(bytes); }
    std::vector<std::string> images;

private:
    int m_index;
};

class DownloadTest : public SessionTest {
protected:
    std::string talvo() const { return root + "/Documents/Talvo"; }
};

TEST_F(DownloadTest, PackageIsSavedByIdUnpackedIntoTheRootAndRecorded) {
    loadCatalogue();
    talvotest::LogCapture log;
    session->downloadZipFileWithLocalPath("wallpaper/4525/4525.zip", "4525", "live");
    ASSERT_TRUE(settle());
    // Comparing the whole list also rules out a second message; loadCatalogue has already cleared
    // the events of its own requests.
    EXPECT_EQ(page.events, std::vector<std::string>{"zipFileDownloaded 4525 live unpacked"});
    // The archive itself is kept under its bare id, without .zip, while its contents are unpacked
    // into the Talvo folder above.
    EXPECT_EQ(talvotest::readAll(talvo() + "/wallpaperzf/4525"), server->packageArchive("4525"));
    EXPECT_FALSE(talvotest::readAll(talvo() + "/4525/dawn.qjm").empty());
    EXPECT_FALSE(talvotest::readAll(talvo() + "/software/wallpaper/wallpaper_item_4525_zh_CN.xml").empty());
    EXPECT_TRUE(TalvoCoreData::wallpaperZipHasDownloaded("4525", "live"));
    EXPECT_TRUE(log.contains("--- downzipURL wallpaper/4525/4525.zip"));
    EXPECT_TRUE(log.contains("download zip success"));
    EXPECT_TRUE(log.contains("--- bytesRead "));
    EXPECT_EQ(takeLog(), std::vector<std::string>{"GET file wallpaper/4525/4525.zip"});
}

// Archives that arrive but are refused end in a "not unpacked" message; transfers that fail send
// the page no message. Neither kind may leave a record or a package folder.
TEST_F(DownloadTest, BadArchivesAreNotUnpackedNorRecorded) {
    struct Case {
        const char* what;
        Fault fault;
        const char* event;  // "" for none
        bool timesOut = false;
    };
    auto zip = [](ZipFault z) {
        Fault f;
        f.zip = z;
        return f;
    };
    Fault status404;
    status404.status = 404;
    Fault dropped;
    dropped.drop = true;
    Fault oversized;
    oversized.oversized = true;
    Fault late;
    late.delay = true;
    const Case cases[] = {
        {"truncated", zip(ZipFault::Truncated), "zipFileDownloaded 4525 live not unpacked"},
        {"traversal", zip(ZipFault::Traversal), "zipFileDownloaded 4525 live not unpacked"},
        {"absolute", zip(ZipFault::Absolute), "zipFileDownloaded 4525 live not unpacked"},
        {"symbolic link", zip(ZipFault::Symlink), "zipFileDownloaded 4525 live not unpacked"},
        {"shared scripts", zip(ZipFault::SharedScripts), "zipFileDownloaded 4525 live not unpacked"},
        {"missing", status404, ""},
        {"dropped", dropped, ""},
        {"oversized", oversized, ""},
        {"too late", late, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once and will run TearDown after the loop, so
        // tearing down first keeps the calls paired and gives each case a new server, session and
        // store.
        TearDown();
        SetUp();
        // Must follow SetUp, which clears the settings.
        sdk::Settings::shared().setStringForKey("1000000", "catalogue.download_max_bytes");
        // A marker in the shared script: if an archive overwrote it, the text compared below would
        // differ.
        talvotest::writeAll(talvo() + "/script/scenecontroller.qjm", "-- shared");
        loadCatalogue();
        // Set only after the catalogue has loaded, so the fault meets the package request alone.
        server->setFault(Endpoint::File, c.fault);
        // The server would hold this reply for 3600 seconds, so the client's time-out has to end
        // the request: one second here instead of the fixture's 60.
        if (c.timesOut) shortenTimeouts();
        session->downloadZipFileWithLocalPath("wallpaper/4525/4525.zip", "4525", "live");
        ASSERT_TRUE(settle());
        EXPECT_EQ(page.events.empty() ? "" : page.events.back(), c.event);
        EXPECT_FALSE(TalvoCoreData::wallpaperZipHasDownloaded("4525", "live"));
        EXPECT_FALSE(exists(talvo() + "/4525"));
        EXPECT_EQ(talvotest::readAll(talvo() + "/script/scenecontroller.qjm"), "-- shared");
        // An entry climbing out of the Talvo folder would land in Documents after one step up and
        // in the device root after two; an absolute one would ignore both.
        EXPECT_FALSE(exists(root + "/escaped.txt"));
        EXPECT_FALSE(exists(root + "/Documents/escaped.txt"));
        EXPECT_FALSE(exists("/tmp/catalogue-absolute.txt"));
        // No part of an archive is left under a name.
        EXPECT_FALSE(exists(talvo() + "/wallpaperzf/4525.part1"));
    }
}

// Refusal comes before any traffic: the server sees no request and the page gets no message.
TEST_F(DownloadTest, ArchivePathsAndIdsAreChecked) {
    loadCatalogue();
    const char* paths[] = {"../4525.zip", "/wallpaper/4525.zip", "http://elsewhere/4525.zip", "wallpaper/a@b/4525.zip",
                           "wallpaper/4525/x.zip", "wallpaper\\4525.zip"};
    for (const char* p : paths) session->downloadZipFileWithLocalPath(p, "4525", "live");
    // Here the path is good and the id is not: the id names the saved archive, so a slash in it
    // would point into another folder.
    session->downloadZipFileWithLocalPath("wallpaper/4525/4525.zip", "45/25", "live");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(takeLog().empty());
    EXPECT_TRUE(page.events.empty());
}

TEST_F(DownloadTest, ImagesComeFromTheDownloadServersOrTheStagingServer) {
    // No download addresses yet: the staging address.
    auto early = std::make_shared<ImageView>(0);
    session->downloadImageForImageView(early, "wallpaper/101/thumb.png", "placeholder");
    ASSERT_TRUE(settle());
    EXPECT_EQ(takeLog(), std::vector<std::string>{"GET file wallpaper/101/thumb.png"});
    ASSERT_EQ(early->images.size(), 2u);
    EXPECT_EQ(early->images[0], "placeholder");
    // A PNG file starts with one non-text byte followed by these three letters.
    EXPECT_EQ(early->images[1].substr(1, 3), "PNG");

    loadCatalogue();
    talvotest::LogCapture log;
    // Cached under its key: not fetched again from another server.
    auto again = std::make_shared<ImageView>(0);
    session->downloadImageForImageView(again, "wallpaper/101/thumb.png", "placeholder");
    session->downloadImageForLocalpath("wallpaper/102/thumb.png");
    // With index 1 there is no address left to try, so this view receives nothing, not even its
    // placeholder.
    auto beyond = std::make_shared<ImageView>(1);
    session->downloadImageForImageView(beyond, "wallpaper/103/thumb.png", "placeholder");
    session->downloadImageForImageView(again, "0", "placeholder");
    ASSERT_TRUE(settle());
    // Of the four calls only the one for 102 reaches the server; 101 was cached by the earlier
    // staging download.
    EXPECT_EQ(takeLog(), std::vector<std::string>{"GET file wallpaper/102/thumb.png"});
    EXPECT_EQ(again->images.size(), 2u);
    EXPECT_TRUE(beyond->images.empty());
    EXPECT_TRUE(log.contains("error : urls have all been tried"));
    EXPECT_TRUE(log.contains("error : localpath is nil"));

    // Host, port and the /files prefix all drop out of the key, so both addresses share one cache
    // entry whichever server delivered the image.
    EXPECT_EQ(TalvoImageCache::cacheKeyForURL("http://a.example/files/wallpaper/12/a.jpg"), "allpaper/12/a.jpg");
    EXPECT_EQ(TalvoImageCache::cacheKeyForURL("http://b.example:8080/wallpaper/12/a.jpg"), "allpaper/12/a.jpg");
    // On disk the entry is named by the SHA-256 of its key, which keeps the key's slashes out of
    // the file name.
    std::string file = session->imageManager().pathForKey("allpaper/102/thumb.png");
    EXPECT_EQ(file.substr(file.rfind('/') + 1), TalvoUtils::sha256Hex("allpaper/102/thumb.png"));
    EXPECT_TRUE(exists(file));
}

TEST_F(DownloadTest, AnImageTimeOutDoesNotCancelAPackageDownload) {
    loadCatalogue();
    // The package is held by the server until the image has timed out.
    Fault heldZip;
    heldZip.hold = true;
    heldZip.pathContains = ".zip";
    server->setFault(Endpoint::File, heldZip);
    session->downloadZipFileWithLocalPath("wallpaper/4525/4525.zip", "4525", "live");
    // Waits until the package request has arrived, because the next setFault is for the same
    // endpoint. takeLog empties the log at each poll, so the condition holds only once, which is
    // enough to end the wait.
    ASSERT_TRUE(runUntil([&] { return takeLog().size() == 1; }));
    Fault lostImage;
    lostImage.delay = true;
    lostImage.pathContains = "thumb";
    server->setFault(Endpoint::File, lostImage);
    // Only the request time-out is shortened; shortenTimeouts would also cut the download time-out
    // and end the held package.
    sdk::Settings::shared().setStringForKey("1", "catalogue.request_timeout");
    auto view = std::make_shared<ImageView>(0);
    session->downloadImageForImageView(view, "wallpaper/202/thumb.png", "placeholder");
    // The first event can only come from the image, as the package is still held; releasing it
    // afterwards shows that its download survived.
    ASSERT_TRUE(runUntil([&] { return !page.events.empty(); }));
    server->releaseHeld();
    ASSERT_TRUE(settle());
    EXPECT_EQ(page.events,
              (std::vector<std::string>{"networkNotReachable", "zipFileDownloaded 4525 live unpacked"}));
}

}  // namespace
}  // namespace apptest
