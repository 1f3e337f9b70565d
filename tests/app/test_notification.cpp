// The change-wallpaper client against a messaging server of this process.
#include "AppFixture.h"
#include "LogCapture.h"
#include "TalvoWallpaperNotification.h"

#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKSettings.h"

#include <atomic>
#include <thread>

using namespace talvopapers;

namespace {

class NotificationTest : public apptest::AppTest {
protected:
    void TearDown() override {
        CPDistributedMessagingCenter::purgeCenters();
        AppTest::TearDown();
    }
    // Sends from a worker, as the live preview does, while this thread
    // serves the message on the main run loop.
    bool sendFromWorker(const std::string& id) {
        std::atomic<bool> done{false};
        bool answered = false;
        std::thread worker([&] {
            answered = TalvoWallpaperNotification::sharedInstance()->requestChangeWallpaper(id);
            done = true;
        });
        while (!done)
            if (!NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now()))
                std::this_thread::yield();
        worker.join();
        return answered;
    }
};

TEST_F(NotificationTest, SendsTheIdAsTextUnderItsKey) {
    CPDistributedMessagingCenter* center = CPDistributedMessagingCenter::centerNamed("com.talvo");
    std::vector<std::string> received;
    center->registerForMessageNameTargetSelector("TalvoPaperMSG", [&](const std::string&, const NSDictionary& info) {
        received.push_back(info.count("wallpaper-id") ? info.at("wallpaper-id").stringValue() : "(none)");
        return NSDictionary{{"Status", NSValue::numberWithInt(1)}};
    });
    center->runServerOnCurrentThread();
    talvotest::LogCapture log;
    EXPECT_TRUE(sendFromWorker("4525"));
    // The same id again is sent again; an id that is not a number is not sent.
    EXPECT_TRUE(sendFromWorker("4525"));
    EXPECT_FALSE(sendFromWorker("../4524"));
    center->stopServer();
    EXPECT_EQ(received, (std::vector<std::string>{"4525", "4525"}));
    EXPECT_TRUE(log.contains("requestChangeWallpaper-AppTest[wallpaperId=4525]"));
}

TEST_F(NotificationTest, NoServerMeansNoReplyAndNothingElse) {
    sdk::Settings::shared().setStringForKey("1", "catalogue.message_timeout");
    talvotest::LogCapture log;
    TalvoWallpaperNotification::sharedInstance()->changeWallpaperWithID("4525");
    EXPECT_TRUE(log.contains("changeWallpaper-AppTest[wallpaperId=4525]"));
    EXPECT_TRUE(log.contains("requestChangeWallpaper: no reply"));
}

}  // namespace
