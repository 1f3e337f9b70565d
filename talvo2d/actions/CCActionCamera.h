#ifndef TALVO2D_ACTIONS_CCACTIONCAMERA_H
#define TALVO2D_ACTIONS_CCACTIONCAMERA_H

#include "actions/CCActionInterval.h"

NS_CC_BEGIN

// Base of the actions that move a node's camera: records the camera's
// centre, eye and up vector when it starts.
class CC_DLL CCActionCamera : public CCActionInterval
{
public:
    CCActionCamera();

    virtual void startWithTarget(CCNode* pTarget) override;
    virtual CCActionInterval* reverse() override;

protected:
    float m_fCenterXOrig;
    float m_fCenterYOrig;
    float m_fCenterZOrig;
    float m_fEyeXOrig;
    float m_fEyeYOrig;
    float m_fEyeZOrig;
    float m_fUpXOrig;
    float m_fUpYOrig;
    float m_fUpZOrig;
};

// Moves the camera's eye over a sphere around the centre: radius, zenith
// and azimuth change linearly. NaN start values are taken from the camera
// at the first start.
class CC_DLL CCOrbitCamera : public CCActionCamera
{
public:
    CCOrbitCamera();

    static CCOrbitCamera* create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX);
    bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                          float deltaAngleX);
    void sphericalRadius(float* r, float* zenith, float* azimuth);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;

protected:
    float m_fRadius;
    float m_fDeltaRadius;
    float m_fAngleZ;
    float m_fDeltaAngleZ;
    float m_fAngleX;
    float m_fDeltaAngleX;
    float m_fRadZ;
    float m_fRadDeltaZ;
    float m_fRadX;
    float m_fRadDeltaX;
};

NS_CC_END

#endif
