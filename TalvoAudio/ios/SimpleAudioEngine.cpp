#include "SimpleAudioEngine.h"

#include "Foundation/PackageProblems.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "support/InputCheck.h"
#include "ios/SimpleAudioEngine_objc.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace TalvoAudio {
namespace {

SimpleAudioEngine* s_pEngine = nullptr;

uint32_t getHashCodeByString(const char* key) {
    uint32_t hash = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p; ++p) {
        unsigned char c = *p;
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        hash = hash * 16777619u;
        hash ^= c;
    }
    return hash;
}

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The full path of a sound, or "" when the name is missing or resolves
// outside the package, bundle and writable roots. A sound that a script
// plays or loads (played) and that is not there, or not the package's to
// read, keeps the package that plays from sounding as its author meant,
// as a picture it names and does not have keeps it from showing: the
// host's summary names the file.
std::string resolve(const char* name, bool played) {
    if (name == nullptr) {
        talvo2d::CCLog("SimpleAudioEngine: no file name given; refused");
        return "";
    }
    talvo2d::CCFileUtils* files = talvo2d::CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(name);
    // The path handed on is the one the roots check resolved, so the file
    // checked is the file read.
    const bool absolute = !path.empty() && path[0] == '/';
    const std::string readable = absolute ? files->readablePath(path) : "";
    if (readable.empty()) {
        talvo2d::CCLog("SimpleAudioEngine: no sound file %s inside the package, bundle or writable roots; refused",
                       name);
        if (played && absolute && isFile(path))
            sdk::package::reportPlayingProblem("its sound " + path + " is not the package's to read: refused");
        else if (played)
            sdk::package::reportPlayingProblem("its sound " + std::string(absolute ? path : name) +
                                               " is missing (a script plays it)");
        return "";
    }
    // Handed on all the same, as before: what the audio layer does with a
    // file that is not there (a muted sound, music that will not play) is
    // what the script sees.
    if (played && !isFile(readable)) {
        talvo2d::CCLog("SimpleAudioEngine: no sound file %s", readable.c_str());
        sdk::package::reportPlayingProblem("its sound " + readable + " is missing (a script plays it)");
    }
    return readable;
}

float clampVolume(float volume) {
    if (!(volume < 1.0f)) return 1.0f;  // also not-a-number
    if (volume < 0.0f) return 0.0f;
    return volume;
}

// A volume past 0 to 1 (a percent, 80 for 0.8) plays as the nearest one
// that is: said at the script's line, with what was taken.
float authorVolume(const char* setter, float volume) {
    const float taken = clampVolume(volume);
    if (taken != volume)
        talvo2d::warnAuthorFormat("%s(%g): a volume runs from 0 (silent) to 1 (full); %g is taken", setter,
                                  double(volume), double(taken));
    return taken;
}

::SimpleAudioEngine* platform() { return ::SimpleAudioEngine::sharedEngine(); }

}  // namespace

SimpleAudioEngine::SimpleAudioEngine() = default;
SimpleAudioEngine::~SimpleAudioEngine() = default;

long SimpleAudioEngine::getClassTypeInfo() {
    return long(getHashCodeByString("N10TalvoAudio17SimpleAudioEngineE"));
}

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    // One object for the life of the process: a script may still hold the
    // shared facade's value after end(), and calls through it must not
    // reach freed memory. The facade holds no state, so keeping the object
    // changes nothing else.
    static SimpleAudioEngine s_shared;
    if (!s_pEngine) s_pEngine = &s_shared;
    return s_pEngine;
}

bool SimpleAudioEngine::hasSharedEngine() { return ::SimpleAudioEngine::hasSharedEngine(); }

void SimpleAudioEngine::end() {
    s_pEngine = nullptr;
    ::SimpleAudioEngine::end();
}

void SimpleAudioEngine::preloadBackgroundMusic(const char* pszFilePath) {
    const std::string path = resolve(pszFilePath, true);
    if (!path.empty()) platform()->preloadBackgroundMusic(path);
}

void SimpleAudioEngine::playBackgroundMusic(const char* pszFilePath, bool bLoop) {
    const std::string path = resolve(pszFilePath, true);
    if (!path.empty()) platform()->playBackgroundMusicLoop(path, bLoop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool) { platform()->stopBackgroundMusic(); }
void SimpleAudioEngine::pauseBackgroundMusic() { platform()->pauseBackgroundMusic(); }
void SimpleAudioEngine::resumeBackgroundMusic() { platform()->resumeBackgroundMusic(); }
void SimpleAudioEngine::rewindBackgroundMusic() { platform()->rewindBackgroundMusic(); }
bool SimpleAudioEngine::willPlayBackgroundMusic() { return platform()->willPlayBackgroundMusic(); }
bool SimpleAudioEngine::isBackgroundMusicPlaying() { return platform()->isBackgroundMusicPlaying(); }
float SimpleAudioEngine::getBackgroundMusicVolume() { return platform()->backgroundMusicVolume(); }
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    platform()->setBackgroundMusicVolume(authorVolume("setBackgroundMusicVolume", volume));
}
float SimpleAudioEngine::getEffectsVolume() { return platform()->effectsVolume(); }
void SimpleAudioEngine::setEffectsVolume(float volume) {
    platform()->setEffectsVolume(authorVolume("setEffectsVolume", volume));
}

unsigned int SimpleAudioEngine::playEffect(const char* pszFilePath, bool bLoop) {
    const std::string path = resolve(pszFilePath, true);
    if (path.empty()) {
        platform();  // the first audio call of any kind builds the audio layer
        return kCDSoundIdMuted;
    }
    return platform()->playEffectLoop(path, bLoop);
}

void SimpleAudioEngine::pauseEffect(unsigned int nSoundId) { platform()->pauseEffect(nSoundId); }
void SimpleAudioEngine::pauseAllEffects() { platform()->pauseAllEffects(); }
void SimpleAudioEngine::resumeEffect(unsigned int nSoundId) { platform()->resumeEffect(nSoundId); }
void SimpleAudioEngine::resumeAllEffects() { platform()->resumeAllEffects(); }
void SimpleAudioEngine::stopEffect(unsigned int nSoundId) { platform()->stopEffect(nSoundId); }
void SimpleAudioEngine::stopAllEffects() { platform()->stopAllEffects(); }

void SimpleAudioEngine::preloadEffect(const char* pszFilePath) {
    const std::string path = resolve(pszFilePath, true);
    if (!path.empty()) platform()->preloadEffect(path);
}

void SimpleAudioEngine::unloadAllEffects() { platform()->unloadAllEffects(); }

void SimpleAudioEngine::unloadEffect(const char* pszFilePath) {
    const std::string path = resolve(pszFilePath, false);
    if (!path.empty()) platform()->unloadEffect(path);
}

}  // namespace TalvoAudio
