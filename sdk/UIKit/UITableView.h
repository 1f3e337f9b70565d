#ifndef SDK_UIKIT_UITABLEVIEW_H
#define SDK_UIKIT_UITABLEVIEW_H

#include "UIKit/NSIndexPath.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIViewController.h"

#include <map>
#include <string>
#include <vector>

class UILabel;
class UITableView;

typedef int UITableViewStyle;
enum { UITableViewStylePlain = 0, UITableViewStyleGrouped = 1 };
typedef int UITableViewCellStyle;
enum { UITableViewCellStyleDefault = 0 };
typedef int UITableViewCellAccessoryType;
enum { UITableViewCellAccessoryNone = 0, UITableViewCellAccessoryDisclosureIndicator = 1 };
typedef int UITableViewCellSelectionStyle;
enum {
    UITableViewCellSelectionStyleNone = 0,
    UITableViewCellSelectionStyleBlue = 1,
    UITableViewCellSelectionStyleGray = 2,
    UITableViewCellSelectionStyleDefault = 3,
};

// A row: a text label 15 points in from the left, an optional accessory
// (the disclosure chevron) at the right, and a highlight while selected.
class UITableViewCell : public UIView {
public:
    UITableViewCell* initWithStyleReuseIdentifier(UITableViewCellStyle style, const std::string& reuseIdentifier);
    ~UITableViewCell() override;
    UILabel* textLabel() const { return m_pTextLabel; }
    const std::string& reuseIdentifier() const { return m_sReuseIdentifier; }
    UITableViewCellAccessoryType accessoryType() const { return m_nAccessory; }
    void setAccessoryType(UITableViewCellAccessoryType t) { m_nAccessory = t; }
    UITableViewCellSelectionStyle selectionStyle() const { return m_nSelectionStyle; }
    void setSelectionStyle(UITableViewCellSelectionStyle s) { m_nSelectionStyle = s; }
    bool isSelected() const { return m_bSelected; }
    void setSelected(bool s) { m_bSelected = s; }
    virtual void prepareForReuse() { m_bSelected = false; }
    void layoutSubviews() override;
    const char* className() const override { return "UITableViewCell"; }

private:
    UILabel* m_pTextLabel = nullptr;
    std::string m_sReuseIdentifier;
    UITableViewCellAccessoryType m_nAccessory = UITableViewCellAccessoryNone;
    UITableViewCellSelectionStyle m_nSelectionStyle = UITableViewCellSelectionStyleDefault;
    bool m_bSelected = false;
};

// The table's questions; a height below 0 means "the table's default"
// (rows 44; grouped headers 55 with a title and 35 without, footers 0
// unless they carry a title; plain headers 22 with a title, else 0).
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(UITableView* tableView) { return 1; }
    virtual int tableViewNumberOfRowsInSection(UITableView* tableView, int section) = 0;
    virtual UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) = 0;
    virtual std::string tableViewTitleForHeaderInSection(UITableView* tableView, int section) { return ""; }
    virtual std::string tableViewTitleForFooterInSection(UITableView* tableView, int section) { return ""; }
};

class UITableViewDelegate : public UIScrollViewDelegate {
public:
    virtual CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) { return -1; }
    virtual CGFloat tableViewHeightForHeaderInSection(UITableView* tableView, int section) { return -1; }
    virtual CGFloat tableViewHeightForFooterInSection(UITableView* tableView, int section) { return -1; }
    // Autoreleased views (null: none).
    virtual UIView* tableViewViewForHeaderInSection(UITableView* tableView, int section) { return nullptr; }
    virtual UIView* tableViewViewForFooterInSection(UITableView* tableView, int section) { return nullptr; }
    virtual void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {}
};

// A scroll view of sections of rows, laid out top to bottom with their
// headers and footers at reloadData (and at the first layout). A tap
// selects the row under the finger (it stays selected) and tells the
// delegate.
class UITableView : public UIScrollView {
public:
    UITableView* initWithFrameStyle(const CGRect& frame, UITableViewStyle style);
    ~UITableView() override;
    UITableViewStyle style() const { return m_nStyle; }
    UITableViewDataSource* dataSource() const { return m_pDataSource; }
    void setDataSource(UITableViewDataSource* d) { m_pDataSource = d; }
    UITableViewDelegate* tableDelegate() const { return m_pTableDelegate; }
    void setTableDelegate(UITableViewDelegate* d);

    // A queued cell (retained by the caller's table once returned) or null.
    UITableViewCell* dequeueReusableCellWithIdentifier(const std::string& identifier);
    void reloadData();
    UITableViewCell* cellForRowAtIndexPath(NSIndexPath indexPath) const;
    std::vector<UITableViewCell*> visibleCells() const;
    bool indexPathForRowAtPoint(CGPoint point, NSIndexPath* out) const;
    void selectRowAtIndexPath(NSIndexPath indexPath);
    bool indexPathForSelectedRow(NSIndexPath* out) const;
    UIView* headerViewForSection(int section) const;
    UIView* footerViewForSection(int section) const;

    void layoutSubviews() override;
    const char* className() const override { return "UITableView"; }

protected:
    void tappedAt(CGPoint point) override;

private:
    void rebuild();
    void clear();
    UITableViewStyle m_nStyle = UITableViewStylePlain;
    UITableViewDataSource* m_pDataSource = nullptr;
    UITableViewDelegate* m_pTableDelegate = nullptr;
    std::map<NSIndexPath, UITableViewCell*> m_cells;
    std::map<int, UIView*> m_headers, m_footers;
    std::map<std::string, std::vector<UITableViewCell*>> m_queue;
    bool m_bLoaded = false;
    bool m_bHasSelection = false;
    NSIndexPath m_tSelected;
};

// A page whose view is a table with the page as data source and delegate.
class UITableViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    UITableViewController* initWithStyle(UITableViewStyle style);
    ~UITableViewController() override;
    UITableView* tableView();
    void loadView() override;
    void viewWillAppear(bool animated) override;
    int tableViewNumberOfRowsInSection(UITableView*, int) override { return 0; }
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView*, NSIndexPath) override { return nullptr; }
    const char* className() const override { return "UITableViewController"; }

private:
    UITableViewStyle m_nStyle = UITableViewStylePlain;
};

#endif
