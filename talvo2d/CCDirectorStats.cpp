#include "CCDirector.h"

#include "ccMacros.h"
#include "platform/CCCommon.h"

#include "platform/CCTime.h"

NS_CC_BEGIN

// The statistics display. Frames and draw calls are counted here; the
// labels that show them are made once the character-map label exists.

void CCDirector::createStatsLabel()
{
    if (!CCIsShowStatus()) {
        return;
    }
}

void CCDirector::showStats()
{
    m_uFrames++;
    m_fAccumDt += m_fDeltaTime;

    if (m_bDisplayStats && m_pFPSLabel && m_pSPFLabel && m_pDrawsLabel) {
        if (m_fAccumDt > 0.5f) {
            m_fFrameRate = m_uFrames / m_fAccumDt;
            m_uFrames = 0;
            m_fAccumDt = 0;
        }
    }
    g_uNumberOfDraws = 0;
}

void CCDirector::calculateMPF()
{
    struct cc_timeval now;
    CCTime::gettimeofdayTalvo2d(&now, nullptr);
    m_fSecondsPerFrame = (now.tv_sec - m_pLastUpdate->tv_sec) + (now.tv_usec - m_pLastUpdate->tv_usec) / 1000000.0f;
}

NS_CC_END
