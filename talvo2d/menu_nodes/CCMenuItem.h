/*
 * Declares the items a menu is built from. CCMenuItem holds the state the others inherit: the
 * enabled and selected flags, a native target with its selector, and a script handler. Menu code
 * drives an item through the virtual calls selected, unselected, activate and setEnabled. The
 * label, sprite and toggle classes override these calls to change what is shown, while the atlas,
 * font and image classes only add ways to build the nodes their parent class displays.
 */
#ifndef TALVO2D_MENU_NODES_CCMENUITEM_H
#define TALVO2D_MENU_NODES_CCMENUITEM_H

#include <cstdarg>
#include <string>

#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCObject.h"

NS_CC_BEGIN

class CCArray;
// This header uses both classes through pointers alone, so forward declarations are enough; code
// that calls into them has to include their own headers.
class CCSpriteFrame;

// Being a macro, the name ignores the namespace opened above and is replaced by 32 in whatever
// includes this header.
#define kCCItemSize 32

// A node a menu is made of: enabled or not, selected or not; activating
// it calls the native handler first, then offers the tap to the script
// engine.
class CC_DLL CCMenuItem : public CCNodeRGBA
{
public:
    CCMenuItem();
    virtual ~CCMenuItem();

    static CCMenuItem* create();
    static CCMenuItem* create(CCObject* rec, SEL_MenuHandler selector);
    bool initWithTarget(CCObject* rec, SEL_MenuHandler selector);

    // The item's unscaled box in its parent's space.
    CCRect rect();

    // The request is dropped and the getter below answers false whatever was passed, so calling
    // the setter cannot switch this mode on.
    virtual void setOpacityModifyRGB(bool bValue) override { CC_UNUSED_PARAM(bValue); }
    virtual bool isOpacityModifyRGB(void) override { return false; }

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void registerScriptTapHandler(int nHandler);
    virtual void unregisterScriptTapHandler(void);
    virtual bool isEnabled();
    virtual void setEnabled(bool value);
    virtual bool isSelected();

    int getScriptTapHandler() { return m_nScriptTapHandler; }

    // Object and selector are given together because a member-function pointer can be called only
    // on an object; changing one alone could pair a method with a receiver of the wrong class.
    void setTarget(CCObject* rec, SEL_MenuHandler selector);

protected:
    bool m_bSelected;
    bool m_bEnabled;
    CCObject* m_pListener;
    SEL_MenuHandler m_pfnSelector;
    // A plain integer handle that getScriptTapHandler returns as it stands. It is stored apart
    // from the native target, so one item can carry both.
    int m_nScriptTapHandler;
};

// Shows a label node: zooms while selected and greys the label while
// disabled.
class CC_DLL CCMenuItemLabel : public CCMenuItem
{
public:
    CCMenuItemLabel();
    virtual ~CCMenuItemLabel();

    static CCMenuItemLabel* create(CCNode* label, CCObject* target, SEL_MenuHandler selector);
    static CCMenuItemLabel* create(CCNode* label);
    bool initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector);

    // The label must be a text label.
    void setString(const char* label);

    // All four state calls are overridden here, whereas CCMenuItemSprite overrides three and
    // inherits activate from CCMenuItem.
    virtual void activate() override;
    virtual void selected() override;
    virtual void unselected() override;
    virtual void setEnabled(bool enabled) override;

    // Returns a reference to the member, so a caller that keeps the reference sees the next
    // setDisabledColor; copy the value to keep the old colour.
    virtual const ccColor3B& getDisabledColor() { return m_tDisabledColor; }
    // Only stores the colour. The call does not touch the label, which keeps the colour it has at
    // that moment.
    virtual void setDisabledColor(const ccColor3B& color) { m_tDisabledColor = color; }
    virtual CCNode* getLabel() { return m_pLabel; }
    virtual void setLabel(CCNode* label);

protected:
    ccColor3B m_tDisabledColor;
    CCNode* m_pLabel;
    ccColor3B m_tColorBackup;
    float m_fOriginalScale;
};

// A label item over a character-map label.
class CC_DLL CCMenuItemAtlasFont : public CCMenuItemLabel
{
public:
    static CCMenuItemAtlasFont* create(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                                       char startCharMap);
    static CCMenuItemAtlasFont* create(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                                       char startCharMap, CCObject* target, SEL_MenuHandler selector);
    bool initWithString(const char* value, const char* charMapFile, int itemWidth, int itemHeight, char startCharMap,
                        CCObject* target, SEL_MenuHandler selector);
};

// A label item over a system-font label, with process-wide defaults.
class CC_DLL CCMenuItemFont : public CCMenuItemLabel
{
public:
    // The size stays 0 until something sets it; the process-wide default is not read here.
    CCMenuItemFont() : m_uFontSize(0) {}

    static void setFontSize(unsigned int s);
    static unsigned int fontSize();
    static void setFontName(const char* name);
    static const char* fontName();

    static CCMenuItemFont* create(const char* value);
    static CCMenuItemFont* create(const char* value, CCObject* target, SEL_MenuHandler selector);
    bool initWithString(const char* value, CCObject* target, SEL_MenuHandler selector);

    // The Obj methods work on one item and need an instance. The static setters above have no item
    // to work on, so they cannot relabel an existing one by themselves.
    void setFontSizeObj(unsigned int s);
    unsigned int fontSizeObj();
    void setFontNameObj(const char* name);
    const char* fontNameObj();

protected:
    void recreateLabel();

    unsigned int m_uFontSize;
    std::string m_strFontName;
};

// Shows one of three image nodes: normal, selected, disabled.
class CC_DLL CCMenuItemSprite : public CCMenuItem
{
public:
    CCMenuItemSprite() : m_pNormalImage(nullptr), m_pSelectedImage(nullptr), m_pDisabledImage(nullptr) {}

    static CCMenuItemSprite* create(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite = nullptr);
    static CCMenuItemSprite* create(CCNode* normalSprite, CCNode* selectedSprite, CCObject* target,
                                    SEL_MenuHandler selector);
    // The number of arguments picks the overload. Three nodes, create(a, b, c), make c the
    // disabled image through the default argument above; four arguments mean two images plus
    // target and selector; a disabled image together with a target needs all five.
    static CCMenuItemSprite* create(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                    CCObject* target, SEL_MenuHandler selector);
    bool initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                              CCObject* target, SEL_MenuHandler selector);

    virtual void setOpacityModifyRGB(bool bValue) override { CC_UNUSED_PARAM(bValue); }
    virtual bool isOpacityModifyRGB(void) override { return false; }
    virtual void selected() override;
    virtual void unselected() override;
    virtual void setEnabled(bool bEnabled) override;

    virtual CCNode* getNormalImage() { return m_pNormalImage; }
    virtual void setNormalImage(CCNode* pImage);
    virtual CCNode* getSelectedImage() { return m_pSelectedImage; }
    virtual void setSelectedImage(CCNode* pImage);
    virtual CCNode* getDisabledImage() { return m_pDisabledImage; }
    virtual void setDisabledImage(CCNode* pImage);

    // Virtual, so a subclass can choose a different image for the same state without replacing the
    // image nodes.
    virtual void updateImagesVisibility();

protected:
    // Puts image in place of *slot as the child with the given tag.
    void replaceImage(CCNode** slot, CCNode* image, int tag);

    // The three pointers are separate members of one type, which lets replaceImage take the
    // address of any of them as its slot. Each may be null, as the constructor leaves them.
    CCNode* m_pNormalImage;
    CCNode* m_pSelectedImage;
    CCNode* m_pDisabledImage;
};

// A sprite item made from image files or sprite frames.
class CC_DLL CCMenuItemImage : public CCMenuItemSprite
{
public:
    // Declaring create here hides the overloads of CCMenuItemSprite, so CCMenuItemImage::create
    // accepts file names but not image nodes.
    static CCMenuItemImage* create();
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage);
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage, const char* disabledImage);
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage, CCObject* target,
                                   SEL_MenuHandler selector);
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage, const char* disabledImage,
                                   CCObject* target, SEL_MenuHandler selector);

    virtual bool init();
    bool initWithNormalImage(const char* normalImage, const char* selectedImage, const char* disabledImage,
                             CCObject* target, SEL_MenuHandler selector);

    void setNormalSpriteFrame(CCSpriteFrame* frame);
    void setSelectedSpriteFrame(CCSpriteFrame* frame);
    void setDisabledSpriteFrame(CCSpriteFrame* frame);
};

// Cycles through its sub-items on every activation, showing one at a
// time. A toggle without sub-items has no selection.
class CC_DLL CCMenuItemToggle : public CCMenuItem
{
public:
    void heldObjects(CCHeldObjects& held) override;
    // Index 0 is also the starting value while there are no sub-items, so the index alone does not
    // prove a selection; call selectedItem and test for null.
    CCMenuItemToggle() : m_uSelectedIndex(0), m_pSubItems(nullptr) {}
    virtual ~CCMenuItemToggle();

    static CCMenuItemToggle* createWithTarget(CCObject* target, SEL_MenuHandler selector, CCArray* menuItems);
    // C variable arguments carry neither a count nor types, so every extra argument must really be
    // a CCMenuItem pointer. The CCArray overload brings its own count and suits lists built at run
    // time.
    static CCMenuItemToggle* createWithTarget(CCObject* target, SEL_MenuHandler selector, CCMenuItem* item, ...);
    static CCMenuItemToggle* create();
    static CCMenuItemToggle* create(CCMenuItem* item);

    // This overload hides the two-argument initWithTarget of CCMenuItem; reaching that one on a
    // toggle takes the qualified name.
    bool initWithTarget(CCObject* target, SEL_MenuHandler selector, CCMenuItem* item, va_list args);
    bool initWithItem(CCMenuItem* item);
    void addSubItem(CCMenuItem* item);

    // The shown sub-item, or null when none is shown.
    CCMenuItem* selectedItem();

    virtual void setOpacityModifyRGB(bool bValue) override { CC_UNUSED_PARAM(bValue); }
    virtual bool isOpacityModifyRGB(void) override { return false; }
    virtual void activate() override;
    virtual void selected() override;
    virtual void unselected() override;
    virtual void setEnabled(bool var) override;

    virtual unsigned int getSelectedIndex() { return m_uSelectedIndex; }
    virtual void setSelectedIndex(unsigned int index);
    // Hands out the toggle's own array, not a copy, and null before one has been set; changes made
    // through the pointer bypass addSubItem and setSubItems.
    virtual CCArray* getSubItems() { return m_pSubItems; }
    virtual void setSubItems(CCArray* items);

protected:
    unsigned int m_uSelectedIndex;
    CCArray* m_pSubItems;
};

NS_CC_END

#endif
