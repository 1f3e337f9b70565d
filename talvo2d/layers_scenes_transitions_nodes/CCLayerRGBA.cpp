/*
 * Keeps two values each for colour and opacity: the real one that was set and the displayed one
 * after the parent's share. Setting a value asks the parent for its displayed value if cascading
 * is on at both levels, and then passes the result down through the children. Layers start opaque
 * and white with both cascades off.
 */
#include "layers_scenes_transitions_nodes/CCLayerRGBA.h"

#include "cocoa/CCArray.h"

NS_CC_BEGIN

CCLayerRGBA::CCLayerRGBA()
: m_cDisplayedOpacity(255)
, m_cRealOpacity(255)
, m_tDisplayedColor(ccWHITE)
, m_tRealColor(ccWHITE)
, m_bCascadeOpacityEnabled(false)
, m_bCascadeColorEnabled(false)
{
}

CCLayerRGBA::~CCLayerRGBA()
{
}

CCLayerRGBA* CCLayerRGBA::create()
{
    CCLayerRGBA* pRet = new CCLayerRGBA();
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCLayerRGBA::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    m_cDisplayedOpacity = m_cRealOpacity = 255;
    m_tDisplayedColor = m_tRealColor = ccWHITE;
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    return true;
}

GLubyte CCLayerRGBA::getOpacity()
{
    return m_cRealOpacity;
}

GLubyte CCLayerRGBA::getDisplayedOpacity()
{
    return m_cDisplayedOpacity;
}

void CCLayerRGBA::setOpacity(GLubyte opacity)
{
    // Without cascading the displayed value is simply the one set, whatever the parent shows.
    m_cDisplayedOpacity = m_cRealOpacity = opacity;
    if (m_bCascadeOpacityEnabled) {
        GLubyte parentOpacity = 255;
        // The cast of a null parent gives null, so a layer outside a tree counts as under an
        // opaque one.
        CCRGBAProtocol* pParent = dynamic_cast<CCRGBAProtocol*>(m_pParent);
        if (pParent && pParent->isCascadeOpacityEnabled()) {
            parentOpacity = pParent->getDisplayedOpacity();
        }
        updateDisplayedOpacity(parentOpacity);
    }
}

void CCLayerRGBA::updateDisplayedOpacity(GLubyte parentOpacity)
{
    // The fraction is cut off: a real opacity of 200 under a parent of 128 gives 100.39, displayed
    // as 100. A parent can call this while the cascade here is off; the layer then changes but its
    // children do not.
    m_cDisplayedOpacity = static_cast<GLubyte>(m_cRealOpacity * parentOpacity / 255.0);
    if (m_bCascadeOpacityEnabled && m_pChildren) {
        unsigned int n = m_pChildren->count();
        for (unsigned int i = 0; i < n; ++i) {
            CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(m_pChildren->objectAtIndex(i));
            if (item) {
                item->updateDisplayedOpacity(m_cDisplayedOpacity);
            }
        }
    }
}

bool CCLayerRGBA::isCascadeOpacityEnabled()
{
    return m_bCascadeOpacityEnabled;
}

void CCLayerRGBA::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    // Only the flag changes; the displayed value follows at the next setOpacity or update from the
    // parent.
    m_bCascadeOpacityEnabled = cascadeOpacityEnabled;
}

const ccColor3B& CCLayerRGBA::getColor()
{
    return m_tRealColor;
}

const ccColor3B& CCLayerRGBA::getDisplayedColor()
{
    return m_tDisplayedColor;
}

void CCLayerRGBA::setColor(const ccColor3B& color)
{
    m_tDisplayedColor = m_tRealColor = color;
    if (m_bCascadeColorEnabled) {
        ccColor3B parentColor = ccWHITE;
        CCRGBAProtocol* pParent = dynamic_cast<CCRGBAProtocol*>(m_pParent);
        if (pParent && pParent->isCascadeColorEnabled()) {
            parentColor = pParent->getDisplayedColor();
        }
        updateDisplayedColor(parentColor);
    }
}

void CCLayerRGBA::updateDisplayedColor(const ccColor3B& parentColor)
{
    // Each channel is scaled alone: (100, 200, 255) under (128, 255, 0) shows as (50, 200, 0).
    m_tDisplayedColor.r = static_cast<GLubyte>(m_tRealColor.r * parentColor.r / 255.0);
    m_tDisplayedColor.g = static_cast<GLubyte>(m_tRealColor.g * parentColor.g / 255.0);
    m_tDisplayedColor.b = static_cast<GLubyte>(m_tRealColor.b * parentColor.b / 255.0);
    if (m_bCascadeColorEnabled && m_pChildren) {
        unsigned int n = m_pChildren->count();
        for (unsigned int i = 0; i < n; ++i) {
            CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(m_pChildren->objectAtIndex(i));
            // Children without the colour protocol are passed over, and the walk does not go below
            // them.
            if (item) {
                item->updateDisplayedColor(m_tDisplayedColor);
            }
        }
    }
}

bool CCLayerRGBA::isCascadeColorEnabled()
{
    return m_bCascadeColorEnabled;
}

void CCLayerRGBA::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    m_bCascadeColorEnabled = cascadeColorEnabled;
}

NS_CC_END
