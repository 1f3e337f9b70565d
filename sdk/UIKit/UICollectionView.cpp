/*
 * Lays out a collection view's items and keeps cells alive just for those in sight. A reload or a
 * size change leads layoutSubviews to have the layout compute the item frames, and the layout
 * calls back into the view for the section and item counts. updateVisibleCells then compares those
 * frames with the bounds, sends cells that have left to the reuse queue and asks the data source
 * for the missing ones, which it normally takes from that same queue. The visible map and the
 * queue each own one reference to every cell they hold, so moving a cell between them must keep
 * the count balanced.
 */
#include "UIKit/UICollectionView.h"

#include "Foundation/NSLog.h"
#include "UIKit/UIRefreshControl.h"
#include "UIKit/UIScreen.h"

#include <algorithm>
#include <cmath>

UICollectionViewCell* UICollectionViewCell::initWithFrame(const CGRect& frame) {
    UIView::initWithFrame(frame);
    // Built once, so a second init keeps the same content view. The reference from new belongs to
    // the cell and is given back in its destructor.
    if (!m_pContentView) {
        m_pContentView = new UIView();
        m_pContentView->initWithFrame(bounds());
        addSubview(m_pContentView);
    }
    return this;
}

UICollectionViewCell::~UICollectionViewCell() { sdkRelease(m_pContentView); }

void UICollectionViewCell::layoutSubviews() {
    if (m_pContentView) m_pContentView->setFrame(bounds());
}

CGSize UICollectionViewDelegateFlowLayout::collectionViewLayoutSizeForItemAtIndexPath(UICollectionView*,
                                                                                     UICollectionViewLayout* layout,
                                                                                     NSIndexPath) {
    // A layout of another kind has no item size to offer, so the answer is then zero.
    auto* flow = dynamic_cast<UICollectionViewFlowLayout*>(layout);
    return flow ? flow->itemSize() : CGSizeZero;
}

// Flow layout ---------------------------------------------------------------

void UICollectionViewFlowLayout::prepareLayout(UICollectionView* cv) {
    m_frames.clear();
    const bool vertical = m_nDirection == UICollectionViewScrollDirectionVertical;
    // Work in "along the line" (a) and "across lines" (b) coordinates.
    const CGSize box = cv->bounds().size;
    // Insets come off the line before items are fitted: a 320 wide view with insets of 10 left and
    // right has lines of 300.
    const CGFloat lineLength = vertical ? box.width - m_tInset.left - m_tInset.right
                                        : box.height - m_tInset.top - m_tInset.bottom;
    // Per-item sizes are asked for just when the delegate also implements the flow interface;
    // otherwise every item gets m_tItemSize.
    auto* flowDelegate = dynamic_cast<UICollectionViewDelegateFlowLayout*>(cv->collectionDelegate());
    CGFloat b = vertical ? m_tInset.top : m_tInset.left;
    CGFloat furthest = 0;
    const int sections = cv->numberOfSections();
    for (int s = 0; s < sections; ++s) {
        const int count = cv->numberOfItemsInSection(s);
        std::vector<CGSize> sizes;
        for (int i = 0; i < count; ++i) {
            NSIndexPath ip = NSIndexPath::indexPathForItemInSection(i, s);
            sizes.push_back(flowDelegate ? flowDelegate->collectionViewLayoutSizeForItemAtIndexPath(cv, this, ip)
                                         : m_tItemSize);
        }
        CGFloat lastSpacing = m_fInteritem;
        bool haveFull = false;
        int i = 0;
        while (i < count) {
            // Gather one line.
            int first = i;
            CGFloat used = 0, thickness = 0;
            while (i < count) {
                CGFloat a = vertical ? sizes[i].width : sizes[i].height;
                CGFloat extra = i == first ? a : m_fInteritem + a;
                // The first item of a line is taken even when it is longer than the line, so the
                // loop always advances. The small tolerance keeps rounding from pushing out an
                // item that fits exactly: with a length of 320 and spacing 10, items of 100 add up
                // to 100, 210, 320 and all three stay.
                if (i > first && used + extra > lineLength + 1e-9) break;
                used += extra;
                thickness = std::max(thickness, vertical ? sizes[i].height : sizes[i].width);
                ++i;
            }
            const int n = i - first;
            CGFloat itemsLength = 0;
            for (int k = first; k < i; ++k) itemsLength += vertical ? sizes[k].width : sizes[k].height;
            CGFloat spacing = m_fInteritem, start = 0;
            const bool lastLine = i >= count;
            // One item alone on a line that isn't the last is centred: 200 in 320 starts at 60. On
            // the last line it stays at the leading edge.
            if (n == 1 && !lastLine) {
                start = (lineLength - itemsLength) / 2;
            } else if (n > 1 && !lastLine) {
                // Items reach both ends of the line: three of 90 in 320 leave 50, so each of the
                // two gaps becomes 25.
                spacing = (lineLength - itemsLength) / (n - 1);
                lastSpacing = spacing;
                haveFull = true;
            } else if (n > 1) {
                // The last line is spaced as a full line of its items would be.
                if (haveFull) {
                    spacing = lastSpacing;
                } else {
                    // No full line exists to copy, so one is imagined from the first item's
                    // length. For two items of 90 in 320 with spacing 10, fit is 330 / 100 = 3 and
                    // the gap is (320 - 270) / 2 = 25, the same as a full row of three would get.
                    CGFloat a0 = vertical ? sizes[first].width : sizes[first].height;
                    int fit = a0 + m_fInteritem > 0 ? static_cast<int>((lineLength + m_fInteritem) / (a0 + m_fInteritem)) : n;
                    spacing = fit > 1 ? std::max(m_fInteritem, (lineLength - fit * a0) / (fit - 1)) : m_fInteritem;
                }
            }
            CGFloat a = (vertical ? m_tInset.left : m_tInset.top) + start;
            for (int k = first; k < i; ++k) {
                CGSize sz = sizes[k];
                // Items smaller than the thickest one of their line are centred across it: 40 in a
                // line of 60 is moved by 10.
                CGFloat across = b + (thickness - (vertical ? sz.height : sz.width)) / 2;
                m_frames[NSIndexPath::indexPathForItemInSection(k, s)] =
                    vertical ? CGRectMake(a, across, sz.width, sz.height) : CGRectMake(across, a, sz.width, sz.height);
                a += (vertical ? sz.width : sz.height) + spacing;
            }
            // Remembers where this line ends without the line spacing that b takes on for a
            // following line.
            furthest = b + thickness;
            b += thickness + m_fLine;
        }
        // Drops the spacing after the section's last line before the trailing inset is added. With
        // insets of 10 and one line of 50, the line ends at 60, the section at 70, and the next
        // section's items start at 80. An empty section still takes up its insets.
        if (count > 0) b = furthest;
        b += vertical ? m_tInset.bottom : m_tInset.right;
        if (s + 1 < sections) b += vertical ? m_tInset.top : m_tInset.left;
        furthest = b;
    }
    if (sections == 0) furthest = 0;
    // Along the line the content is as long as the view itself; it grows just in the scroll
    // direction.
    m_tContentSize = vertical ? CGSizeMake(box.width, furthest) : CGSizeMake(furthest, box.height);
}

CGRect UICollectionViewFlowLayout::frameForItemAtIndexPath(NSIndexPath indexPath) const {
    auto it = m_frames.find(indexPath);
    return it == m_frames.end() ? CGRectNull : it->second;
}

// Scans every stored frame, in map order. The comparisons are strict, so a frame that merely
// touches the rectangle's edge is left out: an item ending at y = 100 does not meet a rectangle
// starting there.
std::vector<NSIndexPath> UICollectionViewFlowLayout::indexPathsForElementsInRect(CGRect rect) const {
    std::vector<NSIndexPath> out;
    for (auto& kv : m_frames) {
        const CGRect& f = kv.second;
        if (f.origin.x < rect.origin.x + rect.size.width && f.origin.x + f.size.width > rect.origin.x &&
            f.origin.y < rect.origin.y + rect.size.height && f.origin.y + f.size.height > rect.origin.y)
            out.push_back(kv.first);
    }
    return out;
}

// Collection view -----------------------------------------------------------

UICollectionView* UICollectionView::initWithFrameCollectionViewLayout(const CGRect& frame,
                                                                      UICollectionViewLayout* layout) {
    initWithFrame(frame);
    // Retained before the old one is released, so passing the layout already in use cannot destroy
    // it.
    sdkRetain(layout);
    sdkRelease(m_pLayout);
    m_pLayout = layout;
    // Laid out at the next pass, as a new view on screen is.
    setNeedsLayout();
    return this;
}

UICollectionView::~UICollectionView() {
    for (auto& kv : m_queue)
        for (UICollectionViewCell* c : kv.second) c->release();
    for (auto& kv : m_visible) kv.second->release();
    sdkRelease(m_pLayout);
}

void UICollectionView::setCollectionDelegate(UICollectionViewDelegate* d) {
    m_pCollectionDelegate = d;
    setDelegate(d);
}

void UICollectionView::registerCellFactory(const std::string& identifier, CellFactory factory) {
    m_factories[identifier] = std::move(factory);
}

UICollectionViewCell* UICollectionView::dequeueReusableCellWithReuseIdentifierForIndexPath(
    const std::string& identifier, NSIndexPath indexPath) {
    std::vector<UICollectionViewCell*>& queue = m_queue[identifier];
    // Without a layout, or for an item it doesn't know, the cell starts with an empty frame;
    // updateVisibleCells sets the frame again in any case.
    CGRect frame = m_pLayout ? m_pLayout->frameForItemAtIndexPath(indexPath) : CGRectNull;
    if (CGRectIsNull(frame)) frame = CGRectZero;
    if (!queue.empty()) {
        UICollectionViewCell* cell = queue.back();
        queue.pop_back();
        cell->prepareForReuse();
        cell->setFrame(frame);
        cell->autorelease();  // the queue's reference
        return cell;
    }
    auto it = m_factories.find(identifier);
    if (it == m_factories.end()) {
        NSLog("UICollectionView: no cell class registered for %s", identifier.c_str());
        return nullptr;
    }
    // The factory's new cell carries one reference, handed to the autorelease pool as for a reused
    // cell. A caller that keeps the cell must retain it.
    UICollectionViewCell* cell = it->second();
    cell->initWithFrame(frame);
    cell->setReuseIdentifier(identifier);
    cell->autorelease();
    return cell;
}

void UICollectionView::enqueue(UICollectionViewCell* cell) {
    // The queue's reference is taken first, because leaving the superview may drop another one.
    // Callers still have to release the reference held by m_visible.
    cell->retain();
    cell->removeFromSuperview();
    m_queue[cell->reuseIdentifier()].push_back(cell);
}

void UICollectionView::reloadData() {
    for (auto& kv : m_visible) {
        enqueue(kv.second);
        kv.second->release();
    }
    m_visible.clear();
    // The counts and the frames go stale together. Nothing is asked of the data source here;
    // numberOfSections and the next layout pass do that.
    m_bNeedsReload = true;
    m_bLayoutStale = true;
    setNeedsLayout();
}

int UICollectionView::numberOfSections() {
    // Counts are cached until a reload. An empty cache is asked for again on each call, so a data
    // source that reports no sections, or one set later, is still picked up. Negative item counts
    // become 0.
    if (m_bNeedsReload || m_counts.empty()) {
        m_counts.clear();
        int sections = m_pDataSource ? m_pDataSource->numberOfSectionsInCollectionView(this) : 0;
        for (int s = 0; s < sections; ++s)
            m_counts.push_back(std::max(0, m_pDataSource->collectionViewNumberOfItemsInSection(this, s)));
        m_bNeedsReload = false;
    }
    return static_cast<int>(m_counts.size());
}

int UICollectionView::numberOfItemsInSection(int section) {
    int sections = numberOfSections();
    return section >= 0 && section < sections ? m_counts[static_cast<size_t>(section)] : 0;
}

void UICollectionView::layoutSubviews() {
    if (m_bLayoutStale || !CGSizeEqualToSize(m_tPreparedSize, bounds().size)) {
        // Cleared before the layout runs, so that a reloadData made from one of its callbacks
        // marks the view stale again and is not lost. New item sizes or spacings on the layout
        // take effect at the next such pass.
        m_bLayoutStale = false;
        m_tPreparedSize = bounds().size;
        numberOfSections();
        if (m_pLayout) {
            m_pLayout->prepareLayout(this);
            setContentSize(m_pLayout->collectionViewContentSize());
        }
    }
    updateVisibleCells();
}

void UICollectionView::setContentOffset(CGPoint offset) {
    UIScrollView::setContentOffset(offset);
    // While a reload is pending the frames still describe the old data, so filling the view waits
    // for the layout pass.
    if (!m_bLayoutStale) updateVisibleCells();
}

void UICollectionView::updateVisibleCells() {
    // The flag stops a nested call, for instance when the data source scrolls the view while
    // making a cell, from changing m_visible in the middle of these loops.
    if (!m_pLayout || !m_pDataSource || m_bUpdating) return;
    m_bUpdating = true;
    std::vector<NSIndexPath> wanted = m_pLayout->indexPathsForElementsInRect(bounds());
    // Cells that left are queued before new ones are requested, so one scroll step can reuse them
    // at once.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
            enqueue(it->second);
            it->second->release();
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (const NSIndexPath& ip : wanted) {
        if (m_visible.count(ip)) continue;
        UICollectionViewCell* cell = m_pDataSource->collectionViewCellForItemAtIndexPath(this, ip);
        // An item without a cell isn't recorded, so the data source is asked for it again at the
        // next update.
        if (!cell) continue;
        cell->retain();
        cell->setFrame(m_pLayout->frameForItemAtIndexPath(ip));
        // Cells stay under the other subviews (the refresh control).
        size_t index = 0;
        // With three cells below a refresh control at index 3, the new cell goes in at 3 and the
        // control moves up to 4.
        for (const auto& kv : m_visible) (void)kv, ++index;
        insertSubviewAtIndex(cell, std::min(index, subviews().size()));
        m_visible[ip] = cell;
    }
    m_bUpdating = false;
}

std::vector<UICollectionViewCell*> UICollectionView::visibleCells() const {
    std::vector<UICollectionViewCell*> out;
    for (auto& kv : m_visible) out.push_back(kv.second);
    return out;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() const {
    std::vector<NSIndexPath> out;
    for (auto& kv : m_visible) out.push_back(kv.first);
    return out;
}

// Null also for an item that exists but is out of sight. The returned cell is not retained for the
// caller.
UICollectionViewCell* UICollectionView::cellForItemAtIndexPath(NSIndexPath indexPath) const {
    auto it = m_visible.find(indexPath);
    return it == m_visible.end() ? nullptr : it->second;
}

bool UICollectionView::indexPathForItemAtPoint(CGPoint point, NSIndexPath* out) const {
    if (!m_pLayout) return false;
    // The tiny square gives the strict overlap test some area, so a point right on an item's left
    // or top edge is still found. The exact check follows, and out is left untouched when nothing
    // is hit.
    for (const NSIndexPath& ip : m_pLayout->indexPathsForElementsInRect(CGRectMake(point.x, point.y, 0.001, 0.001))) {
        if (CGRectContainsPoint(m_pLayout->frameForItemAtIndexPath(ip), point)) {
            *out = ip;
            return true;
        }
    }
    return false;
}

// Just informs the delegate; the cell's own selected flag is not changed.
void UICollectionView::selectItemAtIndexPath(NSIndexPath indexPath) {
    if (m_pCollectionDelegate) m_pCollectionDelegate->collectionViewDidSelectItemAtIndexPath(this, indexPath);
}

void UICollectionView::tappedAt(CGPoint point) {
    NSIndexPath ip;
    if (indexPathForItemAtPoint(point, &ip)) selectItemAtIndexPath(ip);
}

// Controller ------------------------------------------------------------------

UICollectionViewController* UICollectionViewController::initWithCollectionViewLayout(UICollectionViewLayout* layout) {
    sdkRetain(layout);
    sdkRelease(m_pLayout);
    m_pLayout = layout;
    return this;
}

UICollectionViewController::~UICollectionViewController() {
    if (m_pCollectionView) {
        // The collection view may outlive the controller if something else retains it, and it
        // holds these as plain pointers, so they are cleared first.
        m_pCollectionView->setDataSource(nullptr);
        m_pCollectionView->setCollectionDelegate(nullptr);
    }
    sdkRelease(m_pCollectionView);
    sdkRelease(m_pLayout);
}

void UICollectionViewController::loadView() {
    UICollectionView* cv = new UICollectionView();
    cv->initWithFrameCollectionViewLayout(UIScreen::mainScreen()->bounds(), m_pLayout);
    cv->setDataSource(this);
    cv->setCollectionDelegate(this);
    setView(cv);
    sdkRelease(m_pCollectionView);
    // The reference from new is kept here and released by the destructor or by a later loadView.
    m_pCollectionView = cv;
}

UICollectionView* UICollectionViewController::collectionView() {
    // Called for its effect: it loads the page's view if needed, and loadView is what sets
    // m_pCollectionView.
    view();
    return m_pCollectionView;
}
