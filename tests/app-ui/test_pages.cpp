// The grid page, the category drawer, the settings and about pages and
// the delegate's launch and URLs, against the local catalogue server.
#include "PagesFixture.h"
#include "ProgramRun.h"

#include "CategoryViewController.h"
#include "SettingTableViewController.h"
#include "TalvoAppServices.h"
#include "TalvoConstants.h"
#include "TalvoCoreData.h"
#include "TalvoImageCache.h"
#include "TalvoUtils.h"
#include "ThumbnailViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PackageContract.h"
#include "Foundation/SDKPaths.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/SDKProgressHUD.h"
#include "UIKit/SDKSlidingViewController.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIRefreshControl.h"
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <cstdio>

using namespace talvopapers;

namespace uitest {
namespace {

ThumbnailViewController* grid() { return ThumbnailViewController::sharedInstance(); }

class GridPage : public PagesTest {
protected:
    // The casts here and in nav() are unchecked and rely on the delegate having built these pages,
    // so both are for use after the launch.
    CategoryViewController* drawer() const {
        return static_cast<CategoryViewController*>(delegate->slidingViewController()->underLeftViewController());
    }
    SDKSlidingViewController* sliding() const { return delegate->slidingViewController(); }
    UINavigationController* nav() const {
        return static_cast<UINavigationController*>(sliding()->topViewController());
    }
    bool hudShown() const { return nav()->view()->viewWithTag(ThumbnailViewController::kHUDTag) != nullptr; }
    void openDrawer() {
        // The slide is animated; the step after it lets the drawer come to rest before a test
        // looks at it or taps in it.
        sliding()->anchorTopViewToRightAnimated(true);
        advance(0.4);
    }
    // Counts the ripples: each one is a shape layer placed directly on the drawer's layer. Layers
    // deeper down, such as those inside the badges, are not looked at.
    size_t shapeLayers() const {
        size_t n = 0;
        for (CALayer* l : drawer()->view()->layer()->sublayers()) n += dynamic_cast<CAShapeLayer*>(l) != nullptr;
        return n;
    }
};

TEST_F(GridPage, LaunchShowsTheFirstCategorysItemsUnderItsName) {
    launch();
    EXPECT_EQ(grid()->title(), "New");
    EXPECT_EQ(count("ThumbnailViewCell"), 3u);
    EXPECT_FALSE(hudShown());
    // Taking the log also empties it, so later tests call takeLog() and drop the result to start
    // counting from that moment.
    std::vector<std::string> log = takeLog();
    // Gives a line's position in the log, or the log's size when the line is absent, which is why
    // the categories line is first checked against the size.
    auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    ASSERT_LT(at("POST categories"), static_cast<long>(log.size()));
    EXPECT_LT(at("POST categories"), at("POST items tag=new time=0"));
    // The thumbnails came from the server, not the placeholder.
    EXPECT_NE(dump().find("CellImageView (0,0,106,159) image=106x159"), std::string::npos) << dump();
    EXPECT_TRUE(TalvoAnalytics::sharedInstance()->isStarted());
    // The page structure: the grid's navigation over the drawer.
    EXPECT_EQ(window()->rootViewController(), sliding());
    EXPECT_EQ(nav()->topViewController(), grid());
    EXPECT_EQ(sliding()->anchorRightPeekAmount(), 100);
}

TEST_F(GridPage, TheDrawerShowsNoBadgeBeforeTheCategoriesAndThemAfter) {
    // The server keeps its answer to the category request until releaseHeld(), so the page can be
    // looked at while it waits.
    catalogueserver::Fault hold;
    hold.hold = true;
    server->setFault(catalogueserver::Endpoint::Categories, hold);
    delegate = new TalvoAppDelegate();
    delegate->applicationDidFinishLaunchingWithOptions(UIApplication::sharedApplication(), NSDictionary());
    // Steps the clock until the server has logged a request, giving up after 200 steps. The lines
    // seen here are used up by the check.
    for (int i = 0; i < 200 && takeLog().empty(); ++i) advance(0.01);
    EXPECT_TRUE(hudShown());
    openDrawer();
    EXPECT_EQ(count("CategoryViewCell"), 0u);
    // The drawer is closed before the answer is let go and opened again after it, so the three
    // badges counted below arrived while it was out of sight.
    sliding()->resetTopViewAnimated(true);
    advance(0.4);
    server->releaseHeld();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(hudShown());
    openDrawer();
    EXPECT_EQ(count("CategoryViewCell"), 3u);
    EXPECT_EQ(sdk::viewsShowingText(drawer()->view(), "Live").size(), 1u);
}

TEST(CategoryColour, HexadecimalWithOrWithoutMarksElseBlack) {
    struct Case {
        const char* text;
        double r, g, b;
    };
    // The channels are pairs of hexadecimal digits over 255: 33 is 51 / 255 = 0.2 and 99 is 153 /
    // 255 = 0.6. Leading marks may be "#", "##" or "0x". One wrong digit spoils the whole text:
    // "#12345G" is black, not a colour made from its first digits.
    const Case cases[] = {{"#FF0000", 1, 0, 0},      {"FF0000", 1, 0, 0},       {"0xff0000", 1, 0, 0},
                          {"#00B2EE", 0, 178 / 255.0, 238 / 255.0}, {"##3399ff", 0.2, 0.6, 1},
                          {"red", 0, 0, 0},          {"", 0, 0, 0},             {"#12345G", 0, 0, 0}};
    for (const Case& c : cases) {
        CGColor col = CategoryViewController::colorFromString(c.text);
        EXPECT_NEAR(col.red, c.r, 1e-9) << c.text;
        EXPECT_NEAR(col.green, c.g, 1e-9) << c.text;
        EXPECT_NEAR(col.blue, c.b, 1e-9) << c.text;
        // The black used for unreadable text is opaque too.
        EXPECT_EQ(col.alpha, 1) << c.text;
    }
}

TEST_F(GridPage, ABadgeSelectsTheGridCategoryAtItsRowAndItsRipplesGo) {
    launch();
    openDrawer();
    // The badges are ringed in their categories' colours.
    UICollectionView* badges = drawer()->collectionView();
    // Item 2 is the third badge, "Live". The cell comes back null when it is not on screen, hence
    // the check before it is used.
    auto* live = static_cast<CategoryViewCell*>(badges->cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(2, 0)));
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(CGColorEqualToColor(live->titleLabel()->layer()->borderColor(),
                                    CategoryViewController::colorFromString("ff9933")));
    badges->selectItemAtIndexPath(NSIndexPath::indexPathForItemInSection(0, 0));
    advance(0.1);
    // The second tap comes a tenth of a second after the first, while the first ripple is still
    // running, so two shape layers are there together.
    badges->selectItemAtIndexPath(NSIndexPath::indexPathForItemInSection(2, 0));
    EXPECT_EQ(shapeLayers(), 2u);
    // The index and the title change in the tap itself; the cells follow once the server has
    // answered.
    EXPECT_EQ(grid()->selectedIndex, 2);
    EXPECT_EQ(grid()->title(), "Live");
    ASSERT_TRUE(settle());
    // Gives the ripples time to end. Their layers must leave the drawer, or each tap would add one
    // more for good.
    advance(0.6);
    EXPECT_EQ(shapeLayers(), 0u);
    EXPECT_FALSE(sliding()->isTopViewAnchoredRight());
    EXPECT_EQ(count("ThumbnailViewCell"), 2u);
}

TEST_F(GridPage, ARowPastTheGridsListIsRefused) {
    launch();
    grid()->selectSomeTypeWithIndex(1);
    ASSERT_TRUE(settle());
    // The list has three categories, so 3 is the first row past its end, and -1 lies before its
    // start. A refused row leaves both the index and the title as they were.
    for (int stale : {3, 7, -1}) {
        grid()->selectSomeTypeWithIndex(stale);
        EXPECT_EQ(grid()->selectedIndex, 1) << stale;
        EXPECT_EQ(grid()->title(), "Still") << stale;
    }
    grid()->zipFileDownloadedForIndex(99);  // a late report past the list changes nothing
}

TEST_F(GridPage, ChoosingACategoryWithoutStoredItemsEmptiesTheGridAtOnce) {
    launch();
    takeLog();
    grid()->selectSomeTypeWithIndex(1);
    // Checked before anything has been fetched: the cells of the category left behind must not
    // stand under the new title while the request runs.
    EXPECT_EQ(count("ThumbnailViewCell"), 0u);
    ASSERT_TRUE(settle());
    std::vector<std::string> log = takeLog();
    // The time is 0 because nothing of this category is stored yet. The refresh tests, where "new"
    // already has items, see a time other than 0 in the same request.
    EXPECT_NE(std::find(log.begin(), log.end(), "POST items tag=still time=0"), log.end());
    EXPECT_EQ(count("ThumbnailViewCell"), 2u);
}

TEST_F(GridPage, AnEmptyCategoryListTakesTheOverlayDownAndTellsTheUser) {
    // The request succeeds here, but the list in the answer has no entries. The page must not go
    // on waiting for categories that will not come.
    catalogueserver::Fault empty;
    empty.emptyList = true;
    server->setFault(catalogueserver::Endpoint::Categories, empty);
    launch();
    EXPECT_FALSE(hudShown());
    ASSERT_EQ(sdk::shownToasts().size(), 1u);
    // Nothing is installed on this device either, and the message says so.
    EXPECT_EQ(sdk::shownToasts()[0].message, NSLocalizedString("NetworkReachableErrorNothingStored"));
    EXPECT_EQ(sdk::shownToasts()[0].position, "center");
    EXPECT_EQ(sdk::shownToasts()[0].duration, 2.0);
    // The refresh button, with no category known, asks for the categories.
    server->clearFaults();
    takeLog();
    // With no category there is nothing to ask items for, so the refresh goes back to the first
    // step of a launch. The overlay comes up again, and the items follow the categories.
    grid()->refreshData();
    EXPECT_TRUE(hudShown());
    ASSERT_TRUE(settle());
    std::vector<std::string> log = takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "POST categories"), log.end());
    EXPECT_FALSE(hudShown());
    EXPECT_EQ(count("ThumbnailViewCell"), 3u);
}

TEST_F(GridPage, RefreshWhileAPullToRefreshRunsAsksNothingMore) {
    launch();
    takeLog();
    grid()->refreshData();
    EXPECT_TRUE(grid()->refreshControl()->isRefreshing());
    // The content is held 150 points down while the refresh runs, as a pull by hand would leave
    // it.
    EXPECT_EQ(grid()->collectionView()->contentOffset().y, -150);
    // The second call finds the control still refreshing and returns. The whole log is compared
    // below, so a second request of whatever kind would fail the test.
    grid()->refreshData();
    ASSERT_TRUE(settle());
    EXPECT_EQ(takeLog(), std::vector<std::string>{"POST items tag=new time=1400000000000"})
        << "one item request";
    EXPECT_FALSE(grid()->refreshControl()->isRefreshing());
}

TEST_F(GridPage, PullingTheGridDownRefreshesItsCategory) {
    launch();
    takeLog();
    sdk::TouchInjector touches(window());
    // A slow pull of 200 points: the content follows at half pace past
    // its top, well beyond the refresh control's trigger.
    touches.began({{1, CGPointMake(160, 150)}});
    // Twenty moves of 10 points, one a frame. The finger is still down when the control is
    // checked, so the refresh starts during the pull and not at the release.
    for (int i = 1; i <= 20; ++i) {
        advance(1.0 / 60);
        touches.moved({{1, CGPointMake(160, 150 + 10 * i)}});
    }
    EXPECT_TRUE(grid()->refreshControl()->isRefreshing());
    // A rest before lifting, so the content is not thrown.
    advance(0.3);
    touches.ended({{1, CGPointMake(160, 350)}});
    ASSERT_TRUE(settle());
    std::vector<std::string> log = takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "POST items tag=new time=1400000000000"), log.end());
    EXPECT_FALSE(grid()->refreshControl()->isRefreshing());
    advance(0.5);
    // After the refresh the content must return to its top and not stay at the offset that made
    // room for the control.
    EXPECT_EQ(grid()->collectionView()->contentOffset().y, 0);
    // A short pull does nothing.
    touches.drag(CGPointMake(160, 150), CGPointMake(160, 200), 5);
    // Fifty points of finger travel move the content about 25 at half pace, too little to start a
    // refresh, and so nothing is asked of the server.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(GridPage, ALiveItemDownloadsThenShowsItsBadge) {
    launch();
    grid()->selectSomeTypeWithIndex(2);
    ASSERT_TRUE(settle());
    ASSERT_EQ(grid()->fetchedRCItems.size(), 2u);
    // The order of the two items is not taken for granted; the row is looked up by id.
    int row = grid()->fetchedRCItems[0].itemID == "4525" ? 0 : 1;
    takeLog();
    std::vector<std::string> opened;
    // The hook stands in for the preview page: the test learns which id would be opened, and the
    // grid stays on top.
    grid()->openPreviewPage = [&](ThumbnailViewController*, const std::string& id) { opened.push_back(id); };
    UICollectionView* cv = grid()->collectionView();
    cv->selectItemAtIndexPath(NSIndexPath::indexPathForItemInSection(row, 0));
    // Seen before the archive has arrived: the tap marks the tile at once, and the list of opened
    // previews is still empty.
    EXPECT_NE(dump().find("image=\"downloading\""), std::string::npos);
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(settle());
    EXPECT_EQ(takeLog(), std::vector<std::string>{"GET file wallpaper/4525/4525.zip"});
    EXPECT_TRUE(TalvoCoreData::wallpaperZipHasDownloaded("4525", "live"));
    // The cell is asked for again after the download, since the grid may have replaced it while
    // updating.
    auto* cell = static_cast<ThumbnailViewCell*>(cv->cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(row, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->imageView()->downloadView()->image()->name(), "downloaded");
    EXPECT_FALSE(cell->imageView()->downloadView()->isHidden());
    // A second tap opens the preview.
    cv->selectItemAtIndexPath(NSIndexPath::indexPathForItemInSection(row, 0));
    EXPECT_EQ(opened, std::vector<std::string>{"4525"});
}

TEST_F(GridPage, ADownloadReportedWhileAnotherCategoryIsShownReachesTheStoreAndLaterTheBadge) {
    launch();
    grid()->selectSomeTypeWithIndex(2);
    ASSERT_TRUE(settle());
    int row = grid()->fetchedRCItems[0].itemID == "4525" ? 0 : 1;
    grid()->collectionView()->selectItemAtIndexPath(NSIndexPath::indexPathForItemInSection(row, 0));
    // The category is changed before the download has had time to finish, so its end is reported
    // to a grid that shows other items.
    grid()->selectSomeTypeWithIndex(0);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(TalvoCoreData::wallpaperZipHasDownloaded("4525", "live"));
    // The row number meant an item of the other category; no tile shown here may take the badge.
    EXPECT_EQ(dump().find("image=\"downloaded\""), std::string::npos);
    grid()->selectSomeTypeWithIndex(2);
    ASSERT_TRUE(settle());
    // The badge now comes from the store, which was told of the download while the category was
    // out of sight.
    EXPECT_NE(dump().find("image=\"downloaded\""), std::string::npos);
}

TEST_F(GridPage, StillItemsOpenTheDetailPageAndRememberTheirRow) {
    launch();
    std::vector<int> rows;
    // The detail page is given the whole list together with the tapped row, not the one item.
    grid()->openDetailPage = [&](ThumbnailViewController*, const std::vector<WallpaperItem>& items, int row) {
        EXPECT_EQ(items.size(), 3u);
        rows.push_back(row);
    };
    grid()->collectionView()->selectItemAtIndexPath(NSIndexPath::indexPathForItemInSection(1, 0));
    EXPECT_EQ(rows, std::vector<int>{1});
    // The path is optional and is read below, so a missing one has to end the test here.
    ASSERT_TRUE(grid()->itemIndexPath.has_value());
    EXPECT_EQ(grid()->itemIndexPath->item, 1);
}

TEST_F(GridPage, NetworkLossShowsTheStoredDataWithTheToast) {
    launch();
    sdk::clearShownToasts();
    // The launch has already filled the store, so losing the network must leave the title and the
    // three cells in place and add a toast.
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::NotReachable);
    ASSERT_TRUE(settle());
    ASSERT_GE(sdk::shownToasts().size(), 1u);
    EXPECT_EQ(sdk::shownToasts().back().title, NSLocalizedString("ToastTitle"));
    EXPECT_EQ(count("ThumbnailViewCell"), 3u);
    EXPECT_EQ(grid()->title(), "New");
}

// An offline first run has no category stored: the packages installed on
// the device stand in, as one category of the grid and of the drawer, each
// one downloaded (a tap previews it); with none installed either, the
// message says so.
TEST_F(GridPage, AnOfflineFirstRunShowsThePackagesOnTheDevice) {
    // The configuration files are created empty: their presence at the expected path is what makes
    // a package count as installed here.
    for (const char* id : {"4527", "4524"}) {
        const std::string config = sdk::package::configPath(sdk::package::packagesRoot(), id);
        ASSERT_TRUE(sdk::createDirectories(sdk::parentDirectory(config)));
        std::FILE* f = std::fopen(config.c_str(), "w");
        ASSERT_NE(f, nullptr) << config;
        std::fclose(f);
    }
    // Set before the launch, so no category can have been fetched or stored when the grid is
    // built.
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::NotReachable);
    launch();
    ASSERT_GE(sdk::shownToasts().size(), 1u);
    EXPECT_EQ(sdk::shownToasts().back().message, NSLocalizedString("NetworkReachableError"));
    EXPECT_EQ(grid()->title(), "On this device");
    EXPECT_EQ(count("ThumbnailViewCell"), 2u) << dump();
    ASSERT_EQ(grid()->fetchedRCItems.size(), 2u);
    // The files were made for 4527 first, yet 4524 leads: the order comes from the ids and not
    // from when they were installed.
    EXPECT_EQ(grid()->fetchedRCItems[0].itemID, "4524");
    // The item is marked as downloaded and the category counts as live, and together these make a
    // tap open the preview.
    EXPECT_TRUE(grid()->fetchedRCItems[0].zipDownloaded);
    EXPECT_TRUE(grid()->isLiveCategorySelected());
    openDrawer();
    EXPECT_EQ(sdk::viewsShowingText(drawer()->view(), "On this device").size(), 1u) << dump();
}

// Each installed package's tile names it: its id, with its name where the
// store keeps one (a package the catalogue listed once), and shows its
// thumbnail where the device keeps one, rather than the same grey tile
// for all.
TEST_F(GridPage, TheInstalledPackagesTilesShowTheirNamesIdsAndThumbnails) {
    for (const char* id : {"4527", "4524", "4815"}) {
        const std::string config = sdk::package::configPath(sdk::package::packagesRoot(), id);
        ASSERT_TRUE(sdk::createDirectories(sdk::parentDirectory(config)));
        std::FILE* f = std::fopen(config.c_str(), "w");
        ASSERT_NE(f, nullptr) << config;
        std::fclose(f);
    }
    // What the store learnt of 4527 once, and its thumbnail in the
    // picture cache; of 4524 a name alone; of 4815 nothing.
    auto dict = [](std::initializer_list<std::pair<const char*, const char*>> kv) {
        // Builds one item the way the store's insert takes it, as a dictionary wrapped in a value.
        NSDictionary d;
        for (const auto& p : kv) d[p.first] = NSValue(p.second);
        return NSValue(d);
    };
    ASSERT_TRUE(TalvoCoreData::insertWallpaperItemsWithListArray(
        {dict({{"id", "4527"}, {"name", "Fireworks"}, {"thumbLocalpath", "wallpaper/4527/thumb.png"}}),
         dict({{"id", "4524"}, {"name", "Night sky"}})},
        "live"));
    TalvoImageCache cache;
    // The picture is borrowed from 4525; what matters is that the cache holds a real image under
    // 4527's key. An empty read would mean a wrong path, so it is refused before it reaches the
    // cache.
    const std::string thumbnail =
        talvotest::readAll(std::string(TALVO_SOURCE_DIR) + "/packages/catalogue/4525/thumb.png");
    ASSERT_FALSE(thumbnail.empty());
    ASSERT_TRUE(sdk::createDirectories(cache.folder()));
    // The key is made from the same path that the store keeps for 4527, so the tile finds the
    // picture without a network.
    ASSERT_TRUE(
        talvotest::writeAll(cache.pathForKey(TalvoImageCache::cacheKeyForURL("wallpaper/4527/thumb.png")), thumbnail));
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::NotReachable);
    launch();
    EXPECT_EQ(grid()->title(), "On this device");
    ASSERT_EQ(grid()->fetchedRCItems.size(), 3u);
    struct Case {
        const char* id;
        const char* caption;
        bool thumbnail;
    };
    // A caption is the name, a line break and the id, or the id alone where no name is stored.
    // Only 4527 has a cached picture. The rows are in id order, so they match the grid's items one
    // by one.
    const Case cases[] = {
        {"4524", "Night sky\n4524", false}, {"4527", "Fireworks\n4527", true}, {"4815", "4815", false}};
    UICollectionView* cv = grid()->collectionView();
    for (size_t row = 0; row < 3; ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(grid()->fetchedRCItems[row].itemID, c.id);
        auto* cell = static_cast<ThumbnailViewCell*>(
            cv->cellForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(static_cast<int>(row), 0)));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(sdk::viewsShowingText(cell, c.caption).size(), 1u) << dump();
        UIImage* image = cell->imageView()->image();
        ASSERT_NE(image, nullptr);
        // The placeholder is recognised by its name, "vbg"; the comparison has to come out true
        // for the tile with a picture and false for the other two.
        EXPECT_EQ(image->name() != "vbg", c.thumbnail) << image->name();
        if (c.thumbnail) {
            EXPECT_EQ(image->size().width, 106);
            EXPECT_EQ(image->size().height, 159);
        }
    }
}

TEST_F(GridPage, AnOfflineFirstRunWithNothingInstalledSaysSo) {
    // No package is put on the device, so the fallback has nothing to list and the other of the
    // two messages appears.
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::NotReachable);
    launch();
    ASSERT_GE(sdk::shownToasts().size(), 1u);
    EXPECT_EQ(sdk::shownToasts().back().message, NSLocalizedString("NetworkReachableErrorNothingStored"));
    EXPECT_EQ(count("ThumbnailViewCell"), 0u) << dump();
}

// Settings and about -----------------------------------------------------------------------

class SettingsPages : public GridPage {};

TEST_F(SettingsPages, RowsOpenFreshFeedbackAndAboutPages) {
    launch();
    openDrawer();
    // The button closes the drawer and puts the settings on the grid's navigation stack, which
    // then holds two pages.
    drawer()->settingBtnClicked();
    advance(0.5);
    ASSERT_EQ(nav()->viewControllers().size(), 2u);
    auto* settings = dynamic_cast<SettingTableViewController*>(nav()->topViewController());
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(sliding()->isTopViewAnchoredRight());
    EXPECT_EQ(settings->title(), "Settings");
    EXPECT_EQ(count("UITableViewCell (0,55,320,44) accessory=disclosure"), 1u);
    // Kept past its pop, so that the second page cannot reuse its address.
    UIViewController* first = nullptr;
    for (int round = 0; round < 2; ++round) {
        // Row 0 is feedback and row 1, further down, is about. The same row is chosen twice to
        // show that a page is built anew for each tap.
        settings->tableViewDidSelectRowAtIndexPath(settings->tableView(), NSIndexPath::indexPathForRowInSection(0, 0));
        advance(0.5);
        UIViewController* feedback = nav()->topViewController();
        EXPECT_NE(dynamic_cast<FeedBackViewController*>(feedback), nullptr);
        // Retained in the first round and released after the loop; the second page is popped
        // without being kept.
        if (round == 0) sdkRetain(first = feedback);
        else EXPECT_NE(feedback, first);
        nav()->popViewControllerAnimated(false);
        advance(0.1);
    }
    sdkRelease(first);
    settings->tableViewDidSelectRowAtIndexPath(settings->tableView(), NSIndexPath::indexPathForRowInSection(1, 0));
    advance(0.5);
    auto* about = dynamic_cast<AboutTableViewController*>(nav()->topViewController());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->title(), "About");
    UITableView* table = about->tableView();
    EXPECT_EQ(table->headerViewForSection(0)->frame().size.width, 320);
    EXPECT_EQ(table->headerViewForSection(0)->frame().size.height, 140);
    EXPECT_EQ(table->footerViewForSection(0)->frame().size.width, 320);
    EXPECT_EQ(table->footerViewForSection(0)->frame().size.height, 60);
    EXPECT_NE(dump().find("UIImageView (122,20,76,100) image=\"logo\""), std::string::npos) << dump();
    EXPECT_EQ(sdk::viewsShowingText(window(), "Copyright 2014 TalvoPapers").size(), 1u);
}

TEST_F(SettingsPages, AMissingKeyShowsTheKeyItself) {
    // The file is removed first and the loaded strings are dropped next, both before the launch.
    // Otherwise strings read earlier could still be shown.
    std::remove((bundle + "/en.lproj/Localizable.strings").c_str());
    NSBundle::resetLocalizedStrings();
    launch();
    SettingTableViewController* settings = new SettingTableViewController();
    settings->initWithStyle(UITableViewStyleGrouped);
    nav()->pushViewControllerAnimated(settings, false);
    // The navigation controller keeps the page after the push, so the test gives up its own
    // reference and can go on using the pointer while the page is on the stack.
    settings->release();
    EXPECT_EQ(settings->title(), "dNaviTitleSetting");
    EXPECT_EQ(settings->dataArray(), (std::vector<std::string>{"dNaviTitleFeedback", "dNaviTitleAbout"}));
    EXPECT_EQ(sdk::viewsShowingText(window(), "dSettingSectionTitle").size(), 1u);
}

// Launch and URLs ------------------------------------------------------------------------------

class Launch : public PagesTest {};

TEST_F(Launch, OnlyTheRespringURLOfTheOwnSchemeShowsTheAlert) {
    launch();
    struct Case {
        const char* url;
        bool handled;
    };
    // The host must match in full and in case: "Respring" and "respring.example" are both turned
    // down, though the scheme may be written in either case.
    const Case cases[] = {{"talvopapers://respring", true},
                          {"TalvoPapers://respring", true},  // schemes ignore case
                          {"talvopapers://Respring", false},
                          {"http://respring", false},
                          {"talvopapers://respring.example", false}};
    for (const Case& c : cases) {
        // The list of alerts is emptied for each URL and the visible one is dismissed at the end,
        // so each count belongs to one case.
        sdk::clearShownAlerts();
        NSURL* url = NSURL::URLWithString(c.url);
        ASSERT_NE(url, nullptr) << c.url;
        EXPECT_EQ(delegate->applicationOpenURLSourceApplicationAnnotation(UIApplication::sharedApplication(), url,
                                                                          "test"),
                  c.handled)
            << c.url;
        EXPECT_EQ(sdk::shownAlerts().size(), c.handled ? 1u : 0u) << c.url;
        if (c.handled) {
            EXPECT_EQ(sdk::shownAlerts()[0].title, NSLocalizedString("dMessageTitle"));
            EXPECT_EQ(sdk::shownAlerts()[0].buttons,
                      std::vector<std::string>{NSLocalizedString("dMessageFirstSetOKBtnTitle")});
        }
        sdk::dismissVisibleAlerts();
    }
}

TEST_F(Launch, TheRespringButtonClearsTheFirstSetFlagAndAsksForARestartWithoutAShell) {
    launch();
    NSUserDefaults* prefs = TalvoUtils::sharedPreferences();
    // The flag is set first, so that finding it false afterwards can be put down to the button.
    prefs->setBoolForKey(true, dSettingsKeyIsWallpaperFirstSet);
    prefs->synchronize();
    // This uses the delegate's other URL method, the one without a source application; it has to
    // lead to the same alert. Pressing button 0 fails the test if no alert is up.
    delegate->applicationHandleOpenURL(UIApplication::sharedApplication(),
                                       NSURL::URLWithString("talvopapers://respring"));
    ASSERT_TRUE(sdk::pressAlertButton(0));
    EXPECT_FALSE(prefs->objectForKey(dSettingsKeyIsWallpaperFirstSet).boolValue());
}

TEST_F(Launch, BackgroundAndForegroundPostTheirNotifications) {
    launch();
    std::vector<std::string> heard;
    int observer = 0;
    // One observer listens under both names, identified by the address of a local, so the single
    // removal below ends both registrations before the vector they write to is gone.
    for (const char* name : {NotiNameAppEnterBackground, NotiNameAppEnterForeground})
        NSNotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            &observer, [&](const NSNotification& n) { heard.push_back(n.name()); }, name, nullptr);
    delegate->applicationDidEnterBackground(UIApplication::sharedApplication());
    delegate->applicationWillEnterForeground(UIApplication::sharedApplication());
    NSNotificationCenter::defaultCenter()->removeObserver(&observer);
    EXPECT_EQ(heard, (std::vector<std::string>{"AppEnterBackground", "AppEnterForeground"}));
    EXPECT_TRUE(delegate->saveContext());
}

TEST_F(Launch, ASecondLaunchBuildsTheSamePagesAndSeedsNothing) {
    launch();
    const std::string first = dump();
    // The flag is compared with its own value after the first launch, so the test holds whichever
    // value that is.
    const bool everRun = TalvoUtils::sharedPreferences()->objectForKey(UserDefaultKeyAppEverRun).boolValue();
    // Stands in for quitting: the delegate is let go and the shared grid is reset, because a grid
    // left from the first launch would be shown again instead of being built. The store and the
    // preferences stay, as they would on a device.
    sdkRelease(delegate);
    delegate = nullptr;
    ThumbnailViewController::resetSharedInstance();
    takeLog();
    launch();
    // The dump covers the whole page tree, so an item stored twice or a page left over would show
    // as a difference.
    EXPECT_EQ(dump(), first);
    EXPECT_EQ(TalvoUtils::sharedPreferences()->objectForKey(UserDefaultKeyAppEverRun).boolValue(), everRun);
}

}  // namespace
}  // namespace uitest
