/*
 * Keeps a list of layers and makes the one at m_nEnabledLayer its child. The initialisers fill the
 * list and show the first entry, while create without arguments starts with an empty list that
 * addLayer fills. Both switch methods check the index, take the shown layer off, move
 * m_nEnabledLayer and add the new layer. The list's own hold on its layers keeps a hidden one
 * alive.
 */
#include "layers_scenes_transitions_nodes/CCLayerMultiplex.h"

#include "cocoa/CCArray.h"
#include "platform/CCCommon.h"

NS_CC_BEGIN

// The list cannot hold null, so a given-up layer's place is held by this
// plain object; switching to that place shows nothing.
static CCObject* emptyPlace()
{
    // One object serves all multiplexes. The reference from new is not given back, so it outlives
    // the lists that hold it. As it is no CCLayer, layerAt's cast turns it into null.
    static CCObject* s_pEmpty = [] {
        CCObject* p = new CCObject();
        return p;
    }();
    return s_pEmpty;
}

CCLayerMultiplex::CCLayerMultiplex()
: m_nEnabledLayer(0)
, m_pLayers(nullptr)
{
}

CCLayerMultiplex::~CCLayerMultiplex()
{
    CC_SAFE_RELEASE(m_pLayers);
}

CCLayerMultiplex* CCLayerMultiplex::create(CCLayer* layer, ...)
{
    // The arguments must end with a null pointer, because initWithLayers reads until it meets one.
    va_list args;
    va_start(args, layer);
    CCLayerMultiplex* pMultiplexLayer = new CCLayerMultiplex();
    if (pMultiplexLayer->initWithLayers(layer, args)) {
        pMultiplexLayer->autorelease();
        va_end(args);
        return pMultiplexLayer;
    }
    va_end(args);
    delete pMultiplexLayer;
    return nullptr;
}

CCLayerMultiplex* CCLayerMultiplex::createWithLayer(CCLayer* layer)
{
    return CCLayerMultiplex::create(layer, nullptr);
}

CCLayerMultiplex* CCLayerMultiplex::create()
{
    CCLayerMultiplex* pRet = new CCLayerMultiplex();
    if (pRet->init()) {
        // An empty list from the start, so that addLayer works.
        pRet->m_pLayers = new CCArray(5);
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

CCLayerMultiplex* CCLayerMultiplex::createWithArray(CCArray* arrayOfLayers)
{
    CCLayerMultiplex* pRet = new CCLayerMultiplex();
    if (pRet->initWithArray(arrayOfLayers)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

void CCLayerMultiplex::addLayer(CCLayer* layer)
{
    CCAssert(m_pLayers, "");
    if (!m_pLayers || !layer) {
        return;
    }
    // Appending does not show the layer; that takes a switchTo with its index.
    m_pLayers->addObject(layer);
}

bool CCLayerMultiplex::initWithLayers(CCLayer* layer, va_list params)
{
    if (!CCLayer::init()) {
        return false;
    }
    if (!layer) {
        CCLog("CCLayerMultiplex: no first layer");
        return false;
    }
    CC_SAFE_RELEASE(m_pLayers);
    m_pLayers = new CCArray(5);
    unsigned int given = 0;
    for (CCLayer* l = layer; l; l = va_arg(params, CCLayer*)) {
        m_pLayers->addObject(l);
        ++given;
    }
    // A layer the list had no room for (its refusal said so): the
    // multiplex is not made with fewer layers than asked for.
    if (m_pLayers->count() != given) return false;
    m_nEnabledLayer = 0;
    addChild(static_cast<CCNode*>(m_pLayers->objectAtIndex(m_nEnabledLayer)));
    return true;
}

bool CCLayerMultiplex::initWithArray(CCArray* arrayOfLayers)
{
    if (!CCLayer::init()) {
        return false;
    }
    if (!arrayOfLayers || arrayOfLayers->count() == 0) {
        CCLog("CCLayerMultiplex: no layers");
        return false;
    }
    CC_SAFE_RELEASE(m_pLayers);
    m_pLayers = new CCArray(arrayOfLayers->count());
    // The entries are copied to a list of its own, so later changes to the caller's array do not
    // move the indices.
    m_pLayers->addObjectsFromArray(arrayOfLayers);
    if (m_pLayers->count() != arrayOfLayers->count()) return false;
    m_nEnabledLayer = 0;
    CCLayer* pFirst = layerAt(0);
    if (pFirst) {
        addChild(pFirst);
    }
    return true;
}

CCLayer* CCLayerMultiplex::layerAt(unsigned int n)
{
    if (!m_pLayers || n >= m_pLayers->count()) {
        return nullptr;
    }
    return dynamic_cast<CCLayer*>(m_pLayers->objectAtIndex(n));
}

bool CCLayerMultiplex::checkIndex(unsigned int n)
{
    bool ok = m_pLayers && n < m_pLayers->count();
    CCAssert(ok, "Invalid index in MultiplexLayer switchTo message");
    return ok;
}

void CCLayerMultiplex::switchTo(unsigned int n)
{
    if (!checkIndex(n)) {
        return;
    }
    // The index was checked before this point, so a refused switch leaves the current layer
    // showing.
    CCLayer* pShown = layerAt(m_nEnabledLayer);
    if (pShown) {
        removeChild(pShown, true);
    }
    m_nEnabledLayer = n;
    CCLayer* pNext = layerAt(n);
    if (pNext) {
        addChild(pNext);
    }
}

void CCLayerMultiplex::switchToAndReleaseMe(unsigned int n)
{
    if (!checkIndex(n)) {
        return;
    }
    CCLayer* pShown = layerAt(m_nEnabledLayer);
    if (pShown) {
        removeChild(pShown, true);
        // The layer is removed as a child first, while the list still holds it and pShown is
        // valid. With layers A, B, C and A shown, a call with 2 leaves empty, B, C and shows C. A
        // call with the shown index itself ends with nothing showing.
        m_pLayers->replaceObjectAtIndex(m_nEnabledLayer, emptyPlace(), true);
    }
    m_nEnabledLayer = n;
    CCLayer* pNext = layerAt(n);
    if (pNext) {
        addChild(pNext);
    }
}

void CCLayerMultiplex::heldObjects(CCHeldObjects& held)
{
    CCLayer::heldObjects(held);
    held.member(m_pLayers);
}

NS_CC_END
