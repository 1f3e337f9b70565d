// Collection and table views, navigation, controls, gesture recognisers
// and localised strings of the UIKit stand-in.
#include "StandInFixture.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSLocale.h"
#include "Foundation/SDKPaths.h"
#include "UIKit/SDKTouchInjector.h"
#include "UIKit/SDKViewCompositor.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIWindow.h"

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using uitest::Owned;

namespace {

// Collection view -------------------------------------------------------------------

class CountingCell : public UICollectionViewCell {
public:
    // Counting in the constructor separates new cells from reused ones: a cell that comes back
    // from the reuse queue is not constructed again, so it leaves the count alone.
    CountingCell() { ++made; }
    static int made;
};
int CountingCell::made = 0;

// Serves as both data source and delegate of the collection views below. A test sets count before
// the first layout and reads selected after sending touches.
class Grid : public UICollectionViewDelegateFlowLayout, public UICollectionViewDataSource {
public:
    int count = 0;
    // Keeps each selection in order, duplicates included, so a second or unwanted selection shows
    // up as an extra entry.
    std::vector<int> selected;
    int collectionViewNumberOfItemsInSection(UICollectionView*, int) override { return count; }
    UICollectionViewCell* collectionViewCellForItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) override {
        UICollectionViewCell* c = cv->dequeueReusableCellWithReuseIdentifierForIndexPath("cell", ip);
        // The tag ties a cell to the item it was last set up for. Adding one keeps item 0 apart
        // from a view's default tag of 0, so a cell that was never set up cannot pass for the
        // first item.
        c->setTag(ip.item + 1);
        return c;
    }
    void collectionViewDidSelectItemAtIndexPath(UICollectionView*, NSIndexPath ip) override {
        selected.push_back(ip.item);
    }
};

// One row of the layout table: the view's size and the layout's settings go in, the item frames
// and the content size are what must come out. The name only labels failure messages.
struct LayoutCase {
    const char* name;
    CGFloat width, height;
    CGSize item;
    CGFloat interitem, line;
    UICollectionViewScrollDirection direction;
    int count;
    // May list fewer frames than count, since the test loops over this list and not over the
    // items. With an empty list the content size is the only thing checked.
    std::vector<CGRect> frames;  // of the first items
    CGSize content;
};

class FlowLayout : public uitest::SteppedTest, public ::testing::WithParamInterface<LayoutCase> {};

// Runs a real collection view with the case's settings, then asks the layout object itself for the
// frames, so items are checked whether or not they have a cell on screen.
TEST_P(FlowLayout, PlacesItemsInJustifiedLines) {
    const LayoutCase& c = GetParam();
    Owned<UICollectionViewFlowLayout> layout(new UICollectionViewFlowLayout());
    layout->setItemSize(c.item);
    layout->setMinimumInteritemSpacing(c.interitem);
    layout->setMinimumLineSpacing(c.line);
    layout->setScrollDirection(c.direction);
    Owned<UICollectionView> cv(new UICollectionView());
    cv->initWithFrameCollectionViewLayout(CGRectMake(0, 0, c.width, c.height), layout.get());
    Grid grid;
    grid.count = c.count;
    cv->setDataSource(&grid);
    cv->setCollectionDelegate(&grid);
    cv->registerClassForCellWithReuseIdentifier<UICollectionViewCell>("cell");
    cv->layoutIfNeeded();
    // Called directly so that a layout pass runs even if the view no longer counts itself as
    // needing one after the line above.
    cv->layoutSubviews();
    for (size_t i = 0; i < c.frames.size(); ++i) {
        CGRect f = layout->frameForItemAtIndexPath(NSIndexPath::indexPathForItemInSection(static_cast<int>(i), 0));
        // The comparison is exact, with no tolerance, so the cases use sizes whose spacing comes
        // out in whole points.
        EXPECT_TRUE(CGRectEqualToRect(f, c.frames[i]))
            << c.name << " item " << i << ": (" << f.origin.x << "," << f.origin.y << "," << f.size.width << ","
            << f.size.height << ")";
    }
    // Line spacing counts between rows only, not after the last. Seven grid items make three rows,
    // so the height is 3 * 159 + 2 * 1 = 479; three drawer items make two rows, 2 * 80 + 1 = 161.
    EXPECT_TRUE(CGSizeEqualToSize(cv->contentSize(), c.content))
        << c.name << ": " << cv->contentSize().width << "x" << cv->contentSize().height;
}

// How many items fit a line follows from the width: 320 / 106 gives three, using 318 points, and
// the remaining 2 are shared by the two gaps, which puts the columns at 0, 107 and 214. In the
// drawer 2 * 80 fills the 160 points exactly, so nothing is left to share. Scrolling across, the
// content grows in width instead: 3 * 320 = 960.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowLayout,
    ::testing::Values(
        // The grid page: three portrait thumbnails a row, the two points
        // left over split between them, rows one point apart; a short
        // last row keeps the full rows' spacing.
        LayoutCase{"grid", 320, 504, CGSizeMake(106, 159), 0, 1, UICollectionViewScrollDirectionVertical, 7,
                   {CGRectMake(0, 0, 106, 159), CGRectMake(107, 0, 106, 159), CGRectMake(214, 0, 106, 159),
                    CGRectMake(0, 160, 106, 159), CGRectMake(107, 160, 106, 159), CGRectMake(214, 160, 106, 159),
                    CGRectMake(0, 320, 106, 159)},
                   CGSizeMake(320, 479)},
        LayoutCase{"grid, one short row", 320, 504, CGSizeMake(106, 159), 0, 1,
                   UICollectionViewScrollDirectionVertical, 2,
                   {CGRectMake(0, 0, 106, 159), CGRectMake(107, 0, 106, 159)}, CGSizeMake(320, 159)},
        // The drawer: two badges a row in 160 points.
        LayoutCase{"drawer", 160, 400, CGSizeMake(80, 80), 0, 1, UICollectionViewScrollDirectionVertical, 3,
                   {CGRectMake(0, 0, 80, 80), CGRectMake(80, 0, 80, 80), CGRectMake(0, 81, 80, 80)},
                   CGSizeMake(160, 161)},
        // Pages across: one screen-sized item a column.
        LayoutCase{"pages", 320, 568, CGSizeMake(320, 568), 0, 0, UICollectionViewScrollDirectionHorizontal, 3,
                   {CGRectMake(0, 0, 320, 568), CGRectMake(320, 0, 320, 568), CGRectMake(640, 0, 320, 568)},
                   CGSizeMake(960, 568)},
        LayoutCase{"empty", 320, 504, CGSizeMake(106, 159), 0, 1, UICollectionViewScrollDirectionVertical, 0, {},
                   CGSizeMake(320, 0)}));

class CollectionView : public uitest::SteppedTest {};

// Scrolls through a long list and checks three things: the number of cells in the view stays
// constant, few cells are ever constructed, and each visible cell has been set up for the item it
// now shows.
TEST_F(CollectionView, OnlyVisibleCellsAreInTheViewAndLeavingCellsAreReused) {
    Owned<UICollectionViewFlowLayout> layout(new UICollectionViewFlowLayout());
    layout->setItemSize(CGSizeMake(106, 159));
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(1);
    Owned<UICollectionView> cv(new UICollectionView());
    cv->initWithFrameCollectionViewLayout(CGRectMake(0, 0, 320, 504), layout.get());
    Grid grid;
    grid.count = 300;
    cv->setDataSource(&grid);
    cv->setCollectionDelegate(&grid);
    cv->registerClassForCellWithReuseIdentifier<CountingCell>("cell");
    // The counter is static and outlives a test, so it has to be cleared before the layout pass
    // that makes the first cells.
    CountingCell::made = 0;
    cv->layoutSubviews();
    EXPECT_EQ(cv->visibleCells().size(), 12u);  // four rows meet 504 points
    // 100 rows of 160 points: down to the last screen, 80 points at a time.
    for (int y = 0; y <= 14000; y += 80) cv->setContentOffset(CGPointMake(0, y));
    // Twelve cells are visible at every offset used here, so 18 leaves room for two spare rows of
    // three. Without reuse the scroll would construct a cell for each item passed, rows 0 to 90,
    // or 273 cells.
    EXPECT_LE(CountingCell::made, 18);
    // No layout call comes between the scrolling and this check, so setting the content offset
    // must itself bring the cells up to date.
    EXPECT_EQ(cv->visibleCells().size(), 12u);
    // Cells show the items they are at.
    for (const NSIndexPath& ip : cv->indexPathsForVisibleItems())
        EXPECT_EQ(cv->cellForItemAtIndexPath(ip)->tag(), ip.item + 1);
    NSIndexPath hit;
    ASSERT_TRUE(cv->indexPathForItemAtPoint(CGPointMake(110, 14000 + 5), &hit));
    // Integer division picks the row: 14000 / 160 is 87, and row 87 spans 13920 to 14079, which
    // holds y = 14005. Three items a row and x = 110 in the second column (107 to 213) give 87 * 3
    // + 1 = 262.
    EXPECT_EQ(hit.item, (14000 / 160) * 3 + 1);
    // The point between two thumbnails is no item's.
    EXPECT_FALSE(cv->indexPathForItemAtPoint(CGPointMake(106.5, 14000 + 5), &hit));
}

// The collection view sits 64 points down in the window, so this also checks that window
// coordinates are converted before the item is looked up.
TEST_F(CollectionView, ATapSelectsTheItemUnderTheFingerAndADragSelectsNothing) {
    Owned<UIWindow> window(new UIWindow());
    window->initWithFrame(CGRectMake(0, 0, 320, 568));
    Owned<UICollectionViewFlowLayout> layout(new UICollectionViewFlowLayout());
    layout->setItemSize(CGSizeMake(106, 159));
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(1);
    Owned<UICollectionView> cv(new UICollectionView());
    cv->initWithFrameCollectionViewLayout(CGRectMake(0, 64, 320, 504), layout.get());
    Grid grid;
    grid.count = 30;
    cv->setDataSource(&grid);
    cv->setCollectionDelegate(&grid);
    cv->registerClassForCellWithReuseIdentifier<UICollectionViewCell>("cell");
    window->addSubview(cv.get());
    // Cells come into being during layout. Without this pass there would be nothing under the
    // finger for the tap to hit.
    sdk::layoutViewTree(window.get());
    sdk::TouchInjector touches(window.get());
    // In the collection view's own coordinates this is (250, 170): row 1, which starts at 160, and
    // the third column, which starts at 214, so item 1 * 3 + 2 = 5.
    touches.tap(CGPointMake(250, 64 + 170));
    EXPECT_EQ(grid.selected, std::vector<int>{5});
    touches.drag(CGPointMake(250, 400), CGPointMake(250, 200), 10);
    // The drag starts on an item, so a selection made by mistake would add a second entry. The
    // braces make a vector holding the single value 5, not five zeros.
    EXPECT_EQ(grid.selected, std::vector<int>{5});
}

// Table view ---------------------------------------------------------------------------

class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    int numberOfSectionsInTableView(UITableView*) override { return 2; }
    int tableViewNumberOfRowsInSection(UITableView*, int s) override { return s == 0 ? 2 : 3; }
    std::string tableViewTitleForHeaderInSection(UITableView*, int s) override { return s == 0 ? "First" : ""; }
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* tv, NSIndexPath ip) override {
        UITableViewCell* c = tv->dequeueReusableCellWithIdentifier("row");
        // A null result means there is no cell to reuse, and only then is one made. The text is
        // set after this block because a reused cell still carries that of its former row.
        if (!c) {
            c = new UITableViewCell();
            c->initWithStyleReuseIdentifier(UITableViewCellStyleDefault, "row");
            c->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
            // Hands the reference from new over to the autorelease pool. The table has to keep its
            // own reference, and the caller here has nothing to release.
            c->autorelease();
            ++made;
        }
        c->textLabel()->setText(std::to_string(ip.section) + "." + std::to_string(ip.row()));
        return c;
    }
    // The -1 for section 0 must add no space: the second section's header follows directly on the
    // last row of the first, as the row positions in the test show.
    CGFloat tableViewHeightForFooterInSection(UITableView*, int s) override { return s == 1 ? 60 : -1; }
    UIView* tableViewViewForFooterInSection(UITableView*, int s) override {
        if (s != 1) return nullptr;
        UIView* v = new UIView();
        v->initWithFrame(CGRectMake(0, 0, 320, 60));
        v->autorelease();
        return v;
    }
    void tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath ip) override { selected.push_back(ip); }
    std::vector<NSIndexPath> selected;
    int made = 0;
};

TEST(TableView, GroupedSectionsStackHeadersRowsAndFootersAndReuseCells) {
    Rows rows;
    Owned<UITableView> tv(new UITableView());
    tv->initWithFrameStyle(CGRectMake(0, 0, 320, 568), UITableViewStyleGrouped);
    tv->setDataSource(&rows);
    tv->setTableDelegate(&rows);
    tv->reloadData();
    // Header with a title 55, two rows, no footer; header without 35, three rows, footer 60.
    struct Case {
        int section, row;
        CGFloat y;
    };
    // Rows are 44 points high. Section 0 ends at 55 + 2 * 44 = 143, the untitled header adds 35,
    // so section 1 starts its rows at 178, and its third row lies at 178 + 2 * 44 = 266.
    for (Case c : {Case{0, 0, 55}, Case{0, 1, 99}, Case{1, 0, 178}, Case{1, 2, 266}}) {
        UITableViewCell* cell = tv->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(c.row, c.section));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->frame().origin.y, c.y) << c.section << "." << c.row;
        EXPECT_EQ(cell->textLabel()->text(), std::to_string(c.section) + "." + std::to_string(c.row));
    }
    // The footer follows the third row, 178 + 3 * 44 = 310, and its 60 points bring the content to
    // 370.
    EXPECT_EQ(tv->footerViewForSection(1)->frame().origin.y, 310);
    EXPECT_EQ(tv->contentSize().height, 370);
    tv->reloadData();
    // The whole content, 370 points, fits the table's 568, so every row has a cell at once: 2 + 3
    // = 5 made by the first load.
    EXPECT_EQ(rows.made, 5);  // the second load reused every cell
    EXPECT_NE(sdk::dumpViewTree(tv.get()).find("UITableViewCell (0,55,320,44) accessory=disclosure"),
              std::string::npos);
}

// Navigation -----------------------------------------------------------------------------

class Page : public UIViewController {
public:
    Page(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void viewDidLoad() override { m_log->push_back(m_name + " load"); }
    void viewWillAppear(bool) override { m_log->push_back(m_name + " will appear"); }
    void viewDidAppear(bool) override { m_log->push_back(m_name + " did appear"); }
    void viewWillDisappear(bool) override { m_log->push_back(m_name + " will disappear"); }
    void viewDidDisappear(bool) override { m_log->push_back(m_name + " did disappear"); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

class Navigation : public uitest::SteppedTest {};

TEST_F(Navigation, PushAndPopSlideThePagesAndTellThemInOrder) {
    // Declared before the pages, the controller and the window, so it is destroyed after them and
    // remains valid if tearing them down still calls into a page.
    std::vector<std::string> log;
    Owned<Page> root(new Page("root", &log));
    root->setTitle("Root");
    Owned<UINavigationController> nav(new UINavigationController());
    nav->initWithRootViewController(root.get());
    Owned<UIWindow> window(new UIWindow());
    window->initWithFrame(CGRectMake(0, 0, 320, 568));
    window->setRootViewController(nav.get());
    window->makeKeyAndVisible();
    // All three calls have arrived without any time passing: the first page appears at once, with
    // no transition.
    EXPECT_EQ(log, (std::vector<std::string>{"root load", "root will appear", "root did appear"}));
    log.clear();

    Page* second = new Page("second", &log);
    second->setTitle("Second");
    nav->pushViewControllerAnimated(second, true);
    // Gives up the test's own reference. The page lives on because the navigation controller holds
    // it, which is what lets the lines below still use the pointer until the pop.
    second->release();
    // The load and the two \"will\" calls come from the push itself, before time moves. The
    // \"did\" calls have to wait for the slide to end.
    EXPECT_EQ(log, (std::vector<std::string>{"second load", "second will appear", "root will disappear"}));
    // Halfway through, the incoming page must be strictly between the right edge at 320 and its
    // resting place at 0. The presentation frame is read because it shows the position while the
    // animation runs.
    advance(UINavigationController::kTransitionDuration / 2);
    EXPECT_GT(second->view()->presentationFrame().origin.x, 0);
    EXPECT_LT(second->view()->presentationFrame().origin.x, 320);
    // With the half already spent this makes one and a half durations, safely past the end of the
    // slide.
    advance(UINavigationController::kTransitionDuration);
    EXPECT_EQ(log.back(), "root did disappear");
    EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "Second");
    // The back button carries the title of the page below.
    ASSERT_FALSE(sdk::viewsShowingText(window.get(), "\u2039 Root").empty());
    log.clear();

    sdk::TouchInjector touches(window.get());
    // Hits the back button at the left of the navigation bar. From here on the second page may be
    // destroyed by the pop, so the test no longer touches it.
    touches.tap(CGPointMake(40, 42));
    advance(UINavigationController::kTransitionDuration + 0.05);
    // The page coming in is told before the page going out, in the \"will\" pair as well as in the
    // \"did\" pair.
    EXPECT_EQ(log, (std::vector<std::string>{"root will appear", "second will disappear", "root did appear",
                                             "second did disappear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "Root");
}

// Controls -------------------------------------------------------------------------------

TEST(Control, TouchUpInsideOrOutsideSendsTheMatchingActions) {
    Owned<UIView> root(new UIView());
    root->initWithFrame(CGRectMake(0, 0, 320, 568));
    UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(10, 10, 100, 40));
    root->addSubview(button);
    std::vector<std::string> sent;
    // Only the address matters: it identifies the registration so that it can be removed later.
    // The value is never read.
    int target = 0;
    button->addTargetActionForControlEvents(&target, [&](UIControl*) { sent.push_back("inside"); },
                                            UIControlEventTouchUpInside);
    button->addTargetActionForControlEvents(&target, [&](UIControl*) { sent.push_back("outside"); },
                                            UIControlEventTouchUpOutside);
    sdk::TouchInjector touches(root.get());
    touches.tap(CGPointMake(50, 30));
    // Starts on the button and lifts at (200, 300). The button ends at x = 110 and y = 50, so the
    // finger is 90 points past its right edge and 250 below it, clearly outside.
    touches.drag(CGPointMake(50, 30), CGPointMake(200, 300), 4);
    EXPECT_EQ(sent, (std::vector<std::string>{"inside", "outside"}));
    // Removal goes by target and event together. The tap that follows would have sent \"inside\"
    // again, so a count still at 2 shows that the action is gone.
    button->removeTargetForControlEvents(&target, UIControlEventTouchUpInside);
    touches.tap(CGPointMake(50, 30));
    EXPECT_EQ(sent.size(), 2u);
}

// Text fields ---------------------------------------------------------------------------

// The text stands clear of a rounded field's border, as on the platform;
// a field without a border draws it from its edge.
TEST(TextField, ARoundedFieldKeepsItsTextClearOfItsBorder) {
    struct Case {
        UITextBorderStyle style;
        CGFloat x, width;
    };
    const Case cases[] = {
        {UITextBorderStyleRoundedRect, 17, 186},
        {UITextBorderStyleNone, 10, 200},
    };
    for (const Case& c : cases) {
        Owned<UITextField> field(new UITextField());
        field->initWithFrame(CGRectMake(10, 5, 200, 30));
        field->setBorderStyle(c.style);
        // The bounds passed in start at (10, 5) rather than at zero, so the result must keep that
        // origin. A rounded field insets the text by 7 points on each side: x is 10 + 7 = 17 and
        // the width 200 - 14 = 186. The height is left alone.
        const CGRect r = field->textRectForBounds(CGRectMake(10, 5, 200, 30));
        EXPECT_EQ(r.origin.x, c.x) << c.style;
        EXPECT_EQ(r.size.width, c.width) << c.style;
        EXPECT_EQ(r.origin.y, 5) << c.style;
        EXPECT_EQ(r.size.height, 30) << c.style;
    }
}

// While a field has the keyboard, the window's picture shows it in the
// band at the bottom that the keyboard notifications announce (light
// grey keys on a grey panel), not the page's white behind it; once the
// field lets it go, the band is the page again.
class Keyboard : public uitest::SteppedTest {};

TEST_F(Keyboard, IsDrawnOverTheWindowWhileAFieldHasIt) {
    Owned<UIWindow> window(new UIWindow());
    window->initWithFrame(CGRectMake(0, 0, 320, 568));
    window->setBackgroundColor(UIColor::whiteColor());
    UITextField* field = new UITextField();
    field->initWithFrame(CGRectMake(10, 10, 200, 30));
    window->addSubview(field);
    field->release();
    sdk::ViewCompositor compositor;
    // The panel's grey between the first two rows of keys, in the middle.
    auto bandPixel = [&]() {
        sdk::CompositedImage image;
        EXPECT_TRUE(compositor.render(window.get(), 1, &image));
        uint32_t word;
        // At scale 1 a point is a pixel. The band is 216 points high and starts at 568 - 216 =
        // 352, so 54 further down is row 406; column 160 is the middle, at four bytes a pixel.
        // Rows are stepped by the image's stride, and memcpy reads the word without relying on
        // alignment.
        std::memcpy(&word, &image.pixels[static_cast<size_t>(568 - 216 + 54) * image.stride + 160 * 4], 4);
        return word & 0xffffff;
    };
    EXPECT_EQ(bandPixel(), 0xffffffu);
    ASSERT_TRUE(field->becomeFirstResponder());
    const uint32_t shown = bandPixel();
    EXPECT_NE(shown, 0xffffffu);
    // Not being white is not enough: the low colour byte must also be below 0xe0, which tells the
    // panel's grey from a nearly white shade.
    EXPECT_LT(shown & 0xff, 0xe0u);
    // The keyboard goes on the run loop's next pass, unless another field
    // takes it meanwhile.
    field->resignFirstResponder();
    // Lets the run loop make the pass that takes the keyboard away. Rendering straight after the
    // field resigns could still show it.
    advance(0.1);
    EXPECT_EQ(bandPixel(), 0xffffffu);
}

// Gesture recognisers ---------------------------------------------------------------------

class TouchLog : public UIView {
public:
    void touchesBeganWithEvent(const UITouchSet&, UIEvent*) override { events.push_back("began"); }
    void touchesMovedWithEvent(const UITouchSet&, UIEvent*) override { events.push_back("moved"); }
    void touchesEndedWithEvent(const UITouchSet&, UIEvent*) override { events.push_back("ended"); }
    void touchesCancelledWithEvent(const UITouchSet&, UIEvent*) override { events.push_back("cancelled"); }
    std::vector<std::string> events;
};

// A finger path and what must come of it, seen from both sides: the states passed to the
// recogniser's actions and the touch events left for the view. The path needs at least one point,
// as its first and last are used for touch down and lift.
struct GestureCase {
    const char* name;
    int kind;  // 0 tap, 1 swipe right, 2 pan
    std::vector<CGPoint> path;  // finger positions, one frame apart
    std::vector<int> states;    // the states the actions saw
    UIGestureRecognizerState last;  // before the finger lifts (Failed once it failed)
    std::vector<std::string> viewEvents;
};

class Gestures : public uitest::SteppedTest, public ::testing::WithParamInterface<GestureCase> {};

// Plays the path one frame at a time. Actions report the states of a recognised gesture, but a
// failure sends no action, so the recogniser is also polled between moves.
TEST_P(Gestures, StateMachineAndTheViewsTouches) {
    const GestureCase& c = GetParam();
    Owned<TouchLog> view(new TouchLog());
    view->initWithFrame(CGRectMake(0, 0, 320, 568));
    std::vector<int> states;
    UIGestureRecognizer* g = nullptr;
    auto action = [&](UIGestureRecognizer* r) { states.push_back(r->state()); };
    // The kind must be 0, 1 or 2. Any other value leaves the pointer null, and it is used straight
    // after these lines.
    if (c.kind == 0) g = new UITapGestureRecognizer(action);
    if (c.kind == 1) g = new UISwipeGestureRecognizer(action);
    if (c.kind == 2) g = new UIPanGestureRecognizer(action);
    UIGestureRecognizerState lastSeen = UIGestureRecognizerStatePossible;
    // A second action on the same recogniser, so the cases also cover several targets. It keeps
    // just the latest state, which has to be noted here because the recogniser is back at Possible
    // once the finger has lifted.
    g->addTargetAction(nullptr, [&](UIGestureRecognizer* r) { lastSeen = r->state(); });
    view->addGestureRecognizer(g);
    g->release();
    sdk::TouchInjector touches(view.get());
    touches.began({{1, c.path.front()}});
    UIGestureRecognizerState failedSeen = UIGestureRecognizerStatePossible;
    for (size_t i = 1; i < c.path.size(); ++i) {
        advance(1.0 / 60);
        touches.moved({{1, c.path[i]}});
        if (g->state() == UIGestureRecognizerStateFailed) failedSeen = UIGestureRecognizerStateFailed;
    }
    advance(1.0 / 60);
    // Has to be read before the lift, which resets a failed recogniser to Possible and would hide
    // the failure.
    if (g->state() == UIGestureRecognizerStateFailed) failedSeen = UIGestureRecognizerStateFailed;
    touches.ended({{1, c.path.back()}});
    EXPECT_EQ(states, c.states) << c.name;
    // A failure seen on the way counts before any state an action reported. If neither happened
    // the value stays Possible, as for a pan that is too short.
    EXPECT_EQ(failedSeen == UIGestureRecognizerStateFailed ? UIGestureRecognizerStateFailed : lastSeen, c.last)
        << c.name;
    EXPECT_EQ(view->events, c.viewEvents) << c.name;
    // Ready for the next gesture.
    EXPECT_EQ(g->state(), UIGestureRecognizerStatePossible) << c.name;
}

// The table lists states as ints, the type the recording action stores, and these names keep its
// rows short.
const int kBegan = UIGestureRecognizerStateBegan, kChanged = UIGestureRecognizerStateChanged,
          kEnded = UIGestureRecognizerStateEnded;

// The pan shows the turning point: 5 points of travel still reach the view as \"moved\"; at 15 the
// pan begins and the view gets \"cancelled\"; the next move to 130 is a change that the view no
// longer hears of. The swipe likewise leaves the first 30 points to the view and is recognised at
// 70. A tap bears a drift of (3, 2) but fails after 20 points.
INSTANTIATE_TEST_SUITE_P(
    Cases, Gestures,
    ::testing::Values(
        GestureCase{"tap", 0, {CGPointMake(100, 100), CGPointMake(103, 102)}, {kEnded}, UIGestureRecognizerStateEnded,
                    {"began", "moved", "cancelled"}},
        GestureCase{"tap that wanders", 0, {CGPointMake(100, 100), CGPointMake(120, 100)}, {},
                    UIGestureRecognizerStateFailed, {"began", "moved", "ended"}},
        GestureCase{"swipe right",
                    1,
                    {CGPointMake(50, 100), CGPointMake(80, 102), CGPointMake(120, 104)},
                    {kEnded},
                    UIGestureRecognizerStateEnded,
                    {"began", "moved", "cancelled"}},
        GestureCase{"swipe left is not right",
                    1,
                    {CGPointMake(150, 100), CGPointMake(120, 100), CGPointMake(80, 100)},
                    {},
                    UIGestureRecognizerStateFailed,
                    {"began", "moved", "moved", "ended"}},
        GestureCase{"pan",
                    2,
                    {CGPointMake(100, 100), CGPointMake(105, 100), CGPointMake(115, 100), CGPointMake(130, 100)},
                    {kBegan, kChanged, kEnded},
                    UIGestureRecognizerStateEnded,
                    {"began", "moved", "cancelled"}},
        GestureCase{"pan too short", 2, {CGPointMake(100, 100), CGPointMake(104, 100)}, {},
                    UIGestureRecognizerStatePossible, {"began", "moved", "ended"}}));

class Refuse : public UIGestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(UIGestureRecognizer*) override { return false; }
};

// Uses the parameterised fixture as a plain one, so GetParam must not be called here.
TEST_F(Gestures, ADelegateThatSaysNoMakesTheRecogniserFail) {
    Owned<TouchLog> view(new TouchLog());
    view->initWithFrame(CGRectMake(0, 0, 320, 568));
    int actions = 0;
    UIPanGestureRecognizer* pan = new UIPanGestureRecognizer([&](UIGestureRecognizer*) { ++actions; });
    Refuse refuse;
    pan->setDelegate(&refuse);
    view->addGestureRecognizer(pan);
    pan->release();
    sdk::TouchInjector touches(view.get());
    // Covers 190 points, far more than the 15 at which the pan in the table begins, so only the
    // delegate's refusal can keep the action from running.
    touches.drag(CGPointMake(10, 10), CGPointMake(200, 10), 5);
    EXPECT_EQ(actions, 0);
    // A refused recogniser must leave the touch to the view, which therefore sees it end and not
    // be cancelled.
    EXPECT_EQ(view->events.back(), "ended");
}

// Localised strings ---------------------------------------------------------------------------

TEST(LocalizedStrings, PreferredLanguageThenEnglishAndAMissingKeyShowsItself) {
    const std::string bundle = std::string(std::getenv("TALVO_TEST_TMP") ? std::getenv("TALVO_TEST_TMP") : "/tmp") +
                               "/app-ui-strings-bundle";
    sdk::createDirectories(bundle + "/en.lproj");
    sdk::createDirectories(bundle + "/zh-Hans.lproj");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything reads it. The content also exercises both comment styles and escaped quotes
    // inside a value.
    std::ofstream(bundle + "/en.lproj/Localizable.strings")
        << "/* comment */\n\"dNaviTitleAbout\" = \"About\";\n// line\n\"quoted\" = \"say \\\"hi\\\"\";\n";
    std::ofstream(bundle + "/zh-Hans.lproj/Localizable.strings") << "\"dNaviTitleAbout\" = \"关于\";\n";
    sdk::setBundleRoot(bundle);
    struct Case {
        const char* language;
        const char* key;
        const char* expected;
    };
    // The Chinese table is found from a longer tag, zh-Hans-CN, and from a shorter one, zh. French
    // has no table and falls back to English. A key that is in neither table comes back as its own
    // text.
    const Case cases[] = {
        {"en", "dNaviTitleAbout", "About"},        {"zh-Hans-CN", "dNaviTitleAbout", "关于"},
        {"zh", "dNaviTitleAbout", "关于"},          {"fr", "dNaviTitleAbout", "About"},
        {"en", "quoted", "say \"hi\""},            {"en", "dAboutItemQQ", "dAboutItemQQ"},
        {"zh-Hans", "dAboutItemQQ", "dAboutItemQQ"},
    };
    for (const Case& c : cases) {
        // The language changes from case to case with no reset in between, so each lookup has to
        // follow the current preference and not the table used last.
        NSLocale::setPreferredLanguages({NSValue(std::string(c.language))});
        EXPECT_EQ(NSLocalizedString(c.key), c.expected) << c.language << " " << c.key;
    }
    // The languages, the strings and the bundle root are shared by the whole process, so they are
    // put back for the tests that run afterwards.
    NSLocale::setPreferredLanguages({});
    NSBundle::resetLocalizedStrings();
    sdk::setBundleRoot("");
}

// All three calls fill the same map, which shows that parsing adds to what is there and that a
// failed parse does not clear it.
TEST(LocalizedStrings, MalformedTablesKeepWhatCameBefore) {
    std::map<std::string, std::string> out;
    // The three leading bytes are a UTF-8 byte order mark, which has to be skipped and must not
    // become part of the first key.
    EXPECT_TRUE(sdk::parseStringsTable("\xEF\xBB\xBF\"a\" = \"1\";", &out));
    // Breaks off after the second equals sign. The call reports failure, yet the finished pair
    // \"b\" stays in the map and \"c\", which has no value, is not added.
    EXPECT_FALSE(sdk::parseStringsTable("\"b\" = \"2\"; \"c\" = ", &out));
    EXPECT_FALSE(sdk::parseStringsTable("/* open", &out));
    EXPECT_EQ(out, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
}

}  // namespace
