/*
 * Declares the camera's three vectors and the matrix cached from them, with a flag that tells when
 * the cache is behind.
 */
#ifndef TALVO2D_CCCAMERA_H
#define TALVO2D_CCCAMERA_H

#include "cocoa/CCObject.h"
#include "kmath/kmath.h"

NS_CC_BEGIN

// A look-at view that a node applies after its own transform, around its
// anchor point. An unchanged camera changes nothing.
class CCCamera : public CCObject
{
public:
    CCCamera(void);
    ~CCCamera(void);

    void init(void);
    const char* description(void);

    // True makes the next locate() rebuild the matrix from the stored vectors; false keeps the
    // cached one, even if a vector has changed since.
    void setDirty(bool bValue) { m_bDirty = bValue; }
    bool isDirty(void) { return m_bDirty; }

    void restore(void);
    void locate(void);

    void setEyeXYZ(float fEyeX, float fEyeY, float fEyeZ);
    void setCenterXYZ(float fCenterX, float fCenterY, float fCenterZ);
    void setUpXYZ(float fUpX, float fUpY, float fUpZ);

    // These getters write through all three pointers unchecked, so none may be null.
    void getEyeXYZ(float* pEyeX, float* pEyeY, float* pEyeZ);
    void getCenterXYZ(float* pCenterX, float* pCenterY, float* pCenterZ);
    void getUpXYZ(float* pUpX, float* pUpY, float* pUpZ);

    static float getZEye();

protected:
    float m_fEyeX;
    float m_fEyeY;
    float m_fEyeZ;
    float m_fCenterX;
    float m_fCenterY;
    float m_fCenterZ;
    float m_fUpX;
    float m_fUpY;
    float m_fUpZ;
    bool m_bDirty;
    kmMat4 m_lookupMatrix;
};

NS_CC_END

#endif
