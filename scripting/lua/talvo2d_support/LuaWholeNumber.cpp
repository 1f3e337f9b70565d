#include "LuaWholeNumber.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "lua.hpp"
#include "support/InputCheck.h"

namespace talvo_lua {

namespace {

std::string lowered(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// What the value is, as an author would name it: by its own name in the
// binding, else by what the call sets (setFontSizeObj(s) takes a size),
// else by its name.
std::string valueWords(const char* call, const char* name)
{
    const std::string n = lowered(name);
    for (const char* part : {"r", "g", "b", "a", "o", "red", "green", "blue", "deltared", "deltagreen", "deltablue"})
        if (n == part) return "a colour's part";
    if (holds(n, "opacity") || holds(n, "alpha")) return "an opacity";
    if (holds(n, "size")) return "a size";
    if (n == "times" || holds(n, "count") || holds(n, "number")) return "a count";
    const std::string c = lowered(call);
    if (holds(c, "opacity")) return "an opacity";
    if (holds(c, "size")) return "a size";
    return name ? name : "the value";
}

std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}

// The call as the script wrote it, from the values it gave.
std::string written(lua_State* L, const char* call, const char* name, CallForm form, double given)
{
    if (form == CallForm::field) return std::string(name) + " = " + number(given);
    std::string text = std::string(call) + "(";
    const int first = form == CallForm::function ? 1 : 2;
    const int last = lua_gettop(L);
    for (int i = first; i <= last; ++i) {
        if (i > first) text += ", ";
        switch (lua_type(L, i)) {
        case LUA_TNUMBER:
            text += number(lua_tonumber(L, i));
            break;
        case LUA_TSTRING:
            text += "\"" + talvo2d::textExcerpt(lua_tostring(L, i)) + "\"";
            break;
        case LUA_TBOOLEAN:
            text += lua_toboolean(L, i) ? "true" : "false";
            break;
        default:
            text += lua_typename(L, lua_type(L, i));
            break;
        }
    }
    return text + ")";
}

}  // namespace

void sayWholeNumberTaken(lua_State* L, const char* call, const char* name, CallForm form, double given,
                         double taken, double lowest, double highest)
{
    // Once at a line for each value it gives: a value a frame computes
    // differs each frame. Main thread only, as every binding.
    const std::string where = talvo2d::authorScriptPosition();
    static std::set<std::string>* said = new std::set<std::string>();
    if (said->size() >= 1024) said->clear();
    if (!said->insert(talvo2d::authorPlace() + call + '\n' + name).second) return;

    const std::string what = valueWords(call, name);
    std::string why;
    if (std::isnan(given)) {
        why = what + " is not a number (0/0 somewhere in its sum)";
    } else if (given < lowest || given > highest) {
        why = what + " runs from " + number(lowest) + " to " + number(highest);
    } else {
        // A byte's or a short's range is worth saying; an int's is not.
        why = what + " is a whole number" +
              (highest <= 65535 ? " from " + number(lowest) + " to " + number(highest) : std::string());
    }
    const std::string line = written(L, call, name, form, given) + ": " + why + "; " + number(taken) + " is taken";
    talvo2d::warnAuthorAt(where, line.c_str());
}

}  // namespace talvo_lua
