/*
 * Keeps a copy of the GL state the engine sets most, such as program, textures, blending, vertex
 * arrays and attribute switches, and calls GL only when a requested value differs from the copy.
 * The functions that change this state first drain the waiting sprite quads, so those are drawn
 * under the state they were queued for. The copy is right only while changes go through these
 * functions; code that calls GL directly must use a reset function afterwards, and a new context
 * needs ccGLInvalidateStateCache.
 */
#include "shaders/ccGLStateCache.h"

#include <EGL/egl.h>
#include <GLES2/gl2ext.h>

#include "kmath/kmath.h"
#include "sprite_nodes/SpriteDrawQueue.h"

NS_CC_BEGIN

static const int kMaxActiveTexture = 16;

static GLuint s_uCurrentProjectionMatrix = (GLuint)-1;
// The value -1 marks a state as unknown: it matches no real name, so the next request always
// reaches GL. Zero could not do this, as it is a valid request to unbind.
static GLuint s_uCurrentShaderProgram = (GLuint)-1;
// One entry per texture unit, covering the GL_TEXTURE_2D target only.
static GLuint s_uCurrentBoundTexture[kMaxActiveTexture] = {
    (GLuint)-1, (GLuint)-1, (GLuint)-1, (GLuint)-1, (GLuint)-1, (GLuint)-1, (GLuint)-1, (GLuint)-1,
    (GLuint)-1, (GLuint)-1, (GLuint)-1, (GLuint)-1, (GLuint)-1, (GLuint)-1, (GLuint)-1, (GLuint)-1,
};
static GLenum s_eBlendingSource = (GLenum)-1;
static GLenum s_eBlendingDest = (GLenum)-1;
static bool s_bVertexAttribPosition = false;
static bool s_bVertexAttribColor = false;
static bool s_bVertexAttribTexCoords = false;
static ccGLServerState s_eGLServerState = 0;
static GLuint s_uVAO = 0;

// The functions below that touch GL state first draw the sprite quads
// that wait to be drawn together (sprite_nodes/SpriteDrawQueue.h): whoever
// changes GL state through the cache is about to draw, and what waits was
// meant to be drawn before it.
void ccGLInvalidateStateCache(void)
{
    // Must come first: the waiting quads are drawn while the matrices and cached state they rely
    // on are still there.
    SpriteDrawQueue::drainIfWaiting();
    kmGLFreeAll();
    s_uCurrentProjectionMatrix = (GLuint)-1;
    // Unlike -1, false is a definite claim. It fits a new context, in which all attribute arrays
    // start disabled.
    s_bVertexAttribPosition = false;
    s_bVertexAttribColor = false;
    s_bVertexAttribTexCoords = false;
    s_uCurrentShaderProgram = (GLuint)-1;
    for (int i = 0; i < kMaxActiveTexture; i++) {
        s_uCurrentBoundTexture[i] = (GLuint)-1;
    }
    s_eBlendingSource = (GLenum)-1;
    s_eBlendingDest = (GLenum)-1;
    s_eGLServerState = 0;
    // A new context knows nothing of the old vertex array objects, and a
    // stale cached name would keep the next bind of 0 from reaching GL.
    s_uVAO = (GLuint)-1;
}

void ccGLDeleteProgram(GLuint program)
{
    SpriteDrawQueue::drainIfWaiting();
    // GL may give a deleted name to a new program. If program 5 were deleted and the cache kept 5,
    // a new program also numbered 5 would never be made current.
    if (program == s_uCurrentShaderProgram) {
        s_uCurrentShaderProgram = (GLuint)-1;
    }
    glDeleteProgram(program);
}

void ccGLUseProgram(GLuint program)
{
    // Draining before the comparison matters, since the comparison must see whatever program the
    // drawing leaves in the cache.
    SpriteDrawQueue::drainIfWaiting();
    if (program != s_uCurrentShaderProgram) {
        s_uCurrentShaderProgram = program;
        glUseProgram(program);
    }
}

static void SetBlending(GLenum sfactor, GLenum dfactor)
{
    // With these factors the result is source * 1 + destination * 0, the plain source, so blending
    // can be switched off. The factors GL holds then go stale harmlessly, because the other branch
    // sets both again.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}

void ccGLBlendFunc(GLenum sfactor, GLenum dfactor)
{
    SpriteDrawQueue::drainIfWaiting();
    if (sfactor != s_eBlendingSource || dfactor != s_eBlendingDest) {
        s_eBlendingSource = sfactor;
        s_eBlendingDest = dfactor;
        SetBlending(sfactor, dfactor);
    }
}

// Sends the cached blending without comparing, for use after code that changed the equation or
// factors directly in GL.
void ccGLBlendResetToCache(void)
{
    SpriteDrawQueue::drainIfWaiting();
    glBlendEquation(GL_FUNC_ADD);
    SetBlending(s_eBlendingSource, s_eBlendingDest);
}

void ccSetProjectionMatrixDirty(void)
{
    s_uCurrentProjectionMatrix = (GLuint)-1;
}

void ccGLBindTexture2D(GLuint textureId)
{
    ccGLBindTexture2DN(0, textureId);
}

void ccGLBindTexture2DN(GLuint textureUnit, GLuint textureId)
{
    SpriteDrawQueue::drainIfWaiting();
    CCAssert(textureUnit < (GLuint)kMaxActiveTexture, "textureUnit is too big");
    // Keeps the array index in range where CCAssert is compiled out; unit 15 is the last one
    // accepted.
    if (textureUnit >= (GLuint)kMaxActiveTexture) {
        return;
    }
    // The active unit changes only when the texture does. Bind 7 to unit 0, 9 to unit 1, then 7 to
    // unit 0 again: the last call does nothing and unit 1 stays active.
    if (s_uCurrentBoundTexture[textureUnit] != textureId) {
        s_uCurrentBoundTexture[textureUnit] = textureId;
        glActiveTexture(GL_TEXTURE0 + textureUnit);
        glBindTexture(GL_TEXTURE_2D, textureId);
    }
}

void ccGLDeleteTexture(GLuint textureId)
{
    ccGLDeleteTextureN(0, textureId);
}

void ccGLDeleteTextureN(GLuint textureUnit, GLuint textureId)
{
    SpriteDrawQueue::drainIfWaiting();
    // The range test must come before the array access. Only the given unit's entry is cleared,
    // and the texture is deleted whether or not it was cached there.
    if (textureUnit < (GLuint)kMaxActiveTexture && s_uCurrentBoundTexture[textureUnit] == textureId) {
        s_uCurrentBoundTexture[textureUnit] = (GLuint)-1;
    }
    glDeleteTextures(1, &textureId);
}

void ccGLResetTextureStateCache(void)
{
    SpriteDrawQueue::drainIfWaiting();
    // Only unit 0 is marked unknown; the other units keep their entries.
    s_uCurrentBoundTexture[0] = (GLuint)-1;
}

// The vertex-array entry point is an extension: looked up once through
// EGL, since the GL library need not export it.
static PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayFunction()
{
    static PFNGLBINDVERTEXARRAYOESPROC function =
        reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
    return function;
}

void ccGLBindVAO(GLuint vaoId)
{
    SpriteDrawQueue::drainIfWaiting();
    if (s_uVAO != vaoId) {
        // The cached name is updated even when the entry point is absent, so repeated requests
        // stay cheap.
        s_uVAO = vaoId;
        PFNGLBINDVERTEXARRAYOESPROC bind = bindVertexArrayFunction();
        if (bind) {
            bind(vaoId);
        }
    }
}

GLuint ccGLGenVAO()
{
    static PFNGLGENVERTEXARRAYSOESPROC gen =
        reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
    GLuint name = 0;
    // Both entry points are required, since a name that cannot be bound is of no use. Otherwise
    // the result stays 0, which means no vertex array object.
    if (gen && bindVertexArrayFunction()) gen(1, &name);
    return name;
}

void ccGLDeleteVAO(GLuint vaoId)
{
    SpriteDrawQueue::drainIfWaiting();
    static PFNGLDELETEVERTEXARRAYSOESPROC del =
        reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
    if (!vaoId || !del) return;
    // Returns to the default array first, so that the cache does not hold a name GL may hand out
    // again.
    if (s_uVAO == vaoId) ccGLBindVAO(0);
    del(1, &vaoId);
}

void ccGLEnable(ccGLServerState flags)
{
    // Blending is governed by ccGLBlendFunc alone; the flags only travel.
    (void)flags;
    (void)s_eGLServerState;
    (void)s_uCurrentProjectionMatrix;
}

// The flags give the whole wanted set, not additions. Going from position and colour to position
// and texture coordinates disables colour, enables texture coordinates and makes no call for
// position. The three cached switches describe vertex array 0 alone, as GL keeps them per array
// object, which is another reason to bind 0 before comparing.
void ccGLEnableVertexAttribs(unsigned int flags)
{
    SpriteDrawQueue::drainIfWaiting();
    // Client-memory attribute pointers belong to the default vertex array
    // state; Mesa refuses them while an object is bound.
    ccGLBindVAO(0);

    bool enablePosition = (flags & kCCVertexAttribFlag_Position) != 0;
    if (enablePosition != s_bVertexAttribPosition) {
        if (enablePosition) glEnableVertexAttribArray(kCCVertexAttrib_Position);
        else glDisableVertexAttribArray(kCCVertexAttrib_Position);
        s_bVertexAttribPosition = enablePosition;
    }

    bool enableColor = (flags & kCCVertexAttribFlag_Color) != 0;
    if (enableColor != s_bVertexAttribColor) {
        if (enableColor) glEnableVertexAttribArray(kCCVertexAttrib_Color);
        else glDisableVertexAttribArray(kCCVertexAttrib_Color);
        s_bVertexAttribColor = enableColor;
    }

    bool enableTexCoords = (flags & kCCVertexAttribFlag_TexCoords) != 0;
    if (enableTexCoords != s_bVertexAttribTexCoords) {
        if (enableTexCoords) glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
        else glDisableVertexAttribArray(kCCVertexAttrib_TexCoords);
        s_bVertexAttribTexCoords = enableTexCoords;
    }
}

NS_CC_END
