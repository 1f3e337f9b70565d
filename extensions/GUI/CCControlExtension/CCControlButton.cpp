/*
 * Implements a push button whose title, title colour, label node and background sprite are looked
 * up by control state. Four dictionaries hold the entries, with the normal state as fallback;
 * needsLayout takes those for m_eState, sizes the background and the button, and shows that one
 * label and sprite. Touches run from began through moved to ended or cancelled, changing the
 * pushed and highlighted flags, which drive the state, the zoom and the events sent. Setup must
 * pass through initWithLabelAndBackgroundSprite, which creates the dictionaries; until it sets
 * m_bParentInited, layout requests do nothing.
 */
#include "GUI/CCControlExtension/CCControlButton.h"

#include "GUI/CCControlExtension/CCControlUtils.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCRGBAProtocol.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "label_nodes/CCLabelBMFont.h"
#include "label_nodes/CCLabelProtocol.h"
#include "label_nodes/CCLabelTTF.h"
#include "support/CCPointExtension.h"
#include "support/InputCheck.h"

#include <memory>

namespace talvo2d {
namespace extension {

namespace {

const int kZoomTag = static_cast<int>(kZoomActionTag);

template <class Init>
CCControlButton* madeButton(Init init)
{
    // The unique_ptr deletes the button if init fails. On success autorelease takes charge of the
    // first reference, and release() then gives up the pointer without deleting the object.
    std::unique_ptr<CCControlButton> p(new CCControlButton());
    if (!init(p.get())) return nullptr;
    p->autorelease();
    return p.release();
}

}  // namespace

CCControlButton::CCControlButton()
    : m_currentTitle(nullptr)
    , m_currentTitleColor(ccWHITE)
    , m_doesAdjustBackgroundImage(false)
    , m_titleLabel(nullptr)
    , m_backgroundSprite(nullptr)
    , m_zoomOnTouchDown(false)
    , m_isPushed(false)
    , m_bParentInited(false)
    , m_titleDispatchTable(nullptr)
    , m_titleColorDispatchTable(nullptr)
    , m_titleLabelDispatchTable(nullptr)
    , m_backgroundSpriteDispatchTable(nullptr)
    , m_marginV(2)
    , m_marginH(8)
{
}

CCControlButton::~CCControlButton()
{
    CC_SAFE_RELEASE(m_currentTitle);
    CC_SAFE_RELEASE(m_titleLabel);
    CC_SAFE_RELEASE(m_backgroundSpriteDispatchTable);
    CC_SAFE_RELEASE(m_titleLabelDispatchTable);
    CC_SAFE_RELEASE(m_titleDispatchTable);
    CC_SAFE_RELEASE(m_titleColorDispatchTable);
    CC_SAFE_RELEASE(m_backgroundSprite);
}

// ------------------------------------------------------------- creation

bool CCControlButton::init()
{
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create("", "Helvetica", 12), CCScale9Sprite::create());
}

bool CCControlButton::initWithLabelAndBackgroundSprite(CCNode* node, CCScale9Sprite* backgroundSprite)
{
    // The base init calls virtual setters that end in this class's needsLayout; m_bParentInited is
    // still false on a new button, so they return before touching the empty tables.
    if (!CCControl::init()) return false;
    if (!node) {
        refuseInput("Label must not be nil.");
        return false;
    }
    if (!backgroundSprite) {
        refuseInput("Background sprite must not be nil.");
        return false;
    }
    // The node needs both interfaces, one for its text and one for its colour, and a cast to
    // either gives null if it is missing. This is settled before the tables are created.
    CCLabelProtocol* label = dynamic_cast<CCLabelProtocol*>(node);
    CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(node);
    if (!label || !rgba) {
        refuseInput("The label must be a label node with a colour");
        return false;
    }
    // From here on the setters below really lay the button out, several times and with the tables
    // only partly filled, which is why needsLayout tests the label and sprite for null.
    m_bParentInited = true;

    setTitleDispatchTable(CCDictionary::create());
    setTitleColorDispatchTable(CCDictionary::create());
    setTitleLabelDispatchTable(CCDictionary::create());
    setBackgroundSpriteDispatchTable(CCDictionary::create());

    setTouchEnabled(true);
    m_isPushed = false;
    m_zoomOnTouchDown = true;
    // A title left from an earlier init is dropped and the pointer nulled, so that the next layout
    // does not release it twice.
    CC_SAFE_RELEASE_NULL(m_currentTitle);

    setAdjustBackgroundImage(true);
    // A size of 0 by 0 means that the background follows the title.
    setPreferredSize(CCSizeMake(0, 0));
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(ccp(0.5f, 0.5f));

    setTitleLabel(node);
    setBackgroundSprite(backgroundSprite);

    setColor(ccWHITE);
    setOpacity(255);
    setOpacityModifyRGB(true);

    // The label's current text and colour become the normal entries, and so the fallback for
    // states that get none of their own. A null text is stored as an empty string.
    setTitleForState(CCString::create(label->getString() ? label->getString() : ""), CCControlStateNormal);
    setTitleColorForState(rgba->getColor(), CCControlStateNormal);
    setTitleLabelForState(node, CCControlStateNormal);
    setBackgroundSpriteForState(backgroundSprite, CCControlStateNormal);

    setLabelAnchorPoint(ccp(0.5f, 0.5f));
    needsLayout();
    return true;
}

bool CCControlButton::initWithTitleAndFontNameAndFontSize(std::string title, const char* fontName, float fontSize)
{
    CCLabelTTF* label = CCLabelTTF::create(title.c_str(), fontName, fontSize);
    return initWithLabelAndBackgroundSprite(label, CCScale9Sprite::create());
}

bool CCControlButton::initWithBackgroundSprite(CCScale9Sprite* sprite)
{
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create("", "Arial", 30), sprite);
}

CCControlButton* CCControlButton::create()
{
    return madeButton([](CCControlButton* b) { return b->init(); });
}

CCControlButton* CCControlButton::create(CCNode* label, CCScale9Sprite* backgroundSprite)
{
    return madeButton([=](CCControlButton* b) { return b->initWithLabelAndBackgroundSprite(label, backgroundSprite); });
}

CCControlButton* CCControlButton::create(std::string title, const char* fontName, float fontSize)
{
    // Capturing by reference is enough, because madeButton runs the lambda before this function
    // returns.
    return madeButton(
        [&](CCControlButton* b) { return b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize); });
}

CCControlButton* CCControlButton::create(CCScale9Sprite* sprite)
{
    return madeButton([=](CCControlButton* b) { return b->initWithBackgroundSprite(sprite); });
}

// ------------------------------------------------------ plain setters

namespace {

template <class T>
void keep(T*& field, T* value)
{
    // Setting the same object again changes nothing. Otherwise the new value is retained before
    // the old one is released, since the old one may hold the last other reference to it.
    if (field == value) return;
    CC_SAFE_RETAIN(value);
    CC_SAFE_RELEASE(field);
    field = value;
}

}  // namespace

// This reference is separate from the child list and the tables: a label taken out of both stays
// valid until the next layout replaces it here.
void CCControlButton::setTitleLabel(CCNode* label) { keep(m_titleLabel, label); }
void CCControlButton::setBackgroundSprite(CCScale9Sprite* sprite) { keep(m_backgroundSprite, sprite); }
void CCControlButton::setTitleDispatchTable(CCDictionary* table) { keep(m_titleDispatchTable, table); }
void CCControlButton::setTitleColorDispatchTable(CCDictionary* table) { keep(m_titleColorDispatchTable, table); }
void CCControlButton::setTitleLabelDispatchTable(CCDictionary* table) { keep(m_titleLabelDispatchTable, table); }
void CCControlButton::setBackgroundSpriteDispatchTable(CCDictionary* table)
{
    keep(m_backgroundSpriteDispatchTable, table);
}

void CCControlButton::setMargins(int marginH, int marginV)
{
    // The margins count once for each side, and only while the background adjusts to the title.
    m_marginV = marginV;
    m_marginH = marginH;
    needsLayout();
}

void CCControlButton::setAdjustBackgroundImage(bool adjustBackgroundImage)
{
    m_doesAdjustBackgroundImage = adjustBackgroundImage;
    needsLayout();
}

void CCControlButton::setPreferredSize(CCSize size)
{
    // Only zero in both directions turns automatic sizing on. With 100 by 0 the size counts as
    // fixed, and needsLayout fills a height the sprite reports as zero from the title.
    if (size.width == 0 && size.height == 0) {
        m_doesAdjustBackgroundImage = true;
    } else {
        m_doesAdjustBackgroundImage = false;
        CCDictElement* item = nullptr;
        // This reaches the sprites of every state, also hidden ones; a sprite added later gets the
        // size in setBackgroundSpriteForState.
        CCDICT_FOREACH(m_backgroundSpriteDispatchTable, item) {
            static_cast<CCScale9Sprite*>(item->getObject())->setPreferredSize(size);
        }
    }
    m_preferredSize = size;
    needsLayout();
}

void CCControlButton::setLabelAnchorPoint(CCPoint labelAnchorPoint)
{
    m_labelAnchorPoint = labelAnchorPoint;
    if (m_titleLabel) m_titleLabel->setAnchorPoint(labelAnchorPoint);
}

// ------------------------------------------------------ per-state tables

CCObject* CCControlButton::entryForState(CCDictionary* table, CCControlState state)
{
    if (!table) return nullptr;
    // A state without an entry borrows the normal one: with nothing under highlighted (2), the
    // lookup is repeated under normal (1). The result is null if that is missing too, so callers
    // must check.
    CCObject* entry = table->objectForKey(static_cast<intptr_t>(state));
    return entry ? entry : table->objectForKey(static_cast<intptr_t>(CCControlStateNormal));
}

CCString* CCControlButton::getTitleForState(CCControlState state)
{
    if (!m_titleDispatchTable) return CCString::create("");
    return static_cast<CCString*>(entryForState(m_titleDispatchTable, state));
}

void CCControlButton::setTitleForState(CCString* title, CCControlState state)
{
    if (!m_titleDispatchTable) return;
    // The old entry goes first, so a null title clears the state, which then falls back to the
    // normal title.
    m_titleDispatchTable->removeObjectForKey(static_cast<intptr_t>(state));
    if (title) m_titleDispatchTable->setObject(title, static_cast<intptr_t>(state));
    // Only a change to the state now showing needs a layout; other states are read when the button
    // switches to them.
    if (getState() == state) needsLayout();
}

const ccColor3B CCControlButton::getTitleColorForState(CCControlState state)
{
    CCColor3bObject* colour = static_cast<CCColor3bObject*>(entryForState(m_titleColorDispatchTable, state));
    // White stands in when neither the state nor the normal one has a colour, or when there is no
    // table.
    return colour ? colour->value : ccWHITE;
}

void CCControlButton::setTitleColorForState(ccColor3B color, CCControlState state)
{
    if (!m_titleColorDispatchTable) return;
    m_titleColorDispatchTable->removeObjectForKey(static_cast<intptr_t>(state));
    // The dictionary stores objects, so the colour is boxed; autorelease gives back the reference
    // from new and the table keeps its own.
    CCColor3bObject* colour = new CCColor3bObject(color);
    colour->autorelease();
    m_titleColorDispatchTable->setObject(colour, static_cast<intptr_t>(state));
    if (getState() == state) needsLayout();
}

CCNode* CCControlButton::getTitleLabelForState(CCControlState state)
{
    return static_cast<CCNode*>(entryForState(m_titleLabelDispatchTable, state));
}

void CCControlButton::setTitleLabelForState(CCNode* titleLabel, CCControlState state)
{
    // A null label is ignored, so this call can replace a state's label but not clear it.
    if (!m_titleLabelDispatchTable || !titleLabel) return;
    // Held across the swap: the node may be the one the state holds now.
    titleLabel->retain();
    CCNode* previous = static_cast<CCNode*>(m_titleLabelDispatchTable->objectForKey(static_cast<intptr_t>(state)));
    if (previous) {
        removeChild(previous, true);
        m_titleLabelDispatchTable->removeObjectForKey(static_cast<intptr_t>(state));
    }
    m_titleLabelDispatchTable->setObject(titleLabel, static_cast<intptr_t>(state));
    // The label stays hidden until needsLayout picks it, and its z-order of 1 puts it above the
    // backgrounds, which are added at the default order.
    titleLabel->setVisible(false);
    titleLabel->setAnchorPoint(ccp(0.5f, 0.5f));
    addChild(titleLabel, 1);
    titleLabel->release();
    if (getState() == state) needsLayout();
}

void CCControlButton::setTitleTTFForState(const char* fntFile, CCControlState state)
{
    CCString* title = getTitleForState(state);
    // The new label always starts at size 12, so setTitleTTFSizeForState has to be called after
    // this, not before.
    setTitleLabelForState(CCLabelTTF::create(title ? title->getCString() : "", fntFile, 12), state);
}

const char* CCControlButton::getTitleTTFForState(CCControlState state)
{
    CCLabelTTF* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state));
    return label ? label->getFontName() : "";
}

void CCControlButton::setTitleTTFSizeForState(float size, CCControlState state)
{
    // The lookup falls back to the normal state, so for a state without its own label this resizes
    // the normal one. A label of another kind is left alone.
    CCLabelTTF* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state));
    if (label) label->setFontSize(size);
}

float CCControlButton::getTitleTTFSizeForState(CCControlState state)
{
    CCLabelTTF* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state));
    return label ? label->getFontSize() : 0;
}

void CCControlButton::setTitleBMFontForState(const char* fntFile, CCControlState state)
{
    CCString* title = getTitleForState(state);
    CCLabelBMFont* label = CCLabelBMFont::create(title ? title->getCString() : "", fntFile);
    // If no label could be made from the font file, the state keeps the one it has.
    if (label) setTitleLabelForState(label, state);
}

const char* CCControlButton::getTitleBMFontForState(CCControlState state)
{
    CCLabelBMFont* label = dynamic_cast<CCLabelBMFont*>(getTitleLabelForState(state));
    return label ? label->getFntFile() : "";
}

CCScale9Sprite* CCControlButton::getBackgroundSpriteForState(CCControlState state)
{
    return static_cast<CCScale9Sprite*>(entryForState(m_backgroundSpriteDispatchTable, state));
}

void CCControlButton::setBackgroundSpriteForState(CCScale9Sprite* sprite, CCControlState state)
{
    if (!m_backgroundSpriteDispatchTable || !sprite) return;
    // As with labels, the sprite may be the one already stored for this state, and removing that
    // could drop its last reference.
    sprite->retain();
    CCNode* previous =
        static_cast<CCNode*>(m_backgroundSpriteDispatchTable->objectForKey(static_cast<intptr_t>(state)));
    if (previous) {
        removeChild(previous, true);
        m_backgroundSpriteDispatchTable->removeObjectForKey(static_cast<intptr_t>(state));
    }
    m_backgroundSpriteDispatchTable->setObject(sprite, static_cast<intptr_t>(state));
    sprite->setVisible(false);
    sprite->setAnchorPoint(ccp(0.5f, 0.5f));
    addChild(sprite);
    sprite->release();
    if (m_preferredSize.width != 0 || m_preferredSize.height != 0) {
        // Set off by one first, so that the sprite lays itself out afresh.
        sprite->setPreferredSize(CCSizeMake(m_preferredSize.width + 1, m_preferredSize.height + 1));
        sprite->setPreferredSize(m_preferredSize);
    }
    if (getState() == state) needsLayout();
}

void CCControlButton::setBackgroundSpriteFrameForState(CCSpriteFrame* spriteFrame, CCControlState state)
{
    CCScale9Sprite* sprite = CCScale9Sprite::createWithSpriteFrame(spriteFrame);
    if (sprite) setBackgroundSpriteForState(sprite, state);
}

// -------------------------------------------------------------- layout

void CCControlButton::needsLayout()
{
    if (!m_bParentInited) return;
    // The label and sprite of the last layout are hidden before new ones are chosen; otherwise a
    // change of state would leave both sets on screen.
    if (m_titleLabel) m_titleLabel->setVisible(false);
    if (m_backgroundSprite) m_backgroundSprite->setVisible(false);
    setLabelAnchorPoint(m_labelAnchorPoint);

    CC_SAFE_RELEASE(m_currentTitle);
    m_currentTitle = getTitleForState(m_eState);
    CC_SAFE_RETAIN(m_currentTitle);
    m_currentTitleColor = getTitleColorForState(m_eState);

    setTitleLabel(getTitleLabelForState(m_eState));
    CCLabelProtocol* label = dynamic_cast<CCLabelProtocol*>(m_titleLabel);
    // Text and colour are written on every layout because states can share a label through the
    // fallback. If only the title differs when highlighted, the normal label shows that text and
    // gets its own back afterwards.
    if (label && m_currentTitle) label->setString(m_currentTitle->getCString());
    CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(m_titleLabel);
    if (rgba) rgba->setColor(m_currentTitleColor);
    const CCPoint centre = ccp(getContentSize().width / 2, getContentSize().height / 2);
    if (m_titleLabel) m_titleLabel->setPosition(centre);

    setBackgroundSprite(getBackgroundSpriteForState(m_eState));
    if (m_backgroundSprite) m_backgroundSprite->setPosition(centre);

    const CCSize titleSize = m_titleLabel ? m_titleLabel->boundingBox().size : CCSizeMake(0, 0);
    if (m_backgroundSprite) {
        if (m_doesAdjustBackgroundImage) {
            // With a title of 40 by 14 and the default margins of 8 and 2, the background becomes
            // 40 + 16 = 56 wide and 14 + 4 = 18 high.
            m_backgroundSprite->setContentSize(
                CCSizeMake(titleSize.width + m_marginH * 2, titleSize.height + m_marginV * 2));
        } else {
            CCSize preferred = m_backgroundSprite->getPreferredSize();
            // A side without a usable preferred length takes the title's length, here without
            // margins.
            if (preferred.width <= 0) preferred.width = titleSize.width;
            if (preferred.height <= 0) preferred.height = titleSize.height;
            m_backgroundSprite->setContentSize(preferred);
        }
    }

    const CCRect titleBox = m_titleLabel ? m_titleLabel->boundingBox() : CCRectZero;
    const CCRect backgroundBox = m_backgroundSprite ? m_backgroundSprite->boundingBox() : CCRectZero;
    // The button takes the size that covers both boxes, so a title larger than a fixed background
    // still lies within the touch area.
    const CCRect box = CCControlUtils::CCRectUnion(titleBox, backgroundBox);
    setContentSize(box.size);

    // The centre is worked out again, as the content size has just changed. For a new size of 56
    // by 18 both nodes move to (28, 9).
    const CCPoint middle = ccp(getContentSize().width / 2, getContentSize().height / 2);
    if (m_titleLabel) {
        m_titleLabel->setPosition(middle);
        m_titleLabel->setVisible(true);
    }
    if (m_backgroundSprite) {
        m_backgroundSprite->setPosition(middle);
        m_backgroundSprite->setVisible(true);
    }
}

// ----------------------------------------------------- flags and zoom

void CCControlButton::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    needsLayout();
}

void CCControlButton::setSelected(bool enabled)
{
    CCControl::setSelected(enabled);
    needsLayout();
}

void CCControlButton::setHighlighted(bool enabled)
{
    // The state is set before the base call, because that call already lays the button out from
    // m_eState.
    m_eState = enabled ? CCControlStateHighlighted : CCControlStateNormal;
    CCControl::setHighlighted(enabled);
    // A zoom still running is stopped first, or two actions would pull the scale towards different
    // targets.
    CCAction* action = getActionByTag(kZoomTag);
    if (action) stopAction(action);
    needsLayout();
    if (m_zoomOnTouchDown) {
        // The scale is absolute, not relative to what the button had: it goes to 1.1 while pressed
        // and returns to 1.0, so a scale set from outside is replaced.
        const float scale = (isHighlighted() && isEnabled() && !isSelected()) ? 1.1f : 1.0f;
        CCAction* zoom = CCScaleTo::create(0.05f, scale);
        zoom->setTag(kZoomTag);
        runAction(zoom);
    }
}

// -------------------------------------------------------------- touches

bool CCControlButton::ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pEvent;
    // Returning false leaves the touch to other delegates. The button's own visibility is tested
    // as well, since hasVisibleParents looks only at the ancestors.
    if (!isTouchInside(pTouch) || !isEnabled() || !isVisible() || !hasVisibleParents()) return false;
    // The flags change before the event is sent, so an action that queries the button sees it
    // pressed.
    m_isPushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(CCControlEventTouchDown);
    return true;
}

void CCControlButton::ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pEvent;
    // The button may be disabled or selected while the finger is down; the highlight is then
    // removed and no drag events are sent.
    if (!isEnabled() || !isPushed() || isSelected()) {
        if (isHighlighted()) setHighlighted(false);
        return;
    }
    const bool isTouchMoveInside = isTouchInside(pTouch);
    // The highlight remembers whether the last position was inside. After a press, moves that land
    // inside, outside, outside and inside send drag inside, drag exit, drag outside and drag
    // enter.
    if (isTouchMoveInside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(CCControlEventTouchDragEnter);
    } else if (isTouchMoveInside && isHighlighted()) {
        sendActionsForControlEvents(CCControlEventTouchDragInside);
    } else if (!isTouchMoveInside && isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(CCControlEventTouchDragExit);
    } else {
        sendActionsForControlEvents(CCControlEventTouchDragOutside);
    }
}

void CCControlButton::ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pEvent;
    m_isPushed = false;
    setHighlighted(false);
    // The last touch position alone decides between the two events, whatever drag events came
    // before.
    sendActionsForControlEvents(isTouchInside(pTouch) ? CCControlEventTouchUpInside : CCControlEventTouchUpOutside);
}

void CCControlButton::ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pTouch;
    (void)pEvent;
    // A cancelled touch resets the button like a lifted one but sends neither touch-up event, so
    // actions bound to those do not run.
    m_isPushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(CCControlEventTouchCancel);
}

// ---------------------------------------------------- colour, opacity

void CCControlButton::setOpacity(GLubyte opacity)
{
    CCLayerRGBA::setOpacity(opacity);
    CCDictElement* item = nullptr;
    // Backgrounds of all states are updated, hidden ones included, so that the opacity does not
    // jump when the state changes.
    CCDICT_FOREACH(m_backgroundSpriteDispatchTable, item) {
        static_cast<CCScale9Sprite*>(item->getObject())->setOpacity(opacity);
    }
}

GLubyte CCControlButton::getOpacity()
{
    return CCLayerRGBA::getOpacity();
}

void CCControlButton::setColor(const ccColor3B& color)
{
    CCLayerRGBA::setColor(color);
    CCDictElement* item = nullptr;
    // The loop covers only the backgrounds; the title's colour is kept per state and applied in
    // needsLayout.
    CCDICT_FOREACH(m_backgroundSpriteDispatchTable, item) {
        static_cast<CCScale9Sprite*>(item->getObject())->setColor(color);
    }
}

const ccColor3B& CCControlButton::getColor()
{
    return CCLayerRGBA::getColor();
}

void CCControlButton::heldObjects(CCHeldObjects& held)
{
    // The base class adds its dispatch table; the seven members after it are the same ones the
    // destructor releases.
    CCControl::heldObjects(held);
    held.member(m_currentTitle);
    held.member(m_titleLabel);
    held.member(m_backgroundSprite);
    held.member(m_titleDispatchTable);
    held.member(m_titleColorDispatchTable);
    held.member(m_titleLabelDispatchTable);
    held.member(m_backgroundSpriteDispatchTable);
}

}  // namespace extension
}  // namespace talvo2d
