/*
 * Drives menus and their items with injected touches and direct calls, then checks selection,
 * activation, layout, drawing and how bad input is refused. The fixtures build on one another: a
 * base adds helpers that put a menu on the stage, a second one compares the last rendered frame
 * with a stored image, and a third runs a table of refusals once per engine flavour. Handlers
 * answer taps by writing log lines, so a log capture has to be open before the touch whose effect
 * is checked. In the touch tests a frame is run after each injected touch before any state is
 * read.
 */
#include "MenuStage.h"

#include <cstdlib>

#include "Golden.h"
#include "LogCapture.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCInteger.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCLayerColor.h"
#include "menu_nodes/CCMenu.h"
#include "platform/CCCommon.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace talvo2d;
using namespace actiontest;

namespace {

// An item of the given size drawn as a plain box.
CCMenuItemSprite* box(float w, float h, ccColor3B colour = ccc3(200, 200, 200))
{
    // Both images get the same size, so a press does not change the item's extent. The selected
    // one is yellow whatever colour was asked for, which makes a pressed box stand out in a frame.
    CCLayerColor* normal = CCLayerColor::create(ccc4(colour.r, colour.g, colour.b, 255), w, h);
    CCLayerColor* selected = CCLayerColor::create(ccc4(255, 255, 0, 255), w, h);
    return CCMenuItemSprite::create(normal, selected);
}

// Native menu handlers that log what they are given.
class Handlers : public CCObject {
public:
    // Has the signature menu_selector expects; the sender is the item that was activated.
    void tapped(CCObject* sender)
    {
        CCMenuItem* item = static_cast<CCMenuItem*>(sender);
        // A toggle is a menu item as well, so it has to be recognised first; otherwise its tag
        // would be logged instead of the index the toggle tests look for.
        if (CCMenuItemToggle* t = dynamic_cast<CCMenuItemToggle*>(item)) {
            CCLog("native handler: toggle at %u", t->getSelectedIndex());
        } else {
            CCLog("native handler: tag %d", item->getTag());
        }
    }
};

// Stage for the menu tests, with helpers to show a menu and to read the pressed state of several
// items at once.
class MenuTest : public MenuStage {
protected:
    // The menu goes into the scene at once, so its items can be touched; their positions are left
    // to the caller, who sets them relative to the menu's origin.
    CCMenu* menuWith(std::initializer_list<CCMenuItem*> items)
    {
        CCArray* list = CCArray::create();
        for (CCMenuItem* i : items) list->addObject(i);
        CCMenu* menu = CCMenu::createWithArray(list);
        scene->addChild(menu);
        return menu;
    }
    // Gives one character per item in the order passed, so "-S" means that the second of two items
    // is pressed and the first is not.
    std::string states(std::initializer_list<CCMenuItem*> items)
    {
        std::string s;
        for (CCMenuItem* i : items) s += i->isSelected() ? "S" : "-";
        return s;
    }
};

// Positions of the documented layouts in a 320 x 480 window.
struct Layout {
    // Used as the trace label, so a failed position names its layout.
    const char* name;
    std::vector<CCSize> sizes;
    // May be shorter than sizes, or empty: items past its end keep their own scale.
    std::vector<float> scaleY;
    std::function<void(CCMenu*)> align;
    // One centre per item, relative to the menu's origin in the middle of the window, with y
    // growing upwards.
    std::vector<CCPoint> expected;
};

// Runs each layout on a fresh menu and compares the centre of every item with the table.
TEST_F(MenuTest, AlignmentsPlaceItemsAtTheDocumentedPositions)
{
    auto counts = [](std::initializer_list<int> list) {
        CCArray* a = CCArray::create();
        for (int n : list) a->addObject(CCInteger::create(n));
        return a;
    };
    // Three items 40 high with gaps of 5 take 130, so the first centre is 65 - 20 = 45. Scaled to
    // 80 and 20 they take 105: 52.5 - 40 = 12.5. In columns, a row of two splits 320 into thirds,
    // giving 106.667 - 160 = -53.333; rows 30 and 50 high take 85, and the expected 27 puts the
    // top at 42, half of that without the fraction. In rows, the columns stand 5 apart (edges at
    // -15 and -10), while the stacked items are 30 + 10 = 40 apart.
    const Layout layouts[] = {
        {"vertically", {{10, 40}, {10, 40}, {10, 40}}, {}, [](CCMenu* m) { m->alignItemsVertically(); },
         {{0, 45}, {0, 0}, {0, -45}}},
        {"vertically with scale", {{10, 40}, {10, 20}}, {2, 1}, [](CCMenu* m) { m->alignItemsVertically(); },
         {{0, 12.5f}, {0, -42.5f}}},
        {"horizontally", {{100, 10}, {50, 10}}, {}, [](CCMenu* m) { m->alignItemsHorizontally(); },
         {{-27.5f, 0}, {52.5f, 0}}},
        {"in columns 2, 1", {{10, 30}, {10, 30}, {10, 50}}, {},
         [](CCMenu* m) { m->alignItemsInColumns(2, 1, 0); }, {{-53.333f, 27}, {53.333f, 27}, {0, -18}}},
        {"in columns from an array", {{10, 30}, {10, 30}, {10, 50}}, {},
         [&](CCMenu* m) { m->alignItemsInColumnsWithArray(counts({2, 1})); },
         {{-53.333f, 27}, {53.333f, 27}, {0, -18}}},
        {"in rows 2, 1", {{40, 30}, {40, 30}, {60, 50}}, {}, [](CCMenu* m) { m->alignItemsInRows(2, 1, 0); },
         {{-35, -175}, {-35, -215}, {20, -190}}},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        CCMenu* menu = CCMenu::create();
        std::vector<CCMenuItem*> items;
        for (size_t i = 0; i < l.sizes.size(); ++i) {
            CCMenuItem* item = box(l.sizes[i].width, l.sizes[i].height);
            if (i < l.scaleY.size()) item->setScaleY(l.scaleY[i]);
            menu->addChild(item);
            items.push_back(item);
        }
        // Has to come after every item is added and scaled, since the layout is computed from the
        // children the menu has at this moment.
        l.align(menu);
        for (size_t i = 0; i < items.size(); ++i) {
            // The tolerance covers the table's rounding: 160 / 3 is written there as 53.333.
            EXPECT_NEAR(l.expected[i].x, items[i]->getPosition().x, 1e-3) << "item " << i;
            EXPECT_NEAR(l.expected[i].y, items[i]->getPosition().y, 1e-3) << "item " << i;
        }
    }
}

// Half of 320 x 480 gives the position (160, 240), which the touch tests add to item positions to
// aim. An item's rect is measured from its corner: 40 x 20 centred on (100, 50) starts at (100 -
// 20, 50 - 10) = (80, 40).
TEST_F(MenuTest, MenuIsTheWindowCentredOnItsPosition)
{
    CCMenu* menu = CCMenu::create();
    EXPECT_TRUE(menu->getContentSize().equals(CCSizeMake(320, 480)));
    EXPECT_TRUE(menu->getPosition().equals(CCPointMake(160, 240)));
    EXPECT_EQ(kCCMenuHandlerPriority, menu->getTouchPriority());
    CCMenuItem* item = box(40, 20);
    item->setPosition(CCPointMake(100, 50));
    EXPECT_TRUE(item->rect().equals(CCRectMake(80, 40, 40, 20)));
}

// A touch on an item is claimed and swallowed; one beside every item
// reaches the handlers of lower priority.
class Witness : public CCObject, public CCTouchDelegate {
public:
    // Returning false leaves the touch unclaimed; the count alone tells whether the touch got past
    // the menu.
    bool ccTouchBegan(CCTouch*, CCEvent*) override
    {
        ++began;
        return false;
    }
    int began = 0;
};

// With the menu at (160, 240), a covers x 80 to 140 and b covers x 180 to 240, both y 220 to 260.
// So x = 110 hits a, x = 210 hits b, and (160, 400) lies beside both.
TEST_F(MenuTest, TouchesSelectActivateAndPassThrough)
{
    Handlers* handlers = new Handlers();
    CCMenuItemSprite* a = box(60, 40);
    CCMenuItemSprite* b = box(60, 40);
    a->setTarget(handlers, menu_selector(Handlers::tapped));
    b->setTarget(handlers, menu_selector(Handlers::tapped));
    a->setTag(1);
    b->setTag(2);
    CCMenu* menu = menuWith({a, b});
    a->setPosition(CCPointMake(-50, 0));
    b->setPosition(CCPointMake(50, 0));
    Witness* witness = new Witness();
    // Priority 0 puts the witness behind the menu, and the false asks it not to swallow touches.
    touches->addTargetedDelegate(witness, 0, false);
    talvotest::LogCapture log;

    // Down on a, across to b, off both, back to b and up: b activates.
    touchDown(110, 240);
    frame();
    EXPECT_EQ("S-", states({a, b}));
    // Still 0 because the menu claimed the touch that began on a.
    EXPECT_EQ(0, witness->began);
    touchMove(210, 240);
    frame();
    EXPECT_EQ("-S", states({a, b}));
    touchMove(160, 400);
    frame();
    EXPECT_EQ("--", states({a, b}));
    EXPECT_EQ(nullptr, menu->getSelectedItem());
    touchMove(210, 240);
    frame();
    touchUp(210, 240);
    frame();
    EXPECT_EQ("--", states({a, b}));
    EXPECT_TRUE(log.contains("native handler: tag 2"));
    EXPECT_FALSE(log.contains("native handler: tag 1"));
    EXPECT_EQ(kCCMenuStateWaiting, menu->getState());

    // Beside every item: not claimed, the witness sees it.
    touchDown(160, 400);
    frame();
    touchUp(160, 400);
    frame();
    EXPECT_EQ(1, witness->began);

    // The right and top edges of an item still hit it.
    EXPECT_NE(nullptr, [&] {
        // (80, 260) is a corner of a: 110 - 30 across and 240 + 20 up. The press sits inside the
        // lambda so that it happens before the selected item is read.
        touchDown(80, 260);
        frame();
        return menu->getSelectedItem();
    }());
    // A cancel ends the tracking like an up does, and the item has to come out unselected.
    touchCancel(80, 260);
    frame();
    EXPECT_EQ("--", states({a, b}));

    // The witness leaves the dispatcher before its reference is given back, so no later touch can
    // be sent to a destroyed object.
    touches->removeDelegate(witness);
    witness->release();
    handlers->release();
}

// In window coordinates under covers x 110 to 210 and over covers x 130 to 230, so the touch at x
// = 170 lies on both.
TEST_F(MenuTest, HiddenDisabledAndOverlappingItems)
{
    CCMenuItemSprite* under = box(100, 100);
    CCMenuItemSprite* over = box(100, 100);
    CCMenu* menu = menuWith({under, over});
    under->setPosition(CCPointZero);
    over->setPosition(CCPointMake(20, 0));
    // The overlap picks the item earlier in the children (drawn below).
    touchDown(170, 240);
    frame();
    EXPECT_EQ(under, menu->getSelectedItem());
    touchUp(170, 240);
    frame();

    // Each case makes the menu unreachable in one way and then undoes it. Without the reset a
    // later case would pass because of an earlier one, and the press after the loop would find
    // nothing. Where items are switched off, both are, since the touch would otherwise land on the
    // other one.
    struct Case {
        const char* name;
        std::function<void()> set, reset;
    } cases[] = {
        {"disabled menu", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
        {"invisible parent", [&] { scene->setVisible(false); }, [&] { scene->setVisible(true); }},
        {"disabled items", [&] { under->setEnabled(false); over->setEnabled(false); },
         [&] { under->setEnabled(true); over->setEnabled(true); }},
        {"invisible items", [&] { under->setVisible(false); over->setVisible(false); },
         [&] { under->setVisible(true); over->setVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        touchDown(170, 240);
        frame();
        // A menu that had claimed the touch would be tracking it by now; waiting shows that the
        // touch was turned down.
        EXPECT_EQ(kCCMenuStateWaiting, menu->getState());
        touchUp(170, 240);
        frame();
        c.reset();
    }

    // Leaving the stage while tracking unselects and resets.
    touchDown(170, 240);
    frame();
    EXPECT_TRUE(under->isSelected());
    // Removal gives back the scene's reference. This one keeps the menu and its items alive for
    // the checks that follow, until the matching release.
    menu->retain();
    menu->removeFromParentAndCleanup(false);
    EXPECT_FALSE(under->isSelected());
    EXPECT_EQ(kCCMenuStateWaiting, menu->getState());
    // The finger was still down when the menu left, so its up arrives with the menu off the stage
    // and has to pass without harm.
    touchUp(170, 240);
    frame();
    menu->release();
}

// The zoom runs from 1 to 1.2 in 0.1 seconds. The first frame after a press starts the action
// without counting time, so the next 0.05 seconds is half the way: 1 + 0.2 * 0.5 = 1.1.
TEST_F(MenuTest, LabelItemZoomsWhilePressed)
{
    CCMenuItemFont::setFontName("DejaVu Sans");
    CCMenuItemFont* label = CCMenuItemFont::create("Press");
    menuWith({label});
    touchDown(160, 240);
    frame();
    frame(0.05f);
    EXPECT_NEAR(1.1f, label->getScale(), 1e-3);
    frame(0.05f);
    EXPECT_FLOAT_EQ(1.2f, label->getScale());
    // Released while zooming back, then pressed again: the resting scale
    // stays 1, not the scale the zoom had reached.
    touchUp(160, 240);
    frame();
    // The up activates the item, which puts the scale back to 1 at once instead of zooming out.
    EXPECT_FLOAT_EQ(1, label->getScale());
    // Called directly, without touches, because an up on the item would activate it and snap the
    // scale back before a second press could catch it halfway.
    label->selected();
    // A frame of no time gives the new action its first step, so the durations that follow count
    // in full.
    frame(0);
    frame(0.05f);
    label->unselected();
    frame(0);
    frame(0.03f);
    label->selected();
    frame(0);
    frame(0.1f);
    // Had the second press taken a scale in between as the resting one, say 1.07, the zoom would
    // end at 1.07 * 1.2 = 1.284.
    EXPECT_FLOAT_EQ(1.2f, label->getScale());
    // Activation stops every action on the item and snaps it back.
    label->runAction(CCRotateBy::create(5, 90));
    // The five-second rotation is nowhere near its end, so a count of 0 shows that activation
    // stops actions other than the item's own zoom too.
    label->activate();
    EXPECT_EQ(0u, label->numberOfRunningActions());
    EXPECT_FLOAT_EQ(1, label->getScale());
}

// Works on items outside any menu, calling their state changes directly.
TEST_F(MenuTest, ItemStates)
{
    // Disabling a label greys it; enabling gives its colour back, even
    // after two disables.
    CCLabelTTF* text = CCLabelTTF::create("red", "DejaVu Sans", 20);
    text->setColor(ccc3(255, 0, 0));
    CCMenuItemLabel* label = CCMenuItemLabel::create(text);
    label->setEnabled(false);
    // The second disable must not save the grey as the label's own colour; if it did, enabling
    // would bring back 126 instead of 255.
    label->setEnabled(false);
    EXPECT_EQ(126, text->getColor().r);
    // On a disabled item both calls have to do nothing.
    label->activate();
    label->selected();
    EXPECT_FALSE(label->isSelected());
    label->setEnabled(true);
    EXPECT_EQ(255, text->getColor().r);
    EXPECT_EQ(0, text->getColor().g);

    // Sprite items show one image at a time.
    CCNode* normal = CCLayerColor::create(ccc4(0, 0, 255, 255), 10, 10);
    CCNode* selected = CCLayerColor::create(ccc4(0, 255, 0, 255), 10, 10);
    CCMenuItemSprite* sprite = CCMenuItemSprite::create(normal, selected);
    sprite->selected();
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(selected->isVisible());
    sprite->unselected();
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(selected->isVisible());
    // No disabled image was given, so the normal one stands in for it.
    sprite->setEnabled(false);
    EXPECT_TRUE(normal->isVisible());

    // Image items without files have no images and no size.
    CCMenuItemImage* empty = CCMenuItemImage::create();
    EXPECT_TRUE(empty->getContentSize().equals(CCSizeZero));
    EXPECT_EQ(nullptr, empty->getNormalImage());

    // Font items take the defaults of their time; the item's own size
    // rebuilds its label.
    CCMenuItemFont::setFontSize(32);
    CCMenuItemFont* font = CCMenuItemFont::create("Aa");
    EXPECT_EQ(32u, font->fontSizeObj());
    // Measured at size 32, before the change, as the height that the label rebuilt at 20 must stay
    // below.
    float tall = font->getContentSize().height;
    font->setFontSizeObj(20);
    EXPECT_LT(font->getContentSize().height, tall);
    // getLabel returns a plain node, so the cast reaches its text interface; the text has to
    // survive the rebuild.
    EXPECT_STREQ("Aa", dynamic_cast<CCLabelProtocol*>(font->getLabel())->getString());
}

// Activates the toggles directly. The index moves on before the handler is called, so the first
// tap logs 1 and not 0, and the content size follows the sub-item on show: 20 x 20, then 30 x 30.
TEST_F(MenuTest, TogglesCycleAndTheHandlerSeesTheNewIndex)
{
    Handlers* handlers = new Handlers();
    CCMenuItemToggle* toggle = CCMenuItemToggle::createWithTarget(handlers, menu_selector(Handlers::tapped),
                                                                  box(20, 20), box(30, 30), nullptr);
    EXPECT_EQ(0u, toggle->getSelectedIndex());
    EXPECT_TRUE(toggle->getContentSize().equals(CCSizeMake(20, 20)));
    talvotest::LogCapture log;
    toggle->activate();
    EXPECT_TRUE(log.contains("native handler: toggle at 1"));
    EXPECT_TRUE(toggle->getContentSize().equals(CCSizeMake(30, 30)));
    toggle->activate();
    EXPECT_EQ(0u, toggle->getSelectedIndex());

    // Made empty, a later sub-item shows only once chosen.
    CCMenuItemToggle* later = CCMenuItemToggle::create();
    later->addSubItem(box(5, 5));
    // 0xffffffff marks that nothing is chosen; adding a sub-item does not choose it, and the first
    // activation moves to index 0.
    EXPECT_EQ(0xffffffffu, later->getSelectedIndex());
    EXPECT_EQ(nullptr, later->selectedItem());
    later->activate();
    EXPECT_EQ(0u, later->getSelectedIndex());
    handlers->release();
}

// The native handler runs before the script's tap event.
TEST_F(MenuTest, NativeHandlerBeforeScriptEvent)
{
    talvotest::LogCapture log;
    // Stands in for the script engine while in scope and records the script events in out.
    ScopedEngine engine(&out);
    Handlers* handlers = new Handlers();
    CCMenuItemSprite* item = box(60, 40);
    item->setTag(4);
    item->setTarget(handlers, menu_selector(Handlers::tapped));
    item->registerScriptTapHandler(12);
    menuWith({item});
    // Drops whatever building the stage recorded, so the comparison below sees the tap alone.
    out.take();
    touchDown(160, 240);
    frame();
    touchUp(160, 240);
    frame();
    EXPECT_EQ("script tap 12 tag 4", out.take());
    // lineOf gives -1 for a missing line, and -1 would pass the order check that follows, so the
    // presence of the native line is checked first.
    EXPECT_NE(-1, log.lineOf("native handler: tag 4"));
    EXPECT_LT(log.lineOf("native handler: tag 4"), log.lineOf("script event: script tap 12 tag 4"));
    handlers->release();
}

// The menu scenario: touches injected through the platform view, one
// frame written per step into the scratch folder and compared with the
// goldens. Boxes and a label on a dark window: a label item zoomed while
// pressed, a toggle cycling through three colours, and the column and
// row layouts of the documented examples.
class MenuFramesTest : public MenuTest {
protected:
    // Compares the last frame drawn, so frame() has to run after a change and before this call.
    void expectFrame(const char* name)
    {
        talvotest::Image image = lastFrame();
        const char* tmp = std::getenv("TALVO_TEST_TMP");
        // Written before the comparison, so the picture is there to look at when the match fails.
        // Without the variable nothing is written and the comparison still runs.
        if (tmp) talvotest::writePng(std::string(tmp) + "/" + name, image);
        // Tolerance: 8 levels per channel on up to 80 pixels (glyph edges
        // and box edges after the 2 x 2 averaging round differently
        // between GL drivers).
        EXPECT_TRUE(talvotest::matchesGolden(image, talvotest::goldenPath(name), talvotest::Tolerance{8, 80}));
    }
    void background()
    {
        // Order -1 keeps the backdrop below the menus, which are added at the default order.
        scene->addChild(CCLayerColor::create(ccc4(30, 30, 40, 255)), -1);
    }
};

TEST_F(MenuFramesTest, LabelZoomedWhilePressed)
{
    background();
    CCMenuItemFont::setFontName("DejaVu Sans");
    // The default font is kept by the class and other tests change it too, so both name and size
    // are set here to make the picture independent of what ran before.
    CCMenuItemFont::setFontSize(32);
    CCMenuItemFont* press = CCMenuItemFont::create("Press");
    CCMenuItemFont* other = CCMenuItemFont::create("Other");
    CCMenu* menu = menuWith({press, other});
    menu->alignItemsVerticallyWithPadding(40);
    frame();
    expectFrame("menu-label-rest.png");
    // The item's position is relative to the menu, whose origin is 240 up the window, hence the
    // sum.
    touchDown(160, press->getPosition().y + 240);
    frame();
    // The frame before starts the zoom and this one covers its full 0.1 seconds, so the picture
    // shows the end scale and not a moment in between.
    frame(0.1f);
    EXPECT_FLOAT_EQ(1.2f, press->getScale());
    expectFrame("menu-label-pressed.png");
    touchUp(160, press->getPosition().y + 240);
    frame();
    EXPECT_FLOAT_EQ(1, press->getScale());
}

// Frame i is taken before tap i, so it shows sub-item i; the third tap goes from index 2 back to
// 0.
TEST_F(MenuFramesTest, ToggleCycles)
{
    background();
    talvotest::LogCapture log;
    Handlers* handlers = new Handlers();
    CCMenuItemToggle* toggle = CCMenuItemToggle::createWithTarget(
        handlers, menu_selector(Handlers::tapped), box(120, 120, ccc3(220, 40, 40)), box(120, 120, ccc3(40, 200, 60)),
        box(120, 120, ccc3(50, 90, 230)), nullptr);
    menuWith({toggle});
    const char* frames[] = {"menu-toggle-0.png", "menu-toggle-1.png", "menu-toggle-2.png"};
    for (int i = 0; i < 3; ++i) {
        frame();
        expectFrame(frames[i]);
        touchDown(160, 240);
        frame();
        touchUp(160, 240);
        frame();
    }
    // Back to the first after the last.
    EXPECT_EQ(0u, toggle->getSelectedIndex());
    EXPECT_TRUE(log.contains("native handler: toggle at 1"));
    EXPECT_TRUE(log.contains("native handler: toggle at 2"));
    EXPECT_TRUE(log.contains("native handler: toggle at 0"));
    handlers->release();
}

// Same arrangements as in the position table, now drawn. Shifted by (160, 240), the column items
// stand at heights 267, 267 and 222, and the row items at x 125, 125 and 180.
TEST_F(MenuFramesTest, ColumnAndRowLayouts)
{
    background();
    CCMenu* columns = menuWith({box(60, 30, ccc3(220, 40, 40)), box(60, 30, ccc3(40, 200, 60)),
                                box(100, 50, ccc3(50, 90, 230))});
    columns->alignItemsInColumns(2, 1, 0);
    frame();
    expectFrame("menu-columns.png");
    // Takes the first menu off so that the second picture shows the rows alone; the backdrop
    // stays.
    columns->removeFromParentAndCleanup(true);

    CCMenu* rows = menuWith({box(40, 30, ccc3(220, 40, 40)), box(40, 30, ccc3(40, 200, 60)),
                             box(60, 50, ccc3(50, 90, 230))});
    rows->alignItemsInRows(2, 1, 0);
    frame();
    expectFrame("menu-rows.png");
}

// Menu input that scripts can reach is refused with a log line in both
// engine flavours, and nothing is left half done.
struct MenuRefusal {
    const char* name;
    std::function<bool(CCScene*)> attempt;  // true when things stayed sound
    const char* logged;                     // "" when the refusal is silent
};

// The parameter picks the engine flavour: true for the plugin, false for the app.
class MenuRefusalTest : public MenuTest, public ::testing::WithParamInterface<bool> {};

// Tells whether an alignment call left a menu of three items alone. Each item starts at (7, 7), so
// a layout that gave up halfway shows as an item that has moved.
bool alignmentRefused(std::function<void(CCMenu*)> align)
{
    CCMenu* menu = CCMenu::create();
    for (int i = 0; i < 3; ++i) {
        CCMenuItem* item = box(10, 10);
        item->setPosition(CCPointMake(7, 7));
        menu->addChild(item);
    }
    align(menu);
    CCArray* items = menu->getChildren();
    for (unsigned int i = 0; i < items->count(); ++i) {
        if (!static_cast<CCNode*>(items->objectAtIndex(i))->getPosition().equals(CCPointMake(7, 7))) return false;
    }
    return true;
}

// Every attempt builds its own objects, makes the bad call and reports whether the state is still
// what it should be; the last field is looked for in the log. The lists of counts end at 0, so the
// ones here offer 2, 4 and 1 + 1 = 2 places for three items.
const MenuRefusal kMenuRefusals[] = {
    {"too few column counts", [](CCScene*) { return alignmentRefused([](CCMenu* m) { m->alignItemsInColumns(2, 0); }); },
     "CCMenu: the row counts do not add up to the 3 items"},
    {"a column count of 0",
     [](CCScene*) {
         return alignmentRefused([](CCMenu* m) {
             // 0 and 3 do add up to 3, so a check of the sum alone would accept them; the 0 itself
             // has to be refused. It needs the array form because a 0 ends the plain argument
             // list.
             CCArray* counts = CCArray::create(CCInteger::create(0), CCInteger::create(3), nullptr);
             m->alignItemsInColumnsWithArray(counts);
         });
     },
     "CCMenu: the row counts do not add up to the 3 items"},
    {"a row left partly filled", [](CCScene*) { return alignmentRefused([](CCMenu* m) { m->alignItemsInColumns(2, 2, 0); }); },
     "CCMenu: the row counts do not add up to the 3 items"},
    {"row counts that do not fit", [](CCScene*) { return alignmentRefused([](CCMenu* m) { m->alignItemsInRows(1, 1, 0); }); },
     "CCMenu: the column counts do not add up to the 3 items"},
    {"a count that is not a number",
     [](CCScene*) {
         // The array accepts any object, so the type of each count has to be checked when the
         // layout reads it.
         return alignmentRefused([](CCMenu* m) { m->alignItemsInRowsWithArray(CCArray::create(CCNode::create(), nullptr)); });
     },
     "CCMenu: a grid count is not a number"},
    {"a child that is not an item",
     [](CCScene*) {
         CCMenu* menu = CCMenu::create();
         menu->addChild(CCNode::create());
         return menu->getChildrenCount() == 0;
     },
     "Menu only supports MenuItem objects as children"},
    {"a move while no touch is tracked",
     [](CCScene*) {
         // A new menu has seen no touch begin, so both the move and the end reach it in the
         // waiting state and must leave it there.
         CCMenu* menu = CCMenu::create();
         CCTouch* t = new CCTouch();
         t->autorelease();
         menu->ccTouchMoved(t, nullptr);
         menu->ccTouchEnded(t, nullptr);
         return menu->getState() == kCCMenuStateWaiting;
     },
     "[Menu ccTouchMoved] -- invalid state"},
    {"an empty toggle has no selection and ignores touches",
     [](CCScene* scene) {
         CCMenuItemToggle* toggle = CCMenuItemToggle::create();
         toggle->selected();
         toggle->unselected();
         toggle->activate();
         CCMenu* menu = CCMenu::create();
         menu->addChild(toggle);
         scene->addChild(menu);
         // Read while the menu is on the stage, then the menu is removed so that the next rows get
         // the scene as it was.
         bool sound = toggle->selectedItem() == nullptr && toggle->getSelectedIndex() == 0xffffffffu;
         menu->removeFromParentAndCleanup(true);
         return sound;
     },
     ""},
    {"a toggle index past its sub-items",
     [](CCScene*) {
         // Two sub-items allow the indices 0 and 1; asking for 5 keeps the current 0.
         CCMenuItemToggle* toggle = CCMenuItemToggle::create(box(5, 5));
         toggle->addSubItem(box(6, 6));
         toggle->setSelectedIndex(5);
         return toggle->getSelectedIndex() == 0;
     },
     "CCMenuItemToggle: no sub-item 5 (2 sub-items)"},
    {"a toggle over a list of anything",
     [](CCScene*) {
         // The list itself is taken as given. The wrong type comes to light when a sub-item is
         // chosen, by index or by activation, and nothing may end up selected.
         CCMenuItemToggle* toggle = CCMenuItemToggle::create();
         toggle->setSubItems(CCArray::create(CCNode::create(), nullptr));
         toggle->setSelectedIndex(0);
         toggle->activate();
         return toggle->selectedItem() == nullptr;
     },
     "CCMenuItemToggle: sub-item 0 is not a menu item"},
    {"a null normal image",
     [](CCScene*) {
         // Keeps the old image and with it the size, which comes from the normal image.
         CCMenuItemSprite* item = box(10, 10);
         CCNode* normal = item->getNormalImage();
         item->setNormalImage(nullptr);
         return item->getNormalImage() == normal && item->getContentSize().equals(CCSizeMake(10, 10));
     },
     "CCMenuItemSprite: the normal image must not be null"},
    {"the same normal image twice",
     [](CCScene*) {
         // The two children are the normal and the selected image; setting one again must neither
         // drop it nor add it twice.
         CCMenuItemSprite* item = box(10, 10);
         item->setNormalImage(item->getNormalImage());
         return item->getChildrenCount() == 2;
     },
     "CCMenuItemSprite: the normal image is already set"},
    {"the same selected image twice",
     [](CCScene*) {
         CCMenuItemSprite* item = box(10, 10);
         item->setSelectedImage(item->getSelectedImage());
         return item->getChildrenCount() == 2;
     },
     "CCMenuItemSprite: the selected image is already set"},
    {"an image that belongs to another node",
     [](CCScene*) {
         // The image is already a child of the other item, and a node can have one parent, so the
         // disabled slot stays empty.
         CCMenuItemSprite* item = box(10, 10);
         CCMenuItemSprite* other = box(20, 20);
         item->setDisabledImage(other->getNormalImage());
         return item->getDisabledImage() == nullptr;
     },
     "CCMenuItemSprite: the image is already a child of a node"},
    {"the same label twice",
     [](CCScene*) {
         CCLabelTTF* text = CCLabelTTF::create("x", "DejaVu Sans", 12);
         CCMenuItemLabel* item = CCMenuItemLabel::create(text);
         item->setLabel(text);
         return item->getChildrenCount() == 1;
     },
     "CCMenuItemLabel: the label is already set"},
    {"text for a label that shows none",
     [](CCScene*) {
         // A colour layer is a valid label but has no text to set, so the item keeps the layer's 8
         // x 8 size.
         CCMenuItemLabel* item = CCMenuItemLabel::create(CCLayerColor::create(ccc4(1, 2, 3, 255), 8, 8));
         item->setString("text");
         return item->getContentSize().equals(CCSizeMake(8, 8));
     },
     "CCMenuItemLabel: the label does not show text"},
    {"greying a label without colour",
     [](CCScene*) {
         // The greying is skipped, yet the item still ends up disabled.
         CCNode* plain = CCNode::create();
         CCMenuItemLabel* item = CCMenuItemLabel::create(plain);
         item->setEnabled(false);
         return !item->isEnabled();
     },
     "CCMenuItemLabel: the label has no colour to grey"},
    {"an empty font item", [](CCScene*) { return CCMenuItemFont::create("") == nullptr; },
     "Value length must be greater than 0"},
    {"an empty atlas font item", [](CCScene*) { return CCMenuItemAtlasFont::create("", "none.png", 8, 8, ' ') == nullptr; },
     "value length must be greater than 0"},
};

TEST_P(MenuRefusalTest, IsLoggedAndRefused)
{
    // Set before the first row, so that the whole table runs under the chosen flavour.
    setPluginFlavour(GetParam());
    for (const MenuRefusal& r : kMenuRefusals) {
        SCOPED_TRACE(r.name);
        // A new capture for each row: several rows expect the same text, and a line left by an
        // earlier one would satisfy a later one.
        talvotest::LogCapture log;
        EXPECT_TRUE(r.attempt(scene));
        if (*r.logged) {
            EXPECT_TRUE(log.contains(r.logged)) << log.all();
        }
        // Frees what the row made while its name is still in the trace, so nothing piles up from
        // row to row.
        CCPoolManager::sharedPoolManager()->pop();
    }
}

// The generator gives the two runs readable suffixes, plugin and app, in place of numbers.
INSTANTIATE_TEST_SUITE_P(BothFlavours, MenuRefusalTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "plugin" : "app"; });

}  // namespace
