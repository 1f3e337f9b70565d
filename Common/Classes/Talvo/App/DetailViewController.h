#ifndef TALVO_APP_DETAILVIEWCONTROLLER_H
#define TALVO_APP_DETAILVIEWCONTROLLER_H

#include "DetailTools.h"
#include "ThumbnailViewController.h"

#include "UIKit/UICollectionView.h"
#include "UIKit/UILabel.h"

#include <string>
#include <vector>

class ALAssetsLibrary;
class NSNotification;
class UIGestureRecognizer;
class UIImage;

namespace talvopapers {

// A page of the detail pager: the grid's cell, its picture filling it.
class DetailViewCell : public ThumbnailViewCell {
public:
    // Whether the picture shown is the item's own (not the placeholder
    // shown while it loads).
    bool hasPicture() const { return m_bHasPicture; }
    void setHasPicture(bool h) { m_bHasPicture = h; }
    const char* className() const override { return "DetailViewCell"; }

private:
    bool m_bHasPicture = false;
};

// The flow layout whose resting offset is always the page of the item
// last opened from the grid.
class DetailLayout : public UICollectionViewFlowLayout {
public:
    CGPoint targetContentOffsetForProposedContentOffset(CGPoint proposed) const;
    const char* className() const override { return "DetailLayout"; }
};

// The lock-screen or home-screen mock-up laid over the wallpaper.
class StaticPreView : public UIImageView {
public:
    void setLockScreenImage();
    void setHomePageImage();
    const char* className() const override { return "StaticPreView"; }
};

// The still wallpapers of one category, one per page: a tool bar (back,
// preview, save, share), the preview panel (lock screen, home screen),
// the share panel and the mock-up. The bars stay in place while the
// pages move: the pager sits in a view of the page's own, beside them.
class DetailViewController : public UICollectionViewController,
                             public DetailToolsViewDelegate,
                             public PreviewToolsDelegate,
                             public ShareToolsDelegate {
public:
    static constexpr int kToolsTag = 200;
    static constexpr int kPreviewToolsTag = 201;
    static constexpr int kShareToolsTag = 202;
    static constexpr int kStaticPreViewTag = 203;
    static constexpr double kFadeDuration = 0.5;

    // What the grid does on a tap on a still item: a page over a
    // horizontal flow of screen-sized items, pushed on the grid's
    // navigation controller.
    static void openFromGrid(ThumbnailViewController* grid, const std::vector<WallpaperItem>& items, int row);

    ~DetailViewController() override;

    const std::vector<WallpaperItem>& fetchedRCItems() const { return m_items; }
    void setFetchedRCItems(const std::vector<WallpaperItem>& items) { m_items = items; }
    int selectedIndex() const { return m_nSelectedIndex; }
    void setSelectedIndex(int i) { m_nSelectedIndex = i; }
    bool isNetworkNotReachable() const { return m_bNetworkNotReachable; }
    int tapTarget() const { return m_nTapTarget; }
    ALAssetsLibrary* alLibrary() const { return m_pLibrary; }

    DetailToolsView* toolsView();
    PreviewTools* previewTools();
    ShareTools* shareTools();
    StaticPreView* staticPreView();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int collectionViewNumberOfItemsInSection(UICollectionView* cv, int section) override;
    UICollectionViewCell* collectionViewCellForItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) override;

    void networkStatusChange(const NSNotification& notification);
    void showNetworkErrorToast();
    void backToHomePage(UIGestureRecognizer* recognizer);
    void handleTapGesture(UIGestureRecognizer* recognizer);
    void btnClickedType(int index) override;
    void previewToolsBtnClicked(int index) override;
    void shareToolsBtnClicked(int index) override;
    void showPreView();
    void hidePreView();
    void showShareView();
    void hideShareView();
    void showPreViewWithLockScreen(bool lock);
    void saveImage();
    // The picture of the page on screen; null while it has none of its own.
    UIImage* getCurrentImage();
    // The save's outcome as a toast ("" error: saved).
    void imageDidFinishSavingWithErrorContextInfo(UIImage* image, const std::string& error);

    const char* className() const override { return "DetailViewController"; }

private:
    void openPanel(UIView* panel, UIView* other);
    void closePanel(UIView* panel);
    void toast(const char* key, const char* titleKey);
    DetailViewCell* currentCell();

    std::vector<WallpaperItem> m_items;
    int m_nSelectedIndex = 0;
    bool m_bNetworkNotReachable = false;
    int m_nTapTarget = 0;
    ALAssetsLibrary* m_pLibrary = nullptr;
    bool m_bObserving = false;
};

// The analytics events of the tool bar.
extern const char* const AnalyticsEventPreview;  // "Preview"
extern const char* const AnalyticsEventSave;     // "Save"

}  // namespace talvopapers

#endif
