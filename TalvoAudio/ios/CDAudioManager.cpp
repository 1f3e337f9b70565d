/*
 * Plays long sounds and background music through AVAudioPlayer and ties them, with the audio
 * session and the OpenAL context, to interruptions and to the application leaving and returning. A
 * CDLongAudioSource wraps one player; the manager owns two of them, with channel 0 as the
 * background music, and forwards its music calls there. The manager's mode picks the session
 * category and whether background music may start. Making, finding, configuring and releasing the
 * shared manager happen under one recursive lock; its playback methods take none. A mode given to
 * configure counts only if it comes before the first sharedManager call.
 */
#include "ios/CDAudioManager.h"

#include "AudioToolbox/AudioSession.h"
#include "Foundation/PackageProblems.h"
#include "Foundation/NSTimer.h"
#include "support/InputCheck.h"

#include <mutex>
#include <sys/stat.h>

const char* const kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

namespace {

// Music that is there but no sound it plays, with why and the script's
// line that asked for it.
void reportRefusedSound(const std::string& path, const std::string& why) {
    // An empty script position adds no prefix; otherwise the message starts with the position and
    // ": ".
    const std::string where = talvo2d::packageScriptPosition();
    sdk::package::reportPlayingProblem((where.empty() ? "" : where + ": ") + "its sound " + path +
                                       " is refused: not a sound it can play (" + why + ")");
}

// Holds the creating reference, which end() gives up.
CDAudioManager* s_sharedManager = nullptr;
bool s_configured = false;
int s_configuredMode = kAMM_FxPlusMusicIfNoOtherAudio;
int s_sharedManagerState = kAMStateUninitialised;

// Recursive because it is taken again by a thread that already holds it: initAsynchronously calls
// configure, and an observer of the initialised notification may call sharedManager.
NSRecursiveLock& managerLock() {
    static NSRecursiveLock* lock = new NSRecursiveLock;  // lives as long as the process
    return *lock;
}


const char* const kResignName = "UIApplicationWillResignActiveNotification";
const char* const kActiveName = "UIApplicationDidBecomeActiveNotification";
const char* const kTerminateName = "UIApplicationWillTerminateNotification";

// How often and how far apart the session's activation is tried again
// after an interruption.
const int kActivationRetries = 10;
const double kActivationRetryInterval = 0.5;

}  // namespace

// --------------------------------------------------------- long audio source

CDLongAudioSource::CDLongAudioSource() = default;

// The player's delegate is this source, so it is cleared first: a player that something else still
// retains must not call back into freed memory.
CDLongAudioSource::~CDLongAudioSource() {
    if (audioSourcePlayer_) {
        audioSourcePlayer_->setDelegate(nullptr);
        audioSourcePlayer_->release();
    }
}

// Loading the file that is already loaded keeps the player and only takes it back to the start.
// Another path, or an earlier failure, builds a new player. Volume and loop count live in the
// source and are put on whichever player results, so they can be set before anything is loaded.
void CDLongAudioSource::load(const std::string& filePath) {
    // A file that failed to load is tried again (it may exist by now).
    if (state == 1 && filePath == audioSourceFilePath_ && audioSourcePlayer_) {
        pause();
        // Besides moving to the start, this clears the paused flag that pause() has just set;
        // otherwise resumeBackgroundMusic would start a track that was only preloaded again.
        rewind();
    } else {
        if (state == 1 && audioSourcePlayer_) {
            audioSourcePlayer_->setDelegate(nullptr);
            audioSourcePlayer_->release();
            audioSourcePlayer_ = nullptr;
        }
        audioSourceFilePath_ = filePath;
        const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
        AVAudioPlayer* player = new AVAudioPlayer;
        std::string error;
        if (player->initWithContentsOfURLError(path, &error)) {
            audioSourcePlayer_ = player;
            player->prepareToPlay();
            player->setDelegate(this);
            if (delegate_) delegate_->cdAudioSourceFileDidChange(this);
        } else {
            player->release();
            // There, but no sound it plays, as for an effect: the player's
            // reasons that are the file's end with its path (no device
            // is no fault of the package's).
            const std::string file = ": " + path;
            struct stat st;
            // An error such as "bad header: /a/b.wav" for the path /a/b.wav is reported with the
            // reason "bad header". The strict size comparison leaves out an error with no reason
            // before the path, and the stat check leaves out missing files and directories.
            if (error.size() > file.size() && error.compare(error.size() - file.size(), file.size(), file) == 0 &&
                stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                reportRefusedSound(path, error.substr(0, error.size() - file.size()));
        }
    }
    if (audioSourcePlayer_) {
        audioSourcePlayer_->setVolume(volume_);
        audioSourcePlayer_->setNumberOfLoops(long(numberOfLoops_));
    }
    // Set after a failure too, so state 1 means that a load was attempted; whether there is
    // something to play is told by audioSourcePlayer_.
    state = 1;
}

void CDLongAudioSource::play() {
    if (!enabled_) return;
    // An explicit play settles the matter, so a later return to the foreground does not resume
    // this source a second time on account of an old mark.
    systemPaused = false;
    paused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

// Clears the paused flag, so a stopped track is not picked up by resumeBackgroundMusic.
// systemPaused is left alone, because applicationWillResignActive sets it just before calling
// this.
void CDLongAudioSource::stop() {
    paused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->stop();
}

void CDLongAudioSource::pause() {
    paused_ = true;
    if (audioSourcePlayer_) audioSourcePlayer_->pause();
}

void CDLongAudioSource::resume() {
    paused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

void CDLongAudioSource::rewind() {
    paused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->setCurrentTime(0);
}

bool CDLongAudioSource::isPlaying() {
    if (state == 0 || !audioSourcePlayer_) return false;
    return audioSourcePlayer_->isPlaying();
}

// While muted, the new value is only remembered. With volume 0.8, mute, setVolume(0.3) and unmute,
// the player goes from 0 to 0.3.
void CDLongAudioSource::setVolume(float newVolume) {
    volume_ = newVolume;
    if (state == 1 && !mute_ && audioSourcePlayer_) audioSourcePlayer_->setVolume(newVolume);
}

void CDLongAudioSource::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    if (audioSourcePlayer_) audioSourcePlayer_->setVolume(muteValue ? 0.0f : volume_);
    mute_ = muteValue;
}

// Disabling silences the source and takes it back to the start; enabling again only lets play()
// work and starts nothing.
void CDLongAudioSource::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    if (!enabled_) {
        pause();
        rewind();
    }
}

// Kept as well as passed on, so that a player made by a later load gets the same count.
void CDLongAudioSource::setNumberOfLoops(int64_t loopCount) {
    if (audioSourcePlayer_) audioSourcePlayer_->setNumberOfLoops(long(loopCount));
    numberOfLoops_ = loopCount;
}

void CDLongAudioSource::audioPlayerDidFinishPlayingSuccessfully(AVAudioPlayer*, bool) {
    if (delegate_) delegate_->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerEndInterruption(AVAudioPlayer* player) {
    // Background music stays silent when the mode does not allow it. hasSharedManager is asked
    // first because sharedManager would otherwise create a manager just to answer the question.
    if (backgroundMusic_ && CDAudioManager::hasSharedManager() &&
        !CDAudioManager::sharedManager()->willPlayBackgroundMusic())
        return;
    if (player) player->play();
}

// ----------------------------------------------------------------- manager

CDAudioManager* CDAudioManager::sharedManager() {
    std::lock_guard<NSRecursiveLock> hold(managerLock());
    // The pointer and the state are both set before the notification is posted, so an observer
    // that asks for the manager gets this one instead of making another.
    if (!s_sharedManager) {
        if (!s_configured) s_configuredMode = kAMM_FxPlusMusicIfNoOtherAudio;
        s_sharedManager = new CDAudioManager(s_configuredMode);
        s_sharedManagerState = kAMStateInitialised;
        NSNotificationCenter::defaultCenter()->postNotificationNameObject(kCDN_AudioManagerInitialised, nullptr);
    }
    return s_sharedManager;
}

bool CDAudioManager::hasSharedManager() {
    std::lock_guard<NSRecursiveLock> hold(managerLock());
    return s_sharedManager != nullptr;
}

int CDAudioManager::sharedManagerState() { return s_sharedManagerState; }

// Acts only from the uninitialised state, and leaves that state before queuing the work, so a
// second call neither queues another initialiser nor changes the mode.
void CDAudioManager::initAsynchronously(int mode) {
    std::lock_guard<NSRecursiveLock> hold(managerLock());
    if (s_sharedManagerState != kAMStateUninitialised) return;
    s_sharedManagerState = kAMStateInitialising;
    configure(mode);
    CDAsynchInitialiser* initialiser = new CDAsynchInitialiser;
    NSOperationQueue* queue = new NSOperationQueue;
    queue->addOperation(initialiser);
    initialiser->release();
    queue->release();
}

void CDAsynchInitialiser::main() {
    NSOperation::main();
    // If another thread has already asked for the manager, this finds that one; the lock inside
    // keeps it to a single instance.
    CDAudioManager::sharedManager();
}

// The mode is read when the manager is constructed. A manager that already exists keeps its own
// and is changed through setMode.
void CDAudioManager::configure(int mode) {
    std::lock_guard<NSRecursiveLock> hold(managerLock());
    s_configuredMode = mode;
    s_configured = true;
}

void CDAudioManager::end() {
    std::lock_guard<NSRecursiveLock> hold(managerLock());
    CDAudioManager* manager = s_sharedManager;
    // Cleared before the release, so that code run during the destructor sees no shared manager
    // rather than one half torn down.
    s_sharedManager = nullptr;
    if (manager) manager->release();
}

CDAudioManager::CDAudioManager(int mode) {
    AVAudioSession::sharedInstance()->setDelegate(this);
    _mode = mode;
    backgroundMusicCompletionSelector = nullptr;
    _isObservingAppEvents = _mute = _resigned = _interrupted = _audioSessionActive = false;
    enabled_ = true;
    setMode(mode);
    soundEngine_ = new CDSoundEngine;
    for (int i = 0; i < 2; ++i) {
        CDLongAudioSource* source = new CDLongAudioSource;
        // Only channel 0 is marked as background music; the mark makes audioPlayerEndInterruption
        // consult the mode before it plays again.
        source->setBackgroundMusic(i == 0);
        audioSourceChannels.push_back(source);
    }
    // A borrowed pointer to channel 0; the reference belongs to audioSourceChannels and is
    // released there.
    backgroundMusic_ = audioSourceChannels[0];
    backgroundMusic_->setDelegate(this);
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, [this](const NSNotification&) { badAlContextHandler(); }, kCDN_BadAlContext, nullptr);
}

// The music is stopped while its source still exists. The timer and the notification observers
// hold a plain pointer to this manager, so both are cut off here before its members go.
CDAudioManager::~CDAudioManager() {
    stopBackgroundMusic();
    if (_activationRetry) {
        _activationRetry->invalidate();
        _activationRetry->release();
        _activationRetry = nullptr;
    }
    soundEngine_->release();
    soundEngine_ = nullptr;
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // No interruption may reach a manager that is gone.
    AVAudioSession* session = AVAudioSession::sharedInstance();
    // Cleared only if it is still this manager, so a delegate set by someone else since is kept.
    if (session->delegate() == this) session->setDelegate(nullptr);
    audioSessionSetActive(false);
    for (CDLongAudioSource* s : audioSourceChannels) {
        // Callers can get these sources from audioSourceForChannel, so one may outlive the
        // manager; without its delegate it cannot call back here.
        s->setDelegate(nullptr);
        s->release();
    }
    audioSourceChannels.clear();
    backgroundMusic_ = nullptr;
}

// Besides the category, this decides whether background music may start. The default branch
// depends on the moment: with other audio playing it takes the ambient category and holds music
// back, otherwise solo ambient with music. That is why applicationDidBecomeActive runs it again
// with the same mode.
void CDAudioManager::setMode(int mode) {
    _mode = mode;
    switch (mode) {
    case kAMM_FxOnly:
        _audioSessionCategory = AVAudioSessionCategoryAmbient;
        willPlayBackgroundMusic_ = false;
        break;
    case kAMM_FxPlusMusic:
        _audioSessionCategory = AVAudioSessionCategorySoloAmbient;
        willPlayBackgroundMusic_ = true;
        break;
    case kAMM_MediaPlayback:
        _audioSessionCategory = AVAudioSessionCategoryPlayback;
        willPlayBackgroundMusic_ = true;
        break;
    case kAMM_PlayAndRecord:
        _audioSessionCategory = AVAudioSessionCategoryPlayAndRecord;
        willPlayBackgroundMusic_ = true;
        break;
    default:
        if (isOtherAudioPlaying()) {
            _audioSessionCategory = AVAudioSessionCategoryAmbient;
            willPlayBackgroundMusic_ = false;
        } else {
            _audioSessionCategory = AVAudioSessionCategorySoloAmbient;
            willPlayBackgroundMusic_ = true;
        }
        break;
    }
    audioSessionSetCategory(_audioSessionCategory);
}

bool CDAudioManager::audioSessionSetCategory(const std::string& category) {
    return AVAudioSession::sharedInstance()->setCategoryError(category, nullptr);
}

// The recorded state changes only when the session accepts the request, so after a failure it
// still tells the last state that was reached.
bool CDAudioManager::audioSessionSetActive(bool active) {
    if (AVAudioSession::sharedInstance()->setActiveError(active, nullptr)) {
        _audioSessionActive = active;
        return true;
    }
    return false;
}

bool CDAudioManager::isOtherAudioPlaying() {
    UInt32 value = 0;
    UInt32 size = sizeof value;
    // A failed query counts as no other audio, which lets the default mode play music.
    if (AudioSessionGetProperty(kAudioSessionProperty_OtherAudioIsPlaying, &size, &value) != noErr) value = 0;
    return value != 0;
}

// An unreadable route counts as muted, just like an empty one.
bool CDAudioManager::isDeviceMuted() {
    std::string route;
    UInt32 size = sizeof route;
    if (AudioSessionGetProperty(kAudioSessionProperty_AudioRoute, &size, &route) != noErr) return true;
    return route.empty();
}

// Gives null for a channel outside 0 and 1. The source stays owned by the manager, so a caller who
// keeps it must retain it.
CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel) {
    if (channel < 0 || channel >= int(audioSourceChannels.size())) return nullptr;
    return audioSourceChannels[size_t(channel)];
}

CDLongAudioSource* CDAudioManager::audioSourceLoadChannel(const std::string& filePath, int channel) {
    CDLongAudioSource* source = audioSourceForChannel(channel);
    if (source) source->load(filePath);
    return source;
}

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath) { backgroundMusic_->load(filePath); }

// The file is loaded and its loop count set even when the mode or the mute forbids playing. A
// count of -1 repeats without end, 0 plays once. Lifting the mute later does not start the track
// by itself.
void CDAudioManager::playBackgroundMusicLoop(const std::string& filePath, bool loop) {
    backgroundMusic_->load(filePath);
    backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
    if (willPlayBackgroundMusic_ && !_mute) backgroundMusic_->play();
}

void CDAudioManager::stopBackgroundMusic() { backgroundMusic_->stop(); }

void CDAudioManager::pauseBackgroundMusic() { backgroundMusic_->pause(); }

void CDAudioManager::resumeBackgroundMusic() {
    if (!willPlayBackgroundMusic_ || _mute) return;
    // Only a paused track goes on; one that was stopped needs playBackgroundMusicLoop.
    if (backgroundMusic_->paused()) backgroundMusic_->resume();
}

void CDAudioManager::rewindBackgroundMusic() { backgroundMusic_->rewind(); }

bool CDAudioManager::isBackgroundMusicPlaying() { return backgroundMusic_->isPlaying(); }

void CDAudioManager::setMute(bool muteValue) {
    if (muteValue == _mute) return;
    _mute = muteValue;
    soundEngine_->setMute(muteValue);
    for (CDLongAudioSource* s : audioSourceChannels) s->setMute(muteValue);
}

void CDAudioManager::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    soundEngine_->setEnabled(enabledValue);
    for (CDLongAudioSource* s : audioSourceChannels) s->setEnabled(enabledValue);
}

// The selector runs with no arguments when the background music finishes. An empty function turns
// it off, which must be done before anything it captures is freed.
void CDAudioManager::setBackgroundMusicCompletionListenerSelector(void* listener, std::function<void()> selector) {
    backgroundMusicCompletionListener = listener;
    backgroundMusicCompletionSelector = std::move(selector);
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {
    if (backgroundMusicCompletionSelector) backgroundMusicCompletionSelector();
}

// The observers are registered once, on the first call with autoHandle true. Later calls only
// change the behaviour, and passing false afterwards does not remove them.
void CDAudioManager::setResignBehaviorAutoHandle(int resignBehavior, bool autoHandle) {
    if (!_isObservingAppEvents && autoHandle) {
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        center->addObserverSelectorNameObject(
            this, [this](const NSNotification&) { applicationWillResignActive(); }, kResignName, nullptr);
        center->addObserverSelectorNameObject(
            this, [this](const NSNotification&) { applicationDidBecomeActive(); }, kActiveName, nullptr);
        center->addObserverSelectorNameObject(
            this, [this](const NSNotification&) { applicationWillTerminate(); }, kTerminateName, nullptr);
        _isObservingAppEvents = true;
    }
    _resignBehavior = resignBehavior;
}

void CDAudioManager::applicationWillResignActive() {
    _resigned = true;
    // Goes straight to the session without touching _mode, from which applicationDidBecomeActive
    // rebuilds the category.
    audioSessionSetCategory(AVAudioSessionCategoryAmbient);
    switch (_resignBehavior) {
    case kAMRBStop:
        for (CDLongAudioSource* s : audioSourceChannels) s->stop();
        break;
    case kAMRBStopPlay:
        for (CDLongAudioSource* s : audioSourceChannels) {
            // Must be read before stop(), after which isPlaying would be false and nothing would
            // be resumed on return.
            s->systemPaused = s->isPlaying();
            s->stop();
        }
        break;
    default: break;
    }
}

void CDAudioManager::applicationDidBecomeActive() {
    if (!_resigned) return;
    _resigned = false;
    // Comes before the check below because it may change willPlayBackgroundMusic_, for instance
    // when other audio was started in the meantime.
    setMode(_mode);
    if (_resignBehavior == kAMRBStopPlay && willPlayBackgroundMusic_) {
        for (CDLongAudioSource* s : audioSourceChannels) {
            if (s->systemPaused) {
                s->resume();
                s->systemPaused = false;
            }
        }
    }
}

void CDAudioManager::applicationWillTerminate() { stopBackgroundMusic(); }

void CDAudioManager::audioSessionInterrupted() {
    // Repeated interruptions are ignored until audioSessionResumed clears the flag, so the session
    // and context are given up once for each.
    if (_interrupted) return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext() != nullptr) {
        alcMakeContextCurrent(nullptr);
        alGetError();
    }
}

void CDAudioManager::audioSessionResumed() {
    if (!_interrupted) return;
    _interrupted = false;
    // The activation is tried again on the run loop, never by sleeping
    // on the calling (main) thread; the OpenAL context comes back now.
    if (!audioSessionSetActive(true) && !_activationRetry) {
        _activationRetriesLeft = kActivationRetries;
        // Ten tries 0.5 seconds apart give the session about 5 seconds to come back. A timer still
        // running from an earlier interruption is kept instead of starting a second.
        _activationRetry = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(
            kActivationRetryInterval, true, [this](NSTimer*) { retryActivation(); });
        // The manager's own reference, balanced by the release in retryActivation or in the
        // destructor.
        sdkRetain(_activationRetry);
    }
    if (alcGetCurrentContext() == nullptr) {
        alcMakeContextCurrent(soundEngine_->openALContext());
        alGetError();
    }
}

// Counts down before trying, so the tenth failure brings the count from 1 to 0 and ends the timer.
// After that, the next attempt comes with the end of another interruption.
void CDAudioManager::retryActivation() {
    --_activationRetriesLeft;
    if (audioSessionSetActive(true) || _activationRetriesLeft <= 0) {
        NSTimer* timer = _activationRetry;
        // Cleared so that a later audioSessionResumed can schedule a new timer; the local pointer
        // keeps the reference until the release below.
        _activationRetry = nullptr;
        timer->invalidate();
        timer->release();
    }
}

// A bad context reported during an interruption, with none current, is taken as the sign that the
// interruption is over. In any other situation the notification is ignored.
void CDAudioManager::badAlContextHandler() {
    if (_interrupted && alcGetCurrentContext() == nullptr) audioSessionResumed();
}
