#ifndef SDK_QUARTZCORE_CAEMITTERCELL_H
#define SDK_QUARTZCORE_CAEMITTERCELL_H

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "QuartzCore/CGColor.h"

#include <string>
#include <vector>

class CGImage;

// One kind of particle of an emitter layer: how many are born per second,
// how long they live, how they move and how they look. A cell's own
// cells are emitted by every particle of this cell (see CAEmitterLayer
// for the particle model). Made with CAEmitterCell::emitterCell()
// (autoreleased) or new (owned). Values that a caller never sets keep
// the platform's defaults: zero, except colour (opaque white), scale 1,
// contents scale 1 and enabled.
class CAEmitterCell : public NSObject {
public:
    CAEmitterCell() = default;
    ~CAEmitterCell() override;
    static CAEmitterCell* emitterCell();

    const std::string& name() const { return m_sName; }
    void setName(const std::string& n) { m_sName = n; }
    bool isEnabled() const { return m_bEnabled; }
    void setEnabled(bool e) { m_bEnabled = e; }

    // Particles per second (per emitting particle for a sub-cell).
    float birthRate() const { return m_fBirthRate; }
    void setBirthRate(float r) { m_fBirthRate = r; }
    // Seconds, ± range.
    float lifetime() const { return m_fLifetime; }
    void setLifetime(float t) { m_fLifetime = t; }
    float lifetimeRange() const { return m_fLifetimeRange; }
    void setLifetimeRange(float r) { m_fLifetimeRange = r; }

    // Points per second, ± range, in the emission direction.
    CGFloat velocity() const { return m_fVelocity; }
    void setVelocity(CGFloat v) { m_fVelocity = v; }
    CGFloat velocityRange() const { return m_fVelocityRange; }
    void setVelocityRange(CGFloat r) { m_fVelocityRange = r; }
    // Points per second², in the layer's space (y grows downwards).
    CGFloat xAcceleration() const { return m_fXAcceleration; }
    void setXAcceleration(CGFloat a) { m_fXAcceleration = a; }
    CGFloat yAcceleration() const { return m_fYAcceleration; }
    void setYAcceleration(CGFloat a) { m_fYAcceleration = a; }

    // Radians: longitude in the layer's plane (0 = +x, -π/2 = up), latitude
    // out of it; the range is the width of the spread around both.
    CGFloat emissionLongitude() const { return m_fEmissionLongitude; }
    void setEmissionLongitude(CGFloat a) { m_fEmissionLongitude = a; }
    CGFloat emissionLatitude() const { return m_fEmissionLatitude; }
    void setEmissionLatitude(CGFloat a) { m_fEmissionLatitude = a; }
    CGFloat emissionRange() const { return m_fEmissionRange; }
    void setEmissionRange(CGFloat a) { m_fEmissionRange = a; }

    // Size as a factor of the contents' size, ± range, changing by speed
    // per second.
    CGFloat scale() const { return m_fScale; }
    void setScale(CGFloat s) { m_fScale = s; }
    CGFloat scaleRange() const { return m_fScaleRange; }
    void setScaleRange(CGFloat r) { m_fScaleRange = r; }
    CGFloat scaleSpeed() const { return m_fScaleSpeed; }
    void setScaleSpeed(CGFloat s) { m_fScaleSpeed = s; }

    // Radians per second, ± range.
    CGFloat spin() const { return m_fSpin; }
    void setSpin(CGFloat s) { m_fSpin = s; }
    CGFloat spinRange() const { return m_fSpinRange; }
    void setSpinRange(CGFloat r) { m_fSpinRange = r; }

    // Seconds of the emitter's time (a parent particle's age for a
    // sub-cell) when this cell starts emitting, and for how long (0: until
    // the emitter ends).
    double beginTime() const { return m_dBeginTime; }
    void setBeginTime(double t) { m_dBeginTime = t; }
    double duration() const { return m_dDuration; }
    void setDuration(double d) { m_dDuration = d; }

    // Colour of a new particle, each component ± its range, changing by
    // its speed per second; all clamped to 0..1.
    const CGColor& color() const { return m_tColor; }
    void setColor(const CGColor& c) { m_tColor = c; }
    float redRange() const { return m_fRedRange; }
    void setRedRange(float r) { m_fRedRange = r; }
    float greenRange() const { return m_fGreenRange; }
    void setGreenRange(float r) { m_fGreenRange = r; }
    float blueRange() const { return m_fBlueRange; }
    void setBlueRange(float r) { m_fBlueRange = r; }
    float alphaRange() const { return m_fAlphaRange; }
    void setAlphaRange(float r) { m_fAlphaRange = r; }
    float redSpeed() const { return m_fRedSpeed; }
    void setRedSpeed(float s) { m_fRedSpeed = s; }
    float greenSpeed() const { return m_fGreenSpeed; }
    void setGreenSpeed(float s) { m_fGreenSpeed = s; }
    float blueSpeed() const { return m_fBlueSpeed; }
    void setBlueSpeed(float s) { m_fBlueSpeed = s; }
    float alphaSpeed() const { return m_fAlphaSpeed; }
    void setAlphaSpeed(float s) { m_fAlphaSpeed = s; }

    // The particle's image (null: the particle is not drawn, though it
    // still emits its own cells). Retained.
    CGImage* contents() const { return m_pContents; }
    void setContents(CGImage* image);
    // Image pixels per point.
    CGFloat contentsScale() const { return m_fContentsScale; }
    void setContentsScale(CGFloat s) { m_fContentsScale = s; }

    // The cells every particle of this cell emits. Retained.
    const std::vector<CAEmitterCell*>& emitterCells() const { return m_emitterCells; }
    void setEmitterCells(const std::vector<CAEmitterCell*>& cells);

    const char* className() const override { return "CAEmitterCell"; }

private:
    std::string m_sName;
    bool m_bEnabled = true;
    float m_fBirthRate = 0;
    float m_fLifetime = 0;
    float m_fLifetimeRange = 0;
    CGFloat m_fVelocity = 0;
    CGFloat m_fVelocityRange = 0;
    CGFloat m_fXAcceleration = 0;
    CGFloat m_fYAcceleration = 0;
    CGFloat m_fEmissionLongitude = 0;
    CGFloat m_fEmissionLatitude = 0;
    CGFloat m_fEmissionRange = 0;
    CGFloat m_fScale = 1;
    CGFloat m_fScaleRange = 0;
    CGFloat m_fScaleSpeed = 0;
    CGFloat m_fSpin = 0;
    CGFloat m_fSpinRange = 0;
    double m_dBeginTime = 0;
    double m_dDuration = 0;
    CGColor m_tColor{1, 1, 1, 1};
    float m_fRedRange = 0, m_fGreenRange = 0, m_fBlueRange = 0, m_fAlphaRange = 0;
    float m_fRedSpeed = 0, m_fGreenSpeed = 0, m_fBlueSpeed = 0, m_fAlphaSpeed = 0;
    CGImage* m_pContents = nullptr;
    CGFloat m_fContentsScale = 1;
    std::vector<CAEmitterCell*> m_emitterCells;
};

#endif
