#ifndef TALVO2D_SPRITE_NODES_SPRITEDRAWQUEUE_H
#define TALVO2D_SPRITE_NODES_SPRITEDRAWQUEUE_H

// Sprites that are not in a batch node, drawn together: while a visit is
// under way, a sprite that draws with the engine's own position-texture-
// colour program hands its quad to this queue instead of making a GL call
// of its own. Consecutive quads with the same texture and blend function
// wait here and leave in one draw, in the order they came, when anything
// that draws differently comes next.
//
// The rule that keeps the order of drawing: the queue is drawn before
// any other GL work. Every function of the engine's GL state cache
// (program, texture, blend, vertex arrays) drains it first, so every node
// that draws by itself does so before it touches GL; the few places that
// call GL around the cache (framebuffers and viewports of render textures
// and grids, scissors, the SWF node, read-backs) drain it explicitly; and
// the outermost visit drains it when it ends, so nothing waits past the
// frame or past a visit a test or script makes by hand.
//
// Each quad is taken to clip space on the CPU with the model-view and
// projection in force when the sprite drew (the same matrices the sprite
// would have sent), and the queue draws with an identity matrix, so that a
// later change of matrices does not touch what waits. Main (GL) thread
// only, as the state cache is.

#include <GLES2/gl2.h>

#include "ccTypes.h"
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCGLProgram;

// Quads waiting; zero when nothing is. Read by the inline check below.
extern unsigned int g_uSpriteQuadsWaiting;

namespace SpriteDrawQueue {

// Takes the quad (corners in the sprite's own space) when a visit is under
// way and the program is the engine's sprite program; false when the
// sprite is to draw by itself.
bool take(const ccV3F_C4B_T2F_Quad& quad, GLuint texture, CCGLProgram* program, const ccBlendFunc& blend);

// Draws what waits, if anything.
void drain();

inline void drainIfWaiting()
{
    if (g_uSpriteQuadsWaiting != 0) drain();
}

// The engine's sprite program, as the shader cache made it (null: none).
// Held until replaced.
void setSpriteProgram(CCGLProgram* program);

// Held by every visit: the outermost one drains the queue when it ends,
// also when a script error unwinds it.
class VisitScope
{
public:
    VisitScope();
    ~VisitScope();
    VisitScope(const VisitScope&) = delete;
    VisitScope& operator=(const VisitScope&) = delete;
};

// Counts since the process started: quads taken, and the GL draws that
// drew them.
struct Counts {
    unsigned long quads;
    unsigned long draws;
};
Counts counts();

}  // namespace SpriteDrawQueue

NS_CC_END

#endif
