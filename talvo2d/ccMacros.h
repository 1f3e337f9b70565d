#ifndef TALVO2D_CCMACROS_H
#define TALVO2D_CCMACROS_H

// Small engine-wide macros. Each subsystem adds its own block here.

#include "platform/CCPlatformMacros.h"
#include "platform/CCCommon.h"

// --- runtime: GL error check, draw counter, repeat-forever count ---

namespace talvo2d {
// Number of GL draw calls since the statistics last reset it.
extern unsigned int g_uNumberOfDraws;
// Logs a pending GL error with where it was found; only the plug-in's
// flavour pays for the glGetError round trip.
void ccCheckGLError(const char* file, const char* function, int line);
}  // namespace talvo2d

#define CHECK_GL_ERROR_DEBUG() talvo2d::ccCheckGLError(__FILE__, __FUNCTION__, __LINE__)
#define CC_INCREMENT_GL_DRAWS(n) do { talvo2d::g_uNumberOfDraws += (n); } while (0)

// Timers scheduled with this repeat count never stop by themselves.
#define kCCRepeatForever (0xFFFFFFFFu - 1)

#endif
