#include "AppSupport/CPDistributedMessagingCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class MessagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TALVO_TEST_TMP");
        root = std::string(tmp ? tmp : "/tmp") + "/plugin-msg-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(std::system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str()), 0);
        sdk::setDeviceRoot(root);
        center = CPDistributedMessagingCenter::centerNamed("com.talvo.test");
        center->runServerOnCurrentThread();
        ASSERT_TRUE(center->isServerRunning());
        center->registerForMessageNameTargetSelector("Echo", [this](const std::string&, const NSDictionary& info) {
            ++handled;
            NSDictionary reply;
            auto it = info.find("wallpaper-id");
            reply["Status"] = NSValue::numberWithInteger(it != info.end() && it->second.stringValue() == "4525" ? 1 : 0);
            return reply;
        });
    }
    void TearDown() override {
        CPDistributedMessagingCenter::setPeerCredentials(nullptr);
        CPDistributedMessagingCenter::purgeCenters();
        sdk::setDeviceRoot("");
    }
    // Sends from another thread while this thread serves on its run loop.
    bool send(const NSDictionary& info, NSDictionary* reply, std::string* error, const char* name = "Echo") {
        std::atomic<bool> done{false};
        bool ok = false;
        std::thread client([&] {
            ok = CPDistributedMessagingCenter::centerNamed("com.talvo.test")
                     ->sendMessageAndReceiveReplyName(name, info, 5.0, reply, error);
            done = true;
        });
        NSRunLoop* loop = NSRunLoop::currentRunLoop();
        while (!done) loop->runModeBeforeDate(NSDefaultRunLoopMode, sdk::Clock::now() + 0.05);
        client.join();
        return ok;
    }

    std::string root;
    CPDistributedMessagingCenter* center = nullptr;
    int handled = 0;
};

}  // namespace

TEST_F(MessagingTest, MessageReachesTheHandlerAndTheReplyComesBack) {
    NSDictionary info, reply;
    info["wallpaper-id"] = NSValue("4525");
    std::string error;
    ASSERT_TRUE(send(info, &reply, &error)) << error;
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(reply["Status"].integerValue(), 1);
    struct stat st;
    ASSERT_EQ(stat(CPDistributedMessagingCenter::socketFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(MessagingTest, PeerOfAnotherUidIsRefused) {
    CPDistributedMessagingCenter::setPeerCredentials([](int, uid_t* uid) {
        *uid = geteuid() + 1;
        return true;
    });
    NSDictionary info, reply;
    info["wallpaper-id"] = NSValue("4525");
    std::string error;
    EXPECT_FALSE(send(info, &reply, &error));
    EXPECT_EQ(handled, 0);
}

TEST_F(MessagingTest, UnknownMessageAndOversizedMessageAreRefused) {
    NSDictionary info, reply;
    std::string error;
    EXPECT_FALSE(send(info, &reply, &error, "Other"));
    EXPECT_EQ(error, "refused");
    info["blob"] = NSValue(std::string(CPDistributedMessagingCenter::kMaxMessageBytes + 1, 'x'));
    EXPECT_FALSE(send(info, &reply, &error));
    EXPECT_EQ(error, "message too large");
    EXPECT_EQ(handled, 0);
}

TEST_F(MessagingTest, StoppedServerIsNotReached) {
    center->stopServer();
    NSDictionary info, reply;
    std::string error;
    EXPECT_FALSE(CPDistributedMessagingCenter::centerNamed("com.talvo.test")
                     ->sendMessageAndReceiveReplyName("Echo", info, 1.0, &reply, &error));
    EXPECT_EQ(error, "no server");
}
