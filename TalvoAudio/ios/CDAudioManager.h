/*
 * Declares the front of the audio system: one shared manager, the long-audio sources that it hands
 * out by channel, a fader for them, and an operation class for background work. Callers reach the
 * manager through static methods, because its constructor is private. A CDLongAudioSource wraps
 * one AVAudioPlayer, receives that player's callbacks, and knows its listener as a
 * CDLongAudioSourceDelegate, a role that the manager itself implements. Interruption callbacks
 * from the audio session enter through beginInterruption and endInterruption and are passed
 * straight to audioSessionInterrupted and audioSessionResumed.
 */
#ifndef TALVOAUDIO_IOS_CDAUDIOMANAGER_H
#define TALVOAUDIO_IOS_CDAUDIOMANAGER_H

// The owner of everything audible: the audio session's mode, the OpenAL
// sound engine, and background music on two long-audio channels.

#include "AVFoundation/AVAudioPlayer.h"
#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSOperationQueue.h"
#include "ios/CDSoundEngine.h"

#include <functional>
#include <string>
#include <vector>

class NSTimer;

extern const char* const kCDN_AudioManagerInitialised;

enum tAudioManagerMode {
    kAMM_FxOnly = 0,
    kAMM_FxPlusMusic = 1,
    kAMM_FxPlusMusicIfNoOtherAudio = 2,
    kAMM_MediaPlayback = 3,
    kAMM_PlayAndRecord = 4,
};
// These repeat the numbers of tAudioManagerMode under a second set of names. The manager takes the
// mode as a plain int, so either spelling can be passed and the two lists must keep equal values.
enum {
    ModeEffectsOnly = 0,
    ModeEffectsAndMusic = 1,
    ModeMusicIfNoOtherAudio = 2,
    ModeMediaPlayback = 3,
    ModePlayAndRecord = 4,
};
enum tAudioManagerState { kAMStateUninitialised = 0, kAMStateInitialising = 1, kAMStateInitialised = 2 };
// The same pairing as for the modes: ManagerInitialised and kAMStateInitialised are both 2, and
// sharedManagerState answers with an int.
enum { ManagerUninitialised = 0, ManagerInitialising = 1, ManagerInitialised = 2 };
enum tAudioManagerResignBehavior { kAMRBDoNothing = 0, kAMRBStopPlay = 1, kAMRBStop = 2 };
// Here the paired names differ more than elsewhere: ResignStopResume and kAMRBStopPlay are both 1.
// setResignBehaviorAutoHandle takes the number.
enum { ResignDoNothing = 0, ResignStopResume = 1, ResignStop = 2 };
enum tAudioSourceChannel { kASC_Left = 0, kASC_Right = 1 };

class CDLongAudioSource;

// Both callbacks have empty bodies, so a listener overrides just the one it needs. CDAudioManager
// overrides the finish callback and leaves the file change one empty.
class CDLongAudioSourceDelegate {
public:
    virtual ~CDLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) {}
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource* audioSource) {}
};

// Because it implements CDAudioInterruptProtocol, a source can be added to a
// CDAudioInterruptTargetGroup and be muted or disabled together with other targets.
class CDLongAudioSource : public NSObject, public AVAudioPlayerDelegate, public CDAudioInterruptProtocol {
public:
    CDLongAudioSource();  // init
    ~CDLongAudioSource() override;
    const char* className() const override { return "CDLongAudioSource"; }

    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    void resume();
    void rewind();
    bool isPlaying();
    // Answered from the object's own field, not from the player, so it works while
    // audioSourcePlayer_ is still null.
    float volume() { return volume_; }
    void setVolume(float newVolume);
    bool mute() override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;
    int64_t numberOfLoops() { return numberOfLoops_; }
    void setNumberOfLoops(int64_t loopCount);
    CDLongAudioSourceDelegate* delegate() { return delegate_; }
    // Keeps a plain pointer without taking a reference. Whoever sets it must set null again before
    // the delegate is destroyed.
    void setDelegate(CDLongAudioSourceDelegate* d) { delegate_ = d; }
    bool backgroundMusic() { return backgroundMusic_; }
    void setBackgroundMusic(bool v) { backgroundMusic_ = v; }
    bool paused() { return paused_; }
    // Kept apart from paused_ and open to writing from outside, whereas paused_ can be read but
    // not set through the public methods.
    bool systemPaused = false;
    AVAudioPlayer* audioSourcePlayer() { return audioSourcePlayer_; }
    const std::string& audioSourceFilePath() { return audioSourceFilePath_; }

    void audioPlayerDidFinishPlayingSuccessfully(AVAudioPlayer* player, bool flag) override;
    void audioPlayerBeginInterruption(AVAudioPlayer* player) override {}
    void audioPlayerEndInterruption(AVAudioPlayer* player) override;

private:
    // Null in a newly made source, so callers of audioSourcePlayer() must allow for null.
    AVAudioPlayer* audioSourcePlayer_ = nullptr;
    std::string audioSourceFilePath_;
    int64_t numberOfLoops_ = 0;
    float volume_ = 1.0f;
    CDLongAudioSourceDelegate* delegate_ = nullptr;
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    bool paused_ = false;
    int state = 0;
};

// Fades a long-audio source. CDPropertyModifier::modify works out the value for the elapsed
// fraction and these three overrides apply it to the source's volume.
class CDLongAudioSourceFader : public CDPropertyModifier {
public:
    using CDPropertyModifier::CDPropertyModifier;

protected:
    // The cast is not checked at run time, while the base class accepts any NSObject. A fader must
    // therefore be built with a CDLongAudioSource as its target.
    void _setTargetProperty(float t) override { static_cast<CDLongAudioSource*>(target())->setVolume(t); }
    float _getTargetProperty() override { return static_cast<CDLongAudioSource*>(target())->volume(); }
    // Reached from modify at the end of a fade when stopping on completion is switched on. It
    // calls pause(), not stop().
    void _stopTarget() override { static_cast<CDLongAudioSource*>(target())->pause(); }
};

class CDAudioManager : public NSObject,
                       public CDLongAudioSourceDelegate,
                       public CDAudioInterruptProtocol,
                       public AVAudioSessionDelegate {
public:
    static CDAudioManager* sharedManager();
    static int sharedManagerState();
    static void initAsynchronously(int mode);
    static void configure(int mode);
    static void end();
    // Whether a manager exists, without making one.
    static bool hasSharedManager();

    const char* className() const override { return "CDAudioManager"; }

    void setMode(int mode);
    bool audioSessionSetCategory(const std::string& category);
    bool audioSessionSetActive(bool active);
    bool isOtherAudioPlaying();
    bool isDeviceMuted();
    // Hands out the manager's own pointer without adding a reference; the field starts as null.
    CDSoundEngine* soundEngine() { return soundEngine_; }
    CDLongAudioSource* backgroundMusic() { return backgroundMusic_; }
    CDLongAudioSource* audioSourceForChannel(int channel);
    CDLongAudioSource* audioSourceLoadChannel(const std::string& filePath, int channel);
    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusicLoop(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic() { return willPlayBackgroundMusic_; }
    bool mute() override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;
    void setBackgroundMusicCompletionListenerSelector(void* listener, std::function<void()> selector);
    void setResignBehaviorAutoHandle(int resignBehavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    void beginInterruption() override { audioSessionInterrupted(); }
    void endInterruption() override { audioSessionResumed(); }
    void audioSessionInterrupted();
    void audioSessionResumed();
    void badAlContextHandler();
    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) override;
    bool audioSessionActive() { return _audioSessionActive; }
    const std::string& audioSessionCategory() { return _audioSessionCategory; }
    int mode() { return _mode; }
    bool interrupted() { return _interrupted; }

private:
    // Private together with the destructor, so outside code cannot construct a second manager or
    // delete the shared one directly.
    explicit CDAudioManager(int mode);  // init:
    ~CDAudioManager() override;
    void retryActivation();

    CDSoundEngine* soundEngine_ = nullptr;
    CDLongAudioSource* backgroundMusic_ = nullptr;
    std::vector<CDLongAudioSource*> audioSourceChannels;
    std::string _audioSessionCategory;
    int _mode = 0;
    // Empty until a listener is set. Calling an empty std::function throws, so it has to be tested
    // before use.
    std::function<void()> backgroundMusicCompletionSelector;
    void* backgroundMusicCompletionListener = nullptr;
    bool willPlayBackgroundMusic_ = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool enabled_ = true;
    bool _isObservingAppEvents = false;
    int _resignBehavior = 0;
    NSTimer* _activationRetry = nullptr;
    int _activationRetriesLeft = 0;
};

// Work for an NSOperationQueue goes into main, which the queue runs once the operation has been
// added to it.
class CDAsynchInitialiser : public NSOperation {
public:
    void main() override;
};

#endif
