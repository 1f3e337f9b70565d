#include "shaders/ccShaders.h"

NS_CC_BEGIN

// Type 6: a uniform colour; the point size serves the point primitives.
const char* ccPosition_uColor_vert =
    "attribute vec4 a_position;\n"
    "uniform vec4 u_color;\n"
    "uniform float u_pointSize;\n"
    "\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "#else\n"
    "varying vec4 v_fragmentColor;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    gl_PointSize = u_pointSize;\n"
    "    v_fragmentColor = u_color;\n"
    "}\n";

const char* ccPosition_uColor_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "\n"
    "varying vec4 v_fragmentColor;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor;\n"
    "}\n";

// Type 2: per-vertex colour.
const char* ccPositionColor_vert =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "#else\n"
    "varying vec4 v_fragmentColor;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "}\n";

const char* ccPositionColor_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "\n"
    "varying vec4 v_fragmentColor;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor;\n"
    "}\n";

// Per-vertex colour, dithered: a gradient's colour changes by less than
// one 8-bit step over many pixels, and rounding each pixel alike shows
// those steps as bands. Each pixel gets a fixed offset of under half a
// step either way (0.45 of one: a pixel a hair inside a colour the layer
// names exactly, at its ends, still rounds to it), the same pattern
// every frame so that frames stay reproducible. The blending scales the
// offset by the colour's alpha, so it is divided by it first and what
// lands on the screen moves by the same amount. The software rasteriser
// runs every fragment shader but the plain one at a cost that grows with
// each operation, and a wallpaper draws its gradients all day, so the
// shader does the least it can: the pixel comes from where the vertex
// lands on the surface, interpolated (gl_FragCoord alone costs as much
// again), the pattern is one fraction of a dot product (a low-discrepancy
// lattice: every offset equally often, neighbours far apart), and the
// step, its division by alpha and the half step taken off are worked out
// per vertex (exact for a layer of one alpha, close between two).
const char* ccPositionColorDither_vert =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "uniform vec2 u_viewportSize;\n"
    "\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_pixel;\n"
    "varying float v_step;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    v_pixel = (gl_Position.xy / gl_Position.w * 0.5 + 0.5) * u_viewportSize;\n"
    "    v_step = 0.9 / (255.0 * max(a_color.a, 0.25));\n"
    "    v_fragmentColor = vec4(a_color.rgb - 0.5 * v_step, a_color.a);\n"
    "}\n";

const char* ccPositionColorDither_frag =
    "#ifdef GL_ES\n"
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision highp float;\n"
    "#else\n"
    "precision mediump float;\n"
    "#endif\n"
    "#endif\n"
    "\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_pixel;\n"
    "varying float v_step;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    float n = fract(dot(v_pixel, vec2(0.7548776662, 0.5698402910)));\n"
    "    gl_FragColor = vec4(v_fragmentColor.rgb + n * v_step, v_fragmentColor.a);\n"
    "}\n";

// Type 3: the texel itself.
const char* ccPositionTexture_vert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "\n"
    "#ifdef GL_ES\n"
    "varying mediump vec2 v_texCoord;\n"
    "#else\n"
    "varying vec2 v_texCoord;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

const char* ccPositionTexture_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D CC_Texture0;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(CC_Texture0, v_texCoord);\n"
    "}\n";

// Type 4: the texel times a uniform colour (atlas nodes, character maps).
const char* ccPositionTexture_uColor_vert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "\n"
    "#ifdef GL_ES\n"
    "varying mediump vec2 v_texCoord;\n"
    "#else\n"
    "varying vec2 v_texCoord;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

const char* ccPositionTexture_uColor_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "\n"
    "uniform vec4 u_color;\n"
    "\n"
    "varying vec2 v_texCoord;\n"
    "\n"
    "uniform sampler2D CC_Texture0;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor =  texture2D(CC_Texture0, v_texCoord) * u_color;\n"
    "}\n";

// Types 0 and 5 share this vertex shader.
const char* ccPositionTextureColor_vert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n"
    "\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_fragmentColor;\n"
    "varying mediump vec2 v_texCoord;\n"
    "#else\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

const char* ccPositionTextureA8Color_vert = ccPositionTextureColor_vert;

const char* ccPositionTextureColor_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D CC_Texture0;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);\n"
    "}\n";

// Type 1: fragments at or below the threshold alpha are dropped.
const char* ccPositionTextureColorAlphaTest_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D CC_Texture0;\n"
    "uniform float CC_alpha_value;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    vec4 texColor = texture2D(CC_Texture0, v_texCoord);\n"
    "\n"
    "    // mimics the fixed-function alpha test\n"
    "    if ( texColor.a <= CC_alpha_value )\n"
    "        discard;\n"
    "\n"
    "    gl_FragColor = texColor * v_fragmentColor;\n"
    "}\n";

// Type 5: an alpha-only texture tinted by the vertex colour.
const char* ccPositionTextureA8Color_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D CC_Texture0;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = vec4( v_fragmentColor.rgb,\n"
    "                         v_fragmentColor.a * texture2D(CC_Texture0, v_texCoord).a );\n"
    "}\n";

// Type 7: a premultiplied colour inside the unit circle of the texture
// coordinates, transparent outside (round line caps).
const char* ccPositionColorLengthTexture_vert =
    "#ifdef GL_ES\n"
    "attribute mediump vec4 a_position;\n"
    "attribute mediump vec2 a_texcoord;\n"
    "attribute mediump vec4 a_color;\n"
    "\n"
    "varying mediump vec4 v_color;\n"
    "varying mediump vec2 v_texcoord;\n"
    "#else\n"
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texcoord;\n"
    "attribute vec4 a_color;\n"
    "\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texcoord;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    v_color = vec4(a_color.rgb * a_color.a, a_color.a);\n"
    "    v_texcoord = a_texcoord;\n"
    "\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "}\n";

const char* ccPositionColorLengthTexture_frag =
    "#ifdef GL_ES\n"
    "varying mediump vec4 v_color;\n"
    "varying mediump vec2 v_texcoord;\n"
    "#else\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texcoord;\n"
    "#endif\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_color*step(0.0, 1.0 - length(v_texcoord));\n"
    "}\n";

NS_CC_END
