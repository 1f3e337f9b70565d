/*
 * Runs a chat screen: a scrolling list of rows over an input bar. viewDidLoad builds the two, and
 * both the keyboard notifications and the root view's layout passes go through layoutForKeyboard,
 * which places them and reloads. reloadMessages throws every row away and builds it anew from the
 * subclass's answers, so nothing set on a row's views survives a reload. Sending only hands the
 * text to the subclass; the field keeps it until finishSendingMessage clears it.
 */
#include "UIKit/SDKMessagesViewController.h"

#include "Foundation/NSBundle.h"
#include "ImageIO/ImageCodec.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CGImage.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>

namespace {
// kMaxTextWidth limits the text, not the bubble: with 12 points of padding on each side a bubble
// reaches 224.
const CGFloat kAvatarSize = 34, kMargin = 8, kGap = 6, kMaxTextWidth = 200, kFontSize = 16;
}

// Bubbles and avatars --------------------------------------------------------------

SDKMessagesBubbleImage SDKMessagesBubbleImageFactory::outgoingMessagesBubbleImageWithColor(UIColor* color) {
    // A null colour gives the default blue. The outgoing flag later picks the side of the row and
    // the white text.
    return SDKMessagesBubbleImage{color ? color->CGColor() : CGColorMake(0, 0.5, 1, 1), true};
}

SDKMessagesBubbleImage SDKMessagesBubbleImageFactory::incomingMessagesBubbleImageWithColor(UIColor* color) {
    return SDKMessagesBubbleImage{color ? color->CGColor() : CGColorMake(0.9, 0.9, 0.92, 1), false};
}

SDKMessagesAvatarImage::~SDKMessagesAvatarImage() { sdkRelease(m_pImage); }

// Also null when the diameter is not positive or the codec fails, so callers must check the result
// even for a good image.
SDKMessagesAvatarImage* SDKMessagesAvatarImageFactory::avatarImageWithImageDiameter(UIImage* image, CGFloat diameter) {
    if (!image || !image->CGImage() || diameter <= 0) return nullptr;
    // Drawn at two pixels per point: the source scaled to the square and
    // everything outside the circle made transparent.
    const CGImage* src = image->CGImage();
    const int n = static_cast<int>(std::lround(diameter * 2));
    // Filled with zeros, so each pixel skipped below stays fully transparent. A diameter of 34
    // gives n = 68 and a buffer of 68 x 68 x 4 bytes.
    std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 0);
    const double r = n / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distances are taken from pixel centres, hence the half. With n = 68 the corner pixel
            // lies 33.5 from the centre both ways: 2244.5 against r * r = 1156, so it is left out.
            const double dx = x + 0.5 - r, dy = y + 0.5 - r;
            if (dx * dx + dy * dy > r * r) continue;
            // Nearest source pixel, with no smoothing. Width and height scale separately, so an
            // image that is not square is squeezed into the circle rather than cropped.
            const int sx = std::min(src->width() - 1, x * src->width() / n);
            const int sy = std::min(src->height() - 1, y * src->height() / n);
            const uint8_t* s = &src->pixels()[(static_cast<size_t>(sy) * src->width() + sx) * 4];
            std::copy(s, s + 4, &px[(static_cast<size_t>(y) * n + x) * 4]);
        }
    // An image like any other: through the codec, at two pixels per point.
    std::vector<uint8_t> png;
    if (!sdk::encodePNG(px.data(), n, n, 4, true, png)) return nullptr;
    UIImage* round = UIImage::imageWithData(std::string(png.begin(), png.end()), 2);
    if (!round) return nullptr;
    // The reference from new goes to the autorelease pool; the avatar's own reference to the
    // picture is dropped in its destructor.
    SDKMessagesAvatarImage* a = new SDKMessagesAvatarImage();
    a->m_pImage = round;
    round->retain();
    a->m_fDiameter = diameter;
    a->autorelease();
    return a;
}

// Input bar ------------------------------------------------------------------------

SDKMessagesInputToolbar* SDKMessagesInputToolbar::initWithFrame(const CGRect& frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::colorWithWhiteAlpha(0.97, 1));
    m_pLeft = UIButton::buttonWithType(UIButtonTypeSystem);
    // The destructor releases all three controls, so the two buttons, which come from a factory
    // method, need a retain here. The field is made with new and is already owned.
    m_pLeft->retain();
    m_pLeft->setTitleForState("+", UIControlStateNormal);
    addSubview(m_pLeft);
    m_pField = new UITextField();
    m_pField->initWithFrame(CGRectZero);
    m_pField->setBorderStyle(UITextBorderStyleRoundedRect);
    m_pField->setFont(UIFont::systemFontOfSize(16));
    m_pField->setContentVerticalAlignment(UIControlContentVerticalAlignmentCenter);
    addSubview(m_pField);
    m_pSend = UIButton::buttonWithType(UIButtonTypeSystem);
    m_pSend->retain();
    m_pSend->setTitleForState("Send", UIControlStateNormal);
    addSubview(m_pSend);
    layoutSubviews();
    return this;
}

SDKMessagesInputToolbar::~SDKMessagesInputToolbar() {
    sdkRelease(m_pLeft);
    sdkRelease(m_pField);
    sdkRelease(m_pSend);
}

void SDKMessagesInputToolbar::setLeftBarButtonItem(UIButton* button) {
    if (m_pLeft) m_pLeft->removeFromSuperview();
    // Retained before the old button is released, so passing the current button again keeps it
    // alive. Null is allowed and gives its room to the field.
    sdkRetain(button);
    sdkRelease(m_pLeft);
    m_pLeft = button;
    if (m_pLeft) addSubview(m_pLeft);
    layoutSubviews();
}

// On a bar 320 wide with a left button, the field starts at 8 + 34 + 6 = 48 and is 320 - 48 - 56 -
// 6 = 210 wide, ending one gap before the send button at 264. Without the button it starts at 8
// and is 250 wide.
void SDKMessagesInputToolbar::layoutSubviews() {
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    CGFloat x = kMargin;
    if (m_pLeft) {
        m_pLeft->setFrame(CGRectMake(x, 0, 34, h));
        x += 34 + kGap;
    }
    const CGFloat sendWidth = 56;
    m_pField->setFrame(CGRectMake(x, 7, w - x - sendWidth - kGap, h - 14));
    m_pSend->setFrame(CGRectMake(w - sendWidth, 0, sendWidth, h));
}

// Screen ---------------------------------------------------------------------------

SDKMessagesViewController::~SDKMessagesViewController() {
    // Comes first because the blocks capture this, and resigning the field below can announce the
    // keyboard's leaving, which would lay out a screen that is being torn down.
    if (m_bObserving) NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (m_pToolbar) {
        if (m_pToolbar->textView()->isFirstResponder()) m_pToolbar->textView()->resignFirstResponder();
        // The field may outlive this object if something else retains the bar, so it must not go
        // on pointing here.
        m_pToolbar->textView()->setDelegate(nullptr);
    }
    sdkRelease(m_pToolbar);
    sdkRelease(m_pList);
}

// Fractions of a second are cut off, and localtime_r writes to a local struct instead of the
// shared one that localtime uses.
std::string SDKMessagesViewController::timestampTextForDate(double date) {
    std::time_t t = static_cast<std::time_t>(date);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local);
    return text;
}

namespace {
// The screen's view lays the bar and the list out again whenever its
// size changes (the navigation controller sizes it after it is made).
class SDKMessagesRootView : public UIView {
public:
    std::function<void()> onLayout;
    void layoutSubviews() override {
        if (onLayout) onLayout();
    }
};
}  // namespace

void SDKMessagesViewController::loadView() {
    auto* v = new SDKMessagesRootView();
    // Set before the view gets its frame, so an early layout pass already finds it. Until
    // viewDidLoad has made the bar, layoutForKeyboard only notes the state and returns.
    v->onLayout = [this] { layoutForKeyboard(m_bKeyboardShown); };
    v->initWithFrame(UIScreen::mainScreen()->bounds());
    setView(v);
    v->release();
}

// The references from new are kept in the members until the destructor, which is why there is no
// release after addSubview here.
void SDKMessagesViewController::viewDidLoad() {
    const CGRect b = view()->bounds();
    m_pList = new UIScrollView();
    m_pList->initWithFrame(CGRectMake(0, 0, b.size.width, b.size.height - kInputBarHeight));
    m_pList->setAlwaysBounceVertical(true);
    view()->addSubview(m_pList);
    m_pToolbar = new SDKMessagesInputToolbar();
    m_pToolbar->initWithFrame(CGRectMake(0, b.size.height - kInputBarHeight, b.size.width, kInputBarHeight));
    m_pToolbar->textView()->setDelegate(this);
    m_pToolbar->sendButton()->addTargetActionForControlEvents(this, [this](UIControl*) { sendPressed(); },
                                                              UIControlEventTouchUpInside);
    view()->addSubview(m_pToolbar);
}

// The flag keeps a second appearance from adding a second pair of observers. They stay until the
// destructor, so the layout follows the keyboard even while another page covers this one.
void SDKMessagesViewController::viewWillAppear(bool) {
    // The bar rides on the keyboard.
    if (!m_bObserving) {
        NSNotificationCenter* centre = NSNotificationCenter::defaultCenter();
        centre->addObserverSelectorNameObject(this, [this](const NSNotification&) { layoutForKeyboard(true); },
                                              UIKeyboardWillShowNotification, nullptr);
        centre->addObserverSelectorNameObject(this, [this](const NSNotification&) { layoutForKeyboard(false); },
                                              UIKeyboardWillHideNotification, nullptr);
        m_bObserving = true;
    }
    reloadMessages();
}

void SDKMessagesViewController::viewWillDisappear(bool) {
    if (m_pToolbar && m_pToolbar->textView()->isFirstResponder()) m_pToolbar->textView()->resignFirstResponder();
}

// The state is stored before the early return, so the next layout pass can use it. In a view 568
// high the bar sits at 524, or at 568 - 44 - 216 = 308 with the keyboard up, and the list ends
// where the bar begins. The reload then brings the last row back into the changed height.
void SDKMessagesViewController::layoutForKeyboard(bool shown) {
    m_bKeyboardShown = shown;
    if (!m_pToolbar || !isViewLoaded()) return;
    const CGRect b = view()->bounds();
    const CGFloat keyboard = shown ? kKeyboardHeight : 0;
    m_pToolbar->setFrame(CGRectMake(0, b.size.height - kInputBarHeight - keyboard, b.size.width, kInputBarHeight));
    m_pList->setFrame(CGRectMake(0, 0, b.size.width, b.size.height - kInputBarHeight - keyboard));
    reloadMessages();
}

bool SDKMessagesViewController::textFieldShouldReturn(UITextField*) {
    sendPressed();
    // Tells the field to skip its own handling of the return key, as the text has just been sent.
    return false;
}

void SDKMessagesViewController::sendPressed() {
    const std::string text = m_pToolbar->textView()->text();
    // Only a wholly empty field is ignored; a text of spaces is still sent.
    if (text.empty()) return;
    didPressSendButtonWithMessageTextSenderIdSenderDisplayNameDate(text, senderId(), senderDisplayName(),
                                                                   static_cast<double>(std::time(nullptr)));
}

void SDKMessagesViewController::finishSendingMessage() {
    if (!m_pToolbar) return;
    m_pToolbar->textView()->setText("");
    reloadMessages();
}

void SDKMessagesViewController::reloadMessages() {
    if (!m_pList) return;
    while (!m_pList->subviews().empty()) m_pList->subviews().back()->removeFromSuperview();
    // These are plain pointers to views that the list keeps alive, so they must go whenever its
    // subviews do.
    m_bubbles.clear();
    const CGFloat W = m_pList->bounds().size.width;
    CGFloat y = kMargin;
    const int rows = numberOfMessages();
    for (int row = 0; row < rows; ++row) {
        const SDKMessage message = messageDataForItemAtIndex(row);
        const CGFloat top = heightForCellTopLabelAtIndex(row);
        // The height alone decides: a row that answers 0 is never asked for its stamp text.
        if (top > 0) {
            UILabel* stamp = new UILabel();
            stamp->initWithFrame(CGRectMake(0, y, W, top));
            stamp->setText(attributedTextForCellTopLabelAtIndex(row));
            stamp->setFont(UIFont::systemFontOfSize(12));
            stamp->setTextColor(UIColor::grayColor());
            stamp->setTextAlignment(NSTextAlignmentCenter);
            m_pList->addSubview(stamp);
            stamp->release();
            y += top;
        }
        const SDKMessagesBubbleImage look = messageBubbleImageDataForItemAtIndex(row);
        const CGSize size = sdk::measureText(message.text, kFontSize, false, kMaxTextWidth);
        // The first measurement only finds the width. A text 100.3 wide gets 101 + 4 = 105, and
        // its bubble 129; longer texts stop at 200 and wrap.
        const CGFloat tw = std::min<CGFloat>(kMaxTextWidth, std::ceil(size.width) + 4);
        // Wrapped at the label's own width, as it is drawn.
        const CGFloat th = std::max<CGFloat>(20, std::ceil(sdk::measureText(message.text, kFontSize, false, tw).height));
        // The text is at least 20 high, so a bubble is at least 36, slightly more than the avatar
        // beside it.
        const CGFloat bw = tw + 24, bh = th + 16;
        const CGFloat rowHeight = std::max(bh, kAvatarSize);
        // With W = 320 an outgoing avatar sits at 278 and an incoming one at 8. The column stays
        // reserved when a row has no avatar, so bubbles keep in line.
        const CGFloat avatarX = look.outgoing ? W - kMargin - kAvatarSize : kMargin;
        if (SDKMessagesAvatarImage* avatar = avatarImageDataForItemAtIndex(row)) {
            UIImageView* face = new UIImageView();
            face->initWithFrame(CGRectMake(avatarX, y + rowHeight - kAvatarSize, kAvatarSize, kAvatarSize));
            face->setImage(avatar->avatarImage());
            m_pList->addSubview(face);
            face->release();
        }
        // Outgoing bubbles grow leftwards from the avatar: one 129 wide starts at 278 - 6 - 129 =
        // 143. Incoming ones start at 48 whatever their width.
        const CGFloat bubbleX = look.outgoing ? avatarX - kGap - bw : avatarX + kAvatarSize + kGap;
        UIView* bubble = new UIView();
        // Bubble and avatar share their bottom edge, so a tall bubble grows upwards from the face.
        bubble->initWithFrame(CGRectMake(bubbleX, y + rowHeight - bh, bw, bh));
        bubble->setBackgroundColor(UIColor::colorWithCGColor(look.color));
        bubble->layer()->setCornerRadius(14);
        UILabel* text = new UILabel();
        text->initWithFrame(CGRectMake(12, 8, tw, th));
        text->setText(message.text);
        text->setNumberOfLines(0);
        text->setFont(UIFont::systemFontOfSize(kFontSize));
        text->setTextColor(look.outgoing ? UIColor::whiteColor() : UIColor::blackColor());
        bubble->addSubview(text);
        text->release();
        m_pList->addSubview(bubble);
        // Pushed once for each row, stamps and avatars left out, so the index here equals the row
        // number.
        m_bubbles.push_back(bubble);
        bubble->release();
        y += rowHeight + kMargin;
    }
    m_pList->setContentSize(CGSizeMake(W, y));
    // The last row in view.
    const CGFloat h = m_pList->bounds().size.height;
    // Content 900 high in a list of 524 scrolls to 376; content shorter than the list stays at 0
    // instead of being pushed down.
    m_pList->setContentOffset(CGPointMake(0, std::max<CGFloat>(0, y - h)));
}
