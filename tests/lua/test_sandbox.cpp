#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "Foundation/DataQuota.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "LuaOpenFiles.h"
#include "LuaSandbox.h"
#include "LuaTestDirs.h"
#include "LuaTestLog.h"
#include "lua.hpp"

using talvo_lua::LuaSandbox;

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = luaTestDir("sandbox-pkg");
        writable = luaTestDir("sandbox-w");
        outside = luaTestDir("sandbox-out");
        sdk::setReadRoots({root});
        sdk::setWritableRoot(writable);
        LuaSandbox::setRelativeResolver(nullptr);
        LuaSandbox::setBytecodeAllowed(false);
        L = luaL_newstate();
        LuaSandbox::openLibraries(L);
        lua_pushstring(L, root.c_str());
        lua_setglobal(L, "ROOT");
        lua_pushstring(L, writable.c_str());
        lua_setglobal(L, "WRITABLE");
        lua_pushstring(L, outside.c_str());
        lua_setglobal(L, "OUTSIDE");
    }
    void TearDown() override
    {
        lua_close(L);
        sdk::setReadRoots({});
        sdk::setWritableRoot("");
    }
    // Runs the chunk; returns its string result or "ERROR: <message>".
    std::string run(const std::string& code)
    {
        if (luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 1, 0)) {
            std::string e = std::string("ERROR: ") + lua_tostring(L, -1);
            lua_settop(L, 0);
            return e;
        }
        std::string r = lua_isstring(L, -1) ? lua_tostring(L, -1)
                                            : (lua_isnil(L, -1) ? "nil" : luaL_typename(L, -1));
        lua_settop(L, 0);
        return r;
    }
    std::string root, writable, outside;
    lua_State* L = nullptr;
};

TEST_F(SandboxTest, HostReachingFunctionsAreAbsent)
{
    struct Case { const char* expr; };
    const Case cases[] = {{"os.execute"}, {"os.exit"}, {"os.remove"}, {"os.rename"}, {"os.tmpname"},
                          {"os.getenv"}, {"io.popen"}, {"io.tmpfile"}, {"package.loadlib"},
                          {"package.loaders[3]"}, {"package.loaders[4]"}, {"debug.getregistry"},
                          {"debug.sethook"}};
    for (const Case& c : cases) EXPECT_EQ("nil", run(std::string("return ") + c.expr)) << c.expr;
    EXPECT_NE(std::string::npos, run("os.execute('true')").find("attempt to call field 'execute'"));
    EXPECT_EQ("function", run("return type(debug.traceback)"));
    EXPECT_EQ("number", run("return type(os.time())"));
}

TEST_F(SandboxTest, FilesInsideTheRootsOpen)
{
    luaTestWrite(root + "/data/a.txt", "hello");
    EXPECT_EQ("hello", run("local f = io.open(ROOT .. '/data/a.txt'); local s = f:read('*a'); f:close(); return s"));
    EXPECT_EQ("hello", run("local f = io.open('data/a.txt'); local s = f:read('*a'); f:close(); return s"));
    EXPECT_EQ("ok", run("local f = assert(io.open(WRITABLE .. '/out.txt', 'w')); f:write('x'); f:close(); return 'ok'"));
}

TEST_F(SandboxTest, PathsOutsideTheRootsAreRefused)
{
    LuaTestLog log;
    luaTestWrite(outside + "/secret.txt", "secret");
    const std::string cases[] = {
        "return select(2, io.open(OUTSIDE .. '/secret.txt'))",
        "return select(2, io.open(ROOT .. '/../sandbox-out/secret.txt'))",
        "return select(2, io.open('/etc/passwd'))",
        // Writing into the package is refused: writes go to the writable root only.
        "return select(2, io.open(ROOT .. '/new.txt', 'w'))",
        "return select(2, loadfile(OUTSIDE .. '/secret.txt'))",
    };
    for (const std::string& c : cases)
        EXPECT_NE(std::string::npos, run(c).find("access outside the package refused")) << c;
    EXPECT_NE(std::string::npos, run("dofile('/etc/passwd')").find("access outside the package refused"));
    EXPECT_NE(std::string::npos, run("for l in io.lines('/etc/passwd') do end").find("refused"));
    EXPECT_TRUE(log.contains("[LUA SANDBOX] refused open of \"/etc/passwd\""));
    // A number is a file name to Lua: it lands in the writable root, as
    // any relative name does, never in the process's working folder.
    EXPECT_EQ("ok", run("io.output(5) io.write('x') io.output():close() io.output(io.stdout) return 'ok'"));
    EXPECT_TRUE(std::ifstream(writable + "/5").good());
    EXPECT_FALSE(std::ifstream("5").good());
    EXPECT_NE(std::string::npos, run("return select(2, pcall(io.lines, 6))").find(root + "/6")) << "read in the package";
}

TEST_F(SandboxTest, SettingsFilesAndProcessFilesAreNeverRead)
{
    // The bundle is a read root, but not its settings file, under any name.
    luaTestWrite(root + "/TalvoSettings.conf", "AESDecryptKey = not-for-scripts\n");
    ASSERT_EQ(0, symlink((root + "/TalvoSettings.conf").c_str(), (writable + "/s.conf").c_str()));
    sdk::setBundleRoot(root);
    const std::string cases[] = {
        "return select(2, io.open(ROOT .. '/TalvoSettings.conf'))",
        "return select(2, io.open(ROOT .. '/./TalvoSettings.conf'))",
        "return select(2, io.open('TalvoSettings.conf'))",
        "return select(2, io.open(WRITABLE .. '/s.conf'))",
        "return select(2, io.open(WRITABLE .. '/s.conf', 'a'))",
        "return select(2, loadfile(ROOT .. '/TalvoSettings.conf'))",
        "return select(2, io.open('/proc/self/environ'))",
        "return select(2, io.open('/proc/self/root/etc/passwd'))",
    };
    for (const std::string& c : cases)
        EXPECT_NE(std::string::npos, run(c).find("access outside the package refused")) << c;
    sdk::setBundleRoot("");
}

TEST_F(SandboxTest, SymbolicLinkOutOfARootIsRefused)
{
    luaTestWrite(outside + "/secret.txt", "secret");
    ASSERT_EQ(0, symlink(outside.c_str(), (root + "/link").c_str()));
    EXPECT_NE(std::string::npos, run("return select(2, io.open(ROOT .. '/link/secret.txt'))").find("refused"));
}

TEST_F(SandboxTest, PrecompiledChunksNeedTheSetting)
{
    const std::string code = "local b = string.dump(function() return 'ran' end) "
                             "local f, e = loadstring(b) if not f then return e end return f()";
    EXPECT_NE(std::string::npos, run(code).find("precompiled chunks are not allowed"));
    LuaSandbox::setBytecodeAllowed(true);
    EXPECT_EQ("ran", run(code));
}

TEST_F(SandboxTest, RequireSearchesOnlyInsideTheRoots)
{
    luaTestWrite(root + "/mods/m.lua", "return 'module m'");
    luaTestWrite(outside + "/evil.lua", "return 'evil'");
    EXPECT_EQ("module m", run("package.path = ROOT .. '/mods/?.lua' return require('m')"));
    std::string r = run("package.path = OUTSIDE .. '/?.lua' return require('evil')");
    EXPECT_NE(std::string::npos, r.find("module 'evil' not found")) << r;
}

// A package holds at most lua.open_file_limit files open (64 by default):
// a file counts from its open until the io library really closes it,
// whatever the script did to the files' metatable; the open past the
// limit is refused with nil and a message (a Lua error for io.lines) and
// a log line. Each row runs in a fresh interpreter and leaves its files
// open; the row gives the files then open.
TEST_F(SandboxTest, OpenFilesAreBoundedAndCountedUntilClosed)
{
    luaTestWrite(root + "/a.txt", "one\ntwo\n");
    const std::string hoard = "hoard = {} for i = 1, 1000 do local f, e = io.open(ROOT .. '/a.txt') "
                              "if not f then refusal = e break end hoard[#hoard + 1] = f end ";
    const struct {
        const char* code;
        const char* result;
        size_t open;
    } cases[] = {
        {"keep = {io.open(ROOT .. '/a.txt'), io.open(ROOT .. '/a.txt'), io.open(ROOT .. '/a.txt')} "
         "keep[2]:close() io.close(keep[3]) return 'ok'", "ok", 1},
        {"for i = 1, 500 do io.open(ROOT .. '/a.txt') if i % 50 == 0 then collectgarbage() end end "
         "collectgarbage() return 'ok'", "ok", 0},
        {"for i = 1, 500 do for l in io.lines(ROOT .. '/a.txt') do end end return 'ok'", "ok", 0},
        {"for i = 1, 500 do io.input(ROOT .. '/a.txt') if i % 50 == 0 then collectgarbage() end end "
         "collectgarbage() return 'ok'", "ok", 1},
        {"return #hoard .. ' ' .. refusal", "64 ", 64},
        {"keep = {} for i = 1, 64 do keep[i] = io.lines(ROOT .. '/a.txt') end "
         "return select(2, pcall(io.lines, ROOT .. '/a.txt'))",
         "the package holds as many open files as it may", 64},
        {"local mt = getmetatable(io.stdout) mt.__gc = nil mt.close = function() end "
         "for i = 1, 1000 do local f = io.open(ROOT .. '/a.txt') if not f then return 'refused at ' .. i end "
         "f:close() end", "refused at 65", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        lua_close(L);
        L = luaL_newstate();
        LuaSandbox::openLibraries(L);
        lua_pushstring(L, root.c_str());
        lua_setglobal(L, "ROOT");
        LuaTestLog log;
        const std::string code = std::string(c.code).find("hoard") != std::string::npos ? hoard + c.code : c.code;
        EXPECT_NE(std::string::npos, run(code).find(c.result));
        EXPECT_EQ(c.open, talvo_lua::LuaOpenFiles::count(L));
        EXPECT_EQ(c.open == 64, log.contains("refused: the package holds 64 open files")) << log.all();
    }
}

// A script that takes the finalizer off the files' metatable reaches
// only the methods' table: the files it left open still close with the
// interpreter, and nothing is left for the record to close after it.
TEST_F(SandboxTest, FilesLeftWithoutAFinalizerAreClosedAfterTheInterpreter)
{
    auto descriptors = [] {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) n += bool(entry.path().c_str());
        return n;
    };
    luaTestWrite(root + "/a.txt", "x");
    const size_t before = descriptors();
    EXPECT_EQ("ok", run("getmetatable(io.stdout).__gc = nil "
                        "for i = 1, 10 do io.open(ROOT .. '/a.txt') end return 'ok'"));
    EXPECT_EQ(10u, talvo_lua::LuaOpenFiles::count(L));
    EXPECT_EQ(before + 10, descriptors());
    lua_State* closed = L;
    lua_close(L);
    EXPECT_EQ(before, descriptors());
    EXPECT_EQ(0u, talvo_lua::LuaOpenFiles::closeRemaining(closed));
    L = luaL_newstate();
    LuaSandbox::openLibraries(L);
}

// A script's streams ask the data folder's one count: a new file costs
// its entry, a write counts what it adds past the file's end (a gap a seek
// leaves included), and what another stream still buffers is on disk
// before a file is emptied. After each row, all files closed, the folder
// holds no more than its quota. Each row gives what its script returns:
// whether its last write was taken. Each row starts from an empty folder,
// as a package's start does: the folder is measured once then.
TEST_F(SandboxTest, StreamWritesKeepTheDataFolderWithinTheQuota)
{
    const uint64_t quota = 64 << 10;
    sdk::writableQuotaLimit().set(quota);
    const std::string q = std::to_string(quota);
    const struct {
        const char* what;
        std::string code;
        const char* result;
    } cases[] = {
        {"a new file of the quota less its own entry", "local f = io.open('a', 'w') "
         "local ok = f:write(string.rep('x', Q - 4096)) f:close() return tostring(ok)", "true"},
        {"a new file of the whole quota", "local f = io.open('a', 'w') "
         "local ok = f:write(string.rep('x', Q)) f:close() return tostring(ok)", "nil"},
        {"io.output and io.write of the whole quota", "io.output('a') "
         "local ok = io.write(string.rep('x', Q)) io.output():close() return tostring(ok)", "nil"},
        {"one byte far past the end", "local f = io.open('a', 'w') f:seek('set', 10 * Q) "
         "local ok = f:write('x') f:close() return tostring(ok)", "nil"},
        {"a second file while the first still buffers", "local a = io.open('a', 'w') "
         "a:write(string.rep('x', Q - 3 * 4096 - 100)) local b = io.open('b', 'w') "
         "local ok = b:write(string.rep('y', 3 * 4096)) a:close() b:close() return tostring(ok)", "nil"},
        {"a file emptied under a stream that goes on past its old end", "local a = io.open('a', 'w') "
         "a:write(string.rep('x', 20000)) a:flush() io.open('a', 'w'):close() "
         "local ok = a:write(string.rep('x', Q - 20000)) a:close() return tostring(ok)", "nil"},
        {"appending to a file past the quota", "local f = io.open('a', 'w') f:write(string.rep('x', Q / 2)) "
         "f:close() f = io.open('a', 'a') local ok = f:write(string.rep('x', Q / 2)) f:close() return tostring(ok)",
         "nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(writable)) std::filesystem::remove_all(entry);
        sdk::setWritableRoot(writable);
        lua_pushnumber(L, double(quota));
        lua_setglobal(L, "Q");
        LuaTestLog log;
        EXPECT_EQ(c.result, run(c.code));
        lua_gc(L, LUA_GCCOLLECT, 0);
        EXPECT_LE(sdk::writableFolderBytes(), quota);
        if (std::string(c.result) == "nil") {
            EXPECT_TRUE(log.contains("quota of " + q + " bytes is reached")) << log.all();
        }
    }
    sdk::writableQuotaLimit().reset();
}

// The count a package's streams keep is what the folder holds, whatever
// they did to it, and no open walks the folder after the first: files
// made, emptied, appended to, written inside and past their end, made by
// io.output, read; opens that failed (in a folder that is not there, past
// the quota) change nothing. After each row, its files closed, the count
// and the folder agree.
TEST_F(SandboxTest, StreamsKeepTheCountOfTheDataFolderWithoutWalkingIt)
{
    sdk::writableQuotaLimit().set(64 << 10);
    const struct {
        const char* what;
        const char* code;
    } rows[] = {
        {"a new file", "local f = io.open('a', 'w') f:write(string.rep('x', 5000)) f:close()"},
        {"the file emptied and written shorter", "local f = io.open('a', 'w') f:write('short') f:close()"},
        {"appended to", "local f = io.open('a', 'a') f:write(string.rep('y', 3000)) f:close()"},
        {"written inside", "local f = io.open('a', 'r+') f:write('zz') f:close()"},
        {"written past its end", "local f = io.open('a', 'r+') f:seek('set', 20000) f:write('e') f:close()"},
        {"made by io.output", "io.output('b') io.write(string.rep('o', 100)) io.output():close()"},
        {"read", "local f = io.open(WRITABLE .. '/b') f:read('*a') f:close()"},
        {"an open in a folder that is not there", "assert(not io.open('none/c', 'w'))"},
        {"io.output in a folder that is not there", "assert(not pcall(io.output, 'none/c'))"},
        {"filled to the quota, then an open past it",
         "local f = io.open('fill', 'w') while f:write(string.rep('f', 1000)) do end f:close()\n"
         "assert(not io.open('d', 'w'))"},
    };
    const uint64_t walks = sdk::writableFolderWalks();
    uint64_t measured = 0;  // the test's own walks
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LuaTestLog log;
        EXPECT_EQ("nil", run(row.code));
        lua_gc(L, LUA_GCCOLLECT, 0);
        EXPECT_EQ(sdk::writableFolderCount(), sdk::writableFolderBytes());
        ++measured;
    }
    EXPECT_EQ(sdk::writableFolderWalks() - walks - measured, 1u) << "the folder is measured at the first open only";
    sdk::writableQuotaLimit().reset();
}

// A text read from a file and handed to a script loads, with no chunk name
// of its own, under the file's name; a name the script gives is kept, and
// any other text is named as before.
TEST_F(SandboxTest, TextsReadFromFilesLoadUnderTheirFilesNames)
{
    const std::string text = "local x = nil\nreturn x.y";
    lua_pushstring(L, text.c_str());
    LuaSandbox::nameChunk(L, -1, "7301/star.qjm");
    lua_setglobal(L, "TEXT");
    const struct {
        const char* code;
        const char* holds;
    } cases[] = {
        {"return select(2, pcall(loadstring(TEXT)))", "7301/star.qjm:2: attempt to index local 'x'"},
        {"return select(2, pcall(loadstring(TEXT, '=own')))", "own:2: attempt to index local 'x'"},
        {"return select(2, pcall(loadstring(TEXT .. ' ')))", "[string \"local x = nil...\"]:2:"},
    };
    for (const auto& c : cases) EXPECT_NE(run(c.code).find(c.holds), std::string::npos) << c.code << ": " << run(c.code);
}

// A script has no standard input, and opens no pipe: every read gives
// nothing at once, whatever the process's own standard input is.
TEST_F(SandboxTest, NothingWaitsForInput)
{
    ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((writable + "/out").c_str(), 0600), 0);
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"return tostring(io.read('*l'))", "nil"},
        {"return tostring(io.read('*a'))", ""},
        {"local n = 0 for l in io.lines() do n = n + 1 end return tostring(n)", "0"},
        {"return tostring(io.stdin:read(1)) .. tostring(io.input():read('*n'))", "nilnil"},
        {"return tostring(io.open(ROOT .. '/pipe'))", "nil"},
        {"return tostring(io.open(WRITABLE .. '/out', 'w'))", "nil"},
        {"return tostring(pcall(io.lines, ROOT .. '/pipe'))", "false"},
        {"return tostring(pcall(dofile, ROOT .. '/pipe'))", "false"},
        {"return tostring(loadfile(ROOT .. '/pipe'))", "nil"},
        {"return tostring(io.open(ROOT))", "nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.code), c.result) << c.code;
}
