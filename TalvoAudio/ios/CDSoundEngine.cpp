/*
 * Plays short sounds through one OpenAL device and context, on a pool of sources that is divided
 * into groups. A sound is loaded first: its file is decoded and uploaded into the buffer slot
 * numbered by its sound id, and plays then name that id and a group. The group search picks a
 * source, which serves a single play or stays locked inside a CDSoundSource until that object is
 * destroyed. Loading, unloading and attaching share the recursive lock _mutexBufferLoad, so a
 * loader thread can fill slots while sounds play. The fader and interrupt group classes stand
 * apart and act on the targets they are given.
 */
#include "ios/CDSoundEngine.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/PackageProblems.h"
#include "OpenAL/AudioOutput.h"
#include "ios/CDOpenALSupport.h"
#include "support/InputCheck.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

const char* const kCDN_BadAlContext = "kCDN_BadAlContext";
const char* const kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";

namespace {

// Shared by the whole program rather than held in an engine, since the rate has to be known before
// an engine opens its device.
float s_mixerSampleRate = 0;
bool s_mixerRateSet = false;


void postBadContextWhenNoneCurrent() {
    // A failed play can have many causes. The notification goes out just for the one where no
    // context is current, so listeners can take it as a sign that the context was lost.
    if (alcGetCurrentContext() == nullptr)
        NSNotificationCenter::defaultCenter()->postNotificationNameObject(kCDN_BadAlContext, nullptr);
}

}  // namespace

// ---------------------------------------------------------------- engine

void CDSoundEngine::setMixerSampleRate(float sampleRate) {
    // Read while an engine is being constructed. A call made later does not change an engine that
    // already exists.
    s_mixerRateSet = true;
    s_mixerSampleRate = sampleRate;
}

CDSoundEngine::CDSoundEngine() {
    asynchLoadProgress_ = 0;
    bufferTotal = CD_BUFFERS_START;
    // The slots must exist before _initOpenAL runs, because it writes the generated buffer names
    // into them.
    _buffers.assign(size_t(bufferTotal), _bufferInfo());
    // After a failure the object still exists but has no source groups. The play, load and stop
    // calls test functioning_ and turn back early.
    if (!_initOpenAL()) {
        functioning_ = false;
        return;
    }
    // One group holding the whole pool, so group 0 can be used before any groups are defined.
    const int all[] = {sourceTotal_};
    _setUpSourceGroups(all, 1);
    functioning_ = true;
    _preMuteGain = masterGain();
    mute_ = false;
    enabled_ = true;
    _testGetGain();
}

bool CDSoundEngine::_initOpenAL() {
    context = nullptr;
    if (!s_mixerRateSet) s_mixerSampleRate = 44100;
    // The rate is requested before the device is opened, and the context is made current before
    // buffers and sources are generated, since those calls act on the current context.
    alcMacOSXMixerOutputRateProc(s_mixerSampleRate);
    device = sdk::AudioOutput::openDevice();
    if (!device) return false;
    context = sdk::AudioOutput::createContext(device);
    // A device without a context plays nothing: that is a failure, and
    // the device is given back.
    if (!context) {
        sdk::AudioOutput::closeDevice(device);
        device = nullptr;
        return false;
    }
    alcMakeContextCurrent(context);
    _generateBuffers(0, bufferTotal - 1);
    _generateSources();
    // Clears a leftover error so that the next check does not blame an unrelated call. Having got
    // no sources at all is not treated as a failure.
    alGetError();
    return true;
}

// Both ends are included, so slots 0 to 9 are asked for as (0, 9). A slot whose name could not be
// generated is marked failed, and a later load tries to give it a new one.
void CDSoundEngine::_generateBuffers(int startIndex, int endIndex) {
    if (_buffers.empty()) return;
    alGetError();
    for (int i = startIndex; i <= endIndex; ++i) {
        alGenBuffers(1, &_buffers[size_t(i)].bufferId);
        _buffers[size_t(i)].bufferState = alGetError() == AL_NO_ERROR ? CD_BS_EMPTY : CD_BS_FAILED;
    }
}

void CDSoundEngine::_generateSources() {
    _sources.assign(CD_SOURCE_LIMIT, _sourceInfo());
    sourceTotal_ = 0;
    alGetError();
    // Takes sources until OpenAL refuses or the limit is reached, because the number available
    // differs between implementations. sourceTotal_ counts the usable ones, which are entries 0 to
    // sourceTotal_ - 1.
    while (sourceTotal_ < CD_SOURCE_LIMIT) {
        alGenSources(1, &_sources[size_t(sourceTotal_)].sourceId);
        if (alGetError() != AL_NO_ERROR) break;
        // A trial attachment of the empty buffer: a source that cannot even do this is deleted and
        // left out of the count.
        alSourcei(_sources[size_t(sourceTotal_)].sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &_sources[size_t(sourceTotal_)].sourceId);
            alGetError();
            break;
        }
        _sources[size_t(sourceTotal_)].attachedBufferId = 0;
        ++sourceTotal_;
    }
}

void CDSoundEngine::_testGetGain() {
    if (sourceTotal_ == 0) {
        getGainWorks_ = false;
        return;
    }
    const ALuint testSource = _sources[0].sourceId;
    // Writes two different values so that a getter which ignores the second one is found out.
    // Source 0 keeps the gain of 0.7, which does no harm because plays and new sound sources set
    // their own gain.
    alSourcef(testSource, AL_GAIN, 0.0f);
    alSourcef(testSource, AL_GAIN, 0.7f);
    ALfloat gain = 0;
    alGetSourcef(testSource, AL_GAIN, &gain);
    getGainWorks_ = gain == 0.7f;
    alGetError();
}

CDSoundEngine::~CDSoundEngine() {
    if (context) {
        // Teardown works on the engine's own context, whatever is current.
        ALCcontext* previous = alcGetCurrentContext();
        alcMakeContextCurrent(context);
        // The order matters: OpenAL refuses to delete a buffer that is still attached to a source,
        // so sounds are stopped, sources are detached and deleted, and the buffers go last.
        stopAllSounds();
        _freeSourceGroups();
        for (int i = 0; i < sourceTotal_; ++i) {
            alSourcei(_sources[size_t(i)].sourceId, AL_BUFFER, 0);
            alDeleteSources(1, &_sources[size_t(i)].sourceId);
            lastErrorCode_ = alGetError();
        }
        for (_bufferInfo& b : _buffers) {
            alDeleteBuffers(1, &b.bufferId);
            alGetError();
        }
        // A context must not be current when it is destroyed. If the engine's own was current
        // before, none is current afterwards; otherwise the earlier one is put back.
        alcMakeContextCurrent(previous == context ? nullptr : previous);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) sdk::AudioOutput::closeDevice(device);
    device = nullptr;
}

// ------------------------------------------------------------ source groups

bool CDSoundEngine::_setUpSourceGroups(const int* definitions, int total) {
    if (total < 0) return false;
    _sourceGroups.assign(size_t(total), _sourceGroup());
    _sourceGroupTotal = uint64_t(total);
    int sourceCount = 0;
    for (int i = 0; i < total; ++i) {
        _sourceGroup& g = _sourceGroups[size_t(i)];
        g.startIndex = g.currentIndex = 0;
        g.enabled = g.nonInterruptible = false;
        g.totalSources = definitions[i];
        g.sourceStatuses.assign(size_t(g.totalSources), 0);
        // An entry holds the source index shifted left by one, with the lowest bit free for the
        // lock. Sizes 2 and 3 give entries 0, 2 and 4, 6, 8, standing for sources 0 to 4; locking
        // source 3 turns its 6 into 7.
        for (int j = 0; j < g.totalSources; ++j) g.sourceStatuses[size_t(j)] = (j + sourceCount) << 1;
        sourceCount += g.totalSources;
    }
    return true;
}

void CDSoundEngine::_freeSourceGroups() {
    _sourceGroups.clear();
    _sourceGroupTotal = 0;
}

bool CDSoundEngine::_redefineSourceGroups(const int* definitions, int total) {
    // Group definitions decide which sources the engine touches: counts
    // that are negative or that need more sources than exist are refused.
    if (!definitions || total <= 0) return false;
    // The groups may use fewer sources than exist, but not more. With 32 sources, {16, 8} is
    // accepted and leaves 8 unused, while {16, 17} is refused and the old groups stay as they
    // were.
    long sum = 0;
    for (int i = 0; i < total; ++i) {
        if (definitions[i] < 0) return false;
        sum += definitions[i];
    }
    if (sum > sourceTotal_) return false;
    if (!_sourceGroups.empty()) {
        // Sounds are stopped while the old groups still exist; the new entries then start out
        // unlocked.
        stopAllSounds();
        _freeSourceGroups();
    }
    return _setUpSourceGroups(definitions, total);
}

bool CDSoundEngine::defineSourceGroups(const std::vector<int>& sourceGroupDefinitions) {
    // An empty list has a total of 0 and is refused, which leaves the present groups in place.
    return _redefineSourceGroups(sourceGroupDefinitions.data(), int(sourceGroupDefinitions.size()));
}

bool CDSoundEngine::defineSourceGroupsTotal(const int* sourceGroupDefinitions, int total) {
    return _redefineSourceGroups(sourceGroupDefinitions, total);
}

void CDSoundEngine::setSourceGroupNonInterruptibleIsNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    // A non-interruptible group never gives up a source that is still playing: when all are busy,
    // a new play gets no source. An unknown group id is ignored.
    if (sourceGroupId >= 0 && uint64_t(sourceGroupId) < _sourceGroupTotal)
        _sourceGroups[size_t(sourceGroupId)].nonInterruptible = isNonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabledEnabled(int sourceGroupId, bool enabled) {
    if (sourceGroupId < 0 || uint64_t(sourceGroupId) >= _sourceGroupTotal) return;
    _sourceGroups[size_t(sourceGroupId)].enabled = enabled;
    if (enabled) stopSourceGroup(sourceGroupId);
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) {
    if (sourceGroupId < 0 || uint64_t(sourceGroupId) >= _sourceGroupTotal) return false;
    return _sourceGroups[size_t(sourceGroupId)].enabled;
}

int CDSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId) {
    if (sourceGroupId < 0 || uint64_t(sourceGroupId) >= _sourceGroupTotal) return int(kCDSoundIdNoSource);
    _sourceGroup& g = _sourceGroups[size_t(sourceGroupId)];
    if (g.totalSources == 0) return int(kCDSoundIdNoSource);
    int sourceIndex = -1;
    // Searches in a circle from the entry after the last one taken, so plays spread over the group
    // and an interrupted sound tends to be the oldest. With three entries, a start at 1 and entry
    // 1 locked, entry 2 is taken and the next search starts at 0.
    g.currentIndex = g.startIndex;
    for (;;) {
        const int status = g.sourceStatuses[size_t(g.currentIndex)];
        // A set lowest bit means that a CDSoundSource holds this source, so it is passed over
        // whether it plays or not.
        if ((status & 1) == 0) {
            const int candidate = status >> 1;
            bool take = true;
            if (g.nonInterruptible) {
                // OpenAL is asked for the state, because the engine keeps no record of when a
                // sound ends by itself.
                ALint state = 0;
                alGetSourcei(_sources[size_t(candidate)].sourceId, AL_SOURCE_STATE, &state);
                take = state != AL_PLAYING;
            }
            if (take) {
                sourceIndex = candidate;
                g.startIndex = g.currentIndex + 1;
                break;
            }
        }
        ++g.currentIndex;
        // The wrap must come before the comparison below. With a start at 0 the index would
        // otherwise run past the end and the circle would never close.
        if (g.currentIndex >= g.totalSources) g.currentIndex = 0;
        if (g.currentIndex == g.startIndex) break;
    }
    if (g.startIndex >= g.totalSources) g.startIndex = 0;
    return sourceIndex >= 0 ? sourceIndex : int(kCDSoundIdNoSource);
}

void CDSoundEngine::_lockSource(int sourceIndex, bool lock) {
    for (_sourceGroup& g : _sourceGroups) {
        for (int& status : g.sourceStatuses) {
            // The group setup places a source in at most one entry, so the search can stop at the
            // first match. An index that is in no group changes nothing.
            if ((status >> 1) == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
                return;
            }
        }
    }
}

// ----------------------------------------------------------------- playing

ALuint CDSoundEngine::playSoundSourceGroupIdPitchPanGainLoop(int soundId, int sourceGroupId, float pitch, float pan,
                                                             float gain, bool loop) {
    // Plays take the buffer-load lock, so that a loader thread's upload
    // never changes a buffer while it is being attached.
    std::lock_guard<NSRecursiveLock> hold(_mutexBufferLoad);
    // A disabled engine or a sound that is not loaded answers kCDSoundIdMuted, whereas a failure
    // to find or start a source answers kCDSoundIdNoSource. Callers can tell the two apart.
    if (!enabled_ || !functioning_ || !validateBufferId(soundId)) return kCDSoundIdMuted;
    if (sourceGroupId < 0 || uint64_t(sourceGroupId) >= _sourceGroupTotal) return kCDSoundIdNoSource;
    if (_sourceGroups[size_t(sourceGroupId)].enabled) return kCDSoundIdMuted;
    const int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == int(kCDSoundIdNoSource)) return kCDSoundIdNoSource;
    const ALuint source = _sources[size_t(sourceIndex)].sourceId;
    alGetError();
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // OpenAL does not let a playing source change its buffer, so a source taken over from an older
    // sound is stopped first.
    if (state == AL_PLAYING) alSourceStop(source);
    alSourcei(source, AL_BUFFER, ALint(_buffers[size_t(soundId)].bufferId));
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    // Pan is the x coordinate of the source. OpenAL does not position stereo buffers, so it is
    // heard on mono sounds.
    alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
    // Errors from the settings above are dropped, so the result depends on the start of the sound
    // alone.
    alGetError();
    alSourcePlay(source);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ == AL_NO_ERROR) {
        // unloadBuffer searches for this name to find the sources that it must detach.
        _sources[size_t(sourceIndex)].attachedBufferId = _buffers[size_t(soundId)].bufferId;
        // This is OpenAL's name for the source, not an index into _sources. Sources are reused, so
        // the same number can later stand for another sound, and stopSound would then stop that
        // one.
        return source;
    }
    postBadContextWhenNoneCurrent();
    return kCDSoundIdNoSource;
}

void CDSoundEngine::stopSound(ALuint sourceId) {
    if (!functioning_) return;
    alSourceStop(sourceId);
    alGetError();
}

void CDSoundEngine::pauseSound(ALuint sourceId) {
    if (!functioning_) return;
    alSourcePause(sourceId);
    alGetError();
}

void CDSoundEngine::resumeSound(ALuint sourceId) {
    if (!functioning_) return;
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Started only from the paused state: alSourcePlay on a playing source would begin the sound
    // again, and a stopped one is meant to stay silent.
    if (state == AL_PAUSED) alSourcePlay(sourceId);
    alGetError();
}

void CDSoundEngine::stopAllSounds() {
    // Goes over the pool, not the groups, so locked sources and those left out of the groups are
    // stopped as well.
    for (int i = 0; i < sourceTotal_; ++i) alSourceStop(_sources[size_t(i)].sourceId);
    alGetError();
}

void CDSoundEngine::pauseAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) pauseSound(_sources[size_t(i)].sourceId);
    alGetError();
}

void CDSoundEngine::resumeAllSounds() {
    // Paused sources start again whoever paused them, including those paused one at a time with
    // pauseSound.
    for (int i = 0; i < sourceTotal_; ++i) resumeSound(_sources[size_t(i)].sourceId);
    alGetError();
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!functioning_ || sourceGroupId < 0 || uint64_t(sourceGroupId) >= _sourceGroupTotal) return;
    // The shift drops the lock bit, so sources held by a CDSoundSource are stopped too.
    for (int status : _sourceGroups[size_t(sourceGroupId)].sourceStatuses)
        alSourceStop(_sources[size_t(status >> 1)].sourceId);
    alGetError();
}

// ----------------------------------------------------------------- buffers

bool CDSoundEngine::_resizeBuffers(int increment) {
    // Adds slots at the end and generates names for those alone, so existing sound ids keep their
    // buffers. If memory runs out, the old table and its total stay unchanged.
    const size_t newTotal = size_t(bufferTotal) + size_t(increment);
    try {
        _buffers.resize(newTotal);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int oldTotal = bufferTotal;
    bufferTotal = int(newTotal);
    _generateBuffers(oldTotal, bufferTotal - 1);
    return true;
}

bool CDSoundEngine::loadBufferFromDataSoundDataFormatSizeFreq(int soundId, const void* soundData, ALenum format,
                                                              ALsizei size, ALsizei freq) {
    // The lock has to be recursive, because unloadBuffer is called further down and takes it
    // again.
    std::lock_guard<NSRecursiveLock> hold(_mutexBufferLoad);
    if (!functioning_ || soundId < 0) return false;
    if (soundId >= bufferTotal) {
        const int needed = soundId - bufferTotal + 1;
        // Rounds the shortage up to a whole number of steps. If a step were 10 slots, a shortage
        // of 11 would give (11 + 9) / 10 * 10 = 20.
        const int increment = (needed + CD_BUFFERS_INCREMENT - 1) / CD_BUFFERS_INCREMENT * CD_BUFFERS_INCREMENT;
        if (!_resizeBuffers(increment)) return false;
    }
    // This reference is taken after the resize, which can move the table and would leave an
    // earlier one dangling.
    _bufferInfo& b = _buffers[size_t(soundId)];
    // A load without data marks the slot as failed even if it held a sound, so that id no longer
    // plays until it is loaded again.
    if (!soundData) {
        b.bufferState = CD_BS_FAILED;
        return false;
    }
    // A slot that is in use or failed gets a new buffer name first. Unloading also stops and
    // detaches the sources that still use the old sound.
    if (b.bufferState != CD_BS_EMPTY && !unloadBuffer(soundId)) return false;
    alGetError();
    // OpenAL copies the samples during this call, so the caller may free them as soon as it
    // returns.
    alBufferData(b.bufferId, format, soundData, size, freq);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        b.bufferState = CD_BS_FAILED;
        return false;
    }
    b.format = format;
    b.sizeInBytes = size;
    b.frequencyInHertz = freq;
    b.bufferState = CD_BS_LOADED;
    return true;
}

bool CDSoundEngine::loadBufferFilePath(int soundId, const std::string& filePath) {
    const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
    // An empty path leaves before the slot is touched, unlike an unreadable file, which marks it
    // as failed.
    if (path.empty()) return false;
    ALsizei size = 0, freq = 0;
    ALenum format = 0;
    // Throws away a reason left by an earlier load on this thread, so it cannot be reported for
    // this file.
    CDTakeRefusal();
    void* data = CDGetOpenALAudioData(path, &size, &format, &freq);
    // A file that is there but no sound it plays (text saved as tap.wav):
    // the package does not sound as its author meant, said with why where
    // the reader knows (a 24-bit sound) and the script's line that asked.
    struct stat st;
    if (!data && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        const std::string why = CDTakeRefusal();
        const std::string where = talvo2d::packageScriptPosition();
        sdk::package::reportPlayingProblem((where.empty() ? "" : where + ": ") + "its sound " + path +
                                           " is refused: not a sound it can play" +
                                           (why.empty() ? "" : " (" + why + ")"));
    }
    // Called even when data is null, so the slot is marked as failed. Decoding ran without the
    // lock, which is held just for the upload, so plays are not held up by a slow file.
    const bool result = loadBufferFromDataSoundDataFormatSizeFreq(soundId, data, format, size, freq);
    std::free(data);
    return result;
}

bool CDSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard<NSRecursiveLock> hold(_mutexBufferLoad);
    if (soundId < 0 || soundId >= bufferTotal) return false;
    _bufferInfo& b = _buffers[size_t(soundId)];
    // A buffer in use cannot be deleted, so the sources that have it attached are stopped and
    // emptied first.
    for (int i = 0; i < sourceTotal_; ++i) {
        _sourceInfo& s = _sources[size_t(i)];
        if (s.attachedBufferId != b.bufferId) continue;
        alSourceStop(s.sourceId);
        lastErrorCode_ = alGetError();
        alSourcei(s.sourceId, AL_BUFFER, 0);
        lastErrorCode_ = alGetError();
        // The record is cleared only once the source has really let go, so a later unload will
        // find that source again.
        if (lastErrorCode_ == AL_NO_ERROR) s.attachedBufferId = 0;
    }
    alDeleteBuffers(1, &b.bufferId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        b.bufferState = CD_BS_FAILED;
        return false;
    }
    // The slot is given a new name at once, so an empty slot is ready for its next upload. The
    // sound id stays the same, while the OpenAL name may change.
    alGenBuffers(1, &b.bufferId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        b.bufferState = CD_BS_FAILED;
        return false;
    }
    b.bufferState = CD_BS_EMPTY;
    return true;
}

bool CDSoundEngine::validateBufferId(int soundId) {
    // A slot must be in the loaded state, not merely exist. Empty and failed slots are refused in
    // the same way as ids out of range.
    return soundId >= 0 && soundId < bufferTotal && _buffers[size_t(soundId)].bufferState == CD_BS_LOADED;
}

float CDSoundEngine::bufferDurationInSeconds(int soundId) {
    if (!validateBufferId(soundId)) return -1.0f;
    const _bufferInfo& b = _buffers[size_t(soundId)];
    // The factor is one over the bytes in a frame. For 88200 bytes of 16-bit stereo at 44100 Hz,
    // 88200 / 44100 * 0.25 gives 0.5 seconds. An unknown format leaves it at 0, and so the
    // duration.
    float factor = 0.0f;
    switch (b.format) {
    case AL_FORMAT_MONO8: factor = 1.0f; break;
    case AL_FORMAT_MONO16: factor = 0.5f; break;
    case AL_FORMAT_STEREO8: factor = 0.5f; break;
    case AL_FORMAT_STEREO16: factor = 0.25f; break;
    default: break;
    }
    return float(b.sizeInBytes) / float(b.frequencyInHertz) * factor;
}

ALsizei CDSoundEngine::bufferSizeInBytes(int soundId) {
    return validateBufferId(soundId) ? _buffers[size_t(soundId)].sizeInBytes : -1;
}

ALsizei CDSoundEngine::bufferFrequencyInHertz(int soundId) {
    return validateBufferId(soundId) ? _buffers[size_t(soundId)].frequencyInHertz : -1;
}

void CDSoundEngine::loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest*>& loadRequests) {
    std::lock_guard<NSRecursiveLock> hold(_selfLock);
    // Reset before the operation is queued, so that a caller who polls the progress at once does
    // not see the 1.0 of an earlier load.
    asynchLoadProgress_ = 0.0f;
    CDAsynchBufferLoader* loader = new CDAsynchBufferLoader(loadRequests, this);
    NSOperationQueue* queue = new NSOperationQueue;
    queue->addOperation(loader);
    // Gives up the reference held from creation. The loader itself has retained the engine and the
    // requests for as long as it exists.
    loader->release();
    queue->release();
}

// ------------------------------------------------------------ gain, mute

float CDSoundEngine::masterGain() {
    // While muted the listener's gain is 0, so the remembered value is given instead.
    if (mute_) return _preMuteGain;
    ALfloat gain = 0;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void CDSoundEngine::setMasterGain(float newGainValue) {
    if (mute_) {
        // A gain set while muted makes no sound yet. It is remembered and applied when the mute
        // ends.
        _preMuteGain = newGainValue;
    } else {
        alListenerf(AL_GAIN, newGainValue);
        alGetError();
    }
}

bool CDSoundEngine::mute() { return mute_; }

void CDSoundEngine::setMute(bool newMuteValue) {
    if (newMuteValue == mute_) return;
    if (newMuteValue) {
        // The gain must be read before mute_ is set, because masterGain answers with _preMuteGain
        // once the engine counts as muted, and the real value would be lost.
        _preMuteGain = masterGain();
        mute_ = true;
        alListenerf(AL_GAIN, 0.0f);
    } else {
        mute_ = false;
        alListenerf(AL_GAIN, _preMuteGain);
    }
    alGetError();
}

bool CDSoundEngine::enabled() { return enabled_; }

void CDSoundEngine::setEnabled(bool enabledValue) {
    if (enabled_ == enabledValue) return;
    enabled_ = enabledValue;
    // Disabling stops the sounds for good. Enabling again allows new plays but does not restart
    // the old ones.
    if (!enabled_) stopAllSounds();
}

// --------------------------------------------------------- sound sources

CDSoundSource* CDSoundEngine::soundSourceForSoundSourceGroupId(int soundId, int sourceGroupId) {
    // Reserves a source for one sound and wraps it, so the caller can adjust it over time. Plays
    // into the group pass this source over until the wrapper is destroyed.
    if (!functioning_ || !validateBufferId(soundId)) return nullptr;
    const int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == int(kCDSoundIdNoSource)) return nullptr;
    CDSoundSource* result = new CDSoundSource(_sources[size_t(sourceIndex)].sourceId, sourceIndex, this);
    // Locked before the attachment is tried, so both outcomes end alike: the release on failure
    // runs the destructor, which removes the lock.
    _lockSource(sourceIndex, true);
    if (!_soundSourceAttachToBufferSoundId(result, soundId)) {
        result->release();
        return nullptr;
    }
    // The source may still carry the settings of an earlier sound, so they are put back to neutral
    // values.
    result->setPitch(1.0f);
    result->setPan(0.0f);
    result->setGain(1.0f);
    result->setLooping(false);
    // The result is not owned by the caller, who must retain it to keep it beyond the current
    // autorelease pool.
    result->autorelease();
    return result;
}

bool CDSoundEngine::_soundSourceAttachToBufferSoundId(CDSoundSource* soundSource, int soundId) {
    std::lock_guard<NSRecursiveLock> hold(_mutexBufferLoad);
    // Checks the range of the id but not whether the slot is loaded.
    if (soundId < 0 || soundId >= bufferTotal) return false;
    ALint state = 0;
    alGetSourcei(soundSource->_sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourceStop(soundSource->_sourceId);
    alGetError();
    alSourcei(soundSource->_sourceId, AL_BUFFER, ALint(_buffers[size_t(soundId)].bufferId));
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) return false;
    // Recorded here as for a plain play, so that unloading the sound also detaches this source.
    _sources[size_t(soundSource->_sourceIndex)].attachedBufferId = _buffers[size_t(soundId)].bufferId;
    soundSource->_soundId = soundId;
    return true;
}

void CDSoundEngine::_soundSourcePreRelease(CDSoundSource* soundSource) {
    // Only the lock is removed. The sound is not stopped and can play on until the group search
    // gives its source to another play.
    _lockSource(int(soundSource->_sourceIndex), false);
}

CDSoundSource::CDSoundSource(ALuint theSourceId, int index, CDSoundEngine* engine)
    : _sourceId(theSourceId), _sourceIndex(ALuint(index)), _engine(engine) {
    alGetSourcef(_sourceId, AL_GAIN, &_preMuteGain);
    alGetError();
}

// Calls into the engine, so the engine must still exist when the last reference to a sound source
// is dropped.
CDSoundSource::~CDSoundSource() { _engine->_soundSourcePreRelease(this); }

void CDSoundSource::setPitch(float pitch) {
    alSourcef(_sourceId, AL_PITCH, pitch);
    lastError_ = alGetError();
}

float CDSoundSource::pitch() {
    ALfloat v = 0;
    alGetSourcef(_sourceId, AL_PITCH, &v);
    lastError_ = alGetError();
    return v;
}

void CDSoundSource::setGain(float gain) {
    // A gain set while muted is stored and reaches OpenAL when the mute ends.
    if (mute_)
        _preMuteGain = gain;
    else
        alSourcef(_sourceId, AL_GAIN, gain);
    lastError_ = alGetError();
}

float CDSoundSource::gain() {
    if (mute_) return _preMuteGain;
    ALfloat v = 0;
    alGetSourcef(_sourceId, AL_GAIN, &v);
    lastError_ = alGetError();
    return v;
}

void CDSoundSource::setPan(float pan) {
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    lastError_ = alGetError();
}

float CDSoundSource::pan() {
    ALfloat v[3] = {0, 0, 0};
    alGetSourcefv(_sourceId, AL_POSITION, v);
    lastError_ = alGetError();
    return v[0];
}

void CDSoundSource::setLooping(bool looping) {
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    lastError_ = alGetError();
}

bool CDSoundSource::looping() {
    ALfloat v = 0;
    alGetSourcef(_sourceId, AL_LOOPING, &v);
    lastError_ = alGetError();
    return v != 0;
}

bool CDSoundSource::isPlaying() {
    ALint state = 0;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    lastError_ = alGetError();
    return state == AL_PLAYING;
}

bool CDSoundSource::play() {
    if (!enabled_) return false;
    alSourcePlay(_sourceId);
    lastError_ = alGetError();
    // As with a plain play, a failed start is reported further only if no context is current.
    if (lastError_ != AL_NO_ERROR) postBadContextWhenNoneCurrent();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::stop() {
    alSourceStop(_sourceId);
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::pause() {
    alSourcePause(_sourceId);
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::rewind() {
    alSourceRewind(_sourceId);
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

// A playing source is stopped for the change and not started again. If attaching fails, _soundId
// keeps its old value.
void CDSoundSource::setSoundId(int soundId) { _engine->_soundSourceAttachToBufferSoundId(this, soundId); }

// The length at normal speed; the pitch set on this source is not taken into account.
float CDSoundSource::durationInSeconds() { return _engine->bufferDurationInSeconds(_soundId); }

void CDSoundSource::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    if (muteValue) {
        _preMuteGain = gain();
        // The gain is set to 0 before mute_ becomes true, because afterwards setGain would merely
        // store the value. Ending the mute needs the reverse order for the same reason.
        setGain(0.0f);
        mute_ = true;
    } else {
        mute_ = false;
        setGain(_preMuteGain);
    }
}

void CDSoundSource::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // Disabling stops the sound, play() refuses while disabled, and enabling does not start it
    // again.
    if (!enabled_) stop();
}

// ------------------------------------------------------- interrupt group

CDAudioInterruptTargetGroup::CDAudioInterruptTargetGroup() { children_.reserve(32); }

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(CDAudioInterruptProtocol* interruptibleTarget) {
    // A newcomer takes over the group's present state at once, so it cannot sound inside a muted
    // group. The pointer is not retained, so a target must be removed before it is destroyed.
    interruptibleTarget->setMute(mute_);
    interruptibleTarget->setEnabled(enabled_);
    children_.push_back(interruptibleTarget);
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(CDAudioInterruptProtocol* interruptibleTarget) {
    // Every entry for this target is dropped, even if it was added more than once. An unknown
    // target changes nothing.
    std::vector<CDAudioInterruptProtocol*> kept;
    for (CDAudioInterruptProtocol* c : children_)
        if (c != interruptibleTarget) kept.push_back(c);
    children_.swap(kept);
}

void CDAudioInterruptTargetGroup::setMute(bool muteValue) {
    // Children are told only when the group's own value changes. One that was switched directly
    // keeps its own state until then.
    if (muteValue == mute_) return;
    mute_ = muteValue;
    for (CDAudioInterruptProtocol* c : children_) c->setMute(muteValue);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    for (CDAudioInterruptProtocol* c : children_) c->setEnabled(enabledValue);
}

// ---------------------------------------------------------- buffer manager

CDBufferManager::CDBufferManager(CDSoundEngine* theSoundEngine) : soundEngine(theSoundEngine) {}

int CDBufferManager::bufferForFileCreate(const std::string& filePath, bool create) {
    // The key is the path as the caller spelled it, before it is resolved, so two spellings of one
    // file take up two slots.
    auto found = loadedBuffers.find(filePath);
    if (found != loadedBuffers.end()) return found->second;
    if (!create) return -1;
    int soundId;
    // Freed ids are used again before new ones are given out, which keeps the engine's table
    // small. If a released file had id 3, the next new file gets 3.
    if (!freedBuffers.empty()) {
        soundId = freedBuffers.back();
        freedBuffers.pop_back();
    } else {
        soundId = nextBufferId++;
    }
    if (soundEngine->loadBufferFilePath(soundId, filePath)) {
        loadedBuffers[filePath] = soundId;
        return soundId;
    }
    // The id goes back to the free list, so a file that cannot be loaded does not use up a slot on
    // each attempt.
    freedBuffers.push_back(soundId);
    return -1;
}

void CDBufferManager::releaseAllBuffers() {
    for (const auto& entry : loadedBuffers) {
        // The result is not needed: a slot that could not be emptied is marked as failed, and the
        // next load into it tries again.
        soundEngine->unloadBuffer(entry.second);
        freedBuffers.push_back(entry.second);
    }
    loadedBuffers.clear();
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath) {
    // Asked without creating, so releasing a file that was never loaded does not load it. Uses are
    // not counted, so one release unloads the sound for everyone who shares it.
    const int soundId = bufferForFileCreate(filePath, false);
    if (soundId == -1) return;
    soundEngine->unloadBuffer(soundId);
    loadedBuffers.erase(filePath);
    freedBuffers.push_back(soundId);
}

// ------------------------------------------------------ asynchronous load

CDAsynchBufferLoader::CDAsynchBufferLoader(const std::vector<CDBufferLoadRequest*>& loadRequests,
                                           CDSoundEngine* theSoundEngine)
    : _loadRequests(loadRequests), _soundEngine(theSoundEngine) {
    // The operation may run after the caller has let go of its requests and the engine, so both
    // are held until the destructor.
    for (CDBufferLoadRequest* r : _loadRequests) r->retain();
    _soundEngine->retain();
}

CDAsynchBufferLoader::~CDAsynchBufferLoader() {
    for (CDBufferLoadRequest* r : _loadRequests) r->release();
    _soundEngine->release();
}

void CDAsynchBufferLoader::main() {
    NSOperation::main();
    _soundEngine->setAsynchLoadProgress(0.0f);
    if (!_loadRequests.empty()) {
        const float increment = 1.0f / float(_loadRequests.size());
        // Requests are loaded one after another, and a failed one still moves the progress on.
        // With four requests each step is 0.25.
        for (CDBufferLoadRequest* r : _loadRequests) {
            _soundEngine->loadBufferFilePath(r->soundId(), r->filePath());
            _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + increment);
        }
    }
    // Set outright because the steps may not add up exactly: ten float steps of 0.1 miss 1.0
    // slightly. It also completes an empty list.
    _soundEngine->setAsynchLoadProgress(1.0f);
    // Posted from the thread that runs this operation, even if some of the files could not be
    // loaded.
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(kCDN_AsynchLoadComplete, nullptr);
}

// ------------------------------------------------------------- faders

CDFloatInterpolator::CDFloatInterpolator(int type, float startVal, float endVal)
    : start(startVal), end(endVal), interpolationType(type) {}

float CDFloatInterpolator::interpolate(float t) {
    // Lands exactly on the end value, which the exponential curves would otherwise just miss.
    if (t >= 1.0f) return end;
    float delta;
    switch (interpolationType) {
    case kIT_Linear: delta = t; break;
    // Starts and ends gently: at t = 0.25 the share is 0.0625 * 2.5 = 0.15625.
    case kIT_SCurve: delta = float(double(t) * double(t) * (3.0 - 2.0 * double(t))); break;
    case kIT_Exponential:
        // A rise starts slowly and a fall starts fast. Halfway, a rise from 0 to 1 stands at
        // 0.03125 - 0.001 = 0.03025 and a fall from 1 to 0 at 0.03125. At t = 0 the formula would
        // give about -0.00002, hence the special case.
        if (end > start)
            delta = t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
        else
            delta = 1.0f - std::pow(2.0f, -10.0f * t);
        break;
    default: return 0.0f;
    }
    return start + (end - start) * delta;
}

// Holds a reference to the target, so it outlives a running fade; the destructor releases it
// together with the interpolator.
CDPropertyModifier::CDPropertyModifier(NSObject* target, int interpolationType, float startVal, float endVal)
    : _interpolator(new CDFloatInterpolator(interpolationType, startVal, endVal)),
      _startValue(startVal),
      _endValue(endVal),
      _target(sdkRetain(target)) {}

CDPropertyModifier::~CDPropertyModifier() {
    sdkRelease(_target);
    _interpolator->release();
}

void CDPropertyModifier::setStartValue(float v) {
    // Each limit is stored twice. The interpolator's copy shapes the curve and _endValue is what
    // modify writes at the end, so the setters must change both.
    _startValue = v;
    _interpolator->start = v;
}

void CDPropertyModifier::setEndValue(float v) {
    _endValue = v;
    _interpolator->end = v;
}

void CDPropertyModifier::modify(float t) {
    // Expects the elapsed share of the fade from 0 to 1. The target is stopped after the end value
    // has been written, and again on each further call with 1 or more.
    if (t < 1.0f) {
        _setTargetProperty(_interpolator->interpolate(t));
    } else {
        _setTargetProperty(_endValue);
        if (_stopTargetWhenComplete) _stopTarget();
    }
}

// ------------------------------------------------------------- paths

std::string CDUtilities::fullPathFromRelativePath(const std::string& relPath) {
    // An absolute path is used as it is; anything else is looked up among the bundle's resources.
    if (!relPath.empty() && relPath[0] == '/') return relPath;
    const size_t slash = relPath.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : relPath.substr(0, slash);
    const std::string name = slash == std::string::npos ? relPath : relPath.substr(slash + 1);
    const std::string found =
        NSBundle::mainBundle()->pathForResourceOfType(directory.empty() ? name : directory + "/" + name, "");
    // If the bundle does not have the file, the path comes back unchanged and is then opened
    // relative to the working directory.
    return found.empty() ? relPath : found;
}
