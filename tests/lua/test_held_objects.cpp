// Every reference one engine object counts on another is declared by its
// class (CCObject::heldObjects): that is all the collection of a stopped
// package's objects knows of them. For every bound class, instances are
// built through the bindings (held/held_objects.lua: each factory, then
// each setter and adder) under an account of their own; once the script
// and the host's caches, schedules and actions let go of them, each
// object's count must be exactly the references the objects made with it
// declare to it, plus the test's own. A count above names a reference a
// class keeps and does not declare; one below, a declaration of a
// reference never counted. Then every object gives up what it declares,
// as the collection has it do, and every one of them must go, though each
// node made holds an array that holds the node. Every class that can be
// built must build: the ones that cannot are named, with the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "CCScheduler.h"
#include "EAGL/EAGLContext.h"
#include "EngineHost.h"
#include "Foundation/NSLog.h"
#include "Foundation/SDKClock.h"
#include "LuaTestDirs.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCPoolManager.h"
#include "label_nodes/CCLabelBMFont.h"
#include "lua.hpp"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCApplication.h"
#include "platform/ios/CCFileUtilsIOS.h"
#include "platform/ios/EAGLView.h"
#include "script_support/CCScriptSupport.h"
#include "shaders/CCShaderCache.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/CCNotificationCenter.h"
#include "support/PackageMemory.h"
#include "textures/CCTextureCache.h"

#include <cxxabi.h>
#include <cstdlib>

using namespace talvo2d;

namespace {

class CheckApplication : public CCApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string className(const CCObject* object) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*object).name();
    std::free(name);
    return out;
}

class Counting : public CCHeldObjects {
public:
    explicit Counting(std::map<CCObject*, long>& in) : m_in(in) {}
    Step step() const override { return kListing; }
    void held(CCObject* object) override {
        auto it = m_in.find(object);
        if (it != m_in.end()) ++it->second;
    }

private:
    std::map<CCObject*, long>& m_in;
};

class LettingGo : public CCHeldObjects {
public:
    explicit LettingGo(Step step) : m_step(step) {}
    Step step() const override { return m_step; }
    void held(CCObject*) override {}

private:
    Step m_step;
};

bool call(lua_State* L, const char* name, int nargs, int nresults, std::string* error) {
    lua_getglobal(L, name);
    lua_insert(L, -1 - nargs);
    if (lua_pcall(L, nargs, nresults, 0) != 0) {
        *error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// What the host keeps of objects made under an account while nothing
// runs: its caches, and the observers, schedules and actions of the
// objects.
void hostLetsGo(const std::vector<CCObject*>& objects) {
    CCDirector* director = CCDirector::sharedDirector();
    for (CCObject* object : objects) {
        CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(object);
        director->getScheduler()->unscheduleAllForTarget(object);
        if (CCNode* node = dynamic_cast<CCNode*>(object)) {
            node->unscheduleAllSelectors();
            node->stopAllActions();
        }
    }
    director->getActionManager()->removeAllActions();
    CCTextureCache::sharedTextureCache()->removeAllTextures();
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    CCLabelBMFont::purgeCachedData();
}

// The bound classes of engine objects a script cannot build, and why:
// every other one must build at least one instance, or what it holds is
// never checked.
const std::set<std::string> kNotBuilt = {
    "CCEvent",               // no factory: the touch dispatcher's own
    "CCGrid3DAction",        // abstract: its effects are built under their own names
    "CCMenuItem",            // no factory: its kinds are built under their own names
    "CCSpriteFrameCache",    // the host's shared cache, made before any package
    "CCTransitionProgress",  // abstract: its create refuses, its kinds are built
};

}  // namespace

TEST(HeldObjects, EveryReferenceAnObjectCountsIsDeclared) {
    // Refusals are logged by the hundred: only an assertion is shown, or
    // every line with TALVO_HELD_TRACE.
    static const bool trace = std::getenv("TALVO_HELD_TRACE") != nullptr;
    sdk::setLogSink([](const std::string& line) {
        if (trace || line.find("Assert failed") != std::string::npos) std::fprintf(stderr, "%s\n", line.c_str());
    });
    std::string reason;
    if (!sdk::glAvailable(&reason)) GTEST_SKIP() << "no headless GL: " << reason;
    // The application's flavour: a few setters assert on an instance made
    // with new and never initialised, and refuse after the assertion.
    setPluginFlavour(false);
    sdk::Clock::useSteppedClock();
    CheckApplication app;
    EAGLView* eagl = EngineHost::makeGLView(0x81A5);
    ASSERT_NE(eagl, nullptr);
    EngineHost::connectHeadless(eagl);
    const std::string writable = luaTestDir("held-objects") + "/Documents";
    luaTestWrite(writable + "/.keep", "");
    // The bindings' test pictures are the bundle's: the read set takes
    // no other folder.
    CCFileUtilsIOS::setApplicationRoots(talvotest::joined(TALVO_TEST_DIR, "/bindings/data/"), writable);
    CCFileUtils::purgeFileUtils();
    if (trace) for (const std::string& path : CCFileUtils::sharedFileUtils()->getSearchPaths()) std::fprintf(stderr, "search path %s\n", path.c_str());

    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    const std::string script = talvotest::joined(TALVO_TEST_DIR, "/held/held_objects.lua");
    ASSERT_EQ(0, luaL_loadfile(L, script.c_str())) << lua_tostring(L, -1);
    ASSERT_EQ(0, lua_pcall(L, 0, 0, 0)) << lua_tostring(L, -1);
    std::string error;
    lua_pushstring(L, readFile(talvotest::joined(TALVO_TEST_DIR, "/manifest/classes.txt")).c_str());
    ASSERT_TRUE(call(L, "held_setup", 1, 1, &error)) << error;
    std::vector<std::string> classes;
    {
        std::istringstream names(lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
        lua_pop(L, 1);
        for (std::string name; std::getline(names, name);) classes.push_back(name);
    }
    ASSERT_GT(classes.size(), 100u);

    // The host's shared objects exist before any account: made under one,
    // they would count as its own.
    CCTextureCache::sharedTextureCache();
    CCSpriteFrameCache::sharedSpriteFrameCache();
    CCAnimationCache::sharedAnimationCache();
    CCNotificationCenter::sharedNotificationCenter();
    CCShaderCache::sharedShaderCache();

    size_t built = 0, objects = 0;
    std::vector<std::string> undeclared;
    for (const std::string& name : classes) {
        if (trace) std::fprintf(stderr, "held objects: building %s\n", name.c_str());
        const int account = PackageMemory::openAccount(size_t(1) << 40, [] {});
        CCPoolManager::sharedPoolManager()->push();
        const int before = PackageMemory::setActive(account);
        lua_pushstring(L, name.c_str());
        const bool ran = call(L, "held_build", 1, 1, &error);
        const int instances = ran ? static_cast<int>(lua_tointeger(L, -1)) : 0;
        if (ran) lua_pop(L, 1);
        PackageMemory::setActive(before);
        EXPECT_TRUE(ran) << name << ": " << error;
        built += instances;
        const bool expected = kNotBuilt.count(name) == 0;
        if (instances == 0 && expected) ADD_FAILURE() << name << ": no instance was built; its references go unchecked";
        if (instances > 0 && !expected) ADD_FAILURE() << name << ": built, though listed as a class that cannot be";

        // Held here while the script, the pool and the host let go.
        std::vector<CCObject*> made;
        for (const void* each : PackageMemory::objectsOf(account))
            made.push_back(static_cast<CCObject*>(const_cast<void*>(each)));
        for (CCObject* object : made) object->retain();
        ASSERT_TRUE(call(L, "held_drop", 0, 0, &error)) << error;
        hostLetsGo(made);
        CCPoolManager::sharedPoolManager()->pop();
        objects += made.size();

        std::map<CCObject*, long> in;
        for (CCObject* object : made) in[object] = 0;
        Counting counting(in);
        for (CCObject* object : made) object->heldObjects(counting);
        for (CCObject* object : made) {
            const long counted = long(object->retainCount()) - 1;
            if (counted != in[object]) {
                char line[256];
                std::snprintf(line, sizeof line, "%s: a %s is counted %ld time(s), declared %ld time(s)", name.c_str(),
                              className(object).c_str(), counted, in[object]);
                undeclared.push_back(line);
            }
        }

        // What the collection does with objects nothing outside holds: each
        // gives up what it declares, and every one of them goes.
        for (CCHeldObjects::Step step : {CCHeldObjects::kLettingGo, CCHeldObjects::kEmptying}) {
            LettingGo letting(step);
            for (CCObject* object : made) object->heldObjects(letting);
        }
        for (CCObject* object : made) object->release();
        for (const void* left : PackageMemory::objectsOf(account))
            ADD_FAILURE() << name << ": a " << className(static_cast<const CCObject*>(left))
                          << " is left after every object let go (count "
                          << static_cast<const CCObject*>(left)->retainCount() << ", "
                          << (in.count(const_cast<CCObject*>(static_cast<const CCObject*>(left))) ? "checked" : "made later")
                          << ")";
        PackageMemory::closeAccount(account);
    }
    for (const std::string& line : undeclared) ADD_FAILURE() << line;
    std::printf("held objects: %zu classes, %zu instances built, %zu objects checked, %zu counts not declared\n",
                classes.size(), built, objects, undeclared.size());

    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    EngineHost::end();
    EngineHost::releaseGLView(eagl);
}
