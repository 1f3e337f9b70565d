/*
 * Declares grid actions that deform a 3D mesh, together with the settings each one keeps between
 * updates. An action comes from its static create, or from calling initWithDuration on an object
 * made by hand. Where there is an amplitude, update multiplies it by a rate, and both can be
 * changed while the action runs, to be picked up by the next update. CCFlipY3D derives from
 * CCFlipX3D to share its one-cell setup.
 */
#ifndef TALVO2D_ACTIONS_CCACTIONGRID3D_H
#define TALVO2D_ACTIONS_CCACTIONGRID3D_H

#include "actions/CCActionGrid.h"

NS_CC_BEGIN

// The effects that bend a CCGrid3D mesh with a closed formula of the
// normalised time: each update reads the original mesh and writes the
// current one, so nothing accumulates between frames.

// Waves running diagonally across the mesh in depth.
class CC_DLL CCWaves3D : public CCGrid3DAction
{
public:
    // The inherited initWithDuration(duration, size) stays callable through the using declaration
    // below and leaves these defaults in force: with zero amplitude, update writes the resting
    // mesh.
    CCWaves3D() : m_nWaves(0), m_fAmplitude(0), m_fAmplitudeRate(1) {}

    inline float getAmplitude(void) { return m_fAmplitude; }
    inline void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    // Overrides a base virtual, so code that holds just a base pointer can read and scale the
    // strength.
    virtual float getAmplitudeRate(void) override { return m_fAmplitudeRate; }
    virtual void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;

    static CCWaves3D* create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);

protected:
    // Full cycles of the sine while time runs from 0 to 1. A value of 0 freezes the wave in place
    // rather than flattening it.
    unsigned int m_nWaves;
    // Peak change of depth in vertex units, before the rate is applied.
    float m_fAmplitude;
    // Multiplies the amplitude: 0 brings the mesh back to rest, and a negative value turns crests
    // into troughs.
    float m_fAmplitudeRate;
};

// The picture turns about its vertical centre line (a 1 x 1 grid).
class CC_DLL CCFlipX3D : public CCGrid3DAction
{
public:
    using CCGridAction::initWithDuration;
    // Takes no size because it sets the one-cell grid itself.
    virtual bool initWithDuration(float duration);
    // The grid must be 1 x 1; any other size is refused.
    virtual bool initWithSize(const CCSize& gridSize, float duration);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;

    static CCFlipX3D* create(float duration);
};

// The picture turns about its horizontal centre line.
class CC_DLL CCFlipY3D : public CCFlipX3D
{
public:
    virtual void update(float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    // Needed beside the inherited create, which would build a CCFlipX3D.
    static CCFlipY3D* create(float duration);
};

// A lens over a circle of the mesh; computed once per position.
class CC_DLL CCLens3D : public CCGrid3DAction
{
public:
    // Starts dirty so that the first update with a grid does the work.
    CCLens3D() : m_fRadius(0), m_fLensEffect(0.7f), m_bConcave(false), m_bDirty(true) {}

    inline float getLensEffect(void) { return m_fLensEffect; }
    // update reads this during a recomputation. Set it after init, which puts back 0.7, and before
    // the update that is meant to use it.
    inline void setLensEffect(float fLensEffect) { m_fLensEffect = fLensEffect; }
    inline void setConcave(bool bConcave) { m_bConcave = bConcave; }
    // The reference points into the action: it follows later setPosition calls and must not
    // outlive the object.
    inline const CCPoint& getPosition(void) { return m_position; }
    void setPosition(const CCPoint& position);

    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;

    static CCLens3D* create(float duration, const CCSize& gridSize, const CCPoint& position, float radius);

protected:
    // In the same coordinates as the mesh vertices, since update subtracts one from the other
    // directly.
    CCPoint m_position;
    float m_fRadius;
    // Both the exponent of the bulge's profile and a factor on its height. With 1, the height
    // falls in a straight line towards the rim.
    float m_fLensEffect;
    // With a positive effect, true pushes the vertices to lower z instead of higher.
    bool m_bConcave;
    // Set by init and by a changed position, cleared once update has written the mesh.
    bool m_bDirty;
};

// Rings spreading from a point, fading towards the radius.
class CC_DLL CCRipple3D : public CCGrid3DAction
{
public:
    CCRipple3D() : m_fRadius(0), m_nWaves(0), m_fAmplitude(0), m_fAmplitudeRate(1) {}

    inline const CCPoint& getPosition(void) { return m_position; }
    // Needs no dirty flag, unlike CCLens3D, because update works the ripple out afresh each time.
    inline void setPosition(const CCPoint& position) { m_position = position; }
    inline float getAmplitude(void) { return m_fAmplitude; }
    inline void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    virtual float getAmplitudeRate(void) override { return m_fAmplitudeRate; }
    virtual void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                          unsigned int waves, float amplitude);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;

    static CCRipple3D* create(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                              unsigned int waves, float amplitude);

protected:
    CCPoint m_position;
    // Vertices at this distance or further stay at rest, so 0 switches the ripple off.
    float m_fRadius;
    unsigned int m_nWaves;
    float m_fAmplitude;
    float m_fAmplitudeRate;
};

// Every vertex shaken by a random offset each frame. A range of 0 or
// less has no offsets to draw from and is refused.
class CC_DLL CCShaky3D : public CCGrid3DAction
{
public:
    // A range of 0 makes update return at once until an init supplies a valid one.
    CCShaky3D() : m_nRandrange(0), m_bShakeZ(false) {}

    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize& gridSize, int range, bool shakeZ);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;

    static CCShaky3D* create(float duration, const CCSize& gridSize, int range, bool shakeZ);

protected:
    // Between 1 and INT_MAX / 2 once initWithDuration has accepted it.
    int m_nRandrange;
    // When false, the vertices shake in x and y and keep their depth.
    bool m_bShakeZ;
};

// The interior of the mesh sways like liquid; the border stays.
class CC_DLL CCLiquid : public CCGrid3DAction
{
public:
    CCLiquid() : m_nWaves(0), m_fAmplitude(0), m_fAmplitudeRate(1) {}

    inline float getAmplitude(void) { return m_fAmplitude; }
    inline void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    virtual float getAmplitudeRate(void) override { return m_fAmplitudeRate; }
    virtual void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;

    static CCLiquid* create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);

protected:
    unsigned int m_nWaves;
    // Largest shift along x, and likewise along y, before the rate is applied.
    float m_fAmplitude;
    float m_fAmplitudeRate;
};

// Waves across the picture's plane, sideways and/or up and down.
class CC_DLL CCWaves : public CCGrid3DAction
{
public:
    // Both directions start switched off, in which case update changes nothing in the shape.
    CCWaves() : m_nWaves(0), m_fAmplitude(0), m_fAmplitudeRate(1), m_bVertical(false), m_bHorizontal(false) {}

    inline float getAmplitude(void) { return m_fAmplitude; }
    inline void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    virtual float getAmplitudeRate(void) override { return m_fAmplitudeRate; }
    virtual void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude,
                          bool horizontal, bool vertical);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;

    static CCWaves* create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude,
                           bool horizontal, bool vertical);

protected:
    unsigned int m_nWaves;
    float m_fAmplitude;
    float m_fAmplitudeRate;
    // Moves x by a sine of y.
    bool m_bVertical;
    // Moves y by a sine of x; with m_bVertical also set, that is the x already moved.
    bool m_bHorizontal;
};

// The mesh twisted about a point, more the further from the grid centre.
class CC_DLL CCTwirl : public CCGrid3DAction
{
public:
    CCTwirl() : m_nTwirls(0), m_fAmplitude(0), m_fAmplitudeRate(1) {}

    inline const CCPoint& getPosition(void) { return m_position; }
    // Moves the centre of the turn but not the angles, which depend on grid indices alone.
    inline void setPosition(const CCPoint& position) { m_position = position; }
    inline float getAmplitude(void) { return m_fAmplitude; }
    inline void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    virtual float getAmplitudeRate(void) override { return m_fAmplitudeRate; }
    virtual void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize& gridSize, CCPoint position, unsigned int twirls,
                          float amplitude);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;

    static CCTwirl* create(float duration, const CCSize& gridSize, CCPoint position, unsigned int twirls,
                           float amplitude);

protected:
    CCPoint m_position;
    // Full swings over the action's duration, each twisting one way and then the other.
    unsigned int m_nTwirls;
    // Scales an angle, not a distance: at the peak of a swing, a tenth of this in radians per cell
    // away from the grid's middle.
    float m_fAmplitude;
    float m_fAmplitudeRate;
};

NS_CC_END

#endif
