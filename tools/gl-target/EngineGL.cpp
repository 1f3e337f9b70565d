/*
 * Connects an OffscreenTarget to the engine's own drawing state, which lives in shared singletons
 * and global matrix stacks, not in the target. Call openEngineTarget first: the other functions
 * need its context current for their GL work.
 */
#include "EngineGL.h"

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "base_nodes/CCNode.h"
#include "kmath/GL/kmGL.h"
#include "kmath/kmMat4.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTextureCache.h"

namespace talvogl {

bool openEngineTarget(OffscreenTarget& target, int width, int height, std::string* why) {
    if (!target.open(width, height, why)) return false;
    // The engine's GL state cache outlives contexts: start it afresh.
    talvo2d::ccGLInvalidateStateCache();
    talvo2d::CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    kmGLMatrixMode(KM_GL_PROJECTION);
    // kmGLMultMatrix multiplies into the top matrix, so without this identity a projection left by
    // an earlier open would stay in the product.
    kmGLLoadIdentity();
    kmMat4 ortho;
    // At width 480, x = 0, 240 and 480 land on -1, 0 and 1 in clip space.
    kmMat4OrthographicProjection(&ortho, 0, static_cast<float>(width), 0, static_cast<float>(height), -1024, 1024);
    kmGLMultMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    return true;
}

void makeDirectorWindow(int width, int height) {
    talvo2d::CCDirector* director = talvo2d::CCDirector::sharedDirector();
    director->setContentScaleFactor(1);
    director->setWinSizeInPoints(talvo2d::CCSize(static_cast<float>(width), static_cast<float>(height)));
    glViewport(0, 0, width, height);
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

}  // namespace talvogl
