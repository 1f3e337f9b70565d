#ifndef TALVO_APP_THUMBNAILVIEWCONTROLLER_H
#define TALVO_APP_THUMBNAILVIEWCONTROLLER_H

#include "TalvoCoreData.h"
#include "TalvoPostUtils.h"

#include "UIKit/UICollectionView.h"
#include "UIKit/UILabel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIRefreshControl;

namespace talvopapers {

// The thumbnail of a grid cell, with its download badge (20 x 20 points
// in the bottom-right corner, hidden until an item is downloading or
// downloaded).
class CellImageView : public UIImageView {
public:
    ~CellImageView() override;
    int urlIndex() const { return m_nUrlIndex; }
    void setUrlIndex(int i) { m_nUrlIndex = i; }
    UIImageView* downloadView();
    const char* className() const override { return "CellImageView"; }

private:
    int m_nUrlIndex = 0;
    UIImageView* m_pDownloadView = nullptr;
};

class ThumbnailViewCell : public UICollectionViewCell {
public:
    ThumbnailViewCell* initWithFrame(const CGRect& frame) override;
    ~ThumbnailViewCell() override;
    CellImageView* imageView();
    // The caption over the foot of the tile of a package installed on the
    // device: its name (where the store knows it) and its id. An empty
    // text hides it; it is made for the first tile that shows one.
    void setCaption(const std::string& text);
    UILabel* captionLabel() const { return m_pCaption; }
    void resetDownloadView();
    void zipDownloaded();
    void zipDownloading();
    // The thumbnail load the cell waits for; replaced when the cell is
    // configured again, so a late image for its former item is dropped.
    std::shared_ptr<ImageTarget> imageTarget;
    const char* className() const override { return "ThumbnailViewCell"; }

private:
    CellImageView* m_pImageView = nullptr;
    UILabel* m_pCaption = nullptr;
};

// The top page: the items of the selected category as a grid of portrait
// thumbnails, under a bar titled with the category's name; the drawer
// button on the left, refresh on the right, pull to refresh. Answers the
// catalogue session's calls (categories stored, items stored, network
// lost, package unpacked). One per process.
class ThumbnailViewController : public UICollectionViewController, public ThumbnailPage {
public:
    static ThumbnailViewController* sharedInstance();
    // Drops the shared page (tests, a fresh launch in one process).
    static void resetSharedInstance();

    std::vector<WallpaperType> fetchedRCTypes;
    std::vector<WallpaperItem> fetchedRCItems;
    int selectedIndex = 0;
    bool isFirstLaunch = true;
    std::optional<NSIndexPath> itemIndexPath;
    UIRefreshControl* refreshControl() const { return m_pRefreshControl; }

    // Where a tapped item goes: the still-wallpaper detail page and the
    // live preview page, which other parts of the application provide.
    // Unset, the tap is logged and the grid stays.
    std::function<void(ThumbnailViewController*, const std::vector<WallpaperItem>& items, int row)> openDetailPage;
    std::function<void(ThumbnailViewController*, const std::string& wallpaperID)> openPreviewPage;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The session's calls.
    void typesDownloadFinish() override;
    void itemsDownloadFinish() override;
    void networkNotReachable() override;
    void zipFileDownloaded(const std::string& itemID, const std::string& typeTag, bool unpacked) override;
    void zipFileDownloadedForIndex(int row);

    void selectSomeTypeWithIndex(int index);
    void openSidebar();
    void refreshData();
    void refreshCollectionView();
    void configureMainView();
    void reloadData();
    void updateNaviBar();
    void showHUD();
    void removeHUD();
    void showNetworkErrorToast();
    void refreshCurrentDataForNetworkError();
    // With no category stored (an offline first run), what the device
    // holds stands in for the catalogue: one category of the packages
    // installed on it, each one downloaded (a tap previews it). False,
    // and nothing shown, when no package is installed either.
    bool showInstalledPackages();
    // The stand-in category's tag; no catalogue category has it.
    static constexpr const char* kInstalledTag = "installed";
    // Each with what the store knows of it (its name, its thumbnail), if
    // anything: the configuration format carries neither.
    static std::vector<WallpaperItem> installedPackages();
    // An installed package's caption: "name\nid", or the id alone.
    static std::string installedCaption(const WallpaperItem& item);
    bool isLiveCategorySelected() const;

    int collectionViewNumberOfItemsInSection(UICollectionView* cv, int section) override;
    UICollectionViewCell* collectionViewCellForItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) override;
    CGSize collectionViewLayoutSizeForItemAtIndexPath(UICollectionView* cv, UICollectionViewLayout* layout,
                                                      NSIndexPath ip) override;
    void collectionViewDidSelectItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) override;
    const char* className() const override { return "ThumbnailViewController"; }

    static constexpr int kHUDTag = 101;

private:
    ThumbnailViewController() = default;
    ~ThumbnailViewController() override;
    void loadThumbnail(ThumbnailViewCell* cell, const WallpaperItem& item);
    UIRefreshControl* m_pRefreshControl = nullptr;
};

}  // namespace talvopapers

#endif
