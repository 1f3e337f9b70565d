#ifndef SDK_AVFOUNDATION_AVAUDIOSESSION_H
#define SDK_AVFOUNDATION_AVAUDIOSESSION_H

// The process's audio session: its category, its activation, and the
// delegate that hears of interruptions (a phone call). Linux has no such
// arbiter; the session keeps the state the platform would, and tests and
// hosts play the platform's part with the triggers and injections below.

#include <mutex>
#include <string>

extern const char* const AVAudioSessionCategoryAmbient;
extern const char* const AVAudioSessionCategorySoloAmbient;
extern const char* const AVAudioSessionCategoryPlayback;
extern const char* const AVAudioSessionCategoryRecord;
extern const char* const AVAudioSessionCategoryPlayAndRecord;

class AVAudioSessionDelegate {
public:
    virtual ~AVAudioSessionDelegate() = default;
    virtual void beginInterruption() {}
    virtual void endInterruption() {}
};

class AVAudioSession {
public:
    static AVAudioSession* sharedInstance();

    // False (with the reason in *error) for a name that is no category.
    bool setCategoryError(const std::string& category, std::string* error = nullptr);
    std::string category() const;
    bool setActiveError(bool active, std::string* error = nullptr);
    bool isActive() const;
    void setDelegate(AVAudioSessionDelegate* delegate);
    AVAudioSessionDelegate* delegate() const;

    // The platform's part. Interruptions reach the delegate on the
    // calling thread.
    void beginInterruptionForTesting();
    void endInterruptionForTesting();
    void setOtherAudioPlaying(bool playing);
    bool otherAudioPlaying() const;
    void setAudioRoute(const std::string& route);
    std::string audioRoute() const;
    // The next n activations are refused, as after a call that still holds
    // the audio.
    void refuseActivations(int n);
    // Activations and deactivations asked for so far.
    int activationRequests() const;
    // Back to the state of a fresh process (no delegate, inactive,
    // ambient, speaker route, no other audio).
    void resetForTesting();

private:
    mutable std::mutex m_mutex;
    std::string m_sCategory = "AVAudioSessionCategorySoloAmbient";
    bool m_bActive = false;
    AVAudioSessionDelegate* m_pDelegate = nullptr;
    bool m_bOtherAudio = false;
    std::string m_sRoute = "Speaker";
    int m_nRefusals = 0;
    int m_nRequests = 0;
};

#endif
