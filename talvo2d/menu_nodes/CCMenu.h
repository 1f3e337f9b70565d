#ifndef TALVO2D_MENU_NODES_CCMENU_H
#define TALVO2D_MENU_NODES_CCMENU_H

#include <cstdarg>

#include "layers_scenes_transitions_nodes/CCLayerRGBA.h"
#include "menu_nodes/CCMenuItem.h"

NS_CC_BEGIN

typedef enum {
    kCCMenuStateWaiting,
    kCCMenuStateTrackingTouch,
} tCCMenuState;

enum {
    // Every menu takes its touches at this priority (lower is served first).
    kCCMenuHandlerPriority = -128,
};

// A window-sized layer whose children are menu items: claims a touch that
// lands on an item, highlights the item under the finger and activates the
// one the touch ends on. Arranges its items in a column, a row or a grid.
class CC_DLL CCMenu : public CCLayerRGBA
{
public:
    CCMenu() : m_bEnabled(false), m_eState(kCCMenuStateWaiting), m_pSelectedItem(nullptr) {}
    virtual ~CCMenu() {}

    static CCMenu* create();
    static CCMenu* create(CCMenuItem* item, ...);
    static CCMenu* createWithArray(CCArray* pArrayOfItems);
    static CCMenu* createWithItem(CCMenuItem* item);
    static CCMenu* createWithItems(CCMenuItem* firstItem, va_list args);

    virtual bool init() override;
    bool initWithArray(CCArray* pArrayOfItems);

    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);

    // Counts end with 0. Counts that do not add up to the children are
    // refused and leave the items where they are.
    void alignItemsInColumns(unsigned int columns, ...);
    void alignItemsInColumnsWithArray(CCArray* rows);
    void alignItemsInRows(unsigned int rows, ...);
    void alignItemsInRowsWithArray(CCArray* columns);

    void setHandlerPriority(int newPriority);

    virtual void addChild(CCNode* child) override;
    virtual void addChild(CCNode* child, int zOrder) override;
    virtual void addChild(CCNode* child, int zOrder, int tag) override;
    virtual void removeChild(CCNode* child, bool cleanup) override;
    using CCLayerRGBA::removeChild;

    virtual void registerWithTouchDispatcher() override;
    virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    virtual void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
    virtual void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    virtual void onExit() override;

    virtual void setOpacityModifyRGB(bool bValue) override { CC_UNUSED_PARAM(bValue); }
    virtual bool isOpacityModifyRGB(void) override { return false; }

    virtual bool isEnabled() { return m_bEnabled; }
    virtual void setEnabled(bool value) { m_bEnabled = value; }

    CCMenuItem* itemForTouch(CCTouch* touch);
    tCCMenuState getState() const { return m_eState; }
    CCMenuItem* getSelectedItem() const { return m_pSelectedItem; }

protected:
    // Named apart from the variadic forms: a call such as
    // alignItemsInColumns(2, 0) would otherwise take its 0 for a list.
    void alignItemsInColumnsWithList(unsigned int columns, va_list args);
    void alignItemsInRowsWithList(unsigned int rows, va_list args);

    bool m_bEnabled;
    tCCMenuState m_eState;
    CCMenuItem* m_pSelectedItem;
};

NS_CC_END

#endif
