#include "LuaErrorWords.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "lua.hpp"

#include "LuaBudget.h"
#include "LuaSandbox.h"


namespace talvo_lua {

namespace {

// Registry keys (light user data, which a read makes without Lua's
// memory): the last text raised without a place, and where.
const char kRaisedText = 0;
const char kRaisedPlace = 0;

void pushNote(lua_State* L, const char& key) {
    lua_pushlightuserdata(L, const_cast<char*>(&key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void setNote(lua_State* L, const char& key, int value) {
    value = value < 0 ? lua_gettop(L) + value + 1 : value;
    lua_pushlightuserdata(L, const_cast<char*>(&key));
    lua_pushvalue(L, value);
    lua_rawset(L, LUA_REGISTRYINDEX);
}
// The chunks of the shared folder ("script/scenecontroller.qjm") set a
// package's scripts up and pass their errors on: a raise there is never
// the author's place.
const char kSharedScripts[] = "script/";

// What the sandbox leaves out of the standard libraries, and why, as a
// script names it.
struct LeftOut {
    const char* table;
    const char* name;
    const char* why;
};
const LeftOut kLeftOut[] = {
    {"os", "exit", "a wallpaper cannot end the process it plays in"},
    {"os", "execute", "a wallpaper runs no programs"},
    {"io", "popen", "a wallpaper runs no programs"},
    {"os", "remove", "a wallpaper writes only into its data folder, through io.open"},
    {"os", "rename", "a wallpaper writes only into its data folder, through io.open"},
    {"os", "tmpname", "a wallpaper writes only into its data folder, through io.open"},
    {"io", "tmpfile", "a wallpaper writes only into its data folder, through io.open"},
    {"os", "getenv", "a wallpaper does not see the host's environment"},
    {"os", "setlocale", "the engine keeps the C locale"},
    {"package", "loadlib", "a wallpaper loads no native code"},
};

// Names of later Lua versions a script written for them calls, as a
// script names them (table "" for a global), and what Lua 5.1 has.
const LeftOut kLaterLua[] = {
    {"table", "unpack", "the global unpack(t) does it"},
    {"table", "pack", "{...} does it, and select('#', ...) counts the values"},
    {"table", "move", "copy in a loop"},
    {"math", "type", "type(x) == 'number' tells a number, math.floor(x) == x a whole one"},
    {"math", "tointeger", "math.floor(x) does it"},
    {"math", "ult", "compare the numbers as they are"},
    {"string", "pack", "there is no such function"},
    {"string", "unpack", "there is no such function"},
    {"", "rawlen", "#t does it"},
    {"", "bit32", "there is no bit library: math.floor(x / 2^n) % 2 reads bit n"},
    {"", "utf8", "there is no utf8 library"},
    {"", "_ENV", "setfenv(f, t) sets a function's globals"},
};

// The engine's own words for a refusal, said again where they tell an
// author too little: the text the engine raised, and what it means.
struct EngineWords {
    const char* engine;
    const char* author;
};
const EngineWords kEngineWords[] = {
    {"Invalid filename for sprite", "CCSprite was given nil where the file name of a picture is expected"},
    {"Invalid string", "a label was given nil where a text is expected"},
    {"Value length must be greater than 0",
     "a font item's text is nil or empty: CCMenuItemFont:create needs a text to show"},
    {"value length must be greater than 0",
     "an atlas font item's text is nil or empty: CCMenuItemAtlasFont:create needs a text to show"},
    {"Argument must be non-nil", "the call was given nil where an engine object is expected"},
};

// The classes of the engine a script may look for that its Lua package
// does not bind, and what a package uses instead.
struct Unbound {
    const char* prefix;
    const char* instead;
};
const Unbound kUnbound[] = {
    {"CCLabel", "a package shows text with CCMenuItemFont (docs/making-a-wallpaper.md, Text)"},
    {"CC", "the classes it binds are those of scripting/lua/talvo2d_support/pkg"},
};

const char kAssertion[] = "ASSERT FAILED ON LUA EXECUTE: ";

// Runs read on L in a protected call. Reading the registry may need Lua's
// memory (a key's text not made yet), which a package at its cap is
// refused, and the log's line is made outside the script's protected
// call, where a refusal would end the host: a read that fails reads
// nothing.
bool readProtected(lua_State* L, const std::function<void(lua_State*)>& read) {
    const lua_CFunction run = [](lua_State* S) -> int {
        (*static_cast<const std::function<void(lua_State*)>*>(lua_touserdata(S, 1)))(S);
        return 0;
    };
    if (lua_cpcall(L, run, const_cast<std::function<void(lua_State*)>*>(&read)) == 0) return true;  // door: the registry read raw, protected, for a script error's log line (no script runs)
    lua_pop(L, 1);
    return false;
}

bool startsWith(const std::string& text, size_t at, const char* with) {
    return text.compare(at, std::strlen(with), with) == 0;
}

// Lua's and the binding library's names of a kind of value, as an author
// reads them: "a number", "nil", "a CCNode".
std::string kindInWords(const std::string& kind) {
    if (kind == "nil" || kind.rfind("no ", 0) == 0) return kind;
    if (kind == "[no object]") return "missing";
    // tolua's name for what it checks: a function is what is asked for.
    if (kind == "[not function]") return "a function";
    if (kind.rfind("class ", 0) == 0) return "the " + kind;
    if (kind == "userdata") return "an engine object";
    const char first = kind.empty() ? 'x' : char(std::tolower(static_cast<unsigned char>(kind[0])));
    return (std::strchr("aeiou", first) ? "an " : "a ") + kind;
}

// The binding library's refusal of an argument, "error in function
// 'create'.\n     argument #3 is 'nil'; 'value' expected.", counts the
// object or class before the ':' as argument 1 and calls a non-nil
// argument "value"; said again in words, or "" when text is not one.
// *given and *expected are the kinds the refusal names.
std::string argumentInWords(const std::string& text, std::string* givenKind = nullptr,
                            std::string* expectedKind = nullptr) {
    const char* const kFunction = "error in function '";
    const size_t f = text.find(kFunction);
    if (f == std::string::npos) return "";
    const size_t nameFrom = f + std::strlen(kFunction);
    const size_t nameEnd = text.find('\'', nameFrom);
    if (nameEnd == std::string::npos || !startsWith(text, nameEnd, "'.")) return "";
    size_t at = nameEnd + 2;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (!startsWith(text, at, "argument #")) return "";
    at += std::strlen("argument #");
    const size_t numberFrom = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == numberFrom || !startsWith(text, at, " is '")) return "";
    const std::string number = text.substr(numberFrom, at - numberFrom);
    at += std::strlen(" is '");
    const size_t givenEnd = text.find('\'', at);
    if (givenEnd == std::string::npos || !startsWith(text, givenEnd, "'; '")) return "";
    const std::string given = text.substr(at, givenEnd - at);
    at = givenEnd + std::strlen("'; '");
    const size_t expectedEnd = text.find('\'', at);
    if (expectedEnd == std::string::npos || !startsWith(text, expectedEnd, "' expected.")) return "";
    const std::string expected = text.substr(at, expectedEnd - at);
    const std::string rest = text.substr(expectedEnd + std::strlen("' expected."));
    if (givenKind) *givenKind = given;
    if (expectedKind) *expectedKind = expected;
    const std::string wanted =
        expected == "value" ? "where a value is needed" : "where " + kindInWords(expected) + " is expected";
    return text.substr(0, f) + "error in function '" + text.substr(nameFrom, nameEnd - nameFrom) + "': argument #" +
           number + " is " + kindInWords(given) + ", " + wanted +
           " (counting the object or class before a ':' as argument #1)" + rest;
}

// Whether code calls table.name (spaces allowed around the dot).
bool names(const std::string& code, const char* table, const char* name) {
    const size_t tableLength = std::strlen(table);
    for (size_t at = code.find(table); at != std::string::npos; at = code.find(table, at + 1)) {
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_')) continue;
        size_t i = at + tableLength;
        while (i < code.size() && code[i] == ' ') ++i;
        if (i >= code.size() || code[i] != '.') continue;
        ++i;
        while (i < code.size() && code[i] == ' ') ++i;
        if (!startsWith(code, i, name)) continue;
        const size_t after = i + std::strlen(name);
        if (after < code.size() && (std::isalnum(static_cast<unsigned char>(code[after])) || code[after] == '_'))
            continue;
        return true;
    }
    return false;
}

// The file and line of place, "FILE:LINE: ", or false.
bool placeParts(const std::string& place, std::string* file, long* line) {
    const size_t colon = place.rfind(':', place.size() >= 2 ? place.size() - 3 : 0);
    if (colon == std::string::npos || colon == 0) return false;
    *file = place.substr(0, colon);
    *line = std::strtol(place.c_str() + colon + 1, nullptr, 10);
    return *line > 0;
}

// The text of the script's line at place, "" when it is not known.
std::string codeAt(lua_State* L, const std::string& place) {
    std::string file, code;
    long line = 0;
    if (!placeParts(place, &file, &line)) return "";
    readProtected(L, [&](lua_State* S) { code = LuaSandbox::chunkLine(S, file, line); });
    return code;
}

// The name in "attempt to <verb> <kind> 'NAME' (<value> value)", or "".
std::string attemptedName(const std::string& text, const char* verb, const char* value) {
    const std::string head = std::string("attempt to ") + verb + " ";
    const size_t at = text.find(head);
    if (at == std::string::npos) return "";
    const size_t open = text.find('\'', at + head.size());
    if (open == std::string::npos) return "";
    const size_t close = text.find(std::string("' (") + value + " value)", open + 1);
    if (close == std::string::npos) return "";
    return text.substr(open + 1, close - open - 1);
}

// "error in function 'addChild'" at a line that calls layer.addChild(...):
// a dot where a colon is meant, so the call reached the object's method
// without the object; the words the line then begins with, or "".
std::string dotCallInWords(lua_State* L, const std::string& place, const std::string& text) {
    const char* const kFunction = "error in function '";
    const size_t f = text.find(kFunction);
    if (f == std::string::npos) return "";
    const size_t from = f + std::strlen(kFunction);
    const size_t end = text.find('\'', from);
    if (end == std::string::npos || end == from) return "";
    const std::string method = text.substr(from, end - from);
    const std::string code = codeAt(L, place);
    for (size_t call = code.find("." + method); call != std::string::npos; call = code.find("." + method, call + 1)) {
        size_t after = call + 1 + method.size();
        while (after < code.size() && code[after] == ' ') ++after;
        if (after >= code.size() || code[after] != '(') continue;
        size_t begin = call;
        while (begin > 0 && (std::isalnum(static_cast<unsigned char>(code[begin - 1])) || code[begin - 1] == '_'))
            --begin;
        const std::string receiver = code.substr(begin, call - begin);
        // A class's function (CCSprite.create) is called with a dot too.
        if (receiver.empty() || std::isupper(static_cast<unsigned char>(receiver[0]))) continue;
        return receiver + "." + method + "(...) calls the method without its object: a method is called with a "
               "colon, " + receiver + ":" + method + "(...): ";
    }
    return "";
}

// Whether c may be part of a name as a script writes it (a.b, a:b).
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == ':';
}

// A function asked for and nil given, at a line that calls
// Class:method(name()): the function was called, and its answer given in
// its place; the words that say so, or "".
std::string calledInsteadInWords(lua_State* L, const std::string& place, const std::string& text,
                                 const std::string& given, const std::string& expected) {
    if (expected != "[not function]" || (given != "nil" && given != "[no object]")) return "";
    const char* const kFunction = "error in function '";
    const size_t f = text.find(kFunction);
    if (f == std::string::npos) return "";
    const size_t from = f + std::strlen(kFunction);
    const size_t end = text.find('\'', from);
    if (end == std::string::npos || end == from) return "";
    const std::string method = text.substr(from, end - from);
    const std::string code = codeAt(L, place);
    for (size_t call = code.find(method + "("); call != std::string::npos; call = code.find(method + "(", call + 1)) {
        if (call > 0 && std::isalnum(static_cast<unsigned char>(code[call - 1]))) continue;
        size_t begin = call;
        while (begin > 0 && isNameChar(code[begin - 1])) --begin;
        // The arguments' text, to the bracket that closes the call.
        const size_t open = call + method.size();
        size_t close = open, depth = 0;
        for (; close < code.size(); ++close) {
            if (code[close] == '(') ++depth;
            if (code[close] == ')' && --depth == 0) break;
        }
        if (close >= code.size()) continue;
        // Each argument that is a call of a name with nothing in its
        // brackets, "done()".
        size_t at = open + 1;
        while (at < close) {
            while (at < close && (code[at] == ' ' || code[at] == ',')) ++at;
            const size_t nameFrom = at;
            while (at < close && isNameChar(code[at])) ++at;
            const std::string name = code.substr(nameFrom, at - nameFrom);
            if (!name.empty() && code.compare(at, 2, "()") == 0) {
                const std::string written = code.substr(begin, close + 1 - begin);
                std::string meant = written;
                meant.erase(at - begin, 2);
                return written + " gives " + method + " what " + name + "() answered, nil, where a function is " +
                       "expected: write " + meant + " to give it the function " + name + " itself: ";
            }
            // Past this argument, whatever it is.
            size_t inner = 0;
            while (at < close && (inner > 0 || code[at] != ',')) {
                if (code[at] == '(' || code[at] == '{') ++inner;
                if ((code[at] == ')' || code[at] == '}') && inner > 0) --inner;
                ++at;
            }
        }
    }
    return "";
}

// "attempt to get length of local 'arr' (a userdata value)": an engine
// object has no length; a CCArray counts its items with count(). The
// words, or "".
std::string lengthInWords(lua_State* L, const std::string& place, const std::string& text) {
    const std::string name = attemptedName(text, "get length of", "a userdata");
    if (name.empty()) return "";
    // The object as the line writes it after its '#' (self.items), else
    // the name Lua gives.
    std::string written = name;
    const std::string code = place.empty() ? "" : codeAt(L, place);
    for (size_t hash = code.find('#'); hash != std::string::npos; hash = code.find('#', hash + 1)) {
        size_t end = hash + 1;
        while (end < code.size() && isNameChar(code[end])) ++end;
        const std::string expression = code.substr(hash + 1, end - hash - 1);
        if (expression.size() >= name.size() &&
            expression.compare(expression.size() - name.size(), name.size(), name) == 0) {
            written = expression;
            break;
        }
    }
    return "#" + written + " asks the length of an engine object, which has none: a CCArray counts its items with " +
           written + ":count(): " + text;
}

// "attempt to call field 'exit' (a nil value)" at a line that calls
// os.exit: what the sandbox left out, and why; table.unpack, a name of a
// later Lua, likewise; or "".
std::string leftOutInWords(lua_State* L, const std::string& place, const std::string& text) {
    if (text.find("attempt to ") == std::string::npos || text.find("(a nil value)") == std::string::npos) return "";
    const std::string code = codeAt(L, place);
    const bool calls = text.find("attempt to call ") != std::string::npos;
    for (const LeftOut& left : kLeftOut) {
        if (!calls || text.find(std::string("'") + left.name + "'") == std::string::npos) continue;
        if (!names(code, left.table, left.name)) continue;
        return std::string(left.table) + "." + left.name + " is left out of a package's sandbox (" + left.why +
               "): " + text;
    }
    for (const LeftOut& later : kLaterLua) {
        if (text.find(std::string("'") + later.name + "'") == std::string::npos) continue;
        const bool global = !*later.table;
        if (global ? text.find(" global '") == std::string::npos : !names(code, later.table, later.name)) continue;
        return (global ? std::string() : std::string(later.table) + ".") + later.name +
               " is a name of Lua 5.2 and later, not of this Lua 5.1, where " + later.why + ": " + text;
    }
    return "";
}

// "attempt to index global 'CCLabelTTF' (a nil value)": a class the
// engine's Lua package does not bind; or "".
std::string unboundInWords(const std::string& text) {
    if (text.find(" global '") == std::string::npos) return "";
    std::string name = attemptedName(text, "index", "a nil");
    if (name.empty()) name = attemptedName(text, "call", "a nil");
    if (name.size() < 3 || name.compare(0, 2, "CC") != 0) return "";
    for (const Unbound& u : kUnbound)
        if (name.compare(0, std::strlen(u.prefix), u.prefix) == 0)
            return name + " is not a class of the engine's Lua package (" + u.instead + "): " + text;
    return "";
}

// "invalid 'self' in function 'setPosition'" at a line that calls
// s:setPosition: the handle s is cut loose from an object that was freed
// (a nil s never reaches the binding: indexing it fails first); or "".
std::string freedInWords(lua_State* L, const std::string& place, const std::string& text) {
    const char* const kSelf = "invalid 'self' in function '";
    const size_t at = text.find(kSelf);
    if (at == std::string::npos) return "";
    const size_t from = at + std::strlen(kSelf);
    const size_t end = text.find('\'', from);
    if (end == std::string::npos) return "";
    const std::string method = text.substr(from, end - from);
    const std::string code = codeAt(L, place);
    for (size_t call = code.find(":" + method); call != std::string::npos; call = code.find(":" + method, call + 1)) {
        size_t after = call + 1 + method.size();
        while (after < code.size() && code[after] == ' ') ++after;
        if (after >= code.size() || (code[after] != '(' && code[after] != '"' && code[after] != '\'' &&
                                     code[after] != '{'))
            continue;
        size_t begin = call;
        while (begin > 0 && (std::isalnum(static_cast<unsigned char>(code[begin - 1])) || code[begin - 1] == '_' ||
                             code[begin - 1] == '.'))
            --begin;
        const std::string receiver = code.substr(begin, call - begin);
        if (receiver.empty()) continue;
        return receiver + ":" + method + ": " + receiver +
               " names an engine object that was freed: this node was removed from its parent (or nothing held "
               "the object after the call that made it), and the engine frees what nothing holds; a script keeps "
               "what it uses later with " + receiver + ":retain(): " + text;
    }
    return "";
}

// "attempt to index local 'helper' (a boolean value)" where helper is
// what require('helper') answered: true, for a file that returns nothing;
// or "".
std::string requiredNothingInWords(lua_State* L, const std::string& text) {
    std::string name = attemptedName(text, "index", "a boolean");
    if (name.empty()) name = attemptedName(text, "call", "a boolean");
    if (name.empty()) return "";
    std::string module;
    readProtected(L, [&](lua_State* S) {
        lua_getfield(S, LUA_REGISTRYINDEX, "_LOADED");  // door: the registry, which no script reaches
        if (!lua_istable(S, -1)) return;
        lua_pushnil(S);
        while (module.empty() && lua_next(S, -2) != 0) {
            if (lua_type(S, -2) == LUA_TSTRING && lua_type(S, -1) == LUA_TBOOLEAN && lua_toboolean(S, -1)) {
                const std::string key = lua_tostring(S, -2);
                if (key == name || (key.size() > name.size() && key.compare(key.size() - name.size(), name.size(),
                                                                             name) == 0 &&
                                    key[key.size() - name.size() - 1] == '.'))
                    module = key;
            }
            lua_pop(S, 1);
        }
    });
    if (module.empty()) return "";
    // The file require ran, as the package's searcher finds it.
    std::string base = module;
    for (char& c : base)
        if (c == '.') c = '/';
    std::string file = base + ".lua";
    for (const std::string& name : {base + ".lua", base + ".qjm"}) {
        const std::string path = LuaSandbox::checkSearchedPath(name);
        if (path.empty()) continue;
        file = LuaSandbox::chunkNameOf(path);
        break;
    }
    return file + " returns nothing, so require('" + module + "') answered true: end " + file +
           " with return and what it makes (return { draw = draw }): " + text;
}

// The engine's refusal in its own terse words, said again as its author
// reads them; other refusals as they are (the outcome a person reads drops
// the words that say an engine check failed: sdk::package::inAuthorWords).
std::string refusalInWords(const std::string& text) {
    const size_t at = text.find(kAssertion);
    if (at == std::string::npos) return text;
    const size_t from = at + std::strlen(kAssertion);
    for (const EngineWords& w : kEngineWords)
        if (text.compare(from, std::string::npos, w.engine) == 0)
            return text.substr(0, at) + w.author + " (" + w.engine + ")";
    return text;
}

// Whether text is the one noted last as raised without a place.
bool isNotedText(lua_State* L, const std::string& text) {
    pushNote(L, kRaisedText);
    size_t length = 0;
    const char* noted = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
    const bool same = noted && text.size() == length && text.compare(0, length, noted, length) == 0;
    lua_pop(L, 1);
    return same;
}

// The place noted for text, or "".
std::string notedPlace(lua_State* L, const std::string& text) {
    std::string place;
    if (!isNotedText(L, text)) return place;
    pushNote(L, kRaisedPlace);
    if (lua_type(L, -1) == LUA_TSTRING) place = lua_tostring(L, -1);
    lua_pop(L, 1);
    return place;
}

void replace(std::string& text, const char* what, const std::string& with) {
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, std::strlen(what), with);
}

}  // namespace

size_t LuaErrorWords::placeLength(const std::string& text) {
    size_t i = 0;
    bool file = false;
    if (startsWith(text, 0, "[string \"")) {
        // A chunk named by its text: always with a line.
        const size_t end = text.find("\"]", 9);
        if (end == std::string::npos) return 0;
        i = end + 2;
    } else {
        while (i < text.size() && text[i] != ':' && !std::isspace(static_cast<unsigned char>(text[i]))) {
            file = file || text[i] == '/' || text[i] == '.';
            ++i;
        }
        if (i == 0) return 0;
    }
    if (i >= text.size() || text[i] != ':') return 0;
    size_t j = i + 1;
    const size_t digits = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    if (j > digits) {
        if (j >= text.size() || text[j] != ':') return 0;
        ++j;
    } else if (!file) {
        // "CCParticleSystem: ..." names a class, not a file.
        return 0;
    }
    if (j < text.size() && text[j] == ' ') return j + 1;
    return j == text.size() ? j : 0;
}

void LuaErrorWords::noteRaisedWithoutPlace(lua_State* L, int index, const std::string& where) {
    if (where.empty() || where.rfind(kSharedScripts, 0) == 0 || !lua_checkstack(L, 2)) return;
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    if (!text || isNotedText(L, std::string(text, length))) return;
    setNote(L, kRaisedText, index);
    lua_pushstring(L, where.c_str());
    setNote(L, kRaisedPlace, -1);
    lua_pop(L, 1);
}

std::string LuaErrorWords::forAuthor(lua_State* L, const std::string& text) {
    std::string place = text.substr(0, placeLength(text));
    std::string rest = text.substr(place.size());
    if (place.empty()) place = notedPlace(L, text);

    // Lua's own message for memory it was refused names no place and no
    // limit; the budget knows both when it was the one that refused.
    if (rest == "not enough memory") {
        const LuaBudget* budget = LuaBudget::of(L);
        const std::string refusedAt = budget ? budget->memoryRefusedAt() : "";
        if (!refusedAt.empty()) {
            if (place.empty()) place = refusedAt + ": ";
            rest += ": the package's Lua data reached its limit of " +
                    std::to_string(budget->limits().memoryBytes) + " bytes (lua.memory_limit)";
        }
        return place + rest;
    }
    std::string given, expected;
    const std::string argument = argumentInWords(rest, &given, &expected);
    if (!argument.empty()) {
        std::string dot = place.empty() ? "" : dotCallInWords(L, place, rest);
        if (dot.empty() && !place.empty()) dot = calledInsteadInWords(L, place, rest, given, expected);
        return place + (dot.empty() ? argument : dot + argument);
    }
    replace(rest, "Attempt to perform operation on an invalid operand",
            "arithmetic or a comparison (+ - * / < <=) on an engine value, such as the point getPosition() "
            "answers, which has none: work with its fields, as ccp(p.x + 10, p.y) does");
    replace(rest, "attempt to yield across metamethod/C-call boundary",
            "coroutine.yield from a metamethod, a for loop's iterator or a call the coroutine made through the "
            "engine or a pcall: a coroutine yields only from its own Lua functions");
    rest = refusalInWords(rest);
    for (const std::string& said : {place.empty() ? "" : leftOutInWords(L, place, rest), unboundInWords(rest),
                                    lengthInWords(L, place, rest),
                                    place.empty() ? "" : freedInWords(L, place, rest),
                                    requiredNothingInWords(L, rest)})
        if (!said.empty()) return place + said;
    return place + rest;
}

}  // namespace talvo_lua
