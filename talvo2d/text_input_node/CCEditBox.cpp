/*
 * Puts a scene node in front of a platform text field: the node keeps the delegate and the script
 * handler id, while text, length limit and keyboard calls are forwarded to the field. The field
 * exists only after initWithSize succeeds, so the forwarding methods check for it first. Position
 * and size go to both the node and the field, which keeps the two aligned.
 */
#include "text_input_node/CCEditBox.h"

#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"

NS_CC_BEGIN

CCEditBox* CCEditBox::create(const CCSize& size)
{
    CCEditBox* box = new CCEditBox();
    if (box->initWithSize(size)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

CCEditBox::CCEditBox() {}

CCEditBox::~CCEditBox()
{
    // Still null when initialisation failed, which delete accepts.
    delete m_pEditBoxImpl;
    unregisterScriptEditBoxHandler();
}

bool CCEditBox::initWithSize(const CCSize& size)
{
    if (!CCNode::init()) return false;
    m_pEditBoxImpl = __createSystemEditBox(this);
    if (!m_pEditBoxImpl) return false;
    // Hands over a delegate that was set before the field existed.
    m_pEditBoxImpl->setDelegate(m_pDelegate);
    // Has to follow the field's creation, or the size would reach only the node.
    setContentSize(size);
    return true;
}

void CCEditBox::setText(const char* text)
{
    if (m_pEditBoxImpl) m_pEditBoxImpl->setText(text ? text : "");
}

const char* CCEditBox::getText()
{
    return m_pEditBoxImpl ? m_pEditBoxImpl->getText() : "";
}

void CCEditBox::setMaxLength(int length)
{
    if (m_pEditBoxImpl) m_pEditBoxImpl->setMaxLength(length);
}

int CCEditBox::getMaxLength()
{
    // Without a field this gives -1, which also reads as no limit.
    return m_pEditBoxImpl ? m_pEditBoxImpl->getMaxLength() : -1;
}

void CCEditBox::setDelegate(CCEditBoxDelegate* delegate)
{
    m_pDelegate = delegate;
    if (m_pEditBoxImpl) m_pEditBoxImpl->setDelegate(delegate);
}

void CCEditBox::registerScriptEditBoxHandler(int handler)
{
    // Gives back the previous id first, since only one is held; 0 means none.
    unregisterScriptEditBoxHandler();
    m_nScriptEditBoxHandler = handler;
}

void CCEditBox::unregisterScriptEditBoxHandler()
{
    if (m_nScriptEditBoxHandler) {
        if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine())
            engine->removeScriptHandler(m_nScriptEditBoxHandler);
        m_nScriptEditBoxHandler = 0;
    }
}

void CCEditBox::openKeyboard()
{
    if (m_pEditBoxImpl) m_pEditBoxImpl->openKeyboard();
}

void CCEditBox::closeKeyboard()
{
    if (m_pEditBoxImpl) m_pEditBoxImpl->closeKeyboard();
}

void CCEditBox::setPosition(const CCPoint& position)
{
    CCNode::setPosition(position);
    if (m_pEditBoxImpl) m_pEditBoxImpl->setPosition(position);
}

void CCEditBox::setContentSize(const CCSize& size)
{
    CCNode::setContentSize(size);
    if (m_pEditBoxImpl) m_pEditBoxImpl->setContentSize(size);
}

void CCEditBox::visit()
{
    CCNode::visit();
    if (m_pEditBoxImpl) m_pEditBoxImpl->visit();
}

void CCEditBox::onExit()
{
    CCNode::onExit();
    // A box that leaves the scene takes its text field with it.
    closeKeyboard();
}

NS_CC_END
