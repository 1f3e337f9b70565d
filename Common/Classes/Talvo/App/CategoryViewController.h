#ifndef TALVO_APP_CATEGORYVIEWCONTROLLER_H
#define TALVO_APP_CATEGORYVIEWCONTROLLER_H

#include "TalvoCoreData.h"

#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CGColor.h"
#include "UIKit/UIControl.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UILabel.h"

#include <vector>

class UINavigationController;

namespace talvopapers {

// A category badge: its name in a white circle ringed in the category's
// colour.
class CategoryViewCell : public UICollectionViewCell {
public:
    CategoryViewCell* initWithFrame(const CGRect& frame) override;
    ~CategoryViewCell() override;
    UILabel* titleLabel();
    const char* className() const override { return "CategoryViewCell"; }

private:
    UILabel* m_pTitleLabel = nullptr;
};

// The drawer under the sliding container's left side: the categories as
// round badges; choosing one plays a ripple, slides the top page back and
// makes the grid show that category. The settings button opens the
// settings page on the grid's navigation stack.
class CategoryViewController : public UICollectionViewController, public CAAnimationDelegate {
public:
    std::vector<WallpaperType> fetchedRCTypes;
    UINavigationController* transitionsNavigationController = nullptr;

    // The page is a sky-blue view holding the collection view.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    int collectionViewNumberOfItemsInSection(UICollectionView* cv, int section) override;
    UICollectionViewCell* collectionViewCellForItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) override;
    void collectionViewDidSelectItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) override;
    void settingBtnClicked();
    void runClickActionWithCell(CategoryViewCell* cell);
    void animationDidStopFinished(CAAnimation* anim, bool finished) override;
    UIButton* settingButton() const { return m_pSettingButton; }
    const char* className() const override { return "CategoryViewController"; }

    // "#RRGGBB", "RRGGBB" or "0xRRGGBB"; anything not hexadecimal is black.
    static CGColor colorFromString(const std::string& text);

private:
    UIButton* m_pSettingButton = nullptr;
};

}  // namespace talvopapers

#endif
