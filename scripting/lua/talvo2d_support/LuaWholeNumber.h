#ifndef SCRIPTING_LUA_LUAWHOLENUMBER_H
#define SCRIPTING_LUA_LUAWHOLENUMBER_H

// Where every whole number a script gives the engine for a typed value
// (a byte, a colour's part, an opacity, a size, a count, an enum) comes
// in. Within its type's range it is taken as it is. Past the range it is
// taken as the nearest value that is (300 as 255 for a byte, never
// wrapped to 44), a fraction as the whole number toward zero (what the
// device takes), a value that is not a number as 0; and what was taken is
// said once at the script's line, in the value's own words. A value in
// range pays one compare more than the plain conversion.

#include <cstdint>
#include <limits>
#include <type_traits>

#include "support/Saturate.h"

struct lua_State;

namespace talvo_lua {

// How the script wrote the call, for the line that repeats it: a
// function (ccc4(...)), a method on an object (setOpacity(...)), a
// class's function (CCFadeTo:create(...)), or a field set (r = 300).
enum class CallForm { function, method, classFunction, field };

// Says, once at the calling line for each call and value, what was taken
// for given. call is the name the script calls, name the value's name in
// the binding ("opacity", "r"), lowest and highest its type's range.
[[gnu::cold, gnu::noinline]] void sayWholeNumberTaken(lua_State* L, const char* call, const char* name,
                                                      CallForm form, double given, double taken, double lowest,
                                                      double highest);

// The conversion itself: the nearest value of T to v, toward zero for a
// fraction, 0 for NaN. changed tells whether that is not v as written.
template <class T>
inline T nearestWhole(double v, bool& changed)
{
    static_assert(std::is_integral<T>::value && !std::is_same<T, bool>::value, "whole number types only");
    const T t = talvo2d::saturateCast<T>(v);
    if (__builtin_expect(!(static_cast<double>(t) == v), 0)) changed = true;
    return t;
}

// The generated bindings' conversion of a script's number.
template <class T>
inline T takeWhole(lua_State* L, double v, const char* call, const char* name, CallForm form)
{
    if constexpr (std::is_same<T, bool>::value) {
        return v != 0;
    } else {
        bool changed = false;
        const T t = nearestWhole<T>(v, changed);
        if (__builtin_expect(changed, 0))
            sayWholeNumberTaken(L, call, name, form, v, static_cast<double>(t),
                                static_cast<double>(std::numeric_limits<T>::lowest()),
                                static_cast<double>(std::numeric_limits<T>::max()));
        return t;
    }
}

}  // namespace talvo_lua

// Used by the generated bindings in place of a plain cast, where a script
// gives the value.
#define talvo_lua_take(T, L, v, call, name, form) \
    (talvo_lua::takeWhole<T>(L, v, call, name, talvo_lua::CallForm::form))

#endif
