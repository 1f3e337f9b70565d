/*
 * Shows the wallpaper categories in a collection view and turns a tap on one into a change of the
 * grid behind the drawer. The list is copied from the store, or from the grid when the store is
 * empty, each time the page appears without a store list, and the cells are then filled from it. A
 * tap starts a ripple, asks the sliding container to bring the top page back and hands the tapped
 * index to the shared grid. Both pages refer to a category by its position, so the two lists have
 * to keep the same order.
 */
#include "CategoryViewController.h"

#include "SettingTableViewController.h"
#include "ThumbnailViewController.h"

#include "Foundation/NSLog.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/SDKSlidingViewController.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"

#include <cctype>

namespace talvopapers {

namespace {
const char* const kCategoryCellIdentifier = "CategoryViewCell";
const char* const kClickAnimation = "clickAnimation";
}  // namespace

CategoryViewCell* CategoryViewCell::initWithFrame(const CGRect& frame) {
    UICollectionViewCell::initWithFrame(frame);
    contentView()->addSubview(titleLabel());
    return this;
}

CategoryViewCell::~CategoryViewCell() { sdkRelease(m_pTitleLabel); }

// Builds the label on first use and keeps the reference from new, which the destructor gives back.
// The radius is half the label's width, so the badge is a circle only for a square cell: a 100 by
// 100 cell gives an 80 by 80 label with radius 40.
UILabel* CategoryViewCell::titleLabel() {
    if (!m_pTitleLabel) {
        CGRect b = contentView() ? contentView()->bounds() : bounds();
        m_pTitleLabel = new UILabel();
        m_pTitleLabel->initWithFrame(CGRectMake(10, 10, b.size.width - 20, b.size.height - 20));
        m_pTitleLabel->setTextAlignment(NSTextAlignmentCenter);
        m_pTitleLabel->setBackgroundColor(UIColor::whiteColor());
        m_pTitleLabel->setFont(UIFont::systemFontOfSize(15));
        CALayer* layer = m_pTitleLabel->layer();
        layer->setMasksToBounds(true);
        layer->setCornerRadius((b.size.width - 20) / 2);
        layer->setBorderWidth(2.0);
        layer->setBorderColor(CGColorMake(0, 0, 0, 1));
    }
    return m_pTitleLabel;
}

// Drops every '#' and a leading 0x, then reads up to eight hex digits, a length that fits an
// unsigned long. "#FF8000" gives red 255/255, green 128/255 and blue 0. With eight digits the top
// byte is ignored and the colour stays opaque. Short forms are not expanded: "F00" reads as
// 0x000F00, a dark green.
CGColor CategoryViewController::colorFromString(const std::string& text) {
    std::string hex;
    for (char c : text)
        if (c != '#') hex += c;
    if (hex.size() > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex = hex.substr(2);
    bool ok = !hex.empty() && hex.size() <= 8;
    // The cast matters because isxdigit is undefined for a negative char, which a non-ASCII byte
    // can be.
    for (char c : hex) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok) return CGColorMake(0, 0, 0, 1);
    unsigned long v = std::stoul(hex, nullptr, 16);
    return CGColorMake(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, 1);
}

void CategoryViewController::loadView() {
    UICollectionViewController::loadView();
    // The collection view becomes a child of a plain view, so that the settings button and the
    // ripple can be placed beside it and do not scroll. The page's own reference is released once
    // setView has been given it.
    UIView* page = new UIView();
    page->initWithFrame(UIScreen::mainScreen()->bounds());
    page->addSubview(collectionView());
    setView(page);
    page->release();
}

void CategoryViewController::viewDidLoad() {
    view()->setBackgroundColor(UIColor::skyBlueColor());
    UICollectionView* cv = collectionView();
    // The class must be registered under this identifier before the first dequeue, and the
    // static_cast in the cell method relies on it.
    cv->registerClassForCellWithReuseIdentifier<CategoryViewCell>(kCategoryCellIdentifier);
    cv->setFrame(CGRectMake(20, 60, 160, 400));
    cv->setBackgroundColor(UIColor::clearColor());
    cv->setShowsVerticalScrollIndicator(false);
    SDKSlidingViewController* sliding = SDKSlidingViewController::slidingViewControllerOf(this);
    // Looked up once, here: it stays null if the top page is not a navigation controller at this
    // moment, and settingBtnClicked then pushes nothing.
    transitionsNavigationController =
        sliding ? dynamic_cast<UINavigationController*>(sliding->topViewController()) : nullptr;
    fetchedRCTypes.clear();
    m_pSettingButton = UIButton::buttonWithType(UIButtonTypeCustom);
    m_pSettingButton->setImageForState(UIImage::imageNamed("setting"), UIControlStateNormal);
    // 54 up from the bottom with a height of 44 leaves a margin of 10 points.
    m_pSettingButton->setFrame(CGRectMake(10, UIScreen::mainScreen()->bounds().size.height - 54, 44, 44));
    m_pSettingButton->addTargetActionForControlEvents(
        this, [this](UIControl*) { settingBtnClicked(); }, UIControlEventTouchUpInside);
    view()->addSubview(m_pSettingButton);
}

void CategoryViewController::viewDidAppear(bool) {
    sdk::traceLog("CategoryViewController viewDidAppear");
    // The grid's stand-in category of installed packages, while the store
    // has none, and the store's list once it has one.
    const ThumbnailViewController* grid = ThumbnailViewController::sharedInstance();
    if (fetchedRCTypes.empty() || fetchedRCTypes[0].tag == ThumbnailViewController::kInstalledTag)
        fetchedRCTypes = TalvoCoreData::searchWallpaperTypeArray();
    if (fetchedRCTypes.empty() && !grid->fetchedRCTypes.empty() &&
        grid->fetchedRCTypes[0].tag == ThumbnailViewController::kInstalledTag)
        fetchedRCTypes = grid->fetchedRCTypes;
    collectionView()->reloadData();
}

int CategoryViewController::collectionViewNumberOfItemsInSection(UICollectionView*, int) {
    return static_cast<int>(fetchedRCTypes.size());
}

UICollectionViewCell* CategoryViewController::collectionViewCellForItemAtIndexPath(UICollectionView* cv,
                                                                                   NSIndexPath ip) {
    auto* cell = static_cast<CategoryViewCell*>(cv->dequeueReusableCellWithReuseIdentifierForIndexPath(kCategoryCellIdentifier, ip));
    if (!cell) return nullptr;
    // The index is checked against the current list, and an index outside it gets the cell back
    // with no text or colour set here.
    if (ip.item >= 0 && ip.item < static_cast<int>(fetchedRCTypes.size())) {
        const WallpaperType& t = fetchedRCTypes[static_cast<size_t>(ip.item)];
        cell->titleLabel()->setText(t.name);
        CGColor c = colorFromString(t.color);
        cell->titleLabel()->setTextColor(UIColor::colorWithCGColor(c));
        // The ring colour set here is also the one the ripple reads back from the layer.
        cell->titleLabel()->layer()->setBorderColor(c);
    }
    cell->setBackgroundColor(UIColor::clearColor());
    return cell;
}

void CategoryViewController::collectionViewDidSelectItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) {
    SDKSlidingViewController* sliding = SDKSlidingViewController::slidingViewControllerOf(this);
    if (sliding && sliding->topViewController())
        sliding->topViewController()->view()->layer()->setTransform(CATransform3DMakeScale(1, 1, 1));
    sdk::traceLog("didSelectItemAtIndexPath");
    // The cast gives null when there is no cell for the path, and the tap then selects the
    // category without a ripple.
    if (auto* cell = dynamic_cast<CategoryViewCell*>(cv->cellForItemAtIndexPath(ip))) runClickActionWithCell(cell);
    if (sliding) sliding->resetTopViewAnimated(true);
    ThumbnailViewController::sharedInstance()->selectSomeTypeWithIndex(ip.item);
}

// Draws an outline of the badge over the page that grows to 2.5 times its size while it fades out
// in half a second.
void CategoryViewController::runClickActionWithCell(CategoryViewCell* cell) {
    UILabel* label = cell->titleLabel();
    CGSize s = label->bounds().size;
    CGPath path;
    // The path is centred on the layer's origin, so that the scale grows it evenly from the
    // badge's middle. An 80 by 80 label gives a rectangle from -40,-40 with radius 40.
    path.shapes.push_back({CGRectMake(-s.width / 2, -s.height / 2, s.width, s.height), label->layer()->cornerRadius()});
    CAShapeLayer* ripple = CAShapeLayer::layer();
    ripple->setPath(path);
    UIView* cv = collectionView();
    // The cell's centre is in the collection view's scrolled coordinates, while the ripple is
    // added to the page's layer, so it has to be converted.
    CGPoint centre = view()->convertPointFromView(cell->center(), cv);
    ripple->setPosition(centre);
    ripple->setFillColor(CGColorMake(0, 0, 0, 0));
    // The layer's own opacity is 0 and only the animation shows it, so the ring does not flash
    // back when the animation ends.
    ripple->setOpacity(0);
    ripple->setStrokeColor(label->layer()->borderColor());
    ripple->setLineWidth(label->layer()->borderWidth());
    view()->layer()->addSublayer(ripple);

    CABasicAnimation* scale = CABasicAnimation::animationWithKeyPath("transform.scale");
    scale->setFromValue(CAAnimationValue::withTransform(CATransform3DIdentity));
    scale->setToValue(CAAnimationValue::withTransform(CATransform3DMakeScale(2.5, 2.5, 1)));
    CABasicAnimation* fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(CAAnimationValue::withNumber(1));
    fade->setToValue(CAAnimationValue::withNumber(0));
    CAAnimationGroup* group = CAAnimationGroup::animation();
    group->setAnimations({scale, fade});
    group->setDuration(0.5);
    group->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut));
    // The delegate call is what removes the layer, so it is set before the group is added to the
    // ripple.
    group->setDelegate(this);
    ripple->addAnimationForKey(group, kClickAnimation);
}

// Ripples are found by layer type, so any other CAShapeLayer put directly on this view's layer
// would go too. They are gathered first and removed afterwards, which keeps the walk apart from
// the changes to the list.
void CategoryViewController::animationDidStopFinished(CAAnimation*, bool) {
    std::vector<CALayer*> shapes;
    for (CALayer* l : view()->layer()->sublayers())
        if (dynamic_cast<CAShapeLayer*>(l)) shapes.push_back(l);
    for (CALayer* l : shapes) l->removeFromSuperlayer();
}

void CategoryViewController::settingBtnClicked() {
    sdk::traceLog("---------settingBtnClicked");
    SettingTableViewController* settings = new SettingTableViewController();
    settings->initWithStyle(UITableViewStyleGrouped);
    if (SDKSlidingViewController* sliding = SDKSlidingViewController::slidingViewControllerOf(this))
        sliding->resetTopViewAnimated(true);
    if (transitionsNavigationController) transitionsNavigationController->pushViewControllerAnimated(settings, true);
    // After a push the navigation stack holds the page; without a navigation controller this
    // release frees it.
    settings->release();
}

}  // namespace talvopapers
