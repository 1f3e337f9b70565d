#ifndef TALVO2D_CCTYPES_H
#define TALVO2D_CCTYPES_H

// Plain value types that the renderer, the nodes and the scripts exchange.
// Types used as GL vertex data are packed in field order without gaps;
// their sizes are the strides the attribute pointers use.

#include <GLES2/gl2.h>

#include "cocoa/CCGeometry.h"
#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Colour with byte channels 0-255.
struct ccColor3B {
    GLubyte r;
    GLubyte g;
    GLubyte b;
};

inline ccColor3B ccc3(const GLubyte r, const GLubyte g, const GLubyte b) {
    ccColor3B c = {r, g, b};
    return c;
}

inline bool ccc3BEqual(const ccColor3B& col1, const ccColor3B& col2) {
    return col1.r == col2.r && col1.g == col2.g && col1.b == col2.b;
}

static const ccColor3B ccWHITE = {255, 255, 255};
static const ccColor3B ccBLACK = {0, 0, 0};

struct ccColor4B {
    GLubyte r;
    GLubyte g;
    GLubyte b;
    GLubyte a;
};

inline ccColor4B ccc4(const GLubyte r, const GLubyte g, const GLubyte b, const GLubyte o) {
    ccColor4B c = {r, g, b, o};
    return c;
}

// Colour with float channels, nominally 0-1.
struct ccColor4F {
    GLfloat r;
    GLfloat g;
    GLfloat b;
    GLfloat a;
};

inline ccColor4F ccc4f(const GLfloat r, const GLfloat g, const GLfloat b, const GLfloat a) {
    ccColor4F c = {r, g, b, a};
    return c;
}

// Alpha is always 1.
ccColor4F CC_DLL ccc4FFromccc3B(ccColor3B c);
ccColor4F CC_DLL ccc4FFromccc4B(ccColor4B c);
// Each channel times 255, truncated toward zero; the low eight bits are the
// byte, so a channel outside 0-1 wraps.
ccColor4B CC_DLL ccc4BFromccc4F(ccColor4F c);
// Exact float comparison (0 equals -0).
bool CC_DLL ccc4FEqual(ccColor4F a, ccColor4F b);

struct ccVertex2F {
    GLfloat x;
    GLfloat y;
};

inline ccVertex2F vertex2(const float x, const float y) {
    ccVertex2F c = {x, y};
    return c;
}

struct ccVertex3F {
    GLfloat x;
    GLfloat y;
    GLfloat z;
};

inline ccVertex3F vertex3(const float x, const float y, const float z) {
    ccVertex3F c = {x, y, z};
    return c;
}

// Texture coordinates.
struct ccTex2F {
    GLfloat u;
    GLfloat v;
};

inline ccTex2F tex2(const float u, const float v) {
    ccTex2F t = {u, v};
    return t;
}

struct ccPointSprite {
    ccVertex2F pos;
    ccColor4B color;
    GLfloat size;
};

// Corner order: top-left, top-right, bottom-left, bottom-right.
struct ccQuad2 {
    ccVertex2F tl;
    ccVertex2F tr;
    ccVertex2F bl;
    ccVertex2F br;
};

// Corner order: bottom-left, bottom-right, top-left, top-right.
struct ccQuad3 {
    ccVertex3F bl;
    ccVertex3F br;
    ccVertex3F tl;
    ccVertex3F tr;
};

struct ccV2F_C4B_T2F {
    ccVertex2F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};

struct ccV2F_C4F_T2F {
    ccVertex2F vertices;
    ccColor4F colors;
    ccTex2F texCoords;
};

struct ccV3F_C4B_T2F {
    ccVertex3F vertices;  // 12 bytes
    ccColor4B colors;     // at byte 12
    ccTex2F texCoords;    // at byte 16
};

// Corner order: bottom-left, bottom-right, top-left, top-right.
struct ccV2F_C4B_T2F_Quad {
    ccV2F_C4B_T2F bl;
    ccV2F_C4B_T2F br;
    ccV2F_C4B_T2F tl;
    ccV2F_C4B_T2F tr;
};

// The unit of texture atlases and sprite quads. Corner order: top-left,
// bottom-left, top-right, bottom-right.
struct ccV3F_C4B_T2F_Quad {
    ccV3F_C4B_T2F tl;
    ccV3F_C4B_T2F bl;
    ccV3F_C4B_T2F tr;
    ccV3F_C4B_T2F br;
};

// Corner order: bottom-left, bottom-right, top-left, top-right.
struct ccV2F_C4F_T2F_Quad {
    ccV2F_C4F_T2F bl;
    ccV2F_C4F_T2F br;
    ccV2F_C4F_T2F tl;
    ccV2F_C4F_T2F tr;
};

// Corner order: bottom-left, bottom-right, top-left, top-right.
struct ccT2F_Quad {
    ccTex2F bl;
    ccTex2F br;
    ccTex2F tl;
    ccTex2F tr;
};

// Source and destination GL blend factors (GL_ZERO, GL_ONE, GL_SRC_ALPHA,
// GL_ONE_MINUS_SRC_ALPHA, ...).
struct ccBlendFunc {
    GLenum src;
    GLenum dst;
};

// One frame of an animation; texCoords and delay are set by whoever fills
// the record.
struct ccAnimationFrameData {
    ccT2F_Quad texCoords;
    float delay;
    CCSize size;

    ccAnimationFrameData() : size(0.0f, 0.0f) {}
};

static_assert(sizeof(ccColor3B) == 3, "packed colour");
static_assert(sizeof(ccColor4B) == 4, "packed colour");
static_assert(sizeof(ccColor4F) == 16, "packed colour");
static_assert(sizeof(ccVertex2F) == 8 && sizeof(ccVertex3F) == 12 && sizeof(ccTex2F) == 8, "packed vertex");
static_assert(sizeof(ccPointSprite) == 16, "packed point sprite");
static_assert(sizeof(ccQuad2) == 32 && sizeof(ccQuad3) == 48, "packed quads");
static_assert(sizeof(ccV2F_C4B_T2F) == 20 && sizeof(ccV2F_C4F_T2F) == 32, "packed vertex");
static_assert(sizeof(ccV3F_C4B_T2F) == 24, "packed vertex");
static_assert(sizeof(ccV2F_C4B_T2F_Quad) == 80, "packed quad");
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96, "packed quad");
static_assert(sizeof(ccV2F_C4F_T2F_Quad) == 128, "packed quad");
static_assert(sizeof(ccT2F_Quad) == 32, "packed quad");
static_assert(sizeof(ccBlendFunc) == 8, "two 32-bit factors");

NS_CC_END

#endif
