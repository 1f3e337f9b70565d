/*
 * Binds the engine's view protocol to the shared EAGLView, which is looked up on each call instead
 * of being held here. The platform view may therefore be replaced or absent: without one the sizes
 * are zero, the surface is not ready, and swaps and keyboard requests do nothing. The sizes are
 * copies, so they follow a new view only after a refresh.
 */
#include "platform/ios/CCEGLView.h"

#include <cstdlib>

#include "platform/CCCommon.h"
#include "platform/DebugTrace.h"
#include "platform/ios/CCDirectorCaller.h"
#include "platform/ios/EAGLView.h"

NS_CC_BEGIN

CCEGLView::CCEGLView()
{
    refreshFrameSizeFromPlatformView();
}

CCEGLView::~CCEGLView()
{
}

CCEGLView* CCEGLView::sharedOpenGLView()
{
    // Constructed once, under the language's one-time guard; lives until
    // the process ends.
    static CCEGLView* instance = new CCEGLView();
    return instance;
}

void CCEGLView::refreshFrameSizeFromPlatformView()
{
    EAGLView* view = EAGLView::sharedEGLView();
    float width = view ? (float)view->getWidth() : 0.0f;
    float height = view ? (float)view->getHeight() : 0.0f;
    m_obScreenSize = CCSizeMake(width, height);
    // A refresh also overwrites a design size chosen earlier, so set that again afterwards.
    m_obDesignResolutionSize = m_obScreenSize;
}

bool CCEGLView::isOpenGLReady()
{
    EAGLView* view = EAGLView::sharedEGLView();
    return view != nullptr && view->isSurfaceReady();
}

bool CCEGLView::setContentScaleFactor(float contentScaleFactor)
{
    // The scale must be set before a resolution policy is chosen: with one in force the process
    // aborts.
    if (m_eResolutionPolicy != kResolutionUnKnown) {
        CCLog("Assert failed: %s", "m_eResolutionPolicy == kResolutionUnKnown");
        abort();
    }
    m_fScaleX = m_fScaleY = contentScaleFactor;
    if (EAGLView* view = EAGLView::sharedEGLView()) {
        view->setNeedsLayout();
    }
    return true;
}

void CCEGLView::end()
{
    TALVO_TRACE("CCEGLView::end");
    // Ends the display link first, so it fires no further pass once the view has left its parent.
    CCDirectorCaller::destroy();
    if (EAGLView* view = EAGLView::sharedEGLView()) {
        view->removeFromSuperview();
    }
}

void CCEGLView::swapBuffers()
{
    if (EAGLView* view = EAGLView::sharedEGLView()) {
        view->swapBuffers();
    }
}

void CCEGLView::setIMEKeyboardState(bool bOpen)
{
    EAGLView* view = EAGLView::sharedEGLView();
    if (!view) {
        return;
    }
    if (bOpen) {
        view->becomeFirstResponder();
    } else {
        view->resignFirstResponder();
    }
}

NS_CC_END
