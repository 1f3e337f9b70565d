/*
 * Plays sounds by integer id: the id stands for a buffer, a source group supplies the OpenAL
 * source to play it on, and the source name that comes back is what the pause, resume and stop
 * calls take. CDBufferManager translates file paths into such ids, while CDAsynchBufferLoader
 * works through load requests as a queued operation and shares the engine's buffer lock.
 * CDSoundSource wraps one source for lasting control, and the property modifiers move its gain,
 * pan or pitch, or the engine's master gain, through virtual hooks.
 */
#ifndef TALVOAUDIO_IOS_CDSOUNDENGINE_H
#define TALVOAUDIO_IOS_CDSOUNDENGINE_H

// The OpenAL sound engine: buffers, sources handed out round-robin
// through source groups, sound source objects that keep one source, the
// buffer manager that maps files to buffers, the asynchronous loader and
// the faders.

#include "Foundation/NSObject.h"
#include "Foundation/NSOperationQueue.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Has the same type as a real source name, so a caller compares against it before treating a play
// result as a source. The facade's playEffect also returns it when the file name cannot be
// resolved.
#define kCDSoundIdMuted 0xFEEDBABu
#define kCDSoundIdNoSource 0xFEEDFACu
#define CD_SOURCE_LIMIT 32
#define CD_BUFFERS_START 64
#define CD_BUFFERS_INCREMENT 16

extern const char* const kCDN_BadAlContext;
extern const char* const kCDN_AsynchLoadComplete;

// The members that store a state are plain ints. Empty has to stay 0 so that a default-built
// _bufferInfo agrees with a zeroed one.
enum bufferState { CD_BS_EMPTY = 0, CD_BS_LOADED = 1, CD_BS_FAILED = 2 };
enum { BufferEmpty = CD_BS_EMPTY, BufferLoaded = CD_BS_LOADED, BufferFailed = CD_BS_FAILED };

// A default entry has a frequency of 0, so anything that divides by it, such as a duration, has to
// look at the state first.
struct _bufferInfo {
    ALuint bufferId = 0;  // the OpenAL buffer name
    int bufferState = CD_BS_EMPTY;
    int format = 0;
    ALsizei sizeInBytes = 0;
    ALsizei frequencyInHertz = 0;
};

struct _sourceInfo {
    ALuint sourceId = 0;
    // Has to follow what OpenAL really has attached, because OpenAL refuses to delete or refill a
    // buffer that a source still holds. 0 is OpenAL's null buffer, meaning nothing is attached.
    ALuint attachedBufferId = 0;
};

// A default group is disabled and owns no sources, so it can play nothing until a definition fills
// it and enables it.
struct _sourceGroup {
    int startIndex = 0;
    int currentIndex = 0;
    int totalSources = 0;
    bool enabled = false;
    bool nonInterruptible = false;
    std::vector<int> sourceStatuses;
};

// Objects that can be muted and disabled as one.
class CDAudioInterruptProtocol {
public:
    virtual ~CDAudioInterruptProtocol() = default;
    // A query despite its verb form: it reports the state, and setMute() is what changes it.
    virtual bool mute() = 0;
    virtual void setMute(bool muteValue) = 0;
    virtual bool enabled() = 0;
    virtual void setEnabled(bool enabledValue) = 0;
};

class CDAudioTransportProtocol {
public:
    virtual ~CDAudioTransportProtocol() = default;
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

class CDSoundSource;
class CDBufferLoadRequest;

// The interrupt interface is a second base, so its pointer may differ in address from the NSObject
// pointer to the same engine; convert with a proper cast, never through void*.
class CDSoundEngine : public NSObject, public CDAudioInterruptProtocol {
public:
    CDSoundEngine();  // init
    ~CDSoundEngine() override;
    const char* className() const override { return "CDSoundEngine"; }

    static void setMixerSampleRate(float sampleRate);

    ALuint playSoundSourceGroupIdPitchPanGainLoop(int soundId, int sourceGroupId, float pitch, float pan, float gain,
                                                  bool loop);
    void stopSound(ALuint sourceId);
    void pauseSound(ALuint sourceId);
    void resumeSound(ALuint sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    void stopSourceGroup(int sourceGroupId);

    bool loadBufferFilePath(int soundId, const std::string& filePath);
    bool loadBufferFromDataSoundDataFormatSizeFreq(int soundId, const void* soundData, ALenum format, ALsizei size,
                                                   ALsizei freq);
    void loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest*>& loadRequests);
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId);
    float bufferDurationInSeconds(int soundId);
    ALsizei bufferSizeInBytes(int soundId);
    ALsizei bufferFrequencyInHertz(int soundId);

    // Counts must be non-negative and add up to at most sourceTotal();
    // other definitions are refused (false) and the groups stay.
    bool defineSourceGroups(const std::vector<int>& sourceGroupDefinitions);
    // The array form carries no length of its own, so the pointer must reach at least total ints.
    bool defineSourceGroupsTotal(const int* sourceGroupDefinitions, int total);
    void setSourceGroupNonInterruptibleIsNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    void setSourceGroupEnabledEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId);
    CDSoundSource* soundSourceForSoundSourceGroupId(int soundId, int sourceGroupId);

    float masterGain();
    void setMasterGain(float newGainValue);
    bool mute() override;
    void setMute(bool newMuteValue) override;
    bool enabled() override;
    void setEnabled(bool enabledValue) override;

    ALCcontext* openALContext() { return context; }
    ALenum lastErrorCode() { return lastErrorCode_; }
    bool functioning() { return functioning_; }
    bool getGainWorks() { return getGainWorks_; }
    int sourceTotal() { return sourceTotal_; }
    uint64_t sourceGroupTotal() { return _sourceGroupTotal; }
    float asynchLoadProgress() { return asynchLoadProgress_; }
    void setAsynchLoadProgress(float p) { asynchLoadProgress_ = p; }
    int bufferTotalCount() { return bufferTotal; }
    // The OpenAL source name of a source index (tests, sound sources).
    ALuint sourceNameAt(int index) { return index >= 0 && index < sourceTotal_ ? _sources[index].sourceId : 0; }
    void _dumpSourceGroupsInfo() {}

    // Used by CDSoundSource.
    bool _soundSourceAttachToBufferSoundId(CDSoundSource* soundSource, int soundId);
    // Public only because CDSoundSource has no friend access in this direction: the engine is a
    // friend of the source, not the reverse.
    void _soundSourcePreRelease(CDSoundSource* soundSource);
    // The lock every change of a buffer's contents takes.
    NSRecursiveLock& bufferLoadLock() { return _mutexBufferLoad; }

private:
    bool _initOpenAL();
    void _generateBuffers(int startIndex, int endIndex);
    void _generateSources();
    void _testGetGain();
    bool _resizeBuffers(int increment);
    bool _setUpSourceGroups(const int* definitions, int total);
    bool _redefineSourceGroups(const int* definitions, int total);
    void _freeSourceGroups();
    int _getSourceIndexForSourceGroup(int sourceGroupId);
    void _lockSource(int sourceIndex, bool lock);

    // Growing the vector can move its entries, so hold on to a sound id across a load, not a
    // reference or pointer to an entry.
    std::vector<_bufferInfo> _buffers;
    std::vector<_sourceInfo> _sources;
    std::vector<_sourceGroup> _sourceGroups;
    ALCcontext* context = nullptr;
    ALCdevice* device = nullptr;
    // Unsigned, while group ids are int. In a direct comparison an id of -1 converts to 2^64 - 1,
    // so a single "id >= total" test catches negative ids as well as those past the end.
    uint64_t _sourceGroupTotal = 0;
    float _preMuteGain = 1.0f;
    // Recursive, so a thread that already holds it through bufferLoadLock() can enter a method
    // that takes it again without deadlocking. Each lock still needs its own unlock.
    NSRecursiveLock _mutexBufferLoad;
    NSRecursiveLock _selfLock;
    bool mute_ = false;
    // Starts off, whereas CDSoundSource and CDAudioInterruptTargetGroup start enabled.
    bool enabled_ = false;
    ALenum lastErrorCode_ = 0;
    bool functioning_ = false;
    volatile float asynchLoadProgress_ = 0;
    bool getGainWorks_ = false;
    // sourceNameAt() checks its index against this count and not the vector's size, so it must
    // never exceed _sources.size(). With a count of 4, indexes 0 to 3 are looked up, while -1 and
    // 4 give 0.
    int sourceTotal_ = 0;
    int bufferTotal = 0;
};

class CDSoundSource : public NSObject, public CDAudioTransportProtocol, public CDAudioInterruptProtocol {
public:
    CDSoundSource(ALuint theSourceId, int index, CDSoundEngine* engine);  // init:sourceIndex:soundEngine:
    ~CDSoundSource() override;
    const char* className() const override { return "CDSoundSource"; }

    void setPitch(float pitch);
    float pitch();
    void setGain(float gain);
    float gain();
    void setPan(float pan);
    float pan();
    void setLooping(bool looping);
    bool looping();
    bool isPlaying();
    bool play() override;
    bool stop() override;
    bool pause() override;
    bool rewind() override;
    void setSoundId(int soundId);
    int soundId() { return _soundId; }
    float durationInSeconds();
    // Reports the stored flag, not the source's current gain, so a source whose gain was set to 0
    // does not count as muted.
    bool mute() override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;
    ALenum lastError() { return lastError_; }
    ALuint sourceId() { return _sourceId; }
    ALuint sourceIndex() { return _sourceIndex; }

private:
    // Gives the engine direct access to the source's name, index and sound id.
    friend class CDSoundEngine;
    ALenum lastError_ = 0;
    ALuint _sourceId;
    ALuint _sourceIndex;
    CDSoundEngine* _engine;
    int _soundId = 0;
    float _preMuteGain = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};

// Implements the same interface it collects, so one group can be a target of another. Groups must
// not contain each other in a loop.
class CDAudioInterruptTargetGroup : public NSObject, public CDAudioInterruptProtocol {
public:
    CDAudioInterruptTargetGroup();
    void addAudioInterruptTarget(CDAudioInterruptProtocol* interruptibleTarget);
    void removeAudioInterruptTarget(CDAudioInterruptProtocol* interruptibleTarget);
    bool mute() override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;

private:
    bool mute_ = false;
    bool enabled_ = true;
    // The group declares no destructor, so when it goes away it drops these pointers and leaves
    // the targets as they are.
    std::vector<CDAudioInterruptProtocol*> children_;
};

class CDBufferManager : public NSObject {
public:
    explicit CDBufferManager(CDSoundEngine* theSoundEngine);  // initWithEngine:
    const char* className() const override { return "CDBufferManager"; }
    int bufferForFileCreate(const std::string& filePath, bool create);
    void releaseBufferForFile(const std::string& filePath);
    // Unloads every buffer loaded by file (a package's effects, when the
    // package closes).
    void releaseAllBuffers();

private:
    // Keys compare as exact strings: "a/b.wav" and "a/./b.wav" are two entries even if they name
    // one file. Release a file with the same spelling that loaded it.
    std::map<std::string, int> loadedBuffers;
    std::vector<int> freedBuffers;
    CDSoundEngine* soundEngine;
    int nextBufferId = 0;
};

// Copies the path and has no setters, so a request does not change after construction and the
// loader can read it from another thread.
class CDBufferLoadRequest : public NSObject {
public:
    CDBufferLoadRequest(int theSoundId, const std::string& filePath) : filePath_(filePath), soundId_(theSoundId) {}
    const std::string& filePath() const { return filePath_; }
    int soundId() const { return soundId_; }

private:
    std::string filePath_;
    int soundId_;
};

class CDAsynchBufferLoader : public NSOperation {
public:
    CDAsynchBufferLoader(const std::vector<CDBufferLoadRequest*>& loadRequests, CDSoundEngine* theSoundEngine);
    ~CDAsynchBufferLoader() override;
    void main() override;

private:
    // Copying the vector copies pointers, not requests, so each request has to stay alive until
    // main() has finished with it.
    std::vector<CDBufferLoadRequest*> _loadRequests;
    CDSoundEngine* _soundEngine;
};

enum tCDInterpolationType { kIT_Linear = 0, kIT_SCurve = 1, kIT_Exponential = 2 };
// Same values as the enum above. Interpolation types travel as plain int, so either set of names
// can be passed.
enum { InterpolationLinear = 0, InterpolationSCurve = 1, InterpolationExponential = 2 };

class CDFloatInterpolator : public NSObject {
public:
    CDFloatInterpolator(int type, float startVal, float endVal);
    float interpolate(float t);
    float start = 0, end = 0;
    int interpolationType = 0;
};

// Subclasses decide which property moves by overriding the three hooks; the base class knows its
// target only as an NSObject.
class CDPropertyModifier : public NSObject {
public:
    CDPropertyModifier(NSObject* target, int interpolationType, float startVal, float endVal);
    ~CDPropertyModifier() override;
    void modify(float t);
    float startValue() { return _startValue; }
    void setStartValue(float v);
    float endValue() { return _endValue; }
    void setEndValue(float v);
    int interpolationType() { return _interpolator->interpolationType; }
    void setInterpolationType(int type) { _interpolator->interpolationType = type; }
    bool stopTargetWhenComplete() { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool v) { _stopTargetWhenComplete = v; }

protected:
    // Unlike the argument of modify(), t here is the property value itself: the subclasses hand it
    // straight to setGain, setPan, setPitch or setMasterGain.
    virtual void _setTargetProperty(float t) {}
    // Called from this class's constructor, it would give 0 even for a fader, since the derived
    // override is not active yet.
    virtual float _getTargetProperty() { return 0; }
    virtual void _stopTarget() {}
    NSObject* target() { return _target; }

private:
    CDFloatInterpolator* _interpolator;
    // The interpolator has its own start and end, so a change to either value must reach both
    // places or the getters and the actual fade disagree.
    float _startValue, _endValue;
    NSObject* _target;
    bool _stopTargetWhenComplete = false;
};

// The inherited constructor accepts any NSObject and the casts are unchecked, so the target must
// really be a CDSoundSource. The panner and pitch bender share this rule.
class CDSoundSourceFader : public CDPropertyModifier {
public:
    using CDPropertyModifier::CDPropertyModifier;

protected:
    void _setTargetProperty(float t) override { static_cast<CDSoundSource*>(target())->setGain(t); }
    float _getTargetProperty() override { return static_cast<CDSoundSource*>(target())->gain(); }
    void _stopTarget() override { static_cast<CDSoundSource*>(target())->stop(); }
};

class CDSoundSourcePanner : public CDPropertyModifier {
public:
    using CDPropertyModifier::CDPropertyModifier;

protected:
    void _setTargetProperty(float t) override { static_cast<CDSoundSource*>(target())->setPan(t); }
    float _getTargetProperty() override { return static_cast<CDSoundSource*>(target())->pan(); }
    void _stopTarget() override { static_cast<CDSoundSource*>(target())->stop(); }
};

class CDSoundSourcePitchBender : public CDPropertyModifier {
public:
    using CDPropertyModifier::CDPropertyModifier;

protected:
    void _setTargetProperty(float t) override { static_cast<CDSoundSource*>(target())->setPitch(t); }
    float _getTargetProperty() override { return static_cast<CDSoundSource*>(target())->pitch(); }
    void _stopTarget() override { static_cast<CDSoundSource*>(target())->stop(); }
};

// The target must be a CDSoundEngine, not a source. Its stop hook ends all sounds, so a stop on
// completion reaches far beyond one effect.
class CDSoundEngineFader : public CDPropertyModifier {
public:
    using CDPropertyModifier::CDPropertyModifier;

protected:
    void _setTargetProperty(float t) override { static_cast<CDSoundEngine*>(target())->setMasterGain(t); }
    float _getTargetProperty() override { return static_cast<CDSoundEngine*>(target())->masterGain(); }
    void _stopTarget() override { static_cast<CDSoundEngine*>(target())->stopAllSounds(); }
};

class CDUtilities {
public:
    static std::string fullPathFromRelativePath(const std::string& relPath);
};

#endif
