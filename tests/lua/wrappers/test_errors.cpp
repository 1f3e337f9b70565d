// Argument errors of the binding operation and the base calls are
// reported the way the generated bindings report theirs.
#include "WrapperTestSupport.h"

namespace {

// Runs faulty calls under pcall and looks in each message for the kind of error and the name of
// the function that was called.
class BindingErrorTest : public WrapperTest {};

TEST_F(BindingErrorTest, BaseCallsReportBadArgumentsAndBadSelf)
{
    // Rows with a dot pass nil as self and must be told so. Rows with a colon have a valid
    // wrapper, so the complaint must be about a wrong, surplus or missing argument.
    const struct {
        const char* call;
        const char* text;
    } cases[] = {
        {"Lua__CCLayerColor.CCLayerColor__setOpacity(nil, 1)", "invalid 'self' in function 'CCLayerColor__setOpacity'"},
        {"Lua__CCLayerColor():CCLayerColor__initWithColor('red')",
         "error in function 'CCLayerColor__initWithColor'."},
        {"Lua__CCLayer.CCLayer__init(nil)", "invalid 'self' in function 'CCLayer__init'"},
        {"Lua__CCLayer():CCLayer__init(1)", "error in function 'CCLayer__init'."},
        {"Lua__CCNode():tolua__set_instance()", "error in function 'tolua__set_instance'."},
    };
    for (const auto& c : cases) {
        run(std::string("ok, msg = pcall(function() ") + c.call + " end)");
        EXPECT_EQ("false", text("ok")) << c.call;
        EXPECT_NE(std::string::npos, text("msg").find(c.text)) << c.call << " gave " << text("msg");
    }
    // Collects the wrappers that the class calls above created and left to the collector.
    run("collectgarbage()");
}

}  // namespace
