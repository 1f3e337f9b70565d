/*
 * Applies scene file properties to buttons, other controls, nine-piece sprites and scroll views. A
 * handler compares the property name with the ones it knows and calls the matching setter on the
 * node. Unknown names go to the base: button properties pass to CCControlLoader and then to
 * CCNodeLoader, while the sprite and scroll view loaders pass theirs straight to CCNodeLoader.
 * Button properties that exist once per state are looked up in small tables that give the state.
 * The node casts are unchecked, so a loader must be handed nodes of the class it builds.
 */
#include "CCBReader/CCControlButtonLoader.h"
#include "CCBReader/CCControlLoader.h"
#include "CCBReader/CCScale9SpriteLoader.h"
#include "CCBReader/CCScrollViewLoader.h"
#include "cocoa/CCString.h"

#include <cstring>
#include <string>

namespace talvo2d {
namespace extension {

namespace {

// The per-state button properties: a name ending in 1, 2 or 3 after its
// bar sets the normal, highlighted or disabled state.
struct StateName
{
    const char* name;
    CCControlState state;
};
// The fixed length lets stateOf take a whole table by reference and loop over it without a
// separate count.
typedef StateName StateNames[3];

const StateNames kTitle = {{"title|1", CCControlStateNormal}, {"title|2", CCControlStateHighlighted},
                           {"title|3", CCControlStateDisabled}};
const StateNames kTitleTTF = {{"titleTTF|1", CCControlStateNormal}, {"titleTTF|2", CCControlStateHighlighted},
                              {"titleTTF|3", CCControlStateDisabled}};
// These names begin like those in kTitleTTF, but stateOf compares whole names, so a size is not
// mistaken for a font.
const StateNames kTitleTTFSize = {{"titleTTFSize|1", CCControlStateNormal},
                                  {"titleTTFSize|2", CCControlStateHighlighted},
                                  {"titleTTFSize|3", CCControlStateDisabled}};
const StateNames kTitleColor = {{"titleColor|1", CCControlStateNormal}, {"titleColor|2", CCControlStateHighlighted},
                                {"titleColor|3", CCControlStateDisabled}};
const StateNames kBackgroundSpriteFrame = {{"backgroundSpriteFrame|1", CCControlStateNormal},
                                           {"backgroundSpriteFrame|2", CCControlStateHighlighted},
                                           {"backgroundSpriteFrame|3", CCControlStateDisabled}};

// The state the name sets, 0 when it is none of the three.
CCControlState stateOf(const char* name, const StateNames& names)
{
    // The full name has to match, bar and digit included: "title|2" in kTitle gives the
    // highlighted state, while "title" or "title|4" falls through to 0.
    for (const StateName& n : names)
        if (std::strcmp(name, n.name) == 0) return n.state;
    // Callers use the result as a condition, so a state whose value is 0 could not be told from no
    // match and must not be put in a table.
    return 0;
}

}  // namespace

void CCControlLoader::onHandlePropTypeCheck(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool pCheck, CCBReader* pCCBReader)
{
    // Copying into a std::string makes == compare the text and not the pointers; the name must not
    // be null.
    const std::string name = pPropertyName;
    CCControl* control = static_cast<CCControl*>(pNode);
    if (name == "enabled") control->setEnabled(pCheck);
    else if (name == "selected") control->setSelected(pCheck);
    else CCNodeLoader::onHandlePropTypeCheck(pNode, pParent, pPropertyName, pCheck, pCCBReader);
}

// Under "ccControl" the block supplies the target, the handler and the event mask for one
// registration, so it must not be null there. Under other names it is passed on unread.
void CCControlLoader::onHandlePropTypeBlockCCControl(CCNode* pNode, CCNode* pParent, const char* pPropertyName, BlockCCControlData* pBlockCCControlData, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "ccControl")
        static_cast<CCControl*>(pNode)->addTargetWithActionForControlEvents(
            pBlockCCControlData->target, pBlockCCControlData->controlHandler, pBlockCCControlData->controlEvents);
    else
        CCNodeLoader::onHandlePropTypeBlockCCControl(pNode, pParent, pPropertyName, pBlockCCControlData, pCCBReader);
}

// Only the zoom flag is handled here; "enabled" and "selected" reach the control through the
// fallback to CCControlLoader.
void CCControlButtonLoader::onHandlePropTypeCheck(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool pCheck, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "zoomOnTouchDown") static_cast<CCControlButton*>(pNode)->setZoomOnTouchDown(pCheck);
    else CCControlLoader::onHandlePropTypeCheck(pNode, pParent, pPropertyName, pCheck, pCCBReader);
}

void CCControlButtonLoader::onHandlePropTypeString(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pString, CCBReader* pCCBReader)
{
    // The looked-up state is both the test and the argument: "title|3" sets the disabled title,
    // and 0 sends the property to the base loader.
    if (const CCControlState state = stateOf(pPropertyName, kTitle))
        static_cast<CCControlButton*>(pNode)->setTitleForState(CCString::create(pString), state);
    else
        CCControlLoader::onHandlePropTypeString(pNode, pParent, pPropertyName, pString, pCCBReader);
}

void CCControlButtonLoader::onHandlePropTypeFontTTF(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pFontTTF, CCBReader* pCCBReader)
{
    // Sets the font alone; its size is a separate property that comes through
    // onHandlePropTypeFloatScale.
    if (const CCControlState state = stateOf(pPropertyName, kTitleTTF))
        static_cast<CCControlButton*>(pNode)->setTitleTTFForState(pFontTTF, state);
    else
        CCControlLoader::onHandlePropTypeFontTTF(pNode, pParent, pPropertyName, pFontTTF, pCCBReader);
}

void CCControlButtonLoader::onHandlePropTypeFloatScale(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloatScale, CCBReader* pCCBReader)
{
    // The size is handed on as received, so any resolution scaling has to be in pFloatScale
    // already.
    if (const CCControlState state = stateOf(pPropertyName, kTitleTTFSize))
        static_cast<CCControlButton*>(pNode)->setTitleTTFSizeForState(pFloatScale, state);
    else
        CCControlLoader::onHandlePropTypeFloatScale(pNode, pParent, pPropertyName, pFloatScale, pCCBReader);
}

void CCControlButtonLoader::onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader)
{
    // Colours one state's title; a plain "color" is not in the table and goes to the base loader.
    if (const CCControlState state = stateOf(pPropertyName, kTitleColor))
        static_cast<CCControlButton*>(pNode)->setTitleColorForState(pCCColor3B, state);
    else
        CCControlLoader::onHandlePropTypeColor3(pNode, pParent, pPropertyName, pCCColor3B, pCCBReader);
}

void CCControlButtonLoader::onHandlePropTypeSpriteFrame(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSpriteFrame* pCCSpriteFrame, CCBReader* pCCBReader)
{
    if (const CCControlState state = stateOf(pPropertyName, kBackgroundSpriteFrame)) {
        // A null frame under a known name leaves that state's background as it was. The inner test
        // stays inside the branch so that such a property is not passed on to the base as if its
        // name were unknown.
        if (pCCSpriteFrame) static_cast<CCControlButton*>(pNode)->setBackgroundSpriteFrameForState(pCCSpriteFrame, state);
    } else {
        CCControlLoader::onHandlePropTypeSpriteFrame(pNode, pParent, pPropertyName, pCCSpriteFrame, pCCBReader);
    }
}

void CCControlButtonLoader::onHandlePropTypePoint(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCPoint pPoint, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "labelAnchorPoint") static_cast<CCControlButton*>(pNode)->setLabelAnchorPoint(pPoint);
    else CCControlLoader::onHandlePropTypePoint(pNode, pParent, pPropertyName, pPoint, pCCBReader);
}

void CCControlButtonLoader::onHandlePropTypeSize(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSize pSize, CCBReader* pCCBReader)
{
    // The spelling with a single r is the name that is matched and must stay; "preferredSize"
    // would go to the base loader.
    if (std::string(pPropertyName) == "preferedSize") static_cast<CCControlButton*>(pNode)->setPreferredSize(pSize);
    else CCControlLoader::onHandlePropTypeSize(pNode, pParent, pPropertyName, pSize, pCCBReader);
}

void CCScale9SpriteLoader::onHandlePropTypeSpriteFrame(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSpriteFrame* pCCSpriteFrame, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "spriteFrame") {
        // As with button backgrounds, a null frame is dropped here: the sprite keeps its present
        // frame and the base loader is not asked.
        if (pCCSpriteFrame) static_cast<CCScale9Sprite*>(pNode)->setSpriteFrame(pCCSpriteFrame);
    } else {
        CCNodeLoader::onHandlePropTypeSpriteFrame(pNode, pParent, pPropertyName, pCCSpriteFrame, pCCBReader);
    }
}

void CCScale9SpriteLoader::onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "color") static_cast<CCScale9Sprite*>(pNode)->setColor(pCCColor3B);
    else CCNodeLoader::onHandlePropTypeColor3(pNode, pParent, pPropertyName, pCCColor3B, pCCBReader);
}

void CCScale9SpriteLoader::onHandlePropTypeByte(CCNode* pNode, CCNode* pParent, const char* pPropertyName, unsigned char pByte, CCBReader* pCCBReader)
{
    // The byte is passed on unconverted, so a stored 128 sets an opacity of 128.
    if (std::string(pPropertyName) == "opacity") static_cast<CCScale9Sprite*>(pNode)->setOpacity(pByte);
    else CCNodeLoader::onHandlePropTypeByte(pNode, pParent, pPropertyName, pByte, pCCBReader);
}

// The test is the reverse of the other handlers: the known name is dropped, and the remaining
// names go to the base loader.
void CCScale9SpriteLoader::onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader)
{
    // The nine pieces keep their own blend functions.
    if (std::string(pPropertyName) != "blendFunc")
        CCNodeLoader::onHandlePropTypeBlendFunc(pNode, pParent, pPropertyName, pCCBlendFunc, pCCBReader);
}

void CCScale9SpriteLoader::onHandlePropTypeSize(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSize pSize, CCBReader* pCCBReader)
{
    // The early return matters because without it "contentSize" would fall through to the base
    // loader below.
    const std::string name = pPropertyName;
    // The size comes from "preferedSize"; the node's own "contentSize"
    // would stretch the pieces before the frame is known.
    if (name == "contentSize") return;
    if (name == "preferedSize") static_cast<CCScale9Sprite*>(pNode)->setPreferredSize(pSize);
    else CCNodeLoader::onHandlePropTypeSize(pNode, pParent, pPropertyName, pSize, pCCBReader);
}

void CCScale9SpriteLoader::onHandlePropTypeFloat(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloat, CCBReader* pCCBReader)
{
    const std::string name = pPropertyName;
    CCScale9Sprite* sprite = static_cast<CCScale9Sprite*>(pNode);
    // Each inset is a property of its own and sets one side, so a file may give just some of them
    // and the handler leaves the other sides alone.
    if (name == "insetLeft") sprite->setInsetLeft(pFloat);
    else if (name == "insetTop") sprite->setInsetTop(pFloat);
    else if (name == "insetRight") sprite->setInsetRight(pFloat);
    else if (name == "insetBottom") sprite->setInsetBottom(pFloat);
    else CCNodeLoader::onHandlePropTypeFloat(pNode, pParent, pPropertyName, pFloat, pCCBReader);
}

void CCScrollViewLoader::onHandlePropTypeSize(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSize pSize, CCBReader* pCCBReader)
{
    // For a scroll view, "contentSize" means the visible window and not the scrolled content,
    // which arrives separately as the "container" property.
    if (std::string(pPropertyName) == "contentSize") static_cast<CCScrollView*>(pNode)->setViewSize(pSize);
    else CCNodeLoader::onHandlePropTypeSize(pNode, pParent, pPropertyName, pSize, pCCBReader);
}

void CCScrollViewLoader::onHandlePropTypeCCBFile(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCNode* pCCBFileNode, CCBReader* pCCBReader)
{
    if (std::string(pPropertyName) == "container") {
        CCScrollView* view = static_cast<CCScrollView*>(pNode);
        // The container is set first so that updateInset runs with the new one in place.
        view->setContainer(pCCBFileNode);
        view->updateInset();
    } else {
        CCNodeLoader::onHandlePropTypeCCBFile(pNode, pParent, pPropertyName, pCCBFileNode, pCCBReader);
    }
}

void CCScrollViewLoader::onHandlePropTypeCheck(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool pCheck, CCBReader* pCCBReader)
{
    const std::string name = pPropertyName;
    CCScrollView* view = static_cast<CCScrollView*>(pNode);
    // The file's names differ from the setters: "bounces" goes to setBounceable and
    // "clipsToBounds" to setClippingToBounds.
    if (name == "clipsToBounds") view->setClippingToBounds(pCheck);
    else if (name == "bounces") view->setBounceable(pCheck);
    else CCNodeLoader::onHandlePropTypeCheck(pNode, pParent, pPropertyName, pCheck, pCCBReader);
}

void CCScrollViewLoader::onHandlePropTypeFloat(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloat, CCBReader* pCCBReader)
{
    // The plain node scale, not the view's zoom.
    if (std::string(pPropertyName) == "scale") pNode->setScale(pFloat);
    else CCNodeLoader::onHandlePropTypeFloat(pNode, pParent, pPropertyName, pFloat, pCCBReader);
}

void CCScrollViewLoader::onHandlePropTypeIntegerLabeled(CCNode* pNode, CCNode* pParent, const char* pPropertyName, int pIntegerLabeled, CCBReader* pCCBReader)
{
    // The stored integer is cast directly to the enum, so the file's numbers must agree with the
    // values of CCScrollViewDirection; reordering that enum would change what existing files mean.
    if (std::string(pPropertyName) == "direction")
        static_cast<CCScrollView*>(pNode)->setDirection(static_cast<CCScrollViewDirection>(pIntegerLabeled));
    else
        CCNodeLoader::onHandlePropTypeIntegerLabeled(pNode, pParent, pPropertyName, pIntegerLabeled, pCCBReader);
}

}  // namespace extension
}  // namespace talvo2d
