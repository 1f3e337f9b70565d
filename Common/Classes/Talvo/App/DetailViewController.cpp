/*
 * Shows wallpapers full screen in a sideways pager, with a tool bar, two panels and a mock-up
 * picture laid over it. openFromGrid hands over the items and the starting row before the page is
 * pushed, and the cells then load their pictures through targets that record whether a real
 * picture has arrived. Bar presses come back through the delegate methods, which open panels, show
 * a mock-up, save or share. m_nTapTarget ties these together by saying what a tap on the page
 * does: 0 nothing, 1 close the open panel, 2 leave the mock-up for the preview panel.
 */
#include "DetailViewController.h"

#include "TalvoAppServices.h"
#include "TalvoShareUtils.h"

#include "TalvoSystemInfo.h"

#include "AssetsLibrary/ALAssetsLibrary.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "HTTPClient/SDKReachability.h"
#include "UIKit/SDKProgressHUD.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"

namespace talvopapers {

const char* const AnalyticsEventPreview = "Preview";
const char* const AnalyticsEventSave = "Save";

namespace {

const char* const kDetailCellIdentifier = "DetailViewCell";

// A detail cell's picture: the placeholder comes by name and is not the
// item's picture; downloaded bytes are.
class DetailImageTarget : public ImageTarget {
public:
    // The cell holds the target and drops it when it goes, so the target
    // holds the cell's image view only (holding the cell would be a cycle).
    explicit DetailImageTarget(DetailViewCell* cell) : m_pCell(cell), m_pView(cell->imageView()) { m_pView->retain(); }
    ~DetailImageTarget() override { m_pView->release(); }
    // The string is either a placeholder's resource name or the picture's bytes, told apart by
    // comparing it with the two names that the cell method passes. Data that gives no image leaves
    // both the view and the cell's flag as they were. The flag is what lets getCurrentImage refuse
    // a placeholder.
    void setImageData(const std::string& bytes) override {
        const bool placeholder = bytes == "prebg" || bytes == "prebg-568h";
        UIImage* image = placeholder ? UIImage::imageNamed(bytes) : UIImage::imageWithData(bytes, 2);
        if (!image) return;
        m_pView->setImage(image);
        m_pCell->setHasPicture(!placeholder);
    }

private:
    DetailViewCell* m_pCell;
    UIImageView* m_pView;
};

std::string bundleFile(const std::string& name, const std::string& type) {
    return NSBundle::mainBundle()->pathForResourceOfType(name, type);
}

}  // namespace

// Layout and mock-up ---------------------------------------------------------------

CGPoint DetailLayout::targetContentOffsetForProposedContentOffset(CGPoint) const {
    // The proposed offset is ignored and the grid's selected item decides: row 3 on a screen 320
    // wide gives x = 960, and no selection gives 0.
    ThumbnailViewController* grid = ThumbnailViewController::sharedInstance();
    int row = grid->itemIndexPath ? grid->itemIndexPath->item : 0;
    return CGPointMake(UIScreen::mainScreen()->bounds().size.width * row, 0);
}

void StaticPreView::setLockScreenImage() {
    // The file is looked up by its exact name, so the screen variant and the @2x suffix are
    // written out here.
    const char* name = TalvoSystemInfo::isIphone5() ? "lockscreen-568h@2x" : "lockscreen@2x";
    setImage(UIImage::imageWithContentsOfFile(bundleFile(name, "png")));
}

void StaticPreView::setHomePageImage() {
    const char* name = TalvoSystemInfo::isIphone5() ? "mainpage-568h@2x" : "mainpage@2x";
    setImage(UIImage::imageWithContentsOfFile(bundleFile(name, "png")));
}

// Page --------------------------------------------------------------------------

void DetailViewController::openFromGrid(ThumbnailViewController* grid, const std::vector<WallpaperItem>& items,
                                        int row) {
    UINavigationController* nav = grid->navigationController();
    // Without a navigation stack there is nowhere to push the page, so nothing is created.
    if (!nav) return;
    UICollectionViewFlowLayout* layout = new UICollectionViewFlowLayout();
    layout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    // Items as large as the screen with no spacing put page i at i times the width. Paging and the
    // starting offset in viewWillAppear both depend on this.
    layout->setItemSize(UIScreen::mainScreen()->bounds().size);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    DetailViewController* page = new DetailViewController();
    page->initWithCollectionViewLayout(layout);
    layout->release();
    // The items and the row must be set before the push, because the pager's item count and its
    // first offset are read from them as the page comes up.
    page->setFetchedRCItems(items);
    page->setSelectedIndex(row);
    nav->pushViewControllerAnimated(page, true);
    page->release();
}

DetailViewController::~DetailViewController() {
    // The observer's callback captures this page, so it must be removed before the page is gone.
    if (m_bObserving) NSNotificationCenter::defaultCenter()->removeObserver(this);
    // The bars may outlive the page (a pending animation holds them).
    if (isViewLoaded()) {
        toolsView()->setDelegate(nullptr);
        previewTools()->setDelegate(nullptr);
        shareTools()->setDelegate(nullptr);
    }
    sdkRelease(m_pLibrary);
}

// The bars are not kept in members but found by tag, here and in the next three accessors. Each
// tag must stay unique under the view and belong to the type it is cast to, and viewDidLoad must
// have run, or the result is null.
DetailToolsView* DetailViewController::toolsView() {
    return static_cast<DetailToolsView*>(view()->viewWithTag(kToolsTag));
}
PreviewTools* DetailViewController::previewTools() {
    return static_cast<PreviewTools*>(view()->viewWithTag(kPreviewToolsTag));
}
ShareTools* DetailViewController::shareTools() { return static_cast<ShareTools*>(view()->viewWithTag(kShareToolsTag)); }
StaticPreView* DetailViewController::staticPreView() {
    return static_cast<StaticPreView*>(view()->viewWithTag(kStaticPreViewTag));
}

void DetailViewController::loadView() {
    // The pager inside a view of the page's own: the bars added beside it
    // stay where they are while the pages move under them.
    UICollectionViewController::loadView();
    UICollectionView* pager = collectionView();
    UIView* page = new UIView();
    page->initWithFrame(UIScreen::mainScreen()->bounds());
    page->addSubview(pager);
    setView(page);
    page->release();
}

void DetailViewController::viewDidLoad() {
    view()->setBackgroundColor(UIColor::whiteColor());
    UICollectionView* pager = collectionView();
    pager->setBackgroundColor(UIColor::whiteColor());
    pager->registerClassForCellWithReuseIdentifier<DetailViewCell>(kDetailCellIdentifier);
    pager->setPagingEnabled(true);
    pager->setShowsHorizontalScrollIndicator(false);

    // Both panels end where the tool bar starts. With a screen height of 568 the bar is at 524,
    // the preview panel at 376 and the share panel at 424.
    const CGFloat H = UIScreen::mainScreen()->bounds().size.height;
    DetailToolsView* tools = new DetailToolsView();
    tools->initWithFrame(CGRectMake(0, H - 44, 320, 44));
    tools->setTag(kToolsTag);
    tools->setDelegate(this);
    PreviewTools* preview = new PreviewTools();
    preview->initWithFrame(CGRectMake(0, H - 44 - 148, 320, 148));
    preview->setTag(kPreviewToolsTag);
    preview->setHidden(true);
    preview->setDelegate(this);
    ShareTools* share = new ShareTools();
    share->initWithFrame(CGRectMake(0, H - 44 - 100, 320, 100));
    share->setTag(kShareToolsTag);
    share->setHidden(true);
    share->setDelegate(this);
    StaticPreView* mockup = new StaticPreView();
    mockup->initWithFrame(UIScreen::mainScreen()->bounds());
    mockup->setTag(kStaticPreViewTag);
    mockup->setHidden(true);
    // The order sets the stacking: the mock-up goes in last and so covers the pager and the bars.
    // The view holds each one after its release.
    for (UIView* v : {static_cast<UIView*>(tools), static_cast<UIView*>(preview), static_cast<UIView*>(share),
                      static_cast<UIView*>(mockup)}) {
        view()->addSubview(v);
        v->release();
    }

    UISwipeGestureRecognizer* swipe = new UISwipeGestureRecognizer();
    swipe->setDirection(UISwipeGestureRecognizerDirectionDown);
    swipe->addTargetAction(this, [this](UIGestureRecognizer* g) { backToHomePage(g); });
    view()->addGestureRecognizer(swipe);
    swipe->release();
    // One tap recogniser serves the whole page; what it does is decided by m_nTapTarget when the
    // tap comes.
    UITapGestureRecognizer* tap = new UITapGestureRecognizer();
    tap->setNumberOfTapsRequired(1);
    tap->addTargetAction(this, [this](UIGestureRecognizer* g) { handleTapGesture(g); });
    view()->addGestureRecognizer(tap);
    tap->release();

    m_nTapTarget = 0;
    m_bNetworkNotReachable = false;
    // Dropping an earlier library first keeps a second load of the view from leaking it.
    sdkRelease(m_pLibrary);
    m_pLibrary = new ALAssetsLibrary();
    NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, [this](const NSNotification& n) { networkStatusChange(n); }, sdk::ReachabilityDidChangeNotification,
        nullptr);
    m_bObserving = true;
}

void DetailViewController::viewWillAppear(bool animated) {
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHiddenAnimated(true, animated);
    UICollectionView* pager = collectionView();
    // Moves the pager to the chosen item without animation: index 3 with a width of 320 gives x =
    // 960.
    pager->setContentOffset(CGPointMake(pager->bounds().size.width * m_nSelectedIndex, 0));
}

void DetailViewController::viewDidAppear(bool) {
    // The flag is cleared in viewDidLoad and set only by a notification, so the toast needs a
    // change to have been reported since then.
    if (m_bNetworkNotReachable) showNetworkErrorToast();
}

void DetailViewController::viewWillDisappear(bool animated) {
    if (UINavigationController* nav = navigationController()) nav->setNavigationBarHiddenAnimated(false, animated);
}

int DetailViewController::collectionViewNumberOfItemsInSection(UICollectionView*, int) {
    return static_cast<int>(m_items.size());
}

UICollectionViewCell* DetailViewController::collectionViewCellForItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) {
    auto* cell = static_cast<DetailViewCell*>(cv->dequeueReusableCellWithReuseIdentifierForIndexPath(kDetailCellIdentifier, ip));
    if (!cell) return nullptr;
    // From here to the target's reset, everything a reused cell may still carry from another item
    // is cleared. This comes before the range check, so that even a cell without an item comes
    // back empty and marked as having no picture.
    cell->imageView()->setFrame(cell->bounds());
    // The picture covers the screen as the home screen shows a wallpaper
    // (a picture of another shape is cut at its edges, not boxed in white),
    // so that the lock-screen and home-screen mock-ups over it match.
    cell->imageView()->setContentMode(UIViewContentModeScaleAspectFill);
    cell->imageView()->setClipsToBounds(true);
    cell->imageView()->downloadView()->setHidden(true);
    cell->imageView()->setImage(nullptr);
    cell->setHasPicture(false);
    cell->imageTarget.reset();
    const int n = static_cast<int>(m_items.size());
    const int r = ip.item;
    if (n == 0 || r < 0 || r >= n) return cell;
    const WallpaperItem& item = m_items[static_cast<size_t>(r)];
    // A new target is made for each use of the cell, and the cell keeps it so that it lives as
    // long as it serves that item.
    auto target = std::make_shared<DetailImageTarget>(cell);
    cell->imageTarget = target;
    TalvoPostUtils* session = TalvoPostUtils::sharedInstance();
    session->downloadImageForImageView(target, item.localpath, TalvoSystemInfo::isIphone5() ? "prebg-568h" : "prebg");
    // The neighbours are requested too, so that a swipe either way finds its picture sooner. With
    // 5 items, row 2 asks for 1 and 3, while row 0 asks only for 1.
    if (r > 0) session->downloadImageForLocalpath(m_items[static_cast<size_t>(r - 1)].localpath);
    if (r + 1 < n) session->downloadImageForLocalpath(m_items[static_cast<size_t>(r + 1)].localpath);
    return cell;
}

// Only records the state; the toast is left to viewDidAppear. A notification without a status item
// is read as -1.
void DetailViewController::networkStatusChange(const NSNotification& notification) {
    auto it = notification.userInfo().find(sdk::ReachabilityNotificationStatusItem);
    int status = it == notification.userInfo().end() ? -1 : it->second.intValue();
    m_bNetworkNotReachable = status == sdk::Reachability::NotReachable;
}

void DetailViewController::toast(const char* key, const char* titleKey) {
    sdk::makeToast(view(), NSLocalizedString(key), 2.0, "center", titleKey ? NSLocalizedString(titleKey) : "");
}

void DetailViewController::showNetworkErrorToast() { toast("NetworkReachableError", "ToastTitle"); }

void DetailViewController::backToHomePage(UIGestureRecognizer*) {
    if (UINavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Steps back one level per tap: from the mock-up (2) to the preview panel (1), then to the bare
// page (0), where a tap does nothing.
void DetailViewController::handleTapGesture(UIGestureRecognizer*) {
    switch (m_nTapTarget) {
    case 1:
        // Both are called without asking which is open, because closePanel ignores a hidden panel.
        hidePreView();
        hideShareView();
        m_nTapTarget = 0;
        break;
    case 2:
        staticPreView()->setHidden(true);
        toolsView()->setHidden(false);
        previewTools()->setHidden(false);
        // The panel is shown at once here, without openPanel's fade, so its alpha is set in full
        // in case a fade left it lower.
        previewTools()->setAlpha(1);
        m_nTapTarget = 1;
        break;
    default: break;
    }
}

// The cases are the indexes DetailToolsView sends, left to right: back, preview, save, share.
void DetailViewController::btnClickedType(int index) {
    switch (index) {
    case 0: backToHomePage(nullptr); break;
    case 1:
        TalvoAnalytics::sharedInstance()->event(AnalyticsEventPreview);
        showPreView();
        break;
    case 2:
        TalvoAnalytics::sharedInstance()->event(AnalyticsEventSave);
        saveImage();
        break;
    case 3: showShareView(); break;
    default: break;
    }
}

void DetailViewController::previewToolsBtnClicked(int index) {
    if (index == 4) showPreViewWithLockScreen(false);
    else if (index == 5) showPreViewWithLockScreen(true);
}

// Fades a panel in, after fading the other out if that one is showing, so a switch takes two fades
// of kFadeDuration. A panel already showing is left alone, which also makes a second press during
// the fade harmless to its alpha.
void DetailViewController::openPanel(UIView* panel, UIView* other) {
    if (!panel->isHidden()) return;
    m_nTapTarget = 1;
    // The panel is unhidden at alpha 0 first, since a hidden view would not show the fade.
    panel->setHidden(false);
    panel->setAlpha(0);
    if (other->isHidden()) {
        UIView::animateWithDurationAnimations(kFadeDuration, [panel] { panel->setAlpha(1); });
        return;
    }
    // The completion runs after this method has returned and uses both raw pointers, so each gets
    // a reference that the completion gives back as its last step.
    panel->retain();
    other->retain();
    UIView::animateWithDurationAnimationsCompletion(
        kFadeDuration, [other] { other->setAlpha(0); },
        [panel, other](bool) {
            other->setHidden(true);
            UIView::animateWithDurationAnimations(kFadeDuration, [panel] { panel->setAlpha(1); });
            panel->release();
            other->release();
        });
}

void DetailViewController::closePanel(UIView* panel) {
    if (panel->isHidden()) return;
    panel->retain();
    UIView::animateWithDurationAnimationsCompletion(
        kFadeDuration, [panel] { panel->setAlpha(0); },
        [panel](bool) {
            // Hidden only once the fade has ended, or the panel would vanish at once. Its alpha
            // stays 0, so whoever shows it again must set the alpha, as openPanel and
            // handleTapGesture do.
            panel->setHidden(true);
            panel->release();
        });
}

// Each panel names the other as the one to replace, which keeps the two from staying open
// together.
void DetailViewController::showPreView() { openPanel(previewTools(), shareTools()); }
void DetailViewController::showShareView() { openPanel(shareTools(), previewTools()); }
void DetailViewController::hidePreView() { closePanel(previewTools()); }
void DetailViewController::hideShareView() { closePanel(shareTools()); }

// Swaps the preview panel and the tool bar for the mock-up, leaving the wallpaper visible under
// it. With state 2 the next tap brings both back.
void DetailViewController::showPreViewWithLockScreen(bool lock) {
    m_nTapTarget = 2;
    StaticPreView* mockup = staticPreView();
    if (lock) mockup->setLockScreenImage();
    else mockup->setHomePageImage();
    mockup->setHidden(false);
    previewTools()->setHidden(true);
    toolsView()->setHidden(true);
}

DetailViewCell* DetailViewController::currentCell() {
    UICollectionView* pager = collectionView();
    const CGRect b = pager->bounds();
    // A scroll view's bounds origin is its content offset, so this point is in the same
    // coordinates as the cells' frames. At offset 400 with a width of 320 the middle is x = 560,
    // which falls in page 1, from 320 to 640.
    const CGPoint middle = CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2);
    std::vector<UICollectionViewCell*> cells = pager->visibleCells();
    // The page under the middle of the screen (the first visible one while
    // the pager is at rest, when it is the only one).
    for (UICollectionViewCell* c : cells)
        if (CGRectContainsPoint(c->frame(), middle)) return dynamic_cast<DetailViewCell*>(c);
    return cells.empty() ? nullptr : dynamic_cast<DetailViewCell*>(cells.front());
}

// Returns null when there is no cell or its picture has not arrived; saving and sharing then do
// nothing.
UIImage* DetailViewController::getCurrentImage() {
    DetailViewCell* cell = currentCell();
    // The placeholder shown while the picture loads is not the wallpaper.
    if (!cell || !cell->hasPicture()) return nullptr;
    return cell->imageView()->image();
}

void DetailViewController::saveImage() {
    // An open panel is closed first, and the tap state goes back to 0 with it, as in
    // handleTapGesture.
    if (m_nTapTarget == 1) {
        hidePreView();
        hideShareView();
        m_nTapTarget = 0;
    }
    UIImage* image = getCurrentImage();
    if (!image) return;
    // The library may finish after the page has been popped, so the page and the image are held
    // until the block has run. The page's own release comes last in the block, because it may
    // destroy the page.
    retain();
    image->retain();
    m_pLibrary->saveImageToAlbumWithCompletionBlock(image, NSLocalizedString("TalvoAlbum"),
                                                    [this, image](const std::string& error) {
                                                        if (!error.empty()) NSLog("Big error: %s", error.c_str());
                                                        imageDidFinishSavingWithErrorContextInfo(image, error);
                                                        image->release();
                                                        release();
                                                    });
}

// An empty error string means success. The toast has no title in either case.
void DetailViewController::imageDidFinishSavingWithErrorContextInfo(UIImage*, const std::string& error) {
    toast(error.empty() ? "SaveSuccess" : "SaveFailed", nullptr);
}

void DetailViewController::shareToolsBtnClicked(int index) {
    UIImage* image = getCurrentImage();
    if (!image) return;
    TalvoShareUtils* share = TalvoShareUtils::sharedInstance();
    // The numbers are those of ShareTools::indexForTag, and an unknown one is ignored. The page
    // passes itself as the controller for the share to start from.
    switch (index) {
    case 6: share->shareToSinaWeiboWithImageRootController(image, this); break;
    case 7: share->shareToWeiXinWithImageRootController(image, this); break;
    case 8: share->shareToTCWeiboWithImageRootController(image, this); break;
    default: break;
    }
}

}  // namespace talvopapers
