#ifndef SDK_EAGL_EAGLDRAWABLE_H
#define SDK_EAGL_EAGLDRAWABLE_H

// Keys and values of a GL layer's drawable properties.
extern const char* const kEAGLDrawablePropertyRetainedBacking;  // bool number
extern const char* const kEAGLDrawablePropertyColorFormat;      // string, one of the formats below
extern const char* const kEAGLColorFormatRGBA8;                 // "EAGLColorFormatRGBA8"
extern const char* const kEAGLColorFormatRGB565;                // "EAGLColorFormat565"

#endif
