/*
 * Owns the tint colour, retaining the new one before releasing the old, so setting the same object
 * again never frees it.
 */
#include "UIKit/SDKBlurView.h"

#include "UIKit/UIColor.h"

SDKBlurView::SDKBlurView() { setTintColor(UIColor::clearColor()); }

SDKBlurView::~SDKBlurView() { sdkRelease(m_pTint); }

void SDKBlurView::setTintColor(UIColor* color) {
    if (color) color->retain();
    sdkRelease(m_pTint);
    m_pTint = color;
}
