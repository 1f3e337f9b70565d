// Figures of the catalogue client: item-reply parsing, store upserts
// beside the sqlite3 program running the same upserts, the grid query,
// and package download + unpack beside curl and unzip.
//
//   bench_catalogue [package MiB]     (default 32)
#include "ArchiveWriter.h"
#include "CatalogueServer.h"
#include "TalvoCoreData.h"
#include "TalvoPostUtils.h"
#include "TalvoUtils.h"
#include "TalvoXMLReader.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "HTTPClient/SDKReachability.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

using namespace talvopapers;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Builds the reply in memory with ids counting up from 100000, so no two items share an id. Every
// fiftieth item also has a horizontal thumbnail, which makes 20 of them in a reply of 1000.
std::string itemReply(int count) {
    std::string s = "<body><iq type=\"result\"><query xmlns=\"jabber:iq:livewallpaper\">"
                    "<method name=\"get:wallpaper:list\"><list time=\"1400000000000\">";
    for (int i = 0; i < count; ++i) {
        std::string id = std::to_string(100000 + i);
        s += "<item id=\"" + id + "\" name=\"Wallpaper " + id +
             "\" author=\"Talvo\" create_time=\"1399075200000\" download=\"12\" length=\"1572864\" localpath=\"wallpaper/" +
             id + "/full.png\" seq=\"" + std::to_string(i) + "\" description=\"A wallpaper\"><thumbnail localpath=\"wallpaper/" +
             id + "/thumb.png\"/>" + (i % 50 == 0 ? "<thumbnail_horizontal localpath=\"wallpaper/" + id + "/wide.png\"/>" : "") +
             "<zip localpath=\"wallpaper/" + id + "/" + id + ".zip\"/></item>";
    }
    return s + "</list></method></query></iq></body>";
}

void benchParse() {
    for (int count : {1000, 10000}) {
        std::string reply = itemReply(count);
        // Both sizes parse 50,000 items in total, as 50 replies of 1000 or 5 of 10,000, so the two
        // rates rest on equal work.
        int reps = count == 1000 ? 50 : 5;
        auto start = Clock::now();
        size_t seen = 0;
        for (int r = 0; r < reps; ++r) {
            auto result = TalvoXMLReader::getWallpaperItemsFromXMLData(reply);
            // A reply that fails to parse adds nothing to seen but its time still counts, which
            // lowers the printed rate.
            seen += result ? (*result)["itemsArray"].arrayValue()->size() : 0;
        }
        double s = secondsSince(start);
        std::printf("item reply parse, %5d items: %10.0f items/s (%.1f ms per reply, %zu KiB)\n", count, seen / s,
                    1000 * s / reps, reply.size() / 1024);
    }
}

// The same rows as the sqlite3 program's script: one transaction of
// upserts into the store's own table.
void benchStore(const std::string& root) {
    const int count = 10000;
    auto parsed = TalvoXMLReader::getWallpaperItemsFromXMLData(itemReply(count));
    // items refers into parsed, so parsed has to stay alive for as long as the rows are being
    // stored.
    const NSArray& items = *(*parsed)["itemsArray"].arrayValue();
    TalvoCoreData::setRowLogging(false);
    TalvoCoreData::openStoreAtPath(root + "/bench.sqlite");
    auto start = Clock::now();
    TalvoCoreData::insertWallpaperItemsWithListArray(items, "live");
    double insert = secondsSince(start);
    start = Clock::now();
    // The same items go in again. Their ids and type are now present, so this pass measures the
    // update side of the upsert.
    TalvoCoreData::insertWallpaperItemsWithListArray(items, "live");
    double update = secondsSince(start);
    std::printf("store upserts, %d rows in one transaction: insert %8.0f rows/s, update %8.0f rows/s\n", count,
                count / insert, count / update);

    start = Clock::now();
    const int queries = 20;
    size_t listed = 0;
    // Summing the sizes and dividing by the number of queries shows how many items a single query
    // returned, as a check that the grid was really filled.
    for (int q = 0; q < queries; ++q) listed += TalvoCoreData::searchWallpaperItemsArrayByTypeTag("live").size();
    std::printf("grid query at %d items: %.2f ms per query (%zu items listed)\n", count,
                1000 * secondsSince(start) / queries, listed / queries);
    TalvoCoreData::closeStore();

    // The sqlite3 program running the equivalent upserts on the same schema.
    std::string script = root + "/upserts.sql";
    {
        // The inner block closes the stream and so flushes the script to disk before the sqlite3
        // program reads it.
        std::ofstream out(script);
        // ON CONFLICT needs a unique index on exactly these two columns; without it SQLite rejects
        // the statements. IF NOT EXISTS lets the same script run a second time on the same
        // database. BEGIN keeps all rows in one transaction, since a commit for each row would
        // swamp the figure.
        out << "CREATE TABLE IF NOT EXISTS WallpaperItem (itemID TEXT, typeTag TEXT, name TEXT, author TEXT,"
               " createTime TEXT, download TEXT, length TEXT, localpath TEXT, sequence TEXT, thumbLocalpath TEXT,"
               " hThumbLocalpath TEXT, itemDescription TEXT, zipLocalpath TEXT, zipDownloaded INTEGER NOT NULL"
               " DEFAULT 0);\nCREATE UNIQUE INDEX IF NOT EXISTS k ON WallpaperItem(itemID, typeTag);\nBEGIN;\n";
        for (int i = 0; i < count; ++i) {
            std::string id = std::to_string(100000 + i);
            // On a conflict only the name and the sequence are rewritten; the other columns keep
            // what the first run stored.
            out << "INSERT INTO WallpaperItem (itemID, typeTag, name, author, createTime, download, length,"
                   " localpath, sequence, thumbLocalpath, hThumbLocalpath, itemDescription, zipLocalpath) VALUES ('"
                << id << "', 'live', 'Wallpaper " << id << "', 'Talvo', '2014-05-03', '12', '1.50MB', 'wallpaper/"
                << id << "/full.png', '" << i << "', 'wallpaper/" << id << "/thumb.png', '0', 'A wallpaper', 'wallpaper/"
                << id << "/" << id << ".zip') ON CONFLICT(itemID, typeTag) DO UPDATE SET name = excluded.name,"
                   " sequence = excluded.sequence;\n";
        }
        out << "COMMIT;\n";
    }
    std::string db = root + "/cli.sqlite";
    std::remove(db.c_str());
    // Both runs use the same script, and only their order makes them differ: the first finds no
    // database and inserts, the second meets its own rows and updates. The time includes starting
    // the shell and the program and reading the script.
    for (const char* what : {"insert", "update"}) {
        start = Clock::now();
        int rc = std::system(("sqlite3 '" + db + "' < '" + script + "'").c_str());
        double s = secondsSince(start);
        std::printf("sqlite3 program, same upserts (%s):      %8.0f rows/s%s\n", what, count / s,
                    rc == 0 ? "" : " (sqlite3 failed)");
    }
}

// Serves one generated archive from a loopback server and fetches it twice: through the client's
// own session, which also unpacks it, and then with curl and unzip from the same server. Both
// rates divide the archive's size by the time for download and unpacking together.
void benchDownload(const std::string& root, int mebibytes) {
    // Incompressible files, as images and sounds of a package are.
    std::mt19937 random(7);
    std::vector<catalogueserver::ArchiveEntry> entries;
    for (int f = 0; f < mebibytes; ++f) {
        catalogueserver::ArchiveEntry e;
        e.name = "9001/data" + std::to_string(f) + ".bin";
        e.data.resize(1 << 20);
        // The generator has a fixed seed, so every run with the same argument makes the same
        // bytes.
        for (char& c : e.data) c = static_cast<char>(random());
        entries.push_back(e);
    }
    entries.push_back({"software/wallpaper/wallpaper_item_9001_zh_CN.xml", "<wallpaper/>"});
    std::string archive = catalogueserver::archiveBytes(entries);
    // Megabytes here are millions of bytes while the argument counts MiB, so the default 32 MiB
    // prints as about 33.6 MB.
    double megabytes = archive.size() / 1e6;

    catalogueserver::ServerOptions options;
    options.packagesFolder = std::string(TALVO_SOURCE_DIR) + "/packages";
    options.clientText = "0123456789abcdef";
    catalogueserver::CatalogueServer server(options);
    server.addArchive("9001", archive);
    if (!server.start()) {
        std::printf("package download: no loopback server\n");
        return;
    }
    sdk::Settings& s = sdk::Settings::shared();
    s.setStringForKey("0123456789abcdef", "catalogue.client_text");
    s.setStringForKey(server.discoveryHostPattern(), "catalogue.discovery_host");
    s.setStringForKey("bench.session", "catalogue.session_host");
    s.setStringForKey("im.bench", "catalogue.service_domain");
    s.setStringForKey("vendor.bench", "catalogue.vendor_host");
    // The cast makes the shift 64 bits wide; 1 << 31 does not fit a 32-bit int. The limit is
    // 2,147,483,648 bytes, far above the default package.
    s.setStringForKey(std::to_string(uint64_t(1) << 31), "catalogue.download_max_bytes");
    s.setStringForKey(std::to_string(uint64_t(1) << 31), "catalogue.unzip_max_bytes");
    TalvoUtils::sharedPreferences()->setObjectForKey(NSValue("0"), "userID");
    TalvoCoreData::openStoreAtPath(root + "/download.sqlite");
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::ReachableViaWiFi);

    // Any of the three callbacks ends the wait, so a refused network does not hang the benchmark.
    // Only the zip callback sets unpacked, which tells a finished package from the other endings.
    struct Page : ThumbnailPage {
        void zipFileDownloaded(const std::string&, const std::string&, bool ok) override {
            done = true;
            unpacked = ok;
        }
        void typesDownloadFinish() override { done = true; }
        void networkNotReachable() override { done = true; }
        bool done = false, unpacked = false;
    } page;
    // The session keeps a pointer to page. Since page is declared first, it is destroyed after the
    // session.
    TalvoPostUtils session;
    session.setGridPage(&page);
    // The callbacks are waited for by turning the main run loop in slices of 0.01 s and looking at
    // done after each. The 300 s deadline runs on the steady clock, so a reply that never comes
    // ends the wait instead of blocking for good.
    auto runUntilDone = [&] {
        auto deadline = Clock::now() + std::chrono::seconds(300);
        while (!page.done && Clock::now() < deadline)
            NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.01);
    };
    session.postForWallpaperTypes();
    runUntilDone();
    // The types request has left done set. Without this reset the next wait would return at once
    // and the download would be timed as almost nothing.
    page.done = false;
    auto start = Clock::now();
    session.downloadZipFileWithLocalPath("wallpaper/9001/9001.zip", "9001", "live");
    runUntilDone();
    double ours = secondsSince(start);
    // The rate is printed even when the wait failed or ran out, so it means something only without
    // the "(not unpacked)" note.
    std::printf("package download + unpack, %.1f MB: %7.1f MB/s%s\n", megabytes, megabytes / ours,
                page.unpacked ? "" : " (not unpacked)");

    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/files/wallpaper/9001/9001.zip";
    std::string dir = root + "/unzip";
    start = Clock::now();
    // unzip runs only if curl succeeded, and rc reflects whichever ran last. This thread is
    // blocked meanwhile, so the server has to answer without the main run loop turning.
    int rc = std::system(("curl -s -o '" + root + "/9001.zip' '" + url + "' && unzip -o -q '" + root +
                          "/9001.zip' -d '" + dir + "'")
                             .c_str());
    double theirs = secondsSince(start);
    std::printf("curl -o + unzip, same archive:      %7.1f MB/s%s\n", megabytes / theirs,
                rc == 0 ? "" : " (curl or unzip failed)");
    server.stop();
    // The override is shared by the whole process, so it is taken back once the downloads are
    // over.
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::Unknown);
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number becomes 0, which leaves an archive holding only the XML entry.
    int mebibytes = argc > 1 ? std::atoi(argv[1]) : 32;
    char folder[] = "/tmp/bench-catalogue-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    std::string root = folder;
    // The device root is moved into the temporary folder before any benchmark runs, so what is
    // kept under it goes away with the folder at the end.
    sdk::setDeviceRoot(root + "/device");
    sdk::createDirectories(root + "/device");
    sdk::setLogSink([](const std::string&) {});
    NSRunLoop::mainRunLoop();
    benchParse();
    benchStore(root);
    benchDownload(root, mebibytes);
    sdk::setLogSink({});
    std::system(("rm -rf '" + root + "'").c_str());
    return 0;
}
