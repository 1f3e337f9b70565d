/*
 * Draws a textured rectangle from one four-corner quad, m_sQuad, either by itself or as one slot
 * of a batch node's atlas. The inits end in the three-argument initWithTexture, which sets the
 * texture first and the rect after it; setTextureRect and setTextureCoords fill in positions and
 * texture coordinates, and updateColor fills in the colours. Without a batch node the corners are
 * in the sprite's own space and draw sends them out. In a batch the setters mark the sprite dirty,
 * and updateTransform later writes transformed corners to the atlas at m_uAtlasIndex. setBatchNode
 * and batchFreed switch between the two states, and must leave the batch link, the atlas, the
 * index and the corner space in agreement.
 */
#include "sprite_nodes/CCSprite.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "CCDirector.h"
#include "ccMacros.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCWalkHold.h"
#include "platform/CCCommon.h"
#include "shaders/CCGLProgram.h"
#include "support/CheckedAllocation.h"
#include "support/InputCheck.h"
#include "support/Saturate.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "sprite_nodes/CCAnimationFrame.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "sprite_nodes/SpriteDrawQueue.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"
#include "support/DrawingQueued.h"

NS_CC_BEGIN

// ---------------------------------------------------------------- factories

CCSprite* CCSprite::create()
{
    // The object from new is owned here until autorelease passes that reference to the pool, so a
    // caller that wants to keep the sprite must retain it. A failed init has handed it to nobody
    // yet, which is why a plain delete is enough. The other factories follow the same pattern.
    CCSprite* pSprite = new CCSprite();
    if (pSprite->init()) {
        pSprite->autorelease();
        return pSprite;
    }
    delete pSprite;
    return nullptr;
}

CCSprite* CCSprite::create(const char* pszFileName)
{
    CCSprite* pSprite = new CCSprite();
    if (pSprite->initWithFile(pszFileName)) {
        pSprite->autorelease();
        return pSprite;
    }
    delete pSprite;
    return nullptr;
}

namespace {

// A rect a script gives a sprite is a part of its picture: one that
// reaches past the picture (its whole size given in pixels of a larger
// picture, a row of a sheet miscounted) is taken as given, and said.
void checkRectInPicture(CCTexture2D* texture, const CCRect& rect)
{
    // An untextured sprite has no picture to compare with, so its rect passes without a word.
    if (!texture) return;
    const CCSize size = texture->getContentSize();
    const float kSlack = 0.5f;
    // Half a point of slack absorbs rounding. On a picture 100 points wide, a rect at x 60 with
    // width 40.4 ends at 100.4 and passes, while width 41 ends at 101 and is reported.
    if (rect.origin.x >= -kSlack && rect.origin.y >= -kSlack &&
        rect.origin.x + rect.size.width <= size.width + kSlack &&
        rect.origin.y + rect.size.height <= size.height + kSlack)
        return;
    warnAuthorFormat("the rect (%g, %g, %g x %g) reaches past its picture of %g x %g points: it is taken as given",
                     rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, size.width, size.height);
}

}  // namespace

CCSprite* CCSprite::create(const char* pszFileName, const CCRect& rect)
{
    CCSprite* pSprite = new CCSprite();
    if (pSprite->initWithFile(pszFileName, rect)) {
        checkRectInPicture(pSprite->getTexture(), rect);  // override: none, the engine's own new sprite
        pSprite->autorelease();
        return pSprite;
    }
    delete pSprite;
    return nullptr;
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* pTexture)
{
    CCSprite* pSprite = new CCSprite();
    if (pSprite->initWithTexture(pTexture)) {
        pSprite->autorelease();
        return pSprite;
    }
    delete pSprite;
    return nullptr;
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* pTexture, const CCRect& rect)
{
    CCSprite* pSprite = new CCSprite();
    if (pSprite->initWithTexture(pTexture, rect)) {
        // Checked after the init has succeeded, so a rect is reported just for a sprite that is
        // really handed out. The check changes nothing in the sprite.
        checkRectInPicture(pTexture, rect);
        pSprite->autorelease();
        return pSprite;
    }
    delete pSprite;
    return nullptr;
}

CCSprite* CCSprite::createWithSpriteFrame(CCSpriteFrame* pSpriteFrame)
{
    // createWithSpriteFrameName counts on this test: it passes a frame it could not find straight
    // on and gets null back.
    if (!pSpriteFrame) {
        return nullptr;
    }
    CCSprite* pSprite = new CCSprite();
    if (pSprite->initWithSpriteFrame(pSpriteFrame)) {
        pSprite->autorelease();
        return pSprite;
    }
    delete pSprite;
    return nullptr;
}

CCSprite* CCSprite::createWithSpriteFrameName(const char* pszSpriteFrameName)
{
    CCSpriteFrame* pFrame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(pszSpriteFrameName);
    if (!pFrame) {
        // Frame names come from scripts and scene files: a missing one is
        // logged and answered with null in both flavours.
        const char* name = pszSpriteFrameName ? pszSpriteFrameName : "(null)";
        CCLog("%sInvalid spriteFrameName: %s", authorPlace().c_str(), name);
        noteAuthorMishap(std::string("no sprite sheet added has a frame named ") + name +
                             ": CCSprite:createWithSpriteFrameName answers nil",
                         "");
    }
    return createWithSpriteFrame(pFrame);
}

// Makes a background sprite centred in the window, with the window's height and a width of that
// height times one of the two scales. resizeForBg is called on the caller's texture itself, not on
// a copy, so whoever else uses that texture object sees the change.
CCSprite* CCSprite::createForBg(CCTexture2D* pTexture, double bgScaleWide, double bgScaleNarrow)
{
    // Scripts supply the scales: refused with a log line, never allowed to
    // produce a zero-sized background.
    if (!(bgScaleWide > 0) || !(bgScaleNarrow > 0)) {
        // Because the tests are negated comparisons, NaN is refused along with zero and negative
        // scales: a comparison with NaN is false.
        CCLog("%s", "Scale factor should be positive");
        return nullptr;
    }
    if (!pTexture) {
        return nullptr;
    }
    CCSprite* pSprite = new CCSprite();

    CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    int height = saturateToInt32(winSize.height);
    int width = 0;

    CCSize size = pTexture->getContentSizeInPixels();
    CCLog("[BACKGROUND SPRITE] The contentSize  are: %f, %f", size.width, size.height);
    // The texture's shape picks the scale, and a square one counts as wide. With a window height
    // of 640, a 1024 x 512 texture and bgScaleWide 1.5, the product is 960, giving a 960 x 640
    // background. It stays a double until the conversion below, since a plain cast of an
    // out-of-range double to int is undefined.
    double scaled;
    if (size.width >= size.height) {
        scaled = height * bgScaleWide;
        CCLog("[BACKGROUND SPRITE] Using bgScaleWide: %f", scaled);
    } else {
        scaled = height * bgScaleNarrow;
        CCLog("[BACKGROUND SPRITE] Using bgScaleNarrow: %f", scaled);
    }
    width = saturateToInt32(scaled);
    pTexture->resizeForBg(width, height);
    CCLog("[BACKGROUND SPRITE] The scales  are: %f, %f", bgScaleWide, bgScaleNarrow);
    CCLog("[BACKGROUND SPRITE] The width and height of background are: %d, %d", width, height);

    CCRect rect = CCRectZero;
    // Read after resizeForBg, so that the rect covers the size the texture reports now; taken
    // earlier it would describe the texture before the call.
    rect.size = pTexture->getContentSize();
    if (!pSprite->initWithTexture(pTexture, rect)) {
        delete pSprite;
        return nullptr;
    }
    pSprite->autorelease();
    pSprite->setPosition(CCPoint(winSize.width / 2, winSize.height / 2));
    return pSprite;
}

// Scales the sprite evenly so that its height fills the window, then centres it: a 320 point high
// sprite in a 640 point high window gets scale 2. The width just follows and may end up narrower
// or wider than the window. The content height is the divisor, so it must not be zero. Content
// size does not include the scale, so a second call gives the same result.
void CCSprite::resetPositionForBg()
{
    CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    float scale = winSize.height / getContentSize().height;
    setScale(scale);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setPosition(CCPoint(winSize.width / 2, winSize.height / 2));
    CCLog("resetPositionForBg %f %f %f", scale, getPosition().x, getPosition().y);
}

// -------------------------------------------------------------------- inits

CCSprite::CCSprite()
    : m_pobTextureAtlas(nullptr), m_uAtlasIndex(CCSpriteIndexNotInitialized), m_pobBatchNode(nullptr),
      m_bDirty(false), m_bRecursiveDirty(false), m_bHasChildren(false), m_bShouldBeHidden(false),
      m_transformToBatch(CCAffineTransformIdentity), m_pobTexture(nullptr), m_bRectRotated(false),
      m_bOpacityModifyRGB(false), m_bFlipX(false), m_bFlipY(false)
{
    m_sBlendFunc.src = GL_ONE;
    m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    // Zeroed so that the corners and colours hold defined values before an init has run.
    memset(&m_sQuad, 0, sizeof(m_sQuad));
}

CCSprite::~CCSprite()
{
    // The texture is the one reference this class counts, taken in setTexture. The batch node and
    // the atlas are stored without a retain, so releasing them here would drop somebody else's
    // reference.
    CC_SAFE_RELEASE(m_pobTexture);
}

bool CCSprite::init()
{
    // A null texture is valid on this path: the sprite gets an empty rect and the untextured
    // shader, and can be given a texture later. The one-argument initWithTexture refuses null
    // instead.
    return initWithTexture(nullptr, CCRectZero);
}

bool CCSprite::initWithTexture(CCTexture2D* pTexture)
{
    // The assertion speaks up where assertions are compiled in; the plain test after it does the
    // refusing where they are not. The other inits that take a pointer or a name do the same.
    CCAssert(pTexture != nullptr, "Invalid texture for sprite");
    if (!pTexture) {
        return false;
    }
    CCRect rect = CCRectZero;
    rect.size = pTexture->getContentSize();
    return initWithTexture(pTexture, rect);
}

bool CCSprite::initWithTexture(CCTexture2D* pTexture, const CCRect& rect)
{
    return initWithTexture(pTexture, rect, false);
}

bool CCSprite::initWithTexture(CCTexture2D* pTexture, const CCRect& rect, bool rotated)
{
    if (!CCNodeRGBA::init()) {
        return false;
    }
    // Cleared directly and first, because the calls below depend on it: setTexture keeps a texture
    // only while there is no batch node, and setTextureCoords would otherwise read the atlas's
    // texture.
    m_pobBatchNode = nullptr;
    m_bRecursiveDirty = false;
    setDirty(false);

    // These values stand when the sprite has no texture and is given none, since setTexture then
    // sees no change and skips updateBlendFunc. A changed texture has them chosen again from its
    // own alpha format.
    m_bOpacityModifyRGB = true;
    m_sBlendFunc.src = GL_ONE;
    m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;

    m_bFlipX = m_bFlipY = false;
    setAnchorPoint(CCPoint(0.5f, 0.5f));

    m_obOffsetPosition = CCPointZero;
    m_bHasChildren = false;

    memset(&m_sQuad, 0, sizeof(m_sQuad));
    ccColor4B white = {255, 255, 255, 255};
    m_sQuad.bl.colors = white;
    m_sQuad.br.colors = white;
    m_sQuad.tl.colors = white;
    m_sQuad.tr.colors = white;

    // The order matters: setTextureRect divides by the pixel size of the texture, so the texture
    // must be in place first. White is written to the corners before this, as setTexture may reach
    // updateColor and overwrite it.
    setTexture(pTexture);
    setTextureRect(rect, rotated, rect.size);
    // Also resets the atlas index and the atlas, and rebuilds the corner positions from the offset
    // and rect that setTextureRect has just stored.
    setBatchNode(nullptr);
    return true;
}

bool CCSprite::initWithFile(const char* pszFilename)
{
    CCAssert(pszFilename != nullptr, "Invalid filename for sprite");
    if (!pszFilename) {
        return false;
    }
    CCTexture2D* pTexture = CCTextureCache::sharedTextureCache()->addImage(pszFilename);
    if (!pTexture) {
        return false;
    }
    CCRect rect = CCRectZero;
    // A zero origin with the full content size selects the whole picture, in points.
    rect.size = pTexture->getContentSize();
    return initWithTexture(pTexture, rect);
}

bool CCSprite::initWithFile(const char* pszFilename, const CCRect& rect)
{
    CCAssert(pszFilename != nullptr, "");
    if (!pszFilename) {
        return false;
    }
    CCTexture2D* pTexture = CCTextureCache::sharedTextureCache()->addImage(pszFilename);
    if (!pTexture) {
        return false;
    }
    return initWithTexture(pTexture, rect);
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* pSpriteFrame)
{
    CCAssert(pSpriteFrame != nullptr, "");
    if (!pSpriteFrame) {
        return false;
    }
    // This first pass knows nothing of the frame's rotation, trim offset or untrimmed size.
    // setDisplayFrame then supplies them and works out the quad again.
    bool bRet = initWithTexture(pSpriteFrame->getTexture(), pSpriteFrame->getRect());
    setDisplayFrame(pSpriteFrame);
    return bRet;
}

bool CCSprite::initWithSpriteFrameName(const char* pszSpriteFrameName)
{
    CCAssert(pszSpriteFrameName != nullptr, "");
    if (!pszSpriteFrameName) {
        return false;
    }
    CCSpriteFrame* pFrame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(pszSpriteFrameName);
    if (!pFrame) {
        return false;
    }
    return initWithSpriteFrame(pFrame);
}

// ------------------------------------------------------- texture and rect

void CCSprite::setTexture(CCTexture2D* texture)
{
    // The batch's texture is asked once (an override's answer).
    CCTexture2D* batchTexture = m_pobBatchNode && texture ? m_pobBatchNode->getTexture() : nullptr;  // override: null-checked
    // GL names are compared, not pointers, so two texture objects sharing one GL texture count as
    // the same. In a batch the sprite's own m_pobTexture stays as it is whatever is passed,
    // because the swap below is skipped.
    if (batchTexture && texture->getName() != batchTexture->getName()) {
        CCAssert(false, "CCSprite: Batched sprites should use the same texture as the batchnode");
    }
    // The shader follows the texture, and draw enables its vertex attributes by the same test:
    // texture coordinates are supplied only when there is a texture to sample.
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(
        texture ? "ShaderPositionTextureColor" : "ShaderPositionColor"));

    if (!m_pobBatchNode && m_pobTexture != texture) {
        // The new texture is retained before the old one is released, so it survives even if the
        // old one held its last reference. updateBlendFunc comes last because it reads
        // m_pobTexture.
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(m_pobTexture);
        m_pobTexture = texture;
        updateBlendFunc();
    }
}

CCTexture2D* CCSprite::getTexture()
{
    return m_pobTexture;
}

void CCSprite::updateBlendFunc()
{
    CCAssert(!m_pobBatchNode,
             "CCSprite: updateBlendFunc doesn't work when the sprite is rendered using a CCSpriteBatchNode");
    // Blending and colour must agree. With straight alpha the GPU multiplies by source alpha, so
    // the corner colours stay unscaled; with premultiplied alpha the source factor is one, so
    // updateColor has to scale the colours by the opacity itself. Changing one half alone would
    // fade twice or not at all.
    if (!m_pobTexture || !m_pobTexture->hasPremultipliedAlpha()) {
        m_sBlendFunc.src = GL_SRC_ALPHA;
        m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
        setOpacityModifyRGB(false);
    } else {
        m_sBlendFunc.src = GL_ONE;
        m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
        setOpacityModifyRGB(true);
    }
}

void CCSprite::setTextureRect(const CCRect& rect)
{
    setTextureRect(rect, false, rect.size);
}

// Takes the part of the picture to show and the size the sprite had before empty borders were
// trimmed away, both in points. The untrimmed size becomes the content size, so anchor and layout
// ignore the trimming, and the visible part is placed inside it. The rotation flag must be stored
// before setTextureCoords, which reads it.
void CCSprite::setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize)
{
    m_bRectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // A copy takes the sign changes, so the stored offset stays unflipped and flipping twice
    // returns to the same place.
    CCPoint relativeOffset = m_obUnflippedOffsetPositionFromCenter;
    if (m_bFlipX) {
        relativeOffset.x = -relativeOffset.x;
    }
    if (m_bFlipY) {
        relativeOffset.y = -relativeOffset.y;
    }
    const CCSize& contentSize = getContentSize();
    // Half the trimmed border plus the offset from the centre. For content 100 x 80, rect 60 x 40
    // and offset (5, -3), x is 5 + 20 = 25 and y is -3 + 20 = 17, so the corners run from (25, 17)
    // to (85, 57). Flipped in x it is -5 + 20 = 15, giving 15 to 75, the mirror image within the
    // 100 points.
    m_obOffsetPosition.x = relativeOffset.x + (contentSize.width - m_obRect.size.width) / 2;
    m_obOffsetPosition.y = relativeOffset.y + (contentSize.height - m_obRect.size.height) / 2;

    // In a batch the corners also need the transform, which updateTransform applies later; its
    // upload also carries the texture coordinates set above. Outside a batch they can be written
    // at once.
    if (m_pobBatchNode) {
        setDirty(true);
    } else {
        float x1 = m_obOffsetPosition.x;
        float y1 = m_obOffsetPosition.y;
        float x2 = x1 + m_obRect.size.width;
        float y2 = y1 + m_obRect.size.height;
        m_sQuad.bl.vertices = vertex3(x1, y1, 0);
        m_sQuad.br.vertices = vertex3(x2, y1, 0);
        m_sQuad.tl.vertices = vertex3(x1, y2, 0);
        m_sQuad.tr.vertices = vertex3(x2, y2, 0);
    }
}

void CCSprite::setVertexRect(const CCRect& rect)
{
    m_obRect = rect;
}

void CCSprite::setTextureCoords(CCRect rect)
{
    // The rect arrives in points and is turned into pixels in this function's own copy. With a
    // factor of 2 and a 256 pixel wide texture, x 10 and width 30 become 20 and 60, so left is
    // 20/256 and right is 80/256.
    float f = CCDirector::sharedDirector()->getContentScaleFactor();
    rect = CCRect(rect.origin.x * f, rect.origin.y * f, rect.size.width * f, rect.size.height * f);

    // A batched sprite samples the atlas's texture, so the atlas must be set whenever the batch
    // node is. With no texture the old coordinates are left alone.
    CCTexture2D* tex = m_pobBatchNode ? m_pobTextureAtlas->getTexture() : m_pobTexture;
    if (!tex) {
        return;
    }
    float atlasWidth = static_cast<float>(tex->getPixelsWide());
    float atlasHeight = static_cast<float>(tex->getPixelsHigh());
    float left, right, top, bottom;

    if (m_bRectRotated) {
        // A rotated frame lies on its side in the sheet: a frame 30 wide and 10 high covers 10
        // pixels across and 30 down, so width and height trade places here. The bottom edge of the
        // sprite runs down the left side of that area.
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.height) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.width) / atlasHeight;
        // The sprite's horizontal axis is vertical in the sheet here, so a flip in x swaps top and
        // bottom, and one in y swaps left and right.
        if (m_bFlipX) {
            std::swap(top, bottom);
        }
        if (m_bFlipY) {
            std::swap(left, right);
        }
        m_sQuad.bl.texCoords.u = left;
        m_sQuad.bl.texCoords.v = top;
        m_sQuad.br.texCoords.u = left;
        m_sQuad.br.texCoords.v = bottom;
        m_sQuad.tl.texCoords.u = right;
        m_sQuad.tl.texCoords.v = top;
        m_sQuad.tr.texCoords.u = right;
        m_sQuad.tr.texCoords.v = bottom;
    } else {
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.width) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.height) / atlasHeight;
        if (m_bFlipX) {
            std::swap(left, right);
        }
        if (m_bFlipY) {
            std::swap(top, bottom);
        }
        // The rect's y counts down from the top of the picture while the sprite's y counts up, so
        // the lower corners take the larger v.
        m_sQuad.bl.texCoords.u = left;
        m_sQuad.bl.texCoords.v = bottom;
        m_sQuad.br.texCoords.u = right;
        m_sQuad.br.texCoords.v = bottom;
        m_sQuad.tl.texCoords.u = left;
        m_sQuad.tl.texCoords.v = top;
        m_sQuad.tr.texCoords.u = right;
        m_sQuad.tr.texCoords.v = top;
    }
}

void CCSprite::setFlipX(bool bFlipX)
{
    if (m_bFlipX != bFlipX) {
        m_bFlipX = bFlipX;
        // A flip alters both the texture coordinates and the offset of a trimmed frame, so the
        // whole rect is worked out again with the values already stored.
        setTextureRect(m_obRect, m_bRectRotated, getContentSize());
    }
}

void CCSprite::setFlipY(bool bFlipY)
{
    if (m_bFlipY != bFlipY) {
        m_bFlipY = bFlipY;
        setTextureRect(m_obRect, m_bRectRotated, getContentSize());
    }
}

// ------------------------------------------------------------------ batch

CCSpriteBatchNode* CCSprite::getBatchNode()
{
    return m_pobBatchNode;
}

void CCSprite::setTextureAtlas(CCTextureAtlas* pobTextureAtlas)
{
    // Without a batch node the only atlas accepted is null. This is why setBatchNode stores the
    // new batch node before it calls here; the other way round, the right atlas would be refused.
    CCTextureAtlas* own = m_pobBatchNode ? m_pobBatchNode->getTextureAtlas() : nullptr;
    if (pobTextureAtlas != own) {
        refuseInput("setTextureAtlas: a sprite draws from its batch node's atlas only; refused");
        return;
    }
    m_pobTextureAtlas = pobTextureAtlas;
}

void CCSprite::setBatchNode(CCSpriteBatchNode* pobSpriteBatchNode)
{
    // The sprite does not hold its batch node: only a batch node that
    // holds the sprite (as an ancestor, or in its list of sprites) may be
    // named, and that one clears the link when it goes.
    if (pobSpriteBatchNode) {
        if (!pobSpriteBatchNode->acceptsNewWork("setBatchNode")) return;
        bool held = false;
        for (CCNode* above = m_pParent; above && !held; above = above->ownParent()) {
            held = above == static_cast<CCNode*>(pobSpriteBatchNode);
        }
        CCArray* listed = pobSpriteBatchNode->getDescendants();
        if (!held && !(listed && listed->indexOfObject(this) != CC_INVALID_INDEX)) {
            refuseInput("setBatchNode: the sprite is not in that batch node; refused");
            return;
        }
    }
    m_pobBatchNode = pobSpriteBatchNode;
    if (!m_pobBatchNode) {
        // The slot belonged to the batch just left. Keeping the index would let updateColor write
        // into a slot the sprite no longer has.
        m_uAtlasIndex = CCSpriteIndexNotInitialized;
        setTextureAtlas(nullptr);
        m_bRecursiveDirty = false;
        setDirty(false);
        // The corners may still be in batch space, or collapsed to a point if the sprite was
        // hidden, while draw expects them in the sprite's own space.
        quadOfItsOwn();
    } else {
        // Joining sets neither an atlas index nor the dirty flag. Until something marks the sprite
        // dirty, updateTransform uploads nothing for it.
        m_transformToBatch = CCAffineTransformIdentity;
        setTextureAtlas(m_pobBatchNode->getTextureAtlas());
    }
}

// Makes the same reset as the null branch of setBatchNode, but by writing the fields directly,
// without calling setTextureAtlas or setDirty. The two must be kept in step.
void CCSprite::batchFreed()
{
    m_pobBatchNode = nullptr;
    m_uAtlasIndex = CCSpriteIndexNotInitialized;
    m_pobTextureAtlas = nullptr;
    m_bRecursiveDirty = false;
    m_bDirty = false;
    quadOfItsOwn();
}

// Uses the same corner arithmetic as the unbatched branch of setTextureRect, on the stored offset
// and rect. Colours and texture coordinates are left untouched, as they do not depend on the
// batch.
void CCSprite::quadOfItsOwn()
{
    float x1 = m_obOffsetPosition.x;
    float y1 = m_obOffsetPosition.y;
    float x2 = x1 + m_obRect.size.width;
    float y2 = y1 + m_obRect.size.height;
    m_sQuad.bl.vertices = vertex3(x1, y1, 0);
    m_sQuad.br.vertices = vertex3(x2, y1, 0);
    m_sQuad.tl.vertices = vertex3(x1, y2, 0);
    m_sQuad.tr.vertices = vertex3(x2, y2, 0);
}

// Bakes position, rotation, scale and visibility into the corners, because a batch draws its
// sprites together and cannot give each its own matrix. A parent sprite must be updated before its
// children, which read its m_transformToBatch and m_bShouldBeHidden.
void CCSprite::updateTransform()
{
    // A script can cut a sprite's link to its batch node while the batch
    // still draws it: nothing to update then, and nothing to stop for.
    if (!m_pobBatchNode) {
        return;
    }

    if (isDirty()) {
        // The batch the parent is compared with is the one the sprite was
        // in when the parent was read: isVisible below can be a script's,
        // which may take the sprite out of its batch meanwhile (its quad is
        // then no longer in the atlas, which is let go with the batch).
        const CCNode* batch = m_pobBatchNode;
        // The engine's own link, not getParent's answer: a batched sprite
        // hangs from its batch or from a sprite of that batch.
        CCNode* parent = m_pParent;
        CCSprite* parentSprite = nullptr;
        if (parent && parent != batch) {
            parentSprite = dynamic_cast<CCSprite*>(parent);
            if (!parentSprite || parentSprite->m_pobBatchNode != m_pobBatchNode) {
                parentSprite = nullptr;
                // Said once: the transform is made again every frame it moves.
                static bool said = false;
                refuseInputOnce(said, "CCSprite:updateTransform: a batched sprite's parent is not a sprite of its "
                                      "batch; drawn as if its parent were the batch");
            }
        }
        if (!isVisible() || (parentSprite && parentSprite->m_bShouldBeHidden)) {
            // The slot stays in the atlas, but with its corners in one point it covers no pixels.
            // m_bShouldBeHidden then hides the child sprites too when their turn comes, even if
            // they are visible themselves.
            m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = m_sQuad.bl.vertices = vertex3(0, 0, 0);
            m_bShouldBeHidden = true;
        } else {
            m_bShouldBeHidden = false;
            if (!parent || parent == batch) {
                m_transformToBatch = nodeToParentTransform();
            } else {
                // The sprite's own transform is applied first and the parent's second. If both are
                // plain translations, (10, 5) under a parent at (100, 50) gives (110, 55), and a
                // corner at x 20 lands at 130.
                m_transformToBatch = parentSprite
                    ? CCAffineTransformConcat(nodeToParentTransform(), parentSprite->m_transformToBatch)
                    : nodeToParentTransform();
            }

            float x1 = m_obOffsetPosition.x;
            float y1 = m_obOffsetPosition.y;
            float x2 = x1 + m_obRect.size.width;
            float y2 = y1 + m_obRect.size.height;
            const CCAffineTransform& t = m_transformToBatch;
            float z = getVertexZ();
            m_sQuad.bl.vertices = vertex3(t.a * x1 + t.c * y1 + t.tx, t.b * x1 + t.d * y1 + t.ty, z);
            m_sQuad.br.vertices = vertex3(t.a * x2 + t.c * y1 + t.tx, t.b * x2 + t.d * y1 + t.ty, z);
            m_sQuad.tr.vertices = vertex3(t.a * x2 + t.c * y2 + t.tx, t.b * x2 + t.d * y2 + t.ty, z);
            m_sQuad.tl.vertices = vertex3(t.a * x1 + t.c * y2 + t.tx, t.b * x1 + t.d * y2 + t.ty, z);
        }

        if (m_pobTextureAtlas) {
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        }
        // Both flags must be cleared here: while m_bRecursiveDirty stays set,
        // SET_DIRTY_RECURSIVELY ignores further changes and the sprite would stop following its
        // setters.
        m_bRecursiveDirty = false;
        setDirty(false);
    }

    // The base passes the call on to the children, so it comes after this sprite's transform and
    // hidden flag are up to date.
    CCNode::updateTransform();
}

void CCSprite::SET_DIRTY_RECURSIVELY()
{
    // An unbatched sprite needs no mark, since its corners do not contain its transform. The
    // recursive flag also means the children have been marked, so several setters in one frame
    // cost a single walk down the tree.
    if (m_pobBatchNode && !m_bRecursiveDirty) {
        m_bRecursiveDirty = true;
        setDirty(true);
        if (m_bHasChildren) {
            setDirtyRecursively(true);
        }
    }
}

void CCSprite::setDirtyRecursively(bool bValue)
{
    m_bRecursiveDirty = bValue;
    setDirty(bValue);
    // m_bHasChildren spares leaf sprites the walk. Children that are not sprites are passed over,
    // since they have no quad to mark.
    if (m_bHasChildren && m_pChildren) {
        CCObject* pObject = nullptr;
        CCARRAY_FOREACH(m_pChildren, pObject) {
            CCSprite* pChild = dynamic_cast<CCSprite*>(pObject);
            if (pChild) {
                pChild->setDirtyRecursively(true);
            }
        }
    }
}

void CCSprite::setPosition(const CCPoint& pos)
{
    // The base stores the value and the mark makes a batched quad pick it up at the next
    // updateTransform. The setters below work alike; a new one that affects the transform, depth
    // or visibility needs the same second call, or the batched quad would not change on its
    // account.
    CCNode::setPosition(pos);
    SET_DIRTY_RECURSIVELY();
}

void CCSprite::setRotation(float fRotation)
{
    CCNode::setRotation(fRotation);
    SET_DIRTY_RECURSIVELY();
}

void CCSprite::setRotationX(float fRotationX)
{
    CCNode::setRotationX(fRotationX);
    SET_DIRTY_RECURSIVELY();
}

void CCSprite::setRotationY(float fRotationY)
{
    CCNode::setRotationY(fRotationY);
    SET_DIRTY_RECURSIVELY();
}

void CCSprite::setSkewX(float sx)
{
    CCNode::setSkewX(sx);
    SET_DIRTY_RECURSIVELY();
}

void CCSprite::setSkewY(float sy)
{
    CCNode::setSkewY(sy);
    SET_DIRTY_RECURSIVELY();
}

void CCSprite::setScaleX(float fScaleX)
{
    CCNode::setScaleX(fScaleX);
    SET_DIRTY_RECURSIVELY();
}

void CCSprite::setScaleY(float fScaleY)
{
    CCNode::setScaleY(fScaleY);
    SET_DIRTY_RECURSIVELY();
}

void CCSprite::setScale(float fScale)
{
    CCNode::setScale(fScale);
    SET_DIRTY_RECURSIVELY();
}

void CCSprite::setVertexZ(float fVertexZ)
{
    // The depth is written into the corners themselves in a batch, so it needs the mark as much as
    // a move does.
    CCNode::setVertexZ(fVertexZ);
    SET_DIRTY_RECURSIVELY();
}

void CCSprite::setAnchorPoint(const CCPoint& anchor)
{
    CCNode::setAnchorPoint(anchor);
    SET_DIRTY_RECURSIVELY();
}

void CCSprite::setVisible(bool bVisible)
{
    // In a batch, visibility takes effect only when the corners are written again. The mark has to
    // reach the children as well, because their hiding follows this sprite's.
    CCNode::setVisible(bVisible);
    SET_DIRTY_RECURSIVELY();
}

void CCSprite::ignoreAnchorPointForPosition(bool value)
{
    CCAssert(!m_pobBatchNode, "ignoreAnchorPointForPosition is invalid in CCSprite");
    if (m_pobBatchNode) {
        return;
    }
    CCNode::ignoreAnchorPointForPosition(value);
}

void CCSprite::addChild(CCNode* pChild)
{
    // The base fills in the z order and tag left out and comes back through the three-argument
    // addChild, where the batch is handled.
    CCNode::addChild(pChild);
}

void CCSprite::addChild(CCNode* pChild, int zOrder)
{
    CCNode::addChild(pChild, zOrder);
}

void CCSprite::addChild(CCNode* pChild, int zOrder, int tag)
{
    CCAssert(pChild != nullptr, "Argument must be non-NULL");
    if (!pChild) {
        return;
    }
    if (m_pobBatchNode) {
        CCSprite* pChildSprite = dynamic_cast<CCSprite*>(pChild);
        CCAssert(pChildSprite, "CCSprite only supports CCSprites as children when using CCSpriteBatchNode");
        if (!pChildSprite) {
            return;
        }
        // The texture is asked once (an override's answer), never in an
        // assertion's condition.
        if (CCTexture2D* texture = pChildSprite->getTexture()) {  // override: asked once, null-checked
            CCTexture2D* atlasTexture = m_pobTextureAtlas->getTexture();
            const bool sameTexture = !atlasTexture || texture->getName() == atlasTexture->getName();
            CCAssert(sameTexture, "");
            (void)sameTexture;
        }
        // The child joins the batch once it is this sprite's child: a
        // refused child (it has a parent already) stays out of the atlas.
        // Every list it enters has its room first, so that the allocator
        // cannot leave it a child the batch does not draw.
        const char* const call = "CCSprite:addChild";
        if (!roomForChildren(1, call)) return;
        if (!m_pobBatchNode->roomForSprites(pChildSprite)) {
            m_pobBatchNode->refuseNoRoom(call);
            return;
        }
        CCNode::addChild(pChild, zOrder, tag);
        if (pChild->ownParent() != this) {
            return;
        }
        // A script its entering ran may have taken this sprite out of the
        // batch (the child then stays a plain child), or the room with
        // sprites of its own (made again, or the child leaves as it came).
        if (!m_pobBatchNode) {
            // Set on each path where the child stays: setDirtyRecursively skips the children while
            // this is false.
            m_bHasChildren = true;
            return;
        }
        if (CCSpriteBatchNode* batch = m_pobBatchNode; !batch->roomForSprites(pChildSprite)) {
            // The base version is called because the child is not in the atlas yet, so there is no
            // slot for this class's removeChild to take back.
            CCNode::removeChild(pChild, false);
            batch->refuseNoRoom(call);
            return;
        }
        m_pobBatchNode->appendChild(pChildSprite);
        // The new child has a z order that must be sorted in. The flag is also raised on the
        // sprites above, so that a sort starting at the batch node gets down to this one.
        if (!m_bReorderChildDirty) {
            setReorderChildDirtyRecursively();
        }
        m_bHasChildren = true;
        return;
    }
    CCNode::addChild(pChild, zOrder, tag);
    m_bHasChildren = true;
}

void CCSprite::reorderChild(CCNode* pChild, int zOrder)
{
    // The engine's own list, not getChildren's answer.
    const bool listed = pChild && m_pChildren && m_pChildren->containsObject(pChild);
    CCAssert(listed, "");
    if (!listed) {
        return;
    }
    // Asking for the z order the child already has changes nothing, not even its place among
    // children of equal z order.
    if (zOrder == pChild->getZOrder()) {
        return;
    }
    // The batch node is told once per round: while the flag is still up, further reorders add
    // nothing, as the pending sort covers them too.
    if (m_pobBatchNode && !m_bReorderChildDirty) {
        setReorderChildDirtyRecursively();
        m_pobBatchNode->reorderBatch(true);
    }
    CCNode::reorderChild(pChild, zOrder);
}

void CCSprite::removeChild(CCNode* pChild, bool bCleanup)
{
    // The atlas slot goes first, while this sprite still holds the child; the base call may drop
    // its last reference. The list is checked so that a sprite which is not a child here keeps its
    // slot.
    if (m_pobBatchNode) {
        CCSprite* pSprite = dynamic_cast<CCSprite*>(pChild);
        if (pSprite && m_pChildren && m_pChildren->containsObject(pChild)) {
            m_pobBatchNode->removeSpriteFromAtlas(pSprite);
        }
    }
    CCNode::removeChild(pChild, bCleanup);
}

void CCSprite::removeAllChildrenWithCleanup(bool bCleanup)
{
    if (m_pobBatchNode && m_pChildren) {
        CCObject* pObject = nullptr;
        CCARRAY_FOREACH(m_pChildren, pObject) {
            CCSprite* pChild = dynamic_cast<CCSprite*>(pObject);
            if (pChild) {
                m_pobBatchNode->removeSpriteFromAtlas(pChild);
            }
        }
    }
    CCNode::removeAllChildrenWithCleanup(bCleanup);
    // removeChild leaves this flag up even when the last child goes. That costs no more than a
    // walk over an empty list.
    m_bHasChildren = false;
}

// Insertion sort by z order, ties by order of arrival; equal keys keep
// their order. Shared with the batch node. Each child is asked its z-order
// and order of arrival once, before any moves (an override answers, and
// may change the list meanwhile); the list is sorted only if it is still
// the one that was asked: false leaves it as it is.
bool ccSortNodesByZOrder(CCArray* children)
{
    // A missing list, or one of fewer than two children, counts as sorted, so that the caller can
    // lower its flag.
    if (!children) {
        return true;
    }
    const unsigned int length = children->count();
    if (length < 2) {
        return true;
    }
    struct Key {
        int z;
        unsigned int arrival;
        CCObject* node;
    };
    // What an override lets go of while it is asked is kept until the
    // sort is done with it.
    CCWalkHold hold;
    std::vector<Key> keys;
    keys.reserve(length);
    for (unsigned int i = 0; i < length; ++i) {
        keys.push_back({0, 0, children->data->arr[i]});
    }
    // The cast is unchecked: the list must hold nodes and nothing else.
    for (Key& key : keys) {
        CCNode* node = static_cast<CCNode*>(key.node);
        key.z = node->getZOrder();
        key.arrival = static_cast<unsigned int>(node->getOrderOfArrival());
    }
    if (children->count() != length) {
        return false;
    }
    // The storage pointer is read only now, because a change to the list during the questions may
    // have moved its storage.
    CCObject** x = children->data->arr;
    for (unsigned int i = 0; i < length; ++i) {
        if (x[i] != keys[i].node) {
            return false;
        }
    }
    // Each key moves left past the larger ones. Z orders 2, 0, 1 become 0, 2, 1 and then 0, 1, 2;
    // with equal z, arrival 3 goes before arrival 7. A list nearly in order takes few moves. The
    // index j is signed because it reaches -1 when a key goes to the front.
    for (unsigned int i = 1; i < length; ++i) {
        const Key temp = keys[i];
        int j = static_cast<int>(i) - 1;
        while (j >= 0 && (temp.z < keys[j].z || (temp.z == keys[j].z && temp.arrival < keys[j].arrival))) {
            keys[j + 1] = keys[j];
            --j;
        }
        keys[j + 1] = temp;
    }
    // The same objects go back in another order, so no reference count has to change.
    for (unsigned int i = 0; i < length; ++i) {
        x[i] = keys[i].node;
    }
    return true;
}

void CCSprite::sortAllChildren()
{
    if (!m_bReorderChildDirty) {
        return;
    }
    childrenWillChange();
    // A list a child's z-order changed while it was asked is sorted at the
    // next frame's visit.
    if (!ccSortNodesByZOrder(m_pChildren)) {
        // The flag stays up, which is what makes the later attempt happen.
        return;
    }
    // In a batch the order of the whole subtree decides the drawing order, so the sort goes on
    // down. A child sprite whose own flag is down returns at once.
    if (m_pobBatchNode && m_pChildren) {
        CCObject* pObject = nullptr;
        CCARRAY_FOREACH(m_pChildren, pObject) {
            static_cast<CCNode*>(pObject)->sortAllChildren();
        }
    }
    m_bReorderChildDirty = false;
}

// Raises the flag on this sprite and on the sprites between it and its batch node. sortAllChildren
// stops at a lowered flag, so for a batch holding A, then B, then C, a change among C's children
// must mark C, B and A to be found. A flag already up ends the walk, which keeps the recursion
// short.
void CCSprite::setReorderChildDirtyRecursively()
{
    if (m_bReorderChildDirty) {
        return;
    }
    m_bReorderChildDirty = true;
    CCNode* pNode = m_pParent;
    while (pNode && pNode != static_cast<CCNode*>(m_pobBatchNode)) {
        CCSprite* pSprite = dynamic_cast<CCSprite*>(pNode);
        if (!pSprite) {
            break;
        }
        pSprite->setReorderChildDirtyRecursively();
        pNode = pNode->ownParent();
    }
}

// ------------------------------------------------------------------- draw

void CCSprite::draw()
{
    if (m_pobBatchNode) {
        // Reached only through a tree a script rearranged: not drawn, said
        // once (an assertion here would end the host).
        static bool said = false;
        refuseInputOnce(said, "If CCSprite is being rendered by CCSpriteBatchNode, CCSprite#draw SHOULD NOT be called");
        return;
    }
    ccGLEnable(m_eGLServerState);
    CCGLProgram* program = getShaderProgram();  // override: asked once, checked by hasProgramToDraw
    if (!hasProgramToDraw(program)) {
        return;
    }
    // Drawn with its neighbours when it can be; the statistics still count
    // one draw per sprite.
    if (m_pobTexture && SpriteDrawQueue::take(m_sQuad, m_pobTexture->getName(), program, m_sBlendFunc)) {
        CC_INCREMENT_GL_DRAWS(1);
        return;
    }
    program->use();
    program->setUniformsForBuiltins();

    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);

    if (m_pobTexture) {
        ccGLBindTexture2D(m_pobTexture->getName());
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    } else {
        // Texture 0 is bound so that no earlier sprite's texture stays current, and the texture
        // coordinate array is left off because the untextured shader has no use for it.
        ccGLBindTexture2D(0);
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    }

    // The four corners lie one after another in m_sQuad, so the size of one corner is the stride.
    // The pointers are real addresses in this object, not buffer offsets, so no vertex buffer may
    // be bound here. The strip takes the corners in the order the struct declares them.
    const GLsizei kQuadStride = sizeof(m_sQuad.bl);
    const char* offset = reinterpret_cast<const char*>(&m_sQuad);
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, kQuadStride,
                          offset + offsetof(ccV3F_C4B_T2F, vertices));
    if (m_pobTexture) {
        glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kQuadStride,
                              offset + offsetof(ccV3F_C4B_T2F, texCoords));
    }
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kQuadStride,
                          offset + offsetof(ccV3F_C4B_T2F, colors));
    // Counted before it is queued; nothing once the budget is spent.
    if (quadsFitting(&m_sQuad, 1) == 0) return;
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // driver: counted by quadsFitting
    CHECK_GL_ERROR_DEBUG();
    CC_INCREMENT_GL_DRAWS(1);
}

// ------------------------------------------------------- colour, opacity

void CCSprite::updateColor()
{
    // The displayed values are used, not the sprite's own, so that colour and opacity handed down
    // by a parent count.
    ccColor3B displayed = getDisplayedColor();
    GLubyte displayedOpacity = getDisplayedOpacity();
    ccColor4B color4 = {displayed.r, displayed.g, displayed.b, displayedOpacity};
    if (m_bOpacityModifyRGB) {
        // For colour (200, 100, 50) at opacity 128, k is about 0.502 and the cast drops the
        // fraction, giving (100, 50, 25). The alpha stays 128.
        float k = displayedOpacity / 255.0f;
        color4.r = static_cast<GLubyte>(color4.r * k);
        color4.g = static_cast<GLubyte>(color4.g * k);
        color4.b = static_cast<GLubyte>(color4.b * k);
    }
    m_sQuad.bl.colors = color4;
    m_sQuad.br.colors = color4;
    m_sQuad.tl.colors = color4;
    m_sQuad.tr.colors = color4;

    if (m_pobBatchNode) {
        // A sprite with a slot uploads its whole quad at once, with the corner positions last
        // computed. Without a slot there is nowhere to write, so the dirty flag leaves the upload
        // to updateTransform.
        if (m_uAtlasIndex != CCSpriteIndexNotInitialized) {
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        } else {
            setDirty(true);
        }
    }
}

void CCSprite::setOpacity(GLubyte opacity)
{
    // The base must run first: it works out the displayed value that updateColor reads. The other
    // colour and opacity setters keep the same order.
    CCNodeRGBA::setOpacity(opacity);
    updateColor();
}

void CCSprite::setColor(const ccColor3B& color3)
{
    CCNodeRGBA::setColor(color3);
    updateColor();
}

void CCSprite::setOpacityModifyRGB(bool modify)
{
    if (m_bOpacityModifyRGB != modify) {
        m_bOpacityModifyRGB = modify;
        // The colours are worked out again from the displayed colour, not from the quad, so
        // switching back and forth does not scale them twice.
        updateColor();
    }
}

bool CCSprite::isOpacityModifyRGB()
{
    return m_bOpacityModifyRGB;
}

void CCSprite::updateDisplayedColor(const ccColor3B& parentColor)
{
    // A change handed down by a parent comes in here and not through setColor, so the quad has to
    // be refreshed on this path too.
    CCNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void CCSprite::updateDisplayedOpacity(GLubyte opacity)
{
    CCNodeRGBA::updateDisplayedOpacity(opacity);
    updateColor();
}

// ----------------------------------------------------------------- frames

void CCSprite::setDisplayFrame(CCSpriteFrame* pNewFrame)
{
    if (!pNewFrame) {
        return;
    }
    // Offset and texture go in before setTextureRect, which reads both: the offset places the
    // trimmed part, and the texture's size scales the coordinates.
    m_obUnflippedOffsetPositionFromCenter = pNewFrame->getOffset();
    CCTexture2D* pNewTexture = pNewFrame->getTexture();
    if (pNewTexture != m_pobTexture) {
        setTexture(pNewTexture);
    }
    m_bRectRotated = pNewFrame->isRotated();
    setTextureRect(pNewFrame->getRect(), m_bRectRotated, pNewFrame->getOriginalSize());
}

void CCSprite::setDisplayFrameWithAnimationName(const char* animationName, int frameIndex)
{
    // Names and indices come from scripts: refused with a log line.
    if (!animationName) {
        CCAssert(false, "CCSprite#setDisplayFrameWithAnimationName. animationName must not be NULL");
        CCLog("%s", "CCSprite#setDisplayFrameWithAnimationName. animationName must not be NULL");
        return;
    }
    CCAnimation* a = CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
    if (!a) {
        CCLog("%s", "CCSprite#setDisplayFrameWithAnimationName: Frame not found");
        return;
    }
    CCArray* frames = a->getFrames();
    // Valid indices run from 0 to count - 1, so index 5 of 5 frames is refused. The sign is tested
    // before the cast to unsigned.
    if (!frames || frameIndex < 0 || static_cast<unsigned int>(frameIndex) >= frames->count()) {
        CCLog("%s", "CCSprite#setDisplayFrame. Invalid frame");
        return;
    }
    CCAnimationFrame* frame = static_cast<CCAnimationFrame*>(frames->objectAtIndex(frameIndex));
    if (!frame) {
        CCLog("%s", "CCSprite#setDisplayFrame. Invalid frame");
        return;
    }
    // An animation frame without a sprite frame leaves the picture as it is, since setDisplayFrame
    // ignores null.
    setDisplayFrame(frame->getSpriteFrame());
}

bool CCSprite::isFrameDisplayed(CCSpriteFrame* pFrame)
{
    if (!pFrame) {
        return false;
    }
    CCRect r = pFrame->getRect();
    // A frame counts as displayed when rect, GL texture name and trim offset all match. Rotation,
    // untrimmed size and flips are not compared, and a sprite without a texture matches no frame.
    if (!r.equals(m_obRect)) {
        return false;
    }
    CCTexture2D* t = pFrame->getTexture();
    if (!t || !m_pobTexture || t->getName() != m_pobTexture->getName()) {
        return false;
    }
    return pFrame->getOffset().equals(m_obUnflippedOffsetPositionFromCenter);
}

CCSpriteFrame* CCSprite::displayFrame()
{
    // The stored values are in points, while this form of createWithTexture takes pixels, so each
    // is multiplied back: at a factor of 2, a width of 30 becomes 60. Each call builds a new
    // frame, so use isFrameDisplayed for comparing and not the pointer. The flips are not part of
    // it.
    float f = CCDirector::sharedDirector()->getContentScaleFactor();
    CCRect rect(m_obRect.origin.x * f, m_obRect.origin.y * f, m_obRect.size.width * f, m_obRect.size.height * f);
    CCPoint offset(m_obUnflippedOffsetPositionFromCenter.x * f, m_obUnflippedOffsetPositionFromCenter.y * f);
    CCSize size(getContentSize().width * f, getContentSize().height * f);
    return CCSpriteFrame::createWithTexture(m_pobTexture, rect, m_bRectRotated, offset, size);
}

// ---------------------------------------------------------- node touches

bool CCSprite::nodeTouchBegan(CCTouch*)
{
    // The log line asks for the method to be implemented in a subclass. This default does not look
    // at the touch and still answers true, as do the five handlers below.
    CCLog("CCSprite:请实现子类方法nodeTouchBegan，亲");
    return true;
}

bool CCSprite::nodeTouchMoved(CCTouch*)
{
    CCLog("CCSprite:请实现子类方法nodeTouchMoved，亲");
    return true;
}

bool CCSprite::nodeTouchEnded(CCTouch*)
{
    CCLog("CCSprite:请实现子类方法nodeTouchEnded，亲");
    return true;
}

bool CCSprite::nodeTouchesBegan(CCSet*)
{
    CCLog("CCSprite:请实现子类方法nodeTouchesBegan，亲");
    return true;
}

bool CCSprite::nodeTouchesMoved(CCSet*)
{
    CCLog("CCSprite:请实现子类方法nodeTouchesMoved，亲");
    return true;
}

bool CCSprite::nodeTouchesEnded(CCSet*)
{
    CCLog("CCSprite:请实现子类方法nodeTouchesEnded，亲");
    return true;
}

void CCSprite::heldObjects(CCHeldObjects& held)
{
    CCNodeRGBA::heldObjects(held);
    // Names the texture because the sprite retains it. The batch node and atlas are left out, as
    // they are not retained. A new retained member belongs here and in the destructor.
    held.kept(m_pobTexture);
}

NS_CC_END
