/*
 * Builds the three bars of the detail page and reports their button presses. Each bar lays a blur
 * over its background, adds buttons tagged by their loop position, and routes every press through
 * its btnPressed, which turns the tag into an index and calls the delegate if one is set. The
 * index ranges of the bars do not overlap: 0 to 3, 4 to 5 and 6 to 8.
 */
#include "DetailTools.h"

#include "Foundation/NSBundle.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/SDKBlurView.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImage.h"

namespace talvopapers {

namespace {

// Has to be called before the buttons are added, since later subviews lie on top and would
// otherwise be covered. The bar holds the blur after the release.
void addBlur(UIView* bar, const CGRect& frame) {
    SDKBlurView* blur = new SDKBlurView();
    blur->initWithFrame(frame);
    blur->setTintColor(UIColor::clearColor());
    blur->setAlpha(0.8);
    bar->addSubview(blur);
    blur->release();
}

// The tag is the only thing that tells the buttons of a bar apart when the shared handler runs, so
// it must be one that the bar's indexForTag knows.
UIButton* addButton(UIView* bar, const CGRect& frame, int tag, std::function<void(UIControl*)> pressed) {
    UIButton* b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setFrame(frame);
    b->setTag(tag);
    b->addTargetActionForControlEvents(bar, std::move(pressed), UIControlEventTouchUpInside);
    bar->addSubview(b);
    return b;
}

void titled(UIButton* b, const char* key) {
    b->setTitleForState(NSLocalizedString(key), UIControlStateNormal);
    b->setTitleColorForState(UIColor::whiteColor(), UIControlStateNormal);
    b->setTitleColorForState(UIColor::blackColor(), UIControlStateHighlighted);
}

}  // namespace

// Tool bar ---------------------------------------------------------------------

DetailToolsView* DetailToolsView::initWithFrame(const CGRect& frame) {
    UIView::initWithFrame(frame);
    // The buttons sit in the lowest 44 points of whatever height is given; a frame 44 high gives y
    // = 0. Four buttons of 80 fill the 320 width.
    const CGFloat y = frame.size.height - 44;
    addBlur(this, CGRectMake(0, y, 320, 44));
    const char* titles[] = {"BtnTitleDetailBack", "BtnTitleDetailPreview", "BtnTitleDetailSave", "BtnTitleDetailShare"};
    for (int i = 0; i < 4; ++i)
        titled(addButton(this, CGRectMake(80 * i, y, 80, 44), i, [this](UIControl* c) { btnPressed(c); }), titles[i]);
    return this;
}

int DetailToolsView::indexForTag(int tag) { return tag >= 0 && tag <= 3 ? tag : -1; }

void DetailToolsView::btnPressed(UIControl* sender) {
    // A null sender becomes tag -1, which has no mapping, so nothing is sent.
    int index = indexForTag(sender ? sender->tag() : -1);
    if (index >= 0 && m_pDelegate) m_pDelegate->btnClickedType(index);
}

// Preview panel ----------------------------------------------------------------

PreviewTools* PreviewTools::initWithFrame(const CGRect& frame) {
    UIView::initWithFrame(frame);
    addBlur(this, bounds());
    const char* titles[] = {"BtnTitleLockScreen", "BtnTitleHomePage"};
    for (int i = 0; i < 2; ++i) {
        // The buttons start at y 20 and 84, so the second ends at 128 and a panel 148 high keeps
        // 20 points below it.
        UIButton* b = addButton(this, CGRectMake(20, 20 + 64 * i, 280, 44), i, [this](UIControl* c) { btnPressed(c); });
        titled(b, titles[i]);
        b->layer()->setBorderWidth(1);
        b->layer()->setBorderColor(UIColor::grayColor()->CGColor());
        b->layer()->setCornerRadius(10);
    }
    return this;
}

// The order is reversed here: the first button, lock screen, sends 5 and the second, home page,
// sends 4.
int PreviewTools::indexForTag(int tag) {
    switch (tag) {
    case 0: return 5;
    case 1: return 4;
    default: return -1;
    }
}

void PreviewTools::btnPressed(UIControl* sender) {
    int index = indexForTag(sender ? sender->tag() : -1);
    if (index >= 0 && m_pDelegate) m_pDelegate->previewToolsBtnClicked(index);
}

// Share panel ------------------------------------------------------------------

ShareTools* ShareTools::initWithFrame(const CGRect& frame) {
    UIView::initWithFrame(frame);
    addBlur(this, bounds());
    // Sina Weibo (tag 2) has a button of its own, so that its share is
    // reachable; the three sit 100 points apart.
    const char* images[] = {"QQWhite", "WXWhite", "SinaWhite"};
    for (int i = 0; i < 3; ++i) {
        // The buttons start at x 40, 140 and 240; the last ends at 280, which leaves the same 40
        // points on the right of a 320 wide panel.
        UIButton* b = addButton(this, CGRectMake(40 + 100 * i, 30, 40, 40), i, [this](UIControl* c) { btnPressed(c); });
        b->setImageForState(UIImage::imageNamed(images[i]), UIControlStateNormal);
    }
    return this;
}

// Indexes run down as tags run up, 8 minus the tag, and shareToolsBtnClicked on the page switches
// on these same numbers.
int ShareTools::indexForTag(int tag) {
    switch (tag) {
    case 0: return 8;
    case 1: return 7;
    case 2: return 6;
    default: return -1;
    }
}

void ShareTools::btnPressed(UIControl* sender) {
    int index = indexForTag(sender ? sender->tag() : -1);
    if (index >= 0 && m_pDelegate) m_pDelegate->shareToolsBtnClicked(index);
}

}  // namespace talvopapers
