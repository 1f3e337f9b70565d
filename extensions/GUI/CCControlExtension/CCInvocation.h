#ifndef EXTENSIONS_GUI_CCCONTROLEXTENSION_CCINVOCATION_H
#define EXTENSIONS_GUI_CCCONTROLEXTENSION_CCINVOCATION_H

#include "cocoa/CCObject.h"

namespace talvo2d {
namespace extension {

// One bit of a control event mask.
typedef unsigned int CCControlEvent;

typedef void (CCObject::*SEL_CCControlHandler)(CCObject*, CCControlEvent);
#define cccontrol_selector(_SELECTOR) (talvo2d::extension::SEL_CCControlHandler)(&_SELECTOR)

// A target-action pair registered for one control event. The target is
// not retained: whoever registers it keeps it alive.
class CCInvocation : public CCObject
{
public:
    static CCInvocation* create(CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent);
    CCInvocation(CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent);

    void invoke(CCObject* sender);

    virtual SEL_CCControlHandler getAction() { return m_action; }
    virtual CCObject* getTarget() { return m_target; }
    virtual CCControlEvent getControlEvent() { return m_controlEvent; }

private:
    SEL_CCControlHandler m_action;
    CCObject* m_target;
    CCControlEvent m_controlEvent;
};

}  // namespace extension
}  // namespace talvo2d

#endif
