#include "effects/CCGrid.h"

#include "CCCamera.h"
#include "base_nodes/CCNode.h"
#include "kmath/kmath.h"

NS_CC_BEGIN

CCGridBase::CCGridBase()
    : m_bActive(false)
{
}

CCGridBase::~CCGridBase()
{
}

void CCGridBase::beforeDraw(void)
{
}

void CCGridBase::afterDraw(CCNode* pTarget)
{
    // The node's camera is applied here, around its anchor point, because
    // the node skips it while a grid is active.
    CCCamera* camera = pTarget->getCamera();
    if (camera->isDirty()) {
        const CCPoint& offset = pTarget->getAnchorPointInPoints();
        kmGLTranslatef(offset.x, offset.y, 0);
        camera->locate();
        kmGLTranslatef(-offset.x, -offset.y, 0);
    }
    blit();
}

void CCGridBase::blit(void)
{
}

NS_CC_END
