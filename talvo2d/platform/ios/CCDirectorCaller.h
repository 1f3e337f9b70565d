#ifndef TALVO2D_PLATFORM_IOS_CCDIRECTORCALLER_H
#define TALVO2D_PLATFORM_IOS_CCDIRECTORCALLER_H

#include "Foundation/NSObject.h"

class CADisplayLink;

namespace talvo2d {

// Owns the display link that runs one director main-loop pass per firing;
// the link's frame interval follows the director's animation interval.
class CCDirectorCaller : public NSObject
{
public:
    static CCDirectorCaller* sharedDirectorCaller();
    static void destroy();

    void startMainLoop();
    void setAnimationInterval(double interval);
    void doCaller(CADisplayLink* sender);
    void invalidate();

    int interval() const { return m_nInterval; }
    void setInterval(int interval) { m_nInterval = interval; }
    // The link in use (null before the first start and after invalidate).
    CADisplayLink* displayLink() const { return m_pDisplayLink; }

    // Called as each pass starts (the home screen's watch of its frame
    // loop); null: none.
    static void setPassHook(void (*hook)());
    // Called as each pass ends (the application's preview, whose watch
    // looks at each frame alone); null: none.
    static void setPassEndHook(void (*hook)());

    // Frame interval for a wanted animation interval in seconds: whole
    // display refreshes, kept between 1 and 60.
    static int frameIntervalForSeconds(double seconds);

    const char* className() const override { return "CCDirectorCaller"; }
    ~CCDirectorCaller() override;

private:
    CCDirectorCaller();
    void makeDisplayLink();

    CADisplayLink* m_pDisplayLink;
    int m_nInterval;
};

}  // namespace talvo2d

#endif
