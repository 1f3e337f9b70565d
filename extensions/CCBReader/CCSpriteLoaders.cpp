/*
 * Applies typed property values to sprites, bitmap-font labels, TTF labels and nested-file nodes.
 * Each handler compares the property name with the names it knows, casts the node to its loader's
 * class and calls the matching setter; an unknown name goes on to the CCNodeLoader handler of the
 * same type with its arguments unchanged. The casts are static, so a loader must be given only
 * nodes of the class it creates. The handlers keep no state of their own, so the order in which
 * properties arrive matters only to the node.
 */
#include "CCBReader/CCBFileLoader.h"
#include "CCBReader/CCLabelBMFontLoader.h"
#include "CCBReader/CCLabelTTFLoader.h"
#include "CCBReader/CCSpriteLoader.h"
#include "platform/CCCommon.h"

#include <string>

namespace talvo2d {
namespace extension {

void CCSpriteLoader::onHandlePropTypeSpriteFrame(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSpriteFrame* pCCSpriteFrame, CCBReader* pCCBReader)
{
    // The name is wrapped in std::string so that == compares characters; on two char pointers it
    // would compare addresses.
    if (std::string(pPropertyName) == "displayFrame") {
        // A null frame is logged and the sprite keeps the frame it had, so one missing image does
        // not stop the rest of the properties.
        if (pCCSpriteFrame) static_cast<CCSprite*>(pNode)->setDisplayFrame(pCCSpriteFrame);
        else CCLog("ERROR: SpriteFrame NULL");
    } else {
        CCNodeLoader::onHandlePropTypeSpriteFrame(pNode, pParent, pPropertyName, pCCSpriteFrame, pCCBReader);
    }
}

void CCSpriteLoader::onHandlePropTypeFlip(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool* pFlip, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "flip") {
        // The array must hold at least two values: {true, false} mirrors the sprite along x only.
        static_cast<CCSprite*>(pNode)->setFlipX(pFlip[0]);
        static_cast<CCSprite*>(pNode)->setFlipY(pFlip[1]);
    } else {
        CCNodeLoader::onHandlePropTypeFlip(pNode, pParent, pPropertyName, pFlip, pCCBReader);
    }
}

void CCSpriteLoader::onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader)
{
    // The colour is an RGB triple without alpha; the alpha arrives separately, through the byte
    // handler as "opacity".
    if (std::string(pPropertyName) == "color") static_cast<CCSprite*>(pNode)->setColor(pCCColor3B);
    else CCNodeLoader::onHandlePropTypeColor3(pNode, pParent, pPropertyName, pCCColor3B, pCCBReader);
}

void CCSpriteLoader::onHandlePropTypeByte(CCNode* pNode, CCNode* pParent, const char* pPropertyName, unsigned char pByte, CCBReader* pCCBReader)
{
    // An unsigned char spans 0 to 255, the whole range of an opacity, so no clamping is needed.
    if (std::string(pPropertyName) == "opacity") static_cast<CCSprite*>(pNode)->setOpacity(pByte);
    else CCNodeLoader::onHandlePropTypeByte(pNode, pParent, pPropertyName, pByte, pCCBReader);
}

void CCSpriteLoader::onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "blendFunc") static_cast<CCSprite*>(pNode)->setBlendFunc(pCCBlendFunc);
    else CCNodeLoader::onHandlePropTypeBlendFunc(pNode, pParent, pPropertyName, pCCBlendFunc, pCCBReader);
}

void CCLabelBMFontLoader::onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader)
{
    // CCLabelBMFont is cast to directly, as its setter is not part of CCNode.
    if (std::string(pPropertyName) == "color") static_cast<CCLabelBMFont*>(pNode)->setColor(pCCColor3B);
    else CCNodeLoader::onHandlePropTypeColor3(pNode, pParent, pPropertyName, pCCColor3B, pCCBReader);
}

void CCLabelBMFontLoader::onHandlePropTypeByte(CCNode* pNode, CCNode* pParent, const char* pPropertyName, unsigned char pByte, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "opacity") static_cast<CCLabelBMFont*>(pNode)->setOpacity(pByte);
    else CCNodeLoader::onHandlePropTypeByte(pNode, pParent, pPropertyName, pByte, pCCBReader);
}

void CCLabelBMFontLoader::onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "blendFunc") static_cast<CCLabelBMFont*>(pNode)->setBlendFunc(pCCBlendFunc);
    else CCNodeLoader::onHandlePropTypeBlendFunc(pNode, pParent, pPropertyName, pCCBlendFunc, pCCBReader);
}

void CCLabelBMFontLoader::onHandlePropTypeFntFile(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pFntFile, CCBReader* pCCBReader)
{
    // The font file and the text are separate properties, handled independently; neither handler
    // waits for the other or checks that it has run.
    if (std::string(pPropertyName) == "fntFile") static_cast<CCLabelBMFont*>(pNode)->setFntFile(pFntFile);
    else CCNodeLoader::onHandlePropTypeFntFile(pNode, pParent, pPropertyName, pFntFile, pCCBReader);
}

void CCLabelBMFontLoader::onHandlePropTypeText(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pText, CCBReader* pCCBReader)
{
    // The property is called "string" in the data although the handler's type is Text; the
    // comparison is exact and case-sensitive, so "String" would go to the base class.
    if (std::string(pPropertyName) == "string") static_cast<CCLabelBMFont*>(pNode)->setString(pText);
    else CCNodeLoader::onHandlePropTypeText(pNode, pParent, pPropertyName, pText, pCCBReader);
}

void CCLabelTTFLoader::onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "color") static_cast<CCLabelTTF*>(pNode)->setColor(pCCColor3B);
    else CCNodeLoader::onHandlePropTypeColor3(pNode, pParent, pPropertyName, pCCColor3B, pCCBReader);
}

void CCLabelTTFLoader::onHandlePropTypeByte(CCNode* pNode, CCNode* pParent, const char* pPropertyName, unsigned char pByte, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "opacity") static_cast<CCLabelTTF*>(pNode)->setOpacity(pByte);
    else CCNodeLoader::onHandlePropTypeByte(pNode, pParent, pPropertyName, pByte, pCCBReader);
}

void CCLabelTTFLoader::onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "blendFunc") static_cast<CCLabelTTF*>(pNode)->setBlendFunc(pCCBlendFunc);
    else CCNodeLoader::onHandlePropTypeBlendFunc(pNode, pParent, pPropertyName, pCCBlendFunc, pCCBReader);
}

void CCLabelTTFLoader::onHandlePropTypeFontTTF(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pFontTTF, CCBReader* pCCBReader)
{
    // Only the font's name is set here; its size comes through the FloatScale handler and its box
    // through the Size handler.
    if (std::string(pPropertyName) == "fontName") static_cast<CCLabelTTF*>(pNode)->setFontName(pFontTTF);
    else CCNodeLoader::onHandlePropTypeFontTTF(pNode, pParent, pPropertyName, pFontTTF, pCCBReader);
}

void CCLabelTTFLoader::onHandlePropTypeText(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pText, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "string") static_cast<CCLabelTTF*>(pNode)->setString(pText);
    else CCNodeLoader::onHandlePropTypeText(pNode, pParent, pPropertyName, pText, pCCBReader);
}

void CCLabelTTFLoader::onHandlePropTypeFloatScale(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloatScale, CCBReader* pCCBReader)
{
    // The font size arrives as a FloatScale value, not as a plain float, so a handler for Float
    // would not see it. The value is passed on as it comes, with no range check.
    if (std::string(pPropertyName) == "fontSize") static_cast<CCLabelTTF*>(pNode)->setFontSize(pFloatScale);
    else CCNodeLoader::onHandlePropTypeFloatScale(pNode, pParent, pPropertyName, pFloatScale, pCCBReader);
}

void CCLabelTTFLoader::onHandlePropTypeIntegerLabeled(CCNode* pNode, CCNode* pParent, const char* pPropertyName, int pIntegerLabeled, CCBReader* pCCBReader)
{
    const std::string name = pPropertyName;
    // The cast happens before the name is checked, but label is used only once the name is known
    // to be one of the two alignments.
    CCLabelTTF* label = static_cast<CCLabelTTF*>(pNode);
    // One flag tells the two accepted names apart, and the range check, the log text and the
    // choice of setter all depend on it.
    const bool horizontal = name == "horizontalAlignment";
    // Both names are ruled out before the range check, so an integer property meant for the base
    // class is never rejected for being above 2.
    if (!horizontal && name != "verticalAlignment") {
        CCNodeLoader::onHandlePropTypeIntegerLabeled(pNode, pParent, pPropertyName, pIntegerLabeled, pCCBReader);
        return;
    }
    // Both alignments have three values; any other number would reach the
    // label as a value its enumeration does not have.
    if (pIntegerLabeled < 0 || pIntegerLabeled > 2) {
        // The label keeps its previous alignment: a 3 for "verticalAlignment" is logged as
        // vertical and goes no further.
        CCLog("CCLabelTTFLoader: unknown %s alignment %d; skipped", horizontal ? "horizontal" : "vertical",
              pIntegerLabeled);
    } else if (horizontal) {
        // The numbers 0 to 2 are cast straight to the enumeration, so the stored values depend on
        // the order of its members.
        label->setHorizontalAlignment(static_cast<CCTextAlignment>(pIntegerLabeled));
    } else {
        label->setVerticalAlignment(static_cast<CCVerticalTextAlignment>(pIntegerLabeled));
    }
}

void CCLabelTTFLoader::onHandlePropTypeSize(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSize pSize, CCBReader* pCCBReader)
{
    // The size goes to the label's text box, not to the node's content size, which is left to the
    // base class under its own name.
    if (std::string(pPropertyName) == "dimensions") static_cast<CCLabelTTF*>(pNode)->setDimensions(pSize);
    else CCNodeLoader::onHandlePropTypeSize(pNode, pParent, pPropertyName, pSize, pCCBReader);
}

void CCBFileLoader::onHandlePropTypeCCBFile(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCNode* pCCBFileNode, CCBReader* pCCBReader)
{
    // The nested node was built before this call; here it is only handed to the CCBFile wrapper,
    // and a null one is passed on as it is.
    if (std::string(pPropertyName) == "ccbFile") static_cast<CCBFile*>(pNode)->setCCBFileNode(pCCBFileNode);
    else CCNodeLoader::onHandlePropTypeCCBFile(pNode, pParent, pPropertyName, pCCBFileNode, pCCBReader);
}

}  // namespace extension
}  // namespace talvo2d
