#ifndef SDK_AVFOUNDATION_AVAUDIOPLAYER_H
#define SDK_AVFOUNDATION_AVAUDIOPLAYER_H

// The platform's audio player: streams one file (any format the
// audio-file reader decodes, mono or stereo) into an OpenAL source of its
// own, on its own context of the process's audio output. Delegate calls
// are posted to the main run loop. stop() keeps the position, as the
// platform's does: a later play() goes on from it.

#include "AudioToolbox/AudioFile.h"
#include "Foundation/NSObject.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <mutex>
#include <string>

class AVAudioPlayer;

class AVAudioPlayerDelegate {
public:
    virtual ~AVAudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlayingSuccessfully(AVAudioPlayer* player, bool flag) {}
    virtual void audioPlayerBeginInterruption(AVAudioPlayer* player) {}
    virtual void audioPlayerEndInterruption(AVAudioPlayer* player) {}
};

class AVAudioPlayer : public NSObject {
public:
    AVAudioPlayer();
    ~AVAudioPlayer() override;
    const char* className() const override { return "AVAudioPlayer"; }

    // False, with the reason in *error, when the file cannot be played.
    bool initWithContentsOfURLError(const std::string& path, std::string* error);
    bool prepareToPlay();
    bool play();
    void pause();
    void stop();
    bool isPlaying() const;
    void setCurrentTime(double seconds);
    double currentTime() const;
    double duration() const;
    void setVolume(float volume);
    float volume() const;
    // -1 repeats forever, n plays n more times after the first.
    void setNumberOfLoops(long loops);
    long numberOfLoops() const;
    void setDelegate(AVAudioPlayerDelegate* delegate);
    AVAudioPlayerDelegate* delegate() const;
    const std::string& path() const { return m_sPath; }

private:
    static constexpr int kBuffers = 4;
    static constexpr int kBufferFrames = 4096;

    void pump();
    void fillLocked(ALuint buffer, bool* queued);
    void rewindQueueLocked(SInt64 frame);
    void finishLocked();

    mutable std::mutex m_mutex;
    std::string m_sPath;
    ExtAudioFileRef m_file = nullptr;
    AudioStreamBasicDescription m_format{};
    SInt64 m_nFrames = 0;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    ALuint m_source = 0;
    ALuint m_buffers[kBuffers] = {};
    int m_bufferFrames[kBuffers] = {};
    SInt64 m_bufferStart[kBuffers] = {};
    SInt64 m_decodeFrame = 0;  // next frame to decode
    SInt64 m_playedFrame = 0;  // first frame of the oldest queued buffer
    bool m_bEnd = false;       // nothing more to decode
    bool m_bGaveSound = false; // some frames were decoded since the file opened
    bool m_bPrepared = false;
    bool m_bPlaying = false;
    float m_fVolume = 1.0f;
    long m_nLoops = 0;
    long m_nLoopsLeft = 0;
    AVAudioPlayerDelegate* m_pDelegate = nullptr;
    int m_nPump = 0;
};

#endif
