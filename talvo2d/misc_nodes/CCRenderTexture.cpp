#include "misc_nodes/CCRenderTexture.h"

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "actions/ActionCopy.h"
#include "base_nodes/NodeEventHold.h"
#include "ccMacros.h"
#include "cocoa/CCWalkHold.h"
#include "effects/CCGrid.h"
#include "kmath/GL/kmGL.h"
#include "kmath/kmMat4.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/PlatformServices.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/SpriteDrawQueue.h"
#include "support/DrawingQueued.h"
#include "support/FrameBudget.h"
#include "support/InputCheck.h"
#include "support/PackageMemory.h"
#include "support/Saturate.h"
#include "support/ccUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

NS_CC_BEGIN

namespace {

// The image was not read back: the line says which budget cut it.
void refuseCutShort() {
    refuseInputFormat("CCRenderTexture: the image was not read back: the package %s",
                      platform::budgetCutWords().c_str());
}

// The render textures between begin and end, innermost last.
std::vector<CCRenderTexture*>& begunTextures() {
    static std::vector<CCRenderTexture*> stack;
    return stack;
}

bool isRenderableFormat(CCTexture2DPixelFormat format) {
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888:
        case kCCTexture2DPixelFormat_RGB888:
        case kCCTexture2DPixelFormat_RGB565:
        case kCCTexture2DPixelFormat_RGBA4444:
        case kCCTexture2DPixelFormat_RGB5A1:
            return true;
        default:
            return false;
    }
}

const GLenum kDepth24Stencil8 = 0x88F0;

}  // namespace

CCRenderTexture::CCRenderTexture()
    : m_uFBO(0)
    , m_uDepthRenderBufffer(0)
    , m_nOldFBO(0)
    , m_pTexture(nullptr)
    , m_pTextureCopy(nullptr)
    , m_pUITextureImage(nullptr)
    , m_ePixelFormat(kCCTexture2DPixelFormat_RGBA8888)
    , m_uClearFlags(0)
    , m_fClearDepth(0.0f)
    , m_nClearStencil(0)
    , m_bAutoDraw(false)
    , m_pSprite(nullptr)
    , m_bBegun(false) {
    m_sClearColor = ccc4f(0, 0, 0, 0);
    m_aOldViewport[0] = m_aOldViewport[1] = m_aOldViewport[2] = m_aOldViewport[3] = 0;
}

CCRenderTexture::~CCRenderTexture() {
    if (m_bBegun) {
        // Left begun by its user: close it so that drawing goes back to
        // the screen and the matrix stacks stay balanced.
        std::vector<CCRenderTexture*>& stack = begunTextures();
        if (!stack.empty() && stack.back() == this) {
            end();
        } else {
            stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
            drawIntoInnermostTarget();
        }
    }
    dropLevel(m_pSprite);
    CC_SAFE_RELEASE(m_pSprite);
    CC_SAFE_RELEASE(m_pTextureCopy);
    CC_SAFE_RELEASE(m_pTexture);
    releaseGL();
    CC_SAFE_DELETE(m_pUITextureImage);
}

void CCRenderTexture::releaseGL() {
    PackageMemory::releaseOutsideHeap(&m_uDepthRenderBufffer);
    if (m_uFBO) glDeleteFramebuffers(1, &m_uFBO);
    if (m_uDepthRenderBufffer) glDeleteRenderbuffers(1, &m_uDepthRenderBufffer);
    m_uFBO = 0;
    m_uDepthRenderBufffer = 0;
}

CCRenderTexture* CCRenderTexture::create(int w, int h, CCTexture2DPixelFormat eFormat, GLuint uDepthStencilFormat) {
    return createChecked<CCRenderTexture>(
        [&](CCRenderTexture* rt) { return rt->initWithWidthAndHeight(w, h, eFormat, uDepthStencilFormat); });
}

CCRenderTexture* CCRenderTexture::create(int w, int h, CCTexture2DPixelFormat eFormat) {
    return create(w, h, eFormat, 0);
}

CCRenderTexture* CCRenderTexture::create(int w, int h) { return create(w, h, kCCTexture2DPixelFormat_RGBA8888, 0); }

bool CCRenderTexture::initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat) {
    return initWithWidthAndHeight(w, h, eFormat, 0);
}

bool CCRenderTexture::initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat, GLuint uDepthStencilFormat) {
    if (!isRenderableFormat(eFormat)) {
        refuseInput("only RGB and RGBA formats are valid for a render texture");
        return false;
    }
    if (m_uFBO) {
        refuseInput("CCRenderTexture: already initialised; refused");
        return false;
    }
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const int64_t pixelsWide = saturateToInt64(static_cast<double>(w) * scale);
    const int64_t pixelsHigh = saturateToInt64(static_cast<double>(h) * scale);
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > CCImage::kMaxSide || pixelsHigh > CCImage::kMaxSide) {
        refuseInputFormat("CCRenderTexture: a size of %d x %d points is refused", w, h);
        return false;
    }
    unsigned long powW = static_cast<unsigned long>(pixelsWide);
    unsigned long powH = static_cast<unsigned long>(pixelsHigh);
    if (!CCConfiguration::sharedConfiguration()->supportsNPOT()) {
        powW = ccNextPOT(powW);
        powH = ccNextPOT(powH);
    }
    // The pixel budget of the settings file bounds the texture before
    // its memory is touched (width x height x 4 fits 64 bits here).
    if (!CCImage::isSizeAllowed(static_cast<unsigned int>(powW), static_cast<unsigned int>(powH))) {
        refuseInputFormat("CCRenderTexture: %lu x %lu pixels are over the image budget; refused", powW, powH);
        return false;
    }
    if (!CCNode::init()) return false;

    GLint oldRBO = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);

    void* data = std::calloc(powW * powH, 4);
    if (!data) {
        refuseInput("CCRenderTexture: not enough memory for the texture");
        return false;
    }
    m_ePixelFormat = eFormat;
    m_pTexture = new (std::nothrow) CCTexture2D();
    if (!m_pTexture) {
        std::free(data);
        return false;
    }
    const CCSize contentSize(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    m_pTexture->initWithData(data, eFormat, static_cast<unsigned int>(powW), static_cast<unsigned int>(powH),
                             contentSize);
    if (CCConfiguration::sharedConfiguration()->checkForGLExtension("GL_QCOM")) {
        m_pTextureCopy = new (std::nothrow) CCTexture2D();
        if (m_pTextureCopy) {
            m_pTextureCopy->initWithData(data, eFormat, static_cast<unsigned int>(powW),
                                         static_cast<unsigned int>(powH), contentSize);
        }
    }
    std::free(data);

    glGenFramebuffers(1, &m_uFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTexture->getName(), 0);
    if (uDepthStencilFormat != 0) {
        glGenRenderbuffers(1, &m_uDepthRenderBufffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_uDepthRenderBufffer);
        // The depth and stencil storage counts as its texels, as the
        // texture's upload did; once the budget is spent none is made, and
        // the framebuffer, incomplete, is refused below.
        if (texelsMayQueue(double(powW) * double(powH))) {
            glRenderbufferStorage(GL_RENDERBUFFER, uDepthStencilFormat,  // driver: counted by texelsMayQueue
                                  static_cast<GLsizei>(powW), static_cast<GLsizei>(powH));
        }
        // The driver's depth and stencil buffer: four bytes a pixel.
        PackageMemory::chargeOutsideHeap(&m_uDepthRenderBufffer, size_t(powW) * size_t(powH) * 4);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uDepthRenderBufffer);
        if (uDepthStencilFormat == kDepth24Stencil8) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_uDepthRenderBufffer);
        }
    }
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindRenderbuffer(GL_RENDERBUFFER, oldRBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_nOldFBO);
    // Drain what a refused depth format left, so it is not blamed on
    // later calls.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!complete) {
        refuseInput("Could not attach texture to framebuffer");
        releaseGL();
        CC_SAFE_RELEASE_NULL(m_pTexture);
        CC_SAFE_RELEASE_NULL(m_pTextureCopy);
        return false;
    }

    m_pTexture->setAliasTexParameters();
    CCSprite* sprite = CCSprite::createWithTexture(m_pTexture);
    if (!sprite) {
        releaseGL();
        CC_SAFE_RELEASE_NULL(m_pTexture);
        CC_SAFE_RELEASE_NULL(m_pTextureCopy);
        return false;
    }
    setSprite(sprite);
    if (m_pSprite != sprite) {
        // Refused: this texture is already nested as deep as the limit.
        releaseGL();
        CC_SAFE_RELEASE_NULL(m_pTexture);
        CC_SAFE_RELEASE_NULL(m_pTextureCopy);
        return false;
    }
    m_pSprite->setScaleY(-1);
    ccBlendFunc tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    m_pSprite->setBlendFunc(tBlendFunc);
    m_bAutoDraw = false;
    addChild(m_pSprite);
    return true;
}

void CCRenderTexture::setSprite(CCSprite* sprite) {
    if (!sprite) {
        refuseInput("CCRenderTexture: setSprite with a null sprite; refused");
        return;
    }
    if (sprite == m_pSprite) return;
    // Drawing the texture draws its sprite: a level below it, as a child
    // is, and one that holds this texture, or nests past the limit, is
    // refused.
    if (!holdLevel(sprite, "CCRenderTexture: setSprite", "the sprite")) return;
    sprite->retain();
    dropLevel(m_pSprite);
    CC_SAFE_RELEASE(m_pSprite);
    m_pSprite = sprite;
}

void CCRenderTexture::setClearStencil(float fClearStencil) { m_nClearStencil = saturateToInt32(fClearStencil); }

void CCRenderTexture::begin() {
    if (!m_uFBO || !m_pTexture) {
        refuseInput("CCRenderTexture: begin before initialisation; refused");
        return;
    }
    if (m_bBegun) {
        refuseInput("CCRenderTexture: begin while already begun; refused");
        return;
    }
    // What waits belongs to the target in force before this one.
    SpriteDrawQueue::drainIfWaiting();
    CCDirector* director = CCDirector::sharedDirector();
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();

    director->setProjection(director->getProjection());

    const CCSize& texSize = m_pTexture->getContentSizeInPixels();
    const CCSize winSize = director->getWinSizeInPixels();
    const float widthRatio = winSize.width / texSize.width;
    const float heightRatio = winSize.height / texSize.height;

    glGetIntegerv(GL_VIEWPORT, m_aOldViewport);
    setDrawingViewport(0, 0, static_cast<GLsizei>(texSize.width), static_cast<GLsizei>(texSize.height));

    kmMat4 orthoMatrix;
    kmMat4OrthographicProjection(&orthoMatrix, -1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                 1.0f / heightRatio, -1, 1);
    kmGLMultMatrix(&orthoMatrix);

    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);

    if (m_pTextureCopy && CCConfiguration::sharedConfiguration()->checkForGLExtension("GL_QCOM")) {
        // Empties the framebuffer's tile memory without clearing the texture.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTextureCopy->getName(), 0);
        CHECK_GL_ERROR_DEBUG();
        // A clear of the copy's every pixel, counted by them before it is queued.
        if (texelsMayQueue(double(m_pTextureCopy->getPixelsWide()) * m_pTextureCopy->getPixelsHigh()))
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // driver: counted by texelsMayQueue
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTexture->getName(), 0);
    }
    m_bBegun = true;
    begunTextures().push_back(this);
    // What is drawn into it covers its own pixels: a target four times the
    // screen's size costs the driver four screens for each full quad.
    setDrawingTargetScreens(targetScreens());
}

double CCRenderTexture::targetScreens() const {
    // In the screen's own pixels: a content scale a script set does not
    // shrink the count.
    const CCSize winSize = drawingScreenPixels();
    if (!m_pTexture || !(winSize.width > 0 && winSize.height > 0)) return 1;
    const CCSize& texSize = m_pTexture->getContentSizeInPixels();
    return double(texSize.width) * texSize.height / (double(winSize.width) * winSize.height);
}

void CCRenderTexture::drawIntoInnermostTarget() {
    // Counted by the size of the target drawn into now: the innermost
    // texture still begun, or the screen (never a size kept from a texture
    // that went meanwhile).
    const std::vector<CCRenderTexture*>& stack = begunTextures();
    setDrawingTargetScreens(stack.empty() ? 1 : stack.back()->targetScreens());
}

void CCRenderTexture::end() {
    // What waits was drawn into this texture.
    SpriteDrawQueue::drainIfWaiting();
    std::vector<CCRenderTexture*>& stack = begunTextures();
    if (!m_bBegun || stack.empty() || stack.back() != this) {
        refuseInput(m_bBegun ? "CCRenderTexture: end of a texture that is not the innermost begun one; refused"
                             : "CCRenderTexture: end without begin; refused");
        return;
    }
    stack.pop_back();
    m_bBegun = false;
    drawIntoInnermostTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, m_nOldFBO);
    // The viewport in force at begin comes back (the director's, or the
    // enclosing render texture's when they nest).
    setDrawingViewport(m_aOldViewport[0], m_aOldViewport[1], m_aOldViewport[2], m_aOldViewport[3]);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
}

void CCRenderTexture::clearWithSavedState(GLbitfield flags, const ccColor4F& colour, float depth, int stencil) {
    SpriteDrawQueue::drainIfWaiting();
    GLfloat clearColor[4] = {0, 0, 0, 0};
    GLfloat depthClearValue = 0;
    GLint stencilClearValue = 0;
    if (flags & GL_COLOR_BUFFER_BIT) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        glClearColor(colour.r, colour.g, colour.b, colour.a);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClearValue);
        glClearDepthf(depth);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClearValue);
        glClearStencil(stencil);
    }
    // The whole target, counted before it is queued; nothing once the
    // budget is spent.
    if (drawingMayQueue(1)) glClear(flags);  // driver: counted by drawingMayQueue, the whole target
    if (flags & GL_COLOR_BUFFER_BIT) glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    if (flags & GL_DEPTH_BUFFER_BIT) glClearDepthf(depthClearValue);
    if (flags & GL_STENCIL_BUFFER_BIT) glClearStencil(stencilClearValue);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                     GLbitfield flags) {
    begin();
    if (!m_bBegun) return;
    clearWithSavedState(flags, ccc4f(r, g, b, a), depthValue, stencilValue);
}

void CCRenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    if (m_bBegun) end();
}

void CCRenderTexture::clearDepth(float depthValue) {
    begin();
    if (!m_bBegun) return;
    clearWithSavedState(GL_DEPTH_BUFFER_BIT, ccc4f(0, 0, 0, 0), depthValue, 0);
    end();
}

void CCRenderTexture::clearStencil(int stencilValue) {
    clearWithSavedState(GL_STENCIL_BUFFER_BIT, ccc4f(0, 0, 0, 0), 0, stencilValue);
}

void CCRenderTexture::visit() {
    // One sprite may be the sprite of any number of render textures: the
    // frame's budget, not the shape, bounds how often it is drawn.
    if (!m_bVisible || frameBudgetSpent()) return;
    // The sprite's or a child's script may let go of this render texture
    // or of what it holds: what goes is freed when the outermost walk
    // ends, and this one, held by its visit, is drawn to its end as one a
    // script still holds would be.
    CCWalkHold walking;
    NodeEventHold visiting(this);
    kmGLPushMatrix();
    if (m_pGrid && m_pGrid->isActive()) {
        m_pGrid->beforeDraw();
        transformAncestors();
    }
    transform();
    if (m_pSprite) m_pSprite->visit();
    draw();
    if (m_pGrid && m_pGrid->isActive()) m_pGrid->afterDraw(this);
    kmGLPopMatrix();
    m_uOrderOfArrival = 0;
}

void CCRenderTexture::draw() {
    if (!m_bAutoDraw) return;
    // A child's script may let go of this render texture (see visit).
    CCWalkHold walking;
    NodeEventHold drawing(this);
    begin();
    if (!m_bBegun) return;
    if (m_uClearFlags) clearWithSavedState(m_uClearFlags, m_sClearColor, m_fClearDepth, m_nClearStencil);
    sortAllChildren();
    if (m_pChildren) {
        ccArray* arrayData = m_pChildren->data;
        for (unsigned int i = 0; i < arrayData->num; ++i) {
            CCNode* child = static_cast<CCNode*>(arrayData->arr[i]);
            if (child && child != m_pSprite) child->visit();
        }
    }
    end();
}

CCImage* CCRenderTexture::newCCImage(bool flipImage) {
    if (m_ePixelFormat != kCCTexture2DPixelFormat_RGBA8888) {
        refuseInput("only RGBA8888 can be saved as image");
    }
    if (!m_pTexture) return nullptr;
    const CCSize& s = m_pTexture->getContentSizeInPixels();
    const int nSavedBufferWidth = static_cast<int>(s.width);
    const int nSavedBufferHeight = static_cast<int>(s.height);
    const size_t rowBytes = size_t(nSavedBufferWidth) * 4;
    const size_t bytes = rowBytes * nSavedBufferHeight;
    // A large texture takes a while to read back and more to code: a call
    // already out of time starts none of it.
    if (platform::callDeadlinePassed()) {
        refuseCutShort();
        return nullptr;
    }

    GLubyte* pBuffer = static_cast<GLubyte*>(std::malloc(bytes));
    GLubyte* pTempData = static_cast<GLubyte*>(std::malloc(bytes));
    CCImage* pImage = new (std::nothrow) CCImage();
    if (!pBuffer || !pTempData || !pImage) {
        std::free(pBuffer);
        std::free(pTempData);
        delete pImage;
        refuseInput("CCRenderTexture: not enough memory to read the texture");
        return nullptr;
    }
    // Read from inside an open begin as it stands; otherwise bracket.
    const bool bracket = !m_bBegun;
    if (bracket) begin();
    SpriteDrawQueue::drainIfWaiting();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // In bands of rows, with a look at the caller's deadline between them.
    const int band = std::max(1, int(platform::kPixelsPerLook / size_t(std::max(nSavedBufferWidth, 1))));
    bool outOfTime = false;
    for (int y = 0; y < nSavedBufferHeight && !outOfTime; y += band) {
        const int rows = std::min(band, nSavedBufferHeight - y);
        // The read-back waits for what was drawn into the texture and copies
        // its rows: counted by its pixels before it is asked; refused once
        // the budget is spent, as when the call's time is.
        if (!texelsMayQueue(double(nSavedBufferWidth) * rows)) {
            outOfTime = true;
            break;
        }
        glReadPixels(0, y, nSavedBufferWidth, rows, GL_RGBA, GL_UNSIGNED_BYTE, pTempData + size_t(y) * rowBytes);  // driver: counted by texelsMayQueue
        outOfTime = y + rows < nSavedBufferHeight && platform::callDeadlinePassed();
    }
    if (bracket) end();
    if (outOfTime) {
        std::free(pBuffer);
        std::free(pTempData);
        delete pImage;
        refuseCutShort();
        return nullptr;
    }

    GLubyte* chosen = pTempData;
    if (flipImage) {
        for (int i = 0; i < nSavedBufferHeight; ++i) {
            std::memcpy(&pBuffer[i * rowBytes], &pTempData[(nSavedBufferHeight - i - 1) * rowBytes], rowBytes);
        }
        chosen = pBuffer;
    }
    const bool ok = pImage->initWithImageData(chosen, static_cast<int>(bytes), CCImage::kFmtRawData, nSavedBufferWidth,
                                              nSavedBufferHeight, 8);
    std::free(pBuffer);
    std::free(pTempData);
    if (!ok) {
        delete pImage;
        return nullptr;
    }
    return pImage;
}

bool CCRenderTexture::saveToFile(const char* szFilePath) {
    if (!szFilePath) {
        refuseInput("CCRenderTexture: saveToFile without a path; refused");
        return false;
    }
    CCImage* pImage = newCCImage(true);
    if (!pImage) return false;
    const bool bRet = pImage->saveToFile(szFilePath, false);
    delete pImage;
    return bRet;
}

bool CCRenderTexture::saveToFile(const char* fileName, tCCImageFormat format) {
    if (format != kCCImageFormatJPEG && format != kCCImageFormatPNG) {
        refuseInput("the image can only be saved as JPG or PNG format");
        return false;
    }
    if (!fileName) {
        refuseInput("CCRenderTexture: saveToFile without a name; refused");
        return false;
    }
    CCImage* pImage = newCCImage(true);
    if (!pImage) return false;
    const std::string fullpath = CCFileUtils::sharedFileUtils()->getWritablePath() + fileName;
    const bool bRet = pImage->saveToFile(fullpath.c_str(), true);
    delete pImage;
    return bRet;
}

void CCRenderTexture::heldObjects(CCHeldObjects& held)
{
    CCNode::heldObjects(held);
    if (held.lettingGo()) dropLevel(m_pSprite);
    held.member(m_pSprite);
    held.kept(m_pTexture);
    held.kept(m_pTextureCopy);
}

NS_CC_END
