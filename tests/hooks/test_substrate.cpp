/*
 * Checks that MSHookMessageEx swaps a method's implementation and hands back the earlier one,
 * using small classes registered for these tests. Messages go out through objc_msgSend, and the
 * hooks reach the code they replaced through static IMPs filled in at hooking time. Hooks are not
 * taken off again, so the two tests sharing TestLamp hook different selectors and the threaded
 * test registers a class of its own.
 */
#include "LogCapture.h"
#include "ObjCRuntime/ObjCRuntime.h"
#include "Substrate/Substrate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class Lamp : public NSObject {
public:
    const char* className() const override { return "TestLamp"; }
    int lit = 0;
};
class DeskLamp : public Lamp {
public:
    const char* className() const override { return "TestDeskLamp"; }
};

int lampBrightness(id self, SEL, int level) { return level; }
// Filled in by MSHookMessageEx; doubledBrightness calls through it, so it must be set before that
// function runs.
IMP savedBrightness = nullptr;
int doubledBrightness(id self, SEL cmd, int level) {
    return 2 * objc_callIMP<int>(savedBrightness, self, cmd, level);
}
IMP savedDeskBrightness = nullptr;
// Adds 100 where the other hook doubles, so the result shows which ran: level 5 gives 10 through
// the doubling alone and 110 through both.
int deskBrightness(id self, SEL cmd, int level) {
    return 100 + objc_callIMP<int>(savedDeskBrightness, self, cmd, level);
}
void lampSwitch(id self, SEL) { static_cast<Lamp*>(self)->lit += 1; }
IMP savedSwitch = nullptr;
void countedSwitch(id self, SEL cmd) {
    objc_callIMP(savedSwitch, self, cmd);
    // 1000 against the original's 1 keeps the two apart in the sum: 1001 means each ran once.
    static_cast<Lamp*>(self)->lit += 1000;
}

// The flag keeps a second calling test from registering the class pairs again. TestDeskLamp gets
// no methods of its own, so it starts out inheriting both from TestLamp.
void registerLamps() {
    static bool done = false;
    if (done) return;
    done = true;
    Class lamp = objc_allocateClassPair(objc_getClass("NSObject"), "TestLamp", 0);
    objc::addMethod(lamp, "brightness:", &lampBrightness);
    objc::addMethod(lamp, "switch", &lampSwitch);
    objc_registerClassPair(lamp);
    objc_registerClassPair(objc_allocateClassPair(lamp, "TestDeskLamp", 0));
}

}  // namespace

// A hook takes the entry's place and calls the saved implementation; a
// hook of an inherited method is installed on the subclass only.
TEST(Substrate, HooksReplaceAndChainToTheSavedImplementation) {
    registerLamps();
    Lamp* lamp = new Lamp();
    DeskLamp* desk = new DeskLamp();
    MSHookMessageEx(objc_getClass("TestLamp"), "brightness:", reinterpret_cast<IMP>(&doubledBrightness),
                    &savedBrightness);
    EXPECT_EQ(savedBrightness, reinterpret_cast<IMP>(&lampBrightness));
    EXPECT_EQ(objc_msgSend<int>(lamp, "brightness:", 5), 10);
    EXPECT_EQ(objc_msgSend<int>(desk, "brightness:", 5), 10);

    MSHookMessageEx(objc_getClass("TestDeskLamp"), "brightness:", reinterpret_cast<IMP>(&deskBrightness),
                    &savedDeskBrightness);
    // The saved implementation is what the subclass inherited at that moment, the doubling hook,
    // so the chain gives 100 + 2 * 5.
    EXPECT_EQ(savedDeskBrightness, reinterpret_cast<IMP>(&doubledBrightness));
    EXPECT_EQ(objc_msgSend<int>(desk, "brightness:", 5), 110);
    EXPECT_EQ(objc_msgSend<int>(lamp, "brightness:", 5), 10);
    // The subclass's entry keeps the tag of the one it overrides.
    EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(objc_getClass("TestDeskLamp"), "brightness:")),
                 "i@:i");
    desk->release();
    lamp->release();
}

// A missing class or method is logged and leaves everything as it was;
// the set-up steps after it still run.
TEST(Substrate, MissingClassOrMethodIsLoggedAndTheRestRuns) {
    registerLamps();
    struct Case {
        Class cls;
        SEL sel;
        const char* logged;
    };
    const Case cases[] = {
        {objc_getClass("TestNoSuchClass"), "switch", "Substrate: no class to hook switch in"},
        {objc_getClass("TestLamp"), "dim", "Substrate: TestLamp has no method dim to hook"},
    };
    for (const Case& c : cases) {
        talvotest::LogCapture log;
        // Starts out non-null so that the null expected below can only come from the call.
        IMP old = reinterpret_cast<IMP>(&lampSwitch);
        MSHookMessageEx(c.cls, c.sel, reinterpret_cast<IMP>(&countedSwitch), &old);
        EXPECT_EQ(old, nullptr) << c.sel;
        EXPECT_TRUE(log.contains(c.logged)) << log.all();
    }
    EXPECT_FALSE(class_respondsToSelector(objc_getClass("TestLamp"), "dim"));
    MSHookMessageEx(objc_getClass("TestLamp"), "switch", reinterpret_cast<IMP>(&countedSwitch), &savedSwitch);
    Lamp* lamp = new Lamp();
    objc_msgSend(lamp, "switch");
    EXPECT_EQ(lamp->lit, 1001);
    lamp->release();
}

// Threads keep sending while another installs hooks: every message runs
// either the old or the new implementation, never a torn entry.
TEST(Substrate, HookingWhileOthersSendIsSafe) {
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "TestBusyLamp", 0);
    objc::addMethod(cls, "brightness:", &lampBrightness);
    objc_registerClassPair(cls);
    class BusyLamp : public NSObject {
    public:
        const char* className() const override { return "TestBusyLamp"; }
    };
    BusyLamp* lamp = new BusyLamp();
    std::atomic<bool> stop(false);
    std::atomic<int> wrong(0);
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t)
        senders.emplace_back([&] {
            while (!stop) {
                const int v = objc_msgSend<int>(lamp, "brightness:", 7);
                // Level 7 comes back as 7 with no hook, 14 with the first and 28 with both.
                if (v != 7 && v != 14 && v != 28) ++wrong;
            }
        });
    // Static, because only lambdas without captures convert to function pointers. Each hook needs
    // its own slot: in a shared one the second hooking would store chain[0], which would then call
    // itself without end.
    static IMP saved[2];
    static int (*const chain[2])(id, SEL, int) = {
        [](id self, SEL cmd, int level) { return 2 * objc_callIMP<int>(saved[0], self, cmd, level); },
        [](id self, SEL cmd, int level) { return 2 * objc_callIMP<int>(saved[1], self, cmd, level); },
    };
    for (int i = 0; i < 2; ++i) {
        // A sender may enter chain[i] as soon as it is installed, so saved[i] has to be filled by
        // then.
        MSHookMessageEx(cls, "brightness:", reinterpret_cast<IMP>(chain[i]), &saved[i]);
        for (int k = 0; k < 2000; ++k) objc_msgSend<int>(lamp, "brightness:", 1);
    }
    stop = true;
    // The senders use lamp by reference, so they must end before it is released.
    for (std::thread& t : senders) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(objc_msgSend<int>(lamp, "brightness:", 7), 28);
    lamp->release();
}
