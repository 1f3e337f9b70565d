#ifndef SCRIPTING_LUA_LUAERRORWORDS_H
#define SCRIPTING_LUA_LUAERRORWORDS_H

// A script error's line says where the error happened and why, in words
// its author understands: "7301/star.qjm:3: ..." and a cause, also where
// Lua's or the binding library's own message has neither.
//
// Some errors carry no place in their text: a text raised at level 0
// (error("...", 0)), or at a level that names no line of a script; Lua's
// own "not enough memory". Their place is noted as they are raised (the
// budget notes where it refused memory) and put in front of their line.
// Some messages name a place but not the cause an author would look for:
// arithmetic on an engine value, a bound function's argument counted
// from the object before the ':', a call of a function the sandbox
// leaves out (os.exit, when the line calls it), a name of a later Lua
// (table.unpack), a class the engine's Lua package does not bind
// (CCLabelTTF), a method called on an object the engine freed (a node
// removed), a module whose file returned nothing (require answered
// true), the engine's refusal in its own terse words ("Invalid filename
// for sprite" for nil). Their lines say it. (The outcome a person reads,
// the host's last line, also drops the words that say an engine check
// failed: sdk::package::inAuthorWords.)
//
// Only the log's line changes: what a script's pcall answers stays the
// message as it was raised.

#include <string>

struct lua_State;

namespace talvo_lua {

class LuaErrorWords {
public:
    // The text at index was raised with no place of its own (called by
    // the error function, inside the script's call); where (a
    // luaL_where, "7301/star.qjm:3: ") is where. A text that is already
    // noted (a handler passing a caught error on with level 0) keeps its
    // first place, and a raise in the shared scripts notes none: they
    // pass on what a package's script raised.
    static void noteRaisedWithoutPlace(lua_State* L, int index, const std::string& where);
    // The line for an error of L's whose text is text. It reads L's
    // registry under a protected call of its own: the line is made
    // outside the script's call, and may be made while the package is at
    // its memory cap.
    static std::string forAuthor(lua_State* L, const std::string& text);

    // The length of the place text begins with ("7301/star.qjm:3: ", or a
    // file alone, "7301/star.qjm: "), 0 when it begins with none.
    static size_t placeLength(const std::string& text);
};

}  // namespace talvo_lua

#endif
