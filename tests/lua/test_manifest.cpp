/*
 * Checks the generated Lua bindings from two sides: the generator's source is read as text, and
 * the package is opened in a live Lua state. readManifest and readGenerated fill the same Package
 * shape, one from the manifest's text files and the other from the registration calls, so the
 * first test can walk both together. The second test asks the Lua state for the value of each
 * global constant, and the third searches the source for exact binding names and error texts.
 * Absent classes, functions and global constants are only printed, while contradictions fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "LuaTalvo2d.h"
#include "lua.hpp"

// Compares the engine's Lua package, as the generator wrote its
// registration, with the package's manifest (classes, bases, collectors,
// names with their registration counts, fields, constants and globals).
// What is registered must match; what is not registered yet is listed.

namespace {

// Both readers fill this, but not equally: the generated side leaves the value of a constant
// empty, so only the names of class constants can be compared.
struct ClassEntry {
    std::string base;
    bool collected = false;
    std::vector<std::pair<std::string, int>> functions;  // in order, with counts
    // "static" (argument 1 is the class table) or "method" (an instance),
    // by Lua name; the manifest leaves it out for rows it cannot tell yet.
    std::map<std::string, std::string> kinds;
    std::vector<std::string> fields, arrays;
    std::vector<std::pair<std::string, std::string>> constants;
};

struct Package {
    // The map below sorts by name, so the order of registration has to be kept separately.
    std::vector<std::string> order;
    // Both readers hold a pointer to the current entry while they add others; that works because
    // inserting into a std::map does not move existing elements.
    std::map<std::string, ClassEntry> classes;
    std::vector<std::string> globalFunctions;
    std::vector<std::string> globalConstants;
};

// A name registered again raises the count of its first entry instead of adding a second one.
// Registering setPosition twice, for instance, gives one entry with count 2 at the place where it
// first appeared, which is the form the manifest rows have.
void addFunction(ClassEntry& c, const std::string& name)
{
    for (auto& f : c.functions)
        if (f.first == name) {
            ++f.second;
            return;
        }
    c.functions.emplace_back(name, 1);
}

// Each row starts with its kind and a name, and the remaining words depend on the kind. Member
// rows carry no class name: they belong to the last class row above them, so a class row must come
// first.
Package readManifest()
{
    Package p;
    std::ifstream in(talvotest::joined(TALVO_TEST_DIR, "/manifest/classes.txt"));
    std::string line;
    ClassEntry* cur = nullptr;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string kind, name;
        ls >> kind >> name;
        if (kind == "class") {
            std::string base, col;
            ls >> base >> col;
            p.order.push_back(name);
            cur = &p.classes[name];
            // The first five characters of this word are a fixed prefix and are cut off; a lone
            // "-" after them means no base and is stored as an empty string, the form the
            // generated registration uses. A word shorter than five characters would make substr
            // throw.
            cur->base = base.substr(5) == "-" ? "" : base.substr(5);
            cur->collected = col == "collected=yes";
        } else if (kind == "function") {
            int n = 0;
            std::string callKind;
            ls >> n >> callKind;
            cur->functions.emplace_back(name, n);
            // A row without this word leaves the name out of kinds, and the comparison then fails
            // if the function turns out to be registered.
            if (!callKind.empty()) cur->kinds[name] = callKind;
        } else if (kind == "field") {
            cur->fields.push_back(name);
        } else if (kind == "array") {
            cur->arrays.push_back(name);
        } else if (kind == "const") {
            std::string v;
            ls >> v;
            cur->constants.emplace_back(name, v);
        }
    }
    std::ifstream g(talvotest::joined(TALVO_TEST_DIR, "/manifest/globals.txt"));
    while (std::getline(g, line)) {
        std::istringstream ls(line);
        std::string kind, name;
        ls >> kind >> name;
        if (kind == "global-function") p.globalFunctions.push_back(name);
        else p.globalConstants.push_back(name);
    }
    return p;
}

std::string readGeneratedText()
{
    std::ifstream in(TALVO_LUA_GENERATED);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What a binding's test chain asks of argument 1: the class table
// ("static") or an instance ("method"); empty when it tests neither.
std::string callKind(const std::string& text, const std::string& binding)
{
    // The definition is looked for with its opening brace, so a mere mention of the binding in a
    // registration call does not match. Both spellings, with and without a space before the
    // parenthesis, are tried.
    size_t start = text.find("static int " + binding + "(lua_State* tolua_S)\n{");
    if (start == std::string::npos) start = text.find("static int " + binding + " (lua_State* tolua_S)\n{");
    if (start == std::string::npos) return "";
    // A closing brace at the start of a line ends the function; inner blocks are indented, so they
    // do not cut the body short.
    const size_t end = text.find("\n}\n", start);
    const std::string body = text.substr(start, end - start);
    const size_t table = body.find("tolua_isusertable(tolua_S,1,");
    const size_t instance = body.find("tolua_isusertype(tolua_S,1,");
    if (table == std::string::npos && instance == std::string::npos) return "";
    // npos is the largest size_t, so one comparison covers every remaining case. With only the
    // table test present, table < npos gives "static"; with only the instance test, npos <
    // instance is false and gives "method"; with both, the earlier one decides.
    return table < instance ? "static" : "method";
}

// Reads the registration calls of the generated open function.
Package readGenerated()
{
    Package p;
    const std::string text = readGeneratedText();
    std::istringstream in(text);
    std::string line;
    bool inOpen = false, skipping = false;
    ClassEntry* cur = nullptr;
    // The four groups are the Lua name, the C++ type, the base, which may be empty, and the
    // collector. The patterns rely on the generator's exact spacing, with no blanks between
    // arguments.
    const std::regex cclass(R"re(tolua_cclass\(tolua_S,"([^"]+)","([^"]+)","([^"]*)",([^)]+)\);)re");
    const std::regex begin(R"re(tolua_beginmodule\(tolua_S,"([^"]+)"\);)re");
    const std::regex fn(R"re(tolua_function\(tolua_S,"([^"]+)",(\w+)\);)re");
    const std::regex var(R"re(tolua_variable\(tolua_S,"([^"]+)",)re");
    const std::regex arr(R"re(tolua_array\(tolua_S,"([^"]+)",)re");
    const std::regex cst(R"re(tolua_constant\(tolua_S,"([^"]+)",)re");
    std::smatch m;
    while (std::getline(in, line)) {
        // Nothing before the open function counts, since the bindings' own bodies come first;
        // reading stops at the luaopen function.
        if (line.find("int tolua_Talvo2d_open (lua_State* tolua_S)") != std::string::npos) inOpen = true;
        if (!inOpen) continue;
        if (line.find("luaopen_Talvo2d") != std::string::npos) break;
        // Collected classes come in a C++ and a C form; the C form is skipped.
        if (line.find("#else") != std::string::npos) { skipping = true; continue; }
        // The flag is not limited to collectors: lines between any #else and its #endif are
        // dropped, so a class registered in both forms enters order once.
        if (line.find("#endif") != std::string::npos) { skipping = false; continue; }
        if (skipping) continue;
        if (std::regex_search(line, m, cclass)) {
            p.order.push_back(m[1]);
            ClassEntry& c = p.classes[m[1]];
            c.base = m[3];
            c.collected = m[4] != "NULL";
        } else if (std::regex_search(line, m, begin)) {
            // From here on members go to this class, until its endmodule. Indexing creates the
            // entry if no class registration came first, so presence in classes alone does not
            // prove that a class was registered; order does.
            cur = &p.classes[m[1]];
        } else if (line.find("tolua_endmodule(tolua_S);") != std::string::npos) {
            // With no current class, functions and constants that follow are taken as globals. The
            // enclosing module is not restored, so the reader expects class modules side by side,
            // not nested.
            cur = nullptr;
        } else if (std::regex_search(line, m, fn)) {
            if (cur) {
                addFunction(*cur, m[1]);
                // The name holds the binding registered last.
                cur->kinds[m[1]] = callKind(text, m[2]);
            } else {
                p.globalFunctions.push_back(m[1]);
            }
        } else if (std::regex_search(line, m, var)) {
            if (cur) cur->fields.push_back(m[1]);
        } else if (std::regex_search(line, m, arr)) {
            if (cur) cur->arrays.push_back(m[1]);
        } else if (std::regex_search(line, m, cst)) {
            if (cur) cur->constants.emplace_back(m[1], "");
            else p.globalConstants.push_back(m[1]);
        }
    }
    return p;
}

// The general template is only declared; the one specialisation below serves lists of strings, and
// a call with another element type would not link.
template <class T>
std::string join(const std::vector<T>& v);
template <>
std::string join(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
    return s;
}

}  // namespace

TEST(PackageManifest, RegisteredClassesMatchAndMissingOnesAreListed)
{
    const Package want = readManifest();
    const Package have = readGenerated();
    // A manifest that is absent or cut short stops the test here, before an incomplete list could
    // be compared.
    ASSERT_EQ(266u, want.order.size());

    std::vector<std::string> missing;
    std::vector<std::string> missingMembers;
    std::vector<std::string> positions;
    for (const std::string& name : want.order) {
        // Both the map and order are asked, because a beginmodule line alone also creates a map
        // entry.
        auto it = have.classes.find(name);
        if (it == have.classes.end() || std::find(have.order.begin(), have.order.end(), name) == have.order.end()) {
            missing.push_back(name);
            continue;
        }
        positions.push_back(name);
        const ClassEntry& w = want.classes.at(name);
        const ClassEntry& h = it->second;
        EXPECT_EQ(w.base, h.base) << name;
        EXPECT_EQ(w.collected, h.collected) << name;
        // A class whose engine family is only partly built may miss some
        // functions; those it has keep the package's order and counts.
        size_t next = 0;
        // Both lists are walked forward together, and next is the first package function not yet
        // passed. If the package has a, b, c and the engine a, c, then a matches at 0, c is found
        // at 2, b is listed as missing and next becomes 3. A function that stands too early makes
        // the ones it jumped over fail later, as the search never goes back.
        for (const auto& f : h.functions) {
            size_t at = next;
            while (at < w.functions.size() && w.functions[at].first != f.first) ++at;
            // next stays where it was, so one unknown name does not spoil the matching of the
            // functions after it.
            if (at == w.functions.size()) {
                ADD_FAILURE() << name << ": function " << f.first << " not in the package or out of order";
                continue;
            }
            EXPECT_EQ(w.functions[at].second, f.second) << name << "." << f.first << " registrations";
            // Static versus method: a class-table call of a method (or an
            // instance call of a static) must fail as the package says.
            const auto wk = w.kinds.find(f.first);
            if (wk == w.kinds.end())
                ADD_FAILURE() << name << "." << f.first << " is registered; the manifest must say static or method";
            else
                EXPECT_EQ(wk->second, h.kinds.at(f.first)) << name << "." << f.first;
            // The functions jumped over between two matches are the ones not registered yet; the
            // loop after this one adds those behind the last match.
            for (size_t k = next; k < at; ++k) missingMembers.push_back(name + "." + w.functions[k].first);
            next = at + 1;
        }
        for (size_t k = next; k < w.functions.size(); ++k) missingMembers.push_back(name + "." + w.functions[k].first);
        // Fields and arrays, unlike functions, must be complete and in the same order.
        EXPECT_EQ(w.fields, h.fields) << name;
        EXPECT_EQ(w.arrays, h.arrays) << name;
        // This is an assertion rather than an expectation because the loop below uses the
        // manifest's size to index both lists.
        ASSERT_EQ(w.constants.size(), h.constants.size()) << name;
        for (size_t i = 0; i < w.constants.size(); ++i) EXPECT_EQ(w.constants[i].first, h.constants[i].first);
    }
    for (const std::string& name : have.order)
        EXPECT_TRUE(want.classes.count(name)) << "registered but not in the package: " << name;
    // Registered classes keep the package's order.
    std::vector<std::string> registered;
    for (const std::string& name : have.order)
        if (want.classes.count(name)) registered.push_back(name);
    // positions follows the manifest and registered follows the generated code, so they are equal
    // only if the shared classes come in the same order. A class registered twice would also show
    // here, as it would stand twice in registered.
    EXPECT_EQ(positions, registered);

    std::vector<std::string> missingFunctions;
    for (const std::string& f : want.globalFunctions)
        if (std::find(have.globalFunctions.begin(), have.globalFunctions.end(), f) == have.globalFunctions.end())
            missingFunctions.push_back(f);
    // The two directions differ in weight: a package function that is absent is only listed, but
    // one the package does not know fails.
    for (const std::string& f : have.globalFunctions)
        EXPECT_NE(want.globalFunctions.end(), std::find(want.globalFunctions.begin(), want.globalFunctions.end(), f))
            << "unknown global function " << f;

    std::cout << "[manifest] classes registered: " << positions.size() << " of " << want.order.size() << "\n"
              << "[manifest] classes still missing (" << missing.size() << "): " << join(missing) << "\n"
              << "[manifest] functions of registered classes still missing (" << missingMembers.size()
              << "): " << join(missingMembers) << "\n"
              << "[manifest] global functions still missing (" << missingFunctions.size()
              << "): " << join(missingFunctions) << "\n";
}

TEST(PackageManifest, RegisteredConstantsHaveTheirValues)
{
    // The state is opened without the standard libraries, so the globals looked up below come from
    // the package's open function.
    lua_State* L = luaL_newstate();
    tolua_Talvo2d_open(L);
    std::ifstream g(talvotest::joined(TALVO_TEST_DIR, "/manifest/globals.txt"));
    std::string line;
    std::vector<std::string> missing;
    int checked = 0;
    while (std::getline(g, line)) {
        std::istringstream ls(line);
        std::string kind, name;
        double value = 0;
        // Function rows need not have a number; the failed read is harmless because they are
        // skipped before value is used.
        ls >> kind >> name >> value;
        if (kind == "global-function") continue;
        lua_getglobal(L, name.c_str());
        // A constant not registered yet reads as nil and is listed. Without this branch
        // lua_tonumber would turn nil into 0, and a constant whose expected value is 0 would pass
        // while absent.
        if (lua_isnil(L, -1)) {
            missing.push_back(name);
        } else {
            ++checked;
            EXPECT_EQ(value, lua_tonumber(L, -1)) << name;
        }
        // Each lookup pushes one value, nil included, so one pop per row keeps the stack level.
        lua_pop(L, 1);
    }
    // Lower-case forms of the two node events do not exist.
    lua_getglobal(L, "kCCNodeOnShow");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    lua_close(L);
    std::cout << "[manifest] constants checked: " << checked << "; still missing (" << missing.size()
              << "): " << join(missing) << "\n";
}

// The wrapper classes' bindings carry the package's names: binding
// operation, base calls, creators and collectors named after class and
// method, and error texts that name the Lua function. Written out, so
// that each name can be found.
TEST(PackageManifest, WrapperBindingsAreNamedAfterClassAndMethod)
{
    const std::string text = readGeneratedText();
    // A null entry skips the search for that name; the gradient wrapper has neither creator nor
    // collector, and their absence is checked after the loop.
    const struct {
        const char* setInstance;
        const char* newLocal;  // null: no creators
        const char* collector;  // null: no collector
    } wrappers[] = {
        {"tolua_Talvo2d_Lua__CCObject_tolua__set_instance00", "tolua_Talvo2d_Lua__CCObject_new00_local",
         "tolua_collect_Lua__CCObject"},
        {"tolua_Talvo2d_Lua__CCString_tolua__set_instance00", "tolua_Talvo2d_Lua__CCString_new03_local",
         "tolua_collect_Lua__CCString"},
        {"tolua_Talvo2d_Lua__CCNode_tolua__set_instance00", "tolua_Talvo2d_Lua__CCNode_new00_local",
         "tolua_collect_Lua__CCNode"},
        {"tolua_Talvo2d_Lua__CCNodeRGBA_tolua__set_instance00", "tolua_Talvo2d_Lua__CCNodeRGBA_new00_local",
         "tolua_collect_Lua__CCNodeRGBA"},
        {"tolua_Talvo2d_Lua__CCSprite_tolua__set_instance00", "tolua_Talvo2d_Lua__CCSprite_new00_local",
         "tolua_collect_Lua__CCSprite"},
        {"tolua_Talvo2d_Lua__CCSpriteBatchNode_tolua__set_instance00",
         "tolua_Talvo2d_Lua__CCSpriteBatchNode_new00_local", "tolua_collect_Lua__CCSpriteBatchNode"},
        {"tolua_Talvo2d_Lua__CCLayer_tolua__set_instance00", "tolua_Talvo2d_Lua__CCLayer_new00_local",
         "tolua_collect_Lua__CCLayer"},
        {"tolua_Talvo2d_Lua__CCLayerRGBA_tolua__set_instance00", "tolua_Talvo2d_Lua__CCLayerRGBA_new00_local",
         "tolua_collect_Lua__CCLayerRGBA"},
        {"tolua_Talvo2d_Lua__CCLayerColor_tolua__set_instance00", "tolua_Talvo2d_Lua__CCLayerColor_new00_local",
         "tolua_collect_Lua__CCLayerColor"},
        {"tolua_Talvo2d_Lua__CCLayerGradient_tolua__set_instance00", nullptr, nullptr},
    };
    for (const auto& w : wrappers) {
        // The leading "int " and the parenthesis select the function's definition: in a
        // registration call the name is followed by a closing parenthesis. They also keep a longer
        // name from matching.
        EXPECT_NE(std::string::npos, text.find(std::string("int ") + w.setInstance + "(")) << w.setInstance;
        if (w.newLocal) {
            EXPECT_NE(std::string::npos, text.find(std::string("int ") + w.newLocal + "(")) << w.newLocal;
        }
        if (w.collector) {
            // Collectors are written with a space before the parenthesis, unlike the bindings
            // above, so the pattern differs.
            EXPECT_NE(std::string::npos, text.find(std::string("int ") + w.collector + " (")) << w.collector;
        }
    }
    // Here the bare name is searched, so a registration or any other mention fails as well as a
    // definition.
    EXPECT_EQ(std::string::npos, text.find("tolua_Talvo2d_Lua__CCLayerGradient_new00"));
    EXPECT_EQ(std::string::npos, text.find("tolua_collect_Lua__CCLayerGradient"));
    // The escaped quotes are part of the searched text, so a message must be a complete string
    // literal in the source. The digits at the end of a binding name tell apart the overloads
    // registered under one Lua name.
    const char* names[] = {
        "tolua_Talvo2d_Lua__CCNode_CCNode__setPosition00",
        "tolua_Talvo2d_Lua__CCNode_CCNode__setPosition01",
        "tolua_Talvo2d_Lua__CCNode_CCNode__addChild02",
        "tolua_Talvo2d_Lua__CCSprite_CCSprite__initWithTexture02",
        "tolua_Talvo2d_Lua__CCLayer_CCLayer__init00",
        "tolua_Talvo2d_Lua__CCLayerColor_CCLayerColor__initWithColor01",
        "tolua_Talvo2d_Lua__CCLayerGradient_CCLayerGradient__initWithColor01",
        // The second engine bases of the layers the wrappers derive from.
        "tolua_get_CCLayerRGBA___CCRGBAProtocol__",
        "tolua_get_CCLayerColor___CCBlendProtocol__",
        "\"invalid 'self' in accessing variable '__CCRGBAProtocol__'\"",
        "\"invalid 'self' in accessing variable '__CCBlendProtocol__'\"",
        "\"#ferror in function 'tolua__set_instance'.\"",
        "\"invalid 'self' in function 'tolua__set_instance'\"",
        "\"#ferror in function 'CCNode__setPosition'.\"",
        "\"invalid 'self' in function 'CCNode__setPosition'\"",
        "\"#ferror in function 'CCNode__addChild'.\"",
        "\"#ferror in function 'CCSprite__addChild'.\"",
        "\"#ferror in function 'CCSprite__initWithTexture'.\"",
        "\"invalid 'self' in function 'CCSprite__initWithTexture'\"",
        "\"#ferror in function 'CCLayer__setTouchMode'.\"",
        "\"#ferror in function 'CCLayerRGBA__setColor'.\"",
        "\"#ferror in function 'CCLayerColor__initWithColor'.\"",
        "\"#ferror in function 'CCLayerGradient__initWithColor'.\"",
    };
    for (const char* n : names) EXPECT_NE(std::string::npos, text.find(n)) << n;
}
