/*
 * Applies parsed scene-file values to plain, coloured and gradient layers. CCNodeLoader reads each
 * value and calls the handler for its type; the handler compares the property name and calls the
 * matching setter. A name it does not know goes to the parent loader, and from there to
 * CCNodeLoader, which sets it, stores it or logs it.
 */
#include "CCBReader/CCLayerColorLoader.h"
#include "CCBReader/CCLayerGradientLoader.h"
#include "CCBReader/CCLayerLoader.h"
#include "platform/CCCommon.h"

#include <string>

namespace talvo2d {
namespace extension {

// The mouse and keyboard flags are caught here so that they are only logged. Left to CCNodeLoader
// they would be stored as custom properties like other unknown flags.
void CCLayerLoader::onHandlePropTypeCheck(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool pCheck, CCBReader* pCCBReader)
{
    const std::string name = pPropertyName;
    CCLayer* layer = static_cast<CCLayer*>(pNode);
    if (name == "isTouchEnabled") layer->setTouchEnabled(pCheck);
    else if (name == "isAccelerometerEnabled") layer->setAccelerometerEnabled(pCheck);
    else if (name == "isMouseEnabled" || name == "isKeyboardEnabled") CCLog("The property '%s' is not supported!", pPropertyName);
    else CCNodeLoader::onHandlePropTypeCheck(pNode, pParent, pPropertyName, pCheck, pCCBReader);
}

void CCLayerColorLoader::onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader)
{
    // The cast is unchecked and relies on this loader having created the node as a CCLayerColor.
    if (std::string(pPropertyName) == "color") static_cast<CCLayerColor*>(pNode)->setColor(pCCColor3B);
    else CCLayerLoader::onHandlePropTypeColor3(pNode, pParent, pPropertyName, pCCColor3B, pCCBReader);
}

void CCLayerColorLoader::onHandlePropTypeByte(CCNode* pNode, CCNode* pParent, const char* pPropertyName, unsigned char pByte, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "opacity") static_cast<CCLayerColor*>(pNode)->setOpacity(pByte);
    else CCLayerLoader::onHandlePropTypeByte(pNode, pParent, pPropertyName, pByte, pCCBReader);
}

void CCLayerColorLoader::onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "blendFunc") static_cast<CCLayerColor*>(pNode)->setBlendFunc(pCCBlendFunc);
    else CCLayerLoader::onHandlePropTypeBlendFunc(pNode, pParent, pPropertyName, pCCBlendFunc, pCCBReader);
}

// Other names go straight to CCLayerLoader and not through CCLayerColorLoader. A plain "color" on
// a gradient therefore ends in the log as unexpected.
void CCLayerGradientLoader::onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader)
{
    const std::string name = pPropertyName;
    CCLayerGradient* gradient = static_cast<CCLayerGradient*>(pNode);
    if (name == "startColor") gradient->setStartColor(pCCColor3B);
    else if (name == "endColor") gradient->setEndColor(pCCColor3B);
    else CCLayerLoader::onHandlePropTypeColor3(pNode, pParent, pPropertyName, pCCColor3B, pCCBReader);
}

void CCLayerGradientLoader::onHandlePropTypeByte(CCNode* pNode, CCNode* pParent, const char* pPropertyName, unsigned char pByte, CCBReader* pCCBReader)
{
    const std::string name = pPropertyName;
    CCLayerGradient* gradient = static_cast<CCLayerGradient*>(pNode);
    if (name == "startOpacity") gradient->setStartOpacity(pByte);
    else if (name == "endOpacity") gradient->setEndOpacity(pByte);
    else CCLayerLoader::onHandlePropTypeByte(pNode, pParent, pPropertyName, pByte, pCCBReader);
}

// A gradient's direction arrives as a point named "vector". Points with other names must be passed
// on, or "anchorPoint" would no longer reach CCNodeLoader.
void CCLayerGradientLoader::onHandlePropTypePoint(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCPoint pPoint, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "vector") static_cast<CCLayerGradient*>(pNode)->setVector(pPoint);
    else CCLayerLoader::onHandlePropTypePoint(pNode, pParent, pPropertyName, pPoint, pCCBReader);
}

void CCLayerGradientLoader::onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader)
{
    // Repeats the colour layer's case because the fallback below skips CCLayerColorLoader.
    if (std::string(pPropertyName) == "blendFunc") static_cast<CCLayerGradient*>(pNode)->setBlendFunc(pCCBlendFunc);
    else CCLayerLoader::onHandlePropTypeBlendFunc(pNode, pParent, pPropertyName, pCCBlendFunc, pCCBReader);
}

}  // namespace extension
}  // namespace talvo2d
