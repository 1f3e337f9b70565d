#ifndef TALVO2D_EFFECTS_CCGRABBER_H
#define TALVO2D_EFFECTS_CCGRABBER_H

#include "cocoa/CCObject.h"
#include <GLES2/gl2.h>

NS_CC_BEGIN

class CCTexture2D;

// A framebuffer with a texture attached: drawing between beforeRender
// and afterRender lands in the texture instead of the screen. The
// previous binding and clear colour are saved and put back, so grabbers
// nest.
class CC_DLL CCGrabber : public CCObject
{
public:
    CCGrabber();
    virtual ~CCGrabber();

    // False when the texture could not be attached (the framebuffer is
    // incomplete); the grabber is then unusable.
    bool grab(CCTexture2D* pTexture);
    void beforeRender(CCTexture2D* pTexture);
    void afterRender(CCTexture2D* pTexture);

protected:
    GLuint m_FBO;
    GLint m_oldFBO;
    GLfloat m_oldClearColor[4];
};

NS_CC_END

#endif
