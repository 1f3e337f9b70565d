#ifndef TALVO2D_PARTICLE_NODES_CCPARTICLESYSTEM_H
#define TALVO2D_PARTICLE_NODES_CCPARTICLESYSTEM_H

#include "CCProtocols.h"
#include "base_nodes/CCNode.h"
#include "base_nodes/CCTextureProtocol.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCGeometry.h"
#include "ccTypes.h"

#include <string>

NS_CC_BEGIN

class CCParticleBatchNode;
class CCTexture2D;

enum {
    kCCParticleDurationInfinity = -1,
    kCCParticleStartSizeEqualToEndSize = -1,
    kCCParticleStartRadiusEqualToEndRadius = -1,
};

enum {
    kCCParticleModeGravity = 0,
    kCCParticleModeRadius = 1,
};

typedef enum {
    kCCPositionTypeFree = 0,
    kCCPositionTypeRelative = 1,
    kCCPositionTypeGrouped = 2,
} tCCPositionType;

// Particle counts travel in 16-bit indices (four vertices a particle), so
// no system, definition file or batch holds more than this many.
const unsigned int kCCParticleMaxTotal = 16384;

// One particle. Both mode groups are always present.
typedef struct sCCParticle {
    CCPoint position;
    CCPoint emitOrigin;
    ccColor4F color;
    ccColor4F colorDelta;
    float size;
    float sizeDelta;
    float rotation;
    float rotationDelta;
    float remainingLife;
    float initialLife;
    unsigned int quadIndex;
    // gravity mode
    CCPoint velocity;
    float accelRadial;
    float accelTangential;
    // radius mode
    float orbitAngle;
    float orbitSpeed;
    float orbitRadius;
    float orbitRadiusDelta;
} tCCParticle;

// The emitter: a fixed pool of particle records, emission at a rate and
// the gravity or radius simulation. It draws nothing itself; the quad
// renderer hooks updateQuadWithParticle and postStep.
class CC_DLL CCParticleSystem : public CCNode, public CCTextureProtocol {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCParticleSystem();
    virtual ~CCParticleSystem();

    static CCParticleSystem* create(const char* plistFile);
    static CCParticleSystem* createWithTotalParticles(unsigned int numberOfParticles);

    virtual bool init();
    bool initWithFile(const char* plistFile);
    bool initWithDictionary(CCDictionary* dictionary);
    bool initWithDictionary(CCDictionary* dictionary, const char* dirname);
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);

    bool addParticle();
    void initParticle(sCCParticle* particle);
    void stopSystem();
    void resetSystem();
    bool isFull();

    virtual void updateQuadWithParticle(sCCParticle* particle, const CCPoint& newPosition);
    virtual void postStep();
    virtual void update(float dt);
    virtual void updateWithNoTime(void);

    // Whether the record lies in this system's particle array (records
    // handed back by scripts are checked against it).
    bool ownsParticle(const sCCParticle* particle) const;
    const std::string& getDefinitionPath() const { return definitionPath; }
    float getElapsed() const { return elapsed; }
    sCCParticle* getParticles() { return particles; }
    unsigned int getAllocatedParticles() const { return m_uAllocatedParticles; }
    unsigned int getUpdatedParticleCount() const { return m_uParticleIdx; }

    virtual CCParticleBatchNode* getBatchNode(void);
    virtual void setBatchNode(CCParticleBatchNode* batchNode);
    // The engine's own link to the batch, never an override's answer.
    CCParticleBatchNode* ownBatchNode() const { return m_pBatchNode; }
    // The batch that holds this system is being freed: the link goes, as
    // setBatchNode(nullptr) would cut it, by the engine's own work alone
    // (a dying batch runs no script).
    virtual void batchFreed();
    virtual unsigned int getAtlasIndex(void);
    virtual void setAtlasIndex(unsigned int index);
    virtual unsigned int getParticleCount(void);
    virtual float getDuration(void);
    virtual void setDuration(float duration);
    virtual const CCPoint& getSourcePosition(void);
    virtual void setSourcePosition(const CCPoint& position);
    virtual const CCPoint& getPosVar(void);
    virtual void setPosVar(const CCPoint& posVar);
    virtual float getLife(void);
    virtual void setLife(float life);
    virtual float getLifeVar(void);
    virtual void setLifeVar(float lifeVar);
    virtual float getAngle(void);
    virtual void setAngle(float angle);
    virtual float getAngleVar(void);
    virtual void setAngleVar(float angleVar);

    virtual const CCPoint& getGravity();
    virtual void setGravity(const CCPoint& g);
    virtual float getSpeed();
    virtual void setSpeed(float speed);
    virtual float getSpeedVar();
    virtual void setSpeedVar(float speed);
    virtual float getTangentialAccel();
    virtual void setTangentialAccel(float t);
    virtual float getTangentialAccelVar();
    virtual void setTangentialAccelVar(float t);
    virtual float getRadialAccel();
    virtual void setRadialAccel(float t);
    virtual float getRadialAccelVar();
    virtual void setRadialAccelVar(float t);
    virtual bool getRotationIsDir();
    virtual void setRotationIsDir(bool t);
    virtual float getStartRadius();
    virtual void setStartRadius(float startRadius);
    virtual float getStartRadiusVar();
    virtual void setStartRadiusVar(float startRadiusVar);
    virtual float getEndRadius();
    virtual void setEndRadius(float endRadius);
    virtual float getEndRadiusVar();
    virtual void setEndRadiusVar(float endRadiusVar);
    virtual float getRotatePerSecond();
    virtual void setRotatePerSecond(float degrees);
    virtual float getRotatePerSecondVar();
    virtual void setRotatePerSecondVar(float degrees);

    virtual bool isActive(void);
    virtual bool isBlendAdditive();
    virtual void setBlendAdditive(bool value);
    virtual float getStartSize(void);
    virtual void setStartSize(float v);
    virtual float getStartSizeVar(void);
    virtual void setStartSizeVar(float v);
    virtual float getEndSize(void);
    virtual void setEndSize(float v);
    virtual float getEndSizeVar(void);
    virtual void setEndSizeVar(float v);
    virtual const ccColor4F& getStartColor(void);
    virtual void setStartColor(const ccColor4F& v);
    virtual const ccColor4F& getStartColorVar(void);
    virtual void setStartColorVar(const ccColor4F& v);
    virtual const ccColor4F& getEndColor(void);
    virtual void setEndColor(const ccColor4F& v);
    virtual const ccColor4F& getEndColorVar(void);
    virtual void setEndColorVar(const ccColor4F& v);
    virtual float getStartSpin(void);
    virtual void setStartSpin(float v);
    virtual float getStartSpinVar(void);
    virtual void setStartSpinVar(float v);
    virtual float getEndSpin(void);
    virtual void setEndSpin(float v);
    virtual float getEndSpinVar(void);
    virtual void setEndSpinVar(float v);
    virtual float getEmissionRate(void);
    virtual void setEmissionRate(float v);
    virtual unsigned int getTotalParticles(void);
    virtual void setTotalParticles(unsigned int totalParticles);

    virtual CCTexture2D* getTexture(void);
    virtual void setTexture(CCTexture2D* texture);
    virtual ccBlendFunc getBlendFunc(void);
    virtual void setBlendFunc(ccBlendFunc blendFunc);
    virtual bool getOpacityModifyRGB(void);
    virtual void setOpacityModifyRGB(bool v);
    virtual tCCPositionType getPositionType(void);
    virtual void setPositionType(tCCPositionType v);
    virtual bool isAutoRemoveOnFinish(void);
    virtual void setAutoRemoveOnFinish(bool v);
    virtual int getEmitterMode(void);
    virtual void setEmitterMode(int mode);
    virtual void updateBlendFunc();

    virtual void setScale(float s);
    virtual void setRotation(float newRotation);
    virtual void setScaleX(float newScaleX);
    virtual void setScaleY(float newScaleY);

    virtual bool nodeTouchBegan(CCTouch* pTouch);
    virtual bool nodeTouchMoved(CCTouch* pTouch);
    virtual bool nodeTouchEnded(CCTouch* pTouch);
    virtual bool nodeTouchesBegan(CCSet* pTouches);
    virtual bool nodeTouchesMoved(CCSet* pTouches);
    virtual bool nodeTouchesEnded(CCSet* pTouches);

    // Script-visible field (kept for the bindings; the blend function is
    // what decides additive blending).
    bool m_bIsBlendAdditive;

protected:
    // A factory's way out after a failed initialisation: an update that the
    // initialisation scheduled holds a reference, so the object is let go
    // through its references rather than deleted under the scheduler.
    void releaseFailed();
    // The factories' common shape: a new T initialised by init(T*) and
    // autoreleased, or null. Inside a script call a refusal unwinds out of
    // the initialisation as a script error; the half-made system is let go
    // on that way out too.
    template <class T, class Init>
    static T* createInitialised(Init init)
    {
        struct Hold {
            T* system;
            ~Hold()
            {
                if (system) system->releaseFailed();
            }
        } hold{new T()};
        if (!init(hold.system)) return nullptr;
        T* ret = hold.system;
        hold.system = nullptr;
        ret->autorelease();
        return ret;
    }
    // A total that a script, a definition or a scene file gives: above
    // zero and within the 16-bit index range, else refused with a log line.
    static bool checkTotalParticles(unsigned int n, const char* where);
    // Whether batchNode may become the system's batch: none, or the parent.
    bool acceptsBatchNode(CCParticleBatchNode* batchNode);

    std::string definitionPath;
    float elapsed;

    struct {
        CCPoint gravity;
        float speed;
        float speedVar;
        float tangentialAccel;
        float tangentialAccelVar;
        float radialAccel;
        float radialAccelVar;
        bool rotationIsDir;
    } modeA;

    struct {
        float startRadius;
        float startRadiusVar;
        float endRadius;
        float endRadiusVar;
        float rotatePerSecond;
        float rotatePerSecondVar;
    } modeB;

    sCCParticle* particles;
    float emitAccumulator;
    unsigned int m_uParticleIdx;
    CCParticleBatchNode* m_pBatchNode;
    unsigned int atlasIndex;
    bool transformChanged;
    unsigned int m_uAllocatedParticles;
    bool active;
    unsigned int m_uParticleCount;
    float duration;
    CCPoint sourcePosition;
    CCPoint posVar;
    float life;
    float lifeVar;
    float angle;
    float angleVar;
    float startSize;
    float startSizeVar;
    float endSize;
    float endSizeVar;
    ccColor4F startColor;
    ccColor4F startColorVar;
    ccColor4F endColor;
    ccColor4F endColorVar;
    float startSpin;
    float startSpinVar;
    float endSpin;
    float endSpinVar;
    float emissionRate;
    unsigned int totalParticles;
    CCTexture2D* m_pTexture;
    ccBlendFunc m_tBlendFunc;
    bool opacityModifyRGB;
    tCCPositionType positionType;
    bool autoRemoveOnFinish;
    int m_nEmitterMode;
};

NS_CC_END

#endif
