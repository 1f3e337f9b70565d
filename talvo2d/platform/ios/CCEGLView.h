#ifndef TALVO2D_PLATFORM_IOS_CCEGLVIEW_H
#define TALVO2D_PLATFORM_IOS_CCEGLVIEW_H

#include "platform/CCEGLViewProtocol.h"

NS_CC_BEGIN

// The engine's GL view on iOS: the view protocol bound to the shared
// platform view. One per process.
class CCEGLView : public CCEGLViewProtocol
{
public:
    static CCEGLView* sharedOpenGLView();

    virtual bool isOpenGLReady();
    virtual bool setContentScaleFactor(float contentScaleFactor);
    virtual void end();
    virtual void swapBuffers();
    virtual void setIMEKeyboardState(bool bOpen);

    // Takes the frame and design sizes from the shared platform view again
    // (a host that replaces its platform view calls this).
    void refreshFrameSizeFromPlatformView();

protected:
    CCEGLView();
    virtual ~CCEGLView();
};

NS_CC_END

#endif
