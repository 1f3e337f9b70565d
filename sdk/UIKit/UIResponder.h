#ifndef SDK_UIKIT_UIRESPONDER_H
#define SDK_UIKIT_UIRESPONDER_H

#include "Foundation/NSObject.h"

#include <vector>

class UITouch;
class UIEvent;
// The touches of one callback, in delivery order (the platform's set).
typedef std::vector<UITouch*> UITouchSet;

// Receiver of touches and holder of the first-responder state. The
// default touch callbacks pass the touches on to the next responder.
class UIResponder : public NSObject {
public:
    virtual UIResponder* nextResponder() const { return nullptr; }

    virtual void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event);
    virtual void touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event);
    virtual void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event);
    virtual void touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event);

    virtual bool canBecomeFirstResponder() { return false; }
    // Becomes the process's one first responder when it may.
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static UIResponder* currentFirstResponder();

    ~UIResponder() override;
    const char* className() const override { return "UIResponder"; }
};

#endif
