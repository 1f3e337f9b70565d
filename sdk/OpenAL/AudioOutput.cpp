/*
 * Keeps one reference-counted OpenAL device for the process and runs the registered stream pumps
 * that feed it. Callers open the device, create contexts on it and balance each open with a close.
 * On a loopback device renderSamples runs the pumps before each block it mixes; otherwise a
 * background thread, started when a pump is added and ended when the last is removed, runs them.
 * All functions but the thread-context pair share one state, whose two locks are taken in the
 * order pumpRun, then mutex, when both are held.
 */
#include "OpenAL/AudioOutput.h"

#include "Foundation/NSLog.h"
#include "Foundation/SDKSettings.h"

#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace sdk {
namespace {

struct OutputState {
    std::mutex mutex;  // device, kind, pumps
    std::string kindOverride;
    bool overridden = false;
    ALCdevice* device = nullptr;
    bool loopback = false;
    int openCount = 0;
    std::map<int, AudioOutput::Pump> pumps;
    int nextToken = 1;
    // Recursive because a pump may call removeStreamPump, which takes this lock again on the same
    // thread.
    std::recursive_mutex pumpRun;  // one pump pass at a time
    std::thread pumpThread;
    std::condition_variable wake;
    bool pumpThreadStop = false;
};

// Never destroyed, so a pump thread still running at exit keeps valid locks, and no joinable
// std::thread is destructed, which would terminate the process.
OutputState& state() {
    static OutputState* s = new OutputState;  // lives as long as the process
    return *s;
}

LPALCLOOPBACKOPENDEVICESOFT loopbackOpen() {
    return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}
LPALCRENDERSAMPLESSOFT renderProc() {
    return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}

// The caller holds the mutex. An environment variable that is set but empty still wins over the
// setting.
std::string chosenKind(OutputState& s) {
    if (s.overridden) return s.kindOverride;
    if (const char* env = std::getenv("TALVO_AUDIO_DEVICE")) return env;
    return Settings::shared().stringForKey("audio.device", "");
}

void runPumps(OutputState& s) {
    std::lock_guard<std::recursive_mutex> running(s.pumpRun);
    // The pumps run from a copy with the mutex released, so a pump may itself add or remove pumps.
    std::map<int, AudioOutput::Pump> pumps;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        pumps = s.pumps;
    }
    for (auto& p : pumps) p.second();
}

void pumpLoop() {
    OutputState& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.pumpThreadStop) {
        // runPumps takes this non-recursive mutex itself, so holding it here would deadlock.
        lock.unlock();
        runPumps(s);
        lock.lock();
        s.wake.wait_for(lock, std::chrono::milliseconds(10), [&] { return s.pumpThreadStop; });
    }
}

}  // namespace

void AudioOutput::setDeviceKind(const std::string& kind) {
    OutputState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.overridden = !kind.empty();
    s.kindOverride = kind;
}

std::string AudioOutput::deviceKind() {
    OutputState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return chosenKind(s);
}

bool AudioOutput::isLoopback() {
    OutputState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // An open device answers for itself, since the chosen kind may have changed after it was
    // opened.
    if (s.device) return s.loopback;
    return chosenKind(s) == "loopback";
}

ALCdevice* AudioOutput::openDevice() {
    OutputState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.device) {
        ++s.openCount;
        return s.device;
    }
    const std::string kind = chosenKind(s);
    if (kind == "loopback") {
        LPALCLOOPBACKOPENDEVICESOFT open = loopbackOpen();
        // Without the loopback extension the open fails; it does not fall back to an audible
        // device.
        s.device = open ? open(nullptr) : nullptr;
        s.loopback = s.device != nullptr;
    } else {
        s.device = alcOpenDevice(kind.empty() || kind == "default" ? nullptr : kind.c_str());
        s.loopback = false;
    }
    if (!s.device) {
        NSLog("AudioOutput: no audio device could be opened (%s)", kind.empty() ? "default" : kind.c_str());
        return nullptr;
    }
    s.openCount = 1;
    return s.device;
}

void AudioOutput::closeDevice(ALCdevice* device) {
    OutputState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!device || device != s.device) return;
    // After two opens the first close only lowers the count to 1; the second closes the device.
    if (--s.openCount > 0) return;
    alcCloseDevice(s.device);
    s.device = nullptr;
    s.loopback = false;
}

ALCcontext* AudioOutput::createContext(ALCdevice* device) {
    if (!device) return nullptr;
    bool loopback;
    {
        OutputState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        loopback = device == s.device && s.loopback;
    }
    if (!loopback) return alcCreateContext(device, nullptr);
    // Pairs ended by 0. Stereo shorts match renderSamples, which advances two int16_t per frame.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, kLoopbackRate, 0};
    return alcCreateContext(device, attributes);
}

bool AudioOutput::renderSamples(int16_t* out, int frames) {
    OutputState& s = state();
    ALCdevice* device;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.device || !s.loopback) return false;
        device = s.device;
    }
    LPALCRENDERSAMPLESSOFT render = renderProc();
    if (!render) return false;
    // Small blocks, each after a pump, so that no stream runs dry.
    const int block = 512;
    // For 1200 frames the blocks are 512, 512 and 176, written from samples 0, 1024 and 2048 of
    // out.
    for (int done = 0; done < frames; done += block) {
        const int n = frames - done < block ? frames - done : block;
        runPumps(s);
        render(device, out + 2 * done, n);
    }
    return true;
}

int AudioOutput::addStreamPump(Pump pump) {
    OutputState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const int token = s.nextToken++;
    s.pumps[token] = std::move(pump);
    if (!s.loopback && !s.pumpThread.joinable()) {
        s.pumpThreadStop = false;
        s.pumpThread = std::thread(pumpLoop);
    }
    return token;
}

void AudioOutput::removeStreamPump(int token) {
    OutputState& s = state();
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.pumps.erase(token);
        if (s.pumps.empty() && s.pumpThread.joinable()) {
            s.pumpThreadStop = true;
            s.wake.notify_all();
            // Joined only after the mutex is released, because pumpLoop needs it to see the stop
            // flag. The move also leaves pumpThread non-joinable, so a later addStreamPump can
            // start a new one.
            finished = std::move(s.pumpThread);
        }
    }
    if (finished.joinable()) {
        // A pump that removes the last pump runs on this very thread, which cannot join itself.
        if (finished.get_id() == std::this_thread::get_id())
            finished.detach();
        else
            finished.join();
    }
    // A pass that had already copied the pump may still be calling it:
    // wait for that pass to end before the caller frees what it uses.
    std::lock_guard<std::recursive_mutex> running(s.pumpRun);
}

ALCcontext* AudioOutput::threadContext() {
    typedef ALCcontext*(ALC_APIENTRY * GetProc)(void);
    static GetProc get = reinterpret_cast<GetProc>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
    return get ? get() : nullptr;
}

bool AudioOutput::setThreadContext(ALCcontext* context) {
    typedef ALCboolean(ALC_APIENTRY * SetProc)(ALCcontext*);
    static SetProc set = reinterpret_cast<SetProc>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    // False too when the extension is missing.
    return set && set(context) == ALC_TRUE;
}

}  // namespace sdk
