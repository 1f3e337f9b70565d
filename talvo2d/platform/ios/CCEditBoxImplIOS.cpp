/*
 * Bridges the engine's edit box to a system text field. The factory builds the object in two
 * steps, and each position or size change recomputes the field's rectangle from both stored
 * values, turning design units into view points. Keyboard and visit calls pass straight to the
 * system control, when there is one.
 */
#include "platform/ios/CCEditBoxImplIOS.h"

#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "platform/ios/EditBoxImplIOS.h"

namespace talvo2d {

CCEditBoxImpl* __createSystemEditBox(CCEditBox* editBox)
{
    CCEditBoxImplIOS* impl = new CCEditBoxImplIOS(editBox);
    if (impl->init()) return impl;
    delete impl;
    return nullptr;
}

CCEditBoxImplIOS::CCEditBoxImplIOS(CCEditBox* editBox) : CCEditBoxImpl(editBox) {}

CCEditBoxImplIOS::~CCEditBoxImplIOS()
{
    if (m_pSystemControl) {
        // Another holder may keep the control alive past this release, so its pointer back to this
        // object is cleared first.
        m_pSystemControl->setEditBox(nullptr);
        m_pSystemControl->release();
    }
}

bool CCEditBoxImplIOS::init()
{
    m_pSystemControl = new EditBoxImplIOS();
    if (!m_pSystemControl->initWithFrameEditBox(CGRectMake(0, 0, 100, 30), this)) {
        m_pSystemControl->release();
        m_pSystemControl = nullptr;
        return false;
    }
    return true;
}

// With unit scales, a viewport at 0,0, a content scale of 2 and a frame 640 pixels high, origin
// (100, 200) and size 200 by 40 give left 100 and top 240, hence the rectangle (50, 200, 100, 20).
CGRect CCEditBoxImplIOS::viewRectForNodeRect(const CCPoint& origin, const CCSize& size)
{
    CCEGLView* gl = CCEGLView::sharedOpenGLView();
    EAGLView* view = EAGLView::sharedEGLView();
    const float scale = view && view->contentScaleFactor() > 0 ? static_cast<float>(view->contentScaleFactor()) : 1.0f;
    const float sx = gl ? gl->getScaleX() : 1.0f, sy = gl ? gl->getScaleY() : 1.0f;
    const CCRect port = gl ? gl->getViewPortRect() : CCRectZero;
    const float frameHeight = gl ? gl->getFrameSize().height : 0;
    // Pixels from the bottom-left of the frame, then points from the top.
    const float left = origin.x * sx + port.origin.x;
    const float top = (origin.y + size.height) * sy + port.origin.y;
    return CGRectMake(left / scale, (frameHeight - top) / scale, size.width * sx / scale, size.height * sy / scale);
}

void CCEditBoxImplIOS::place()
{
    if (!m_pSystemControl) return;
    const CGRect r = viewRectForNodeRect(m_tPosition, m_tSize);
    m_pSystemControl->setContentSize(r.size);
    m_pSystemControl->setPosition(r.origin);
}

void CCEditBoxImplIOS::setText(const char* text)
{
    m_sText = text ? text : "";
    // The field is written only when its text differs, so an edit already in the field is not set
    // over itself.
    if (m_pSystemControl && m_pSystemControl->textField()->text() != m_sText)
        m_pSystemControl->textField()->setText(m_sText);
}

void CCEditBoxImplIOS::setPosition(const CCPoint& position)
{
    m_tPosition = position;
    place();
}

void CCEditBoxImplIOS::setContentSize(const CCSize& size)
{
    m_tSize = size;
    place();
}

void CCEditBoxImplIOS::visit()
{
    if (m_pSystemControl) m_pSystemControl->visit();
}

void CCEditBoxImplIOS::openKeyboard()
{
    if (m_pSystemControl) m_pSystemControl->openKeyboard();
}

void CCEditBoxImplIOS::closeKeyboard()
{
    if (m_pSystemControl) m_pSystemControl->closeKeyboard();
}

void CCEditBoxImplIOS::onEndEditing() {}

}  // namespace talvo2d
