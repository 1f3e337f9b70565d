#include "AppSupport/CPDistributedMessagingCenter.h"
#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "CCScheduler.h"
#include "EAGL/EAGLContext.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SDKClock.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "LuaBudget.h"
#include "OpenAL/AudioOutput.h"
#include "HostilePackageFixture.h"
#include "PluginTestBase.h"
#include "SimpleAudioEngine.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "UIKit/UIScreen.h"
#include "actions/CCActionManager.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "lua.hpp"
#include "platform/CCPlatformMacros.h"
#include "platform/ios/CCDirectorCaller.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "platform/ios/CCFileUtilsIOS.h"
#include "support/PackageMemory.h"
#include "textures/CCTexture2D.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

#include <GLES2/gl2.h>
#include <cstdlib>
#include <cstdio>
#include <cstring>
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
                           filesState()};
    }
    // The file utilities' lookups: search paths, resolution order, lookup
    // dictionary and popup switch.
    static std::string filesState() {
        talvo2d::CCFileUtils* files = talvo2d::CCFileUtils::sharedFileUtils();
        std::string text = "search paths";
        for (const std::string& path : files->getSearchPaths()) text += " " + path;
        text += "; resolution order";
        for (const std::string& order : files->getSearchResolutionsOrder()) text += " " + order;
        text += files->getFilenameLookupDictionary() ? "; a lookup dictionary" : "; no lookup dictionary";
        text += files->isPopupNotify() ? "; popup notify" : "; no popup notify";
        return text;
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
local registry, mode, pointerOf, readUnpaired, notState = ...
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
    if (lua_pcall(L, 5, 1, 0) != 0) {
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
    const auto hostLines = walkSetters("read", &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::map<std::string, std::string> host(hostLines.begin(), hostLines.end());

    ASSERT_EQ(show(view, "7340"), 1) << all();
    step(2);
    const auto outcomes = walkSetters("set", &error);
    ASSERT_TRUE(error.empty()) << error;
    step(5);
    ASSERT_EQ(show(view, "4524"), 1) << all();
    step(5);
    const auto nextLines = walkSetters("read", &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::map<std::string, std::string> next(nextLines.begin(), nextLines.end());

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
