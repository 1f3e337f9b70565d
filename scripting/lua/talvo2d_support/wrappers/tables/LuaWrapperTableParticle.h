/*
 * Builds the lists of forwarded methods and base calls for particle emitters on top of the node
 * rows. The emitter's signatures are gathered into mode, state and hook groups, and the quad
 * emitter's group adds three rows to them. The presets all forward that one quad group, each with
 * its own W and X, so a change to it reaches every preset wrapper at once. Base calls have their
 * own lists, since they cover fewer operations and follow a different order. As in the other
 * tables, nothing here produces code until a callback macro M is passed in.
 */
#ifndef SCRIPTING_LUA_WRAPPERS_TABLES_LUAWRAPPERTABLEPARTICLE_H
#define SCRIPTING_LUA_WRAPPERS_TABLES_LUAWRAPPERTABLEPARTICLE_H
// Wrapper table of the particle family: the emitter, the quad emitter,
// the particle batch node and the eleven presets.
// This header holds macros only (see wrappers/LuaWrapperTable.h).

#include "wrappers/tables/LuaWrapperTableSprite.h"

// ---- rows ----
#define TALVO_SIG_getGravity(M, W, X) M(W, X, const CCPoint&, getGravity, (), ())
// Gravity is the one vector among the mode properties and is passed as a const reference; the
// others are floats, apart from the bool of setRotationIsDir.
#define TALVO_SIG_setGravity(M, W, X) M(W, X, void, setGravity, (const CCPoint& a0), (a0))
#define TALVO_SIG_getSpeed(M, W, X) M(W, X, float, getSpeed, (), ())
#define TALVO_SIG_setSpeed(M, W, X) M(W, X, void, setSpeed, (float a0), (a0))
#define TALVO_SIG_getSpeedVar(M, W, X) M(W, X, float, getSpeedVar, (), ())
#define TALVO_SIG_setSpeedVar(M, W, X) M(W, X, void, setSpeedVar, (float a0), (a0))
#define TALVO_SIG_getTangentialAccel(M, W, X) M(W, X, float, getTangentialAccel, (), ())
#define TALVO_SIG_setTangentialAccel(M, W, X) M(W, X, void, setTangentialAccel, (float a0), (a0))
#define TALVO_SIG_getTangentialAccelVar(M, W, X) M(W, X, float, getTangentialAccelVar, (), ())
#define TALVO_SIG_setTangentialAccelVar(M, W, X) M(W, X, void, setTangentialAccelVar, (float a0), (a0))
#define TALVO_SIG_getRadialAccel(M, W, X) M(W, X, float, getRadialAccel, (), ())
#define TALVO_SIG_setRadialAccel(M, W, X) M(W, X, void, setRadialAccel, (float a0), (a0))
#define TALVO_SIG_getRadialAccelVar(M, W, X) M(W, X, float, getRadialAccelVar, (), ())
#define TALVO_SIG_setRadialAccelVar(M, W, X) M(W, X, void, setRadialAccelVar, (float a0), (a0))
#define TALVO_SIG_getRotationIsDir(M, W, X) M(W, X, bool, getRotationIsDir, (), ())
#define TALVO_SIG_setRotationIsDir(M, W, X) M(W, X, void, setRotationIsDir, (bool a0), (a0))
#define TALVO_SIG_getStartRadius(M, W, X) M(W, X, float, getStartRadius, (), ())
#define TALVO_SIG_setStartRadius(M, W, X) M(W, X, void, setStartRadius, (float a0), (a0))
#define TALVO_SIG_getStartRadiusVar(M, W, X) M(W, X, float, getStartRadiusVar, (), ())
#define TALVO_SIG_setStartRadiusVar(M, W, X) M(W, X, void, setStartRadiusVar, (float a0), (a0))
#define TALVO_SIG_getEndRadius(M, W, X) M(W, X, float, getEndRadius, (), ())
#define TALVO_SIG_setEndRadius(M, W, X) M(W, X, void, setEndRadius, (float a0), (a0))
#define TALVO_SIG_getEndRadiusVar(M, W, X) M(W, X, float, getEndRadiusVar, (), ())
#define TALVO_SIG_setEndRadiusVar(M, W, X) M(W, X, void, setEndRadiusVar, (float a0), (a0))
#define TALVO_SIG_getRotatePerSecond(M, W, X) M(W, X, float, getRotatePerSecond, (), ())
#define TALVO_SIG_setRotatePerSecond(M, W, X) M(W, X, void, setRotatePerSecond, (float a0), (a0))
#define TALVO_SIG_getRotatePerSecondVar(M, W, X) M(W, X, float, getRotatePerSecondVar, (), ())
#define TALVO_SIG_setRotatePerSecondVar(M, W, X) M(W, X, void, setRotatePerSecondVar, (float a0), (a0))
#define TALVO_SIG_isActive(M, W, X) M(W, X, bool, isActive, (), ())
#define TALVO_SIG_isBlendAdditive(M, W, X) M(W, X, bool, isBlendAdditive, (), ())
#define TALVO_SIG_setBlendAdditive(M, W, X) M(W, X, void, setBlendAdditive, (bool a0), (a0))
#define TALVO_SIG_isAutoRemoveOnFinish(M, W, X) M(W, X, bool, isAutoRemoveOnFinish, (), ())
#define TALVO_SIG_setAutoRemoveOnFinish(M, W, X) M(W, X, void, setAutoRemoveOnFinish, (bool a0), (a0))
// The count is unsigned, so a negative number converted to it turns into a huge one: with a 32-bit
// unsigned int, -1 becomes 4294967295. The row passes the value on as it is, without a range
// check.
#define TALVO_SIG_initWithTotalParticles(M, W, X) \
    M(W, X, bool, initWithTotalParticles, (unsigned int a0), (a0))
// The particle travels as a raw pointer and the position as a const reference. The row says
// nothing about how long either stays valid, so an override should not be written to keep them on
// the strength of this signature.
#define TALVO_SIG_updateQuadWithParticle(M, W, X) \
    M(W, X, void, updateQuadWithParticle, (tCCParticle* a0, const CCPoint& a1), (a0, a1))
#define TALVO_SIG_postStep(M, W, X) M(W, X, void, postStep, (), ())
#define TALVO_SIG_updateWithNoTime(M, W, X) M(W, X, void, updateWithNoTime, (), ())
// The macro name differs from the method: what M declares and calls is setBatchNode, the fourth
// argument. Search for that name when tracing a call, and keep the parameter type
// CCParticleBatchNode, which decides the engine method that an override matches.
#define TALVO_SIG_setParticleBatchNode(M, W, X) \
    M(W, X, void, setBatchNode, (CCParticleBatchNode* a0), (a0))
// Changes the particle count after creation, while initWithTotalParticles sets it at the start.
// The row belongs to the quad emitter's group, so the plain emitter's wrapper does not forward it.
#define TALVO_SIG_setTotalParticles(M, W, X) M(W, X, void, setTotalParticles, (unsigned int a0), (a0))

// ---- groups ----
// The emitter's own operations as far as they are script-overridable
// (the mode properties, activity, blending, auto-removal and the hooks).
#define TALVO_OPS_PARTICLE_MODES(M, W, X)                                                             \
    TALVO_SIG_getGravity(M, W, X) TALVO_SIG_setGravity(M, W, X) TALVO_SIG_getSpeed(M, W, X)           \
    TALVO_SIG_setSpeed(M, W, X) TALVO_SIG_getSpeedVar(M, W, X) TALVO_SIG_setSpeedVar(M, W, X)         \
    TALVO_SIG_getTangentialAccel(M, W, X) TALVO_SIG_setTangentialAccel(M, W, X)                       \
    TALVO_SIG_getTangentialAccelVar(M, W, X) TALVO_SIG_setTangentialAccelVar(M, W, X)                 \
    TALVO_SIG_getRadialAccel(M, W, X) TALVO_SIG_setRadialAccel(M, W, X)                               \
    TALVO_SIG_getRadialAccelVar(M, W, X) TALVO_SIG_setRadialAccelVar(M, W, X)                         \
    TALVO_SIG_getRotationIsDir(M, W, X) TALVO_SIG_setRotationIsDir(M, W, X)                           \
    TALVO_SIG_getStartRadius(M, W, X) TALVO_SIG_setStartRadius(M, W, X)                               \
    TALVO_SIG_getStartRadiusVar(M, W, X) TALVO_SIG_setStartRadiusVar(M, W, X)                         \
    TALVO_SIG_getEndRadius(M, W, X) TALVO_SIG_setEndRadius(M, W, X) TALVO_SIG_getEndRadiusVar(M, W, X) \
    TALVO_SIG_setEndRadiusVar(M, W, X) TALVO_SIG_getRotatePerSecond(M, W, X)                          \
    TALVO_SIG_setRotatePerSecond(M, W, X) TALVO_SIG_getRotatePerSecondVar(M, W, X)                    \
    TALVO_SIG_setRotatePerSecondVar(M, W, X)
// Kept apart from the mode rows because TALVO_BASES_PARTICLE inserts four node setters between the
// two groups, whereas the forwarded set places them side by side.
#define TALVO_OPS_PARTICLE_STATE(M, W, X)                                                      \
    TALVO_SIG_isActive(M, W, X) TALVO_SIG_isBlendAdditive(M, W, X) TALVO_SIG_setBlendAdditive(M, W, X) \
    TALVO_SIG_isAutoRemoveOnFinish(M, W, X) TALVO_SIG_setAutoRemoveOnFinish(M, W, X)
// Used for the forwarded methods only. The base list writes these four rows out by hand, since it
// needs update between postStep and updateWithNoTime. A hook added here is therefore forwarded but
// gets no base call until it is also added to the base lists.
#define TALVO_OPS_PARTICLE_HOOKS(M, W, X)                                                       \
    TALVO_SIG_initWithTotalParticles(M, W, X) TALVO_SIG_updateQuadWithParticle(M, W, X)        \
    TALVO_SIG_postStep(M, W, X) TALVO_SIG_updateWithNoTime(M, W, X)
// Comes to 37 rows: 28 for the modes, 5 for the state and 4 hooks. update and the scale and
// rotation setters are absent, because the node set listed beside this group already brings them.
#define TALVO_OPS_PARTICLE(M, W, X) \
    TALVO_OPS_PARTICLE_MODES(M, W, X) TALVO_OPS_PARTICLE_STATE(M, W, X) TALVO_OPS_PARTICLE_HOOKS(M, W, X)
// What the quad emitter adds: its batch, capacity and texture.
#define TALVO_OPS_PARTICLE_QUAD(M, W, X)                                                            \
    TALVO_SIG_isEqual(M, W, X) TALVO_OPS_NODE_FIRST(M, W, X) TALVO_OPS_PARTICLE(M, W, X)           \
    TALVO_SIG_setParticleBatchNode(M, W, X) TALVO_SIG_setTotalParticles(M, W, X) TALVO_SIG_setTexture(M, W, X)

// ---- base calls, in the order scripts see them ----
#define TALVO_BASES_PARTICLE(M, W, X)                                                              \
    TALVO_OPS_PARTICLE_MODES(M, W, X) TALVO_SIG_setScale(M, W, X) TALVO_SIG_setRotation(M, W, X)  \
    TALVO_SIG_setScaleX(M, W, X) TALVO_SIG_setScaleY(M, W, X) TALVO_OPS_PARTICLE_STATE(M, W, X)   \
    TALVO_SIG_initWithTotalParticles(M, W, X) TALVO_SIG_updateQuadWithParticle(M, W, X)           \
    TALVO_SIG_postStep(M, W, X) TALVO_SIG_update(M, W, X) TALVO_SIG_updateWithNoTime(M, W, X)
// Seven rows. Three of them, initWithTotalParticles, updateQuadWithParticle and postStep, also
// stand in the plain emitter's list, but here X is the quad emitter, so they name its versions.
// draw is the only node row in the list.
#define TALVO_BASES_PARTICLE_QUAD(M, W, X)                                                              \
    TALVO_SIG_initWithTotalParticles(M, W, X) TALVO_SIG_setTexture(M, W, X)                            \
    TALVO_SIG_updateQuadWithParticle(M, W, X) TALVO_SIG_postStep(M, W, X) TALVO_SIG_draw(M, W, X)      \
    TALVO_SIG_setParticleBatchNode(M, W, X) TALVO_SIG_setTotalParticles(M, W, X)
// The addChild forms run from one to three arguments, so by the order rule in the node table the
// longest is tried first. removeChild appears only in the form with the bool, which means that the
// one-argument form has no base call under this class.
#define TALVO_BASES_PARTICLE_BATCH(M, W, X)                                                          \
    TALVO_SIG_addChild_1(M, W, X) TALVO_OPS_NODE_ADD23(M, W, X) TALVO_SIG_removeChild_2(M, W, X)   \
    TALVO_SIG_reorderChild(M, W, X) TALVO_SIG_draw(M, W, X) TALVO_OPS_BATCH_TEXTURE(M, W, X)

// ---- classes ----
#define TALVO_FORWARDS_Lua__CCParticleSystem(M)                                          \
    TALVO_SIG_isEqual(M, Lua__CCParticleSystem, CCParticleSystem)                         \
    TALVO_OPS_NODE_FIRST(M, Lua__CCParticleSystem, CCParticleSystem)                      \
    TALVO_OPS_PARTICLE(M, Lua__CCParticleSystem, CCParticleSystem)
// Has 42 base calls against 125 forwarded rows. setScale, setRotation, setScaleX and setScaleY are
// node operations that get a base call here under CCParticleSystem. Their forwarded versions come
// with the node set, so they must not be added to TALVO_OPS_PARTICLE as well, or a callback that
// declares members would declare them twice.
#define TALVO_BASECALLS_Lua__CCParticleSystem(M) TALVO_BASES_PARTICLE(M, Lua__CCParticleSystem, CCParticleSystem)
// Unlike the emitter above, names no isEqual or node group of its own: the quad group already
// contains both, giving 1 + 87 + 37 + 3 = 128 rows. Adding either here would repeat them.
#define TALVO_FORWARDS_Lua__CCParticleSystemQuad(M) \
    TALVO_OPS_PARTICLE_QUAD(M, Lua__CCParticleSystemQuad, CCParticleSystemQuad)
#define TALVO_BASECALLS_Lua__CCParticleSystemQuad(M) \
    TALVO_BASES_PARTICLE_QUAD(M, Lua__CCParticleSystemQuad, CCParticleSystemQuad)
// Takes its node operations from TALVO_OPS_NODE_SPRITE, not from the first-overload set the
// emitters use, and adds the batch texture rows. Neither group is defined in this header, so both
// have to be visible by the time the list is expanded.
#define TALVO_FORWARDS_Lua__CCParticleBatchNode(M)                                       \
    TALVO_SIG_isEqual(M, Lua__CCParticleBatchNode, CCParticleBatchNode)                   \
    TALVO_OPS_NODE_SPRITE(M, Lua__CCParticleBatchNode, CCParticleBatchNode)               \
    TALVO_OPS_BATCH_TEXTURE(M, Lua__CCParticleBatchNode, CCParticleBatchNode)
#define TALVO_BASECALLS_Lua__CCParticleBatchNode(M) \
    TALVO_BASES_PARTICLE_BATCH(M, Lua__CCParticleBatchNode, CCParticleBatchNode)

// The presets override what the quad emitter does; their one base call
// is their own initialisation.
#define TALVO_FORWARDS_Lua__CCParticleFire(M) TALVO_OPS_PARTICLE_QUAD(M, Lua__CCParticleFire, CCParticleFire)
// Though the quad emitter's list also has this row, X is CCParticleFire here, so the entry names
// the preset's own initialisation. The other presets follow the same pattern, and only W and X
// change; a wrong X copied from a neighbour would still expand, but would tie the wrapper to
// another effect.
#define TALVO_BASECALLS_Lua__CCParticleFire(M) TALVO_SIG_initWithTotalParticles(M, Lua__CCParticleFire, CCParticleFire)
#define TALVO_FORWARDS_Lua__CCParticleFireworks(M) \
    TALVO_OPS_PARTICLE_QUAD(M, Lua__CCParticleFireworks, CCParticleFireworks)
#define TALVO_BASECALLS_Lua__CCParticleFireworks(M) \
    TALVO_SIG_initWithTotalParticles(M, Lua__CCParticleFireworks, CCParticleFireworks)
#define TALVO_FORWARDS_Lua__CCParticleSun(M) TALVO_OPS_PARTICLE_QUAD(M, Lua__CCParticleSun, CCParticleSun)
#define TALVO_BASECALLS_Lua__CCParticleSun(M) TALVO_SIG_initWithTotalParticles(M, Lua__CCParticleSun, CCParticleSun)
#define TALVO_FORWARDS_Lua__CCParticleGalaxy(M) TALVO_OPS_PARTICLE_QUAD(M, Lua__CCParticleGalaxy, CCParticleGalaxy)
#define TALVO_BASECALLS_Lua__CCParticleGalaxy(M) \
    TALVO_SIG_initWithTotalParticles(M, Lua__CCParticleGalaxy, CCParticleGalaxy)
#define TALVO_FORWARDS_Lua__CCParticleFlower(M) TALVO_OPS_PARTICLE_QUAD(M, Lua__CCParticleFlower, CCParticleFlower)
#define TALVO_BASECALLS_Lua__CCParticleFlower(M) \
    TALVO_SIG_initWithTotalParticles(M, Lua__CCParticleFlower, CCParticleFlower)
#define TALVO_FORWARDS_Lua__CCParticleMeteor(M) TALVO_OPS_PARTICLE_QUAD(M, Lua__CCParticleMeteor, CCParticleMeteor)
#define TALVO_BASECALLS_Lua__CCParticleMeteor(M) \
    TALVO_SIG_initWithTotalParticles(M, Lua__CCParticleMeteor, CCParticleMeteor)
#define TALVO_FORWARDS_Lua__CCParticleSpiral(M) TALVO_OPS_PARTICLE_QUAD(M, Lua__CCParticleSpiral, CCParticleSpiral)
#define TALVO_BASECALLS_Lua__CCParticleSpiral(M) \
    TALVO_SIG_initWithTotalParticles(M, Lua__CCParticleSpiral, CCParticleSpiral)
#define TALVO_FORWARDS_Lua__CCParticleExplosion(M) \
    TALVO_OPS_PARTICLE_QUAD(M, Lua__CCParticleExplosion, CCParticleExplosion)
#define TALVO_BASECALLS_Lua__CCParticleExplosion(M) \
    TALVO_SIG_initWithTotalParticles(M, Lua__CCParticleExplosion, CCParticleExplosion)
#define TALVO_FORWARDS_Lua__CCParticleSmoke(M) TALVO_OPS_PARTICLE_QUAD(M, Lua__CCParticleSmoke, CCParticleSmoke)
#define TALVO_BASECALLS_Lua__CCParticleSmoke(M) \
    TALVO_SIG_initWithTotalParticles(M, Lua__CCParticleSmoke, CCParticleSmoke)
#define TALVO_FORWARDS_Lua__CCParticleSnow(M) TALVO_OPS_PARTICLE_QUAD(M, Lua__CCParticleSnow, CCParticleSnow)
#define TALVO_BASECALLS_Lua__CCParticleSnow(M) TALVO_SIG_initWithTotalParticles(M, Lua__CCParticleSnow, CCParticleSnow)
#define TALVO_FORWARDS_Lua__CCParticleRain(M) TALVO_OPS_PARTICLE_QUAD(M, Lua__CCParticleRain, CCParticleRain)
#define TALVO_BASECALLS_Lua__CCParticleRain(M) TALVO_SIG_initWithTotalParticles(M, Lua__CCParticleRain, CCParticleRain)

// Has 14 entries: the emitter, the quad emitter, the batch node and the eleven presets. A new
// preset needs an entry here as well as its own FORWARDS and BASECALLS lists; without the entry, a
// callback run over this list never meets the class. Notes on single entries belong above the
// #define, since a line comment placed before a trailing backslash would swallow the continued
// lines after it.
#define TALVO_WRAPPER_CLASSES_Particle(M)                                                  \
    M(Lua__CCParticleSystem, CCParticleSystem, (Lua__CCParticleSystem();))                 \
    M(Lua__CCParticleSystemQuad, CCParticleSystemQuad, (Lua__CCParticleSystemQuad();))     \
    M(Lua__CCParticleBatchNode, CCParticleBatchNode, (Lua__CCParticleBatchNode();))        \
    M(Lua__CCParticleFire, CCParticleFire, (Lua__CCParticleFire();))                       \
    M(Lua__CCParticleFireworks, CCParticleFireworks, (Lua__CCParticleFireworks();))        \
    M(Lua__CCParticleSun, CCParticleSun, (Lua__CCParticleSun();))                          \
    M(Lua__CCParticleGalaxy, CCParticleGalaxy, (Lua__CCParticleGalaxy();))                 \
    M(Lua__CCParticleFlower, CCParticleFlower, (Lua__CCParticleFlower();))                 \
    M(Lua__CCParticleMeteor, CCParticleMeteor, (Lua__CCParticleMeteor();))                 \
    M(Lua__CCParticleSpiral, CCParticleSpiral, (Lua__CCParticleSpiral();))                 \
    M(Lua__CCParticleExplosion, CCParticleExplosion, (Lua__CCParticleExplosion();))        \
    M(Lua__CCParticleSmoke, CCParticleSmoke, (Lua__CCParticleSmoke();))                    \
    M(Lua__CCParticleSnow, CCParticleSnow, (Lua__CCParticleSnow();))                       \
    M(Lua__CCParticleRain, CCParticleRain, (Lua__CCParticleRain();))

#endif
