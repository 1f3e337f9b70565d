/*
 * Declares a process-wide audio object that callers drive with file paths and sound handles.
 * sharedEngine() makes it on first use and end() tears it down; a pointer kept from before end()
 * must not be used after it, and a later sharedEngine() makes a fresh one.
 */
#ifndef TALVOAUDIO_IOS_SIMPLEAUDIOENGINE_OBJC_H
#define TALVOAUDIO_IOS_SIMPLEAUDIOENGINE_OBJC_H

// The platform-side audio facade over the audio manager, the sound engine
// and the buffer manager. Paths reach it already resolved.

#include "ios/CDAudioManager.h"

#include <string>

class SimpleAudioEngine : public NSObject, public CDAudioInterruptProtocol {
public:
    static SimpleAudioEngine* sharedEngine();
    static void end();
    // Whether the facade exists, without making it.
    static bool hasSharedEngine();
    const char* className() const override { return "SimpleAudioEngine"; }

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath);
    void playBackgroundMusicLoop(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();
    ALuint playEffect(const std::string& filePath);
    ALuint playEffectLoop(const std::string& filePath, bool loop);
    ALuint playEffectLoopPitchPanGain(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    // Takes the value a play call returned, not the buffer manager's id for the file.
    void stopEffect(ALuint soundId);
    void pauseEffect(ALuint soundId);
    void resumeEffect(ALuint soundId);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    void unloadAllEffects();
    // Null when the buffer manager answers -1 for the path.
    CDSoundSource* soundSourceForFile(const std::string& filePath);

    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float effectsVolume();
    void setEffectsVolume(float volume);

    bool mute() override { return mute_; }
    // Reaches the audio manager only when the value differs from mute_.
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;

private:
    SimpleAudioEngine();  // init
    ~SimpleAudioEngine() override;
    // The last values set through this object, not read back from the manager; a new engine starts
    // unmuted and enabled whatever the one before it held.
    bool mute_ = false;
    bool enabled_ = true;
};

#endif
