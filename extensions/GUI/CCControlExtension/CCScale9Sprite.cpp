/*
 * Draws a stretchable image from nine sprites cut out of one texture region and held by one batch
 * node. The image initialisers all lead to updateWithBatchNode, which cuts the slices and adds the
 * batch node as a child. A size change only marks the layout as stale, and visit places the slices
 * before drawing. An inset change cuts the stored region anew, so slices do not outlive it. Colour
 * and opacity live in fields and are passed on to the slices.
 */
#include "GUI/CCControlExtension/CCScale9Sprite.h"

#include "base_nodes/CCRGBAProtocol.h"
#include "cocoa/CCArray.h"
#include "platform/CCCommon.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/CCPointExtension.h"
#include "support/InputCheck.h"
#include "textures/CCTexture2D.h"

#include <memory>

namespace talvo2d {
namespace extension {

namespace {

// z order and tag of each slice in the image.
enum {
    // These serve as tags only. The z orders stand beside them in updateWithBatchNode: 0 for the
    // centre, 1 for the edges, 2 for the corners.
    kCentreTag = 0,
    kTopTag,
    kLeftTag,
    kRightTag,
    kBottomTag,
    kTopRightTag,
    kTopLeftTag,
    kBottomRightTag,
    kBottomLeftTag,
};

// Shared by the create methods. The argument types each caller spells out pick one overload of the
// init method. If init fails, the unique_ptr deletes the sprite, which has not yet gone to the
// autorelease pool; on success the pool takes over the first reference.
template <class... Args>
CCScale9Sprite* made(bool (CCScale9Sprite::*init)(Args...), Args... args)
{
    std::unique_ptr<CCScale9Sprite> p(new CCScale9Sprite());
    if (!((p.get())->*init)(args...)) return nullptr;
    p->autorelease();
    return p.release();
}

}  // namespace

// White and full opacity are what the first build applies to its slices unless setColor or
// setOpacity is called earlier.
CCScale9Sprite::CCScale9Sprite()
    : m_insetLeft(0)
    , m_insetTop(0)
    , m_insetRight(0)
    , m_insetBottom(0)
    , m_bSpritesGenerated(false)
    , m_bSpriteFrameRotated(false)
    , m_positionsAreDirty(false)
    , m_pScale9Image(nullptr)
    , m_pTopLeft(nullptr)
    , m_pTop(nullptr)
    , m_pTopRight(nullptr)
    , m_pLeft(nullptr)
    , m_pCentre(nullptr)
    , m_pRight(nullptr)
    , m_pBottomLeft(nullptr)
    , m_pBottom(nullptr)
    , m_pBottomRight(nullptr)
    , m_bOpacityModifyRGB(false)
    , m_cOpacity(255)
    , m_tColor(ccWHITE)
{
}

// The batch node and each slice carry a reference from this object besides the one their parent
// holds, so both kinds are released here.
CCScale9Sprite::~CCScale9Sprite()
{
    releaseSlices();
    CC_SAFE_RELEASE(m_pScale9Image);
}

// Drops this object's references only; taking the slices out of the batch node is up to
// updateWithBatchNode. The fields become null, so a second call is harmless and updatePositions
// cannot use stale slices.
void CCScale9Sprite::releaseSlices()
{
    CC_SAFE_RELEASE_NULL(m_pTopLeft);
    CC_SAFE_RELEASE_NULL(m_pTop);
    CC_SAFE_RELEASE_NULL(m_pTopRight);
    CC_SAFE_RELEASE_NULL(m_pLeft);
    CC_SAFE_RELEASE_NULL(m_pCentre);
    CC_SAFE_RELEASE_NULL(m_pRight);
    CC_SAFE_RELEASE_NULL(m_pBottomLeft);
    CC_SAFE_RELEASE_NULL(m_pBottom);
    CC_SAFE_RELEASE_NULL(m_pBottomRight);
}

// ------------------------------------------------------------- creation

bool CCScale9Sprite::init()
{
    // Succeeds without an image. Until one is set, updatePositions returns early and the colour
    // setters only store their values.
    return initWithBatchNode(nullptr, CCRectZero, CCRectZero);
}

bool CCScale9Sprite::initWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, CCRect capInsets)
{
    return initWithBatchNode(batchnode, rect, false, capInsets);
}

bool CCScale9Sprite::initWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, bool rotated, CCRect capInsets)
{
    // A null batch node is the one case in which updateWithBatchNode returns false, and it is
    // ruled out here, so the result is not looked at. Without a batch node the anchor point stays
    // as it was.
    if (batchnode) {
        updateWithBatchNode(batchnode, rect, rotated, capInsets);
        setAnchorPoint(ccp(0.5f, 0.5f));
    }
    m_positionsAreDirty = true;
    return true;
}

bool CCScale9Sprite::initWithFile(const char* file, CCRect rect, CCRect capInsets)
{
    if (!file) {
        refuseInput("Invalid file for sprite");
        return false;
    }
    // The capacity is 9, one place per slice. The batch node is autoreleased and stays alive
    // because updateWithBatchNode retains it.
    CCSpriteBatchNode* batchnode = CCSpriteBatchNode::create(file, 9);
    if (!batchnode) return false;
    return initWithBatchNode(batchnode, rect, capInsets);
}

bool CCScale9Sprite::initWithFile(const char* file, CCRect rect)
{
    return initWithFile(file, rect, CCRectZero);
}

// The order of the arguments tells this overload from the one taking a file and a rect: here the
// rectangle is the insets, there it is the region. The zero region passed on stands for the whole
// texture.
bool CCScale9Sprite::initWithFile(CCRect capInsets, const char* file)
{
    return initWithFile(file, CCRectZero, capInsets);
}

bool CCScale9Sprite::initWithFile(const char* file)
{
    return initWithFile(file, CCRectZero);
}

bool CCScale9Sprite::initWithSpriteFrame(CCSpriteFrame* spriteFrame, CCRect capInsets)
{
    if (!spriteFrame) {
        refuseInput("Invalid spriteFrame for sprite");
        return false;
    }
    // The texture is checked here because the slices will be cut from it through the batch node.
    CCTexture2D* texture = spriteFrame->getTexture();
    if (!texture) {
        refuseInput("CCTexture must be not nil");
        return false;
    }
    CCSpriteBatchNode* batchnode = CCSpriteBatchNode::createWithTexture(texture, 9);
    if (!batchnode) {
        refuseInput("CCSpriteBatchNode must be not nil");
        return false;
    }
    return initWithBatchNode(batchnode, spriteFrame->getRect(), spriteFrame->isRotated(), capInsets);
}

bool CCScale9Sprite::initWithSpriteFrame(CCSpriteFrame* spriteFrame)
{
    return initWithSpriteFrame(spriteFrame, CCRectZero);
}

bool CCScale9Sprite::initWithSpriteFrameName(const char* spriteFrameName, CCRect capInsets)
{
    if (!spriteFrameName) {
        refuseInput("spriteFrameName must be non-NULL");
        return false;
    }
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    if (!cache) {
        refuseInput("sharedSpriteFrameCache must be non-NULL");
        return false;
    }
    // The frame must already be in the shared cache, since a sprite sheet is not loaded here.
    CCSpriteFrame* frame = cache->spriteFrameByName(spriteFrameName);
    if (!frame) {
        refuseInput("CCSpriteFrame must be non-NULL");
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool CCScale9Sprite::initWithSpriteFrameName(const char* spriteFrameName)
{
    return initWithSpriteFrameName(spriteFrameName, CCRectZero);
}

CCScale9Sprite* CCScale9Sprite::create()
{
    return made<>(&CCScale9Sprite::init);
}

CCScale9Sprite* CCScale9Sprite::create(const char* file, CCRect rect, CCRect capInsets)
{
    return made<const char*, CCRect, CCRect>(&CCScale9Sprite::initWithFile, file, rect, capInsets);
}

CCScale9Sprite* CCScale9Sprite::create(const char* file, CCRect rect)
{
    return made<const char*, CCRect>(&CCScale9Sprite::initWithFile, file, rect);
}

CCScale9Sprite* CCScale9Sprite::create(CCRect capInsets, const char* file)
{
    return made<CCRect, const char*>(&CCScale9Sprite::initWithFile, capInsets, file);
}

CCScale9Sprite* CCScale9Sprite::create(const char* file)
{
    return made<const char*>(&CCScale9Sprite::initWithFile, file);
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame* spriteFrame, CCRect capInsets)
{
    return made<CCSpriteFrame*, CCRect>(&CCScale9Sprite::initWithSpriteFrame, spriteFrame, capInsets);
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame* spriteFrame)
{
    return made<CCSpriteFrame*>(&CCScale9Sprite::initWithSpriteFrame, spriteFrame);
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrameName(const char* spriteFrameName, CCRect capInsets)
{
    return made<const char*, CCRect>(&CCScale9Sprite::initWithSpriteFrameName, spriteFrameName, capInsets);
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrameName(const char* spriteFrameName)
{
    CCScale9Sprite* p = made<const char*>(&CCScale9Sprite::initWithSpriteFrameName, spriteFrameName);
    // This also covers a name that init refused, for instance one absent from the frame cache. The
    // caller still gets null.
    if (!p) CCLog("Could not allocate CCScale9Sprite()");
    return p;
}

// Makes a second sprite over the same region with other insets and leaves this one alone. Colour,
// opacity and current size are not copied: the new sprite starts white, opaque and at the region's
// size. Without an image the result is null.
CCScale9Sprite* CCScale9Sprite::resizableSpriteWithCapInsets(CCRect capInsets)
{
    if (!m_pScale9Image) return nullptr;
    // The copy needs a batch node of its own: a rebuild empties the image
    // it is given, and a node has one parent.
    CCSpriteBatchNode* batch =
        CCSpriteBatchNode::createWithTexture(m_pScale9Image->getTexture(), 9);  // override: any texture or none, taken
    if (!batch) return nullptr;
    std::unique_ptr<CCScale9Sprite> p(new CCScale9Sprite());
    if (!p->initWithBatchNode(batch, m_spriteRect, m_bSpriteFrameRotated, capInsets)) return nullptr;
    p->autorelease();
    return p.release();
}

// ----------------------------------------------------------- the cut

namespace {

// A slice over the image's texture. A rotated region lies turned by a
// quarter turn in the texture: the slice's rectangle, given upright
// relative to the region, is found there as (x + h - y - sh, y + sx)
// with the upright size.
CCSprite* slice(CCTexture2D* texture, const CCRect& region, bool rotated, float x, float y, float w, float h)
{
    CCRect rect;
    if (!rotated) {
        rect = CCRectMake(region.origin.x + x, region.origin.y + y, w, h);
    } else {
        // For a rotated region at (100, 50), 40 wide and 20 high upright, the slice at (10, 5) of
        // size 20 by 10 starts at x = 100 + 20 - 5 - 10 = 105 and y = 50 + 10 = 60.
        rect = CCRectMake(region.origin.x + region.size.height - y - h, region.origin.y + x, w, h);
    }
    CCSprite* sprite = new CCSprite();
    if (!sprite->initWithTexture(texture, rect, rotated)) {
        sprite->release();
        return nullptr;
    }
    return sprite;  // one reference, the slice field's
}

}  // namespace

// Rebuilds everything from a region of the batch node's texture. capInsets is the centre slice's
// rectangle relative to that region, not four border widths. Content size and preferred size go
// back to the region's size, so a caller that wants to keep a size has to set it again.
bool CCScale9Sprite::updateWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, bool rotated, CCRect capInsets)
{
    const GLubyte opacity = getOpacity();
    const ccColor3B color = getColor();

    // This removes all children of the node, including any added from outside. When the current
    // batch node is being reused, the reference in m_pScale9Image keeps it alive through the
    // removal.
    removeAllChildrenWithCleanup(true);
    releaseSlices();

    // The new node is retained before the old one is released. If both are the same node, its
    // count stays unchanged.
    if (m_pScale9Image != batchnode) {
        CC_SAFE_RETAIN(batchnode);
        CC_SAFE_RELEASE(m_pScale9Image);
        m_pScale9Image = batchnode;
    }
    if (!m_pScale9Image) return false;
    // A reused batch node still holds the previous slices, which would otherwise be drawn along
    // with the new ones.
    m_pScale9Image->removeAllChildrenWithCleanup(true);

    m_capInsets = capInsets;
    CCTexture2D* texture = m_pScale9Image->getTexture();  // override: null-checked, only its size read
    // A zero rectangle stands for the whole texture.
    if (rect.equals(CCRectZero) && texture) {
        const CCSize textureSize = texture->getContentSize();
        rect = CCRectMake(0, 0, textureSize.width, textureSize.height);
    }
    m_spriteRect = rect;
    // The rotation is kept, so that a later change of the insets cuts the
    // same region the same way.
    m_bSpriteFrameRotated = rotated;
    m_originalSize = rect.size;
    m_preferredSize = m_originalSize;
    m_capInsetsInternal = capInsets;
    const float w = rect.size.width;
    const float h = rect.size.height;
    // Zero insets mean a cut into thirds: a region of 90 by 60 gets a centre at (30, 20) of 30 by
    // 20.
    if (m_capInsetsInternal.equals(CCRectZero)) m_capInsetsInternal = CCRectMake(w / 3, h / 3, w / 3, h / 3);

    // A region of 60 by 40 with insets (10, 8, 30, 20) gives left 10, right 20, top 8 and bottom
    // 12, with cuts at x 10 and 40 and y 8 and 28. The insets must lie within the region, or right
    // or bottom turns negative.
    const float left = m_capInsetsInternal.origin.x;
    const float centreW = m_capInsetsInternal.size.width;
    const float right = w - (left + centreW);
    const float top = m_capInsetsInternal.origin.y;
    const float centreH = m_capInsetsInternal.size.height;
    const float bottom = h - (top + centreH);
    const float x1 = left, x2 = left + centreW, y1 = top, y2 = top + centreH;

    // In the cut y runs down from the region's top edge, so the top slices start at 0. In
    // updatePositions y runs upwards.
    m_pCentre = slice(texture, rect, rotated, x1, y1, centreW, centreH);
    m_pTop = slice(texture, rect, rotated, x1, 0, centreW, top);
    m_pBottom = slice(texture, rect, rotated, x1, y2, centreW, bottom);
    m_pLeft = slice(texture, rect, rotated, 0, y1, left, centreH);
    m_pRight = slice(texture, rect, rotated, x2, y1, right, centreH);
    m_pTopLeft = slice(texture, rect, rotated, 0, 0, left, top);
    m_pTopRight = slice(texture, rect, rotated, x2, 0, right, top);
    m_pBottomLeft = slice(texture, rect, rotated, 0, y2, left, bottom);
    m_pBottomRight = slice(texture, rect, rotated, x2, y2, right, bottom);

    struct Place {
        CCSprite* sprite;
        int z;
        int tag;
    };
    const Place places[] = {
        {m_pCentre, 0, kCentreTag},      {m_pTop, 1, kTopTag},           {m_pBottom, 1, kBottomTag},
        {m_pLeft, 1, kLeftTag},          {m_pRight, 1, kRightTag},       {m_pTopLeft, 2, kTopLeftTag},
        {m_pTopRight, 2, kTopRightTag},  {m_pBottomLeft, 2, kBottomLeftTag}, {m_pBottomRight, 2, kBottomRightTag},
    };
    for (const Place& p : places) {
        // A slice that could not be created is null and is left out. For the others addChild takes
        // a second reference beside the field's.
        if (p.sprite) m_pScale9Image->addChild(p.sprite, p.z, p.tag);
    }

    // Besides setting the size, this marks the positions as dirty, so the fresh slices are placed
    // on the next visit.
    setContentSize(rect.size);
    addChild(m_pScale9Image);

    // Colour and opacity given before the first build are kept too.
    setOpacity(opacity);
    setColor(color);
    m_bSpritesGenerated = true;
    return true;
}

void CCScale9Sprite::setSpriteFrame(CCSpriteFrame* spriteFrame)
{
    if (!spriteFrame || !spriteFrame->getTexture()) {
        refuseInput("Invalid spriteFrame for sprite");
        return;
    }
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(spriteFrame->getTexture(), 9);
    // Zero insets cut the new frame into thirds, and the sprite takes on the frame's size.
    updateWithBatchNode(batch, spriteFrame->getRect(), spriteFrame->isRotated(), CCRectZero);
    // The inset fields are cleared directly, as each setter would cut the image again. Left as
    // they were, the old image's values would come back with the next single inset set.
    m_insetLeft = 0;
    m_insetTop = 0;
    m_insetRight = 0;
    m_insetBottom = 0;
}

// ------------------------------------------------------------ placing

void CCScale9Sprite::setContentSize(const CCSize& size)
{
    // The slices are not moved here, so several size changes before a visit cost one layout.
    CCNodeRGBA::setContentSize(size);
    m_positionsAreDirty = true;
}

void CCScale9Sprite::updatePositions()
{
    // The four corners and the centre supply the measurements below. The edge slices may be
    // missing and are tested one by one.
    if (!(m_pTopLeft && m_pTopRight && m_pBottomRight && m_pBottomLeft && m_pCentre)) return;
    const CCSize size = m_obContentSize;
    // The corners keep their size and the centre takes the rest. With a width of 200, corners of
    // 10 and 20 and a centre of 30, 170 remains and the scale is about 5.67. The centre needs a
    // size other than zero, because the scale divides by it.
    const float sizableWidth = size.width - m_pTopLeft->getContentSize().width - m_pTopRight->getContentSize().width;
    const float sizableHeight =
        size.height - m_pTopLeft->getContentSize().height - m_pBottomRight->getContentSize().height;
    const float horizontalScale = sizableWidth / m_pCentre->getContentSize().width;
    const float verticalScale = sizableHeight / m_pCentre->getContentSize().height;
    m_pCentre->setScaleX(horizontalScale);
    m_pCentre->setScaleY(verticalScale);

    const float rescaledWidth = m_pCentre->getContentSize().width * horizontalScale;
    const float rescaledHeight = m_pCentre->getContentSize().height * verticalScale;
    const float leftWidth = m_pBottomLeft->getContentSize().width;
    const float bottomHeight = m_pBottomLeft->getContentSize().height;

    for (CCSprite* s : {m_pBottomLeft, m_pBottomRight, m_pTopLeft, m_pTopRight, m_pLeft, m_pRight, m_pTop, m_pBottom,
                        m_pCentre}) {
        // With the anchor at the lower left, each position below is simply the slice's lower left
        // corner.
        if (s) s->setAnchorPoint(ccp(0, 0));
    }
    m_pBottomLeft->setPosition(ccp(0, 0));
    // Continuing the widths above, the right column starts at 10 + 170 = 180 and its 20 end at
    // 200.
    m_pBottomRight->setPosition(ccp(leftWidth + rescaledWidth, 0));
    m_pTopLeft->setPosition(ccp(0, bottomHeight + rescaledHeight));
    m_pTopRight->setPosition(ccp(leftWidth + rescaledWidth, bottomHeight + rescaledHeight));
    if (m_pLeft) {
        m_pLeft->setPosition(ccp(0, bottomHeight));
        // The side edges stretch in height only and the top and bottom ones in width only, so
        // borders keep their thickness.
        m_pLeft->setScaleY(verticalScale);
    }
    if (m_pRight) {
        m_pRight->setPosition(ccp(leftWidth + rescaledWidth, bottomHeight));
        m_pRight->setScaleY(verticalScale);
    }
    if (m_pBottom) {
        m_pBottom->setPosition(ccp(leftWidth, 0));
        m_pBottom->setScaleX(horizontalScale);
    }
    if (m_pTop) {
        m_pTop->setPosition(ccp(leftWidth, bottomHeight + rescaledHeight));
        m_pTop->setScaleX(horizontalScale);
    }
    m_pCentre->setPosition(ccp(leftWidth, bottomHeight));
}

void CCScale9Sprite::visit()
{
    // This has to come before the base visit, which draws the children where they stand.
    if (m_positionsAreDirty) {
        updatePositions();
        m_positionsAreDirty = false;
    }
    CCNodeRGBA::visit();
}

void CCScale9Sprite::setPreferredSize(CCSize size)
{
    setContentSize(size);
    m_preferredSize = size;
}

void CCScale9Sprite::setCapInsets(CCRect capInsets)
{
    // Without an image the value is only stored; a later build uses the insets passed to it.
    m_capInsets = capInsets;
    if (!m_pScale9Image) return;
    // The rebuild resets the content size to the region's, so the present size is saved and put
    // back afterwards.
    const CCSize contentSize = m_obContentSize;
    updateWithBatchNode(m_pScale9Image, m_spriteRect, m_bSpriteFrameRotated, capInsets);
    setContentSize(contentSize);
}

void CCScale9Sprite::updateCapInset()
{
    CCRect insets;
    // Four zero insets select the cut into thirds, not an image without borders. Otherwise the
    // borders become a centre rectangle: 10 left, 8 top, 20 right and 12 bottom on a 60 by 40
    // region give (10, 8, 30, 20).
    if (m_insetLeft == 0 && m_insetTop == 0 && m_insetRight == 0 && m_insetBottom == 0) {
        insets = CCRectZero;
    } else {
        // The insets are the upright region's, for a rotated region too:
        // the cut turns them with the region.
        insets = CCRectMake(m_insetLeft, m_insetTop, m_spriteRect.size.width - m_insetLeft - m_insetRight,
                            m_spriteRect.size.height - m_insetTop - m_insetBottom);
    }
    setCapInsets(insets);
}

// Each inset setter recuts the whole image at once when there is one, so four calls mean four
// rebuilds. A single setCapInsets does it in one.
void CCScale9Sprite::setInsetLeft(float value)
{
    m_insetLeft = value;
    updateCapInset();
}

void CCScale9Sprite::setInsetTop(float value)
{
    m_insetTop = value;
    updateCapInset();
}

void CCScale9Sprite::setInsetRight(float value)
{
    m_insetRight = value;
    updateCapInset();
}

void CCScale9Sprite::setInsetBottom(float value)
{
    m_insetBottom = value;
    updateCapInset();
}

// ---------------------------------------------------- colour, opacity

namespace {

// Visits the batch node's children rather than the nine fields, so missing slices need no test.
// Children that do not implement CCRGBAProtocol are skipped, and without an image nothing happens.
template <class F>
void eachSlice(CCSpriteBatchNode* image, F f)
{
    if (!image) return;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(image->ownChildren(), child) {
        CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(child);
        if (rgba) f(rgba);
    }
}

}  // namespace

void CCScale9Sprite::setOpacityModifyRGB(bool bValue)
{
    m_bOpacityModifyRGB = bValue;
    eachSlice(m_pScale9Image, [bValue](CCRGBAProtocol* p) { p->setOpacityModifyRGB(bValue); });
}

bool CCScale9Sprite::isOpacityModifyRGB()
{
    return m_bOpacityModifyRGB;
}

void CCScale9Sprite::setOpacity(GLubyte opacity)
{
    // The field is the lasting copy: it holds the value while there are no slices, and
    // updateWithBatchNode reads it to set up new ones.
    m_cOpacity = opacity;
    eachSlice(m_pScale9Image, [opacity](CCRGBAProtocol* p) { p->setOpacity(opacity); });
}

GLubyte CCScale9Sprite::getOpacity()
{
    return m_cOpacity;
}

void CCScale9Sprite::setColor(const ccColor3B& color)
{
    m_tColor = color;
    eachSlice(m_pScale9Image, [&color](CCRGBAProtocol* p) { p->setColor(color); });
}

const ccColor3B& CCScale9Sprite::getColor()
{
    // The reference is to the field itself and follows later setColor calls. updateWithBatchNode
    // therefore copies the colour.
    return m_tColor;
}

void CCScale9Sprite::heldObjects(CCHeldObjects& held)
{
    CCNodeRGBA::heldObjects(held);
    held.member(m_pScale9Image);
}

}  // namespace extension
}  // namespace talvo2d
