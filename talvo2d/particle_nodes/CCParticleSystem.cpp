/*
 * Emits, moves and retires particles for a scene node whose settings come from a property list, a
 * dictionary or the setters. Initialising allocates the records and schedules update, which emits
 * through addParticle and initParticle, advances the live records while the node is visible, and
 * passes their positions to updateQuadWithParticle, an empty hook here. Live records stay packed
 * at the front of the particles array, so m_uParticleCount is both their number and the index of
 * the next free slot. A system tied to a batch node also keeps a quad index in its records, and
 * its particle count is then fixed.
 */
#include "particle_nodes/CCParticleSystem.h"

#include "CCDirector.h"
#include "CCScheduler.h"
#include "ccMacros.h"
#include "cocoa/CCString.h"
#include "particle_nodes/CCParticleBatchNode.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "platform/PlatformServices.h"
#include "script_support/CCScriptEngineManager.h"
#include "support/InputCheck.h"
#include "support/PackageMemory.h"
#include "support/base64.h"
#include "support/zip_support/ZipUtils.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <unistd.h>

NS_CC_BEGIN

namespace {

// One variance draw in [-1, 1] from the process-wide generator.
inline float randomMinus1To1() { return 2.0f * (float(std::rand()) / 2147483648.0f) - 1.0f; }

// Settings hold angles in degrees while the maths functions take radians: 90 degrees becomes about
// 1.5708.
const float kDegreesToRadians = 0.017453292f;
const float kRadiansToDegrees = 57.29578f;

// Keeps a colour part within 0 to 1 after a variance is added: 0.9 plus a draw of 0.3 gives 1, not
// 1.2.
inline float clampUnit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

bool sameBlend(ccBlendFunc a, ccBlendFunc b) { return a.src == b.src && a.dst == b.dst; }

// Values of a definition are read as text: strings as they are, numbers
// as their decimal text, booleans as "1" and "0".
// A value that is not a number where one is expected (a lifespan written
// "two seconds"), and a colour's part past 0 to 1 (written 0 to 255), are
// said with the file, the key and what was taken.
struct DefinitionReader {
    // Borrowed, like the file name below, which is a reference to the system's definitionPath: a
    // reader must not outlive the call that makes it.
    CCDictionary* dict;
    const std::string& file;
    // The result is used without a null test, so valueForKey must give a string object for an
    // absent key too. The pointer belongs to that object and is not freed here.
    const char* text(const char* key) { return dict->valueForKey(key)->getCString(); }
    // Reads leading digits and stops quietly at anything else: "770" gives 770, and empty text
    // gives 0.
    int integer(const char* key) { return std::atoi(text(key)); }
    // Empty text gives 0 without a notice, so an absent key is an ordinary default. Otherwise "1.5
    // " gives 1.5 quietly, "2s" gives 2 with a notice, and "two seconds" gives 0 with a notice.
    float real(const char* key) {
        const char* t = text(key);
        char* end = nullptr;
        const double d = std::strtod(t, &end);
        // Trailing blanks are stepped over so that only real leftovers count as a malformed
        // number.
        const char* rest = end;
        while (*rest == ' ' || *rest == '\t' || *rest == '\n' || *rest == '\r') ++rest;
        const float taken = end == t ? 0.0f : float(d);
        if (*t && (end == t || *rest)) said(key, t, "where a number is expected", taken);
        return taken;
    }
    // A colour's part, 0 to 1: one past it is taken as the nearest that is.
    float colourPart(const char* key) {
        const float v = real(key);
        const float taken = clampUnit(v);
        if (taken != v) said(key, text(key), "where a colour's part runs from 0 to 1", taken);
        return taken;
    }
    // Kept out of line and marked cold, since it runs only for a malformed value and the readers
    // above are called for dozens of keys. An empty file name means the values came from a
    // dictionary handed in directly.
    [[gnu::cold, gnu::noinline]] void said(const char* key, const char* value, const char* why, float taken) {
        warnAuthorFormat("the particle file %s gives %s the value \"%s\", %s: it is read as %g",
                         file.empty() ? "(a dictionary)" : file.c_str(), key, textExcerpt(value).c_str(), why,
                         double(taken));
    }
    // Empty text, "0" and "false" are false and other text is true. The comparison is exact, so
    // letter case matters.
    bool boolean(const char* key) {
        const char* t = text(key);
        return *t && std::strcmp(t, "0") != 0 && std::strcmp(t, "false") != 0;
    }
};

}  // namespace

CCParticleSystem::CCParticleSystem()
    : m_bIsBlendAdditive(false)
    , elapsed(0)
    , particles(nullptr)
    , emitAccumulator(0)
    , m_uParticleIdx(0)
    , m_pBatchNode(nullptr)
    , atlasIndex(0)
    , transformChanged(false)
    , m_uAllocatedParticles(0)
    , active(true)
    , m_uParticleCount(0)
    , duration(0)
    , life(0)
    , lifeVar(0)
    , angle(0)
    , angleVar(0)
    , startSize(0)
    , startSizeVar(0)
    , endSize(0)
    , endSizeVar(0)
    , startSpin(0)
    , startSpinVar(0)
    , endSpin(0)
    , endSpinVar(0)
    , emissionRate(0)
    , totalParticles(0)
    , m_pTexture(nullptr)
    , opacityModifyRGB(false)
    , positionType(kCCPositionTypeFree)
    , autoRemoveOnFinish(false)
    , m_nEmitterMode(kCCParticleModeGravity)
{
    // Both mode blocks start at zero because a getter called in the wrong mode still returns its
    // field after the refusal, and because initWithTotalParticles does not set them.
    std::memset(static_cast<void*>(&modeA), 0, sizeof modeA);
    std::memset(static_cast<void*>(&modeB), 0, sizeof modeB);
    startColor = startColorVar = endColor = endColorVar = ccc4f(0, 0, 0, 0);
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
}

CCParticleSystem::~CCParticleSystem()
{
    // The records come from PackageMemory and must go back through it. The batch node is not
    // released here, since setBatchNode takes no reference to it.
    PackageMemory::freeBlock(particles);
    particles = nullptr;
    CC_SAFE_RELEASE(m_pTexture);
}

CCParticleSystem* CCParticleSystem::create(const char* plistFile)
{
    return createInitialised<CCParticleSystem>([&](CCParticleSystem* s) { return s->initWithFile(plistFile); });
}

CCParticleSystem* CCParticleSystem::createWithTotalParticles(unsigned int numberOfParticles)
{
    return createInitialised<CCParticleSystem>([&](CCParticleSystem* s) { return s->initWithTotalParticles(numberOfParticles); });
}

// An init can fail after initWithTotalParticles has already scheduled the update, for example when
// the texture cannot be loaded. The schedule is undone first, or the scheduler would still list
// the failed system after its creator has let go of it.
void CCParticleSystem::releaseFailed()
{
    unscheduleUpdate();
    release();
}

bool CCParticleSystem::init() { return initWithTotalParticles(150); }

// Reports and returns false for 0 as well as for a count over the limit. Both
// initWithTotalParticles and setTotalParticles ask here before they change anything, so a refused
// count leaves the system as it was.
bool CCParticleSystem::checkTotalParticles(unsigned int n, const char* where)
{
    if (n == 0 || n > kCCParticleMaxTotal) {
        refuseInputFormat("%s: total particles %u refused (1 to %u)", where, n, kCCParticleMaxTotal);
        return false;
    }
    return true;
}

// ------------------------------------------------------------ definitions

namespace {

// What a particle file that is there but no property list was written
// as, said beside the refusal: " (it is written as JSON)", or "".
std::string writtenAs(const std::string& path)
{
    // Judges by the first character that is not white space within the first 64 bytes: a file
    // starting with a line break and then "{" is called JSON. A file that cannot be opened or read
    // gives "", so the refusal is still made, only without the hint.
    const platform::ReadableFile file = platform::openReadable(path);
    if (file.fd < 0) return "";
    char head[64];
    const ssize_t got = ::read(file.fd, head, sizeof head);
    ::close(file.fd);
    for (ssize_t i = 0; i < got; ++i) {
        // The cast matters: isspace is undefined for a negative char, which bytes above 127 become
        // where char is signed.
        if (std::isspace(static_cast<unsigned char>(head[i]))) continue;
        if (head[i] == '{' || head[i] == '[') return " (it is written as JSON)";
        break;
    }
    return "";
}

}  // namespace

bool CCParticleSystem::initWithFile(const char* plistFile)
{
    if (!plistFile || !*plistFile) {
        refuseInput("Particles: file not found");
        return false;
    }
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    // A file outside the roots, missing, or not a property list is refused
    // before anything reads it, each for its own cause: the file search
    // says a missing one (with the line that asked), and the refusal the
    // other two, which are there.
    const char* const kOutside = "the particle file %s is outside the package's folders (a package reads only its own "
                                 "files, the shared script folder and its data folder): it is not read";
    // An absolute path is tested before the file search sees it. A relative name can be judged
    // only once it is resolved, which is why the same test is made again on the full path below.
    if (files->isAbsolutePath(plistFile) && !files->isPathInsideRoots(plistFile)) {
        refuseInputFormat(kOutside, plistFile);
        return false;
    }
    // Kept in a member because the reader made in initWithDictionary names this file in its
    // notices.
    definitionPath = files->fullPathForFilename(plistFile);
    if (definitionPath.empty() || !files->isFileExist(definitionPath)) {
        refuseInput("Particles: file not found");
        return false;
    }
    if (!files->isPathInsideRoots(definitionPath)) {
        refuseInputFormat(kOutside, definitionPath.c_str());
        return false;
    }
    // This variant returns a dictionary that the caller owns rather than an autoreleased one,
    // hence the guard below that releases it.
    CCDictionary* dict = CCDictionary::createWithContentsOfFileThreadSafe(definitionPath.c_str());
    if (!dict) {
        refuseInputFormat("the particle file %s is not a property list%s: a particle file is the XML property list "
                          "of a particle system's keys (maxParticles, particleLifespan, ...)",
                          definitionPath.c_str(), writtenAs(definitionPath).c_str());
        return false;
    }
    // Released however the reading ends, a refusal raised as a script
    // error included.
    struct Release {
        CCDictionary* dict;
        ~Release() { dict->release(); }
    } hold{dict};
    std::string dirname;
    // The folder is cut from the name as it was given, not from the resolved path:
    // "effects/fire.plist" yields "effects/". Without a slash it stays empty.
    const char* slash = std::strrchr(plistFile, '/');
    if (slash) dirname.assign(plistFile, size_t(slash - plistFile) + 1);
    return initWithDictionary(dict, dirname.c_str());
}

bool CCParticleSystem::initWithDictionary(CCDictionary* dictionary)
{
    return initWithDictionary(dictionary, "");
}

// Reads the count first, then the common settings, the settings of one emitter mode, and last the
// texture. A false return can leave settings already changed, so a system that failed here is not
// fit for use.
bool CCParticleSystem::initWithDictionary(CCDictionary* dictionary, const char* dirname)
{
    if (!dictionary) {
        refuseInput("CCParticleSystem: no dictionary");
        return false;
    }
    DefinitionReader in{dictionary, definitionPath};

    // The count comes from outside: it must be a number that fits the
    // 16-bit indices, not whatever atoi makes of it.
    const char* countText = in.text("maxParticles");
    char* end = nullptr;
    // The whole text must be a number: "150" passes and "12abc" does not. The range test is
    // written as a negated condition so that NaN, which fails every comparison, is refused too. A
    // fraction is cut off by the cast, so "150.7" gives 150, and anything below the limit plus one
    // still ends within the limit.
    double count = std::strtod(countText, &end);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n')) ++end;
    if (!*countText || end == countText || (end && *end) || !(count >= 1.0 && count < kCCParticleMaxTotal + 1.0)) {
        refuseInputFormat("CCParticleSystem: maxParticles '%.32s' refused (1 to %u)", countText, kCCParticleMaxTotal);
        return false;
    }
    // This must precede the other keys: it resets the blend function, position type and emitter
    // mode to defaults, which would otherwise wipe out what the definition sets. It also sets
    // totalParticles, which the emission rate needs.
    if (!this->initWithTotalParticles(static_cast<unsigned int>(count))) return false;

    angle = in.real("angle");
    angleVar = in.real("angleVariance");
    duration = in.real("duration");
    // The blend factors are stored directly, not through setBlendFunc. Setting a new texture later
    // runs updateBlendFunc, which adapts them to that texture's alpha, so they must be read before
    // the texture is loaded.
    m_tBlendFunc.src = GLenum(in.integer("blendFuncSource"));
    m_tBlendFunc.dst = GLenum(in.integer("blendFuncDestination"));
    startColor = ccc4f(in.colourPart("startColorRed"), in.colourPart("startColorGreen"), in.colourPart("startColorBlue"),
                          in.colourPart("startColorAlpha"));
    startColorVar = ccc4f(in.colourPart("startColorVarianceRed"), in.colourPart("startColorVarianceGreen"),
                             in.colourPart("startColorVarianceBlue"), in.colourPart("startColorVarianceAlpha"));
    endColor = ccc4f(in.colourPart("finishColorRed"), in.colourPart("finishColorGreen"), in.colourPart("finishColorBlue"),
                        in.colourPart("finishColorAlpha"));
    endColorVar = ccc4f(in.colourPart("finishColorVarianceRed"), in.colourPart("finishColorVarianceGreen"),
                           in.colourPart("finishColorVarianceBlue"), in.colourPart("finishColorVarianceAlpha"));
    startSize = in.real("startParticleSize");
    startSizeVar = in.real("startParticleSizeVariance");
    endSize = in.real("finishParticleSize");
    endSizeVar = in.real("finishParticleSizeVariance");
    float x = in.real("sourcePositionx");
    float y = in.real("sourcePositiony");
    // These keys move the node itself. The separate sourcePosition, which initParticle adds as an
    // offset inside the node, is left alone.
    this->setPosition(CCPoint(x, y));
    posVar.x = in.real("sourcePositionVariancex");
    posVar.y = in.real("sourcePositionVariancey");
    startSpin = in.real("rotationStart");
    startSpinVar = in.real("rotationStartVariance");
    endSpin = in.real("rotationEnd");
    endSpinVar = in.real("rotationEndVariance");

    // Only the keys of the chosen mode are read, and the other mode's block keeps what it held.
    m_nEmitterMode = in.integer("emitterType");
    if (m_nEmitterMode == kCCParticleModeGravity) {
        modeA.gravity.x = in.real("gravityx");
        modeA.gravity.y = in.real("gravityy");
        modeA.speed = in.real("speed");
        modeA.speedVar = in.real("speedVariance");
        modeA.radialAccel = in.real("radialAcceleration");
        modeA.radialAccelVar = in.real("radialAccelVariance");
        modeA.tangentialAccel = in.real("tangentialAcceleration");
        modeA.tangentialAccelVar = in.real("tangentialAccelVariance");
        modeA.rotationIsDir = in.boolean("rotationIsDir");
    } else if (m_nEmitterMode == kCCParticleModeRadius) {
        // The orbit runs from the maximum radius to the minimum one, so maxRadius is the start and
        // minRadius the end. No key is read for the end's variance, which is therefore set to 0.
        modeB.startRadius = in.real("maxRadius");
        modeB.startRadiusVar = in.real("maxRadiusVariance");
        modeB.endRadius = in.real("minRadius");
        modeB.endRadiusVar = 0.0f;
        modeB.rotatePerSecond = in.real("rotatePerSecond");
        modeB.rotatePerSecondVar = in.real("rotatePerSecondVariance");
    } else {
        refuseInput("Invalid emitterType in config file");
        return false;
    }

    life = in.real("particleLifespan");
    lifeVar = in.real("particleLifespanVariance");
    // Emits the full count within one average lifespan: 100 particles living 2 seconds give 50 a
    // second, which keeps the system about full. A lifespan of 0 gives an infinite rate, so the
    // interval in update is 0 and the system fills in one step.
    emissionRate = float(totalParticles) / life;

    // A batched system takes no texture of its own here, and updateBlendFunc would refuse the
    // change that comes with a new one.
    if (m_pBatchNode) return true;
    opacityModifyRGB = false;

    // The texture's own folder gives way to the definition's folder, so a
    // definition finds its image beside itself wherever it was made.
    std::string name = in.text("textureFileName");
    // With the definition's folder "effects/", both "fire.png" and "art/fire.png" become
    // "effects/fire.png". With an empty folder "art/fire.png" becomes "fire.png", while a null
    // folder leaves the name as it is.
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        std::string dir = name.substr(0, slash + 1);
        if (dirname && dir != dirname) name = std::string(dirname) + name.substr(slash + 1);
    } else if (dirname && !name.empty()) {
        // An empty name means no texture file: it never becomes the folder.
        name = std::string(dirname) + name;
    }
    // A name that ends in a slash names a folder, not an image.
    bool hasName = !name.empty() && name.back() != '/';

    CCTexture2D* texture = nullptr;
    if (hasName) {
        CCFileUtils* files = CCFileUtils::sharedFileUtils();
        // A missing image file is no error yet, since the definition may carry the image in its
        // own text. The popup is therefore silenced for this lookup and then put back to what it
        // was.
        bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        texture = CCTextureCache::sharedTextureCache()->addImage(name.c_str());
        files->setPopupNotify(notify);
    }
    if (texture) {
        this->setTexture(texture);
    } else {
        // The embedded image is unpacked in stages: base64 text to compressed bytes, those to the
        // bytes of an image file, and those to a CCImage whose format is detected from its
        // content.
        const char* data = in.text("textureImageData");
        size_t dataLength = std::strlen(data);
        if (dataLength) {
            // What is made here is let go however the reading ends: a
            // refusal inside a script call unwinds as a script error.
            struct Drop {
                CCObject* object;
                ~Drop()
                {
                    if (object) object->release();
                }
            };
            unsigned char* decodedBytes = nullptr;
            int decodedLength = base64Decode(reinterpret_cast<unsigned char*>(const_cast<char*>(data)),
                                             static_cast<unsigned int>(dataLength), &decodedBytes);
            // Ownership is taken before the result is tested, so the refusal below cannot leak the
            // buffer even if it unwinds. The buffer is freed with delete[], so base64Decode must
            // allocate it with new[]; the same holds for the inflated one.
            std::unique_ptr<unsigned char[]> decoded(decodedBytes);
            if (decodedLength <= 0 || !decoded) {
                refuseInput("CCParticleSystem: error decoding textureImageData");
                return false;
            }
            // Inflation stops at the engine's inflation limit.
            unsigned char* inflatedBytes = nullptr;
            int inflatedLength =
                ZipUtils::ccInflateMemory(decoded.get(), static_cast<unsigned int>(decodedLength), &inflatedBytes);
            std::unique_ptr<unsigned char[]> inflated(inflatedBytes);
            // Each stage is dropped as soon as the next one exists, so the compressed bytes, the
            // inflated bytes and the finished image are not all held at once.
            decoded.reset();
            if (inflatedLength <= 0 || !inflated) {
                refuseInput("CCParticleSystem: error ungzipping textureImageData");
                return false;
            }
            CCImage* image = new CCImage();
            Drop imageHold{image};
            bool decodedImage = image->initWithImageData(inflated.get(), inflatedLength, CCImage::kFmtUnKnown);
            inflated.reset();
            if (!decodedImage) {
                refuseInput("CCParticleSystem: error init image with Data");
                return false;
            }
            if (hasName) {
                // Going through the cache under the file's name lets other systems that use the
                // same name share the texture.
                texture = CCTextureCache::sharedTextureCache()->addUIImage(image, name.c_str());
                if (texture) this->setTexture(texture);
            } else {
                // Without a name there is no key to share it under.
                CCTexture2D* own = new CCTexture2D();
                // setTexture takes its own reference, so this guard gives up only the one from
                // creation. If the image is not accepted, that was the last one and the texture
                // goes away.
                Drop ownHold{own};
                if (own->initWithImage(image)) this->setTexture(own);
            }
        }
    }
    // A definition that leaves the system without a texture is a failure,
    // not a system that draws nothing.
    if (!m_pTexture) {
        refuseInput("CCParticleSystem: error loading the texture");
        return false;
    }
    return true;
}

// ------------------------------------------------------------- simulation

bool CCParticleSystem::initWithTotalParticles(unsigned int numberOfParticles)
{
    // The checks come before the old records are freed, so a refused count leaves a running system
    // intact.
    if (!checkTotalParticles(numberOfParticles, "CCParticleSystem")) return false;
    // The batch reserved exactly the current count of quads for this system.
    if (m_pBatchNode && numberOfParticles != totalParticles) {
        refuseInput("CCParticleSystem: the particle count of a batched system cannot change");
        return false;
    }
    // The records are the package's memory (a system may hold millions).
    PackageMemory::freeBlock(particles);
    // The block is zeroed, so a record that was never emitted has no life left and quad index 0.
    particles = static_cast<sCCParticle*>(PackageMemory::callocBlock(numberOfParticles, sizeof(sCCParticle)));
    if (!particles) {
        CCLog("Particle system: not enough memory");
        totalParticles = m_uAllocatedParticles = 0;
        return false;
    }
    totalParticles = numberOfParticles;
    m_uAllocatedParticles = numberOfParticles;
    m_uParticleCount = 0;
    m_uParticleIdx = 0;
    if (m_pBatchNode) {
        // In a batch, record i starts out owning quad i of the system's range. Without a batch the
        // indices are not needed, and setBatchNode writes them when one is set.
        for (unsigned int i = 0; i < totalParticles; ++i) particles[i].quadIndex = i;
    }
    active = true;
    // These defaults are applied on every initialisation, so callers set their own values after
    // this call, as initWithDictionary does.
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    positionType = kCCPositionTypeFree;
    m_nEmitterMode = kCCParticleModeGravity;
    autoRemoveOnFinish = false;
    transformChanged = false;
    // Lower priorities run first, so at 1 the system updates after nodes at the default 0 and sees
    // where they have moved it in the same frame.
    scheduleUpdateWithPriority(1);
    return true;
}

// Fills the first slot past the live records and only then counts it. When the system is full
// nothing is written and the result is false.
bool CCParticleSystem::addParticle()
{
    if (isFull()) return false;
    initParticle(&particles[m_uParticleCount]);
    ++m_uParticleCount;
    return true;
}

void CCParticleSystem::initParticle(sCCParticle* particle)
{
    // Records come back from scripts: only this system's own are written.
    if (!ownsParticle(particle)) {
        refuseInput("CCParticleSystem: the particle record belongs to another system");
        return;
    }
    // A life of 2 with a variance of 0.5 gives 1.5 to 2.5 seconds. A variance larger than the life
    // can draw below zero, which is raised to 0, and such a particle is removed at its first
    // visible update.
    particle->remainingLife = life + lifeVar * randomMinus1To1();
    if (particle->remainingLife < 0) particle->remainingLife = 0;
    particle->initialLife = particle->remainingLife;

    // The position is relative to the emitter. Where the emitter itself stood is recorded
    // separately in emitOrigin.
    particle->position.x = sourcePosition.x + posVar.x * randomMinus1To1();
    particle->position.y = sourcePosition.y + posVar.y * randomMinus1To1();

    ccColor4F start;
    start.r = clampUnit(startColor.r + startColorVar.r * randomMinus1To1());
    start.g = clampUnit(startColor.g + startColorVar.g * randomMinus1To1());
    start.b = clampUnit(startColor.b + startColorVar.b * randomMinus1To1());
    start.a = clampUnit(startColor.a + startColorVar.a * randomMinus1To1());
    ccColor4F end;
    end.r = clampUnit(endColor.r + endColorVar.r * randomMinus1To1());
    end.g = clampUnit(endColor.g + endColorVar.g * randomMinus1To1());
    end.b = clampUnit(endColor.b + endColorVar.b * randomMinus1To1());
    end.a = clampUnit(endColor.a + endColorVar.a * randomMinus1To1());
    // The deltas are changes per second, so that update only has to scale them by dt: red going
    // from 1 to 0.2 over 2 seconds gets -0.4. For a life of 0 the divisions give no finite value,
    // but update retires such a record before it applies any delta.
    const float lifeLeft = particle->remainingLife;
    particle->color = start;
    particle->colorDelta.r = (end.r - start.r) / lifeLeft;
    particle->colorDelta.g = (end.g - start.g) / lifeLeft;
    particle->colorDelta.b = (end.b - start.b) / lifeLeft;
    particle->colorDelta.a = (end.a - start.a) / lifeLeft;

    float sizeAtStart = startSize + startSizeVar * randomMinus1To1();
    if (sizeAtStart < 0) sizeAtStart = 0;
    particle->size = sizeAtStart;
    // The marker value means that the particle keeps its starting size; the end variance is then
    // ignored. It must be stored in endSize exactly, since it is compared for equality.
    if (endSize == kCCParticleStartSizeEqualToEndSize) {
        particle->sizeDelta = 0;
    } else {
        float sizeAtEnd = endSize + endSizeVar * randomMinus1To1();
        if (sizeAtEnd < 0) sizeAtEnd = 0;
        particle->sizeDelta = (sizeAtEnd - sizeAtStart) / lifeLeft;
    }

    float spinAtStart = startSpin + startSpinVar * randomMinus1To1();
    float spinAtEnd = endSpin + endSpinVar * randomMinus1To1();
    particle->rotation = spinAtStart;
    particle->rotationDelta = (spinAtEnd - spinAtStart) / lifeLeft;

    // Free particles remember the emitter's place in the world, and relative ones its place in its
    // parent. Grouped ones move with the emitter, so update never reads an origin for them and
    // none is stored.
    if (positionType == kCCPositionTypeFree) {
        particle->emitOrigin = convertToWorldSpace(CCPointZero);
    } else if (positionType == kCCPositionTypeRelative) {
        particle->emitOrigin = m_obPosition;
    }

    float a = (angle + angleVar * randomMinus1To1()) * kDegreesToRadians;

    if (m_nEmitterMode != kCCParticleModeGravity) {
        float radiusAtStart = modeB.startRadius + modeB.startRadiusVar * randomMinus1To1();
        float radiusAtEnd = modeB.endRadius + modeB.endRadiusVar * randomMinus1To1();
        particle->orbitRadius = radiusAtStart;
        // Here too the marker is looked for in the setting itself, not in the drawn value, which
        // the variance may have shifted.
        if (modeB.endRadius == kCCParticleStartRadiusEqualToEndRadius) {
            particle->orbitRadiusDelta = 0;
        } else {
            particle->orbitRadiusDelta = (radiusAtEnd - radiusAtStart) / lifeLeft;
        }
        particle->orbitAngle = a;
        particle->orbitSpeed = (modeB.rotatePerSecond + modeB.rotatePerSecondVar * randomMinus1To1()) * kDegreesToRadians;
    } else {
        float s = modeA.speed + modeA.speedVar * randomMinus1To1();
        // Splits the speed along the emission angle, counted anticlockwise from the x axis: 90
        // degrees at speed 100 gives a velocity of about (0, 100).
        particle->velocity = CCPoint(std::cos(a), std::sin(a)) * s;
        particle->accelRadial = modeA.radialAccel + modeA.radialAccelVar * randomMinus1To1();
        particle->accelTangential = modeA.tangentialAccel + modeA.tangentialAccelVar * randomMinus1To1();
        if (modeA.rotationIsDir) {
            // Node rotation counts clockwise while atan2 counts anticlockwise, hence the minus: a
            // velocity of (0, 100) gives -90. This replaces the starting spin drawn above, and
            // rotationDelta still turns the particle afterwards.
            particle->rotation = -std::atan2(particle->velocity.y, particle->velocity.x) * kRadiansToDegrees;
        }
    }
}

// Ends emission only: live particles play out their remaining time. The accumulator is cleared so
// that time saved up before the stop does not turn into extra particles after a restart.
void CCParticleSystem::stopSystem()
{
    active = false;
    elapsed = duration;
    emitAccumulator = 0;
}

// Removes nothing itself. With no life left, the records are retired by the next visible update,
// which also frees their quads in a batch. The index is used as a plain loop counter here, and
// update sets it back to 0.
void CCParticleSystem::resetSystem()
{
    active = true;
    elapsed = 0;
    for (m_uParticleIdx = 0; m_uParticleIdx < m_uParticleCount; ++m_uParticleIdx) {
        particles[m_uParticleIdx].remainingLife = 0;
    }
}

// Compares with the current total, which setTotalParticles may have lowered below the number of
// allocated records.
bool CCParticleSystem::isFull() { return m_uParticleCount == totalParticles; }

// Accepts any allocated record, live or not, because addParticle passes the slot just past the
// live ones. Addresses are compared as integers since ordering pointers into different arrays is
// not well defined, and the remainder test turns away an address inside a record.
bool CCParticleSystem::ownsParticle(const sCCParticle* particle) const
{
    if (!particle || !particles) return false;
    uintptr_t p = reinterpret_cast<uintptr_t>(particle);
    uintptr_t first = reinterpret_cast<uintptr_t>(particles);
    uintptr_t past = reinterpret_cast<uintptr_t>(particles + m_uAllocatedParticles);
    return p >= first && p < past && (p - first) % sizeof(sCCParticle) == 0;
}

// Runs one step in order: the script handler, emission, then ageing, moving or retiring each
// record. New particles are emitted first, so they already age by dt in this same step.
void CCParticleSystem::update(float dt)
{
    if (m_nUpdateScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine) engine->executeSchedule(m_nUpdateScriptHandler, dt, this);
    }

    if (active && emissionRate != 0.0f) {
        // Despite its name this is the interval between particles in seconds: an emission rate of
        // 50 gives 0.02.
        float rate = 1.0f / emissionRate;
        // Time counts towards emission only while there is room, so a system that was full for
        // long does not burst when places free up.
        if (m_uParticleCount < totalParticles) emitAccumulator += dt;
        // With dt 0.05 and an interval of 0.02, two particles are emitted and about 0.01 is
        // carried over, so the average rate does not depend on the frame rate.
        while (m_uParticleCount < totalParticles && emitAccumulator > rate) {
            addParticle();
            emitAccumulator -= rate;
        }
        elapsed += dt;
        // A duration of -1 means that emission never ends by itself.
        if (duration != -1 && duration < elapsed) stopSystem();
    }

    m_uParticleIdx = 0;
    CCPoint currentPosition = CCPointZero;
    if (positionType == kCCPositionTypeFree) {
        currentPosition = convertToWorldSpace(CCPointZero);
    } else if (positionType == kCCPositionTypeRelative) {
        currentPosition = m_obPosition;
    }

    // While the node is hidden its particles neither age nor move, though the emission above
    // continues until the system is full.
    if (m_bVisible) {
        while (m_uParticleIdx < m_uParticleCount) {
            sCCParticle* p = &particles[m_uParticleIdx];
            p->remainingLife -= dt;
            if (p->remainingLife > 0) {
                if (m_nEmitterMode == kCCParticleModeGravity) {
                    CCPoint radial = CCPointZero;
                    // A particle exactly at the emitter has no outward direction, so it gets no
                    // radial or tangential push rather than a normalised zero vector.
                    if (p->position.x != 0.0f || p->position.y != 0.0f) radial = p->position.normalize();
                    // A quarter turn anticlockwise from the outward direction: (1, 0) becomes (0,
                    // 1).
                    CCPoint tangential(-radial.y, radial.x);
                    radial = radial * p->accelRadial;
                    tangential = tangential * p->accelTangential;
                    CCPoint accel = (radial + tangential + modeA.gravity) * dt;
                    // The velocity is changed first and the new one moves the particle, so
                    // acceleration already acts on the position in the same step.
                    p->velocity = p->velocity + accel;
                    p->position = p->position + p->velocity * dt;
                } else {
                    // Position is computed afresh from angle and radius, so gravity and speed play
                    // no part in this mode. The minus signs put the particle on the far side:
                    // angle 0 and radius 10 give (-10, 0).
                    p->orbitAngle += p->orbitSpeed * dt;
                    p->orbitRadius += p->orbitRadiusDelta * dt;
                    p->position.x = -std::cos(p->orbitAngle) * p->orbitRadius;
                    p->position.y = -std::sin(p->orbitAngle) * p->orbitRadius;
                }
                p->color.r += p->colorDelta.r * dt;
                p->color.g += p->colorDelta.g * dt;
                p->color.b += p->colorDelta.b * dt;
                p->color.a += p->colorDelta.a * dt;
                p->size += p->sizeDelta * dt;
                // The shrink rate reaches the end size only at the end of life; rounding could
                // carry it slightly below zero.
                if (p->size < 0) p->size = 0;
                p->rotation += p->rotationDelta * dt;

                CCPoint newPos;
                if (positionType == kCCPositionTypeFree || positionType == kCCPositionTypeRelative) {
                    // Takes out the emitter's own movement since emission. A particle emitted at x
                    // 100 with offset 5, whose emitter is now at 130, is placed at 5 - 30 = -25,
                    // and so still appears at 105.
                    CCPoint diff = currentPosition - p->emitOrigin;
                    newPos = p->position - diff;
                } else {
                    newPos = p->position;
                }
                // The batch draws in its own space.
                if (m_pBatchNode) newPos = newPos + m_obPosition;
                updateQuadWithParticle(p, newPos);
                // The index advances only for a survivor. After a removal the same slot holds the
                // record moved in from the end, which must get its turn in this pass.
                ++m_uParticleIdx;
            } else {
                // The last live record fills the gap, and in a batch the two also trade quad
                // indices. If the record with quad 0 dies and the last one has quad 2, the
                // survivor keeps 2, quad 0 is disabled, and the freed slot gets 0 for the next
                // particle. No two records ever share a quad this way.
                unsigned int currentIndex = p->quadIndex;
                if (m_uParticleIdx != m_uParticleCount - 1) particles[m_uParticleIdx] = particles[m_uParticleCount - 1];
                if (m_pBatchNode) {
                    m_pBatchNode->disableParticle(atlasIndex + currentIndex);
                    particles[m_uParticleCount - 1].quadIndex = currentIndex;
                }
                --m_uParticleCount;
                if (m_uParticleCount == 0 && autoRemoveOnFinish) {
                    // Removal may drop the last reference: the system lives
                    // until this update has finished with it.
                    retain();
                    unscheduleUpdate();
                    if (m_pParent) m_pParent->removeChild(this, true);
                    release();
                    // The release above may have destroyed the system, so nothing of it may be
                    // touched after that, not even through postStep.
                    return;
                }
            }
        }
        // Cleared only after a visible pass, so a change made while the node is hidden is still
        // marked when it is shown again.
        transformChanged = false;
    }
    if (!m_pBatchNode) postStep();
}

// Brings the quads up to date without ageing live particles, for instance after a setting changed.
// The rest of update still runs, including the script handler and the removal of records with no
// life left.
void CCParticleSystem::updateWithNoTime(void) { this->update(0.0f); }

// Called for each surviving particle with its final position. This base does nothing with it; a
// class that draws overrides it.
void CCParticleSystem::updateQuadWithParticle(sCCParticle*, const CCPoint&) {}

void CCParticleSystem::postStep() {}

// -------------------------------------------------------------- accessors

CCParticleBatchNode* CCParticleSystem::getBatchNode(void) { return m_pBatchNode; }

// A null batch node passes both tests, which is how a system is taken out of its batch.
bool CCParticleSystem::acceptsBatchNode(CCParticleBatchNode* batchNode)
{
    if (batchNode && !batchNode->acceptsNewWork("setBatchNode")) return false;
    // The system does not keep its batch alive: only the parent that
    // holds it as a child (and tells it when it goes) may be its batch:
    // the engine's own link, not getParent's answer.
    if (batchNode && batchNode != ownParent()) {
        refuseInput("CCParticleSystem: a batch node that is not the system's parent refused");
        return false;
    }
    return true;
}

void CCParticleSystem::setBatchNode(CCParticleBatchNode* batchNode)
{
    if (!acceptsBatchNode(batchNode)) return;
    if (m_pBatchNode != batchNode) {
        m_pBatchNode = batchNode;
        if (batchNode) {
            // Every record gets its own quad again, counted from the start of the system's range,
            // since earlier removals may have shuffled the indices.
            for (unsigned int i = 0; i < totalParticles; ++i) particles[i].quadIndex = i;
        }
    }
}

// Only clears the pointer. It makes no check and no call on the batch, which is going away.
void CCParticleSystem::batchFreed() { m_pBatchNode = nullptr; }

unsigned int CCParticleSystem::getAtlasIndex(void) { return atlasIndex; }

// The index is that of the system's first quad, to which update adds a record's own quadIndex:
// with index 100 and 50 particles the system occupies quads 100 to 149.
void CCParticleSystem::setAtlasIndex(unsigned int index)
{
    // Inside a batch the index must leave room for the whole range.
    if (m_pBatchNode && !m_pBatchNode->fitsRange(index, totalParticles)) {
        refuseInputFormat("CCParticleSystem: atlas index %u outside the batch's atlas", index);
        return;
    }
    atlasIndex = index;
}

unsigned int CCParticleSystem::getParticleCount(void) { return m_uParticleCount; }
float CCParticleSystem::getDuration(void) { return duration; }
void CCParticleSystem::setDuration(float v) { duration = v; }
const CCPoint& CCParticleSystem::getSourcePosition(void) { return sourcePosition; }
void CCParticleSystem::setSourcePosition(const CCPoint& v) { sourcePosition = v; }
const CCPoint& CCParticleSystem::getPosVar(void) { return posVar; }
void CCParticleSystem::setPosVar(const CCPoint& v) { posVar = v; }
float CCParticleSystem::getLife(void) { return life; }
// Affects particles emitted from now on. The emission rate is not worked out again, so a caller
// who wants the system to stay just full must also set that.
void CCParticleSystem::setLife(float v) { life = v; }
float CCParticleSystem::getLifeVar(void) { return lifeVar; }
void CCParticleSystem::setLifeVar(float v) { lifeVar = v; }
float CCParticleSystem::getAngle(void) { return angle; }
void CCParticleSystem::setAngle(float v) { angle = v; }
float CCParticleSystem::getAngleVar(void) { return angleVar; }
void CCParticleSystem::setAngleVar(float v) { angleVar = v; }

// Scripts reach the mode-bound accessors: a wrong mode is refused (a
// script error inside a script call), never a stop of the host.
#define PARTICLE_MODE_GUARD(mode, message, onRefuse) \
    do { \
        if (m_nEmitterMode != (mode)) { \
            refuseInput(message); \
            onRefuse; \
        } \
    } while (0)
// Setters pass return, so a refused call changes nothing. Getters pass an empty statement, because
// they must return something, and so give the stored field after the refusal.
#define GRAVITY_ONLY(onRefuse) PARTICLE_MODE_GUARD(kCCParticleModeGravity, "Particle Mode should be Gravity", onRefuse)
#define RADIUS_ONLY(onRefuse) PARTICLE_MODE_GUARD(kCCParticleModeRadius, "Particle Mode should be Radius", onRefuse)

const CCPoint& CCParticleSystem::getGravity() { GRAVITY_ONLY((void)0); return modeA.gravity; }
void CCParticleSystem::setGravity(const CCPoint& g) { GRAVITY_ONLY(return); modeA.gravity = g; }
float CCParticleSystem::getSpeed() { GRAVITY_ONLY((void)0); return modeA.speed; }
void CCParticleSystem::setSpeed(float v) { GRAVITY_ONLY(return); modeA.speed = v; }
float CCParticleSystem::getSpeedVar() { GRAVITY_ONLY((void)0); return modeA.speedVar; }
void CCParticleSystem::setSpeedVar(float v) { GRAVITY_ONLY(return); modeA.speedVar = v; }
float CCParticleSystem::getTangentialAccel() { GRAVITY_ONLY((void)0); return modeA.tangentialAccel; }
void CCParticleSystem::setTangentialAccel(float v) { GRAVITY_ONLY(return); modeA.tangentialAccel = v; }
float CCParticleSystem::getTangentialAccelVar() { GRAVITY_ONLY((void)0); return modeA.tangentialAccelVar; }
void CCParticleSystem::setTangentialAccelVar(float v) { GRAVITY_ONLY(return); modeA.tangentialAccelVar = v; }
float CCParticleSystem::getRadialAccel() { GRAVITY_ONLY((void)0); return modeA.radialAccel; }
void CCParticleSystem::setRadialAccel(float v) { GRAVITY_ONLY(return); modeA.radialAccel = v; }
float CCParticleSystem::getRadialAccelVar() { GRAVITY_ONLY((void)0); return modeA.radialAccelVar; }
void CCParticleSystem::setRadialAccelVar(float v) { GRAVITY_ONLY(return); modeA.radialAccelVar = v; }
bool CCParticleSystem::getRotationIsDir() { GRAVITY_ONLY((void)0); return modeA.rotationIsDir; }
void CCParticleSystem::setRotationIsDir(bool v) { GRAVITY_ONLY(return); modeA.rotationIsDir = v; }
float CCParticleSystem::getStartRadius() { RADIUS_ONLY((void)0); return modeB.startRadius; }
void CCParticleSystem::setStartRadius(float v) { RADIUS_ONLY(return); modeB.startRadius = v; }
float CCParticleSystem::getStartRadiusVar() { RADIUS_ONLY((void)0); return modeB.startRadiusVar; }
void CCParticleSystem::setStartRadiusVar(float v) { RADIUS_ONLY(return); modeB.startRadiusVar = v; }
float CCParticleSystem::getEndRadius() { RADIUS_ONLY((void)0); return modeB.endRadius; }
void CCParticleSystem::setEndRadius(float v) { RADIUS_ONLY(return); modeB.endRadius = v; }
float CCParticleSystem::getEndRadiusVar() { RADIUS_ONLY((void)0); return modeB.endRadiusVar; }
void CCParticleSystem::setEndRadiusVar(float v) { RADIUS_ONLY(return); modeB.endRadiusVar = v; }
float CCParticleSystem::getRotatePerSecond() { RADIUS_ONLY((void)0); return modeB.rotatePerSecond; }
// Given in degrees per second. initParticle converts it into each particle's own orbit speed, so
// live particles keep the speed they have.
void CCParticleSystem::setRotatePerSecond(float v) { RADIUS_ONLY(return); modeB.rotatePerSecond = v; }
float CCParticleSystem::getRotatePerSecondVar() { RADIUS_ONLY((void)0); return modeB.rotatePerSecondVar; }
void CCParticleSystem::setRotatePerSecondVar(float v) { RADIUS_ONLY(return); modeB.rotatePerSecondVar = v; }

#undef GRAVITY_ONLY
#undef RADIUS_ONLY
#undef PARTICLE_MODE_GUARD

bool CCParticleSystem::isActive(void) { return active; }

bool CCParticleSystem::isBlendAdditive()
{
    return m_tBlendFunc.src == GL_SRC_ALPHA && m_tBlendFunc.dst == GL_ONE;
}

// A premultiplied texture has its colours already scaled by alpha, so its source factor is GL_ONE;
// scaling by alpha again would darken soft edges. A system without a texture is treated the same
// way.
void CCParticleSystem::setBlendAdditive(bool additive)
{
    if (additive) {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE;
    } else if (m_pTexture && !m_pTexture->hasPremultipliedAlpha()) {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    } else {
        m_tBlendFunc.src = GL_ONE;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

float CCParticleSystem::getStartSize(void) { return startSize; }
void CCParticleSystem::setStartSize(float v) { startSize = v; }
float CCParticleSystem::getStartSizeVar(void) { return startSizeVar; }
void CCParticleSystem::setStartSizeVar(float v) { startSizeVar = v; }
float CCParticleSystem::getEndSize(void) { return endSize; }
// Setting kCCParticleStartSizeEqualToEndSize keeps each new particle at the size it starts with.
void CCParticleSystem::setEndSize(float v) { endSize = v; }
float CCParticleSystem::getEndSizeVar(void) { return endSizeVar; }
void CCParticleSystem::setEndSizeVar(float v) { endSizeVar = v; }
const ccColor4F& CCParticleSystem::getStartColor(void) { return startColor; }
// The colour, size and spin settings are read only when a particle is emitted; those already alive
// keep the deltas they were given.
void CCParticleSystem::setStartColor(const ccColor4F& v) { startColor = v; }
const ccColor4F& CCParticleSystem::getStartColorVar(void) { return startColorVar; }
void CCParticleSystem::setStartColorVar(const ccColor4F& v) { startColorVar = v; }
const ccColor4F& CCParticleSystem::getEndColor(void) { return endColor; }
void CCParticleSystem::setEndColor(const ccColor4F& v) { endColor = v; }
const ccColor4F& CCParticleSystem::getEndColorVar(void) { return endColorVar; }
void CCParticleSystem::setEndColorVar(const ccColor4F& v) { endColorVar = v; }
float CCParticleSystem::getStartSpin(void) { return startSpin; }
void CCParticleSystem::setStartSpin(float v) { startSpin = v; }
float CCParticleSystem::getStartSpinVar(void) { return startSpinVar; }
void CCParticleSystem::setStartSpinVar(float v) { startSpinVar = v; }
float CCParticleSystem::getEndSpin(void) { return endSpin; }
void CCParticleSystem::setEndSpin(float v) { endSpin = v; }
float CCParticleSystem::getEndSpinVar(void) { return endSpinVar; }
void CCParticleSystem::setEndSpinVar(float v) { endSpinVar = v; }
float CCParticleSystem::getEmissionRate(void) { return emissionRate; }
// At 0 update skips its whole emission block, so elapsed stands still as well and a finite
// duration does not run out.
void CCParticleSystem::setEmissionRate(float v) { emissionRate = v; }
unsigned int CCParticleSystem::getTotalParticles(void) { return totalParticles; }

// Changes the limit, not the allocation: with 100 records allocated the total can go down to 40
// and back up to 100, but 101 is refused. The emission rate is left as it was.
void CCParticleSystem::setTotalParticles(unsigned int tp)
{
    if (!checkTotalParticles(tp, "CCParticleSystem")) return;
    if (tp > m_uAllocatedParticles) {
        refuseInput("Particle: resizing particle array only supported for quads");
        return;
    }
    // The batch reserved exactly the old count of quads for this system.
    if (m_pBatchNode && tp != totalParticles) {
        refuseInput("CCParticleSystem: the particle count of a batched system cannot change");
        return;
    }
    totalParticles = tp;
    // Live records beyond the new total are no longer updated or drawn.
    if (m_uParticleCount > totalParticles) m_uParticleCount = totalParticles;
}

CCTexture2D* CCParticleSystem::getTexture(void) { return m_pTexture; }

void CCParticleSystem::setTexture(CCTexture2D* texture)
{
    if (m_pTexture != texture) {
        // The new texture is retained before the old one is released, in case the old one held the
        // last reference to it. The pointer must be set before updateBlendFunc, which looks at the
        // new texture's alpha.
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(m_pTexture);
        m_pTexture = texture;
        updateBlendFunc();
    }
}

ccBlendFunc CCParticleSystem::getBlendFunc(void) { return m_tBlendFunc; }

// The stored pair can differ from the one asked for: GL_ONE with GL_ONE_MINUS_SRC_ALPHA turns into
// GL_SRC_ALPHA with GL_ONE_MINUS_SRC_ALPHA when the texture is not premultiplied.
void CCParticleSystem::setBlendFunc(ccBlendFunc blendFunc)
{
    if (!sameBlend(m_tBlendFunc, blendFunc)) {
        m_tBlendFunc = blendFunc;
        updateBlendFunc();
    }
}

void CCParticleSystem::updateBlendFunc()
{
    if (m_pBatchNode) {
        refuseInput("Can't change blending functions when the particle is being batched");
        return;
    }
    if (m_pTexture) {
        bool premultiplied = m_pTexture->hasPremultipliedAlpha();
        opacityModifyRGB = false;
        // Only the default pair is adapted to the texture; any other pair is taken as a deliberate
        // choice. With premultiplied alpha, opacity has to scale the colour parts too, which
        // opacityModifyRGB records.
        if (m_tBlendFunc.src == GL_ONE && m_tBlendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
            if (premultiplied) {
                opacityModifyRGB = true;
            } else {
                m_tBlendFunc.src = GL_SRC_ALPHA;
                m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
            }
        }
    }
}

bool CCParticleSystem::getOpacityModifyRGB(void) { return opacityModifyRGB; }
void CCParticleSystem::setOpacityModifyRGB(bool v) { opacityModifyRGB = v; }
tCCPositionType CCParticleSystem::getPositionType(void) { return positionType; }

// Set the type before particles are emitted: live ones keep the origin recorded under the old
// type, which is measured in another space.
void CCParticleSystem::setPositionType(tCCPositionType v)
{
    if (v != kCCPositionTypeFree && v != kCCPositionTypeRelative && v != kCCPositionTypeGrouped) {
        refuseInputFormat("CCParticleSystem: unknown position type %d", int(v));
        return;
    }
    positionType = v;
}

bool CCParticleSystem::isAutoRemoveOnFinish(void) { return autoRemoveOnFinish; }
void CCParticleSystem::setAutoRemoveOnFinish(bool v) { autoRemoveOnFinish = v; }
int CCParticleSystem::getEmitterMode(void) { return m_nEmitterMode; }

// Best changed while no particles are alive, since initParticle fills in only the motion fields of
// the mode in force at that time.
void CCParticleSystem::setEmitterMode(int mode)
{
    if (mode != kCCParticleModeGravity && mode != kCCParticleModeRadius) {
        refuseInputFormat("CCParticleSystem: unknown emitter mode %d", mode);
        return;
    }
    m_nEmitterMode = mode;
}

// This setter and the three below raise transformChanged before passing the value on; update
// lowers it again at the end of a visible pass.
void CCParticleSystem::setScale(float s)
{
    transformChanged = true;
    CCNode::setScale(s);
}

void CCParticleSystem::setRotation(float newRotation)
{
    transformChanged = true;
    CCNode::setRotation(newRotation);
}

void CCParticleSystem::setScaleX(float newScaleX)
{
    transformChanged = true;
    CCNode::setScaleX(newScaleX);
}

void CCParticleSystem::setScaleY(float newScaleY)
{
    transformChanged = true;
    CCNode::setScaleY(newScaleY);
}

// The six touch handlers are defaults for subclasses to override: they log a line asking for that
// and return true.
bool CCParticleSystem::nodeTouchBegan(CCTouch*)
{
    CCLog("CCParticleSystem:请实现子类方法nodeTouchBegan，亲");
    return true;
}

bool CCParticleSystem::nodeTouchMoved(CCTouch*)
{
    CCLog("CCParticleSystem:请实现子类方法nodeTouchMoved，亲");
    return true;
}

bool CCParticleSystem::nodeTouchEnded(CCTouch*)
{
    CCLog("CCParticleSystem:请实现子类方法nodeTouchEnded，亲");
    return true;
}

bool CCParticleSystem::nodeTouchesBegan(CCSet*)
{
    CCLog("CCParticleSystem:请实现子类方法nodeTouchesBegan，亲");
    return true;
}

bool CCParticleSystem::nodeTouchesMoved(CCSet*)
{
    CCLog("CCParticleSystem:请实现子类方法nodeTouchesMoved，亲");
    return true;
}

bool CCParticleSystem::nodeTouchesEnded(CCSet*)
{
    CCLog("CCParticleSystem:请实现子类方法nodeTouchesEnded，亲");
    return true;
}

// Reports the texture because this class holds a reference to it. The batch node is left out, as
// the system keeps only a plain pointer to it.
void CCParticleSystem::heldObjects(CCHeldObjects& held)
{
    CCNode::heldObjects(held);
    held.kept(m_pTexture);
}

NS_CC_END
