// The catalogue application's program. Its pages come later; for now it
// is the shell that launches the way the application does (first run,
// network monitor) and performs a scenario of page requests against the
// catalogue servers named in the settings file:
//
//   types                         the category list
//   items TAG|#N [TIME]           the item list of a category (#N: the
//                                 N-th listed category), with its stored
//                                 time unless TIME is given
//   download ID TAG|#N            the package archive of an item
//   set-wallpaper ID              the live preview's confirm: preferences,
//                                 then the change-wallpaper message
//   feedback TEXT                 a feedback note
//
// Each step ends when its requests have ended (bounded by the settings'
// time-outs); the program logs what each step left in the store.
#include "CatalogueSettings.h"
#include "TalvoConstants.h"
#include "TalvoCoreData.h"
#include "TalvoPostUtils.h"
#include "TalvoUtils.h"
#include "TalvoWallpaperNotification.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace talvopapers;

namespace {

class ShellPage : public ThumbnailPage {
public:
    void typesDownloadFinish() override { NSLog("TalvoPapers: categories stored"); }
    void itemsDownloadFinish() override { NSLog("TalvoPapers: items stored"); }
    void networkNotReachable() override {
        failed = true;
        NSLog("TalvoPapers: network not reachable");
    }
    void zipFileDownloaded(const std::string& id, const std::string& tag, bool unpacked) override {
        if (!unpacked) failed = true;
        NSLog("TalvoPapers: package %s of %s %s", id.c_str(), tag.c_str(), unpacked ? "unpacked" : "not unpacked");
    }
    bool failed = false;
};

// Runs the main run loop until the session is idle; false past the deadline.
bool settle(TalvoPostUtils& session, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int quiet = 0;
    while (quiet < 3) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        bool ran = NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.01);
        quiet = ran || session.operationCount() > 0 ? 0 : quiet + 1;
    }
    return true;
}

std::string categoryTag(const std::string& word) {
    if (word.empty() || word[0] != '#') return word;
    size_t n = std::strtoul(word.c_str() + 1, nullptr, 10);
    std::vector<WallpaperType> types = TalvoCoreData::searchWallpaperTypeArray();
    return n < types.size() ? types[n].tag : "";
}

void usage() {
    std::fprintf(stderr, "usage: TalvoPapers-iPhone [--device-root DIR] [--settings FILE] [--scenario FILE]\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenario, settingsFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--device-root" && i + 1 < argc) {
            sdk::setDeviceRoot(argv[++i]);
        } else if (a == "--settings" && i + 1 < argc) {
            settingsFile = argv[++i];
        } else if (a == "--scenario" && i + 1 < argc) {
            scenario = argv[++i];
        } else {
            usage();
            return 2;
        }
    }
    sdk::Settings::reloadShared();
    if (!settingsFile.empty() && !sdk::Settings::shared().loadFile(settingsFile)) {
        std::fprintf(stderr, "TalvoPapers-iPhone: cannot read %s\n", settingsFile.c_str());
        return 2;
    }
    NSRunLoop::mainRunLoop();

    // The launch: first run, then the network monitor.
    TalvoUtils::checkFirstRun();
    TalvoPostUtils* session = TalvoPostUtils::sharedInstance();
    ShellPage page;
    session->setGridPage(&page);
    session->startNetworkMonitor();
    // The longest a step may take: the chain's requests in turn, each
    // bounded by its time-out.
    double stepLimit = 20 * catalogue_settings::seconds(catalogue_settings::kRequestTimeout, 30) +
                       2 * catalogue_settings::seconds(catalogue_settings::kDownloadTimeout, 60);
    settle(*session, stepLimit);

    std::vector<std::string> lines;
    if (!scenario.empty()) {
        std::ifstream in(scenario);
        if (!in) {
            std::fprintf(stderr, "TalvoPapers-iPhone: cannot read %s\n", scenario.c_str());
            return 2;
        }
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    int status = 0;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string command, a, b;
        words >> command >> a >> b;
        page.failed = false;
        NSLog("TalvoPapers: step %s", command.c_str());
        if (command == "types") {
            session->postForWallpaperTypes();
        } else if (command == "items") {
            std::string tag = categoryTag(a);
            std::string time = b.empty() ? TalvoCoreData::searchWallpaperTypeTimestampByTypeTag(tag).value_or("0") : b;
            session->postForWallpaperItemsByTypeTag(tag, time);
        } else if (command == "download") {
            std::string tag = categoryTag(b);
            auto item = TalvoCoreData::searchWallpaperItemByID(a, tag);
            if (!item) {
                NSLog("TalvoPapers: no item %s in %s", a.c_str(), tag.c_str());
                status = 1;
                continue;
            }
            session->downloadZipFileWithLocalPath(item->zipLocalpath, item->itemID, tag);
        } else if (command == "set-wallpaper") {
            if (!TalvoUtils::setCurrentWallpaper(a)) {
                status = 1;
                continue;
            }
            // The live preview sends from a worker, off the main thread.
            std::thread worker([a] { TalvoWallpaperNotification::sharedInstance()->changeWallpaperWithID(a); });
            worker.join();
        } else if (command == "feedback") {
            session->postForSuggestion(line.substr(line.find(' ') + 1));
        } else {
            NSLog("TalvoPapers: unknown step %s", command.c_str());
            status = 2;
            continue;
        }
        if (!settle(*session, stepLimit)) {
            NSLog("TalvoPapers: step %s did not end", command.c_str());
            status = 1;
        }
        if (page.failed) status = 1;
    }
    std::vector<WallpaperType> types = TalvoCoreData::searchWallpaperTypeArray();
    for (const WallpaperType& t : types)
        NSLog("TalvoPapers: category %s: %zu items", t.tag.c_str(),
              TalvoCoreData::searchWallpaperItemsArrayByTypeTag(t.tag).size());
    CPDistributedMessagingCenter::purgeCenters();
    return status;
}
