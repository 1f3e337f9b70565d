/*
 * Builds sprite frames and stores their geometry in both units. The create functions make a frame,
 * run one of the init methods on it and hand it to the autorelease pool. The short init forms take
 * a rectangle in points, convert it to pixels and pass it to the long forms, which take pixels and
 * derive the points. The texture is either held by the frame or looked up by file name when
 * getTexture is called, and a copy carries over both the name and the held texture.
 */
#include "sprite_nodes/CCSpriteFrame.h"

#include "CCDirector.h"
#include "platform/CCFileUtils.h"
#include "support/InputCheck.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

NS_CC_BEGIN

// A frame made from a file keeps its name and loads the picture when it
// is drawn: a missing picture would draw nothing, unsaid. Made by a
// script, the frame is still made (its script plays on as before), and
// the package does not play as meant: its picture is missing, as a
// sound it plays that is missing.
static void checkPictureNamed(const char* filename)
{
    // The check runs only for a call made from an author's script, and a null name gives it
    // nothing to look up.
    if (!filename || authorScriptPosition().empty()) return;
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForKey(filename);
    // The picture counts as found only if the search gives an absolute path and a file is there. A
    // name that comes back without a leading slash counts as missing.
    if (!path.empty() && path[0] == '/' && files->isFileExist(path)) return;
    reportAuthorProblem(std::string("its picture ") + filename +
                        " is missing (a sprite frame is made from it, and draws nothing)");
}

// The factor is read at each conversion, so a frame made before a change
// of content scale keeps the values it was given in the unit it was given.
static float contentScale()
{
    return CCDirector::sharedDirector()->getContentScaleFactor();
}

// With a content scale of 2, the rectangle (10, 20, 30, 40) in points becomes (20, 40, 60, 80) in
// pixels: the origin scales as well as the size.
static CCRect rectToPixels(const CCRect& r)
{
    float f = contentScale();
    return CCRect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}

// The inverse of rectToPixels. It divides by the factor, so the factor must not be zero.
static CCRect rectToPoints(const CCRect& r)
{
    float f = contentScale();
    return CCRect(r.origin.x / f, r.origin.y / f, r.size.width / f, r.size.height / f);
}

static CCPoint pointToPoints(const CCPoint& p)
{
    float f = contentScale();
    return CCPoint(p.x / f, p.y / f);
}

static CCPoint pointToPixels(const CCPoint& p)
{
    float f = contentScale();
    return CCPoint(p.x * f, p.y * f);
}

static CCSize sizeToPoints(const CCSize& s)
{
    float f = contentScale();
    return CCSize(s.width / f, s.height / f);
}

CCSpriteFrame::CCSpriteFrame()
    : m_bRotated(false), m_pobTexture(nullptr)
{
}

CCSpriteFrame::~CCSpriteFrame()
{
    CC_SAFE_RELEASE(m_pobTexture);
}

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect)
{
    checkPictureNamed(filename);
    CCSpriteFrame* frame = new CCSpriteFrame();
    frame->initWithTextureFilename(filename, rect);
    // The reference from new goes to the pool, so a caller that keeps the frame beyond the pool's
    // next drain must retain it.
    frame->autorelease();
    return frame;
}

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect, bool rotated,
                                     const CCPoint& offset, const CCSize& originalSize)
{
    checkPictureNamed(filename);
    CCSpriteFrame* frame = new CCSpriteFrame();
    frame->initWithTextureFilename(filename, rect, rotated, offset, originalSize);
    frame->autorelease();
    return frame;
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect)
{
    CCSpriteFrame* frame = new CCSpriteFrame();
    frame->initWithTexture(texture, rect);
    frame->autorelease();
    return frame;
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                                const CCPoint& offset, const CCSize& originalSize)
{
    CCSpriteFrame* frame = new CCSpriteFrame();
    frame->initWithTexture(texture, rect, rotated, offset, originalSize);
    frame->autorelease();
    return frame;
}

// Treats the picture as untrimmed and not turned. At a scale of 2, 50 by 30 points is stored as
// 100 by 60 pixels, and the untrimmed size is the same 100 by 60, with no offset.
bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect)
{
    CCRect inPixels = rectToPixels(rect);
    return initWithTexture(texture, inPixels, false, CCPointZero, inPixels.size);
}

bool CCSpriteFrame::initWithTextureFilename(const char* filename, const CCRect& rect)
{
    CCRect inPixels = rectToPixels(rect);
    return initWithTextureFilename(filename, inPixels, false, CCPointZero, inPixels.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                    const CCPoint& offset, const CCSize& originalSize)
{
    // Retained before the old one is released: if both are the same texture and this frame holds
    // its last reference, the other order would destroy it.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pobTexture);
    m_pobTexture = texture;

    m_obRectInPixels = rect;
    m_obRect = rectToPoints(rect);
    m_obOffsetInPixels = offset;
    m_obOffset = pointToPoints(offset);
    m_obOriginalSizeInPixels = originalSize;
    m_obOriginalSize = sizeToPoints(originalSize);
    m_bRotated = rotated;
    return true;
}

bool CCSpriteFrame::initWithTextureFilename(const char* filename, const CCRect& rect, bool rotated,
                                            const CCPoint& offset, const CCSize& originalSize)
{
    CC_SAFE_RELEASE(m_pobTexture);
    // Cleared so that getTexture goes by the name; the released pointer must not be used again.
    m_pobTexture = nullptr;
    // A std::string cannot be built from null, so a null name becomes an empty one, for which
    // getTexture returns null.
    m_strTextureFilename = filename ? filename : "";

    m_obRectInPixels = rect;
    m_obRect = rectToPoints(rect);
    m_obOffsetInPixels = offset;
    m_obOffset = pointToPoints(offset);
    m_obOriginalSizeInPixels = originalSize;
    m_obOriginalSize = sizeToPoints(originalSize);
    m_bRotated = rotated;
    return true;
}

void CCSpriteFrame::setRect(const CCRect& rect)
{
    m_obRect = rect;
    m_obRectInPixels = rectToPixels(rect);
}

void CCSpriteFrame::setRectInPixels(const CCRect& rectInPixels)
{
    m_obRectInPixels = rectInPixels;
    m_obRect = rectToPoints(rectInPixels);
}

void CCSpriteFrame::setOffset(const CCPoint& offsets)
{
    m_obOffset = offsets;
    m_obOffsetInPixels = pointToPixels(offsets);
}

void CCSpriteFrame::setOffsetInPixels(const CCPoint& offsetInPixels)
{
    m_obOffsetInPixels = offsetInPixels;
    m_obOffset = pointToPoints(offsetInPixels);
}

CCTexture2D* CCSpriteFrame::getTexture()
{
    // A held texture wins over the file name, so a frame that has both does not ask the cache.
    if (m_pobTexture) {
        return m_pobTexture;
    }
    if (!m_strTextureFilename.empty()) {
        // Not kept: the cache owns the texture and the frame stays a name.
        return CCTextureCache::sharedTextureCache()->addImage(m_strTextureFilename.c_str());
    }
    return nullptr;
}

void CCSpriteFrame::setTexture(CCTexture2D* texture)
{
    // This test makes it possible to release before retaining, since the two textures are known to
    // differ. Setting null drops the held texture, and getTexture then falls back to the file name
    // if there is one.
    if (m_pobTexture != texture) {
        CC_SAFE_RELEASE(m_pobTexture);
        CC_SAFE_RETAIN(texture);
        m_pobTexture = texture;
    }
}

// The copy is built from the pixel values, and its point values are worked out again at the
// current content scale. It is not autoreleased: the caller owns the reference.
CCObject* CCSpriteFrame::copyWithZone(CCZone* pZone)
{
    CC_UNUSED_PARAM(pZone);
    CCSpriteFrame* copy = new CCSpriteFrame();
    copy->initWithTextureFilename(m_strTextureFilename.c_str(), m_obRectInPixels, m_bRotated,
                                  m_obOffsetInPixels, m_obOriginalSizeInPixels);
    // Must come after the init call, which drops the texture it finds. The copy takes its own
    // reference here.
    copy->setTexture(m_pobTexture);
    return copy;
}

void CCSpriteFrame::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.kept(m_pobTexture);
}

NS_CC_END
