/*
 * A push button declared on top of CCControl, with a look that depends on the control state. Four
 * dictionaries hold titles, title colours, title nodes and backgrounds by state, and entryForState
 * reads them. The current title, colour, node and background are kept in fields of their own,
 * which the inline getters return without consulting the tables. Touches enter through the four
 * ccTouch methods.
 */
#ifndef EXTENSIONS_GUI_CCCONTROLEXTENSION_CCCONTROLBUTTON_H
#define EXTENSIONS_GUI_CCCONTROLEXTENSION_CCCONTROLBUTTON_H

#include "GUI/CCControlExtension/CCControl.h"

#include <string>

namespace talvo2d {
class CCString;
class CCSpriteFrame;
namespace extension {

class CCScale9Sprite;

// A colour kept in a dictionary.
class CCColor3bObject : public CCObject
{
public:
    // A CCDictionary stores CCObject pointers and ccColor3B is a plain struct, so a colour has to
    // be wrapped before it can go into a table. Being explicit, the constructor never turns a
    // colour into an object unasked.
    explicit CCColor3bObject(ccColor3B s_value) : value(s_value) {}
    ccColor3B value;
};

// The tag of the button's zoom action.
const unsigned int kZoomActionTag = 0xCCCB0001;

// A push button: a title node over a nine-slice background, both chosen
// per state (falling back to the normal state's), laid out around the
// title with margins or to a preferred size, zooming in while pressed.
class CCControlButton : public CCControl
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCControlButton();
    virtual ~CCControlButton();

    static CCControlButton* create();
    // The title is any CCNode, not necessarily a text label.
    static CCControlButton* create(CCNode* label, CCScale9Sprite* backgroundSprite);
    static CCControlButton* create(std::string title, const char* fontName, float fontSize);
    static CCControlButton* create(CCScale9Sprite* sprite);

    virtual bool init() override;
    virtual bool initWithLabelAndBackgroundSprite(CCNode* label, CCScale9Sprite* backgroundSprite);
    virtual bool initWithTitleAndFontNameAndFontSize(std::string title, const char* fontName, float fontSize);
    virtual bool initWithBackgroundSprite(CCScale9Sprite* sprite);

    // In the targeted touch protocol of cocos2d-x the result claims the touch: after false, none
    // of the other three methods is called for it.
    virtual bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) override;
    virtual void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) override;
    virtual void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) override;
    virtual void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) override;

    virtual GLubyte getOpacity() override;
    virtual void setOpacity(GLubyte opacity) override;
    // The result is a reference, so it has to refer to storage that outlives the call, not to a
    // local.
    virtual const ccColor3B& getColor() override;
    virtual void setColor(const ccColor3B& color) override;
    virtual void setEnabled(bool enabled) override;
    virtual void setSelected(bool enabled) override;
    virtual void setHighlighted(bool enabled) override;
    virtual void needsLayout() override;

    // The pointer getters from here on hand out the field itself without retaining it. A caller
    // that keeps the object longer than the button does needs a reference of its own.
    virtual CCString* getCurrentTitle() { return m_currentTitle; }
    virtual const ccColor3B& getCurrentTitleColor() { return m_currentTitleColor; }
    virtual CCNode* getTitleLabel() { return m_titleLabel; }
    virtual void setTitleLabel(CCNode* label);
    virtual CCScale9Sprite* getBackgroundSprite() { return m_backgroundSprite; }
    virtual void setBackgroundSprite(CCScale9Sprite* sprite);
    virtual CCSize getPreferredSize() { return m_preferredSize; }
    virtual void setPreferredSize(CCSize size);
    virtual bool getZoomOnTouchDown() { return m_zoomOnTouchDown; }
    // Only the flag is stored; a zoom already running is not touched by this call.
    virtual void setZoomOnTouchDown(bool on) { m_zoomOnTouchDown = on; }
    virtual CCPoint getLabelAnchorPoint() { return m_labelAnchorPoint; }
    virtual void setLabelAnchorPoint(CCPoint point);
    // This is the live table, not a copy. An entry changed through it bypasses setTitleForState.
    virtual CCDictionary* getTitleDispatchTable() { return m_titleDispatchTable; }
    virtual void setTitleDispatchTable(CCDictionary* table);
    virtual CCDictionary* getTitleColorDispatchTable() { return m_titleColorDispatchTable; }
    virtual void setTitleColorDispatchTable(CCDictionary* table);
    virtual CCDictionary* getTitleLabelDispatchTable() { return m_titleLabelDispatchTable; }
    virtual void setTitleLabelDispatchTable(CCDictionary* table);
    virtual CCDictionary* getBackgroundSpriteDispatchTable() { return m_backgroundSpriteDispatchTable; }
    virtual void setBackgroundSpriteDispatchTable(CCDictionary* table);
    virtual int getVerticalMargin() { return m_marginV; }
    // Despite the word origin, this is the horizontal margin, the partner of getVerticalMargin.
    virtual int getHorizontalOrigin() { return m_marginH; }
    // The horizontal margin comes first: setMargins(10, 4) means 10 at the sides and 4 above and
    // below.
    virtual void setMargins(int marginH, int marginV);

    virtual CCString* getTitleForState(CCControlState state);
    virtual void setTitleForState(CCString* title, CCControlState state);
    // Returned by value, unlike getCurrentTitleColor, so later changes to the button do not reach
    // the caller's copy.
    virtual const ccColor3B getTitleColorForState(CCControlState state);
    virtual void setTitleColorForState(ccColor3B color, CCControlState state);
    virtual CCNode* getTitleLabelForState(CCControlState state);
    virtual void setTitleLabelForState(CCNode* label, CCControlState state);
    virtual void setTitleTTFForState(const char* fntFile, CCControlState state);
    virtual const char* getTitleTTFForState(CCControlState state);
    virtual void setTitleTTFSizeForState(float size, CCControlState state);
    virtual float getTitleTTFSizeForState(CCControlState state);
    virtual void setTitleBMFontForState(const char* fntFile, CCControlState state);
    virtual const char* getTitleBMFontForState(CCControlState state);
    virtual CCScale9Sprite* getBackgroundSpriteForState(CCControlState state);
    virtual void setBackgroundSpriteForState(CCScale9Sprite* sprite, CCControlState state);
    virtual void setBackgroundSpriteFrameForState(CCSpriteFrame* spriteFrame, CCControlState state);

    void setAdjustBackgroundImage(bool adjustBackgroundImage);
    bool doesAdjustBackgroundImage() { return m_doesAdjustBackgroundImage; }
    bool isPushed() { return m_isPushed; }

protected:
    // The state's entry of a table, else the normal state's.
    CCObject* entryForState(CCDictionary* table, CCControlState state);

    // These pointers are raw: a plain assignment neither retains the new object nor releases the
    // old one, so code that replaces one has to balance the counts itself.
    CCString* m_currentTitle;
    ccColor3B m_currentTitleColor;
    bool m_doesAdjustBackgroundImage;
    CCNode* m_titleLabel;
    CCScale9Sprite* m_backgroundSprite;
    CCSize m_preferredSize;
    bool m_zoomOnTouchDown;
    CCPoint m_labelAnchorPoint;
    bool m_isPushed;
    bool m_bParentInited;
    // One table per aspect, so a state may have its own title and still share the normal state's
    // background. An entry for the normal state alone serves the other states too.
    CCDictionary* m_titleDispatchTable;
    CCDictionary* m_titleColorDispatchTable;
    CCDictionary* m_titleLabelDispatchTable;
    CCDictionary* m_backgroundSpriteDispatchTable;
    int m_marginV;
    int m_marginH;
};

}  // namespace extension
}  // namespace talvo2d

#endif
