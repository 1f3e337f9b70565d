#ifndef TALVOAUDIO_SIMPLEAUDIOENGINE_H
#define TALVOAUDIO_SIMPLEAUDIOENGINE_H

// The engine's audio facade: background music and sound effects by file
// name. Names resolve through the engine's file search and only inside
// the package, bundle and writable roots; a name that resolves nowhere
// else is refused with a log line (effects then report kCDSoundIdMuted).

namespace TalvoAudio {

class TypeInfo {
public:
    virtual long getClassTypeInfo() = 0;

protected:
    ~TypeInfo() = default;
};

class SimpleAudioEngine final : public TypeInfo {
public:
    SimpleAudioEngine();
    ~SimpleAudioEngine();

    long getClassTypeInfo() override;

    static SimpleAudioEngine* sharedEngine();
    static void end();
    // Whether the platform's audio engine is running (something was played
    // or preloaded since the last end); asking does not start it.
    static bool hasSharedEngine();

    void preloadBackgroundMusic(const char* pszFilePath);
    void playBackgroundMusic(const char* pszFilePath, bool bLoop);
    void playBackgroundMusic(const char* pszFilePath) { playBackgroundMusic(pszFilePath, false); }
    void stopBackgroundMusic(bool bReleaseData);
    void stopBackgroundMusic() { stopBackgroundMusic(false); }
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);
    unsigned int playEffect(const char* pszFilePath, bool bLoop);
    unsigned int playEffect(const char* pszFilePath) { return playEffect(pszFilePath, false); }
    void pauseEffect(unsigned int nSoundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int nSoundId);
    void resumeAllEffects();
    void stopEffect(unsigned int nSoundId);
    void stopAllEffects();
    void preloadEffect(const char* pszFilePath);
    void unloadEffect(const char* pszFilePath);
    // Every effect loaded, played or preloaded so far is unloaded (the
    // host's, when the package that loaded them closes).
    void unloadAllEffects();
};

}  // namespace TalvoAudio

#endif
