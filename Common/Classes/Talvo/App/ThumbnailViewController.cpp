/*
 * Shows a grid of wallpaper thumbnails for one category at a time, read from the local store and
 * refreshed through TalvoPostUtils. The first appearance asks for the categories;
 * typesDownloadFinish reads them from the store and asks for the selected category's items, and
 * itemsDownloadFinish reads those and redraws. With no category stored, the packages found on the
 * device fill a single category tagged kInstalledTag, which the refresh, thumbnail and caption
 * code tests for. The methods share fetchedRCTypes, fetchedRCItems and selectedIndex, and the
 * index must lie inside the category list whenever that list is not empty. A tap opens the detail
 * page or, in the last category, downloads the package or opens its preview.
 */
#include "ThumbnailViewController.h"

#include "CatalogueSettings.h"
#include "TalvoAppDelegate.h"
#include "TalvoConstants.h"
#include "TalvoImageCache.h"

#include "Foundation/NSBundle.h"
#include "Foundation/PackageContract.h"
#include "Foundation/NSLog.h"
#include "UIKit/SDKProgressHUD.h"
#include "UIKit/SDKSlidingViewController.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIRefreshControl.h"
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <dirent.h>

namespace talvopapers {

namespace {

const char* const kThumbnailCellIdentifier = "ThumbnailViewCell";
// Doubles as a marker: CellImageTarget compares incoming bytes with this name to tell the
// placeholder from picture data.
const char* const kPlaceholderImage = "vbg";
// Used for the layout and for the size delegate, so both agree. With no spacing between items
// three cells take 318 points, which fits a row 320 points wide.
const CGFloat kItemWidth = 106, kItemHeight = 159;

ThumbnailViewController* s_shared = nullptr;

// The session's view of a cell's thumbnail: it lives as long as the cell
// waits for this item, so a late image for a reused cell is dropped.
class CellImageTarget : public ImageTarget {
public:
    // The target keeps its own reference to the view, so the view stays valid even if someone else
    // holds the target after the cell is gone.
    explicit CellImageTarget(CellImageView* view) : m_pView(view) { view->retain(); }
    ~CellImageTarget() override { m_pView->release(); }
    int urlIndex() const override { return m_pView->urlIndex(); }
    void setImageData(const std::string& bytes) override {
        // The placeholder comes by name, downloaded thumbnails as bytes.
        UIImage* image = bytes == kPlaceholderImage ? UIImage::imageNamed(bytes) : UIImage::imageWithData(bytes, 2);
        // Data that does not decode leaves the picture already shown, normally the placeholder, in
        // place.
        if (image) m_pView->setImage(image);
    }

private:
    CellImageView* m_pView;
};

}  // namespace

// Cell --------------------------------------------------------------------------

CellImageView::~CellImageView() { sdkRelease(m_pDownloadView); }

// The small badge in the bottom right corner, made on first use and hidden until zipDownloaded or
// zipDownloading gives it an image. In a view of 106 by 159 its origin is (86, 139). The pointer
// keeps the reference from new, which the destructor releases.
UIImageView* CellImageView::downloadView() {
    if (!m_pDownloadView) {
        m_pDownloadView = new UIImageView();
        CGRect b = bounds();
        m_pDownloadView->initWithFrame(CGRectMake(b.size.width - 20, b.size.height - 20, 20, 20));
        m_pDownloadView->setHidden(true);
        addSubview(m_pDownloadView);
    }
    return m_pDownloadView;
}

ThumbnailViewCell* ThumbnailViewCell::initWithFrame(const CGRect& frame) {
    // The base class goes first because the next line needs the content view to be there.
    UICollectionViewCell::initWithFrame(frame);
    contentView()->addSubview(imageView());
    return this;
}

ThumbnailViewCell::~ThumbnailViewCell() {
    // Gives up the cell's share of the target, which holds a reference to the image view of its
    // own, apart from the one released on the next line.
    imageTarget.reset();
    sdkRelease(m_pImageView);
    sdkRelease(m_pCaption);
}

// The label is made only when a first text arrives, so cells that never carry a caption have none.
// An empty text hides the label and keeps it for the cell's next use.
void ThumbnailViewCell::setCaption(const std::string& text) {
    if (text.empty()) {
        if (m_pCaption) m_pCaption->setHidden(true);
        return;
    }
    if (!m_pCaption) {
        m_pCaption = new UILabel();
        const CGRect b = bounds();
        // A band 36 points high along the bottom edge; in a cell 159 points high it starts at 123.
        m_pCaption->initWithFrame(CGRectMake(0, b.size.height - 36, b.size.width, 36));
        m_pCaption->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.55));
        m_pCaption->setTextColor(UIColor::whiteColor());
        m_pCaption->setFont(UIFont::systemFontOfSize(UIFont::smallSystemFontSize()));
        m_pCaption->setTextAlignment(NSTextAlignmentCenter);
        // Two lines fit the form installedCaption builds, with the name above the identifier.
        m_pCaption->setNumberOfLines(2);
        contentView()->addSubview(m_pCaption);
    }
    m_pCaption->setText(text);
    m_pCaption->setHidden(false);
}

CellImageView* ThumbnailViewCell::imageView() {
    if (!m_pImageView) {
        m_pImageView = new CellImageView();
        m_pImageView->initWithFrame(contentView() ? contentView()->frame() : bounds());
        m_pImageView->setContentMode(UIViewContentModeScaleAspectFit);
        m_pImageView->setBackgroundColor(UIColor::clearColor());
    }
    return m_pImageView;
}

// Puts the badge back in the corner after the image view's frame was set again. It also creates
// the badge if the cell has none yet, still hidden.
void ThumbnailViewCell::resetDownloadView() {
    CGRect b = imageView()->bounds();
    imageView()->downloadView()->setFrame(CGRectMake(b.size.width - 20, b.size.height - 20, 20, 20));
}

void ThumbnailViewCell::zipDownloaded() {
    UIImageView* badge = imageView()->downloadView();
    badge->setImage(UIImage::imageNamed("downloaded"));
    badge->setHidden(false);
}

void ThumbnailViewCell::zipDownloading() {
    UIImageView* badge = imageView()->downloadView();
    badge->setImage(UIImage::imageNamed("downloading"));
    badge->setHidden(false);
}

// Page ----------------------------------------------------------------------------

ThumbnailViewController* ThumbnailViewController::sharedInstance() {
    if (!s_shared) {
        UICollectionViewFlowLayout* layout = new UICollectionViewFlowLayout();
        layout->setItemSize(CGSizeMake(kItemWidth, kItemHeight));
        layout->setMinimumInteritemSpacing(0);
        layout->setMinimumLineSpacing(1);
        s_shared = new ThumbnailViewController();
        s_shared->initWithCollectionViewLayout(layout);
        // Drops only the local reference; the page needs the layout for as long as it lives, so
        // this must come after the page has been initialised with it.
        layout->release();
    }
    return s_shared;
}

void ThumbnailViewController::resetSharedInstance() {
    if (!s_shared) return;
    // The session is told to forget the page before the release, so it is not left with a pointer
    // to a freed object.
    if (TalvoPostUtils::sharedInstance()) TalvoPostUtils::sharedInstance()->setGridPage(nullptr);
    ThumbnailViewController* old = s_shared;
    // Cleared before the release, so a call to sharedInstance made while the old page is torn down
    // builds a new one instead of returning the dying one.
    s_shared = nullptr;
    old->release();
}

ThumbnailViewController::~ThumbnailViewController() { sdkRelease(m_pRefreshControl); }

void ThumbnailViewController::viewDidLoad() {
    sdk::traceLog("ThumbnailViewController viewDidLoad");
    UIBarButtonItem* more = new UIBarButtonItem();
    more->initWithImageStyleTargetAction(UIImage::imageNamed("more"), UIBarButtonItemStylePlain, this,
                                         [this](UIBarButtonItem*) { openSidebar(); });
    navigationItem()->setLeftBarButtonItem(more);
    // The navigation item holds the button from here on, so the local reference is given back. The
    // refresh button below follows the same pattern.
    more->release();
    UIBarButtonItem* refresh = new UIBarButtonItem();
    refresh->initWithBarButtonSystemItemTargetAction(UIBarButtonSystemItemRefresh, this,
                                                     [this](UIBarButtonItem*) { refreshData(); });
    navigationItem()->setRightBarButtonItem(refresh);
    refresh->release();

    view()->setBackgroundColor(UIColor::snowColor());
    UICollectionView* cv = collectionView();
    cv->setBackgroundColor(UIColor::clearColor());
    // The page keeps this reference besides the one the collection view takes, because later
    // methods start and stop the control through the member; the destructor releases it.
    m_pRefreshControl = new UIRefreshControl();
    m_pRefreshControl->setTintColor(UIColor::grayColor());
    m_pRefreshControl->addTargetActionForControlEvents(
        this, [this](UIControl*) { refreshCollectionView(); }, UIControlEventValueChanged);
    cv->addSubview(m_pRefreshControl);
    // Lets the user pull to refresh even when the items do not fill the page.
    cv->setAlwaysBounceVertical(true);
    cv->registerClassForCellWithReuseIdentifier<ThumbnailViewCell>(kThumbnailCellIdentifier);
    selectedIndex = 0;
    // Arms the fetch for the next viewDidAppear; loading the view again would therefore fetch
    // again.
    isFirstLaunch = true;
    itemIndexPath.reset();
}

void ThumbnailViewController::viewWillAppear(bool) {}

// Starts the download chain once per loaded view. Later appearances only redraw the rows already
// in memory, for instance after returning from a detail page.
void ThumbnailViewController::viewDidAppear(bool) {
    sdk::traceLog("viewDidAppear");
    if (isFirstLaunch) {
        isFirstLaunch = false;
        // Raised before the request, so that an answer arriving at once would still find an
        // overlay to remove.
        showHUD();
        configureMainView();
    }
    collectionView()->reloadData();
}

void ThumbnailViewController::configureMainView() { TalvoPostUtils::sharedInstance()->postForWallpaperTypes(); }

void ThumbnailViewController::showHUD() {
    UINavigationController* nav = navigationController();
    UIView* host = nav ? nav->view() : view();
    // The tag keeps it to one overlay per host. removeHUD takes away a single view, so a second
    // one would be left standing.
    if (host->viewWithTag(kHUDTag)) return;
    SDKProgressHUD* hud = new SDKProgressHUD();
    hud->initWithView(host);
    hud->setDimBackground(true);
    hud->setTag(kHUDTag);
    host->addSubview(hud);
    hud->show(true);
    hud->release();
}

void ThumbnailViewController::removeHUD() {
    UINavigationController* nav = navigationController();
    // Must choose the host the same way as showHUD, or the tag lookup would search the wrong view.
    // With no overlay up this does nothing.
    UIView* host = nav ? nav->view() : view();
    if (UIView* hud = host->viewWithTag(kHUDTag)) hud->removeFromSuperview();
}

// The live category is recognised by position alone: the last in the list, so index 4 of five. The
// installed category is the only one in its list, so index 0 equals 1 - 1 and it counts as live
// too, which sends its taps to the preview.
bool ThumbnailViewController::isLiveCategorySelected() const {
    return !fetchedRCTypes.empty() && selectedIndex == static_cast<int>(fetchedRCTypes.size()) - 1;
}

void ThumbnailViewController::updateNaviBar() {
    // An index outside the list keeps the present title.
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(fetchedRCTypes.size())) return;
    setTitle(fetchedRCTypes[static_cast<size_t>(selectedIndex)].name);
}

void ThumbnailViewController::openSidebar() {
    if (SDKSlidingViewController* sliding = SDKSlidingViewController::slidingViewControllerOf(this))
        sliding->anchorTopViewToRightAnimated(true);
}

// The middle step of the download chain: takes the categories from the store, not from an
// argument, then asks for the selected category's items through refreshCollectionView.
void ThumbnailViewController::typesDownloadFinish() {
    sdk::traceLog("typesDownloadFinish");
    fetchedRCTypes = TalvoCoreData::searchWallpaperTypeArray();
    if (fetchedRCTypes.empty()) {
        // Nothing listed: the chain ends here, so the overlay goes and the
        // user hears why (it would otherwise stay up for good), over what
        // the device holds.
        removeHUD();
        // Comes before the toast, whose wording depends on whether this put a category into the
        // list.
        showInstalledPackages();
        showNetworkErrorToast();
        return;
    }
    // A shorter list than before keeps the selection inside it.
    if (selectedIndex >= static_cast<int>(fetchedRCTypes.size()))
        selectedIndex = static_cast<int>(fetchedRCTypes.size()) - 1;
    updateNaviBar();
    refreshCollectionView();
}

// Requests fresh data without touching the rows on show; those change when itemsDownloadFinish
// runs. Only an empty list is checked here, so callers must have brought selectedIndex into range.
void ThumbnailViewController::refreshCollectionView() {
    if (fetchedRCTypes.empty()) return;
    sdk::traceLog("refreshCollectionView has type data");
    const WallpaperType& t = fetchedRCTypes[static_cast<size_t>(selectedIndex)];
    // The installed packages stand in for a catalogue not reached yet: a
    // refresh asks for the catalogue's categories again.
    if (t.tag == kInstalledTag) {
        TalvoPostUtils::sharedInstance()->postForWallpaperTypes();
        return;
    }
    // The timestamp stored for the category wins; the time in the listing is used only when the
    // store has none.
    std::string time = TalvoCoreData::searchWallpaperTypeTimestampByTypeTag(t.tag).value_or(t.time);
    TalvoPostUtils::sharedInstance()->postForWallpaperItemsByTypeTag(t.tag, time);
}

void ThumbnailViewController::itemsDownloadFinish() {
    sdk::traceLog("itemsDownloadFinish");
    // The overlay and the refresh control are both ended before the first early return, so neither
    // stays up when there is nothing to show.
    removeHUD();
    if (m_pRefreshControl) m_pRefreshControl->endRefreshing();
    if (fetchedRCTypes.empty()) return;
    // Reads the category selected now, which may no longer be the one whose request has just
    // finished if the user switched meanwhile.
    fetchedRCItems = TalvoCoreData::searchWallpaperItemsArrayByTypeTag(fetchedRCTypes[static_cast<size_t>(selectedIndex)].tag);
    if (!fetchedRCItems.empty()) collectionView()->reloadData();
}

void ThumbnailViewController::refreshData() {
    // Without real catalogue categories there are no items to ask for, so the chain restarts at
    // the categories, under the overlay.
    if (fetchedRCTypes.empty() || fetchedRCTypes[0].tag == kInstalledTag) {
        sdk::traceLog("get Types");
        showHUD();
        TalvoPostUtils::sharedInstance()->postForWallpaperTypes();
        return;
    }
    sdk::traceLog("beginRefreshing");
    // A refresh already running makes a second press of the button do nothing.
    if (m_pRefreshControl && !m_pRefreshControl->isRefreshing()) {
        // Scrolls the content down to bring the control into view. In UIKit, beginRefreshing sends
        // no value-changed event, so the request is started by hand two lines below.
        collectionView()->setContentOffset(CGPointMake(0, -150));
        m_pRefreshControl->beginRefreshing();
        refreshCollectionView();
    }
}

// Switches the grid to another category in two steps: the stored items appear at once, then a
// request brings newer ones. The running refresh indicator is ended first, even when the index
// turns out to be refused.
void ThumbnailViewController::selectSomeTypeWithIndex(int index) {
    if (m_pRefreshControl) m_pRefreshControl->endRefreshing();
    // The drawer's row may name a category past the grid's own list (the
    // two lists are fetched at different times): refused.
    if (index < 0 || index >= static_cast<int>(fetchedRCTypes.size())) {
        NSLog("selectSomeTypeWithIndex: index %d is outside the %zu listed categories", index, fetchedRCTypes.size());
        return;
    }
    selectedIndex = index;
    updateNaviBar();
    reloadData();
    refreshCollectionView();
}

void ThumbnailViewController::reloadData() {
    if (fetchedRCTypes.empty()) return;
    const std::string& tag = fetchedRCTypes[static_cast<size_t>(selectedIndex)].tag;
    // The installed category's rows are built from the configuration folder each time, while a
    // catalogue category's rows come from the store.
    fetchedRCItems = tag == kInstalledTag ? installedPackages() : TalvoCoreData::searchWallpaperItemsArrayByTypeTag(tag);
    collectionView()->reloadData();
}

void ThumbnailViewController::networkNotReachable() {
    sdk::traceLog("------------ 断网");
    removeHUD();
    // What is shown is settled first, so that the message can say whether
    // anything is.
    refreshCurrentDataForNetworkError();
    showNetworkErrorToast();
}

void ThumbnailViewController::showNetworkErrorToast() {
    TalvoAppDelegate* app = TalvoAppDelegate::appDelegate();
    // The window is preferred, so the message shows over whichever page is in front; the page's
    // own view serves when there is no window.
    UIView* on = app && app->window() ? static_cast<UIView*>(app->window()) : view();
    // The installed category counts as something stored, so the "nothing stored" text appears only
    // when the device holds no packages either.
    const char* message = fetchedRCTypes.empty() ? "NetworkReachableErrorNothingStored" : "NetworkReachableError";
    sdk::makeToast(on, NSLocalizedString(message), 2.0, "center", NSLocalizedString("ToastTitle"));
}

// Builds grid items from the files on the device: collects the identifiers, sorts them, then fills
// in what the store knows about each. A folder that is missing or cannot be opened gives an empty
// list.
std::vector<WallpaperItem> ThumbnailViewController::installedPackages() {
    // Each installed package has its configuration in the configuration
    // folder.
    std::vector<std::string> ids;
    const std::string folder = sdk::package::packagesRoot() + "/" + sdk::package::kConfigFolder;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string id;
            // Entries that do not have the form of a configuration path are skipped; for the
            // others the call also supplies the identifier.
            if (sdk::package::isConfigRelativePath(std::string(sdk::package::kConfigFolder) + "/" + e->d_name, &id)) ids.push_back(id);
        }
        closedir(dir);
    }
    // Shorter identifiers come first and equal lengths compare as text, which puts plain numbers
    // in numeric order: 9, 10, 123. Comparing as text alone would place 10 and 123 before 9.
    std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<WallpaperItem> items;
    for (const std::string& id : ids) {
        WallpaperItem item;
        item.itemID = id;
        item.typeTag = kInstalledTag;
        // The identifier stands in as the name until the store offers a better one;
        // installedCaption relies on the two being equal to avoid printing it twice.
        item.name = id;
        item.thumbLocalpath = StringNil;
        // A package the catalogue listed once: its name and thumbnail as
        // the store keeps them.
        if (std::optional<WallpaperItem> stored = TalvoCoreData::searchWallpaperItemByIDInAnyCategory(id)) {
            if (!stored->name.empty() && stored->name != StringNil) item.name = stored->name;
            item.thumbLocalpath = stored->thumbLocalpath.empty() ? StringNil : stored->thumbLocalpath;
        }
        item.hThumbLocalpath = StringNil;
        item.zipLocalpath = StringNil;
        // Makes the cell show the downloaded badge and lets a tap go straight to the preview
        // instead of starting a download.
        item.zipDownloaded = true;
        items.push_back(item);
    }
    return items;
}

// A package named Dunes with identifier 42 gets "Dunes" over "42"; one without a stored name gets
// just "42".
std::string ThumbnailViewController::installedCaption(const WallpaperItem& item) {
    return item.name.empty() || item.name == StringNil || item.name == item.itemID ? item.itemID
                                                                                   : item.name + "\n" + item.itemID;
}

// Replaces the whole category list with one made in memory, or empties the grid and returns false
// when no package is installed. Nothing is written to the store here, so the next read of the
// categories drops it again.
bool ThumbnailViewController::showInstalledPackages() {
    std::vector<WallpaperItem> items = installedPackages();
    if (items.empty()) {
        NSLog("grid: no category and no package stored on the device; nothing to show");
        // Both lists are emptied together, so no rows remain without a category;
        // showNetworkErrorToast reads the empty category list to choose its text.
        fetchedRCTypes.clear();
        fetchedRCItems.clear();
        collectionView()->reloadData();
        return false;
    }
    std::string ids;
    for (const WallpaperItem& item : items) ids += (ids.empty() ? "" : ", ") + item.itemID;
    NSLog("grid: no category stored; showing the %zu package(s) installed on the device: %s", items.size(), ids.c_str());
    WallpaperType installed;
    installed.typeID = "0";
    installed.name = NSLocalizedString("InstalledCategory");
    // The tag is what the other methods recognise this category by; the remaining fields only
    // complete the record.
    installed.tag = kInstalledTag;
    installed.show = "1";
    installed.sequence = "0";
    installed.color = "#4a90d9";
    installed.localpath = StringNil;
    installed.time = "0";
    fetchedRCTypes = {installed};
    // The old selection may point past the new list of one, and updateNaviBar would then leave the
    // old title standing.
    selectedIndex = 0;
    updateNaviBar();
    fetchedRCItems = std::move(items);
    collectionView()->reloadData();
    return true;
}

// The offline counterpart of typesDownloadFinish and itemsDownloadFinish in one: it reads
// categories and items from the store and sends no request.
void ThumbnailViewController::refreshCurrentDataForNetworkError() {
    if (m_pRefreshControl) m_pRefreshControl->endRefreshing();
    fetchedRCTypes = TalvoCoreData::searchWallpaperTypeArray();
    if (fetchedRCTypes.empty()) {
        showInstalledPackages();
        return;
    }
    // Index 4 with three categories left becomes 2, so the lookups below stay in range.
    if (selectedIndex >= static_cast<int>(fetchedRCTypes.size()))
        selectedIndex = static_cast<int>(fetchedRCTypes.size()) - 1;
    updateNaviBar();
    sdk::traceLog("----------have types data");
    fetchedRCItems = TalvoCoreData::searchWallpaperItemsArrayByTypeTag(fetchedRCTypes[static_cast<size_t>(selectedIndex)].tag);
    if (!fetchedRCItems.empty()) {
        sdk::traceLog("----------have list data");
        collectionView()->reloadData();
    }
}

int ThumbnailViewController::collectionViewNumberOfItemsInSection(UICollectionView*, int) {
    sdk::traceLog("numberOfItemsInSection");
    return static_cast<int>(fetchedRCItems.size());
}

CGSize ThumbnailViewController::collectionViewLayoutSizeForItemAtIndexPath(UICollectionView*, UICollectionViewLayout*,
                                                                           NSIndexPath) {
    return CGSizeMake(kItemWidth, kItemHeight);
}

void ThumbnailViewController::loadThumbnail(ThumbnailViewCell* cell, const WallpaperItem& item) {
    cell->imageView()->setUrlIndex(0);
    auto target = std::make_shared<CellImageTarget>(cell->imageView());
    // The cell keeps the target alive while it waits for a picture; giving it a new one drops its
    // hold on the target of the previous item.
    cell->imageTarget = target;
    // An installed package shows the thumbnail the device keeps of it (in
    // the picture cache, from a browse of the catalogue), else the
    // placeholder; it is not asked of the catalogue, which is not there.
    if (item.typeTag == kInstalledTag) {
        // Set first, so that a missing path, a refused path or an empty cache entry each still
        // leave a picture in the cell.
        target->setImageData(kPlaceholderImage);
        // The stored path is checked before a cache key is made from it; the missing-path marker
        // ends here as well.
        if (item.thumbLocalpath == StringNil || !catalogue_urls::isAcceptableRelativePath(item.thumbLocalpath)) return;
        TalvoImageCache& cache = TalvoPostUtils::sharedInstance()->imageManager();
        const std::string bytes = cache.imageForKey(TalvoImageCache::cacheKeyForURL(item.thumbLocalpath));
        if (!bytes.empty()) target->setImageData(bytes);
        return;
    }
    // With no thumbnail path there is nothing to fetch, and the cell keeps the empty image its
    // caller has just set.
    if (item.thumbLocalpath == StringNil) return;
    TalvoPostUtils::sharedInstance()->downloadImageForImageView(target, item.thumbLocalpath, kPlaceholderImage);
}

UICollectionViewCell* ThumbnailViewController::collectionViewCellForItemAtIndexPath(UICollectionView* cv,
                                                                                    NSIndexPath ip) {
    auto* cell = static_cast<ThumbnailViewCell*>(cv->dequeueReusableCellWithReuseIdentifierForIndexPath(kThumbnailCellIdentifier, ip));
    if (!cell) return nullptr;
    cell->imageView()->setFrame(cell->bounds());
    cell->resetDownloadView();
    // A reused cell still carries the picture and the target of its former item. Both are cleared
    // before loadThumbnail, which can return without setting an image.
    cell->imageView()->setImage(nullptr);
    cell->imageTarget.reset();
    if (ip.item >= 0 && ip.item < static_cast<int>(fetchedRCItems.size())) {
        const WallpaperItem& item = fetchedRCItems[static_cast<size_t>(ip.item)];
        loadThumbnail(cell, item);
        // Catalogue items pass an empty text, which hides a label left over from an installed
        // package.
        cell->setCaption(item.typeTag == kInstalledTag ? installedCaption(item) : "");
        if (item.zipDownloaded) {
            sdk::traceLog("----------------- show downloaded");
            cell->zipDownloaded();
        } else {
            // Hides the badge a reused cell may still show from a downloaded item.
            cell->imageView()->downloadView()->setHidden(true);
        }
    }
    return cell;
}

void ThumbnailViewController::collectionViewDidSelectItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) {
    if (ip.item < 0 || ip.item >= static_cast<int>(fetchedRCItems.size())) return;
    // A copy, so the item stays valid for the calls below even if one of them replaces the list.
    const WallpaperItem item = fetchedRCItems[static_cast<size_t>(ip.item)];
    // Outside the live category a tap leads to the detail page, which gets the whole list and the
    // row. Without a callback set, the tap is only logged.
    if (!isLiveCategorySelected()) {
        itemIndexPath = ip;
        if (openDetailPage) openDetailPage(this, fetchedRCItems, ip.item);
        else NSLog("grid: item %s opens the detail page", item.itemID.c_str());
        return;
    }
    if (!item.zipDownloaded) {
        // The cast gives null when the row has no cell at the moment; the download starts all the
        // same, just without the badge.
        if (auto* cell = dynamic_cast<ThumbnailViewCell*>(cv->cellForItemAtIndexPath(ip))) cell->zipDownloading();
        TalvoPostUtils::sharedInstance()->downloadZipFileWithLocalPath(item.zipLocalpath, item.itemID, item.typeTag);
        return;
    }
    if (openPreviewPage) openPreviewPage(this, item.itemID);
    else NSLog("grid: item %s opens the live preview", item.itemID.c_str());
}

void ThumbnailViewController::zipFileDownloaded(const std::string& itemID, const std::string& typeTag, bool unpacked) {
    // After a failed unpacking the item stays marked as not downloaded, so another tap starts the
    // download again.
    if (!unpacked) return;
    // The download names its item; the row it had may have changed since.
    for (size_t row = 0; row < fetchedRCItems.size(); ++row)
        if (fetchedRCItems[row].itemID == itemID && fetchedRCItems[row].typeTag == typeTag) {
            // Identifier and category must both match, so the same identifier listed under another
            // category is not marked by mistake.
            zipFileDownloadedForIndex(static_cast<int>(row));
            return;
        }
    NSLog("grid: package %s unpacked; its item is not in the shown list", itemID.c_str());
}

// Records the finished download in the list in memory, in the store and on the visible cell. The
// list comes first because cells made later take their badge from it, which covers a row that is
// off screen now.
void ThumbnailViewController::zipFileDownloadedForIndex(int row) {
    if (row < 0 || row >= static_cast<int>(fetchedRCItems.size())) return;
    WallpaperItem& item = fetchedRCItems[static_cast<size_t>(row)];
    item.zipDownloaded = true;
    TalvoCoreData::updateWallpaperItemWithZipDownloaded(true, item.itemID, item.typeTag);
    NSIndexPath ip = NSIndexPath::indexPathForItemInSection(row, 0);
    if (auto* cell = dynamic_cast<ThumbnailViewCell*>(collectionView()->cellForItemAtIndexPath(ip))) cell->zipDownloaded();
}

}  // namespace talvopapers
