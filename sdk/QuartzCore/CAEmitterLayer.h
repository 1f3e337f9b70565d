#ifndef SDK_QUARTZCORE_CAEMITTERLAYER_H
#define SDK_QUARTZCORE_CAEMITTERLAYER_H

#include "QuartzCore/CAEmitterCell.h"
#include "QuartzCore/CALayer.h"

#include <cstdint>
#include <string>
#include <vector>

extern const char* const kCAEmitterLayerUnordered;
extern const char* const kCAEmitterLayerOldestFirst;
extern const char* const kCAEmitterLayerOldestLast;
extern const char* const kCAEmitterLayerBackToFront;
extern const char* const kCAEmitterLayerAdditive;

namespace sdk {
// One live particle, in the emitter layer's space (points, y down).
struct EmitterParticle {
    CAEmitterCell* cell = nullptr;  // held by the layer while the particle lives
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    float age = 0, lifetime = 0;
    float scale = 1, scaleSpeed = 0;
    float rotation = 0, spin = 0;
    float r = 1, g = 1, b = 1, a = 1;  // straight alpha, 0..1
    float dr = 0, dg = 0, db = 0, da = 0;
    // Fractional births owed to each of the cell's own cells.
    std::vector<double> owed;
};
}  // namespace sdk

// A layer whose content is particles emitted by its cells from one point.
//
// The particle model (what the platform documents, made deterministic):
// - Time moves in fixed steps of 1/60 s from the layer's first
//   advanceToTime() on; the same seed and the same times give the same
//   particles on every machine (the generator is the layer's own).
// - A top-level cell emits from emitterPosition while the layer's time
//   is within [beginTime, beginTime + duration) (duration 0: no end);
//   a sub-cell emits from each particle of its parent cell while that
//   particle's age is within the same window (and the particle lives).
// - Rates multiply down the tree by the layer's birthRate: a cell emits
//   cell.birthRate × layer.birthRate particles per second per emitter
//   (the layer, or one parent particle). Births owed are carried between
//   steps and spread evenly over the step; a birth rate of 0 on the layer
//   stops every birth, and particles already alive live out their lives.
// - A new particle's lifetime, velocity, scale and spin are the cell's
//   value ± its range (uniform) times the layer's multiplier; its
//   direction lies in a cone of half the emission range around the
//   emission longitude and latitude, every direction of the cone equally
//   likely; the part of the motion out of the layer's plane is not drawn. It starts where its emitter is at its birth, without the
//   emitter's velocity.
// - Its colour is the cell's colour ± each range, clamped to 0..1, times
//   the colour of the particle that emitted it; each component then
//   changes by its speed per second, clamped to 0..1. Scale changes by
//   scale speed and stops at 0; acceleration and spin act every step.
// - At most kMaxParticles live at once; births beyond that are dropped
//   (logged once per layer), so no rate can exhaust memory.
class CAEmitterLayer : public CALayer {
public:
    static constexpr size_t kMaxParticles = 20000;
    static constexpr double kStep = 1.0 / 60;

    CAEmitterLayer() = default;
    ~CAEmitterLayer() override;

    const std::vector<CAEmitterCell*>& emitterCells() const { return m_emitterCells; }
    void setEmitterCells(const std::vector<CAEmitterCell*>& cells);

    // In the layer's own space.
    const CGPoint& emitterPosition() const { return m_tEmitterPosition; }
    void setEmitterPosition(const CGPoint& p) { m_tEmitterPosition = p; }
    const std::string& renderMode() const { return m_sRenderMode; }
    void setRenderMode(const std::string& m) { m_sRenderMode = m; }

    // Multipliers of every cell's values.
    float birthRate() const { return m_fBirthRate; }
    void setBirthRate(float r) { m_fBirthRate = r; }
    float lifetime() const { return m_fLifetime; }
    void setLifetime(float t) { m_fLifetime = t; }
    float velocity() const { return m_fVelocity; }
    void setVelocity(float v) { m_fVelocity = v; }
    float scale() const { return m_fScale; }
    void setScale(float s) { m_fScale = s; }
    float spin() const { return m_fSpin; }
    void setSpin(float s) { m_fSpin = s; }
    // Seeds the layer's random generator (and restarts its sequence).
    unsigned seed() const { return m_uSeed; }
    void setSeed(unsigned s);

    // Runs the simulation in fixed steps up to time t (seconds on the
    // media clock); the first call only starts the layer's time. A jump of
    // more than ten seconds is not caught up: the layer skips ahead.
    void advanceToTime(double t);
    // One step of dt seconds (tests and the fixed-step driver).
    void simulateStep(double dt);
    // The layer's own time: seconds simulated so far.
    double layerTime() const { return m_dLayerTime; }

    const std::vector<sdk::EmitterParticle>& particles() const { return m_particles; }

    const char* className() const override { return "CAEmitterLayer"; }

private:
    double random01();
    double randomSigned() { return random01() * 2 - 1; }
    // Births owed by a rate over span seconds; at most what the cap leaves.
    long takeBirths(double* owed, double rate, double span);
    // Where an emitter is, and how long before the end of the step.
    struct Spot {
        float x, y;
        double before;
    };
    void emit(CAEmitterCell* cell, long count, Spot from, Spot to, const sdk::EmitterParticle* parent);
    void advance(sdk::EmitterParticle& p, float h) const;
    void holdLiveCells();

    std::vector<CAEmitterCell*> m_emitterCells;
    std::vector<CAEmitterCell*> m_heldCells;
    std::vector<double> m_owed;  // per top-level cell
    std::vector<sdk::EmitterParticle> m_particles;
    CGPoint m_tEmitterPosition;
    std::string m_sRenderMode = kCAEmitterLayerUnordered;
    float m_fBirthRate = 1, m_fLifetime = 1, m_fVelocity = 1, m_fScale = 1, m_fSpin = 1;
    unsigned m_uSeed = 0;
    uint64_t m_ullRandom = 0;
    bool m_bStarted = false;
    double m_dStartTime = 0;
    long long m_llSteps = 0;
    double m_dLayerTime = 0;
    bool m_bCapLogged = false;
};

#endif
