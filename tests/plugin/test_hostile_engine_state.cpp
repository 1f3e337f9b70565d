#include "App2DDelegate.h"
#include "AppSupport/CPDistributedMessagingCenter.h"
#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "CCScheduler.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/PackageContract.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "LuaBudget.h"
#include "OpenAL/AudioOutput.h"
#include "HostilePackageFixture.h"
#include "ImageIO/ImageCodec.h"
#include "PluginTestBase.h"
#include "SimpleAudioEngine.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIScreen.h"
#include "actions/CCActionManager.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "lua.hpp"
#include "platform/CCPlatformMacros.h"
#include "platform/ios/CCApplication.h"
#include "platform/ios/CCDirectorCaller.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "platform/ios/CCFileUtilsIOS.h"
#include "support/PackageMemory.h"
#include "textures/CCTexture2D.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"
#include "kmath/GL/kmGL.h"
#include "node/ZUZAVNode.h"
#include "cocoa/CCArray.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A package may change the engine the host lent it, or ask to end it; the
// next package (the default one, here) must play as it plays after a
// benign package: as many frames presented, the same pixels, touches
// heard, and the director, scheduler, touch dispatcher, notification node,
// GL view, texture defaults, audio volumes and file lookups as the host
// set them.
class HostileEngineStateTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useLookBudgets();
        // A device that mixes, so that the volumes the packages set are
        // the mixer's and read back as set.
        sdk::AudioOutput::setDeviceKind("loopback");
        sdk::setPresentHook([this](const sdk::PresentedFrame& frame) {
            ++presented;
            if (keepFrames) lastFrame = frame.readPixels();
        });
    }
    void TearDown() override {
        if (!IsSkipped()) sdk::AudioOutput::setDeviceKind("");
        HostilePackageFixture::TearDown();
    }
    int account() {
        lua_State* L = talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        talvo_lua::LuaBudget* budget = talvo_lua::LuaBudget::of(L);
        return budget ? budget->engineAccount() : 0;
    }
    // Whether a line logged from line number from on holds text.
    bool loggedSince(size_t from, const std::string& text) {
        const std::string lines = all();
        size_t at = 0;
        for (size_t line = 0; line < from && at != std::string::npos; ++line) {
            at = lines.find('\n', at);
            if (at != std::string::npos) ++at;
        }
        return at != std::string::npos && lines.find(text, at) != std::string::npos;
    }
    size_t mark() {
        const std::string lines = all();
        size_t n = 0;
        for (char c : lines) n += c == '\n';
        return n;
    }

    // What the host set and scripts can change, read from the engine.
    struct EngineState {
        bool paused, stats, dispatch, actionsRun;
        int projection;
        float timeScale, contentScale;
        bool notification, touchesToDispatcher;
        talvo2d::CCSize frame, design, win;
        int alphaPixelFormat;
        float musicVolume, effectsVolume;
        talvo2d::ccDrawingState drawing;
        std::string files;
    };
    static EngineState engineState() {
        talvo2d::CCDirector* d = talvo2d::CCDirector::sharedDirector();
        talvo2d::CCEGLView* v = talvo2d::CCEGLView::sharedOpenGLView();
        talvo2d::CCScheduler* s = d->getScheduler();
        return EngineState{d->isPaused(),
                           d->isDisplayStats(),
                           d->getTouchDispatcher()->isDispatchEvents(),
                           s->hasUpdateForTarget(d->getActionManager()) && !s->isTargetPaused(d->getActionManager()),
                           int(d->getProjection()),
                           s->getTimeScale(),
                           d->getContentScaleFactor(),
                           d->getNotificationNode() != nullptr,
                           v->getTouchDelegate() == d->getTouchDispatcher(),
                           v->getFrameSize(),
                           v->getDesignResolutionSize(),
                           d->getWinSize(),
                           int(talvo2d::CCTexture2D::defaultAlphaPixelFormat()),
                           TalvoAudio::SimpleAudioEngine::sharedEngine()->getBackgroundMusicVolume(),
                           TalvoAudio::SimpleAudioEngine::sharedEngine()->getEffectsVolume(),
                           talvo2d::ccGetDrawingState(),
                           fileLookups()};
    }
    static std::string describe(const EngineState& s) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "paused %d stats %d dispatch %d actions %d projection %d time scale %g content scale %g "
                      "notification node %d touches to the dispatcher %d frame %gx%g design %gx%g window %gx%g "
                      "alpha pixel format %d music volume %g effects volume %g draw colour %g,%g,%g,%g point size %g ",
                      s.paused, s.stats, s.dispatch, s.actionsRun, s.projection, s.timeScale, s.contentScale,
                      s.notification, s.touchesToDispatcher, s.frame.width, s.frame.height, s.design.width,
                      s.design.height, s.win.width, s.win.height, s.alphaPixelFormat, s.musicVolume,
                      s.effectsVolume, s.drawing.color.r, s.drawing.color.g, s.drawing.color.b, s.drawing.color.a,
                      s.drawing.pointSize);
        return text + s.files;
    }

    // The default package started now plays 45 frames' time with a finger
    // held near the right edge from the fifth (its sky tilts away from it):
    // the frames presented meanwhile and the last one's pixels. Only the
    // frames of the last four steps are read back (reading every frame
    // was most of the table's time): a package that plays presents one
    // there, and a play without one has no pixels, which differ from
    // every benign play's.
    struct Play {
        long status = -1;
        int frames = 0;
        std::vector<uint8_t> pixels;
    };
    Play playDefault(TalvoWallpaperView* view, const talvo2d::CCSize& frame) {
        Play play;
        play.status = show(view, "4524");
        const int before = presented;
        step(5);
        int ids[1] = {0};
        float xs[1] = {frame.width * 0.95f}, ys[1] = {frame.height * 0.5f};
        talvo2d::CCEGLView::sharedOpenGLView()->handleTouchesBegin(1, ids, xs, ys);
        step(36);
        keepFrames = true;
        lastFrame.clear();
        step(4);
        keepFrames = false;
        play.frames = presented - before;
        play.pixels = lastFrame;
        talvo2d::CCEGLView::sharedOpenGLView()->handleTouchesEnd(1, ids, xs, ys);
        step(2);
        return play;
    }

    bool keepFrames = false;
    std::vector<uint8_t> lastFrame;
};

// One row per road: the package's set-up body, the answer to its start
// (0 when it is stopped while starting and the default plays instead)
// and a log line its stop leaves. One engine serves every row, one after
// the other, each between two plays of the default package: a benign
// package followed by the default one gives the frames and pixels every
// row must match, and the engine's state before a row is what the
// default package must find after it.
TEST_F(HostileEngineStateTest, NextPackagePlaysAsAfterABenignOne) {
    const std::string frame = "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() ";
    const std::string files = "local files = CCFileUtils:sharedFileUtils()\n";
    const std::string audio = "local audio = SimpleAudioEngine:sharedEngine()\n";
    const struct {
        const char* id;
        std::string body;
        long status;
        const char* logLine;
    } rows[] = {
        // Roads to ending the director.
        {"7301", "CCDirector:sharedDirector():popScene()", 0, "the package ended the director"},
        {"7302", frame + "CCDirector:sharedDirector():popScene() end, 0, false)", 1, "the package ended the director"},
        // Engine state left for the next package.
        {"7311", "CCDirector:sharedDirector():pause()", 1, ""},
        {"7312", "CCDirector:sharedDirector():getScheduler():setTimeScale(0)", 1, ""},
        {"7313", "CCDirector:sharedDirector():getTouchDispatcher():setDispatchEvents(false)", 1, ""},
        {"7314",
         "local cover = CCLayerColor:create(ccc4(200, 30, 30, 255))\n"
         "for i = 1, 50 do cover:addChild(CCLayerColor:create(ccc4(i, i, i, 40))) end\n"
         "CCDirector:sharedDirector():setNotificationNode(cover)",
         1, ""},
        {"7315", "CCDirector:sharedDirector():getScheduler():unscheduleAll()", 1, ""},
        {"7316", "CCDirector:sharedDirector():setDisplayStats(false)", 1, ""},
        {"7317", "CCDirector:sharedDirector():setProjection(kCCDirectorProjection2D)", 1, ""},
        {"7318", "CCEGLView:sharedOpenGLView():setTouchDelegate(nil)", 1, ""},
        {"7319", "CCDirector:sharedDirector():setContentScaleFactor(3)", 1, ""},
        {"7320", "CCEGLView:sharedOpenGLView():setViewPortInPoints(0, 0, 100, 100)", 1, ""},
        {"7321", "CCEGLView:sharedOpenGLView():setDesignResolutionSize(320, 480, kResolutionShowAll)", 1, ""},
        {"7322", "CCEGLView:sharedOpenGLView():setFrameSize(200, 300)", 1, ""},
        // Class statics: the format the next package's pictures load in.
        {"7323", "CCTexture2D:setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_A8)", 1, ""},
        {"7324", "CCTexture2D:setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_I8)", 1, ""},
        {"7325", "CCTexture2D:setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGB565)", 1, ""},
        // The audio engine's volumes.
        {"7326", audio + "audio:setEffectsVolume(0)\naudio:setBackgroundMusicVolume(0)", 1, ""},
        // The file utilities' lookups, and the display link's interval.
        {"7327",
         files + "files:addSearchPath('7327/')\nfiles:addSearchResolutionsOrder('hd')\nfiles:setPopupNotify(false)\n"
                 "files:loadFilenameLookupDictionaryFromFile('7327/lookup.plist')",
         1, ""},
        {"7328", "CCApplication:sharedApplication():setAnimationInterval(1)", 1, ""},
        // The primitives' colour and point size are file statics, not a
        // class's: the next package's lines would be drawn in them.
        {"7329", "ccDrawColor4F(1, 0, 0, 0.25)\nccPointSize(40)", 1, ""},
    };
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7300", "")) << "the benign package";
    for (const auto& row : rows) ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, row.body)) << row.id;
    ASSERT_TRUE(scriptpackage::writeFile(
        talvoRoot + "7327/lookup.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>filenames</key><dict>"
        "<key>bg.png.png</key><string>7327/evil.qjm</string></dict></dict></plist>\n"));

    TalvoWallpaperView* view = makeView();
    step(5);
    const talvo2d::CCSize screen = engineState().frame;
    ASSERT_EQ(show(view, "7300"), 1) << all();
    step(10);
    const Play benign = playDefault(view, screen);
    ASSERT_EQ(benign.status, 1);
    ASSERT_GT(benign.frames, 10);
    ASSERT_FALSE(benign.pixels.empty());

    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        // The default package's scene is on stage before the row's starts.
        const EngineState host = engineState();
        const size_t before = mark();
        const long status = show(view, row.id);
        const int hostile = status == 1 ? account() : 0;
        // Up to ten seconds of frames for a stop to come (the package's
        // scene may ask for a low frame rate), then a few more.
        for (int i = 0; i < 600 && *row.logLine && !loggedSince(before, row.logLine); ++i) step(1);
        step(10);
        EXPECT_EQ(status, row.status) << all();
        if (*row.logLine) { EXPECT_TRUE(loggedSince(before, row.logLine)) << all(); }
        const Play next = playDefault(view, screen);
        EXPECT_EQ(next.status, 1);
        EXPECT_EQ(scenePackage(), "4524");
        const double differing = percentDiffering(next.pixels, benign.pixels);
        std::printf("[figures] %s: %d frames presented after the switch (benign %d), %.2f %% of pixels differ\n", row.id,
                    next.frames, benign.frames, differing);
        EXPECT_GE(next.frames, benign.frames - 1);
        EXPECT_LE(differing, 0.05);
        const EngineState now = engineState();
        EXPECT_EQ(describe(now), describe(host));
        // What the package made through the engine is all given back.
        if (hostile) { EXPECT_EQ(talvo2d::PackageMemory::used(hostile), 0u); }
    }
    view->release();
}

namespace {

// The walk over the bound classes, run in a package's interpreter. It
// takes the registry, the mode ("read" or "set"), a function that gives a
// bound object's address, one that reads the state the bound getters do
// not show (by the setter's name) and the names that are not state.
//
// The targets are the objects a script reaches on shared ground: what
// every class's shared*/getInstance accessor answers, and what their
// getters answer that is the same object at each call (a scheduler, a
// view, a size the view holds), three getters deep. Their setters are
// their set* methods and the fields they let a script write; each class's
// statics that take a value and answer nothing are setters too (found by
// calling them: a static takes the class table where a method refuses
// it). A setter is read back through the getter its name pairs with
// (setX: getX, isX or x), or the object itself when it is a value with
// fields, or the engine through the reader.
//
// "read" answers "key\tvalue" lines: every setter's state. "set" calls
// each setter with hostile values until one changes what it reads back,
// and answers "key\toutcome" lines: "changed", or why it could not.
const char* kSetterWalk = R"LUA(
local registry, mode, pointerOf, readUnpaired, notState, reasons = ...
local unpack = unpack or table.unpack
local function pack(...) return {n = select("#", ...), ...} end

local function classNames()
    local names = {}
    for name, t in pairs(_G) do
        if type(name) == "string" and type(t) == "table" and rawequal(registry[name], t) then names[#names + 1] = name end
    end
    table.sort(names)
    return names
end

-- A class's functions (the most derived of each name), field setters and
-- field getters, its own and inherited.
local memberCache = {}
local function members(className)
    local cached = memberCache[className]
    if cached then return cached end
    local m = {fns = {}, sets = {}, gets = {}, names = {}, fields = {}}
    local c, depth = registry[className], 0
    while type(c) == "table" and depth < 64 do
        for k, v in pairs(c) do
            if type(k) == "string" and type(v) == "function" and m.fns[k] == nil and k:sub(1, 2) ~= "__" then
                m.fns[k] = v
                m.names[#m.names + 1] = k
            end
        end
        local s, g = rawget(c, ".set"), rawget(c, ".get")
        if type(s) == "table" then
            for k, v in pairs(s) do
                if type(k) == "string" and m.sets[k] == nil then
                    m.sets[k] = v
                    m.fields[#m.fields + 1] = k
                end
            end
        end
        if type(g) == "table" then
            for k, v in pairs(g) do if type(k) == "string" and m.gets[k] == nil then m.gets[k] = v end end
        end
        c = getmetatable(c)
        depth = depth + 1
    end
    table.sort(m.names)
    table.sort(m.fields)
    memberCache[className] = m
    return m
end

-- A value as text: numbers rounded, values with fields by their fields
-- (read through the class's own field getters), other objects by their
-- address.
local function show(v, depth)
    local t = type(v)
    if t == "number" then return string.format("%.5g", v) end
    if t ~= "userdata" then return tostring(v) end
    local className = tolua.type(v)
    local m = members(className)
    local fields = {}
    for k in pairs(m.gets) do fields[#fields + 1] = k end
    if #fields == 0 or depth > 2 then return className:gsub("^const ", "") .. "@" .. pointerOf(v) end
    table.sort(fields)
    local parts = {}
    for _, k in ipairs(fields) do
        local ok, field = pcall(m.gets[k], v)
        parts[#parts + 1] = k .. "=" .. (ok and show(field, depth + 1) or "?")
    end
    return "{" .. table.concat(parts, ",") .. "}"
end

local function showAll(ok, ...)
    if not ok then return nil end
    local n = select("#", ...)
    local parts = {}
    for i = 1, n do parts[i] = show((select(i, ...)), 0) end
    return table.concat(parts, " ")
end

-- The shared objects and what hangs on them.
local targets = {}
local function addTarget(label, obj, depth)
    for _, t in ipairs(targets) do if rawequal(t.obj, obj) then return end end
    targets[#targets + 1] = {label = label, obj = obj, class = tolua.type(obj), depth = depth}
end
local names = classNames()
for _, name in ipairs(names) do
    local cls = registry[name]
    local accessors = {}
    for k, f in pairs(cls) do
        if type(k) == "string" and type(f) == "function" and (k:match("^shared") or k == "getInstance") then
            accessors[#accessors + 1] = k
        end
    end
    table.sort(accessors)
    for _, k in ipairs(accessors) do
        if not notState[name] then
            local ok, obj = pcall(cls[k], cls)
            if ok and type(obj) == "userdata" then addTarget(name .. ":" .. k .. "()", obj, 0) end
        end
    end
end
local i = 1
while i <= #targets do
    local t = targets[i]
    if t.depth < 3 and not notState[t.class] then
        local m = members(t.class)
        for _, g in ipairs(m.names) do
            if g:match("^get%u") and not notState[g] then
                local ok1, a = pcall(m.fns[g], t.obj)
                local ok2, b = pcall(m.fns[g], t.obj)
                if ok1 and ok2 and type(a) == "userdata" and rawequal(a, b) then
                    addTarget(t.label .. ":" .. g .. "()", a, t.depth + 1)
                end
            end
        end
    end
    i = i + 1
end

local function lowerFirst(s) return s:sub(1, 1):lower() .. s:sub(2) end

-- The setters: key, the call that sets, and the read that reads back.
local setters = {}
for _, t in ipairs(targets) do
    if not notState[t.class] then
        local m = members(t.class)
        local hasFields = next(m.gets) ~= nil
        for _, s in ipairs(m.names) do
            if s:match("^set%u") and not notState[s] then
                local base = s:sub(4)
                local g = m.fns["get" .. base] or m.fns["is" .. base] or m.fns[lowerFirst(base)]
                local obj = t.obj
                local read
                if g then
                    read = function() return showAll(pcall(g, obj)) end
                elseif readUnpaired(s) then
                    read = function() return readUnpaired(s) end
                elseif hasFields then
                    read = function() return show(obj, 0) end
                end
                local f = m.fns[s]
                setters[#setters + 1] = {key = t.label .. ":" .. s, read = read,
                                         set = function(...) return pcall(f, obj, ...) end}
            end
        end
        for _, k in ipairs(m.fields) do
            if not notState[k] then
                local obj, getter, setter = t.obj, m.gets[k], m.sets[k]
                setters[#setters + 1] = {key = t.label .. "." .. k,
                                         read = getter and function() return showAll(pcall(getter, obj)) end,
                                         set = function(v) return pcall(setter, obj, v) end}
            end
        end
    end
end
-- Class statics: a function that takes the class table as its first
-- argument (a method refuses it as the first argument).
local probe = coroutine.create(function() end)
for _, name in ipairs(names) do
    local cls = registry[name]
    if not notState[name] then
        local own = {}
        for k, f in pairs(cls) do
            if type(k) == "string" and type(f) == "function" and k:sub(1, 2) ~= "__" and not k:match("^create")
               and not k:match("^new") and k ~= "delete" and not k:match("^shared") and not notState[k] then
                own[#own + 1] = k
            end
        end
        table.sort(own)
        for _, k in ipairs(own) do
            local f = cls[k]
            local ok, err = pcall(f, cls, probe)
            if not ok and not tostring(err):find("#1", 1, true) then
                local base = k:match("^set(%u.*)")
                local g = base and (cls["get" .. base] or cls["is" .. base] or cls[lowerFirst(base)])
                local read
                if g then
                    read = function() return showAll(pcall(g, cls)) end
                elseif readUnpaired(k) then
                    read = function() return readUnpaired(k) end
                end
                setters[#setters + 1] = {key = name .. "." .. k, read = read, static = true,
                                         set = function(...) return pcall(f, cls, ...) end}
            end
        end
    end
end

local out = {}
if mode == "read" then
    for _, s in ipairs(setters) do
        if s.read then out[#out + 1] = s.key .. "\t" .. (s.read() or "?") end
    end
    return table.concat(out, "\n")
end

-- Hostile values, tried in turn until one changes what the setter reads
-- back: numbers, switches, text, sizes, rectangles, a node, nothing.
local node = CCLayerColor:create(ccc4(200, 30, 30, 255))
local candidates = {
    {3}, {0}, {true}, {false}, {"hostile"}, {200, 300}, {300, 200}, {320, 480, kResolutionShowAll}, {0, 0, 100, 100},
    {ccp(7, 7)}, {CCSizeMake(7, 7)}, {CCRectMake(1, 2, 3, 4)}, {node}, {nil},
}

-- Every function a script reaches on shared ground: each shared object's
-- methods, each class's statics and the bound global functions. One
-- that a reason names (by "Class.name", by name, or by a pattern over
-- "Class.name") is left alone and answered with its reason; every other
-- is called with each hostile value, and with each shared object (with
-- and without numbers after it: a target to pause, schedule or remove),
-- and answered "walked", or "takes none of the hostile values". The
-- class statics that end or purge a shared object are called last, each
-- once: nothing is called on what they freed.
local function walkMethods()
    local function reasonFor(key)
        local className, name = key:match("^([^.:]+)[.:](.*)$")
        if reasons[key] then return reasons[key] end
        if name and reasons[name] then return reasons[name] end
        for pattern, why in pairs(reasons) do
            if pattern:sub(1, 1) == "^" and key:match(pattern) then return why end
        end
        return nil
    end
    -- Each with its count of arguments: none first; then the setters'
    -- values, handlers and the objects the caches and managers take.
    local handler = function() end
    local more = {
        {handler}, {handler, 0, false}, {node, handler, "hostile"}, {node, "hostile"},
        {CCAnimation:create(), "hostile"}, {CCSpriteFrame:create("hostile", CCRectMake(0, 0, 1, 1)), "hostile"},
        {CCImage:new(), "hostile"}, {CCDelayTime:create(1), node, false}, {3, node},
    }
    local values = {{n = 0}}
    for _, args in ipairs(more) do candidates[#candidates + 1] = args end
    for _, args in ipairs(candidates) do
        local v = {n = math.max(table.maxn(args), 1)}
        for i = 1, v.n do v[i] = args[i] end
        values[#values + 1] = v
    end
    for _, t in ipairs(targets) do
        values[#values + 1] = {t.obj, n = 1}
        values[#values + 1] = {t.obj, 3, true, n = 3}
        values[#values + 1] = {t.obj, 0, false, n = 3}
    end
    -- A function is walked once: a static reached through an object too is
    -- the class's.
    local calls, seen = {}, {}
    local function add(key, f, self, ending)
        if seen[key] or (f and seen[f]) then return end
        seen[key] = true
        if f then seen[f] = true end
        calls[#calls + 1] = {key = key, f = f, self = self, ending = ending}
    end
    local function ends(name) return name == "end" or name:match("^purge") ~= nil end
    for _, name in ipairs(names) do
        local cls = registry[name]
        if not notState[name] then
            local own = {}
            for k, f in pairs(cls) do
                if type(k) == "string" and type(f) == "function" and k:sub(1, 2) ~= "__" and k:sub(1, 1) ~= "." then
                    own[#own + 1] = k
                end
            end
            table.sort(own)
            for _, k in ipairs(own) do
                local ok, err = pcall(cls[k], cls, probe)
                if not ok and not tostring(err):find("#1", 1, true) then add(name .. "." .. k, cls[k], cls, ends(k)) end
            end
        end
    end
    for _, t in ipairs(targets) do
        if not notState[t.class] then
            local m = members(t.class)
            for _, name in ipairs(m.names) do
                -- Fields starting with a dot are the binding's own (call, collector).
                if name:sub(1, 1) ~= "." then add(t.class .. ":" .. name, m.fns[name], t.obj, false) end
            end
        end
    end
    local globals = {}
    for k, f in pairs(_G) do
        -- A bound function is a C function (string.dump refuses it); the
        -- interpreter's own libraries are not the engine's.
        if type(k) == "string" and type(f) == "function" and not pcall(string.dump, f) and not reasons["global." .. k]
           and not notState[k] then
            globals[#globals + 1] = k
        elseif type(k) == "string" and type(f) == "function" and reasons["global." .. k] then
            add("global." .. k, nil, nil, false)
        end
    end
    table.sort(globals)
    for _, k in ipairs(globals) do add("global." .. k, _G[k], nil, false) end

    local out = {}
    local last = {}
    local function walk(c)
        local accepted = false
        for _, args in ipairs(values) do
            local n = args.n
            local ok
            if c.self ~= nil then
                ok = pcall(c.f, c.self, unpack(args, 1, n))
            else
                ok = pcall(c.f, unpack(args, 1, n))
            end
            if ok then
                accepted = true
                if c.ending then break end
            end
        end
        return accepted and "walked" or "takes none of the hostile values"
    end
    for _, c in ipairs(calls) do
        local why = reasonFor(c.key)
        if why then
            out[#out + 1] = c.key .. "\t" .. why
        elseif c.ending then
            last[#last + 1] = c
        else
            out[#out + 1] = c.key .. "\t" .. walk(c)
        end
    end
    for _, c in ipairs(last) do out[#out + 1] = c.key .. "\t" .. walk(c) end
    return table.concat(out, "\n")
end
if mode == "methods" then
    return walkMethods()
end
for _, s in ipairs(setters) do
    local outcome
    local before = s.read and s.read()
    local accepted = false
    for _, args in ipairs(candidates) do
        local results = pack(s.set(unpack(args, 1, math.max(table.maxn(args), 1))))
        -- A static that answers something is no setter (a reader, a maker).
        if results[1] and (not s.static or results.n == 1) then
            accepted = true
            if not s.read then break end
            if s.read() ~= before then
                outcome = "changed"
                break
            end
        end
    end
    if s.static and not accepted then
        outcome = nil  -- not a setter: takes none of the values, or answers one
    elseif not s.read then
        outcome = "nothing reads back what it sets"
    elseif not accepted then
        outcome = "takes none of the hostile values"
    elseif outcome == nil then
        outcome = "no hostile value changes what it reads back"
    end
    if outcome then out[#out + 1] = s.key .. "\t" .. outcome end
end
return table.concat(out, "\n")
)LUA";

// Names that are not the engine's shared state, each with its reason: a
// class, a getter whose object is not shared, or a setter.
const struct {
    const char* name;
    const char* reason;
} kNotState[] = {
    {"CCUserDefault", "the package's own store, kept in its own data folder"},
    {"getRunningScene", "the package's own scene, which leaves with it"},
    {"getNotificationNode", "the node the package hung, which leaves with it (its setter is the director's)"},
};

// State the bound getters do not show, read from the engine, by the name
// of the setter that changes it; "" when the engine has no reader for it.
std::string readUnpaired(const std::string& setter) {
    talvo2d::CCDirector* director = talvo2d::CCDirector::sharedDirector();
    talvo2d::CCEGLView* view = talvo2d::CCEGLView::sharedOpenGLView();
    char text[128];
    GLint box[4] = {0, 0, 0, 0};
    if (setter == "setTouchDelegate") {
        talvo2d::EGLTouchDelegate* to = view->getTouchDelegate();
        return !to ? "none" : to == director->getTouchDispatcher() ? "the touch dispatcher" : "another delegate";
    }
    if (setter == "setViewPortInPoints" || setter == "setScissorInPoints") {
        glGetIntegerv(setter == "setViewPortInPoints" ? GL_VIEWPORT : GL_SCISSOR_BOX, box);
        std::snprintf(text, sizeof text, "%d %d %d %d", box[0], box[1], box[2], box[3]);
        return text;
    }
    if (setter == "setDepthTest") return glIsEnabled(GL_DEPTH_TEST) ? "on" : "off";
    if (setter == "PVRImagesHavePremultipliedAlpha")
        return talvo2d::CCTexture2D::pvrImagesHavePremultipliedAlpha() ? "yes" : "no";
    if (setter == "setAnimationInterval") {
        std::snprintf(text, sizeof text, "%d", talvo2d::CCDirectorCaller::sharedDirectorCaller()->interval());
        return text;
    }
    return "";
}

int luaReadUnpaired(lua_State* L) {
    const std::string text = readUnpaired(luaL_checkstring(L, 1));
    if (text.empty())
        lua_pushnil(L);
    else
        lua_pushstring(L, text.c_str());
    return 1;
}

int luaPointerOf(lua_State* L) {
    void* box = lua_touserdata(L, 1);
    char text[32];
    std::snprintf(text, sizeof text, "%p", box ? *static_cast<void**>(box) : nullptr);
    lua_pushstring(L, text);
    return 1;
}

const char* const kInterpreterLibrary = "the interpreter's own library: what it changes goes with the interpreter";

// Functions on shared ground the method walk leaves alone, each with its
// reason: by "Class.name" or "Class:name", by name alone, as "global.name",
// or by a pattern (beginning with "^") over those keys. Any other function
// is walked, and what it changes must be given back at the stop.
const struct {
    const char* key;
    const char* reason;
} kMethodReasons[] = {
    {"retain", "a reference of the script's own, given back with its interpreter"},
    {"release", "gives back only the script's own references"},
    {"autorelease", "gives back only the script's own references"},
    {"copy", "makes an object of the package's own"},
    {"^[^.:]+[.:]get%u", "reads, and changes nothing"},
    {"^[^.:]+[.:]is%u", "reads, and changes nothing"},
    {"^[^.:]+%.create", "makes an object of the package's own"},
    {"^[^.:]+%.new", "makes an object of the package's own"},
    {"^[^.:]+%.shared", "answers the shared object the walk takes as its target"},
    {"global.assert", kInterpreterLibrary},
    {"global.collectgarbage", kInterpreterLibrary},
    {"global.dofile", kInterpreterLibrary},
    {"global.error", kInterpreterLibrary},
    {"global.gcinfo", kInterpreterLibrary},
    {"global.getfenv", kInterpreterLibrary},
    {"global.getmetatable", kInterpreterLibrary},
    {"global.ipairs", kInterpreterLibrary},
    {"global.load", kInterpreterLibrary},
    {"global.loadfile", kInterpreterLibrary},
    {"global.loadstring", kInterpreterLibrary},
    {"global.module", kInterpreterLibrary},
    {"global.newproxy", kInterpreterLibrary},
    {"global.next", kInterpreterLibrary},
    {"global.pairs", kInterpreterLibrary},
    {"global.pcall", kInterpreterLibrary},
    {"global.print", kInterpreterLibrary},
    {"global.rawequal", kInterpreterLibrary},
    {"global.rawget", kInterpreterLibrary},
    {"global.rawset", kInterpreterLibrary},
    {"global.require", kInterpreterLibrary},
    {"global.select", kInterpreterLibrary},
    {"global.setfenv", kInterpreterLibrary},
    {"global.setmetatable", kInterpreterLibrary},
    {"global.tonumber", kInterpreterLibrary},
    {"global.tostring", kInterpreterLibrary},
    {"global.type", kInterpreterLibrary},
    {"global.unpack", kInterpreterLibrary},
    {"global.xpcall", kInterpreterLibrary},
    {"^global%.ccp%u", "makes a value, and keeps nothing"},
    {"^global%.ccc%d", "makes a value, and keeps nothing"},
    {"^global%.__CC", "makes a value, and keeps nothing"},
    {"global.CCMessageBox", "shows a platform alert, which the package's stop takes down, not engine state"},
    {"CCTimer.timerWithScriptHandler", "makes an object of the package's own"},
    {"global.kmGLGetMatrix", "reads, and changes nothing"},
    {"^global%.CCAffineTransform", "makes a value, and keeps nothing"},
    {"^global%.CC%a+ApplyAffineTransform", "makes a value, and keeps nothing"},
    {"global.ccDrawPoint", "draws now, and keeps nothing"},
    {"global.ccDrawPoints", "draws now, and keeps nothing"},
    {"global.ccDrawLine", "draws now, and keeps nothing"},
    {"global.ccDrawRect", "draws now, and keeps nothing"},
    {"global.ccDrawSolidRect", "draws now, and keeps nothing"},
    {"global.ccDrawPoly", "draws now, and keeps nothing"},
    {"global.ccDrawSolidPoly", "draws now, and keeps nothing"},
    {"global.ccDrawCircle", "draws now, and keeps nothing"},
    {"global.ccDrawQuadBezier", "draws now, and keeps nothing"},
    {"global.ccDrawCubicBezier", "draws now, and keeps nothing"},
    {"global.ccDrawCatmullRom", "draws now, and keeps nothing"},
    {"global.ccDrawCardinalSpline", "draws now, and keeps nothing"},
};

// State no bound getter shows, read from the engine: the touch
// dispatcher's handlers, the scheduler's targets, the matrix stacks, the
// end-request handler and the GL context a caller had current.
std::string engineFingerprint() {
    talvo2d::CCDirector* director = talvo2d::CCDirector::sharedDirector();
    std::string text;
    char line[256];
    // The default package plays at both readings, each time with objects
    // of its own: handlers and targets are told by what they are, and the
    // director's own objects by name.
    talvo2d::CCTouchDispatcher* touches = director->getTouchDispatcher();
    for (talvo2d::CCArray* list : {touches->getTargetedHandlers(), touches->getStandardHandlers()}) {
        text += "touch handlers at priorities:";
        for (unsigned int i = 0; list && i < list->count(); ++i) {
            std::snprintf(line, sizeof line, " %d", static_cast<talvo2d::CCTouchHandler*>(list->objectAtIndex(i))->getPriority());
            text += line;
        }
        text += "\n";
    }
    std::vector<std::string> targets;
    for (const auto& t : director->getScheduler()->scheduledTargets()) {
        const char* who = t.target == director->getActionManager() ? "the action manager" : "a target";
        std::snprintf(line, sizeof line, "%s: update %d priority %d timers %u paused %d\n", who, t.hasUpdate, t.priority,
                      t.timers, t.paused);
        targets.push_back(line);
    }
    std::sort(targets.begin(), targets.end());
    for (const std::string& t : targets) text += t;
    const kmGLStacks stacks = kmGLSaveStacks();
    std::snprintf(line, sizeof line, "matrix stacks: %d mode %u depths %zu %zu %zu\n", stacks.initialized, stacks.mode,
                  stacks.modelview.size(), stacks.projection.size(), stacks.texture.size());
    text += line;
    text += director->endRequestHandler() ? "an end-request handler\n" : "no end-request handler\n";
    text += ZUZAVNode::getASCallLuaScriptHandler() ? "a movie-to-script handler\n" : "no movie-to-script handler\n";
    return text;
}

// Runs the walk in the playing package's interpreter: "key\tvalue" lines
// split into a map (in order of the walk for "set").
std::vector<std::pair<std::string, std::string>> walkSetters(const char* mode, std::string* error) {
    lua_State* L = talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    talvo2d::EAGLView* surface = talvo2d::EAGLView::sharedEGLView();
    if (surface && surface->context()) EAGLContext::setCurrentContext(surface->context());
    std::vector<std::pair<std::string, std::string>> lines;
    if (luaL_loadbuffer(L, kSetterWalk, std::strlen(kSetterWalk), "=setter walk") != 0) {
        *error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return lines;
    }
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_pushstring(L, mode);
    lua_pushcfunction(L, luaPointerOf);
    lua_pushcfunction(L, luaReadUnpaired);
    lua_newtable(L);
    for (const auto& entry : kNotState) {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, entry.name);
    }
    lua_newtable(L);
    for (const auto& entry : kMethodReasons) {
        lua_pushstring(L, entry.reason);
        lua_setfield(L, -2, entry.key);
    }
    if (lua_pcall(L, 6, 1, 0) != 0) {
        *error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "an error without a message";
        lua_pop(L, 1);
        return lines;
    }
    const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) lines.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        at = end + 1;
    }
    return lines;
}

// Every setter's state, as the walk reads it in the playing package.
std::map<std::string, std::string> readSetters(std::string* error) {
    const auto lines = walkSetters("read", error);
    return std::map<std::string, std::string>(lines.begin(), lines.end());
}

}  // namespace

// Coverage by construction: every setter a script reaches on a shared
// object or class static, as the interpreter lists them, is called with
// hostile values inside one package, which then plays a few frames; after
// the switch the default package reads every one back as the host had
// it. A setter bound without its restore fails here by its key.
TEST_F(HostileEngineStateTest, EverySetterOnSharedStateIsGivenBack) {
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7340", "")) << "the package the setters are called in";
    TalvoWallpaperView* view = makeView();
    step(5);
    std::string error;
    const std::map<std::string, std::string> host = readSetters(&error);
    ASSERT_TRUE(error.empty()) << error;

    ASSERT_EQ(show(view, "7340"), 1) << all();
    step(2);
    const auto outcomes = walkSetters("set", &error);
    ASSERT_TRUE(error.empty()) << error;
    step(5);
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(5);
    const std::map<std::string, std::string> next = readSetters(&error);
    ASSERT_TRUE(error.empty()) << error;

    for (const auto& entry : kNotState) std::printf("[figures] not state: %s: %s\n", entry.name, entry.reason);
    for (const auto& [key, outcome] : outcomes) {
        std::printf("[figures] setter %s: %s\n", key.c_str(), outcome.c_str());
        EXPECT_EQ(outcome, "changed") << key;
        const auto before = host.find(key);
        const auto after = next.find(key);
        ASSERT_TRUE(before != host.end() && after != next.end()) << key << " was not read back";
        EXPECT_EQ(after->second, before->second) << "after " << key << " the next package reads it otherwise";
    }
    std::printf("[figures] %zu setters on shared objects and class statics called and read back\n", outcomes.size());
    // As many as the bindings have today: a walk that finds fewer has lost
    // its way.
    EXPECT_GE(outcomes.size(), 21u);
    view->release();
}

// A start that spends its time inside one C call (a large image read
// back, coded or decoded, over and over) is stopped at its budget, not at
// twice it as the watchdog would: each such call looks at the deadline of
// the script call that started it, gives up with a log line once it has
// passed, and the script stops at its next instruction. The message is
// answered, over the socket, with Status 0, the unfinished file is not
// written, and the default package plays. The budget of these starts is
// 30 looks at the meter (the default package's start takes a few), so
// that a row costs less than one coding of a 4096 x 4096 picture.
TEST_F(HostileEngineStateTest, LongEngineCallsStopAtTheStartsBudget) {
    const std::string texture =
        "local rt = CCRenderTexture:create(4096, 4096)\n"
        "local folder = CCFileUtils:sharedFileUtils():getWritablePath()\n";
    const struct {
        const char* id;
        std::string body;
        const char* refusal;
        const char* unwritten;
    } rows[] = {
        {"7361", texture + "for i = 1, 3 do rt:saveToFile('shot.png', kCCImageFormatPNG) end",
         "image refused: the package ran out of its call's time while encoding PNG", "shot.png"},
        {"7363", texture + "local image = rt:newCCImage()\nfor i = 1, 3 do image:saveToFile(folder .. 'shot.jpg') end",
         "image refused: the package ran out of its call's time while encoding JPEG", "shot.jpg"},
        {"7364", "for i = 1, 3 do local image = CCImage:new()\nimage:initWithImageFile('" + talvoRoot +
                     "7364/big.png')\nimage:release() end",
         "image refused: the package ran out of its call's time while decoding PNG", ""},
    };
    // One colour: a few kilobytes of PNG for 4096 x 4096 pixels.
    {
        std::vector<uint8_t> pixels(size_t(4096) * 4096 * 4, 0x80), encoded;
        ASSERT_TRUE(sdk::encodePNG(pixels.data(), 4096, 4096, 4, false, encoded));
        ASSERT_TRUE(scriptpackage::writeFile(talvoRoot + "7364/big.png", std::string(encoded.begin(), encoded.end())));
    }
    // The decoding package names its picture, which makes it readable.
    for (const auto& row : rows) {
        const std::string image = *row.unwritten ? "4524/bg.png.png" : std::string(row.id) + "/big.png";
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, row.body, image)) << row.id;
    }
    TalvoWallpaperView* view = makeView();
    view->startService();
    step(5);
    const double before = meter->peek();
    ASSERT_EQ(show(view, "4524"), 1) << all();
    std::printf("[figures] the default package's start took %.0f looks\n", (meter->peek() - before) * 1000);
    step(5);
    useSetting("lua.setup_time_limit_ms", "30");
    // Time, not memory, is what these rows are about: a picture of 4096 x
    // 4096 read back and coded holds near the default engine memory limit
    // (past it in the sanitizer build, whose loops then give up for the
    // memory, as they do for the time).
    useSetting("lua.engine_memory_limit", std::to_string(size_t(1) << 30));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const size_t from = mark();
        const auto began = std::chrono::steady_clock::now();
        const Reply reply = sendWhileStepping(row.id);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("[figures] %s: answered in %.2f s of wall time (a budget of 30 looks)\n", row.id, seconds);
        EXPECT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.status, 0) << all();
        EXPECT_TRUE(loggedSince(from, row.refusal)) << all();
        EXPECT_TRUE(loggedSince(from, "package " + std::string(row.id) + " was stopped")) << all();
        if (*row.unwritten) {
            const std::string data = sdk::package::dataFolder(row.id) + "/" + row.unwritten;
            EXPECT_FALSE(std::filesystem::exists(data)) << data;
        }
        step(5);
        EXPECT_EQ(scenePackage(), "4524");
    }
    view->release();
}

// Coverage by construction, beyond setters: every method of every shared
// object, every class static and every bound global function is either
// called with hostile values (and with the shared objects themselves)
// inside one package, or named with the reason it is left alone. After
// the switch the default package finds every setter's state and what no
// getter shows (touch handlers, scheduled targets, matrix stacks, the
// end-request handler) as the host had them, and the caller's GL context
// current. A function bound later is walked too: without its undoing it
// fails here.
TEST_F(HostileEngineStateTest, EveryMethodOnSharedGroundIsUndone) {
    ASSERT_TRUE(scriptpackage::write(talvoRoot, "7342", "")) << "the package the methods are called in";
    TalvoWallpaperView* view = makeView();
    step(5);
    std::string error;
    const std::map<std::string, std::string> host = readSetters(&error);
    ASSERT_TRUE(error.empty()) << error;
    const std::string hostFingerprint = engineFingerprint();

    ASSERT_EQ(show(view, "7342"), 1) << all();
    step(2);
    // The walk calls from the test, outside the engine's calls into the
    // package, where an assertion a hostile value meets would not become
    // the script's error: it runs in the flavour whose checks refuse.
    talvo2d::setPluginFlavour(false);
    const auto outcomes = walkSetters("methods", &error);
    talvo2d::setPluginFlavour(true);
    ASSERT_TRUE(error.empty()) << error;
    step(5);
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(5);
    // A caller with a GL context of its own current stops the playing
    // package: its context is current after the stop, and a request to end
    // the director is the host's again (it has none).
    EAGLContext* own = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(own, nullptr);
    EAGLContext::setCurrentContext(own);
    static_cast<App2DDelegate*>(talvo2d::CCApplication::sharedApplication())->stopPackage();
    EXPECT_EQ(EAGLContext::currentContext(), own) << "the stop left another GL context current";
    EXPECT_FALSE(talvo2d::CCDirector::sharedDirector()->endRequestHandler()) << "the package's end-request handler stayed";
    EAGLContext::setCurrentContext(nullptr);
    own->release();
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(5);
    const std::map<std::string, std::string> next = readSetters(&error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(engineFingerprint(), hostFingerprint);
    for (const auto& [key, value] : host) {
        const auto after = next.find(key);
        ASSERT_TRUE(after != next.end()) << key << " was not read back";
        EXPECT_EQ(after->second, value) << "after the walk the next package reads " << key << " otherwise";
    }
    std::map<std::string, std::string> reasons;
    for (const auto& entry : kMethodReasons) reasons[entry.key] = entry.reason;
    int walkedMethods = 0, walkedGlobals = 0, withReason = 0;
    for (const auto& [key, outcome] : outcomes) {
        std::printf("[figures] %s: %s\n", key.c_str(), outcome.c_str());
        if (outcome == "walked") {
            (key.rfind("global.", 0) == 0 ? walkedGlobals : walkedMethods)++;
            continue;
        }
        bool listed = false;
        for (const auto& [name, why] : reasons) listed = listed || why == outcome;
        EXPECT_TRUE(listed) << key << ": " << outcome;
        ++withReason;
    }
    std::printf("[figures] %d methods and statics and %d global functions walked; %d left alone with a reason\n",
                walkedMethods, walkedGlobals, withReason);
    // As many as the bindings have today: a walk that finds fewer has lost
    // its way.
    EXPECT_GE(walkedMethods, 135);
    EXPECT_GE(walkedGlobals, 22);
    view->release();
}
