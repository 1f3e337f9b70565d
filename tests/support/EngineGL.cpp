/*
 * Ties the engine's global GL state to one offscreen context. openEngineTarget() opens the target
 * first, because reading the GL limits needs a current context; drawNode() then draws with the
 * projection left on the matrix stack, and purgeEngineGL() drops what the engine keeps for that
 * context.
 */
#include "EngineGL.h"

#include "CCConfiguration.h"
#include "base_nodes/CCNode.h"
#include "kmath/GL/kmGL.h"
#include "kmath/kmMat4.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTextureCache.h"

namespace talvotest {

bool openEngineTarget(OffscreenTarget& target, int width, int height, std::string* why) {
    if (!target.open(width, height, why)) return false;
    // The engine's GL state cache outlives contexts: start it afresh.
    talvo2d::ccGLInvalidateStateCache();
    talvo2d::CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmMat4 ortho;
    // Maps points to pixels one to one: at width 128, x = 0 lands at clip -1, 64 at 0 and 128 at
    // 1.
    kmMat4OrthographicProjection(&ortho, 0, static_cast<float>(width), 0, static_cast<float>(height), -1024, 1024);
    kmGLMultMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    return true;
}

void drawNode(talvo2d::CCNode* node) {
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    node->visit();
    glFinish();
}

void purgeEngineGL() {
    talvo2d::CCTextureCache::purgeSharedTextureCache();
    talvo2d::CCShaderCache::purgeSharedShaderCache();
    talvo2d::CCConfiguration::purgeConfiguration();
    talvo2d::ccGLInvalidateStateCache();
}

}  // namespace talvotest
