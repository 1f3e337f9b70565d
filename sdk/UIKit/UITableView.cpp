#include "UIKit/UITableView.h"

#include "UIKit/UIColor.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"

UITableViewCell* UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyle, const std::string& reuseIdentifier) {
    initWithFrame(CGRectMake(0, 0, 320, 44));
    m_sReuseIdentifier = reuseIdentifier;
    setBackgroundColor(UIColor::whiteColor());
    m_pTextLabel = new UILabel();
    m_pTextLabel->initWithFrame(CGRectMake(15, 0, 290, 44));
    addSubview(m_pTextLabel);
    return this;
}

UITableViewCell::~UITableViewCell() { sdkRelease(m_pTextLabel); }

void UITableViewCell::layoutSubviews() {
    CGSize s = bounds().size;
    CGFloat right = m_nAccessory == UITableViewCellAccessoryDisclosureIndicator ? 33 : 15;
    if (m_pTextLabel) m_pTextLabel->setFrame(CGRectMake(15, 0, s.width - 15 - right, s.height));
}

UITableView* UITableView::initWithFrameStyle(const CGRect& frame, UITableViewStyle style) {
    initWithFrame(frame);
    m_nStyle = style;
    setAlwaysBounceVertical(true);
    setNeedsLayout();
    setBackgroundColor(style == UITableViewStyleGrouped ? UIColor::colorWithRedGreenBlueAlpha(0.94, 0.94, 0.96, 1)
                                                        : UIColor::whiteColor());
    return this;
}

UITableView::~UITableView() {
    clear();
    for (auto& kv : m_queue)
        for (UITableViewCell* c : kv.second) c->release();
}

void UITableView::setTableDelegate(UITableViewDelegate* d) {
    m_pTableDelegate = d;
    setDelegate(d);
}

UITableViewCell* UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = m_queue.find(identifier);
    if (it == m_queue.end() || it->second.empty()) return nullptr;
    UITableViewCell* cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    cell->autorelease();
    return cell;
}

void UITableView::clear() {
    for (auto& kv : m_cells) {
        kv.second->removeFromSuperview();
        m_queue[kv.second->reuseIdentifier()].push_back(kv.second);  // keeps our reference
    }
    m_cells.clear();
    for (auto* views : {&m_headers, &m_footers}) {
        for (auto& kv : *views) {
            kv.second->removeFromSuperview();
            kv.second->release();
        }
        views->clear();
    }
}

void UITableView::reloadData() {
    m_bLoaded = true;
    rebuild();
}

void UITableView::layoutSubviews() {
    if (!m_bLoaded) reloadData();
}

void UITableView::rebuild() {
    clear();
    if (!m_pDataSource) return;
    const bool grouped = m_nStyle == UITableViewStyleGrouped;
    const CGFloat width = bounds().size.width;
    CGFloat y = 0;
    auto place = [&](UIView* v, std::map<int, UIView*>& into, int section, CGFloat h) {
        v->retain();
        CGRect f = v->frame();
        v->setFrame(CGRectMake(f.origin.x, y, f.size.width > 0 ? f.size.width : width, h));
        addSubview(v);
        into[section] = v;
    };
    auto titleView = [&](const std::string& title, CGFloat h, bool header) {
        UIView* v = new UIView();
        v->initWithFrame(CGRectMake(0, 0, width, h));
        UILabel* l = new UILabel();
        l->initWithFrame(CGRectMake(15, header ? h - 28 : 6, width - 30, 20));
        l->setText(title);
        l->setFont(UIFont::systemFontOfSize(14));
        l->setTextColor(UIColor::colorWithWhiteAlpha(0.43, 1));
        v->addSubview(l);
        l->release();
        v->autorelease();
        return v;
    };
    const int sections = m_pDataSource->numberOfSectionsInTableView(this);
    for (int s = 0; s < sections; ++s) {
        // Header.
        std::string title = m_pDataSource->tableViewTitleForHeaderInSection(this, s);
        UIView* header = m_pTableDelegate ? m_pTableDelegate->tableViewViewForHeaderInSection(this, s) : nullptr;
        CGFloat h = m_pTableDelegate ? m_pTableDelegate->tableViewHeightForHeaderInSection(this, s) : -1;
        if (h < 0) h = grouped ? (title.empty() ? 35 : 55) : (title.empty() && !header ? 0 : 22);
        if (!header && !title.empty()) header = titleView(title, h, true);
        if (header) place(header, m_headers, s, h);
        y += h;
        // Rows.
        const int rows = m_pDataSource->tableViewNumberOfRowsInSection(this, s);
        for (int r = 0; r < rows; ++r) {
            NSIndexPath ip = NSIndexPath::indexPathForRowInSection(r, s);
            UITableViewCell* cell = m_pDataSource->tableViewCellForRowAtIndexPath(this, ip);
            CGFloat rh = m_pTableDelegate ? m_pTableDelegate->tableViewHeightForRowAtIndexPath(this, ip) : -1;
            if (rh < 0) rh = 44;
            if (cell) {
                cell->retain();
                cell->setFrame(CGRectMake(0, y, width, rh));
                cell->layoutSubviews();
                cell->setSelected(m_bHasSelection && m_tSelected == ip);
                addSubview(cell);
                m_cells[ip] = cell;
            }
            y += rh;
        }
        // Footer.
        std::string footerTitle = m_pDataSource->tableViewTitleForFooterInSection(this, s);
        UIView* footer = m_pTableDelegate ? m_pTableDelegate->tableViewViewForFooterInSection(this, s) : nullptr;
        CGFloat fh = m_pTableDelegate ? m_pTableDelegate->tableViewHeightForFooterInSection(this, s) : -1;
        if (fh < 0) fh = footerTitle.empty() ? 0 : 30;
        if (!footer && !footerTitle.empty()) footer = titleView(footerTitle, fh, false);
        if (footer) place(footer, m_footers, s, fh);
        y += fh;
    }
    setContentSize(CGSizeMake(width, y));
}

UITableViewCell* UITableView::cellForRowAtIndexPath(NSIndexPath indexPath) const {
    auto it = m_cells.find(indexPath);
    return it == m_cells.end() ? nullptr : it->second;
}

std::vector<UITableViewCell*> UITableView::visibleCells() const {
    std::vector<UITableViewCell*> out;
    for (auto& kv : m_cells) out.push_back(kv.second);
    return out;
}

bool UITableView::indexPathForRowAtPoint(CGPoint point, NSIndexPath* out) const {
    for (auto& kv : m_cells)
        if (CGRectContainsPoint(kv.second->frame(), point)) {
            *out = kv.first;
            return true;
        }
    return false;
}

void UITableView::selectRowAtIndexPath(NSIndexPath indexPath) {
    for (auto& kv : m_cells) kv.second->setSelected(kv.first == indexPath);
    m_bHasSelection = true;
    m_tSelected = indexPath;
}

bool UITableView::indexPathForSelectedRow(NSIndexPath* out) const {
    if (m_bHasSelection) *out = m_tSelected;
    return m_bHasSelection;
}

UIView* UITableView::headerViewForSection(int section) const {
    auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second;
}

UIView* UITableView::footerViewForSection(int section) const {
    auto it = m_footers.find(section);
    return it == m_footers.end() ? nullptr : it->second;
}

void UITableView::tappedAt(CGPoint point) {
    NSIndexPath ip;
    if (!indexPathForRowAtPoint(point, &ip)) return;
    retain();
    selectRowAtIndexPath(ip);
    if (m_pTableDelegate) m_pTableDelegate->tableViewDidSelectRowAtIndexPath(this, ip);
    release();
}

UITableViewController* UITableViewController::initWithStyle(UITableViewStyle style) {
    m_nStyle = style;
    return this;
}

void UITableViewController::loadView() {
    UITableView* t = new UITableView();
    t->initWithFrameStyle(UIScreen::mainScreen()->bounds(), m_nStyle);
    t->setDataSource(this);
    t->setTableDelegate(this);
    setView(t);
    t->release();
}

UITableViewController::~UITableViewController() {
    // The table may outlive its page (a view still in a tree).
    if (isViewLoaded())
        if (UITableView* t = dynamic_cast<UITableView*>(view())) {
            t->setDataSource(nullptr);
            t->setTableDelegate(nullptr);
        }
}

UITableView* UITableViewController::tableView() { return dynamic_cast<UITableView*>(view()); }

void UITableViewController::viewWillAppear(bool) {
    if (UITableView* t = tableView()) t->reloadData();
}
