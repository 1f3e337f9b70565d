#ifndef SDK_UIKIT_UICOLLECTIONVIEW_H
#define SDK_UIKIT_UICOLLECTIONVIEW_H

#include "UIKit/NSIndexPath.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIViewController.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class UICollectionView;
class UICollectionViewLayout;

// A view that a collection or table view hands out and takes back for
// reuse under an identifier.
class UICollectionReusableView : public UIView {
public:
    const std::string& reuseIdentifier() const { return m_sReuseIdentifier; }
    void setReuseIdentifier(const std::string& id) { m_sReuseIdentifier = id; }
    // Called before the view is handed out again.
    virtual void prepareForReuse() {}
    const char* className() const override { return "UICollectionReusableView"; }

private:
    std::string m_sReuseIdentifier;
};

// A cell: its content view fills it; subclasses add their views there.
class UICollectionViewCell : public UICollectionReusableView {
public:
    UICollectionViewCell* initWithFrame(const CGRect& frame) override;
    UIView* contentView() const { return m_pContentView; }
    bool isSelected() const { return m_bSelected; }
    void setSelected(bool s) { m_bSelected = s; }
    void layoutSubviews() override;
    ~UICollectionViewCell() override;
    const char* className() const override { return "UICollectionViewCell"; }

private:
    UIView* m_pContentView = nullptr;
    bool m_bSelected = false;
};

class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual int numberOfSectionsInCollectionView(UICollectionView* collectionView) { return 1; }
    virtual int collectionViewNumberOfItemsInSection(UICollectionView* collectionView, int section) = 0;
    virtual UICollectionViewCell* collectionViewCellForItemAtIndexPath(UICollectionView* collectionView,
                                                                       NSIndexPath indexPath) = 0;
};

class UICollectionViewDelegate : public UIScrollViewDelegate {
public:
    virtual void collectionViewDidSelectItemAtIndexPath(UICollectionView* collectionView, NSIndexPath indexPath) {}
};

// The flow layout's questions to the delegate; the default answer is the
// layout's own item size.
class UICollectionViewDelegateFlowLayout : public UICollectionViewDelegate {
public:
    virtual CGSize collectionViewLayoutSizeForItemAtIndexPath(UICollectionView* collectionView,
                                                              UICollectionViewLayout* layout, NSIndexPath indexPath);
};

typedef int UICollectionViewScrollDirection;
enum { UICollectionViewScrollDirectionVertical = 0, UICollectionViewScrollDirectionHorizontal = 1 };

// Places the items of a collection view.
class UICollectionViewLayout : public NSObject {
public:
    // Computes every item's frame from the collection view's data.
    virtual void prepareLayout(UICollectionView* collectionView) = 0;
    virtual CGSize collectionViewContentSize() const = 0;
    // The frame of an item (CGRectNull when there is no such item).
    virtual CGRect frameForItemAtIndexPath(NSIndexPath indexPath) const = 0;
    // Items whose frames meet the rectangle, in index order.
    virtual std::vector<NSIndexPath> indexPathsForElementsInRect(CGRect rect) const = 0;
    const char* className() const override { return "UICollectionViewLayout"; }
};

// Lines of items: a vertical flow fills rows from left to right and
// spreads each full row's leftover width evenly between its items (a row
// of one is centred); a horizontal flow fills columns from top to bottom.
class UICollectionViewFlowLayout : public UICollectionViewLayout {
public:
    CGSize itemSize() const { return m_tItemSize; }
    void setItemSize(CGSize s) { m_tItemSize = s; }
    CGFloat minimumInteritemSpacing() const { return m_fInteritem; }
    void setMinimumInteritemSpacing(CGFloat s) { m_fInteritem = s; }
    CGFloat minimumLineSpacing() const { return m_fLine; }
    void setMinimumLineSpacing(CGFloat s) { m_fLine = s; }
    UICollectionViewScrollDirection scrollDirection() const { return m_nDirection; }
    void setScrollDirection(UICollectionViewScrollDirection d) { m_nDirection = d; }
    UIEdgeInsets sectionInset() const { return m_tInset; }
    void setSectionInset(UIEdgeInsets i) { m_tInset = i; }

    void prepareLayout(UICollectionView* collectionView) override;
    CGSize collectionViewContentSize() const override { return m_tContentSize; }
    CGRect frameForItemAtIndexPath(NSIndexPath indexPath) const override;
    std::vector<NSIndexPath> indexPathsForElementsInRect(CGRect rect) const override;
    const char* className() const override { return "UICollectionViewFlowLayout"; }

private:
    CGSize m_tItemSize = CGSizeMake(50, 50);
    CGFloat m_fInteritem = 10, m_fLine = 10;
    UICollectionViewScrollDirection m_nDirection = UICollectionViewScrollDirectionVertical;
    UIEdgeInsets m_tInset;
    CGSize m_tContentSize;
    std::map<NSIndexPath, CGRect> m_frames;
};

// A scroll view of cells placed by its layout. Cells come from the data
// source, which takes them from the reuse queue (dequeue...); only the
// cells whose frames meet the visible bounds are in the view, and cells
// that leave it go back to the queue. reloadData asks the data source
// again at the next layout pass. A tap selects the item under the finger
// (collectionViewDidSelectItemAtIndexPath).
class UICollectionView : public UIScrollView {
public:
    using CellFactory = std::function<UICollectionViewCell*()>;
    UICollectionView* initWithFrameCollectionViewLayout(const CGRect& frame, UICollectionViewLayout* layout);
    ~UICollectionView() override;

    UICollectionViewLayout* collectionViewLayout() const { return m_pLayout; }
    UICollectionViewDataSource* dataSource() const { return m_pDataSource; }
    void setDataSource(UICollectionViewDataSource* d) { m_pDataSource = d; }
    UICollectionViewDelegate* collectionDelegate() const { return m_pCollectionDelegate; }
    // Also the scroll view's delegate.
    void setCollectionDelegate(UICollectionViewDelegate* d);

    // registerClass:forCellWithReuseIdentifier: — the class is its maker.
    template <class Cell>
    void registerClassForCellWithReuseIdentifier(const std::string& identifier) {
        registerCellFactory(identifier, [] { return static_cast<UICollectionViewCell*>(new Cell()); });
    }
    void registerCellFactory(const std::string& identifier, CellFactory factory);
    // A queued cell or a new one; null (logged) for an unregistered identifier.
    UICollectionViewCell* dequeueReusableCellWithReuseIdentifierForIndexPath(const std::string& identifier,
                                                                            NSIndexPath indexPath);
    void reloadData();
    int numberOfSections();
    int numberOfItemsInSection(int section);
    std::vector<UICollectionViewCell*> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleItems() const;
    UICollectionViewCell* cellForItemAtIndexPath(NSIndexPath indexPath) const;
    // The item under a point of the view's own space, if any.
    bool indexPathForItemAtPoint(CGPoint point, NSIndexPath* out) const;
    // Selects as a tap would (the delegate is told).
    void selectItemAtIndexPath(NSIndexPath indexPath);

    void setContentOffset(CGPoint offset) override;
    void layoutSubviews() override;
    const char* className() const override { return "UICollectionView"; }

protected:
    void tappedAt(CGPoint point) override;

private:
    void updateVisibleCells();
    void enqueue(UICollectionViewCell* cell);
    UICollectionViewLayout* m_pLayout = nullptr;
    UICollectionViewDataSource* m_pDataSource = nullptr;
    UICollectionViewDelegate* m_pCollectionDelegate = nullptr;
    std::map<std::string, CellFactory> m_factories;
    std::map<std::string, std::vector<UICollectionViewCell*>> m_queue;
    std::map<NSIndexPath, UICollectionViewCell*> m_visible;
    std::vector<int> m_counts;
    bool m_bNeedsReload = true;
    bool m_bLayoutStale = true;
    CGSize m_tPreparedSize;
    bool m_bUpdating = false;
};

// A page whose view is a collection view with the page as its data source
// and delegate.
class UICollectionViewController : public UIViewController,
                                   public UICollectionViewDataSource,
                                   public UICollectionViewDelegateFlowLayout {
public:
    UICollectionViewController* initWithCollectionViewLayout(UICollectionViewLayout* layout);
    ~UICollectionViewController() override;
    // The collection view (the page's view unless a subclass wraps it in
    // a view of its own after calling the base loadView).
    UICollectionView* collectionView();
    UICollectionViewLayout* collectionViewLayout() const { return m_pLayout; }
    void loadView() override;
    int collectionViewNumberOfItemsInSection(UICollectionView*, int) override { return 0; }
    UICollectionViewCell* collectionViewCellForItemAtIndexPath(UICollectionView*, NSIndexPath) override {
        return nullptr;
    }
    const char* className() const override { return "UICollectionViewController"; }

private:
    UICollectionViewLayout* m_pLayout = nullptr;
    UICollectionView* m_pCollectionView = nullptr;
};

#endif
