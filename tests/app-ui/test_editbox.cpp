// The engine's edit box over the text-field stand-in: typed text reaches
// the engine side, its delegate and a Lua script's handler; the field's
// length limit, return key, insets and keyboard.
#include "CCLuaEngine.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "platform/ios/CCEditBoxImplIOS.h"
#include "platform/ios/EditBoxImplIOS.h"
#include "script_support/CCScriptEngineManager.h"
#include "text_input_node/CCEditBox.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvo2d;

namespace {

// What the scenario's `type` line does: the text goes to the responder
// that has the keyboard.
bool typeText(const std::string& text) {
    // The cast gives null both when no responder has the keyboard and when the one that has it
    // takes no key input. True means the text was handed over, not that it was accepted: the
    // length-limit test gets true for an edit that the field refuses.
    auto* input = dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder());
    if (!input) return false;
    input->insertText(text);
    return true;
}

void runLoopTurn() { NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0); }

// One flat log for the four callbacks, so a single comparison checks their order as well as their
// text.
class Recorder : public CCEditBoxDelegate {
public:
    void editBoxEditingDidBegin(CCEditBox*) override { log.push_back("began"); }
    // Reads the text back from the box, while the "changed" entry uses the text passed in; this
    // one shows what the box holds when editing ends.
    void editBoxEditingDidEnd(CCEditBox* box) override { log.push_back(std::string("ended ") + box->getText()); }
    void editBoxTextChanged(CCEditBox*, const std::string& text) override { log.push_back("changed " + text); }
    void editBoxReturn(CCEditBox*) override { log.push_back("return"); }
    std::vector<std::string> log;
};

class EditBox : public ::testing::Test {
protected:
    void TearDown() override {
        // The loop passes come before the pool is popped, so work still waiting in the loop runs
        // while pooled objects are alive. The script engine goes last.
        for (int i = 0; i < 3; ++i) runLoopTurn();
        CCPoolManager::sharedPoolManager()->pop();
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
    }
    // The static cast is unchecked and relies on the box having the iOS implementation behind it.
    EditBoxImplIOS* field(CCEditBox* box) {
        return static_cast<CCEditBoxImplIOS*>(box->getImpl())->systemControl();
    }
};

TEST_F(EditBox, TypedTextReachesTheEngineTheDelegateAndTheScriptInOrder) {
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    // The script retains its box, so the box outlives the pool it was created in. The handler is
    // registered before the keyboard opens; otherwise "began" would be missed.
    ASSERT_EQ(0, engine->executeString(
                     "got = {}\n"
                     "box = CCEditBox:create(CCSize(200, 40))\n"
                     "box:retain()\n"
                     "box:registerScriptEditBoxHandler(function(event, sender)\n"
                     "  got[#got + 1] = event .. ':' .. tolua.cast(sender, 'CCEditBox'):getText()\n"
                     "end)\n"
                     "box:openKeyboard()\n"));
    ASSERT_TRUE(typeText("héllo"));
    // Each insertion is one edit, and its event finds the whole text in the box: "héllo 🌙", not
    // just the piece added.
    ASSERT_TRUE(typeText(" 🌙"));
    ASSERT_TRUE(typeText("\n"));
    // The release balances the script's retain, and the joined list stays behind in a global for
    // the C++ side to read.
    EXPECT_EQ(0, engine->executeString("result = table.concat(got, '|') box:release() box = nil"));
    lua_State* L = engine->getLuaStack()->getLuaState();
    lua_getglobal(L, "result");
    // The string belongs to the value on the Lua stack, so it is compared before the pop.
    EXPECT_STREQ(lua_tostring(L, -1), "began:|changed:héllo|changed:héllo 🌙|ended:héllo 🌙|return:héllo 🌙");
    lua_pop(L, 1);
    // Return ended the editing: no field has the keyboard any more.
    EXPECT_EQ(dynamic_cast<UITextField*>(UIResponder::currentFirstResponder()), nullptr);
}

TEST_F(EditBox, TheDelegateHearsEachEditAndEndedBeforeReturn) {
    Recorder recorder;
    CCEditBox* box = CCEditBox::create(CCSizeMake(200, 40));
    ASSERT_NE(box, nullptr);
    box->setDelegate(&recorder);
    box->openKeyboard();
    EXPECT_TRUE(field(box)->isEditState());
    ASSERT_TRUE(typeText("ab"));
    field(box)->textField()->deleteBackward();
    // One insertion carries both a letter and a newline: the letter is reported as "changed ac",
    // then the newline ends editing and stays out of the text.
    ASSERT_TRUE(typeText("c\n"));
    EXPECT_FALSE(field(box)->isEditState());
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"began", "changed ab", "changed a", "changed ac", "ended ac", "return"}));
    EXPECT_STREQ(box->getText(), "ac");
    // Without a delegate or a handler nothing is told, and nothing fails.
    box->setDelegate(nullptr);
    box->openKeyboard();
    ASSERT_TRUE(typeText("d\n"));
    EXPECT_EQ(recorder.log.size(), 6u);
    EXPECT_STREQ(box->getText(), "acd");
}

TEST_F(EditBox, TheLengthLimitCountsTheNetChangeInUTF16Units) {
    CCEditBox* box = CCEditBox::create(CCSizeMake(200, 40));
    EditBoxImplIOS* impl = field(box);
    UITextField* tf = impl->textField();
    struct Case {
        int max;
        const char* text;
        NSRange range;
        const char* replacement;
        bool accepted;
    };
    // The rule is old length, less the replaced range, plus the replacement, against the limit.
    // "abcde" with two units replaced by "xy" is 5 - 2 + 2 = 5 and fits; "xyz" makes 6 and does
    // not. The moon takes two UTF-16 units, so after "ab" it needs a limit of 4, while "é" counts
    // as one. A limit of -1 refuses nothing.
    const Case cases[] = {
        {5, "abcd", {4, 0}, "e", true},     {5, "abcd", {4, 0}, "ef", false},  {-1, "abcd", {4, 0}, "efghij", true},
        {5, "abcde", {1, 2}, "xy", true},   {5, "abcde", {1, 2}, "xyz", false}, {5, "abcde", {0, 5}, "", true},
        {3, "ab", {2, 0}, "🌙", false},     {4, "ab", {2, 0}, "🌙", true},      {2, "é", {1, 0}, "ü", true},
        {0, "", {0, 0}, "a", false},        {0, "", {0, 0}, "", true},
    };
    for (const Case& c : cases) {
        box->setMaxLength(c.max);
        tf->setText(c.text);
        // This only asks the question; nothing is inserted, so each row starts from the text set
        // just above.
        EXPECT_EQ(impl->textFieldShouldChangeCharactersInRangeReplacementString(tf, c.range, c.replacement), c.accepted)
            << c.max << " " << c.text << " +" << c.replacement;
    }
    // Through the field itself: a paste past the limit is refused whole.
    box->setMaxLength(5);
    box->setText("abcd");
    box->openKeyboard();
    // Four units plus two would be six, and the text stays "abcd" rather than being cut to
    // "abcdx".
    ASSERT_TRUE(typeText("xy"));
    EXPECT_STREQ(box->getText(), "abcd");
    ASSERT_TRUE(typeText("x"));
    EXPECT_STREQ(box->getText(), "abcdx");
    box->closeKeyboard();
}

TEST_F(EditBox, TheTextSitsInsideAnInsetAndTheKeyboardComesAndGoes) {
    CCEditBox* box = CCEditBox::create(CCSizeMake(200, 40));
    CustomUITextField* tf = field(box)->textField();
    // No GL view here: design scale 1, content scale 1, so the inset is 5.
    const CGRect r = tf->textRectForBounds(CGRectMake(0, 0, 100, 30));
    // Five points come off each side: 100 - 10 = 90 wide and 30 - 10 = 20 high.
    EXPECT_TRUE(CGRectEqualToRect(r, CGRectMake(5, 5, 90, 20)));
    EXPECT_TRUE(CGRectEqualToRect(tf->editingRectForBounds(CGRectMake(0, 0, 100, 30)), r));
    std::vector<std::string> heard;
    NSNotificationCenter* centre = NSNotificationCenter::defaultCenter();
    // The vector's address identifies the observer. The lambda writes into that vector, so the
    // registration is removed before the vector goes out of scope.
    centre->addObserverSelectorNameObject(&heard, [&](const NSNotification& n) { heard.push_back(n.name()); }, "",
                                          nullptr);
    box->openKeyboard();
    EXPECT_TRUE(tf->isFirstResponder());
    box->closeKeyboard();
    runLoopTurn();
    centre->removeObserver(&heard);
    std::vector<std::string> keyboard;
    // Other notifications heard meanwhile are dropped, which leaves the order of the keyboard's
    // own four to compare.
    for (const std::string& n : heard)
        if (n.find("Keyboard") != std::string::npos) keyboard.push_back(n);
    EXPECT_EQ(keyboard, (std::vector<std::string>{UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                                                  UIKeyboardWillHideNotification, UIKeyboardDidHideNotification}));
    EXPECT_FALSE(tf->isFirstResponder());
    EXPECT_EQ(tf->superview(), nullptr);
}

}  // namespace
