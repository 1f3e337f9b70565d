#include "actions/CCActionPageTurn3D.h"

#include "actions/ActionCopy.h"
#include "effects/CCGrid.h"

#include <cmath>

NS_CC_BEGIN

CCPageTurn3D* CCPageTurn3D::create(float duration, const CCSize& gridSize) {
    return createChecked<CCPageTurn3D>(
        [&](CCPageTurn3D* action) { return action->initWithDuration(duration, gridSize); });
}

CCObject* CCPageTurn3D::copyWithZone(CCZone* pZone) {
    // A copy is a page turn too (a plain grid action could not start).
    CCZone* pNewZone;
    CCPageTurn3D* pCopy = copyTargetOf<CCPageTurn3D>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCPageTurn3D::update(float time) {
    CCGrid3D* grid = grid3D();
    if (!grid) return;
    const float kHalfPi = 1.5707964f;
    float tt = time - 0.25f;
    if (tt < 0) tt = 0;
    const float deltaAy = (tt * tt * 500);
    const float ay = -100 - deltaAy;
    const float deltaTheta = -kHalfPi * sqrtf(time);
    const float theta = kHalfPi + deltaTheta;
    const float sinTheta = sinf(theta);
    const float cosTheta = cosf(theta);

    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    for (unsigned int i = 0; i <= W; ++i) {
        for (unsigned int j = 0; j <= H; ++j) {
            ccVertex3F p = grid->originalVertexAt(i, j);
            const float R = sqrtf((p.x * p.x) + ((p.y - ay) * (p.y - ay)));
            if (sinTheta == 0.0f) {
                // The cone has closed (t = 1): the formula's limit, where
                // every vertex lies on the spine, instead of 0/0.
                p.x = 0;
                p.y = R + ay;
                p.z = 0.5f;
                *grid->vertexAt(i, j) = p;
                continue;
            }
            const float r = R * sinTheta;
            const float alpha = asinf(p.x / R);
            const float beta = alpha / sinTheta;
            const float cosBeta = cosf(beta);
            if (static_cast<double>(beta) <= 3.14159265358979323846) {
                p.x = (r * sinf(beta));
            } else {
                p.x = 0;
            }
            p.y = (R + ay - (r * (1 - cosBeta) * sinTheta));
            p.z = (r * (1 - cosBeta) * cosTheta) / 7;
            if (p.z < 0.5f) p.z = 0.5f;
            *grid->vertexAt(i, j) = p;
        }
    }
}

NS_CC_END
