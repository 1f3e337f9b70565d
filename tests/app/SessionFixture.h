#ifndef TESTS_APP_SESSIONFIXTURE_H
#define TESTS_APP_SESSIONFIXTURE_H

// A catalogue session against the local catalogue server, in process.
#include "AppFixture.h"
#include "CatalogueServer.h"
#include "TalvoPostUtils.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

// The grid page's side: every message as a line.
class RecordingPage : public talvopapers::ThumbnailPage {
public:
    void typesDownloadFinish() override { events.push_back("typesDownloadFinish"); }
    void itemsDownloadFinish() override { events.push_back("itemsDownloadFinish"); }
    void networkNotReachable() override { events.push_back("networkNotReachable"); }
    void zipFileDownloaded(const std::string& id, const std::string& tag, bool unpacked) override {
        events.push_back("zipFileDownloaded " + id + " " + tag + (unpacked ? " unpacked" : " not unpacked"));
    }
    std::vector<std::string> events;
};

class SessionTest : public AppTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the main run loop until the session has nothing queued or
    // running and nothing is left to deliver; false when the deadline
    // (a bound against hangs, not a measure) passed first.
    bool settle(double deadlineSeconds = 300);
    // Runs the main run loop until done() holds or the deadline passes.
    bool runUntil(const std::function<bool()>& done, double deadlineSeconds = 300);
    // A first launch's category request and the item request of the live
    // category, finished.
    void loadCatalogue();
    std::vector<std::string> takeLog();
    // Requests from now on give up after a second (the server's delayed
    // replies never come).
    void shortenTimeouts();

    std::unique_ptr<catalogueserver::CatalogueServer> server;
    std::unique_ptr<talvopapers::TalvoPostUtils> session;
    RecordingPage page;
};

}  // namespace apptest

#endif
