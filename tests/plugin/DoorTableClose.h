#ifndef TESTS_PLUGIN_DOORTABLECLOSE_H
#define TESTS_PLUGIN_DOORTABLECLOSE_H

// The door table's rows for a package's close (included by DoorTable.h,
// at its end): what a finalizer the close runs may try to make the engine
// hold after the interpreter is gone. The door is a finalizer of the
// package's that only the close reaches, beside `early`, a node of a
// script class the package bound and played with (it overrides visit,
// runs a long action, and hangs in the scene under its cell's parent);
// each row is one line of that finalizer, which binds a new object of a
// script class to the closing interpreter and hands it to the engine, or
// binds `early` again, or hands a new one to the interpreter's collector. (What the package made before is gone from the
// caches by then: the texture the prelude loaded among it.) Every row is refused at its line, and the next
// package plays. The rows cross that door alone: the other changes are
// crossed at the close by the finalizer at the stop, and no other door
// runs inside the interpreter's close.

#include <string>
#include <vector>

namespace doortable {

const char* const kCloseBatch = "close";

inline const std::vector<Mutation>& closeRows() {
    static const std::vector<Mutation> list = {
        {"binds a node at the close",
         "local w = Lua__CCNode:new() w:init() w:tolua__set_instance(w) director:getRunningScene():addChild(w)", true},
        {"binds a layer at the close",
         "local w = Lua__CCLayer:new() w:init() w:tolua__set_instance(w) director:getRunningScene():addChild(w)", true},
        {"binds a sprite at the close",
         "local w = Lua__CCSprite:new() w:init() w:tolua__set_instance(w) director:getRunningScene():addChild(w)",
         true},
        {"binds a particle system at the close",
         "local w = Lua__CCParticleSystemQuad:new() w:initWithTotalParticles(5) w:tolua__set_instance(w) "
         "director:getRunningScene():addChild(w)",
         true},
        {"sets a bound node as the notification node at the close",
         "local w = Lua__CCNode:new() w:tolua__set_instance(w) director:setNotificationNode(w)", true},
        {"hands a node to the collector at the close",
         "local w = Lua__CCNode:new_local() w:init() director:getRunningScene():addChild(w)", true},
        {"binds again the node it played with", "early:tolua__set_instance(early)", true},
        {"binds again the node it played with and runs an action on it",
         "early:tolua__set_instance(early) early:runAction(long())", true},
    };
    return list;
}

inline bool isCloseRow(const std::string& name) {
    for (const Mutation& m : closeRows())
        if (name == m.name) return true;
    return false;
}

inline std::vector<Mutation> withCloseRows(std::vector<Mutation> list) {
    list.insert(list.end(), closeRows().begin(), closeRows().end());
    return list;
}

inline void addCloseDoors(std::vector<Door>& doors) {
    Door d;
    d.name = "a finalizer the close runs, beside a node the package bound";
    d.batch = kCloseBatch;
    d.atStop = true;
    // One finalizer for each cell of a package, each kept by its own
    // proxy until the close.
    d.setup =
        "local early = Lua__CCNode:new()\n"
        "early:init()\n"
        "place(cell, early, CCNode:create(), true)\n"
        "function early:visit() self:CCNode__visit() end\n"
        "early:tolua__set_instance(early)\n"
        "doorKeeps = doorKeeps or {}\n"
        "local keep = newproxy(true)\n"
        "doorKeeps[#doorKeeps + 1] = keep\n"
        "getmetatable(keep).__gc = function()\n"
        "%MUTATION%\n"
        "end\n";
    doors.push_back(d);
}

inline std::string closeLeftOut(const Door& door, const Mutation& mutation) {
    const bool closeDoor = door.batch == kCloseBatch, closeRow = isCloseRow(mutation.name);
    if (closeDoor && !closeRow)
        return "the close's door takes the close's rows; the finalizer at the stop crosses the other changes there";
    if (!closeDoor && closeRow) return "a row of the close: only a finalizer the interpreter's close runs makes it";
    return "";
}

// The close's cells share packages, whatever their rows: each is a
// finalizer of its own. The packages of the other doors that share hold
// cells of one change each.
inline bool closeShares(const Cell& c) { return doors()[c.door].batch == kCloseBatch; }
inline size_t unitKey(const Cell& c) {
    return closeShares(c) ? size_t(mutationIndex(closeRows().front().name)) : size_t(c.mutation);
}

}  // namespace doortable

#endif
