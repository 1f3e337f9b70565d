/*
 * Lets the GL view rebuild its buffers from a layer and fetch the context, backing size and buffer
 * names through pure virtual calls, so these uses do not depend on the concrete renderer.
 */
#ifndef TALVO2D_PLATFORM_IOS_CCESRENDERER_H
#define TALVO2D_PLATFORM_IOS_CCESRENDERER_H

#include <GLES2/gl2.h>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class CAEAGLLayer;
class EAGLContext;
class EAGLSharegroup;

namespace talvo2d {

// What the GL view holds its renderer by.
class CCESRenderer : public NSObject
{
public:
    virtual bool resizeFromLayer(CAEAGLLayer* layer) = 0;
    virtual EAGLContext* context() = 0;
    virtual CGSize backingSize() = 0;
    virtual GLuint colorRenderBuffer() = 0;
    virtual GLuint defaultFrameBuffer() = 0;
    virtual GLuint msaaFrameBuffer() = 0;
    virtual GLuint msaaColorBuffer() = 0;
};

}  // namespace talvo2d

#endif
