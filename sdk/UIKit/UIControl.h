#ifndef SDK_UIKIT_UICONTROL_H
#define SDK_UIKIT_UICONTROL_H

#include "UIKit/UIView.h"

#include <functional>
#include <utility>
#include <vector>

typedef unsigned UIControlEvents;
enum : UIControlEvents {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
};

typedef unsigned UIControlState;
enum : UIControlState {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};

// A view that turns touches into control events and sends each event's
// actions (target-action: the target identifies the action for removal;
// the action is the selector's body). A touch that ends inside the bounds
// sends TouchUpInside.
class UIControl : public UIView {
public:
    using Action = std::function<void(UIControl* sender)>;
    void addTargetActionForControlEvents(const void* target, Action action, UIControlEvents events);
    void removeTargetForControlEvents(const void* target, UIControlEvents events);
    void sendActionsForControlEvents(UIControlEvents events);
    size_t actionCount(UIControlEvents events) const;

    bool isEnabled() const { return m_bEnabled; }
    void setEnabled(bool e) { m_bEnabled = e; }
    bool isHighlighted() const { return m_bHighlighted; }
    void setHighlighted(bool h) { m_bHighlighted = h; }
    bool isSelected() const { return m_bSelected; }
    void setSelected(bool s) { m_bSelected = s; }

    void touchesBeganWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesMovedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesEndedWithEvent(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelledWithEvent(const UITouchSet& touches, UIEvent* event) override;
    // A single tap on a control is the control's: a one-tap recogniser of
    // a superview does not take it (as on the platform).
    bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;
    const char* className() const override { return "UIControl"; }

private:
    struct Target {
        const void* target;
        Action action;
        UIControlEvents events;
    };
    std::vector<Target> m_targets;
    bool m_bEnabled = true;
    bool m_bHighlighted = false;
    bool m_bSelected = false;
    bool m_bTracking = false;
};

class UIImage;
class UILabel;

typedef int UIButtonType;
enum { UIButtonTypeCustom = 0, UIButtonTypeSystem = 1 };

// A control showing a title and/or an image per state (normal is used
// for states without their own).
class UIButton : public UIControl {
public:
    // Autoreleased, with a zero frame.
    static UIButton* buttonWithType(UIButtonType type);
    ~UIButton() override;
    UIButtonType buttonType() const { return m_nType; }
    void setTitleForState(const std::string& title, UIControlState state);
    std::string titleForState(UIControlState state) const;
    std::string currentTitle() const { return titleForState(isHighlighted() ? UIControlStateHighlighted : UIControlStateNormal); }
    void setImageForState(UIImage* image, UIControlState state);
    UIImage* imageForState(UIControlState state) const;
    UIImage* currentImage() const { return imageForState(isHighlighted() ? UIControlStateHighlighted : UIControlStateNormal); }
    void setTitleColorForState(UIColor* color, UIControlState state);
    UIColor* titleColorForState(UIControlState state) const;
    std::string displayedText() const override { return currentTitle(); }
    const char* className() const override { return "UIButton"; }

private:
    struct StateContent {
        std::string title;
        bool hasTitle = false;
        UIImage* image = nullptr;
        UIColor* titleColor = nullptr;
    };
    StateContent& content(UIControlState state);
    const StateContent* find(UIControlState state) const;
    UIButtonType m_nType = UIButtonTypeCustom;
    std::vector<std::pair<UIControlState, StateContent>> m_states;
};

#endif
