/*
 * Applies the properties of a scene file to a particle system. Each handler compares the property
 * name, calls the matching setters, and passes names it does not know to CCNodeLoader. Properties
 * tied to one emitter mode are first checked against the system's current mode, so the result
 * depends on "emitterMode" having been applied before them. A property that is recognized but
 * refused stops here, with its value dropped, and does not go on to the base class. The handlers
 * cast pNode without a check, so it must be a CCParticleSystemQuad.
 */
#include "CCBReader/CCParticleSystemQuadLoader.h"

#include "platform/CCCommon.h"

#include <cstring>
#include <string>

namespace talvo2d {
namespace extension {

namespace {

// The emitter mode a property belongs to, -1 for both. The system refuses
// a property of the other mode; a file may hold one (or one before its
// "emitterMode"), so the loader skips it with a log line instead.
int modeOf(const std::string& name)
{
    // A property that works in one mode only has to be listed here as well as in its handler. If
    // it is missing, modeOf returns -1 and its setter is called in either mode. "speed" gives the
    // gravity mode, while "life" is in neither list and gives -1.
    static const char* const gravity[] = {"gravity", "speed", "tangentialAccel", "radialAccel"};
    static const char* const radius[] = {"startRadius", "endRadius", "rotatePerSecond"};
    for (const char* g : gravity)
        if (name == g) return kCCParticleModeGravity;
    for (const char* r : radius)
        if (name == r) return kCCParticleModeRadius;
    return -1;
}

bool fitsMode(CCParticleSystemQuad* system, const char* name)
{
    const int mode = modeOf(name);
    // The mode is read from the system at this moment, not looked up in the file. With the system
    // in gravity mode, "startRadius" is logged and skipped, even if a later property switches to
    // radius mode.
    if (mode == -1 || mode == system->getEmitterMode()) return true;
    CCLog("CCParticleSystemQuadLoader: %s belongs to the other emitter mode; skipped", name);
    return false;
}

}  // namespace

void CCParticleSystemQuadLoader::onHandlePropTypeIntegerLabeled(CCNode* pNode, CCNode* pParent, const char* pPropertyName, int pIntegerLabeled, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) != "emitterMode") {
        CCNodeLoader::onHandlePropTypeIntegerLabeled(pNode, pParent, pPropertyName, pIntegerLabeled, pCCBReader);
    } else if (pIntegerLabeled != kCCParticleModeGravity && pIntegerLabeled != kCCParticleModeRadius) {
        // The number comes from the file, so anything but the two known modes is refused and the
        // system keeps the mode it has.
        CCLog("CCParticleSystemQuadLoader: unknown emitter mode %d; skipped", pIntegerLabeled);
    } else {
        static_cast<CCParticleSystemQuad*>(pNode)->setEmitterMode(pIntegerLabeled);
    }
}

void CCParticleSystemQuadLoader::onHandlePropTypePoint(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCPoint pPoint, CCBReader* pCCBReader)
{
    const std::string name = pPropertyName;
    CCParticleSystemQuad* system = static_cast<CCParticleSystemQuad*>(pNode);
    // "posVar" applies in both modes and needs no check, unlike "gravity".
    if (name == "posVar") system->setPosVar(pPoint);
    else if (name == "gravity") {
        // The mode test is nested rather than joined to the name test: with a single combined
        // condition, a refused "gravity" would fall through to the base handler as if its name
        // were unknown.
        if (fitsMode(system, pPropertyName)) system->setGravity(pPoint);
    } else CCNodeLoader::onHandlePropTypePoint(pNode, pParent, pPropertyName, pPoint, pCCBReader);
}

void CCParticleSystemQuadLoader::onHandlePropTypeFloat(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloat, CCBReader* pCCBReader)
{
    const std::string name = pPropertyName;
    CCParticleSystemQuad* system = static_cast<CCParticleSystemQuad*>(pNode);
    if (name == "emissionRate") system->setEmissionRate(pFloat);
    else if (name == "duration") system->setDuration(pFloat);
    else CCNodeLoader::onHandlePropTypeFloat(pNode, pParent, pPropertyName, pFloat, pCCBReader);
}

void CCParticleSystemQuadLoader::onHandlePropTypeInteger(CCNode* pNode, CCNode* pParent, const char* pPropertyName, int pInteger, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) != "totalParticles") {
        // Testing for less than 1 first means the cast to unsigned only sees positive numbers. 0
        // and -5 are refused by the first half, and kCCParticleMaxTotal itself is still accepted.
        // A refused count leaves the system's total as it was.
        CCNodeLoader::onHandlePropTypeInteger(pNode, pParent, pPropertyName, pInteger, pCCBReader);
    } else if (pInteger < 1 || static_cast<unsigned int>(pInteger) > kCCParticleMaxTotal) {
        CCLog("CCParticleSystemQuadLoader: total particles %d refused (1 to %u)", pInteger, kCCParticleMaxTotal);
    } else {
        static_cast<CCParticleSystemQuad*>(pNode)->setTotalParticles(static_cast<unsigned int>(pInteger));
    }
}

void CCParticleSystemQuadLoader::onHandlePropTypeFloatVar(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float* pFloatVar, CCBReader* pCCBReader)
{
    // The setters are members of the base class CCParticleSystem; calling them through a
    // CCParticleSystemQuad pointer works because it derives from that class.
    typedef void (CCParticleSystem::*Setter)(float);
    // Each row maps one property name to the setter for element 0 and the setter for element 1 of
    // the pair. Supporting another pair takes one row here, plus an entry in modeOf if it belongs
    // to a single mode.
    static const struct {
        const char* name;
        Setter value, variance;
    } pairs[] = {
        {"life", &CCParticleSystem::setLife, &CCParticleSystem::setLifeVar},
        {"startSize", &CCParticleSystem::setStartSize, &CCParticleSystem::setStartSizeVar},
        {"endSize", &CCParticleSystem::setEndSize, &CCParticleSystem::setEndSizeVar},
        {"startSpin", &CCParticleSystem::setStartSpin, &CCParticleSystem::setStartSpinVar},
        {"endSpin", &CCParticleSystem::setEndSpin, &CCParticleSystem::setEndSpinVar},
        {"angle", &CCParticleSystem::setAngle, &CCParticleSystem::setAngleVar},
        {"speed", &CCParticleSystem::setSpeed, &CCParticleSystem::setSpeedVar},
        {"tangentialAccel", &CCParticleSystem::setTangentialAccel, &CCParticleSystem::setTangentialAccelVar},
        {"radialAccel", &CCParticleSystem::setRadialAccel, &CCParticleSystem::setRadialAccelVar},
        {"startRadius", &CCParticleSystem::setStartRadius, &CCParticleSystem::setStartRadiusVar},
        {"endRadius", &CCParticleSystem::setEndRadius, &CCParticleSystem::setEndRadiusVar},
        {"rotatePerSecond", &CCParticleSystem::setRotatePerSecond, &CCParticleSystem::setRotatePerSecondVar},
    };
    CCParticleSystemQuad* system = static_cast<CCParticleSystemQuad*>(pNode);
    for (const auto& p : pairs) {
        if (std::strcmp(p.name, pPropertyName) != 0) continue;
        // Checked once before both setters, so value and variance are either both applied or both
        // skipped. "speed" with {100, 20} in gravity mode sets speed 100 and variance 20; in
        // radius mode neither changes.
        if (!fitsMode(system, pPropertyName)) return;
        (system->*p.value)(pFloatVar[0]);
        (system->*p.variance)(pFloatVar[1]);
        return;
    }
    // Reached only when no row matched, since a match returns from inside the loop whether it was
    // applied or skipped.
    CCNodeLoader::onHandlePropTypeFloatVar(pNode, pParent, pPropertyName, pFloatVar, pCCBReader);
}

void CCParticleSystemQuadLoader::onHandlePropTypeColor4FVar(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor4F* pCCColor4FVar, CCBReader* pCCBReader)
{
    const std::string name = pPropertyName;
    CCParticleSystemQuad* system = static_cast<CCParticleSystemQuad*>(pNode);
    if (name == "startColor") {
        // Element 0 is the color and element 1 its variance, so the array must hold two entries.
        // Colors apply in both modes and need no mode check.
        system->setStartColor(pCCColor4FVar[0]);
        system->setStartColorVar(pCCColor4FVar[1]);
    } else if (name == "endColor") {
        system->setEndColor(pCCColor4FVar[0]);
        system->setEndColorVar(pCCColor4FVar[1]);
    } else {
        CCNodeLoader::onHandlePropTypeColor4FVar(pNode, pParent, pPropertyName, pCCColor4FVar, pCCBReader);
    }
}

void CCParticleSystemQuadLoader::onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader)
{
    // The source and destination factors arrive together in one ccBlendFunc, so a single setter
    // call covers the property.
    if (std::string(pPropertyName) == "blendFunc") static_cast<CCParticleSystemQuad*>(pNode)->setBlendFunc(pCCBlendFunc);
    else CCNodeLoader::onHandlePropTypeBlendFunc(pNode, pParent, pPropertyName, pCCBlendFunc, pCCBReader);
}

void CCParticleSystemQuadLoader::onHandlePropTypeTexture(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCTexture2D* pCCTexture2D, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "texture") {
        // With no texture the call is left out and the system keeps its current one. The test sits
        // inside the name check so that a null "texture" is not passed to the base handler as an
        // unknown property.
        if (pCCTexture2D) static_cast<CCParticleSystemQuad*>(pNode)->setTexture(pCCTexture2D);
    } else {
        CCNodeLoader::onHandlePropTypeTexture(pNode, pParent, pPropertyName, pCCTexture2D, pCCBReader);
    }
}

}  // namespace extension
}  // namespace talvo2d
