/*
 * Colours the four corners of a quad so that GL's interpolation between them gives a gradient
 * along a direction vector. The start colour is the layer's own colour, while the end colour, both
 * opacities, the vector and the compression flag are kept here. A setter that changes one of these
 * must lead to updateColor, because the corner colours are stored and not worked out while
 * drawing. At draw time the layer also chooses between the plain and the dithering shader.
 */
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"

#include <cmath>

#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "support/CCPointExtension.h"

#include <GLES2/gl2.h>

NS_CC_BEGIN

// An uninitialised gradient is black to black, transparent, with no
// direction and no compression.
CCLayerGradient::CCLayerGradient()
: m_tEndColor(ccc3(0, 0, 0))
, m_cStartOpacity(0)
, m_cEndOpacity(0)
, m_tAlongVector(CCPointMake(0, 0))
, m_bCompressedInterpolation(false)
{
}

CCLayerGradient::~CCLayerGradient()
{
}

CCLayerGradient* CCLayerGradient::create(const ccColor4B& start, const ccColor4B& end)
{
    CCLayerGradient* pLayer = new CCLayerGradient();
    if (pLayer->initWithColor(start, end)) {
        pLayer->autorelease();
        return pLayer;
    }
    delete pLayer;
    return nullptr;
}

CCLayerGradient* CCLayerGradient::create(const ccColor4B& start, const ccColor4B& end, const CCPoint& v)
{
    CCLayerGradient* pLayer = new CCLayerGradient();
    if (pLayer->initWithColor(start, end, v)) {
        pLayer->autorelease();
        return pLayer;
    }
    delete pLayer;
    return nullptr;
}

CCLayerGradient* CCLayerGradient::create()
{
    CCLayerGradient* pRet = new CCLayerGradient();
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCLayerGradient::init()
{
    return initWithColor(ccc4(0, 0, 0, 255), ccc4(0, 0, 0, 255));
}

bool CCLayerGradient::initWithColor(const ccColor4B& start, const ccColor4B& end)
{
    // The vector points down, so the start colour lies along the top edge and the end colour along
    // the bottom.
    return initWithColor(start, end, CCPointMake(0, -1));
}

bool CCLayerGradient::initWithColor(const ccColor4B& start, const ccColor4B& end, const CCPoint& v)
{
    // These fields are filled before the base initialiser runs, so that an updateColor reached
    // from there already works with the new end colour and vector.
    m_tEndColor.r = end.r;
    m_tEndColor.g = end.g;
    m_tEndColor.b = end.b;
    m_cEndOpacity = end.a;
    m_cStartOpacity = start.a;
    m_tAlongVector = v;
    m_bCompressedInterpolation = true;
    // Alpha is passed as 255 because start.a is already in m_cStartOpacity, which updateColor
    // multiplies by the layer's displayed opacity.
    if (!CCLayerColor::initWithColor(ccc4(start.r, start.g, start.b, 255))) return false;
    return true;
}

bool CCLayerGradient::needsDither()
{
    const float h = ccpLength(m_tAlongVector);
    if (h == 0.0f) {
        return false;
    }
    // The points the colour takes to go from one end to the other: the
    // layer's extent along the gradient's direction.
    const float extent = fabsf(m_obContentSize.width * m_tAlongVector.x / h) +
                         fabsf(m_obContentSize.height * m_tAlongVector.y / h);
    // With a vector of (0, -1) and a layer 320 points high, extent is 320. Black to full red
    // changes by 255 steps, fewer than 320, so neighbouring points share a value and the answer is
    // true. At a height of 200 each point gets its own step and the answer is false.
    const float change[3] = {
        fabsf(float(m_tDisplayedColor.r) - float(m_tEndColor.r)),
        fabsf(float(m_tDisplayedColor.g) - float(m_tEndColor.g)),
        fabsf(float(m_tDisplayedColor.b) - float(m_tEndColor.b)),
    };
    for (float steps : change) {
        if (steps > 0.0f && steps < extent) {
            return true;
        }
    }
    return false;
}

void CCLayerGradient::draw()
{
    // A gradient steep enough for every point to have a colour of its own,
    // or one of a single colour, shows no bands and takes the plain
    // shader, which the software rasteriser runs on a faster road; a
    // shader a script set stays.
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    CCGLProgram* plain = cache ? cache->programForKey(kCCShader_PositionColor) : nullptr;
    CCGLProgram* dither = cache ? cache->programForKey(kCCShader_PositionColorDither) : nullptr;
    CCGLProgram* current = getShaderProgram();  // override: asked once, only compared
    if (plain && dither && (current == plain || current == dither)) {
        CCGLProgram* wanted = needsDither() ? dither : plain;
        if (wanted != current) {
            setShaderProgram(wanted);
        }
        if (wanted == dither) {
            // GL returns x, y, width and height, so entries 2 and 3 are the size. The program is
            // made current before the uniform is set, since a GL uniform is written to the program
            // in use.
            GLint viewport[4] = {0, 0, 0, 0};
            glGetIntegerv(GL_VIEWPORT, viewport);
            dither->use();
            dither->setUniformLocationWith2f(dither->getUniformLocationForName("u_viewportSize"),
                                             float(viewport[2]), float(viewport[3]));
        }
    }
    CCLayerColor::draw();
}

void CCLayerGradient::updateColor()
{
    CCLayerColor::updateColor();

    float h = ccpLength(m_tAlongVector);
    // Without a direction the division by h below would be by zero, so the corner colours stay as
    // the base class left them.
    if (h == 0.0f) {
        return;
    }

    const float c = sqrtf(2.0f);
    CCPoint u = CCPointMake(m_tAlongVector.x / h, m_tAlongVector.y / h);

    // Stretch the direction so that the corners reach the pure colours.
    if (m_bCompressedInterpolation) {
        float h2 = 1.0f / (fabsf(u.x) + fabsf(u.y));
        u = ccpMult(u, h2 * c);
    }

    // The layer's displayed opacity scales both ends. With 128 displayed, an end of opacity 255
    // gets an alpha of about 0.5.
    float opacityf = m_cDisplayedOpacity / 255.0f;

    ccColor4F S = {
        m_tDisplayedColor.r / 255.0f,
        m_tDisplayedColor.g / 255.0f,
        m_tDisplayedColor.b / 255.0f,
        m_cStartOpacity * opacityf / 255.0f,
    };
    ccColor4F E = {
        m_tEndColor.r / 255.0f,
        m_tEndColor.g / 255.0f,
        m_tEndColor.b / 255.0f,
        m_cEndOpacity * opacityf / 255.0f,
    };

    // t is the share of the start colour at each corner. For (0, -1) with compression u is (0,
    // -1.414), giving 0, 0, 1, 1: pure end colour at corners 0 and 1, pure start at 2 and 3.
    // Without compression u stays (0, -1) and the shares are about 0.15 and 0.85.
    const float t[4] = {
        (c + u.x + u.y) / (2.0f * c),
        (c - u.x + u.y) / (2.0f * c),
        (c + u.x - u.y) / (2.0f * c),
        (c - u.x - u.y) / (2.0f * c),
    };
    for (int i = 0; i < 4; ++i) {
        m_pSquareColors[i].r = E.r + (S.r - E.r) * t[i];
        m_pSquareColors[i].g = E.g + (S.g - E.g) * t[i];
        m_pSquareColors[i].b = E.b + (S.b - E.b) * t[i];
        m_pSquareColors[i].a = E.a + (S.a - E.a) * t[i];
    }
}

const ccColor3B& CCLayerGradient::getStartColor()
{
    return m_tRealColor;
}

void CCLayerGradient::setStartColor(const ccColor3B& color)
{
    // Goes through setColor so that the real and displayed colours of the base class change
    // together.
    setColor(color);
}

const ccColor3B& CCLayerGradient::getEndColor()
{
    return m_tEndColor;
}

void CCLayerGradient::setEndColor(const ccColor3B& color)
{
    m_tEndColor = color;
    updateColor();
}

GLubyte CCLayerGradient::getStartOpacity()
{
    return m_cStartOpacity;
}

void CCLayerGradient::setStartOpacity(GLubyte o)
{
    m_cStartOpacity = o;
    updateColor();
}

GLubyte CCLayerGradient::getEndOpacity()
{
    return m_cEndOpacity;
}

void CCLayerGradient::setEndOpacity(GLubyte o)
{
    m_cEndOpacity = o;
    updateColor();
}

const CCPoint& CCLayerGradient::getVector()
{
    return m_tAlongVector;
}

void CCLayerGradient::setVector(const CCPoint& var)
{
    m_tAlongVector = var;
    updateColor();
}

bool CCLayerGradient::isCompressedInterpolation()
{
    return m_bCompressedInterpolation;
}

void CCLayerGradient::setCompressedInterpolation(bool compress)
{
    m_bCompressedInterpolation = compress;
    updateColor();
}

NS_CC_END
