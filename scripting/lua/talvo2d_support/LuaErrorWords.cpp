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
    if (lua_cpcall(L, run, const_cast<std::function<void(lua_State*)>*>(&read)) == 0) return true;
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
    if (kind == "[not function]") return "a value that is not a function";
    if (kind.rfind("class ", 0) == 0) return "the " + kind;
    if (kind == "userdata") return "an engine object";
    const char first = kind.empty() ? 'x' : char(std::tolower(static_cast<unsigned char>(kind[0])));
    return (std::strchr("aeiou", first) ? "an " : "a ") + kind;
}

// The binding library's refusal of an argument, "error in function
// 'create'.\n     argument #3 is 'nil'; 'value' expected.", counts the
// object or class before the ':' as argument 1 and calls a non-nil
// argument "value"; said again in words, or "" when text is not one.
std::string argumentInWords(const std::string& text) {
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

// "attempt to call field 'exit' (a nil value)" at a line that calls
// os.exit: what the sandbox left out, and why, or "".
std::string leftOutInWords(lua_State* L, const std::string& place, const std::string& text) {
    if (text.find("attempt to call ") == std::string::npos || text.find("(a nil value)") == std::string::npos)
        return "";
    // The place is "FILE:LINE: ".
    const size_t colon = place.rfind(':', place.size() >= 2 ? place.size() - 3 : 0);
    if (colon == std::string::npos || colon == 0) return "";
    const std::string file = place.substr(0, colon);
    const long line = std::strtol(place.c_str() + colon + 1, nullptr, 10);
    std::string code;
    readProtected(L, [&](lua_State* S) { code = LuaSandbox::chunkLine(S, file, line); });
    for (const LeftOut& left : kLeftOut) {
        if (text.find(std::string("'") + left.name + "'") == std::string::npos) continue;
        if (!names(code, left.table, left.name)) continue;
        return std::string(left.table) + "." + left.name + " is left out of a package's sandbox (" + left.why +
               "): " + text;
    }
    return "";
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
    const std::string argument = argumentInWords(rest);
    if (!argument.empty()) return place + argument;
    replace(rest, "Attempt to perform operation on an invalid operand",
            "arithmetic or a comparison (+ - * / < <=) on an engine value, such as the point getPosition() "
            "answers, which has none: work with its fields, as ccp(p.x + 10, p.y) does");
    replace(rest, "attempt to yield across metamethod/C-call boundary",
            "coroutine.yield from a metamethod, a for loop's iterator or a call the coroutine made through the "
            "engine or a pcall: a coroutine yields only from its own Lua functions");
    const std::string leftOut = place.empty() ? "" : leftOutInWords(L, place, rest);
    if (!leftOut.empty()) return place + leftOut;
    return place + rest;
}

}  // namespace talvo_lua
