/*
 * Base for nodes that draw quads from a texture cut into equally sized tiles. Initialisation
 * builds a texture atlas, derives the blend function and colour mode from the texture's alpha
 * format, and counts how many tiles fit. Drawing sends the displayed colour and opacity as one
 * uniform and renders the first m_uQuadsToDraw quads. Filling those quads is left to subclasses
 * through updateAtlasValues. When the texture has premultiplied alpha, the colour is stored
 * already scaled by opacity, with the caller's colour kept beside it.
 */
#include "base_nodes/CCAtlasNode.h"

#include "platform/CCCommon.h"
#include "platform/DebugTrace.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"
#include "support/InputCheck.h"

NS_CC_BEGIN

CCAtlasNode::CCAtlasNode()
: m_uItemsPerRow(0)
, m_uItemsPerColumn(0)
, m_uItemWidth(0)
, m_uItemHeight(0)
, m_tColorUnmodified(ccWHITE)
, m_pTextureAtlas(nullptr)
, m_bIsOpacityModifyRGB(false)
, m_uQuadsToDraw(0)
, m_nUniformColor(0)
, m_bIgnoreContentScaleFactor(false)
{
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
}

CCAtlasNode::~CCAtlasNode()
{
    CC_SAFE_RELEASE(m_pTextureAtlas);
}

CCAtlasNode* CCAtlasNode::create(const char* tile, unsigned int tileWidth, unsigned int tileHeight,
                                 unsigned int itemsToRender)
{
    CCAtlasNode* pRet = new CCAtlasNode();
    if (pRet->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCAtlasNode::initWithTileFile(const char* tile, unsigned int tileWidth, unsigned int tileHeight,
                                   unsigned int itemsToRender)
{
    CCAssert(tile != nullptr, "title should not be null");
    if (!tile) {
        return false;
    }
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(tile);
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool CCAtlasNode::initWithTexture(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                                  unsigned int itemsToRender)
{
    // The tile counts divide by the tile size: a zero size (a script can
    // pass one) is refused before anything is built.
    if (tileWidth == 0 || tileHeight == 0) {
        CCLog("CCAtlasNode: tile size %ux%u is not usable", tileWidth, tileHeight);
        return false;
    }
    m_uItemWidth = tileWidth;
    m_uItemHeight = tileHeight;
    m_tColorUnmodified = ccWHITE;
    m_bIsOpacityModifyRGB = true;
    // Start from the premultiplied blend pair, because updateBlendFunc writes the pair just for
    // textures whose alpha is not premultiplied.
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;

    CCTextureAtlas* pAtlas = new CCTextureAtlas();
    // A null texture, such as from a file that could not be loaded, ends here as a failed init.
    bool bAtlasOk = texture && pAtlas->initWithTexture(texture, itemsToRender);
    setTextureAtlas(pAtlas);
    // setTextureAtlas has retained the atlas, so this gives up the reference from new and leaves
    // the node as its owner. On failure the destructor still releases it.
    pAtlas->release();
    if (!bAtlasOk) {
        TALVO_TRACE("talvo2d: Could not initialize CCAtlasNode. Invalid Texture.");
        return false;
    }

    // These three read the texture through m_pTextureAtlas, so they must follow a successful atlas
    // init. The second replaces the colour mode assumed above with the texture's own.
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    m_uQuadsToDraw = itemsToRender;

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_uColor));
    if (getShaderProgram()) {
        m_nUniformColor = glGetUniformLocation(getShaderProgram()->getProgram(), "u_color");
    }
    return true;
}

void CCAtlasNode::calculateMaxItems()
{
    CCSize s = m_pTextureAtlas->getTexture()->getContentSize();
    if (m_bIgnoreContentScaleFactor) {
        s = m_pTextureAtlas->getTexture()->getContentSizeInPixels();
    }
    // The cast drops a partial tile at the edge: a texture 100 wide with tiles 32 wide gives 3 per
    // row. The item size must not be zero, which initWithTexture makes sure of.
    m_uItemsPerColumn = static_cast<unsigned int>(s.height / static_cast<float>(m_uItemHeight));
    m_uItemsPerRow = static_cast<unsigned int>(s.width / static_cast<float>(m_uItemWidth));
}

void CCAtlasNode::updateAtlasValues()
{
    CCAssert(false, "CCAtlasNode:Abstract updateAtlasValue not overridden");
}

void CCAtlasNode::draw()
{
    ccGLEnable(m_eGLServerState);
    CCGLProgram* pProgram = getShaderProgram();
    if (!hasProgramToDraw(pProgram) || !m_pTextureAtlas) {
        return;
    }
    // The program has to be current before its uniforms are set.
    pProgram->use();
    pProgram->setUniformsForBuiltins();

    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);

    // Bytes become the 0 to 1 range the shader works in. The colour may already carry the opacity
    // from setColor, so it is not multiplied again here.
    GLfloat colors[4] = {
        m_tDisplayedColor.r / 255.0f,
        m_tDisplayedColor.g / 255.0f,
        m_tDisplayedColor.b / 255.0f,
        m_cDisplayedOpacity / 255.0f,
    };
    pProgram->setUniformLocationWith4fv(m_nUniformColor, colors, 1);

    if (m_uQuadsToDraw > 0) {
        m_pTextureAtlas->drawNumberOfQuads(m_uQuadsToDraw, 0);
    }
}

const ccColor3B& CCAtlasNode::getColor()
{
    // In this mode the base class holds the scaled colour, so the caller gets back the one that
    // was set.
    if (m_bIsOpacityModifyRGB) {
        return m_tColorUnmodified;
    }
    return CCNodeRGBA::getColor();
}

void CCAtlasNode::setColor(const ccColor3B& color3)
{
    ccColor3B tmp = color3;
    m_tColorUnmodified = color3;
    if (m_bIsOpacityModifyRGB) {
        // The product is computed as int, so it does not overflow a byte before the division: 200
        // at opacity 128 gives 25600 / 255 = 100.
        tmp.r = static_cast<GLubyte>(tmp.r * m_cDisplayedOpacity / 255);
        tmp.g = static_cast<GLubyte>(tmp.g * m_cDisplayedOpacity / 255);
        tmp.b = static_cast<GLubyte>(tmp.b * m_cDisplayedOpacity / 255);
    }
    CCNodeRGBA::setColor(tmp);
}

void CCAtlasNode::setOpacity(GLubyte opacity)
{
    CCNodeRGBA::setOpacity(opacity);
    // Premultiplied: the stored colour follows the new opacity.
    if (m_bIsOpacityModifyRGB) {
        // Scaling restarts from the unmodified colour, so repeated fades do not add up: 200 drops
        // to 100 at opacity 128 and returns to 200 at 255.
        setColor(m_tColorUnmodified);
    }
}

void CCAtlasNode::setOpacityModifyRGB(bool bValue)
{
    // Read the colour before switching the mode, since getColor depends on it. Switching off first
    // would return the scaled colour, and the original would be lost.
    ccColor3B oldColor = getColor();
    m_bIsOpacityModifyRGB = bValue;
    setColor(oldColor);
}

bool CCAtlasNode::isOpacityModifyRGB()
{
    return m_bIsOpacityModifyRGB;
}

void CCAtlasNode::updateOpacityModifyRGB()
{
    m_bIsOpacityModifyRGB = m_pTextureAtlas->getTexture()->hasPremultipliedAlpha();
}

void CCAtlasNode::setIgnoreContentScaleFactor(bool bIgnoreContentScaleFactor)
{
    // The tile counts are not recomputed here; the flag takes effect at the next
    // calculateMaxItems.
    m_bIgnoreContentScaleFactor = bIgnoreContentScaleFactor;
}

ccBlendFunc CCAtlasNode::getBlendFunc()
{
    return m_tBlendFunc;
}

void CCAtlasNode::setBlendFunc(ccBlendFunc blendFunc)
{
    m_tBlendFunc = blendFunc;
}

void CCAtlasNode::updateBlendFunc()
{
    if (!m_pTextureAtlas->getTexture()->hasPremultipliedAlpha()) {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

void CCAtlasNode::setTexture(CCTexture2D* texture)
{
    if (!m_pTextureAtlas) {
        return;
    }
    m_pTextureAtlas->setTexture(texture);
    // Both updates ask the atlas's texture about its alpha, so they are skipped when the texture
    // is null.
    if (texture) {
        updateBlendFunc();
        updateOpacityModifyRGB();
    }
}

CCTexture2D* CCAtlasNode::getTexture()
{
    return m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr;
}

void CCAtlasNode::setTextureAtlas(CCTextureAtlas* var)
{
    // Retaining before releasing matters when var is the atlas already held: the other order could
    // destroy it before it is stored again.
    CC_SAFE_RETAIN(var);
    CC_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = var;
}

CCTextureAtlas* CCAtlasNode::getTextureAtlas()
{
    return m_pTextureAtlas;
}

unsigned int CCAtlasNode::getQuadsToDraw()
{
    return m_uQuadsToDraw;
}

void CCAtlasNode::setQuadsToDraw(unsigned int uQuadsToDraw)
{
    m_uQuadsToDraw = uQuadsToDraw;
}

void CCAtlasNode::heldObjects(CCHeldObjects& held)
{
    CCNodeRGBA::heldObjects(held);
    // Reports the atlas alongside what the base class holds, because this node keeps a retained
    // reference to it.
    held.kept(m_pTextureAtlas);
}

NS_CC_END
