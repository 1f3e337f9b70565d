/*
 * Supplies the rows and taps of the settings table and the rows, header and footer of the about
 * table. In both classes dataArray() builds the localized labels on first use, and the row count
 * and the cells read that same list, so they agree. A tap on a settings row pushes the matching
 * page on the navigation controller.
 */
#include "SettingTableViewController.h"

#include "FeedBackViewController.h"
#include "TalvoAppServices.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"

namespace talvopapers {

// The order is tied to tableViewDidSelectRowAtIndexPath, which opens feedback for row 0 and about
// for row 1. Reordering the labels alone would open the wrong page.
const std::vector<std::string>& SettingTableViewController::dataArray() {
    if (m_dataArray.empty()) m_dataArray = {localized("dNaviTitleFeedback"), localized("dNaviTitleAbout")};
    return m_dataArray;
}

void SettingTableViewController::viewDidLoad() {
    setTitle(localized("dNaviTitleSetting"));
    view()->setBackgroundColor(UIColor::whiteColor());
}

int SettingTableViewController::tableViewNumberOfRowsInSection(UITableView*, int) {
    return static_cast<int>(dataArray().size());
}

std::string SettingTableViewController::tableViewTitleForHeaderInSection(UITableView*, int) {
    return localized("dSettingSectionTitle");
}

UITableViewCell* SettingTableViewController::tableViewCellForRowAtIndexPath(UITableView* tv, NSIndexPath ip) {
    // A reused cell keeps its style and arrow, so those are set only on a new one; the text is set
    // on both.
    UITableViewCell* cell = tv->dequeueReusableCellWithIdentifier("settingCell");
    if (!cell) {
        cell = new UITableViewCell();
        cell->initWithStyleReuseIdentifier(UITableViewCellStyleDefault, "settingCell");
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        cell->autorelease();
    }
    // The lower bound is tested before the cast, which would turn a negative row into a huge
    // index. A row out of range leaves the cell's text as it was.
    if (ip.row() >= 0 && ip.row() < static_cast<int>(dataArray().size()))
        cell->textLabel()->setText(dataArray()[static_cast<size_t>(ip.row())]);
    return cell;
}

void SettingTableViewController::tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath ip) {
    UINavigationController* nav = navigationController();
    // Without a navigation controller there is nowhere to push, so the tap does nothing.
    if (!nav) return;
    if (ip.row() == 0) {
        // This page comes autoreleased and needs no release here, unlike the about page below,
        // which is made with new.
        nav->pushViewControllerAnimated(FeedBackViewController::messagesViewController(), true);
    } else if (ip.row() == 1) {
        AboutTableViewController* about = new AboutTableViewController();
        about->initWithStyle(UITableViewStyleGrouped);
        nav->pushViewControllerAnimated(about, true);
        // The navigation controller holds the page after the push, so the reference from new is
        // given back.
        about->release();
    }
}

const std::vector<std::string>& AboutTableViewController::dataArray() {
    // Empty counts as not built yet, so passing an empty list to setDataArray brings the three
    // default lines back.
    if (m_dataArray.empty())
        m_dataArray = {localized("dAboutItemEmail"), localized("dAboutItemQQ"), localized("dAboutItemWeChat")};
    return m_dataArray;
}

void AboutTableViewController::viewDidLoad() {
    view()->setBackgroundColor(UIColor::whiteColor());
    setTitle(localized("dNaviTitleAbout"));
}

int AboutTableViewController::tableViewNumberOfRowsInSection(UITableView*, int) {
    return static_cast<int>(dataArray().size());
}

UITableViewCell* AboutTableViewController::tableViewCellForRowAtIndexPath(UITableView* tv, NSIndexPath ip) {
    UITableViewCell* cell = tv->dequeueReusableCellWithIdentifier("aboutCell");
    if (!cell) {
        cell = new UITableViewCell();
        cell->initWithStyleReuseIdentifier(UITableViewCellStyleDefault, "aboutCell");
        // No row here has a tap action, so none shows a highlight.
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        cell->autorelease();
    }
    if (ip.row() >= 0 && ip.row() < static_cast<int>(dataArray().size()))
        cell->textLabel()->setText(dataArray()[static_cast<size_t>(ip.row())]);
    return cell;
}

UIView* AboutTableViewController::tableViewViewForHeaderInSection(UITableView*, int) {
    UIView* header = new UIView();
    header->initWithFrame(CGRectMake(0, 0, 320, 140));
    UIImageView* logo = new UIImageView();
    // Centred in the 320 by 140 header: 122 + 76 + 122 = 320 across and 20 + 100 + 20 = 140 down.
    logo->initWithFrame(CGRectMake(122, 20, 76, 100));
    logo->setImage(UIImage::imageNamed("logo"));
    logo->setContentMode(UIViewContentModeScaleAspectFit);
    header->addSubview(logo);
    logo->release();
    header->autorelease();
    return header;
}

UIView* AboutTableViewController::tableViewViewForFooterInSection(UITableView*, int) {
    UIView* footer = new UIView();
    footer->initWithFrame(CGRectMake(0, 0, 320, 60));
    UILabel* label = new UILabel();
    // The label fills the lowest 20 of the footer's 60 points, leaving a 40-point gap under the
    // rows.
    label->initWithFrame(CGRectMake(0, 40, 320, 20));
    label->setText(localized("dAboutItemCopyright"));
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setTextColor(UIColor::grayColor());
    footer->addSubview(label);
    label->release();
    // Returned autoreleased, so a caller that wants to keep the view must retain it.
    footer->autorelease();
    return footer;
}

}  // namespace talvopapers
