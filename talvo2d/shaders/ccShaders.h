#ifndef TALVO2D_SHADERS_CCSHADERS_H
#define TALVO2D_SHADERS_CCSHADERS_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// GLSL sources of the built-in programs. Each is compiled behind the
// prelude that declares the matrices and the time uniforms.
extern const char* ccPosition_uColor_frag;
extern const char* ccPosition_uColor_vert;

extern const char* ccPositionColor_frag;
extern const char* ccPositionColorDither_vert;
extern const char* ccPositionColorDither_frag;
extern const char* ccPositionColor_vert;

extern const char* ccPositionTexture_frag;
extern const char* ccPositionTexture_vert;

extern const char* ccPositionTextureA8Color_frag;
extern const char* ccPositionTextureA8Color_vert;

extern const char* ccPositionTextureColor_frag;
extern const char* ccPositionTextureColor_vert;

extern const char* ccPositionTextureColorAlphaTest_frag;

extern const char* ccPositionTexture_uColor_frag;
extern const char* ccPositionTexture_uColor_vert;

extern const char* ccPositionColorLengthTexture_frag;
extern const char* ccPositionColorLengthTexture_vert;

NS_CC_END

#endif
