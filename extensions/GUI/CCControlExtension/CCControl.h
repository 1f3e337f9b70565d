#ifndef EXTENSIONS_GUI_CCCONTROLEXTENSION_CCCONTROL_H
#define EXTENSIONS_GUI_CCCONTROLEXTENSION_CCCONTROL_H

#include "GUI/CCControlExtension/CCInvocation.h"
#include "layers_scenes_transitions_nodes/CCLayerRGBA.h"

#include <map>

namespace talvo2d {
class CCArray;
class CCDictionary;
class CCTouch;
class CCEvent;
namespace extension {

// The events, one bit each; the dispatch covers bits 0 to 8.
enum {
    CCControlEventTouchDown = 1 << 0,
    CCControlEventTouchDragInside = 1 << 1,
    CCControlEventTouchDragOutside = 1 << 2,
    CCControlEventTouchDragEnter = 1 << 3,
    CCControlEventTouchDragExit = 1 << 4,
    CCControlEventTouchUpInside = 1 << 5,
    CCControlEventTouchUpOutside = 1 << 6,
    CCControlEventTouchCancel = 1 << 7,
    CCControlEventValueChanged = 1 << 8,
};
static const int kControlEventTotalNumber = 9;

// The looks a control shows.
typedef unsigned int CCControlState;
enum {
    CCControlStateNormal = 1 << 0,
    CCControlStateHighlighted = 1 << 1,
    CCControlStateDisabled = 1 << 2,
};

// The base of the GUI controls: a colour layer with enabled, selected and
// highlighted flags and a state, delivering its events to native
// target-action pairs and then to the script handler stored for the
// event. The handler ids belong to the control: it gives them back to the
// script engine when it lets go of them.
class CCControl : public CCLayerRGBA
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCControl();
    virtual ~CCControl();
    static CCControl* create();

    virtual bool init() override;
    virtual void onEnter() override;
    virtual void onExit() override;
    virtual void registerWithTouchDispatcher() override;

    virtual void setOpacityModifyRGB(bool bOpacityModifyRGB) override;
    virtual bool isOpacityModifyRGB() override;
    virtual CCControlState getState() const { return m_eState; }
    virtual void setEnabled(bool bEnabled);
    virtual bool isEnabled();
    virtual void setSelected(bool bSelected);
    virtual bool isSelected();
    virtual void setHighlighted(bool bHighlighted);
    virtual bool isHighlighted();
    virtual void needsLayout();
    virtual void sendActionsForControlEvents(CCControlEvent controlEvents);
    virtual void addTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                     CCControlEvent controlEvents);
    virtual void removeTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                        CCControlEvent controlEvents);
    virtual CCPoint getTouchLocation(CCTouch* touch);
    virtual bool isTouchInside(CCTouch* touch);

    bool hasVisibleParents();
    CCArray* dispatchListforControlEvent(CCControlEvent controlEvent);
    void addTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                            CCControlEvent controlEvent);
    void removeTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                               CCControlEvent controlEvent);

    void addHandleOfControlEvent(int nFunID, CCControlEvent controlEvent);
    void removeHandleOfControlEvent(CCControlEvent controlEvent);
    int getHandleOfControlEvent(CCControlEvent controlEvent);

protected:
    bool m_bIsOpacityModifyRGB;
    CCControlState m_eState;
    bool m_bEnabled;
    bool m_bSelected;
    bool m_bHighlighted;
    CCDictionary* m_pDispatchTable;
    std::map<int, int> m_mapHandleOfControlEvent;

private:
    void releaseHandler(int handler);
};

}  // namespace extension
}  // namespace talvo2d

#endif
