/*
 * Keeps the colour and opacity set on a node apart from the displayed ones, which have a parent's
 * values multiplied in. A setter stores the real value and, with its cascade flag on, takes the
 * parent's displayed value and calls the matching update method. That method recomputes the
 * displayed value and hands it on to the children, so a change runs down the tree.
 */
#include "base_nodes/CCNodeRGBA.h"

NS_CC_BEGIN

CCNodeRGBA::CCNodeRGBA()
    : m_cDisplayedOpacity(255)
    , m_cRealOpacity(255)
    , m_tDisplayedColor(ccWHITE)
    , m_tRealColor(ccWHITE)
    , m_bCascadeColorEnabled(false)
    , m_bCascadeOpacityEnabled(false)
{
}

CCNodeRGBA::~CCNodeRGBA()
{
}

// Turns both cascade flags off again, so cascading has to be enabled after init, not before.
bool CCNodeRGBA::init()
{
    if (!CCNode::init()) {
        return false;
    }
    m_cDisplayedOpacity = m_cRealOpacity = 255;
    m_tDisplayedColor = m_tRealColor = ccWHITE;
    m_bCascadeOpacityEnabled = m_bCascadeColorEnabled = false;
    return true;
}

GLubyte CCNodeRGBA::getOpacity(void) { return m_cRealOpacity; }
GLubyte CCNodeRGBA::getDisplayedOpacity(void) { return m_cDisplayedOpacity; }

void CCNodeRGBA::setOpacity(GLubyte opacity)
{
    m_cDisplayedOpacity = m_cRealOpacity = opacity;
    if (m_bCascadeOpacityEnabled) {
        GLubyte parentOpacity = 255;
        // A missing parent, one that is no CCRGBAProtocol or one that does not cascade counts as
        // 255, which leaves the opacity unscaled.
        CCRGBAProtocol* pParent = dynamic_cast<CCRGBAProtocol*>(m_pParent);
        if (pParent && pParent->isCascadeOpacityEnabled()) {
            parentOpacity = pParent->getDisplayedOpacity();
        }
        this->updateDisplayedOpacity(parentOpacity);
    }
}

void CCNodeRGBA::updateDisplayedOpacity(GLubyte parentOpacity)
{
    // Starts from the real opacity, so repeated updates do not compound. The result is truncated:
    // 200 under a parent at 128 gives 25600 / 255.0 = 100.39, stored as 100.
    m_cDisplayedOpacity = (GLubyte)((int)m_cRealOpacity * parentOpacity / 255.0);
    // The flag governs only the passing down; the node itself has been scaled by now either way.
    if (m_bCascadeOpacityEnabled && m_pChildren) {
        CCObject* obj = nullptr;
        CCARRAY_FOREACH(m_pChildren, obj) {
            CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(obj);
            // A child without the protocol is skipped, so the cascade does not reach the nodes
            // below it.
            if (item) {
                item->updateDisplayedOpacity(m_cDisplayedOpacity);
            }
        }
    }
}

bool CCNodeRGBA::isCascadeOpacityEnabled(void) { return m_bCascadeOpacityEnabled; }
// Stores the flag without recomputing; displayed values follow at the next setOpacity or
// updateDisplayedOpacity.
void CCNodeRGBA::setCascadeOpacityEnabled(bool cascadeOpacityEnabled) { m_bCascadeOpacityEnabled = cascadeOpacityEnabled; }

const ccColor3B& CCNodeRGBA::getColor(void) { return m_tRealColor; }
const ccColor3B& CCNodeRGBA::getDisplayedColor() { return m_tDisplayedColor; }

void CCNodeRGBA::setColor(const ccColor3B& color)
{
    m_tDisplayedColor = m_tRealColor = color;
    if (m_bCascadeColorEnabled) {
        ccColor3B parentColor = ccWHITE;
        CCRGBAProtocol* parent = dynamic_cast<CCRGBAProtocol*>(m_pParent);
        if (parent && parent->isCascadeColorEnabled()) {
            parentColor = parent->getDisplayedColor();
        }
        updateDisplayedColor(parentColor);
    }
}

void CCNodeRGBA::updateDisplayedColor(const ccColor3B& parentColor)
{
    // Each channel is scaled by the same channel of the parent, so white changes nothing and a
    // parent channel of 0 blacks that channel out.
    m_tDisplayedColor.r = (GLubyte)((int)m_tRealColor.r * parentColor.r / 255.0);
    m_tDisplayedColor.g = (GLubyte)((int)m_tRealColor.g * parentColor.g / 255.0);
    m_tDisplayedColor.b = (GLubyte)((int)m_tRealColor.b * parentColor.b / 255.0);
    if (m_bCascadeColorEnabled && m_pChildren) {
        CCObject* obj = nullptr;
        CCARRAY_FOREACH(m_pChildren, obj) {
            CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(obj);
            if (item) {
                item->updateDisplayedColor(m_tDisplayedColor);
            }
        }
    }
}

bool CCNodeRGBA::isCascadeColorEnabled(void) { return m_bCascadeColorEnabled; }
void CCNodeRGBA::setCascadeColorEnabled(bool cascadeColorEnabled) { m_bCascadeColorEnabled = cascadeColorEnabled; }

NS_CC_END
