/*
 * Declares two table pages that act as their own data source, each with a lazily filled list of
 * row labels. The settings page reacts to taps and leads to the about page, which only displays.
 */
#ifndef TALVO_APP_SETTINGTABLEVIEWCONTROLLER_H
#define TALVO_APP_SETTINGTABLEVIEWCONTROLLER_H

#include "FeedBackViewController.h"

#include "UIKit/UITableView.h"

#include <string>
#include <vector>

namespace talvopapers {

// The settings page: two rows, feedback and about, each pushing a new
// page of its kind.
class SettingTableViewController : public UITableViewController {
public:
    // Refers to the page's own list, so the reference must not outlive the page.
    const std::vector<std::string>& dataArray();
    void viewDidLoad() override;
    int tableViewNumberOfRowsInSection(UITableView* tv, int section) override;
    std::string tableViewTitleForHeaderInSection(UITableView* tv, int section) override;
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* tv, NSIndexPath ip) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tv, NSIndexPath ip) override;
    const char* className() const override { return "SettingTableViewController"; }

private:
    std::vector<std::string> m_dataArray;
};

// The about page: the logo above three contact lines and a copyright
// footer.
class AboutTableViewController : public UITableViewController {
public:
    const std::vector<std::string>& dataArray();
    // Replaces the rows but does not reload a table already on screen.
    void setDataArray(const std::vector<std::string>& a) { m_dataArray = a; }
    void viewDidLoad() override;
    int tableViewNumberOfRowsInSection(UITableView* tv, int section) override;
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* tv, NSIndexPath ip) override;
    // Must match the height of the view built in tableViewViewForHeaderInSection, where the logo
    // is centred for 140.
    CGFloat tableViewHeightForHeaderInSection(UITableView* tv, int section) override { return 140; }
    UIView* tableViewViewForHeaderInSection(UITableView* tv, int section) override;
    // Likewise tied to the footer view, whose label ends at 60.
    CGFloat tableViewHeightForFooterInSection(UITableView* tv, int section) override { return 60; }
    UIView* tableViewViewForFooterInSection(UITableView* tv, int section) override;
    const char* className() const override { return "AboutTableViewController"; }

private:
    // Stays empty until the first dataArray() call.
    std::vector<std::string> m_dataArray;
};

}  // namespace talvopapers

#endif
