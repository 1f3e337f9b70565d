#ifndef TALVO2D_SHADERS_CCGLSTATECACHE_H
#define TALVO2D_SHADERS_CCGLSTATECACHE_H

#include <GLES2/gl2.h>
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Vertex attribute indices every program binds its attributes to.
enum {
    kCCVertexAttrib_Position,
    kCCVertexAttrib_Color,
    kCCVertexAttrib_TexCoords,
    kCCVertexAttrib_MAX,
};

// Flags for ccGLEnableVertexAttribs.
enum {
    kCCVertexAttribFlag_None = 0,
    kCCVertexAttribFlag_Position = 1 << 0,
    kCCVertexAttribFlag_Color = 1 << 1,
    kCCVertexAttribFlag_TexCoords = 1 << 2,
    kCCVertexAttribFlag_PosColorTex = (kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color | kCCVertexAttribFlag_TexCoords),
};

// Server-state flags a node keeps for its drawing; not applied.
typedef unsigned int ccGLServerState;
enum {
    CC_GL_ALL = 0,
};

// Forgets every cached value (and the matrix stacks) so that the next use
// of each piece of state reaches GL again.
void ccGLInvalidateStateCache(void);
void ccGLDeleteProgram(GLuint program);
void ccGLUseProgram(GLuint program);
void ccGLBlendFunc(GLenum sfactor, GLenum dfactor);
void ccGLBlendResetToCache(void);
void ccSetProjectionMatrixDirty(void);
void ccGLEnableVertexAttribs(unsigned int flags);
void ccGLBindTexture2D(GLuint textureId);
void ccGLBindTexture2DN(GLuint textureUnit, GLuint textureId);
void ccGLDeleteTexture(GLuint textureId);
void ccGLDeleteTextureN(GLuint textureUnit, GLuint textureId);
void ccGLResetTextureStateCache(void);
void ccGLBindVAO(GLuint vaoId);
// A new vertex array object, or 0 where the driver has none; deleting
// one also forgets it as the bound one.
GLuint ccGLGenVAO();
void ccGLDeleteVAO(GLuint vaoId);
void ccGLEnable(ccGLServerState flags);

NS_CC_END

#endif
