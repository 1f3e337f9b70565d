#ifndef SDK_UIKIT_SDKBLURVIEW_H
#define SDK_UIKIT_SDKBLURVIEW_H

#include "UIKit/UIView.h"

// The blurred-background view behind the application's tool bars. Here
// it is a translucent fill, not a blur of what lies behind: a dark grey
// at 55 % coverage with the tint colour laid over it, so the picture
// under a bar shows through darkened (the view's own alpha applies on
// top, as for any view).
class SDKBlurView : public UIView {
public:
    SDKBlurView();
    ~SDKBlurView() override;
    // Retained; clear by default.
    UIColor* tintColor() const { return m_pTint; }
    void setTintColor(UIColor* color);
    const char* className() const override { return "SDKBlurView"; }

private:
    UIColor* m_pTint = nullptr;
};

#endif
