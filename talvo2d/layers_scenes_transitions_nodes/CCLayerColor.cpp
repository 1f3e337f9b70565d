/*
 * Draws a rectangle in one colour over the layer's content area. Size and colour each have a path
 * into the arrays that draw hands to OpenGL: setContentSize writes the corners, and updateColor
 * turns the displayed colour and opacity into floats for the four vertices. Code that changes a
 * size or colour has to go through these, or the picture keeps the earlier state. The layer has to
 * be initialised before it is drawn, as initWithColor also sets the shader program.
 */
#include "layers_scenes_transitions_nodes/CCLayerColor.h"

#include <cstring>

#include "CCDirector.h"
#include "ccMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/InputCheck.h"
#include "support/DrawingQueued.h"

NS_CC_BEGIN

CCLayerColor::CCLayerColor()
{
    std::memset(m_pSquareVertices, 0, sizeof(m_pSquareVertices));
    std::memset(m_pSquareColors, 0, sizeof(m_pSquareColors));
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
}

CCLayerColor::~CCLayerColor()
{
}

CCLayerColor* CCLayerColor::create()
{
    CCLayerColor* pRet = new CCLayerColor();
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color, GLfloat width, GLfloat height)
{
    CCLayerColor* pRet = new CCLayerColor();
    if (pRet->initWithColor(color, width, height)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color)
{
    CCLayerColor* pRet = new CCLayerColor();
    if (pRet->initWithColor(color)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCLayerColor::init()
{
    CCSize s = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(ccc4(0, 0, 0, 0), s.width, s.height);
}

bool CCLayerColor::initWithColor(const ccColor4B& color, GLfloat w, GLfloat h)
{
    // The layer initialisation fails only without a director; then the
    // colour layer reports the failure instead of a layer half set up.
    if (!CCLayer::init()) {
        return false;
    }
    // The vertex colours are not multiplied by alpha, so the source factor has to do it: white at
    // opacity 128 over black gives about 128 a channel.
    m_tBlendFunc.src = GL_SRC_ALPHA;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;

    m_tDisplayedColor.r = m_tRealColor.r = color.r;
    m_tDisplayedColor.g = m_tRealColor.g = color.g;
    m_tDisplayedColor.b = m_tRealColor.b = color.b;
    m_cDisplayedOpacity = m_cRealOpacity = color.a;

    // CCLayer::init has already sized the corners to the window through the virtual
    // setContentSize; they are cleared here and set to w and h below.
    for (unsigned int i = 0; i < 4; ++i) {
        m_pSquareVertices[i].x = 0.0f;
        m_pSquareVertices[i].y = 0.0f;
    }

    updateColor();
    setContentSize(CCSizeMake(w, h));
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
    return true;
}

bool CCLayerColor::initWithColor(const ccColor4B& color)
{
    CCSize s = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(color, s.width, s.height);
}

void CCLayerColor::setContentSize(const CCSize& size)
{
    // Corner 0 stays at the origin. For 200 by 100 the corners are (0, 0), (200, 0), (0, 100) and
    // (200, 100), the zigzag order a triangle strip needs; counted round the rectangle, they would
    // leave a part uncovered.
    m_pSquareVertices[1].x = size.width;
    m_pSquareVertices[2].y = size.height;
    m_pSquareVertices[3].x = size.width;
    m_pSquareVertices[3].y = size.height;
    CCLayerRGBA::setContentSize(size);
}

void CCLayerColor::changeWidthAndHeight(GLfloat w, GLfloat h)
{
    setContentSize(CCSizeMake(w, h));
}

void CCLayerColor::changeWidth(GLfloat w)
{
    setContentSize(CCSizeMake(w, m_obContentSize.height));
}

void CCLayerColor::changeHeight(GLfloat h)
{
    setContentSize(CCSizeMake(m_obContentSize.width, h));
}

void CCLayerColor::updateColor()
{
    // Vertex colours are floats from 0 to 1: 255 gives 1.0 and 51 gives 0.2.
    for (unsigned int i = 0; i < 4; ++i) {
        m_pSquareColors[i].r = m_tDisplayedColor.r / 255.0f;
        m_pSquareColors[i].g = m_tDisplayedColor.g / 255.0f;
        m_pSquareColors[i].b = m_tDisplayedColor.b / 255.0f;
        m_pSquareColors[i].a = m_cDisplayedOpacity / 255.0f;
    }
}

void CCLayerColor::draw()
{
    ccGLEnable(m_eGLServerState);
    CCGLProgram* pProgram = getShaderProgram();  // override: asked once, checked by hasProgramToDraw
    // Without a program to draw with, the layer leaves the attribute and blend state as it was.
    if (!hasProgramToDraw(pProgram)) {
        return;
    }
    pProgram->use();
    pProgram->setUniformsForBuiltins();

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pSquareVertices);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, m_pSquareColors);

    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    // Counted before it is queued; nothing once the budget is spent.
    if (!verticesMayQueue(m_pSquareVertices, 4, sizeof(m_pSquareVertices[0]))) return;
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // driver: counted by verticesMayQueue

    CC_INCREMENT_GL_DRAWS(1);
}

void CCLayerColor::setColor(const ccColor3B& color)
{
    // The base class goes first, since updateColor reads the displayed colour that it sets.
    CCLayerRGBA::setColor(color);
    updateColor();
}

void CCLayerColor::setOpacity(GLubyte opacity)
{
    CCLayerRGBA::setOpacity(opacity);
    updateColor();
}

NS_CC_END
