#ifndef SDK_OPENAL_AUDIOOUTPUT_H
#define SDK_OPENAL_AUDIOOUTPUT_H

// The phone's one audio output, over OpenAL-soft. Everything that sounds
// in the process (the OpenAL effects and the audio players) mixes into
// one device, each user on an OpenAL context of its own.
//
// Which device: TALVO_AUDIO_DEVICE, else the setting "audio.device":
//   "" or "default"  OpenAL-soft's default device (its backend is chosen
//                    by OpenAL-soft's own configuration: ALSOFT_DRIVERS,
//                    ALSOFT_CONF; "null" plays to nothing, "wave" writes
//                    a WAV file);
//   "loopback"       a loopback device (ALC_SOFT_loopback): nothing is
//                    played until someone calls renderSamples, which
//                    mixes the next frames into memory. Tests and
//                    headless captures use it: what comes out depends on
//                    the frames asked for, never on the wall clock;
//   anything else    the OpenAL device of that name.
// Streams (the audio players) register a pump that tops up their queued
// buffers: a loopback device pumps before each block it renders, any
// other device from a thread of its own every 10 ms.

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <functional>
#include <string>

namespace sdk {

class AudioOutput {
public:
    // The process's device, opened on first use and shared; null when
    // none can be opened. Each open needs its close.
    static ALCdevice* openDevice();
    static void closeDevice(ALCdevice* device);
    // A context on the device (with the render format on a loopback device).
    static ALCcontext* createContext(ALCdevice* device);

    // Overrides the device choice for devices opened afterwards ("" goes
    // back to the environment and the settings).
    static void setDeviceKind(const std::string& kind);
    static std::string deviceKind();
    static bool isLoopback();
    // The loopback device's output: stereo, 16-bit, this rate.
    static constexpr int kLoopbackRate = 44100;
    // Mixes the next frames of the loopback device into out (interleaved
    // left, right). False when no loopback device is open.
    static bool renderSamples(int16_t* out, int frames);

    typedef std::function<void()> Pump;
    static int addStreamPump(Pump pump);
    static void removeStreamPump(int token);

    // The thread-local context of ALC_EXT_thread_local_context: players
    // work on their own context without changing the process's current one.
    static ALCcontext* threadContext();
    static bool setThreadContext(ALCcontext* context);
};

// Makes a context current on the calling thread for the scope's length.
class ScopedThreadContext {
public:
    explicit ScopedThreadContext(ALCcontext* context)
        : m_previous(AudioOutput::threadContext()) {
        AudioOutput::setThreadContext(context);
    }
    ~ScopedThreadContext() { AudioOutput::setThreadContext(m_previous); }
    ScopedThreadContext(const ScopedThreadContext&) = delete;
    ScopedThreadContext& operator=(const ScopedThreadContext&) = delete;

private:
    ALCcontext* m_previous;
};

}  // namespace sdk

#endif
