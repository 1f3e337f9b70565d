// The still wallpapers' detail page, its bars and mock-ups, saving to the
// album and sharing; the guide pages. In process, against the local
// catalogue server, on the stepped clock.
#include "PagesFixture.h"
#include "ProgramRun.h"

#include "DetailViewController.h"
#include "FeedBackViewController.h"
#include "GuideViewController.h"
#include "TalvoAppServices.h"
#include "TalvoShareUtils.h"
#include "ThumbnailViewController.h"

#include "AssetsLibrary/ALAssetsLibrary.h"
#include "FileIO/AtomicWrite.h"
#include "Foundation/NSBundle.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "HTTPClient/SDKReachability.h"
#include "ImageIO/ImageCodec.h"
#include "QuartzCore/CGImage.h"
#include "SocialShare/SDKShareService.h"
#include "UIKit/SDKProgressHUD.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

using namespace talvopapers;

namespace uitest {
namespace {

// Drives the picture pages as a user would and checks what they show, store and send. A test
// launches the app through the shared fixture, brings a page onto the grid's navigation
// controller, sends touches or calls the page directly, then moves time on with advance() and
// settle() before it looks. Views give the visible result, while the server's log, the album
// folder, the toast records, the share service and the analytics events give the rest. Much of
// that state lives in shared objects, so a test clears it or counts from a known start before it
// measures.
ThumbnailViewController* grid() { return ThumbnailViewController::sharedInstance(); }

// Adds touch input to the base fixture. A test must call open() before tapText() or tapPicture(),
// because open() is what creates the injector they use.
class DetailPage : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // The share service and the analytics are process-wide, so posts and events of an earlier
        // test would otherwise spoil checks such as two Save events or the kind stored in
        // posts()[0].
        sdk::ShareService::shared().reset();
        TalvoAnalytics::sharedInstance()->reset();
    }
    void TearDown() override {
        delete touches;
        // Some tests call TearDown() and SetUp() themselves inside a loop, and the framework tears
        // down once more at the end. The null pointer makes a second delete harmless, also in
        // tests that never opened a page.
        touches = nullptr;
        PagesTest::TearDown();
    }
    UINavigationController* nav() const { return grid()->navigationController(); }
    // Launches and opens the page from row k of the first category.
    DetailViewController* open(int row) {
        launch();
        // The injector is tied to the window, so it can only be made after launch(), and
        // TearDown() deletes it before the base fixture takes the app down.
        touches = new sdk::TouchInjector(window());
        UICollectionView* cv = grid()->collectionView();
        grid()->collectionViewDidSelectItemAtIndexPath(cv, NSIndexPath::indexPathForItemInSection(row, 0));
        EXPECT_TRUE(settle());
        // Gives the push time to run on the stepped clock; the settle() after it picks up work
        // that was started during those 0.4 seconds.
        advance(0.4);
        EXPECT_TRUE(settle());
        // The cast gives null when some other controller is on top. That is why callers assert on
        // the result before they use it.
        return dynamic_cast<DetailViewController*>(nav()->topViewController());
    }
    void tapText(const std::string& text) {
        std::vector<UIView*> views = sdk::viewsShowingText(window(), text);
        // A fatal assertion leaves only this helper, not the test that called it, so the test goes
        // on without the tap.
        ASSERT_FALSE(views.empty()) << text;
        // When several views show the text, the last one found is tapped. Its centre is converted
        // to window coordinates, which is what the injector takes.
        CGRect b = views.back()->bounds();
        touches->tap(views.back()->convertPointToView(
            CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2), nullptr));
    }
    // The point lies above both panels, which start at y 376 and 424, and above the tool bar at
    // 524. The tap therefore lands on the picture or on the mock-up covering it, not on a button.
    void tapPicture() { touches->tap(CGPointMake(160, 250)); }
    std::vector<std::string> imageRequests() {
        std::vector<std::string> out;
        // Taking the log also uses it up, so each call reports the requests made since the last
        // one. The rfind at position 0 is a starts-with test that keeps only wallpaper files.
        for (const std::string& line : takeLog())
            if (line.rfind("GET file wallpaper/", 0) == 0) out.push_back(line);
        return out;
    }
    sdk::TouchInjector* touches = nullptr;
};

TEST_F(DetailPage, OpensAtTheTappedRowWithTheBarsInPlaceAndTheNavigationBarHidden) {
    // Row 0 needs no scrolling, while row 2 puts the pager at 640 points, which shows whether
    // anything on the page wrongly depends on the offset.
    for (int row : {0, 2}) {
        DetailViewController* page = open(row);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->collectionView()->contentOffset().x, 320.0 * row);
        EXPECT_EQ(page->fetchedRCItems().size(), 3u);
        EXPECT_TRUE(nav()->isNavigationBarHidden());
        // Tool bar shown, panels and mock-up hidden; the frames of the page.
        struct Bar {
            int tag;
            CGRect frame;
            bool hidden;
        };
        // The frames fit together on a 568 point screen: the tool bar ends at 524 + 44 = 568, and
        // both panels end at 524, right on top of it (376 + 148 and 424 + 100).
        const Bar bars[] = {{DetailViewController::kToolsTag, CGRectMake(0, 524, 320, 44), false},
                            {DetailViewController::kPreviewToolsTag, CGRectMake(0, 376, 320, 148), true},
                            {DetailViewController::kShareToolsTag, CGRectMake(0, 424, 320, 100), true},
                            {DetailViewController::kStaticPreViewTag, CGRectMake(0, 0, 320, 568), true}};
        for (const Bar& b : bars) {
            UIView* v = page->view()->viewWithTag(b.tag);
            ASSERT_NE(v, nullptr) << b.tag;
            EXPECT_TRUE(CGRectEqualToRect(v->frame(), b.frame)) << b.tag;
            EXPECT_EQ(v->isHidden(), b.hidden) << b.tag;
        }
        // The picture on screen is the item's own, and the bars stay on
        // screen wherever the pager stands.
        EXPECT_NE(page->getCurrentImage(), nullptr);
        EXPECT_TRUE(sdk::isShownInTree(page->toolsView(), window()));
        // For row 2 the pager is scrolled by 640 points. A bar placed inside the scrolled content
        // would be at x -640 here, so 0 shows that it is outside it.
        EXPECT_EQ(page->toolsView()->convertPointToView(CGPointZero, nullptr).x, 0);
        // The swipe down leaves and the bar comes back.
        touches->drag(CGPointMake(160, 150), CGPointMake(160, 350), 5);
        advance(0.5);
        EXPECT_EQ(nav()->topViewController(), grid());
        EXPECT_FALSE(nav()->isNavigationBarHidden());
        // Each row gets a newly started app. The SetUp() after the last row is matched by the
        // framework's own TearDown().
        TearDown();
        SetUp();
    }
}

TEST_F(DetailPage, AListOfOneItemFillsItsCellAndPrefetchesNoNeighbour) {
    launch();
    std::vector<WallpaperItem> items = grid()->fetchedRCItems;
    ASSERT_EQ(items.size(), 3u);
    struct Case {
        std::vector<WallpaperItem> list;
        int row;
        size_t requests;  // the picture and its neighbours
    };
    // The count is the picture plus the neighbours that exist. A single item gives 1, the first
    // and last of three give 2, and the middle one gives 3.
    const Case cases[] = {{{items[1]}, 0, 1}, {items, 0, 2}, {items, 1, 3}, {items, 2, 2}};
    for (const Case& c : cases) {
        // A fresh image cache each time, so that every request is seen.
        std::filesystem::remove_all(root + "/Library/Caches/TalvoImages");
        // Throws away the requests logged so far, from the launch or the previous case, so that
        // the count below belongs to this opening alone.
        takeLog();
        DetailViewController::openFromGrid(grid(), c.list, c.row);
        ASSERT_TRUE(settle());
        advance(0.4);
        auto* page = dynamic_cast<DetailViewController*>(nav()->topViewController());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(imageRequests().size(), c.requests) << c.list.size() << " items, row " << c.row;
        EXPECT_NE(page->getCurrentImage(), nullptr);
        // Back to the grid without animation, since the next case opens its page from there again.
        nav()->popViewControllerAnimated(false);
        ASSERT_TRUE(settle());
    }
}

TEST_F(DetailPage, TheToolBarsSendTheirTagsIndexes) {
    struct Case {
        int tag, tools, preview, share;
    };
    // The three bars share one run of indexes without overlap. The tool bar maps tags 0 to 3 to
    // themselves, the preview panel gives 5 - tag for its two buttons, and the share panel gives 8
    // - tag for its three, so share tag 2 is index 6. A tag outside a bar's range gives -1.
    const Case cases[] = {{0, 0, 5, 8}, {1, 1, 4, 7}, {2, 2, -1, 6}, {3, 3, -1, -1}, {4, -1, -1, -1}, {-1, -1, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(DetailToolsView::indexForTag(c.tag), c.tools) << c.tag;
        EXPECT_EQ(PreviewTools::indexForTag(c.tag), c.preview) << c.tag;
        EXPECT_EQ(ShareTools::indexForTag(c.tag), c.share) << c.tag;
    }
}

TEST_F(DetailPage, PreviewWhileTheSharePanelIsOpenFadesOneOutThenTheOtherIn) {
    DetailViewController* page = open(0);
    ASSERT_NE(page, nullptr);
    tapText("Share");
    advance(0.6);
    EXPECT_EQ(page->shareTools()->presentationAlpha(), 1);
    tapText("Preview");
    // The tap target changes at once, before either fade has finished.
    EXPECT_EQ(page->tapTarget(), 1);
    advance(0.25);
    // Halfway through a half-second fade. The tolerance leaves room for the clock's steps. The
    // presentation value is read because it is the one that moves during an animation.
    EXPECT_NEAR(page->shareTools()->presentationAlpha(), 0.5, 0.1);
    // The incoming panel is already unhidden but still fully transparent, as its own fade waits
    // for the other to end.
    EXPECT_FALSE(page->previewTools()->isHidden());
    EXPECT_EQ(page->previewTools()->presentationAlpha(), 0);
    advance(0.3);
    EXPECT_TRUE(page->shareTools()->isHidden());
    // By now 1.05 seconds have passed since the tap, enough for two fades of half a second one
    // after the other.
    advance(0.5);
    EXPECT_EQ(page->previewTools()->presentationAlpha(), 1);
    // Preview again: the event once more, nothing else.
    tapText("Preview");
    advance(0.6);
    std::vector<std::string> events = TalvoAnalytics::sharedInstance()->events();
    // One event came from the tap that replaced the share panel and one from the tap with the
    // preview already open. The event is therefore logged even when the panel does not change.
    EXPECT_EQ(std::count(events.begin(), events.end(), "event Preview"), 2);
    EXPECT_EQ(page->previewTools()->presentationAlpha(), 1);
    EXPECT_TRUE(page->shareTools()->isHidden());
}

TEST_F(DetailPage, TheMockUpsCoverTheScreenAndATapBringsThePanelBack) {
    DetailViewController* page = open(1);
    ASSERT_NE(page, nullptr);
    struct Case {
        const char* button;
        const char* image;
    };
    const Case cases[] = {{"Lock screen", "640x1136"}, {"Home screen", "640x1136"}};
    for (const Case& c : cases) {
        // The second round depends on the first having closed the panel again, because this tap
        // has to open it afresh.
        tapText("Preview");
        advance(0.6);
        tapText(c.button);
        // The tap target tells what a tap on the picture will undo: 2 is a mock-up on screen, 1
        // the open preview panel and 0 nothing open. The taps below step it down from 2 to 1 to 0.
        EXPECT_EQ(page->tapTarget(), 2) << c.button;
        EXPECT_FALSE(page->staticPreView()->isHidden());
        ASSERT_NE(page->staticPreView()->image(), nullptr) << c.button;
        // The screen is 568 points high, so 1136 pixels fill it at two pixels per point.
        EXPECT_EQ(page->staticPreView()->image()->CGImage()->height(), 1136);
        EXPECT_TRUE(page->toolsView()->isHidden());
        EXPECT_TRUE(page->previewTools()->isHidden());
        // A tap: the mock-up goes, the bar and the panel are back at once.
        tapPicture();
        EXPECT_EQ(page->tapTarget(), 1);
        EXPECT_TRUE(page->staticPreView()->isHidden());
        EXPECT_FALSE(page->toolsView()->isHidden());
        // No time has been advanced since the tap, so a value of 1 means the panel returned
        // without a fade, unlike its closing further down.
        EXPECT_EQ(page->previewTools()->presentationAlpha(), 1);
        // A second tap closes the panel with a fade.
        tapPicture();
        EXPECT_EQ(page->tapTarget(), 0);
        advance(0.25);
        EXPECT_NEAR(page->previewTools()->presentationAlpha(), 0.5, 0.1);
        advance(0.3);
        EXPECT_TRUE(page->previewTools()->isHidden());
    }
}

TEST_F(DetailPage, SavingWritesTheShownPictureIntoTheAlbumAndClosesAnOpenPanel) {
    DetailViewController* page = open(2);
    ASSERT_NE(page, nullptr);
    tapText("Share");
    advance(0.6);
    tapText("Save");
    // Saving from the open share panel drops the tap target to 0 at once; the panel itself is
    // hidden only once its fade has run.
    EXPECT_EQ(page->tapTarget(), 0);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(page->shareTools()->isHidden());
    // The test's album starts empty, so the first picture gets number 0001.
    const std::string file = root + "/Media/DCIM/TalvoPapers/IMG_0001.PNG";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(sdk::readWholeFile(file, bytes));
    sdk::DecodedImage saved;
    ASSERT_TRUE(sdk::decodeImage(bytes.data(), bytes.size(), saved));
    const CGImage* shown = page->getCurrentImage()->CGImage();
    ASSERT_EQ(saved.width, shown->width());
    ASSERT_EQ(saved.height, shown->height());
    // PNG loses nothing, so the decoded file can be compared with the shown picture byte for byte.
    // The sizes are asserted first so that a mismatch is reported as such.
    EXPECT_EQ(saved.rgba, shown->pixels());
    std::vector<sdk::ToastRecord> toasts = sdk::shownToasts();
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back().message, "Saved to the album.");
    EXPECT_EQ(toasts.back().title, "");
    EXPECT_EQ(toasts.back().position, "center");
    EXPECT_EQ(toasts.back().duration, 2.0);
    // A second save takes the next name; no temporary is left behind.
    tapText("Save");
    ASSERT_TRUE(settle());
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(root + "/Media/DCIM/TalvoPapers")) {
        ++files;
        // A leftover working file would show up twice, here by its extension and below by a count
        // above 2.
        EXPECT_EQ(e.path().extension(), ".PNG") << e.path();
    }
    EXPECT_EQ(files, 2u);
    std::vector<std::string> events = TalvoAnalytics::sharedInstance()->events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "event Save"), 2);
}

TEST_F(DetailPage, WithOnlyThePlaceholderShownSavingAndSharingDoNothing) {
    catalogueserver::Fault hold;
    hold.hold = true;
    launch();
    // The cache is emptied after the launch. Otherwise the picture could come from disk and the
    // page would not stay on its placeholder.
    std::filesystem::remove_all(root + "/Library/Caches/TalvoImages");
    // The fault is set only now, so that the launch gets its own files answered normally.
    server->setFault(catalogueserver::Endpoint::File, hold);
    DetailViewController::openFromGrid(grid(), grid()->fetchedRCItems, 0);
    // Sixty steps of a sixtieth make one second, in which the page is up and its picture request
    // stays unanswered.
    for (int i = 0; i < 60; ++i) advance(1.0 / 60);
    auto* page = dynamic_cast<DetailViewController*>(nav()->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getCurrentImage(), nullptr);
    page->saveImage();
    page->shareToolsBtnClicked(6);
    server->releaseHeld();
    ASSERT_TRUE(settle());
    // Checked after the real picture has arrived: the two refused calls were dropped, not kept and
    // carried out later.
    EXPECT_FALSE(std::filesystem::exists(root + "/Media/DCIM/TalvoPapers/IMG_0001.PNG"));
    EXPECT_TRUE(sdk::ShareService::shared().posts().empty());
    EXPECT_NE(page->getCurrentImage(), nullptr);
}

TEST_F(DetailPage, EachNetworkGetsThePictureWithTheShareMessageAndTheToastFollowsTheResponse) {
    DetailViewController* page = open(1);
    ASSERT_NE(page, nullptr);
    struct Case {
        int index;
        const char* code;  // the setting; "" for none
        const char* target;
        const char* toast;
    };
    // The order matters, since the checks after the loop read posts[0] as sent before the first
    // WeChat share and posts[2] as the one right after it. An empty code and the non-numeric "abc"
    // both count as success, 403 and 0 as failure, and index 9 belongs to no network.
    const Case cases[] = {{8, "", "tencent", "Shared."},        {7, "200", "wxtimeline", "Shared."},
                          {6, "200", "sina", "Shared."},         {6, "403", "sina", "Sharing failed."},
                          {8, "0", "tencent", "Sharing failed."}, {7, "abc", "wxtimeline", "Shared."},
                          {9, nullptr, nullptr, nullptr}};
    for (const Case& c : cases) {
        // The last case has a null code, which must not be turned into a string, so the empty one
        // is stored instead.
        sdk::Settings::shared().setStringForKey(c.code ? c.code : "", sdk::ShareResponseCodeSetting);
        sdk::clearShownToasts();
        // The service keeps posts from all cases, so each case is judged by the growth of the
        // list: one more with a target, none without.
        const size_t before = sdk::ShareService::shared().posts().size();
        page->shareToolsBtnClicked(c.index);
        ASSERT_TRUE(settle());
        std::vector<sdk::SharePost> posts = sdk::ShareService::shared().posts();
        if (!c.target) {
            EXPECT_EQ(posts.size(), before) << c.index;
            EXPECT_TRUE(sdk::shownToasts().empty());
            continue;
        }
        // The post is recorded for the failing codes too; only the toast tells the two outcomes
        // apart.
        ASSERT_EQ(posts.size(), before + 1) << c.index;
        EXPECT_EQ(posts.back().targets, std::vector<std::string>{c.target});
        EXPECT_EQ(posts.back().content, "A wallpaper from TalvoPapers");
        EXPECT_EQ(posts.back().imageWidth, page->getCurrentImage()->CGImage()->width());
        EXPECT_FALSE(posts.back().imagePNG.empty());
        EXPECT_FALSE(posts.back().hasLocation || posts.back().hasURLResource);
        std::vector<sdk::ToastRecord> toasts = sdk::shownToasts();
        ASSERT_EQ(toasts.size(), 1u) << c.index << " " << c.code;
        EXPECT_EQ(toasts[0].message, c.toast) << c.index << " " << c.code;
        EXPECT_EQ(toasts[0].title, "Notice");
    }
    // WeChat's image kind stays for every later post.
    EXPECT_EQ(sdk::ShareService::shared().weChatMessageKind(), sdk::ShareWeChatMessageKindImage);
    std::vector<sdk::SharePost> posts = sdk::ShareService::shared().posts();
    // Posts carry the kind that was set when they were sent. The first went out as text, and the
    // later Sina post has the image kind although it did not go to WeChat.
    EXPECT_EQ(posts[0].weChatMessageKind, sdk::ShareWeChatMessageKindText);
    EXPECT_EQ(posts[2].weChatMessageKind, sdk::ShareWeChatMessageKindImage);
    // The share panel stayed as it was.
    EXPECT_TRUE(page->shareTools()->isHidden());
}

TEST_F(DetailPage, ASuccessfulShareToastsOnTheWindowAfterThePageClosed) {
    DetailViewController* page = open(0);
    ASSERT_NE(page, nullptr);
    page->shareToolsBtnClicked(7);
    // The page leaves before settle() lets the share's response in, so the toast has to appear
    // without it.
    nav()->popViewControllerAnimated(false);
    ASSERT_TRUE(settle());
    // The toast shows title and message as one text with a line break between them.
    std::vector<UIView*> shown = sdk::viewsShowingText(window(), "Notice\nShared.");
    ASSERT_EQ(shown.size(), 1u);
    // Hanging directly on the window is what lets the toast outlive the page that started the
    // share.
    EXPECT_EQ(shown[0]->superview(), window());
}

TEST_F(DetailPage, AnUnreachableNetworkShowsItsToastWhenThePageAppears) {
    launch();
    DetailViewController::openFromGrid(grid(), grid()->fetchedRCItems, 0);
    ASSERT_TRUE(settle());
    auto* page = dynamic_cast<DetailViewController*>(nav()->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isNetworkNotReachable());
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::NotReachable);
    // Lets the changed status reach the page before its flag is read.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(page->isNetworkNotReachable());
    // Cleared so that the single toast counted below can only come from the viewDidAppear() call.
    sdk::clearShownToasts();
    page->viewDidAppear(false);
    std::vector<sdk::ToastRecord> toasts = sdk::shownToasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, NSLocalizedString("NetworkReachableError"));
    EXPECT_EQ(toasts[0].title, "Notice");
    sdk::Reachability::shared().setStatusOverride(sdk::Reachability::ReachableViaWWAN);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(page->isNetworkNotReachable());
}

TEST(AlbumSaver, RefusesAlbumNamesThatAreNotOneFolderAndImagesItCannotEncode) {
    // This test runs without the page fixture, so it sets up its own device folder and has to
    // reset the root at its end.
    const std::string base = talvotest::freshFolder("app-ui-album");
    sdk::setDeviceRoot(base);
    // Four by four pixels of four bytes, all 255, which is an opaque white square.
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    CGImage* cg = CGImage::createWithPremultipliedRGBA(4, 4, px);
    std::vector<uint8_t> png;
    ASSERT_TRUE(sdk::encodePNG(px.data(), 4, 4, 4, true, png));
    UIImage* image = UIImage::imageWithData(std::string(png.begin(), png.end()));
    ASSERT_NE(image, nullptr);
    struct Case {
        const char* album;
        bool saved;
    };
    // The name must be exactly one folder below DCIM. Empty names, dot names and names with a
    // slash are refused because they would lead to DCIM itself or elsewhere; characters outside
    // ASCII are fine.
    const Case cases[] = {{"TalvoPapers", true}, {"", false},     {".", false},       {"..", false},
                          {"a/b", false},        {"../x", false}, {"照片", true}};
    for (const Case& c : cases) {
        std::string error;
        std::string path = ALAssetsLibrary::writeImageToAlbum(image, c.album, &error);
        EXPECT_EQ(!path.empty(), c.saved) << c.album << ": " << error;
        if (c.saved) {
            // Both accepted albums start at 0001, so numbering is kept per album.
            EXPECT_EQ(path, base + "/Media/DCIM/" + c.album + "/IMG_0001.PNG");
        }
    }
    std::string error;
    // A missing image is reported through the empty path and the error text.
    EXPECT_EQ(ALAssetsLibrary::writeImageToAlbum(nullptr, "TalvoPapers", &error), "");
    EXPECT_EQ(error, "no image");
    cg->release();
    // Autoreleased objects such as the image are freed here, as no app loop runs in this test to
    // do it.
    NSAutoreleasePool::drain();
    sdk::setDeviceRoot("");
}

// Guide ---------------------------------------------------------------------------

class GuidePage : public PagesTest {
protected:
    GuideViewController* push() {
        launch();
        GuideViewController* guide = new GuideViewController();
        grid()->navigationController()->pushViewControllerAnimated(guide, false);
        // The navigation controller holds the page from the push on, so this gives up the
        // reference from new. The returned pointer is valid only while the page stays on the
        // stack, unless the caller retains it.
        guide->release();
        EXPECT_TRUE(settle());
        return guide;
    }
};

TEST_F(GuidePage, SixPicturesForTheScreenAndLanguageUnderAGrayIndicator) {
    GuideViewController* guide = push();
    GuideScrollView* g = guide->guideView();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(grid()->navigationController()->isNavigationBarHidden());
    EXPECT_TRUE(CGRectEqualToRect(g->frame(), CGRectMake(0, 0, 320, 568)));
    // The names carry the page number, 0 to 5, and the screen height of 568.
    EXPECT_EQ(g->imageNameArray()[0], "guidecn0-568@2x");
    EXPECT_EQ(g->imageNameArray()[5], "guidecn5-568@2x");
    EXPECT_EQ(g->scrollView()->subviews().size(), 6u);
    // Six pages of 320 points each.
    EXPECT_EQ(g->scrollView()->contentSize().width, 1920);
    EXPECT_TRUE(CGRectEqualToRect(g->pageControl()->frame(), CGRectMake(0, 538, 320, 30)));
    EXPECT_EQ(g->pageControl()->numberOfPages(), 6);
    EXPECT_EQ(g->pageControl()->currentPage(), 0);
    for (size_t i = 0; i < 6; ++i) {
        // The cast relies on the scroll view holding nothing but the image views, in page order.
        auto* page = static_cast<UIImageView*>(g->scrollView()->subviews()[i]);
        EXPECT_TRUE(CGRectEqualToRect(page->frame(), CGRectMake(320.0 * i, 0, 320, 568))) << i;
        EXPECT_NE(page->image(), nullptr) << i;
    }
}

TEST_F(GuidePage, ADragEndingMoreThanAFifthOfAPagePastTheLastClosesIt) {
    struct Case {
        double offset;
        bool closes;
        int page;  // the indicator after the deceleration
    };
    // The last page starts at 5 * 320 = 1600, and a fifth of a page is 64. An offset of 1664 is
    // thus exactly on the limit and stays, while 1664.5 closes. The indicator takes whole pages
    // only: 1599 / 320 is just under 5 and gives page 4.
    const Case cases[] = {{0, false, 0}, {1599, false, 4}, {1600, false, 5}, {1664, false, 5}, {1664.5, true, 5}, {1700, true, 5}};
    for (const Case& c : cases) {
        GuideViewController* guide = push();
        // Closing takes the guide off the stack, and its view is still used afterwards, so the
        // test keeps a reference of its own.
        guide->retain();
        GuideScrollView* g = guide->guideView();
        g->scrollView()->setContentOffset(CGPointMake(c.offset, 0));
        // The offset is set and the delegate methods are called directly, so the limit is tested
        // with exact numbers that a simulated drag might miss.
        g->scrollViewDidEndDraggingWillDecelerate(g->scrollView(), false);
        g->scrollViewDidEndDecelerating(g->scrollView());
        EXPECT_EQ(g->pageControl()->currentPage(), c.page) << c.offset;
        ASSERT_TRUE(settle());
        advance(0.5);
        UINavigationController* nav = grid()->navigationController();
        EXPECT_EQ(nav->topViewController() == grid(), c.closes) << c.offset;
        // The bar comes back only together with the grid; as long as the guide stays, it remains
        // hidden.
        EXPECT_EQ(nav->isNavigationBarHidden(), !c.closes) << c.offset;
        guide->release();
        TearDown();
        SetUp();
    }
}

TEST_F(GuidePage, AMissingPictureLeavesABlankPageAndAnEmptyListKeepsThePages) {
    GuideViewController* guide = push();
    GuideScrollView* g = guide->guideView();
    std::vector<std::string> names = GuideViewController::pictureNames();
    names[2] = "guide-missing";
    g->setImageNameArray(names);
    // Still six and not twelve: a new list replaces the old pages instead of adding to them.
    ASSERT_EQ(g->scrollView()->subviews().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        auto* page = static_cast<UIImageView*>(g->scrollView()->subviews()[i]);
        // The page without a picture keeps its place at x 640, so the pages after it do not move
        // up.
        EXPECT_EQ(page->image() == nullptr, i == 2) << i;
        EXPECT_EQ(page->frame().origin.x, 320.0 * i);
    }
    g->setImageNameArray({});
    EXPECT_EQ(g->scrollView()->subviews().size(), 6u);
    // The empty list was ignored as a whole, so the names from the previous call are still in
    // place.
    EXPECT_EQ(g->imageNameArray()[2], "guide-missing");
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Feedback --------------------------------------------------------------------------

class FeedbackPage : public PagesTest {
protected:
    FeedBackViewController* open() {
        // Unlike the guide, this page comes from a class method and not from new, so the test has
        // no reference to release.
        FeedBackViewController* page = FeedBackViewController::messagesViewController();
        grid()->navigationController()->pushViewControllerAnimated(page, false);
        EXPECT_TRUE(settle());
        return page;
    }
    void send(FeedBackViewController* page, const std::string& text) {
        UITextField* field = page->inputToolbar()->textView();
        ASSERT_TRUE(field->becomeFirstResponder());
        // The text goes in where the cursor is and does not replace what the field holds. After a
        // failed send the caller has to empty the field first.
        field->insertText(text);
        page->inputToolbar()->sendButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_TRUE(settle());
    }
    static bool sameColour(const CGColor& a, UIColor* b) {
        CGColor c = b->CGColor();
        // The components come from a hue conversion and can differ in the last digits, hence the
        // tolerance; alpha is passed through and compared exactly.
        return std::fabs(a.red - c.red) < 1e-9 && std::fabs(a.green - c.green) < 1e-9 &&
               std::fabs(a.blue - c.blue) < 1e-9 && a.alpha == c.alpha;
    }
};

TEST_F(FeedbackPage, AFreshPageShowsTheGreetingAloneWithoutATimeLabel) {
    launch();
    // The second round opens the page again after the first was left, which would reveal messages
    // carried over between visits.
    for (int round = 0; round < 2; ++round) {
        FeedBackViewController* page = open();
        EXPECT_EQ(page->title(), "Feedback");
        EXPECT_EQ(page->numberOfMessages(), 1);
        SDKMessage greeting = page->messageDataForItemAtIndex(0);
        EXPECT_EQ(greeting.senderId, "Talvo");
        EXPECT_EQ(greeting.senderDisplayName, "Talvo");
        EXPECT_EQ(greeting.text, NSLocalizedString("FeedBackPlaceHolder"));
        SDKMessagesBubbleImage bubble = page->messageBubbleImageDataForItemAtIndex(0);
        EXPECT_FALSE(bubble.outgoing);
        EXPECT_TRUE(sameColour(bubble.color, UIColor::colorWithHueSaturationBrightnessAlpha(130 / 360.0, 0.68, 0.8, 1)));
        // Compares pointers: the greeting must use the very avatar object the page holds, not an
        // equal one.
        EXPECT_EQ(page->avatarImageDataForItemAtIndex(0), page->talvoAvatarImageImageData());
        EXPECT_EQ(page->avatarImageDataForItemAtIndex(0)->diameter(), 40);
        // No height and an empty text go together, so the greeting takes up no space for a label.
        EXPECT_EQ(page->heightForCellTopLabelAtIndex(0), 0);
        EXPECT_EQ(page->attributedTextForCellTopLabelAtIndex(0), "");
        EXPECT_EQ(page->senderId(), "User");
        EXPECT_EQ(page->senderDisplayName(), "User");
        // No left button: the field starts at the bar's left margin.
        EXPECT_EQ(page->inputToolbar()->leftBarButtonItem(), nullptr);
        EXPECT_EQ(page->inputToolbar()->textView()->frame().origin.x, 8);
        EXPECT_EQ(page->bubbleViews().size(), 1u);
        // Leaving and coming back starts again with the greeting alone.
        grid()->navigationController()->popViewControllerAnimated(false);
        ASSERT_TRUE(settle());
    }
}

TEST_F(FeedbackPage, SuggestionsTheServerAcceptedJoinTheListWithTimeLabels) {
    launch();
    FeedBackViewController* page = open();
    takeLog();
    send(page, "More cats");
    send(page, "雪 and stars");
    std::vector<std::string> log = takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "POST feedback message=More cats"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "POST feedback message=雪 and stars"), log.end());
    ASSERT_EQ(page->numberOfMessages(), 3);
    // Row 0 is still the greeting; the two sent messages follow in the order they were sent.
    for (int row : {1, 2}) {
        SDKMessage m = page->messageDataForItemAtIndex(row);
        EXPECT_EQ(m.senderId, "User");
        SDKMessagesBubbleImage bubble = page->messageBubbleImageDataForItemAtIndex(row);
        EXPECT_TRUE(bubble.outgoing);
        EXPECT_TRUE(sameColour(bubble.color, UIColor::colorWithHueSaturationBrightnessAlpha(210 / 360.0, 0.94, 1, 1)));
        EXPECT_EQ(page->avatarImageDataForItemAtIndex(row), page->userAvatarImageImageData());
        EXPECT_EQ(page->heightForCellTopLabelAtIndex(row), 20);
        // The expected label is built from the message's own date, so the check does not depend on
        // the time of the run.
        EXPECT_EQ(page->attributedTextForCellTopLabelAtIndex(row), SDKMessagesViewController::timestampTextForDate(m.date));
    }
    EXPECT_EQ(page->messageDataForItemAtIndex(2).text, "雪 and stars");
    EXPECT_EQ(page->inputToolbar()->textView()->text(), "");
    EXPECT_EQ(page->bubbleViews().size(), 3u);
    EXPECT_EQ(sdk::viewsShowingText(page->view(), "More cats").size(), 1u);
}

TEST_F(FeedbackPage, ASuggestionTheServerDidNotTakeStaysInTheFieldWithTheNetworkToast) {
    launch();
    FeedBackViewController* page = open();
    struct Case {
        const char* what;
        catalogueserver::Fault fault;
    };
    catalogueserver::Fault status, malformed, drop;
    status.status = 500;
    malformed.malformed = true;
    drop.drop = true;
    // Three ways to fail: an error status, an answer that arrives but cannot be read, and a
    // connection that ends without one. The page has to treat them alike.
    const Case cases[] = {{"status 500", status}, {"not XML", malformed}, {"dropped", drop}};
    for (const Case& c : cases) {
        server->clearFaults();
        server->setFault(catalogueserver::Endpoint::Feedback, c.fault);
        sdk::clearShownToasts();
        send(page, std::string("Lost: ") + c.what);
        EXPECT_EQ(page->numberOfMessages(), 1) << c.what;
        // The sending state must end on failure as well, so that the user can try again.
        EXPECT_FALSE(page->isSending()) << c.what;
        EXPECT_EQ(page->inputToolbar()->textView()->text(), std::string("Lost: ") + c.what);
        std::vector<sdk::ToastRecord> toasts = sdk::shownToasts();
        ASSERT_FALSE(toasts.empty()) << c.what;
        EXPECT_EQ(toasts.back().message, NSLocalizedString("NetworkReachableError")) << c.what;
        // Otherwise the next case's text would be added to the one that was kept.
        page->inputToolbar()->textView()->setText("");
    }
    // Once the server answers again the same page sends.
    server->clearFaults();
    send(page, "Back again");
    // The greeting and this message; none of the three failed ones was added late.
    EXPECT_EQ(page->numberOfMessages(), 2);
}

TEST(Colours, HueSaturationBrightnessGiveTheWheelsColours) {
    struct Case {
        double h, s, b, red, green, blue;
    };
    // All inputs are fractions of one, and hue 1 gives the same red as hue 0. For hue 130/360 the
    // lowest part is 0.8 * (1 - 0.68) = 0.256. The hue is a sixth of the way from green to cyan,
    // so blue is 0.256 + 0.544 / 6 = 0.3467. The last case shows that values out of range give
    // plain red instead of components beyond 0 to 1.
    const Case cases[] = {{0, 1, 1, 1, 0, 0},           {1, 1, 1, 1, 0, 0},         {1 / 3.0, 1, 1, 0, 1, 0},
                          {2 / 3.0, 1, 1, 0, 0, 1},     {0.5, 0, 0.4, 0.4, 0.4, 0.4}, {1 / 6.0, 1, 0.5, 0.5, 0.5, 0},
                          {130 / 360.0, 0.68, 0.8, 0.256, 0.8, 0.3466666666666667},
                          {210 / 360.0, 0.94, 1, 0.06, 0.53, 1}, {-1, 2, 2, 1, 0, 0}};
    for (const Case& c : cases) {
        CGColor col = UIColor::colorWithHueSaturationBrightnessAlpha(c.h, c.s, c.b, 1)->CGColor();
        EXPECT_NEAR(col.red, c.red, 1e-9) << c.h;
        EXPECT_NEAR(col.green, c.green, 1e-9) << c.h;
        EXPECT_NEAR(col.blue, c.blue, 1e-9) << c.h;
    }
    NSAutoreleasePool::drain();
}

}  // namespace
}  // namespace uitest
