#ifndef TALVO2D_KMATH_GL_KMGL_H
#define TALVO2D_KMATH_GL_KMGL_H

// The engine's GL matrix stacks: model-view, projection and texture, a
// current stack chosen by mode, and push, pop, load and multiply on its top.
// Main (rendering) thread only. Scripts reach every operation, so misuse
// (an unknown mode, a pop of a stack's bottom matrix, use before the stacks
// exist) is refused with a log line in both flavours and never stops the
// process.

#include "kmath/kmMat4.h"

#include <vector>

#define KM_GL_MODELVIEW 0x1700
#define KM_GL_PROJECTION 0x1701
#define KM_GL_TEXTURE 0x1702

typedef unsigned int kmGLEnum;

void kmGLFreeAll(void);
void kmGLPushMatrix(void);
void kmGLPopMatrix(void);
void kmGLMatrixMode(kmGLEnum mode);
void kmGLLoadIdentity(void);
void kmGLLoadMatrix(const kmMat4* pIn);
void kmGLMultMatrix(const kmMat4* pIn);
void kmGLTranslatef(float x, float y, float z);
void kmGLRotatef(float angle, float x, float y, float z);
void kmGLScalef(float x, float y, float z);
void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut);

// The stacks as they stand (each bottom first, and the current mode), and
// putting such a copy back in their place on storage made afresh: the
// host's, after a package that pushed, popped or freed them.
struct kmGLStacks {
    bool initialized = false;
    kmGLEnum mode = KM_GL_MODELVIEW;
    std::vector<kmMat4> modelview, projection, texture;
};
kmGLStacks kmGLSaveStacks(void);
void kmGLRestoreStacks(const kmGLStacks& stacks);

#endif
