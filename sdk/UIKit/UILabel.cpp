/*
 * Manages what labels and image views own: both hold counted references to their colour or image,
 * and both switch off user interaction when constructed.
 */
#include "UIKit/UILabel.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

UILabel::UILabel() {
    setUserInteractionEnabled(false);
    m_pTextColor = UIColor::blackColor();
    m_pTextColor->retain();
}

UILabel::~UILabel() { sdkRelease(m_pTextColor); }

void UILabel::setTextColor(UIColor* c) {
    if (!c) c = UIColor::blackColor();
    // Retained before the old one is released, so setting the current colour again cannot destroy
    // it.
    c->retain();
    sdkRelease(m_pTextColor);
    m_pTextColor = c;
}

UIImageView::UIImageView() { setUserInteractionEnabled(false); }

UIImageView::~UIImageView() { sdkRelease(m_pImage); }

UIImageView* UIImageView::initWithImage(UIImage* image) {
    initWithFrame(image ? CGRectMake(0, 0, image->size().width, image->size().height) : CGRectZero);
    setImage(image);
    return this;
}

void UIImageView::setImage(UIImage* image) {
    sdkRetain(image);
    sdkRelease(m_pImage);
    m_pImage = image;
}
