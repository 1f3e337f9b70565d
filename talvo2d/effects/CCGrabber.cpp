#include "effects/CCGrabber.h"
#include "support/DrawingQueued.h"

#include "platform/CCCommon.h"
#include "support/InputCheck.h"
#include "sprite_nodes/SpriteDrawQueue.h"
#include "textures/CCTexture2D.h"

NS_CC_BEGIN

CCGrabber::CCGrabber() : m_FBO(0), m_oldFBO(0) {
    m_oldClearColor[0] = m_oldClearColor[1] = m_oldClearColor[2] = m_oldClearColor[3] = 0;
    glGenFramebuffers(1, &m_FBO);
}

CCGrabber::~CCGrabber() { glDeleteFramebuffers(1, &m_FBO); }

bool CCGrabber::grab(CCTexture2D* pTexture) {
    if (!pTexture) {
        refuseInput("Frame Grabber: no texture to attach");
        return false;
    }
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pTexture->getName(), 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, m_oldFBO);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        refuseInput("Frame Grabber: could not attach texture to framebuffer");
        return false;
    }
    return true;
}

void CCGrabber::beforeRender(CCTexture2D* pTexture) {
    // What waits was drawn before the grab began, onto the old target.
    SpriteDrawQueue::drainIfWaiting();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_FBO);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, m_oldClearColor);
    // The node draws onto a transparent texture, so whatever it leaves
    // uncovered shows what lies behind the grid.
    glClearColor(0, 0, 0, 0);
    // The clear fills the whole grab texture, every frame: counted by its
    // pixels before it is queued, and left out once the budget is spent.
    const bool may = pTexture ? texelsMayQueue(double(pTexture->getPixelsWide()) * pTexture->getPixelsHigh())
                              : clearMayQueue();
    if (may) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // driver: counted by texelsMayQueue
}

void CCGrabber::afterRender(CCTexture2D* pTexture) {
    SpriteDrawQueue::drainIfWaiting();
    CC_UNUSED_PARAM(pTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, m_oldFBO);
    glClearColor(m_oldClearColor[0], m_oldClearColor[1], m_oldClearColor[2], m_oldClearColor[3]);
}

NS_CC_END
