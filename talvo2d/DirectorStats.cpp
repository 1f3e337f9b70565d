/*
 * Builds the on-screen frame statistics and refreshes and draws them as frames pass.
 * createStatsLabel makes the labels from one shared texture and can be called again to rebuild
 * them. showStats gathers frame count and time, rewrites the texts about twice a second through
 * the one buffer m_pszFPS, and draws only when all the labels exist. The seconds per frame it
 * prints is the value calculateMPF last stored.
 */
#include "CCDirector.h"

#include <cstdio>

#include "ccFPSImages.h"
#include "ccMacros.h"
#include "label_nodes/CCLabelAtlas.h"
#include "platform/CCCommon.h"
#include "platform/ios/CCEGLView.h"
#include "support/CCPointExtension.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "platform/CCTime.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

NS_CC_BEGIN

// The statistics display: three character-map labels over the digits image
// the engine carries, showing frames per second, seconds per frame and the
// draw calls of a frame.

static const char* kFPSImageKey = "cc_fps_images";

void CCDirector::createStatsLabel()
{
    if (!CCIsShowStatus()) {
        return;
    }
    if (m_pFPSLabel && m_pSPFLabel) {
        CC_SAFE_RELEASE_NULL(m_pFPSLabel);
        CC_SAFE_RELEASE_NULL(m_pSPFLabel);
        CC_SAFE_RELEASE_NULL(m_pDrawsLabel);
        // The texture is cached under a fixed key, so it has to leave the cache for addUIImage to
        // build a new one below.
        CCTextureCache::sharedTextureCache()->removeTextureForKey(kFPSImageKey);
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }

    // The default pixel format is global state; each exit from here on must put it back, or later
    // textures would load as RGBA4444.
    CCTexture2DPixelFormat currentFormat = CCTexture2D::defaultAlphaPixelFormat();
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);

    unsigned char* data = nullptr;
    unsigned int dataLength = 0;
    getFPSImageData(&data, &dataLength);

    CCImage* image = new CCImage();
    bool isOK = image->initWithImageData(data, static_cast<int>(dataLength), CCImage::kFmtUnKnown, 0, 0, 8);
    // No label is created on this path, so showStats finds null pointers and draws nothing.
    if (!isOK) {
        if (isPluginFlavour()) {
            CCLogError("%s", "Fails: init fps_images");
        }
        CCTexture2D::setDefaultAlphaPixelFormat(currentFormat);
        image->release();
        return;
    }
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addUIImage(image, kFPSImageKey);
    image->release();

    float factor = CCEGLView::sharedOpenGLView()->getDesignResolutionSize().height / 320.0f;

    m_pFPSLabel = new CCLabelAtlas();
    m_pFPSLabel->setIgnoreContentScaleFactor(true);
    m_pFPSLabel->initWithString("00.0", texture, 12, 32, '.');
    m_pFPSLabel->setScale(factor);

    m_pSPFLabel = new CCLabelAtlas();
    m_pSPFLabel->setIgnoreContentScaleFactor(true);
    m_pSPFLabel->initWithString("0.000", texture, 12, 32, '.');
    m_pSPFLabel->setScale(factor);

    m_pDrawsLabel = new CCLabelAtlas();
    m_pDrawsLabel->setIgnoreContentScaleFactor(true);
    m_pDrawsLabel->initWithString("000", texture, 12, 32, '.');
    m_pDrawsLabel->setScale(factor);

    CCTexture2D::setDefaultAlphaPixelFormat(currentFormat);

    // Rows stack upward from the visible origin, 17 scaled units apart: with a design height of
    // 640 the factor is 2, giving offsets 0, 34 and 68.
    CCPoint origin = CCDirector::sharedDirector()->getVisibleOrigin();
    m_pDrawsLabel->setPosition(ccpAdd(CCPoint(0, 34 * factor), origin));
    m_pSPFLabel->setPosition(ccpAdd(CCPoint(0, 17 * factor), origin));
    m_pFPSLabel->setPosition(origin);
}

// The labels show at most nine characters (the text buffer holds ten
// bytes); a value that would need more is shown as the largest that fits.
static void formatStat(char* buffer, const char* format, double value, double largest)
{
    // The negated test also catches NaN, which compares false with everything. With "%.3f",
    // 123456.0 would need ten characters and becomes 99999.999.
    if (!(value <= largest)) {
        value = largest;
    }
    snprintf(buffer, 10, format, value);
}

void CCDirector::showStats()
{
    m_uFrames++;
    m_fAccumDt += m_fDeltaTime;

    if (m_bDisplayStats && m_pFPSLabel && m_pSPFLabel && m_pDrawsLabel) {
        // Averaging over half a second keeps the digits readable: 31 frames in 0.52 s show as
        // 59.6.
        if (m_fAccumDt > 0.5f) {
            formatStat(m_pszFPS, "%.3f", m_fSecondsPerFrame, 99999.999);
            m_pSPFLabel->setString(m_pszFPS);

            m_fFrameRate = m_uFrames / m_fAccumDt;
            m_uFrames = 0;
            m_fAccumDt = 0;

            formatStat(m_pszFPS, "%.1f", m_fFrameRate, 9999999.9);
            m_pFPSLabel->setString(m_pszFPS);

            snprintf(m_pszFPS, 10, "%4lu", static_cast<unsigned long>(g_uNumberOfDraws % 1000000000u));
            m_pDrawsLabel->setString(m_pszFPS);
        }
        m_pDrawsLabel->visit();
        m_pFPSLabel->visit();
        m_pSPFLabel->visit();
    }
    // Reset even when nothing is shown, and after the visits, so the labels' own draws stay out of
    // the next count.
    g_uNumberOfDraws = 0;
}

void CCDirector::calculateMPF()
{
    struct cc_timeval now;
    CCTime::gettimeofdayTalvo2d(&now, nullptr);
    // The microsecond part may be negative and still sums correctly: from 10.9 s to 11.1 s is 1 -
    // 0.8 = 0.2. m_pLastUpdate is only read here.
    m_fSecondsPerFrame = (now.tv_sec - m_pLastUpdate->tv_sec) + (now.tv_usec - m_pLastUpdate->tv_usec) / 1000000.0f;
}

NS_CC_END
