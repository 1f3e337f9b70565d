/*
 * Turns calls on one shared object into calls on an audio manager, its sound engine and a buffer
 * manager. The three pointers are file-level state, filled by the constructor and cleared by
 * end(), so sharedEngine() must run before the instance methods that use them, which do not test
 * them for null. Music goes straight to the manager. An effect takes two steps: its path becomes a
 * buffer id, then the sound engine plays that id and returns a handle for the stop, pause and
 * resume calls.
 */
#include "ios/SimpleAudioEngine_objc.h"

namespace {

SimpleAudioEngine* s_sharedEngine = nullptr;
CDAudioManager* am = nullptr;
CDSoundEngine* soundEngine = nullptr;
CDBufferManager* bufferManager = nullptr;

// Guards creation, lookup and teardown of the shared engine; the playback methods do not take it.
// Being recursive, it lets code running under it, such as the constructor, lock it again on the
// same thread.
NSRecursiveLock& engineLock() {
    static NSRecursiveLock* lock = new NSRecursiveLock;  // lives as long as the process
    return *lock;
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    engineLock().lock();
    if (!s_sharedEngine) s_sharedEngine = new SimpleAudioEngine;
    SimpleAudioEngine* engine = s_sharedEngine;
    engineLock().unlock();
    return engine;
}

bool SimpleAudioEngine::hasSharedEngine() {
    engineLock().lock();
    const bool has = s_sharedEngine != nullptr;
    engineLock().unlock();
    return has;
}

// Runs under the lock taken in sharedEngine(). The order matters: the sound engine comes from the
// manager, and the buffer manager is built on that sound engine.
SimpleAudioEngine::SimpleAudioEngine() {
    am = CDAudioManager::sharedManager();
    soundEngine = am->soundEngine();
    bufferManager = new CDBufferManager(soundEngine);
    mute_ = false;
    enabled_ = true;
}

SimpleAudioEngine::~SimpleAudioEngine() {
    am = nullptr;
    soundEngine = nullptr;
    bufferManager = nullptr;
}

void SimpleAudioEngine::end() {
    engineLock().lock();
    am = nullptr;
    CDAudioManager::end();
    // Released before the engine, because the destructor clears this pointer without releasing
    // what it points to.
    sdkRelease(bufferManager);
    bufferManager = nullptr;
    sdkRelease(s_sharedEngine);
    s_sharedEngine = nullptr;
    soundEngine = nullptr;
    engineLock().unlock();
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) { am->preloadBackgroundMusic(filePath); }
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath) { am->playBackgroundMusicLoop(filePath, true); }
void SimpleAudioEngine::playBackgroundMusicLoop(const std::string& filePath, bool loop) {
    am->playBackgroundMusicLoop(filePath, loop);
}
void SimpleAudioEngine::stopBackgroundMusic() { am->stopBackgroundMusic(); }
void SimpleAudioEngine::pauseBackgroundMusic() { am->pauseBackgroundMusic(); }
void SimpleAudioEngine::resumeBackgroundMusic() { am->resumeBackgroundMusic(); }
void SimpleAudioEngine::rewindBackgroundMusic() { am->rewindBackgroundMusic(); }
bool SimpleAudioEngine::isBackgroundMusicPlaying() { return am->isBackgroundMusicPlaying(); }
bool SimpleAudioEngine::willPlayBackgroundMusic() { return am->willPlayBackgroundMusic(); }

ALuint SimpleAudioEngine::playEffect(const std::string& filePath) { return playEffectLoop(filePath, false); }

ALuint SimpleAudioEngine::playEffectLoop(const std::string& filePath, bool loop) {
    return playEffectLoopPitchPanGain(filePath, loop, 1.0f, 0.0f, 1.0f);
}

// The buffer id names sound data, not a playing sound. An id of -1 means there is no buffer to
// play, and the caller gets kCDSoundIdMuted instead of a handle. A plain playEffect() arrives here
// with loop false, pitch 1, pan 0 and gain 1.
ALuint SimpleAudioEngine::playEffectLoopPitchPanGain(const std::string& filePath, bool loop, float pitch, float pan,
                                                     float gain) {
    const int soundId = bufferManager->bufferForFileCreate(filePath, true);
    if (soundId == -1) return kCDSoundIdMuted;
    return soundEngine->playSoundSourceGroupIdPitchPanGainLoop(soundId, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(ALuint soundId) { soundEngine->stopSound(soundId); }
void SimpleAudioEngine::pauseEffect(ALuint soundId) { soundEngine->pauseSound(soundId); }
void SimpleAudioEngine::resumeEffect(ALuint soundId) { soundEngine->resumeSound(soundId); }
void SimpleAudioEngine::stopAllEffects() { soundEngine->stopAllSounds(); }
void SimpleAudioEngine::pauseAllEffects() { soundEngine->pauseAllSounds(); }
void SimpleAudioEngine::resumeAllEffects() { soundEngine->resumeAllSounds(); }
// Asks for the buffer as a play call does but drops the id, so a result of -1 goes unreported.
void SimpleAudioEngine::preloadEffect(const std::string& filePath) { bufferManager->bufferForFileCreate(filePath, true); }
void SimpleAudioEngine::unloadEffect(const std::string& filePath) { bufferManager->releaseBufferForFile(filePath); }
void SimpleAudioEngine::unloadAllEffects() { bufferManager->releaseAllBuffers(); }

CDSoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    const int soundId = bufferManager->bufferForFileCreate(filePath, true);
    if (soundId == -1) return nullptr;
    return soundEngine->soundSourceForSoundSourceGroupId(soundId, 0);
}

float SimpleAudioEngine::backgroundMusicVolume() { return am->backgroundMusic()->volume(); }
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) { am->backgroundMusic()->setVolume(volume); }
float SimpleAudioEngine::effectsVolume() { return am->soundEngine()->masterGain(); }
void SimpleAudioEngine::setEffectsVolume(float volume) { am->soundEngine()->setMasterGain(volume); }

void SimpleAudioEngine::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    mute_ = muteValue;
    am->setMute(muteValue);
}

void SimpleAudioEngine::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    am->setEnabled(enabledValue);
}
