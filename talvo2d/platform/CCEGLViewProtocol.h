#ifndef TALVO2D_PLATFORM_CCEGLVIEWPROTOCOL_H
#define TALVO2D_PLATFORM_CCEGLVIEWPROTOCOL_H

#include "cocoa/CCGeometry.h"
#include "touch_dispatcher/TouchQueue.h"

NS_CC_BEGIN

enum ResolutionPolicy : int {
    // The design area is stretched over the whole frame.
    kResolutionExactFit,
    // The design area covers the frame and overflows it on one axis.
    kResolutionNoBorder,
    // The whole design area is visible, with bars on one axis.
    kResolutionShowAll,
    // The design width follows the frame's aspect.
    kResolutionKeepHeight,
    // The design height follows the frame's aspect.
    kResolutionKeepWidth,
    kResolutionUnKnown,
};

class EGLTouchDelegate;
class CCSet;

#define CC_MAX_TOUCHES 5

// The platform-independent half of the engine's GL view: frame, design
// resolution and viewport, the GL viewport and scissor in design units,
// and the touch entry points, which queue records that the next frame
// drains.
class CCEGLViewProtocol
{
public:
    CCEGLViewProtocol();
    virtual ~CCEGLViewProtocol();

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool bOpen) = 0;

    virtual const CCSize& getFrameSize() const;
    virtual void setFrameSize(float width, float height);
    virtual CCSize getVisibleSize() const;
    virtual CCPoint getVisibleOrigin() const;
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const CCSize& getDesignResolutionSize() const;
    virtual void setTouchDelegate(EGLTouchDelegate* pDelegate);
    EGLTouchDelegate* getTouchDelegate() const { return m_pDelegate; }
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual CCRect getScissorRect();
    virtual void setViewName(const char* pszViewName);
    const char* getViewName();

    // Touch and slide reports, from any thread: queued for the next frame.
    virtual void handleTouchesBegin(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, int ids[], float xs[], float ys[]);
    virtual void handleSlideScreen(float offsetX, float offsetY, float stepX, float stepY, float pixelX, float pixelY);

    // Drains the queues into the touch delegate; the director calls it at
    // the start of each frame.
    void handleTouches();
    TouchQueue& getTouchQueue() { return m_touchQueue; }

    void doHandleTouchesBegin(int num, int ids[], float xs[], float ys[]);
    void doHandleTouchesMove(int num, int ids[], float xs[], float ys[]);
    void doHandleTouchesEnd(int num, int ids[], float xs[], float ys[]);
    void doHandleTouchesCancel(int num, int ids[], float xs[], float ys[]);
    void doHandleSlideScreen(float offsetX, float offsetY, float stepX, float stepY, float pixelX, float pixelY);

    const CCRect& getViewPortRect() const;
    float getScaleX() const;
    float getScaleY() const;
    ResolutionPolicy getResolutionPolicy() const { return m_eResolutionPolicy; }

private:
    void getSetOfTouchesEndOrCancel(CCSet& set, int num, int ids[], float xs[], float ys[]);

protected:
    EGLTouchDelegate* m_pDelegate;
    CCSize m_obScreenSize;
    CCSize m_obDesignResolutionSize;
    CCRect m_obViewPortRect;
    char m_szViewName[50];
    float m_fScaleX;
    float m_fScaleY;
    ResolutionPolicy m_eResolutionPolicy;
    TouchQueue m_touchQueue;
};

NS_CC_END

#endif
