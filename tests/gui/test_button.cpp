// The button on a running director, pressed and dragged with touches
// injected through the platform view: the events it sends, its zoom on
// the engine's clock, its refusals, and its layout around the title.
#include <gtest/gtest.h>

#include <string>

#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "MenuStage.h"
#include "cocoa/CCString.h"
#include "support/CCPointExtension.h"

using namespace talvo2d;
using namespace talvo2d::extension;

namespace {

// Checks a control button mostly through what it tells a listener. The Button fixture puts a
// titled button at (160, 240) on the scene and hooks an EventLog to it for the nine event bits in
// 0x1FF. Tests then inject touches at that point, or near a corner to miss it, run a frame after
// each, and compare the whole log as one string such as "1 32". The later tests call the button
// directly for its layout, titles and create forms.
class EventLog : public CCObject {
public:
    void said(CCObject*, CCControlEvent e) { log += (log.empty() ? "" : " ") + std::to_string(e); }
    std::string log;
};

class Button : public actiontest::MenuStage {
protected:
    void SetUp() override
    {
        MenuStage::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it is asked for
        // again here. TearDown still runs after a skip, with button null, which is why it checks
        // the pointer.
        if (IsSkipped()) return;
        button = CCControlButton::create("Press", "Helvetica", 24);
        ASSERT_NE(nullptr, button);
        button->setPosition(ccp(160, 240));
        button->addTargetWithActionForControlEvents(&events, cccontrol_selector(EventLog::said), 0x1FF);
        scene->addChild(button);
        frame();
    }
    void TearDown() override
    {
        // Taken off the scene while events, the button's target, is still alive: the fixture's
        // members are destroyed after TearDown.
        if (button) button->removeFromParent();
        MenuStage::TearDown();
    }
    CCControlButton* button = nullptr;
    EventLog events;
};

TEST_F(Button, PressAndReleaseInsideZoomsAndSendsTouchUpInside)
{
    touchDown(160, 240);
    frame();
    EXPECT_EQ("1", events.log);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(button->isPushed());
    EXPECT_EQ(CCControlStateHighlighted, button->getState());
    // The zoom takes 0.05 s of the engine's clock.
    frame(0.025f);
    EXPECT_GT(button->getScale(), 1.0f);
    EXPECT_LT(button->getScale(), 1.1f);
    frame(0.05f);
    EXPECT_FLOAT_EQ(1.1f, button->getScale());

    touchUp(160, 240);
    frame();
    EXPECT_EQ("1 32", events.log);
    EXPECT_FALSE(button->isPushed());
    frame(0.05f);
    frame(0.05f);
    EXPECT_FLOAT_EQ(1.0f, button->getScale());
}

TEST_F(Button, DraggingOutAndBackSendsExitEnterAndTheMovesBetween)
{
    touchDown(160, 240);
    frame();
    touchMove(162, 241);
    frame();
    touchMove(20, 20);
    frame();
    touchMove(25, 25);
    frame();
    touchMove(160, 240);
    frame();
    touchUp(160, 240);
    frame();
    // Down is 1, a move inside 2, leaving 16, a move outside 4, coming back 8, release inside 32.
    // A move that crosses the edge sends the exit or enter event alone, with no drag event beside
    // it.
    EXPECT_EQ("1 2 16 4 8 32", events.log);
}

TEST_F(Button, ReleasedOutsideOrCancelledItSaysSo)
{
    touchDown(160, 240);
    frame();
    touchUp(20, 20);
    frame();
    touchDown(160, 240);
    frame();
    touchCancel(160, 240);
    frame();
    EXPECT_EQ("1 64 1 128", events.log);
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(Button, DisabledHiddenOrBelowAHiddenParentItRefusesTouches)
{
    struct Case {
        const char* what;
        void (*set)(CCControlButton*, CCScene*, bool);
    };
    // Each set puts its obstacle up with true and takes it away with false, so the next case
    // starts from a button that would answer. The log is not emptied in between and must stay
    // empty through all three.
    const Case cases[] = {
        {"disabled", [](CCControlButton* b, CCScene*, bool on) { b->setEnabled(!on); }},
        {"hidden", [](CCControlButton* b, CCScene*, bool on) { b->setVisible(!on); }},
        {"hidden parent", [](CCControlButton*, CCScene* s, bool on) { s->setVisible(!on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(button, scene, true);
        touchDown(160, 240);
        frame();
        touchUp(160, 240);
        frame();
        EXPECT_EQ("", events.log);
        c.set(button, scene, false);
    }
    EXPECT_EQ(CCControlStateNormal, button->getState());
}

TEST_F(Button, TheBackgroundFollowsTheTitleMarginsAndPreferredSize)
{
    const CCSize title = button->getTitleLabel()->boundingBox().size;
    ASSERT_GT(title.width, 0);
    auto background = [this] { return button->getBackgroundSprite()->getContentSize(); };
    // The default margins count on both sides: 8 + 8 across and 2 + 2 up and down. With
    // setMargins(20, 5) that becomes 40 and 10.
    EXPECT_FLOAT_EQ(title.width + 16, background().width);
    EXPECT_FLOAT_EQ(title.height + 4, background().height);
    button->setMargins(20, 5);
    EXPECT_FLOAT_EQ(title.width + 40, background().width);
    EXPECT_FLOAT_EQ(title.height + 10, background().height);
    // A zero in the preferred size leaves that side to the title's own width, now without margins,
    // while 40 fixes the height.
    button->setPreferredSize(CCSizeMake(0, 40));
    EXPECT_FLOAT_EQ(title.width, background().width);
    EXPECT_FLOAT_EQ(40, background().height);
    EXPECT_FALSE(button->doesAdjustBackgroundImage());
}

TEST_F(Button, PerStateTitlesFallBackToTheNormalOne)
{
    button->setTitleForState(CCString::create("Held"), CCControlStateHighlighted);
    EXPECT_STREQ("Press", button->getCurrentTitle()->getCString());
    touchDown(160, 240);
    frame();
    EXPECT_STREQ("Held", button->getCurrentTitle()->getCString());
    touchUp(160, 240);
    frame();
    // Disabled was given no title, so the lookup falls back to Normal's "Press", not to the "Held"
    // shown during the touch.
    button->setEnabled(false);
    EXPECT_STREQ("Press", button->getCurrentTitle()->getCString());
    const ccColor3B white = button->getTitleColorForState(CCControlStateDisabled);
    EXPECT_EQ(255, white.r);
    // The node a state already holds, given again, stays.
    CCNode* label = button->getTitleLabelForState(CCControlStateNormal);
    button->setTitleLabelForState(label, CCControlStateNormal);
    EXPECT_EQ(label, button->getTitleLabelForState(CCControlStateNormal));
    EXPECT_EQ(button, label->getParent());
}

TEST_F(Button, CreateFormsRefuseWhatTheyCannotBuildOn)
{
    EXPECT_EQ(nullptr, CCControlButton::create(nullptr, CCScale9Sprite::create()));
    EXPECT_EQ(nullptr, CCControlButton::create(static_cast<CCScale9Sprite*>(nullptr)));
    // Not null, yet a plain CCNode is refused as a title label.
    EXPECT_EQ(nullptr, CCControlButton::create(CCNode::create(), CCScale9Sprite::create()));
}

}  // namespace
