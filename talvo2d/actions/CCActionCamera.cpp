/*
 * Moves the eye of a node's camera over time. The base class reads the camera's centre, eye and up
 * vector at the start, and the orbit then works out a fresh eye position in each update from a
 * radius and two angles around that recorded centre. The start has to come before the updates,
 * since it also fills in NaN start values and converts the start angles to radians. The camera is
 * fetched from the target again at each use, and a missing one is reported instead of being
 * followed.
 */
#include "actions/CCActionCamera.h"

#include <cfloat>
#include <cmath>

#include "CCCamera.h"
#include "actions/ActionCopy.h"
#include "actions/ActionMath.h"
#include "base_nodes/CCNode.h"
#include "support/InputCheck.h"

NS_CC_BEGIN

namespace {
const float kDegreesToRadians = 0.01745329252f;
const float kRadiansToDegrees = 57.29577951f;
}  // namespace

CCActionCamera::CCActionCamera()
    : m_fCenterXOrig(0), m_fCenterYOrig(0), m_fCenterZOrig(0)
    , m_fEyeXOrig(0), m_fEyeYOrig(0), m_fEyeZOrig(0)
    , m_fUpXOrig(0), m_fUpYOrig(0), m_fUpZOrig(0)
{
}

// With a null target or a missing camera the recorded vectors keep the values they had, which are
// zeros on a first start.
void CCActionCamera::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (!pTarget) return;
    // The camera is asked once and must be there: an override of getCamera
    // may answer nil.
    CCCamera* camera = pTarget->getCamera();  // override: asked once, nil refused
    if (!camera) {
        refuseInput("CCActionCamera: the target has no camera; the action does nothing");
        return;
    }
    camera->getCenterXYZ(&m_fCenterXOrig, &m_fCenterYOrig, &m_fCenterZOrig);
    camera->getEyeXYZ(&m_fEyeXOrig, &m_fEyeYOrig, &m_fEyeZOrig);
    camera->getUpXYZ(&m_fUpXOrig, &m_fUpYOrig, &m_fUpZOrig);
}

// Wraps this very action and runs its time backwards, so no second set of start values and deltas
// is worked out here.
CCActionInterval* CCActionCamera::reverse()
{
    return CCReverseTime::create(this);
}

CCOrbitCamera::CCOrbitCamera()
    : m_fRadius(0), m_fDeltaRadius(0), m_fAngleZ(0), m_fDeltaAngleZ(0), m_fAngleX(0), m_fDeltaAngleX(0)
    , m_fRadZ(0), m_fRadDeltaZ(0), m_fRadX(0), m_fRadDeltaX(0)
{
}

CCOrbitCamera* CCOrbitCamera::create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX)
{
    CCOrbitCamera* pRet = new CCOrbitCamera();
    if (pRet->initWithDuration(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

CCObject* CCOrbitCamera::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCOrbitCamera* pRet = copyTargetOf<CCOrbitCamera>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    // The start values are handed over as they stand now. Once a start has replaced a NaN, the
    // copy gets the number that was found and will not read it from its own camera.
    pRet->initWithDuration(m_fDuration, m_fRadius, m_fDeltaRadius, m_fAngleZ, m_fDeltaAngleZ, m_fAngleX,
                           m_fDeltaAngleX);
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

bool CCOrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX)
{
    if (!CCActionInterval::initWithDuration(t)) return false;
    m_fRadius = radius;
    m_fDeltaRadius = deltaRadius;
    m_fAngleZ = angleZ;
    m_fDeltaAngleZ = deltaAngleZ;
    m_fAngleX = angleX;
    m_fDeltaAngleX = deltaAngleX;
    // Just the deltas are converted here. The start angles may still be NaN, so their conversion
    // waits for startWithTarget.
    m_fRadDeltaZ = deltaAngleZ * kDegreesToRadians;
    m_fRadDeltaX = deltaAngleX * kDegreesToRadians;
    return true;
}

void CCOrbitCamera::startWithTarget(CCNode* pTarget)
{
    CCActionCamera::startWithTarget(pTarget);
    if (!pTarget) return;
    float r, zenith, azimuth;
    sphericalRadius(&r, &zenith, &azimuth);
    // The found values overwrite the NaN, so a later start reuses them even if the camera has
    // moved since. If there was no camera, sphericalRadius gave zeros and those are kept.
    if (std::isnan(m_fRadius)) m_fRadius = r;
    if (std::isnan(m_fAngleZ)) m_fAngleZ = zenith * kRadiansToDegrees;
    if (std::isnan(m_fAngleX)) m_fAngleX = azimuth * kRadiansToDegrees;
    m_fRadZ = m_fAngleZ * kDegreesToRadians;
    m_fRadX = m_fAngleX * kDegreesToRadians;
}

// Turns radius, zenith and azimuth into a point. With a start radius of 1, angleZ 90, angleX 0 and
// deltaAngleX 360, the eye begins at +r on the x axis from the centre; at dt 0.5 the azimuth is pi
// and the eye is at -r.
void CCOrbitCamera::update(float dt)
{
    if (!m_pTarget) return;
    // The radius counts in multiples of getZEye, so 1 means that distance and not one unit.
    float r = (m_fRadius + m_fDeltaRadius * dt) * CCCamera::getZEye();
    float za = m_fRadZ + m_fRadDeltaZ * dt;
    float xa = m_fRadX + m_fRadDeltaX * dt;
    float i = sinf(za) * cosf(xa) * r + m_fCenterXOrig;
    float j = sinf(za) * sinf(xa) * r + m_fCenterYOrig;
    float k = cosf(za) * r + m_fCenterZOrig;
    CCCamera* camera = m_pTarget->getCamera();  // override: asked once, nil refused
    if (!camera) {
        // Said once: the step comes every frame.
        static bool said = false;
        refuseInputOnce(said, "CCOrbitCamera: the target has no camera; the step does nothing");
        return;
    }
    camera->setEyeXYZ(i, j, k);
}

// The inverse of the formula in update: reads the camera's present eye and centre and returns the
// angles in radians. All three results are written on the failing paths too, because
// startWithTarget passes uninitialised variables.
void CCOrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth)
{
    float ex, ey, ez, cx, cy, cz, x, y, z;
    float r;
    float s;
    if (!m_pTarget) {
        // The camera is the target's: without one there is nothing to read.
        *newRadius = *zenith = *azimuth = 0;
        refuseInput("CCOrbitCamera: sphericalRadius needs a target");
        return;
    }
    CCCamera* pCamera = m_pTarget->getCamera();  // override: asked once, nil refused
    if (!pCamera) {
        *newRadius = *zenith = *azimuth = 0;
        refuseInput("CCOrbitCamera: the target has no camera");
        return;
    }
    pCamera->getEyeXYZ(&ex, &ey, &ez);
    pCamera->getCenterXYZ(&cx, &cy, &cz);

    x = ex - cx;
    y = ey - cy;
    z = ez - cz;

    r = sqrtf(powf(x, 2) + powf(y, 2) + powf(z, 2));
    s = sqrtf(powf(x, 2) + powf(y, 2));
    // An eye on the centre would divide by zero below.
    if (s == 0.0f) s = FLT_EPSILON;
    if (r == 0.0f) r = FLT_EPSILON;

    *zenith = acosf(z / r);
    // asinf covers only -90 to 90 degrees, so the half with negative x is mirrored. For x = -1, y
    // = 1 it gives 45 degrees, and 180 - 45 = 135 is the azimuth wanted.
    if (x < 0) {
        *azimuth = kActionPi - asinf(y / s);
    } else {
        *azimuth = asinf(y / s);
    }
    *newRadius = r / CCCamera::getZEye();
}

NS_CC_END
