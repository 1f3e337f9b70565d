#include <gtest/gtest.h>

#include <string>

#include "Foundation/PathPolicy.h"
#include "Foundation/SDKPaths.h"
#include "CCLuaEngine.h"
#include "Cases.h"
#include "LuaSandbox.h"
#include "LuaTestDirs.h"
#include "LuaTestLog.h"
#include "lua.hpp"
#include "cocoa/CCPoolManager.h"
#include "platform/CCFileUtils.h"
#include "platform/ios/CCFileUtilsIOS.h"
#include "script_support/CCScriptSupport.h"
#include "talvo/Lua_talvo.h"

// Each transcripts/<name>.lua runs in a fresh engine; what it prints and
// the engine's script error lines must equal transcripts/<name>.expected.
// A difference writes transcript-<name>.actual into the test scratch
// folder; TALVO_UPDATE_GOLDEN=1 rewrites the expected transcripts.

using namespace talvo2d;

namespace {

// Chunk names carry the full path of the checkout; transcripts keep only
// the file name. Lua shortens a long chunk name to "..." and its tail, so
// on a deep checkout the folder appears only partly.
void stripFolder(std::string& text, const std::string& folder)
{
    for (size_t pos; (pos = text.find(folder)) != std::string::npos;) text.erase(pos, folder.size());
    for (size_t pos = 0; (pos = text.find("...", pos)) != std::string::npos; ++pos) {
        for (size_t tail = folder.size() - 1; tail > 0; --tail) {
            if (text.compare(pos + 3, tail, folder, folder.size() - tail, tail) == 0) {
                text.erase(pos, 3 + tail);
                break;
            }
        }
    }
}

}  // namespace

class Transcript : public ::testing::TestWithParam<talvotest::Case> {};

TEST_P(Transcript, MatchesExpected)
{
    const std::string name = GetParam().name;
    const std::string dir = GetParam().folder;
    const std::string scratch = luaTestDir("transcript-" + name);
    sdk::setReadRoots({dir});
    // Stores the scripts write (user defaults) go to the scratch folder.
    sdk::setWritableRoot(scratch);
    // The host adds a package's script folders as search paths.
    CCFileUtils::sharedFileUtils()->addSearchPath(dir.c_str());

    std::string transcript;
    {
        LuaTestLog log;
        testing::internal::CaptureStdout();
        CCLuaEngine* engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        tolua_talvo_open(engine->getLuaStack()->getLuaState());
        engine->executeScriptFile(GetParam().input.c_str());
        CCPoolManager::sharedPoolManager()->pop();
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        transcript = testing::internal::GetCapturedStdout();
        for (const std::string& line : log.lines) {
            const std::string prefix = "Talvo2d: ";
            std::string text = line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line;
            if (text.compare(0, 11, "[LUA ERROR]") == 0 || text.compare(0, 13, "[LUA SANDBOX]") == 0)
                transcript += "log: " + text + "\n";
        }
    }
    sdk::setReadRoots({});
    sdk::setWritableRoot("");

    stripFolder(transcript, dir + "/");

    EXPECT_TRUE(talvotest::matchesExpectedText(transcript, GetParam().expected, "transcript-" + name));
}

INSTANTIATE_TEST_SUITE_P(Lua, Transcript, ::testing::ValuesIn(talvotest::caseFiles(talvotest::joined(TALVO_TEST_DIR, "/transcripts"), ".lua")),
                         talvotest::caseName);

// A checkout deep enough for Lua to shorten the chunk names ("..." and the
// tail) still gives the transcripts' plain file names.
TEST(TranscriptText, ChunkNamesOfADeepCheckoutLoseTheirFolder)
{
    const std::string folders[] = {
        "/short",
        "/a/checkout/at/a/path/longer/than/eighty/characters/to/exercise/chunk/names/tests/lua/transcripts",
        "/x" + std::string(200, 'y') + "/transcripts",
    };
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        const std::string chunk = "@" + folder + "/errors.lua";
        const std::string code = "\nerror('observer failed')";
        ASSERT_EQ(0, luaL_loadbuffer(L, code.data(), code.size(), chunk.c_str()));
        ASSERT_NE(0, lua_pcall(L, 0, 0, 0));
        std::string text = lua_tostring(L, -1);
        lua_close(L);
        stripFolder(text, folder + "/");
        EXPECT_EQ("errors.lua:2: observer failed", text);
    }
}
