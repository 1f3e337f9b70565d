/*
 * Implements the items that a menu highlights and activates: a base item with a native selector
 * and a script handler, and kinds that show a label, up to three images or one of several
 * sub-items in turn. A menu calls selected, unselected and activate; the label, sprite and toggle
 * kinds add their own look to these and leave the flags and the calling of handlers to the base.
 * The content size follows the shown label, normal image or sub-item, because it is the area
 * touches are tested against. Font items copy process-wide defaults when they are initialised and
 * can change their own copy later.
 */
#include "menu_nodes/CCMenuItem.h"

#include "actions/ActionCopy.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCArray.h"
#include "label_nodes/CCLabelAtlas.h"
#include "label_nodes/CCLabelProtocol.h"
#include "label_nodes/CCLabelTTF.h"
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"
#include "sprite_nodes/CCSprite.h"
#include "support/InputCheck.h"

NS_CC_BEGIN

namespace {

// Marks the sub-item a toggle is showing, so that setSelectedIndex can find and replace it.
const unsigned int kCurrentItem = 0xc0c05001;
// Marks the running zoom of a label item, so that selected and unselected can find and stop it.
const unsigned int kZoomActionTag = 0xc0c05002;
const int kNormalTag = 0x1;
const int kSelectedTag = 0x2;
const int kDisableTag = 0x3;
// Stands for no sub-item chosen yet. As it differs from 0, the first setSelectedIndex(0) gets past
// the test for an unchanged index.
const unsigned int kNoSelection = 0xffffffffu;

// The process-wide defaults of font items.
unsigned int _globalFontSize = kCCItemSize;
std::string _globalFontName = "Marker Felt";
bool _globalFontNameRelease = false;

}  // namespace

// CCMenuItem

CCMenuItem::CCMenuItem()
    : m_bSelected(false)
    , m_bEnabled(false)
    , m_pListener(nullptr)
    , m_pfnSelector(nullptr)
    , m_nScriptTapHandler(0)
{
}

CCMenuItem::~CCMenuItem()
{
    unregisterScriptTapHandler();
}

CCMenuItem* CCMenuItem::create()
{
    return CCMenuItem::create(nullptr, nullptr);
}

CCMenuItem* CCMenuItem::create(CCObject* rec, SEL_MenuHandler selector)
{
    return createChecked<CCMenuItem>([&](CCMenuItem* pRet) { return pRet->initWithTarget(rec, selector); });
}

bool CCMenuItem::initWithTarget(CCObject* rec, SEL_MenuHandler selector)
{
    setAnchorPoint(CCPointMake(0.5f, 0.5f));
    // Stored as a plain pointer and not retained, so the listener has to outlive the item or be
    // cleared through setTarget.
    m_pListener = rec;
    m_pfnSelector = selector;
    // An item is enabled by its initialisation and not by its constructor; until then activate
    // does nothing.
    m_bEnabled = true;
    m_bSelected = false;
    return true;
}

void CCMenuItem::selected()
{
    m_bSelected = true;
}

void CCMenuItem::unselected()
{
    m_bSelected = false;
}

void CCMenuItem::registerScriptTapHandler(int nHandler)
{
    // An item has one script handler at most, so the earlier one is handed back before the new one
    // is stored.
    unregisterScriptTapHandler();
    m_nScriptTapHandler = nHandler;
}

void CCMenuItem::unregisterScriptTapHandler()
{
    if (m_nScriptTapHandler) {
        if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->removeScriptHandler(m_nScriptTapHandler);
        }
        // Zero stands for no handler. It is set even without an engine, so that a second call,
        // such as the destructor's, does nothing.
        m_nScriptTapHandler = 0;
    }
}

void CCMenuItem::activate()
{
    if (!m_bEnabled) return;
    // The native handler first, then the script's.
    if (m_pListener && m_pfnSelector) (m_pListener->*m_pfnSelector)(this);
    // Zero means that the item is not bound to a script language, so the engine is not asked.
    if (m_eScriptType != 0) {
        if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->executeMenuItemEvent(this);
        }
    }
}

void CCMenuItem::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
}

bool CCMenuItem::isEnabled()
{
    return m_bEnabled;
}

bool CCMenuItem::isSelected()
{
    return m_bSelected;
}

// The box in the parent's space, before scale and rotation. An item of 100 by 40 at (0, 0) with
// its anchor in the middle has its origin at (-50, -20).
CCRect CCMenuItem::rect()
{
    return CCRectMake(m_obPosition.x - m_obContentSize.width * m_obAnchorPoint.x,
                      m_obPosition.y - m_obContentSize.height * m_obAnchorPoint.y, m_obContentSize.width,
                      m_obContentSize.height);
}

void CCMenuItem::setTarget(CCObject* rec, SEL_MenuHandler selector)
{
    m_pListener = rec;
    m_pfnSelector = selector;
}

// CCMenuItemLabel

CCMenuItemLabel::CCMenuItemLabel()
    : m_tDisabledColor(ccc3(0, 0, 0))
    , m_pLabel(nullptr)
    , m_tColorBackup(ccWHITE)
    , m_fOriginalScale(0.0f)
{
}

CCMenuItemLabel::~CCMenuItemLabel()
{
}

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label, CCObject* target, SEL_MenuHandler selector)
{
    return createChecked<CCMenuItemLabel>(
        [&](CCMenuItemLabel* pRet) { return pRet->initWithLabel(label, target, selector); });
}

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label)
{
    return create(label, nullptr, nullptr);
}

bool CCMenuItemLabel::initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector)
{
    CCMenuItem::initWithTarget(target, selector);
    m_fOriginalScale = 1.0f;
    m_tColorBackup = ccWHITE;
    setDisabledColor(ccc3(126, 126, 126));
    setLabel(label);
    // Passes a colour or opacity set on the item down to the label, which is its child.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemLabel::setLabel(CCNode* var)
{
    if (var == m_pLabel) {
        // Adding the label again would add a node that is already a child.
        if (var) refuseInput("CCMenuItemLabel: the label is already set");
        return;
    }
    // Tested before anything changes, so a refused label leaves the old one in place.
    if (var && var->ownParent()) {
        refuseInput("CCMenuItemLabel: the label is already a child of another node");
        return;
    }
    if (var) {
        addChild(var);
        // With the anchor at its lower left corner and the content size taken from it, a label
        // that is not moved covers the item's box exactly.
        var->setAnchorPoint(CCPointMake(0, 0));
        setContentSize(var->getContentSize());
    }
    // A null label comes straight here: the old one is removed and the content size stays as it
    // was.
    if (m_pLabel) removeChild(m_pLabel, true);
    m_pLabel = var;
}

void CCMenuItemLabel::setString(const char* label)
{
    // An item without a label gives null here too and is refused the same way.
    CCLabelProtocol* text = dynamic_cast<CCLabelProtocol*>(m_pLabel);
    if (!text) {
        refuseInput("CCMenuItemLabel: the label does not show text");
        return;
    }
    text->setString(label);
    // The new text may be wider or narrower, and the touch area has to follow it.
    setContentSize(m_pLabel->getContentSize());
}

void CCMenuItemLabel::activate()
{
    if (m_bEnabled) {
        // The end of a touch has just started the zoom back through unselected. It is cut short
        // and the resting scale set directly, so the handler finds the item at its proper size.
        // This stops any other action running on the item as well.
        stopAllActions();
        setScale(m_fOriginalScale);
        CCMenuItem::activate();
    }
}

void CCMenuItemLabel::selected()
{
    if (m_bEnabled) {
        CCMenuItem::selected();
        // The scale is read as the resting one only when no zoom is running, or repeated taps
        // would make the item grow. Resting at 1.0 it zooms to 1.2; selected again at 1.1 on the
        // way back it still aims for 1.2 and not for 1.32.
        CCAction* action = getActionByTag(kZoomActionTag);
        if (action) {
            // Selected again while zooming back: keep the resting scale.
            stopAction(action);
        } else {
            m_fOriginalScale = getScale();
        }
        CCAction* zoomAction = CCScaleTo::create(0.1f, m_fOriginalScale * 1.2f);
        zoomAction->setTag(kZoomActionTag);
        runAction(zoomAction);
    }
}

void CCMenuItemLabel::unselected()
{
    if (m_bEnabled) {
        CCMenuItem::unselected();
        // Only the zoom is stopped, not other actions. The new one starts from whatever scale has
        // been reached and carries the same tag, by which selected recognises it.
        stopActionByTag(kZoomActionTag);
        CCAction* zoomAction = CCScaleTo::create(0.1f, m_fOriginalScale);
        zoomAction->setTag(kZoomActionTag);
        runAction(zoomAction);
    }
}

void CCMenuItemLabel::setEnabled(bool enabled)
{
    // Colours change only when the state does. Disabling twice would otherwise store the disabled
    // colour as the one to restore.
    if (m_bEnabled != enabled) {
        CCRGBAProtocol* colour = dynamic_cast<CCRGBAProtocol*>(m_pLabel);
        if (!colour) {
            if (m_pLabel) refuseInput("CCMenuItemLabel: the label has no colour to grey");
        } else if (!enabled) {
            m_tColorBackup = colour->getColor();
            colour->setColor(m_tDisabledColor);
        } else {
            colour->setColor(m_tColorBackup);
        }
    }
    // Outside the test on the label, so an item without a label is switched as well.
    CCMenuItem::setEnabled(enabled);
}

// CCMenuItemAtlasFont

CCMenuItemAtlasFont* CCMenuItemAtlasFont::create(const char* value, const char* charMapFile, int itemWidth,
                                                 int itemHeight, char startCharMap)
{
    return CCMenuItemAtlasFont::create(value, charMapFile, itemWidth, itemHeight, startCharMap, nullptr, nullptr);
}

CCMenuItemAtlasFont* CCMenuItemAtlasFont::create(const char* value, const char* charMapFile, int itemWidth,
                                                 int itemHeight, char startCharMap, CCObject* target,
                                                 SEL_MenuHandler selector)
{
    return createChecked<CCMenuItemAtlasFont>([&](CCMenuItemAtlasFont* pRet) {
        return pRet->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
    });
}

bool CCMenuItemAtlasFont::initWithString(const char* value, const char* charMapFile, int itemWidth,
                                         int itemHeight, char startCharMap, CCObject* target,
                                         SEL_MenuHandler selector)
{
    if (!value || !*value) {
        refuseInput("value length must be greater than 0");
        return false;
    }
    CCLabelAtlas* label = new CCLabelAtlas();
    // Where char is signed, a start character above 127 arrives negative; the cast turns -128 back
    // into 128.
    label->initWithString(value, charMapFile, itemWidth, itemHeight, static_cast<unsigned char>(startCharMap));
    // Gives up the reference held since new, but only later, by which time the item has added the
    // label as its child and holds it.
    label->autorelease();
    return initWithLabel(label, target, selector);
}

// CCMenuItemFont

void CCMenuItemFont::setFontSize(unsigned int s)
{
    // Reaches only items initialised from now on, since each keeps its own copy of the size.
    _globalFontSize = s;
}

unsigned int CCMenuItemFont::fontSize()
{
    return _globalFontSize;
}

void CCMenuItemFont::setFontName(const char* name)
{
    if (_globalFontNameRelease) _globalFontName.clear();
    // A std::string must not be built from a null pointer, so null is stored as an empty name.
    _globalFontName = name ? name : "";
    _globalFontNameRelease = true;
}

const char* CCMenuItemFont::fontName()
{
    // Points into the shared string, so the result must not be kept across a call of setFontName.
    return _globalFontName.c_str();
}

CCMenuItemFont* CCMenuItemFont::create(const char* value, CCObject* target, SEL_MenuHandler selector)
{
    return createChecked<CCMenuItemFont>(
        [&](CCMenuItemFont* pRet) { return pRet->initWithString(value, target, selector); });
}

CCMenuItemFont* CCMenuItemFont::create(const char* value)
{
    return create(value, nullptr, nullptr);
}

bool CCMenuItemFont::initWithString(const char* value, CCObject* target, SEL_MenuHandler selector)
{
    if (!value || !*value) {
        refuseInput("Value length must be greater than 0");
        return false;
    }
    // Copied so that recreateLabel can rebuild the label with this item's own font after the
    // defaults have changed.
    m_strFontName = _globalFontName;
    m_uFontSize = _globalFontSize;
    CCLabelTTF* label = CCLabelTTF::create(value, m_strFontName.c_str(), static_cast<float>(m_uFontSize));
    if (!label) return false;
    return initWithLabel(label, target, selector);
}

// A change of font builds a new label with the current text and swaps it in through setLabel,
// which also takes over the new size. The old label, which owns the text being copied, is removed
// only after the new one exists.
void CCMenuItemFont::recreateLabel()
{
    CCLabelProtocol* text = dynamic_cast<CCLabelProtocol*>(m_pLabel);
    const char* current = text ? text->getString() : "";
    CCLabelTTF* label = CCLabelTTF::create(current, m_strFontName.c_str(), static_cast<float>(m_uFontSize));
    // If no label could be made the old one stays on show, although the font fields already hold
    // the new values.
    if (label) setLabel(label);
}

void CCMenuItemFont::setFontSizeObj(unsigned int s)
{
    m_uFontSize = s;
    recreateLabel();
}

unsigned int CCMenuItemFont::fontSizeObj()
{
    return m_uFontSize;
}

void CCMenuItemFont::setFontNameObj(const char* name)
{
    m_strFontName = name ? name : "";
    recreateLabel();
}

const char* CCMenuItemFont::fontNameObj()
{
    return m_strFontName.c_str();
}

// CCMenuItemSprite

void CCMenuItemSprite::replaceImage(CCNode** slot, CCNode* image, int tag)
{
    // The three image setters share this method, with slot pointing at the member to replace.
    // Testing for a parent first means that a refused image leaves the slot untouched.
    if (image && image->ownParent()) {
        refuseInput("CCMenuItemSprite: the image is already a child of a node");
        return;
    }
    if (image) {
        addChild(image, 0, tag);
        image->setAnchorPoint(CCPointMake(0, 0));
    }
    // The old image goes once the new one is in. A null image just empties the slot.
    if (*slot) removeChild(*slot, true);
    *slot = image;
}

void CCMenuItemSprite::setNormalImage(CCNode* pImage)
{
    if (pImage == m_pNormalImage) {
        if (pImage) refuseInput("CCMenuItemSprite: the normal image is already set");
        return;
    }
    // Without a normal image the item would take the size of nothing.
    if (!pImage) {
        refuseInput("CCMenuItemSprite: the normal image must not be null");
        return;
    }
    replaceImage(&m_pNormalImage, pImage, kNormalTag);
    // The normal image alone decides the item's size and so its touch area; the other two are laid
    // over it from the same corner, whatever their size.
    setContentSize(m_pNormalImage->getContentSize());
    updateImagesVisibility();
}

void CCMenuItemSprite::setSelectedImage(CCNode* pImage)
{
    // The normal image is already a child and cannot fill a second slot, so passing it changes
    // nothing. Null also ends here while there is no normal image, since both are null then.
    if (pImage == m_pNormalImage) return;
    // Null gets past this test, so it can be used to take the selected image away.
    if (pImage && pImage == m_pSelectedImage) {
        refuseInput("CCMenuItemSprite: the selected image is already set");
        return;
    }
    replaceImage(&m_pSelectedImage, pImage, kSelectedTag);
    updateImagesVisibility();
}

void CCMenuItemSprite::setDisabledImage(CCNode* pImage)
{
    if (pImage == m_pNormalImage) return;
    if (pImage && pImage == m_pDisabledImage) {
        refuseInput("CCMenuItemSprite: the disabled image is already set");
        return;
    }
    replaceImage(&m_pDisabledImage, pImage, kDisableTag);
    updateImagesVisibility();
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite)
{
    return CCMenuItemSprite::create(normalSprite, selectedSprite, disabledSprite, nullptr, nullptr);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite, CCObject* target,
                                           SEL_MenuHandler selector)
{
    return CCMenuItemSprite::create(normalSprite, selectedSprite, nullptr, target, selector);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                           CCObject* target, SEL_MenuHandler selector)
{
    return createChecked<CCMenuItemSprite>([&](CCMenuItemSprite* pRet) {
        return pRet->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
    });
}

bool CCMenuItemSprite::initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                            CCObject* target, SEL_MenuHandler selector)
{
    CCMenuItem::initWithTarget(target, selector);
    // setNormalImage does not take null as an image, while an item may well start without one, as
    // CCMenuItemImage::init shows. The other two images are optional in any case.
    if (normalSprite) setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    if (m_pNormalImage) setContentSize(m_pNormalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemSprite::selected()
{
    // The enabled flag is not tested here; CCMenu::itemForTouch already passes over disabled
    // items.
    CCMenuItem::selected();
    if (m_pNormalImage) {
        if (m_pDisabledImage) m_pDisabledImage->setVisible(false);
        // Without a selected image the normal one stays visible, so the item does not vanish under
        // the finger.
        if (m_pSelectedImage) {
            m_pNormalImage->setVisible(false);
            m_pSelectedImage->setVisible(true);
        } else {
            m_pNormalImage->setVisible(true);
        }
    }
}

void CCMenuItemSprite::unselected()
{
    CCMenuItem::unselected();
    if (m_pNormalImage) {
        m_pNormalImage->setVisible(true);
        if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
        if (m_pDisabledImage) m_pDisabledImage->setVisible(false);
    }
}

void CCMenuItemSprite::setEnabled(bool bEnabled)
{
    if (m_bEnabled != bEnabled) {
        // The flag has to change first, because updateImagesVisibility reads it to choose the
        // image.
        CCMenuItem::setEnabled(bEnabled);
        updateImagesVisibility();
    }
}

// Shows the normal image when the item is enabled, the disabled image when it is not, and the
// normal one again when there is no disabled image. The highlight plays no part, so replacing an
// image during a touch brings back the resting look.
void CCMenuItemSprite::updateImagesVisibility()
{
    if (m_bEnabled) {
        if (m_pNormalImage) m_pNormalImage->setVisible(true);
        if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
        if (m_pDisabledImage) m_pDisabledImage->setVisible(false);
    } else if (m_pDisabledImage) {
        if (m_pNormalImage) m_pNormalImage->setVisible(false);
        if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
        m_pDisabledImage->setVisible(true);
    } else {
        if (m_pNormalImage) m_pNormalImage->setVisible(true);
        if (m_pSelectedImage) m_pSelectedImage->setVisible(false);
    }
}

// CCMenuItemImage

CCMenuItemImage* CCMenuItemImage::create()
{
    return createChecked<CCMenuItemImage>([&](CCMenuItemImage* pRet) { return pRet->init(); });
}

bool CCMenuItemImage::init(void)
{
    // Starts without images; they can be supplied later, for example through the sprite frame
    // setters.
    return initWithNormalImage(nullptr, nullptr, nullptr, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage)
{
    return CCMenuItemImage::create(normalImage, selectedImage, nullptr, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage, CCObject* target,
                                         SEL_MenuHandler selector)
{
    return CCMenuItemImage::create(normalImage, selectedImage, nullptr, target, selector);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage, CCObject* target, SEL_MenuHandler selector)
{
    return createChecked<CCMenuItemImage>([&](CCMenuItemImage* pRet) {
        return pRet->initWithNormalImage(normalImage, selectedImage, disabledImage, target, selector);
    });
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage)
{
    return CCMenuItemImage::create(normalImage, selectedImage, disabledImage, nullptr, nullptr);
}

bool CCMenuItemImage::initWithNormalImage(const char* normalImage, const char* selectedImage,
                                          const char* disabledImage, CCObject* target, SEL_MenuHandler selector)
{
    // A null name means that the item has no such image, and CCSprite::create is not called for
    // it.
    CCNode* normalSprite = normalImage ? CCSprite::create(normalImage) : nullptr;
    CCNode* selectedSprite = selectedImage ? CCSprite::create(selectedImage) : nullptr;
    CCNode* disabledSprite = disabledImage ? CCSprite::create(disabledImage) : nullptr;
    return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
}

void CCMenuItemImage::setNormalSpriteFrame(CCSpriteFrame* frame)
{
    // Once a normal image is set, a null frame is refused here, whereas the selected and disabled
    // setters below take it as a request to remove their image.
    setNormalImage(frame ? CCSprite::createWithSpriteFrame(frame) : nullptr);
}

void CCMenuItemImage::setSelectedSpriteFrame(CCSpriteFrame* frame)
{
    setSelectedImage(frame ? CCSprite::createWithSpriteFrame(frame) : nullptr);
}

void CCMenuItemImage::setDisabledSpriteFrame(CCSpriteFrame* frame)
{
    setDisabledImage(frame ? CCSprite::createWithSpriteFrame(frame) : nullptr);
}

// CCMenuItemToggle

void CCMenuItemToggle::setSubItems(CCArray* var)
{
    // Retained before the old list is released: if both are the same list, releasing first could
    // free it.
    CC_SAFE_RETAIN(var);
    CC_SAFE_RELEASE(m_pSubItems);
    m_pSubItems = var;
}

CCMenuItemToggle* CCMenuItemToggle::createWithTarget(CCObject* target, SEL_MenuHandler selector, CCArray* menuItems)
{
    CCMenuItemToggle* pRet = new CCMenuItemToggle();
    pRet->CCMenuItem::initWithTarget(target, selector);
    // The entries go into a list of the toggle's own, so later changes to the caller's array do
    // not reach it.
    pRet->m_pSubItems = CCArray::create();
    pRet->m_pSubItems->retain();
    if (menuItems) {
        for (unsigned int z = 0; z < menuItems->count(); z++) {
            CCMenuItem* menuItem = dynamic_cast<CCMenuItem*>(menuItems->objectAtIndex(z));
            if (!menuItem) {
                refuseInput("CCMenuItemToggle: a sub-item is not a menu item");
                continue;
            }
            pRet->m_pSubItems->addObject(menuItem);
        }
    }
    pRet->m_uSelectedIndex = kNoSelection;
    pRet->setSelectedIndex(0);
    pRet->autorelease();
    return pRet;
}

CCMenuItemToggle* CCMenuItemToggle::createWithTarget(CCObject* target, SEL_MenuHandler selector, CCMenuItem* item,
                                                     ...)
{
    va_list args;
    va_start(args, item);
    CCMenuItemToggle* pRet = new CCMenuItemToggle();
    pRet->initWithTarget(target, selector, item, args);
    pRet->autorelease();
    va_end(args);
    return pRet;
}

bool CCMenuItemToggle::initWithTarget(CCObject* target, SEL_MenuHandler selector, CCMenuItem* item, va_list args)
{
    CCMenuItem::initWithTarget(target, selector);
    setSubItems(CCArray::create());
    // The list must end with a null pointer. A null first item leaves the toggle empty and the
    // list unread.
    for (CCMenuItem* i = item; i; i = va_arg(args, CCMenuItem*)) m_pSubItems->addObject(i);
    // With the marker in place the next call shows the first sub-item. For an empty list that call
    // returns early and the marker stays.
    m_uSelectedIndex = kNoSelection;
    setSelectedIndex(0);
    return true;
}

CCMenuItemToggle* CCMenuItemToggle::create()
{
    CCMenuItemToggle* pRet = new CCMenuItemToggle();
    pRet->initWithItem(nullptr);
    pRet->autorelease();
    return pRet;
}

CCMenuItemToggle* CCMenuItemToggle::create(CCMenuItem* item)
{
    CCMenuItemToggle* pRet = new CCMenuItemToggle();
    pRet->initWithItem(item);
    pRet->autorelease();
    return pRet;
}

bool CCMenuItemToggle::initWithItem(CCMenuItem* item)
{
    CCMenuItem::initWithTarget(nullptr, nullptr);
    setSubItems(CCArray::create());
    if (item) m_pSubItems->addObject(item);
    m_uSelectedIndex = kNoSelection;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemToggle::addSubItem(CCMenuItem* item)
{
    if (!item) {
        refuseInput("CCMenuItemToggle: the sub-item is null");
        return;
    }
    if (!m_pSubItems) setSubItems(CCArray::create());
    // Adding does not change what is shown. A toggle created empty stays blank until
    // setSelectedIndex or activate picks a sub-item.
    m_pSubItems->addObject(item);
}

CCMenuItemToggle::~CCMenuItemToggle()
{
    CC_SAFE_RELEASE(m_pSubItems);
}

void CCMenuItemToggle::setSelectedIndex(unsigned int index)
{
    // An unchanged index and an empty list are ignored quietly; only an index past the end of a
    // filled list is refused.
    if (index == m_uSelectedIndex || !m_pSubItems || m_pSubItems->count() == 0) return;
    if (index >= m_pSubItems->count()) {
        refuseInputFormat("CCMenuItemToggle: no sub-item %u (%u sub-items)", index, m_pSubItems->count());
        return;
    }
    CCMenuItem* item = dynamic_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(index));
    if (!item) {
        // Scripts can hand in a list of anything.
        refuseInputFormat("CCMenuItemToggle: sub-item %u is not a menu item", index);
        return;
    }
    // Changed only after all the tests, so a refused index leaves the shown sub-item and the
    // stored index in step.
    m_uSelectedIndex = index;
    // m_pSubItems holds a reference to each sub-item, so taking the current one off the toggle
    // does not free it.
    CCNode* currentItem = getChildByTag(kCurrentItem);
    // Removed without cleanup: its actions survive for the next showing.
    if (currentItem) currentItem->removeFromParentAndCleanup(false);
    addChild(item, 0, kCurrentItem);
    CCSize s = item->getContentSize();
    // The toggle takes the size of what it shows, and the sub-item sits in its middle: one of 80
    // by 30 goes to (40, 15).
    setContentSize(s);
    item->setPosition(CCPointMake(s.width / 2, s.height / 2));
}

CCMenuItem* CCMenuItemToggle::selectedItem()
{
    // kNoSelection lies beyond any real count, so this test also covers a toggle that shows
    // nothing yet.
    if (!m_pSubItems || m_uSelectedIndex >= m_pSubItems->count()) return nullptr;
    return dynamic_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(m_uSelectedIndex));
}

void CCMenuItemToggle::selected()
{
    CCMenuItem::selected();
    // The shown sub-item draws the highlight in its own way, such as a label's zoom or a sprite's
    // second image.
    if (CCMenuItem* item = selectedItem()) item->selected();
}

void CCMenuItemToggle::unselected()
{
    CCMenuItem::unselected();
    if (CCMenuItem* item = selectedItem()) item->unselected();
}

void CCMenuItemToggle::activate()
{
    // With no sub-items there is nothing to cycle or to show.
    if (!m_pSubItems || m_pSubItems->count() == 0) return;
    if (m_bEnabled) {
        // Steps on and wraps round: with three sub-items, index 2 leads to 0. From kNoSelection
        // the unsigned sum overflows to 0 and picks the first. With a single sub-item the index
        // stays the same and only the handler runs.
        unsigned int newIndex = (m_uSelectedIndex + 1) % m_pSubItems->count();
        setSelectedIndex(newIndex);
    }
    // Runs after the step, so the handler already sees the new index. Only the toggle's own
    // handler is called, not that of the sub-item.
    CCMenuItem::activate();
}

void CCMenuItemToggle::setEnabled(bool enabled)
{
    if (m_bEnabled != enabled) {
        CCMenuItem::setEnabled(enabled);
        if (m_pSubItems) {
            // Hidden sub-items are switched too, so that one shown later already matches the
            // toggle.
            for (unsigned int i = 0; i < m_pSubItems->count(); ++i) {
                if (CCMenuItem* item = dynamic_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(i))) {
                    item->setEnabled(enabled);
                }
            }
        }
    }
}

// Adds the sub-item list to what the base class names. Sub-items that are not on show are not
// children, so this list is the toggle's link to them.
void CCMenuItemToggle::heldObjects(CCHeldObjects& held)
{
    CCMenuItem::heldObjects(held);
    held.member(m_pSubItems);
}

NS_CC_END
