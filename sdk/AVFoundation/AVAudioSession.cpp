/*
 * Keeps one process-wide record of the audio session's state and answers property queries from it.
 * Setters and getters share one mutex, so a caller on another thread sees a whole value and not a
 * half-written one. The interruption triggers fetch the delegate under that mutex but call it
 * unlocked. AudioSessionGetProperty reads the same shared object, so a route or other-audio flag
 * set by a host shows up there.
 */
#include "AVFoundation/AVAudioSession.h"

#include "AudioToolbox/AudioSession.h"

#include <cstring>

const char* const AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
const char* const AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
const char* const AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
const char* const AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
const char* const AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

AVAudioSession* AVAudioSession::sharedInstance() {
    // The language runs this initialisation once, even when several threads make the first call
    // together.
    static AVAudioSession* session = new AVAudioSession;  // lives as long as the process
    return session;
}

bool AVAudioSession::setCategoryError(const std::string& category, std::string* error) {
    for (const char* known : {AVAudioSessionCategoryAmbient, AVAudioSessionCategorySoloAmbient,
                              AVAudioSessionCategoryPlayback, AVAudioSessionCategoryRecord,
                              AVAudioSessionCategoryPlayAndRecord}) {
        // Compares characters, not addresses, so a string built by the caller matches as well as
        // the constant itself.
        if (category == known) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sCategory = category;
            return true;
        }
    }
    if (error) *error = "unknown audio session category " + category;
    return false;
}

std::string AVAudioSession::category() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sCategory;
}

bool AVAudioSession::setActiveError(bool active, std::string* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted before the refusal test, so refused requests are in the total too.
    ++m_nRequests;
    // Deactivation uses up no refusal. After refuseActivations(1) the first setActiveError(true)
    // fails and leaves m_bActive as it was, the second succeeds, and the request count has gone up
    // by 2.
    if (active && m_nRefusals > 0) {
        --m_nRefusals;
        if (error) *error = "the audio session could not be activated";
        return false;
    }
    m_bActive = active;
    return true;
}

bool AVAudioSession::isActive() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bActive;
}

void AVAudioSession::setDelegate(AVAudioSessionDelegate* delegate) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pDelegate = delegate;
}

AVAudioSessionDelegate* AVAudioSession::delegate() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pDelegate;
}

void AVAudioSession::beginInterruptionForTesting() {
    // delegate() has let go of the mutex by the time the callback runs. The mutex is not
    // recursive, so a delegate that calls back into the session would deadlock if it were still
    // held.
    if (AVAudioSessionDelegate* d = delegate()) d->beginInterruption();
}

void AVAudioSession::endInterruptionForTesting() {
    if (AVAudioSessionDelegate* d = delegate()) d->endInterruption();
}

void AVAudioSession::setOtherAudioPlaying(bool playing) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOtherAudio = playing;
}

bool AVAudioSession::otherAudioPlaying() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bOtherAudio;
}

void AVAudioSession::setAudioRoute(const std::string& route) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sRoute = route;
}

std::string AVAudioSession::audioRoute() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sRoute;
}

// Replaces what is left of an earlier count and does not add to it; zero or less refuses nothing.
void AVAudioSession::refuseActivations(int n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nRefusals = n;
}

int AVAudioSession::activationRequests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nRequests;
}

void AVAudioSession::resetForTesting() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // These values repeat the member initialisers in the class, so a changed default has to be
    // changed in both places.
    m_sCategory = AVAudioSessionCategorySoloAmbient;
    m_bActive = false;
    m_pDelegate = nullptr;
    m_bOtherAudio = false;
    m_sRoute = "Speaker";
    m_nRefusals = 0;
    m_nRequests = 0;
}

OSStatus AudioSessionGetProperty(UInt32 property, UInt32* ioDataSize, void* outData) {
    if (!ioDataSize || !outData) return kAudioFileBadPropertySizeError;
    AVAudioSession* session = AVAudioSession::sharedInstance();
    if (property == kAudioSessionProperty_OtherAudioIsPlaying) {
        // A larger buffer is accepted: with 8 passed in, 4 bytes are written and the size comes
        // back as 4.
        if (*ioDataSize < sizeof(UInt32)) return kAudioFileBadPropertySizeError;
        const UInt32 value = session->otherAudioPlaying() ? 1 : 0;
        std::memcpy(outData, &value, sizeof value);
        *ioDataSize = sizeof value;
        return noErr;
    }
    if (property == kAudioSessionProperty_AudioRoute) {
        // The route is handed over by string assignment, so outData must point at a constructed
        // std::string, and the size has to match exactly.
        if (*ioDataSize != sizeof(std::string)) return kAudioFileBadPropertySizeError;
        *static_cast<std::string*>(outData) = session->audioRoute();
        return noErr;
    }
    return kAudioSessionUnsupportedPropertyError;
}
