/*
 * Defines the shared strings for drawable properties; EAGLContext matches the colour format by
 * text, not by pointer.
 */
#include "EAGL/EAGLDrawable.h"

const char* const kEAGLDrawablePropertyRetainedBacking = "kEAGLDrawablePropertyRetainedBacking";
const char* const kEAGLDrawablePropertyColorFormat = "kEAGLDrawablePropertyColorFormat";
const char* const kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const kEAGLColorFormatRGB565 = "EAGLColorFormat565";
