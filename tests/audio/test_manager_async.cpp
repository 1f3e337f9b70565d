// Asynchronous creation of the audio manager, in a process of its own:
// the manager's state is kept for the life of the process.

#include "AudioTestSupport.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSOperationQueue.h"
#include "OpenAL/AudioOutput.h"
#include "ios/CDAudioManager.h"

namespace {

TEST(AudioManagerAsync, OneCreationIsQueuedAndAnnounced) {
    sdk::AudioOutput::setDeviceKind("loopback");
    int announced = 0;
    int marker = 0;
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        &marker, [&](const NSNotification&) { ++announced; }, kCDN_AudioManagerInitialised, nullptr);
    ASSERT_EQ(CDAudioManager::sharedManagerState(), ManagerUninitialised);
    CDAudioManager::initAsynchronously(ModeEffectsOnly);
    CDAudioManager::initAsynchronously(ModeEffectsAndMusic);
    NSOperationQueue::waitForAllQueues();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(CDAudioManager::sharedManagerState(), ManagerInitialised);
    ASSERT_TRUE(CDAudioManager::hasSharedManager());
    EXPECT_FALSE(CDAudioManager::sharedManager()->willPlayBackgroundMusic()) << "the first mode asked for";
    CDAudioManager::end();
    // The state stays: no second asynchronous creation; the next manager
    // keeps the configured mode.
    CDAudioManager::initAsynchronously(ModeEffectsAndMusic);
    NSOperationQueue::waitForAllQueues();
    EXPECT_FALSE(CDAudioManager::hasSharedManager());
    EXPECT_FALSE(CDAudioManager::sharedManager()->willPlayBackgroundMusic());
    EXPECT_EQ(announced, 2);
    CDAudioManager::end();
    NSNotificationCenter::defaultCenter()->removeObserver(&marker);
}

}  // namespace
