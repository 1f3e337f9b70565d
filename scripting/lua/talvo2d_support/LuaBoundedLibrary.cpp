#include "LuaBoundedLibrary.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <algorithm>

#include "lua.hpp"

#include "LuaBudget.h"

namespace talvo_lua {

namespace {

// Steps of work between two looks at the deadline.
const unsigned kStepsPerCheck = 4096;

// ------------------------------------------------------------ patterns
//
// Lua 5.1's pattern language, matched by backtracking as the standard
// library does, with a step count that lets the deadline stop a pattern
// that would backtrack for ever, and a recursion limit (each pattern item
// may recurse once, so a very long pattern would otherwise exhaust the C
// stack).

const char kEscape = '%';
const char* const kSpecials = "^$*+?.([%-";
const int kCapUnfinished = -1;
const int kCapPosition = -2;
const int kMaxMatchDepth = 200;

struct MatchState {
    const char* srcInit;
    const char* srcEnd;
    lua_State* L;
    int level;
    int depth;
    unsigned steps;
    struct {
        const char* init;
        ptrdiff_t len;
    } capture[LUA_MAXCAPTURES];
};

void countStep(MatchState* ms)
{
    if (++ms->steps % kStepsPerCheck == 0) LuaBudget::checkDeadline(ms->L);
}

int checkCapture(MatchState* ms, int l)
{
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
        return luaL_error(ms->L, "invalid capture index");  // door: the bounded pattern matcher's errors, as Lua's own say, raised on the script's call
    return l;
}

int captureToClose(MatchState* ms)
{
    for (int level = ms->level - 1; level >= 0; level--)
        if (ms->capture[level].len == kCapUnfinished) return level;
    return luaL_error(ms->L, "invalid pattern capture");  // door: the bounded pattern matcher's errors, as Lua's own say, raised on the script's call
}

const char* classEnd(MatchState* ms, const char* p)
{
    switch (*p++) {
    case kEscape:
        if (*p == '\0') luaL_error(ms->L, "malformed pattern (ends with '%%')");  // door: the bounded pattern matcher's errors, as Lua's own say, raised on the script's call
        return p + 1;
    case '[':
        if (*p == '^') p++;
        do {  // the first character after '[' belongs to the set, even ']'
            if (*p == '\0') luaL_error(ms->L, "malformed pattern (missing ']')");  // door: the bounded pattern matcher's errors, as Lua's own say, raised on the script's call
            if (*(p++) == kEscape && *p != '\0') p++;
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

bool matchClass(int c, int cl)
{
    bool res;
    switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = (c == 0); break;
    default: return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// p points at '[', ec at the closing ']'.
bool matchBracketClass(int c, const char* p, const char* ec)
{
    bool found = true;
    if (*(p + 1) == '^') {
        found = false;
        p++;
    }
    while (++p < ec) {
        if (*p == kEscape) {
            p++;
            if (matchClass(c, static_cast<unsigned char>(*p))) return found;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            p += 2;
            if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p)) return found;
        } else if (static_cast<unsigned char>(*p) == c) {
            return found;
        }
    }
    return !found;
}

bool singleMatch(int c, const char* p, const char* ep)
{
    switch (*p) {
    case '.': return true;
    case kEscape: return matchClass(c, static_cast<unsigned char>(*(p + 1)));
    case '[': return matchBracketClass(c, p, ep - 1);
    default: return static_cast<unsigned char>(*p) == c;
    }
}

const char* match(MatchState* ms, const char* s, const char* p);

const char* matchBalance(MatchState* ms, const char* s, const char* p)
{
    if (*p == '\0' || *(p + 1) == '\0') luaL_error(ms->L, "unbalanced pattern");  // door: the bounded pattern matcher's errors, as Lua's own say, raised on the script's call
    if (s >= ms->srcEnd || *s != *p) return nullptr;
    const int open = *p;
    const int close = *(p + 1);
    int depth = 1;
    while (++s < ms->srcEnd) {
        countStep(ms);
        if (*s == close) {
            if (--depth == 0) return s + 1;
        } else if (*s == open) {
            depth++;
        }
    }
    return nullptr;
}

const char* maxExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    ptrdiff_t i = 0;
    while (s + i < ms->srcEnd && singleMatch(static_cast<unsigned char>(*(s + i)), p, ep)) {
        countStep(ms);
        i++;
    }
    // Longest first, then give back one character at a time.
    while (i >= 0) {
        const char* res = match(ms, s + i, ep + 1);
        if (res) return res;
        i--;
    }
    return nullptr;
}

const char* minExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    for (;;) {
        const char* res = match(ms, s, ep + 1);
        if (res) return res;
        if (s < ms->srcEnd && singleMatch(static_cast<unsigned char>(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

const char* startCapture(MatchState* ms, const char* s, const char* p, int what)
{
    const int level = ms->level;
    if (level >= LUA_MAXCAPTURES) luaL_error(ms->L, "too many captures");  // door: the bounded pattern matcher's errors, as Lua's own say, raised on the script's call
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char* res = match(ms, s, p);
    if (!res) ms->level--;
    return res;
}

const char* endCapture(MatchState* ms, const char* s, const char* p)
{
    const int l = captureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;
    const char* res = match(ms, s, p);
    if (!res) ms->capture[l].len = kCapUnfinished;
    return res;
}

const char* matchCapture(MatchState* ms, const char* s, int l)
{
    l = checkCapture(ms, l);
    const size_t len = static_cast<size_t>(ms->capture[l].len);
    if (static_cast<size_t>(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) return s + len;
    return nullptr;
}

// Keeps the recursion depth right however match() is left.
struct DepthGuard {
    MatchState* ms;
    explicit DepthGuard(MatchState* m) : ms(m)
    {
        if (++ms->depth > kMaxMatchDepth) luaL_error(ms->L, "pattern too complex");  // door: the bounded pattern matcher's errors, as Lua's own say, raised on the script's call
    }
    ~DepthGuard() { ms->depth--; }
};

const char* match(MatchState* ms, const char* s, const char* p)
{
    DepthGuard guard(ms);
    for (;;) {
        countStep(ms);
        switch (*p) {
        case '(':
            if (*(p + 1) == ')') return startCapture(ms, s, p + 2, kCapPosition);
            return startCapture(ms, s, p + 1, kCapUnfinished);
        case ')':
            return endCapture(ms, s, p + 1);
        case '\0':
            return s;
        case '$':
            if (*(p + 1) == '\0') return s == ms->srcEnd ? s : nullptr;
            break;
        case kEscape:
            if (*(p + 1) == 'b') {
                s = matchBalance(ms, s, p + 2);
                if (!s) return nullptr;
                p += 4;
                continue;
            }
            if (*(p + 1) == 'f') {
                p += 2;
                if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");  // door: the bounded pattern matcher's errors, as Lua's own say, raised on the script's call
                const char* ep = classEnd(ms, p);
                const int previous = (s == ms->srcInit) ? '\0' : static_cast<unsigned char>(*(s - 1));
                const int current = s < ms->srcEnd ? static_cast<unsigned char>(*s) : '\0';
                if (matchBracketClass(previous, p, ep - 1) || !matchBracketClass(current, p, ep - 1)) return nullptr;
                p = ep;
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
                s = matchCapture(ms, s, static_cast<unsigned char>(*(p + 1)));
                if (!s) return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        // A single-character class, maybe with a repetition after it.
        const char* ep = classEnd(ms, p);
        const bool m = s < ms->srcEnd && singleMatch(static_cast<unsigned char>(*s), p, ep);
        switch (*ep) {
        case '?': {
            if (m) {
                const char* res = match(ms, s + 1, ep + 1);
                if (res) return res;
            }
            p = ep + 1;
            continue;
        }
        case '*': return maxExpand(ms, s, p, ep);
        case '+': return m ? maxExpand(ms, s + 1, p, ep) : nullptr;
        case '-': return minExpand(ms, s, p, ep);
        default:
            if (!m) return nullptr;
            s++;
            p = ep;
            continue;
        }
    }
}

void pushOneCapture(MatchState* ms, int i, const char* s, const char* e)
{
    if (i >= ms->level) {
        if (i == 0)
            lua_pushlstring(ms->L, s, e - s);  // no captures: the whole match
        else
            luaL_error(ms->L, "invalid capture index");  // door: the bounded pattern matcher's errors, as Lua's own say, raised on the script's call
        return;
    }
    const ptrdiff_t l = ms->capture[i].len;
    if (l == kCapUnfinished) luaL_error(ms->L, "unfinished capture");  // door: the bounded pattern matcher's errors, as Lua's own say, raised on the script's call
    if (l == kCapPosition)
        lua_pushinteger(ms->L, ms->capture[i].init - ms->srcInit + 1);
    else
        lua_pushlstring(ms->L, ms->capture[i].init, l);
}

int pushCaptures(MatchState* ms, const char* s, const char* e)
{
    const int n = (ms->level == 0 && s) ? 1 : ms->level;
    luaL_checkstack(ms->L, n, "too many captures");
    for (int i = 0; i < n; i++) pushOneCapture(ms, i, s, e);
    return n;
}

void prepare(MatchState* ms, lua_State* L, const char* s, size_t len)
{
    ms->L = L;
    ms->srcInit = s;
    ms->srcEnd = s + len;
    ms->level = 0;
    ms->depth = 0;
    ms->steps = 0;
}

// A negative position counts from the end; the result is at least 0.
ptrdiff_t relativePosition(lua_Integer pos, size_t len)
{
    if (pos < 0) pos += static_cast<lua_Integer>(len) + 1;
    return pos >= 0 ? static_cast<ptrdiff_t>(pos) : 0;
}

const char* plainFind(MatchState* ms, const char* s, size_t ls, const char* p, size_t lp)
{
    if (lp == 0) return s;
    if (lp > ls) return nullptr;
    const char* last = s + (ls - lp);
    for (const char* at = s; at <= last; ++at) {
        countStep(ms);
        at = static_cast<const char*>(std::memchr(at, *p, static_cast<size_t>(last - at) + 1));
        if (!at) return nullptr;
        if (std::memcmp(at + 1, p + 1, lp - 1) == 0) return at;
    }
    return nullptr;
}

int findOrMatch(lua_State* L, bool find)
{
    size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    ptrdiff_t init = relativePosition(luaL_optinteger(L, 3, 1), ls) - 1;
    if (init < 0)
        init = 0;
    else if (static_cast<size_t>(init) > ls)
        init = static_cast<ptrdiff_t>(ls);
    MatchState ms;
    prepare(&ms, L, s, ls);
    if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
        const char* at = plainFind(&ms, s + init, ls - init, p, lp);
        if (at) {
            lua_pushinteger(L, at - s + 1);
            lua_pushinteger(L, at - s + lp);
            return 2;
        }
    } else {
        const bool anchor = *p == '^';
        if (anchor) p++;
        const char* s1 = s + init;
        do {
            ms.level = 0;
            ms.depth = 0;
            const char* e = match(&ms, s1, p);
            if (e) {
                if (find) {
                    lua_pushinteger(L, s1 - s + 1);
                    lua_pushinteger(L, e - s);
                    return pushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return pushCaptures(&ms, s1, e);
            }
        } while (s1++ < ms.srcEnd && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

int boundedFind(lua_State* L) { return findOrMatch(L, true); }
int boundedMatch(lua_State* L) { return findOrMatch(L, false); }

int gmatchStep(lua_State* L)
{
    size_t ls = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char* p = lua_tostring(L, lua_upvalueindex(2));
    MatchState ms;
    prepare(&ms, L, s, ls);
    for (const char* src = s + static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.srcEnd; src++) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = match(&ms, src, p);
        if (e) {
            lua_Integer next = e - s;
            if (e == src) next++;  // an empty match moves on by one
            lua_pushinteger(L, next);
            lua_replace(L, lua_upvalueindex(3));
            return pushCaptures(&ms, src, e);
        }
    }
    return 0;
}

int boundedGmatch(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, gmatchStep, 3);
    return 1;
}

void addReplacementString(MatchState* ms, luaL_Buffer* b, const char* s, const char* e)
{
    size_t l = 0;
    const char* news = lua_tolstring(ms->L, 3, &l);
    for (size_t i = 0; i < l; i++) {
        if (news[i] != kEscape) {
            luaL_addchar(b, news[i]);
            continue;
        }
        i++;  // skip the escape
        if (!std::isdigit(static_cast<unsigned char>(news[i]))) {
            luaL_addchar(b, news[i]);
        } else if (news[i] == '0') {
            luaL_addlstring(b, s, e - s);
        } else {
            pushOneCapture(ms, news[i] - '1', s, e);
            luaL_addvalue(b);
        }
    }
}

void addReplacement(MatchState* ms, luaL_Buffer* b, const char* s, const char* e)
{
    lua_State* L = ms->L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        addReplacementString(ms, b, s, e);
        return;
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int n = pushCaptures(ms, s, e);
        lua_call(L, n, 1);  // door: string.gsub's replacement function, the script's own, inside its call
        break;
    }
    case LUA_TTABLE:
        pushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);  // door: string.gsub's table replacement, as Lua's own, inside the script's call
        break;
    default:
        break;
    }
    if (!lua_toboolean(L, -1)) {  // nil or false: keep the original text
        lua_pop(L, 1);
        lua_pushlstring(L, s, e - s);
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));  // door: string.gsub, as Lua's own says
    }
    luaL_addvalue(b);
}

int boundedGsub(lua_State* L)
{
    size_t srcl = 0;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checkstring(L, 2);
    const int tr = lua_type(L, 3);
    const lua_Integer maxN = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
    luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                  "string/function/table expected");
    const bool anchor = *p == '^';
    if (anchor) p++;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    MatchState ms;
    prepare(&ms, L, src, srcl);
    lua_Integer n = 0;
    while (n < maxN) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = match(&ms, src, p);
        if (e) {
            n++;
            addReplacement(&ms, &b, src, e);
        }
        if (e && e > src) {
            src = e;
        } else if (src < ms.srcEnd) {
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchor) break;
    }
    luaL_addlstring(&b, src, ms.srcEnd - src);
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

// ------------------------------------------------------------ strings

int boundedRep(lua_State* L)
{
    size_t l = 0;
    const char* s = luaL_checklstring(L, 1, &l);
    const lua_Number count = luaL_checknumber(L, 2);
    if (!(count >= 1) || l == 0) {  // also NaN
        lua_pushliteral(L, "");
        return 1;
    }
    // The result must fit the package's memory before any of it is built.
    LuaBudget* budget = LuaBudget::of(L);
    const double limit = budget ? double(budget->limits().memoryBytes) : double(INT_MAX);
    if (std::floor(count) * double(l) > limit) return luaL_error(L, "resulting string too large");  // door: string.rep, as Lua's own says
    // Built by doubling, outside Lua, then handed over in one piece (the
    // one allocation the memory cap sees).
    const size_t total = static_cast<size_t>(count) * l;
    std::string out;
    out.reserve(total);
    out.append(s, l);
    while (out.size() < total) out.append(out, 0, std::min(out.size(), total - out.size()));
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

// ------------------------------------------------------------ tables

// A table index argument as a whole number in the int range, else an
// argument error (the standard functions would overflow silently).
lua_Integer checkIndex(lua_State* L, int arg)
{
    const lua_Number v = luaL_checknumber(L, arg);
    if (!(v >= double(INT_MIN) && v <= double(INT_MAX))) luaL_argerror(L, arg, "position out of range");  // door: table.insert, as Lua's own says
    return static_cast<lua_Integer>(v);
}

lua_Integer optIndex(lua_State* L, int arg, lua_Integer fallback)
{
    return lua_isnoneornil(L, arg) ? fallback : checkIndex(L, arg);
}

int boundedInsert(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Integer e = static_cast<lua_Integer>(lua_objlen(L, 1)) + 1;  // first empty slot
    lua_Integer pos;
    switch (lua_gettop(L)) {
    case 2:
        pos = e;
        break;
    case 3: {
        pos = checkIndex(L, 2);
        // Behind the end nothing moves (Lua 5.1 stores at pos); in front
        // of it the elements move up one by one.
        for (lua_Integer i = e; i > pos; i--) {
            if ((e - i + 1) % kStepsPerCheck == 0) LuaBudget::checkDeadline(L);
            lua_rawgeti(L, 1, static_cast<int>(i - 1));
            lua_rawseti(L, 1, static_cast<int>(i));
        }
        break;
    }
    default:
        return luaL_error(L, "wrong number of arguments to 'insert'");  // door: table.insert, as Lua's own says
    }
    lua_rawseti(L, 1, static_cast<int>(pos));
    return 0;
}

int boundedConcat(lua_State* L)
{
    size_t lsep = 0;
    const char* sep = luaL_optlstring(L, 2, "", &lsep);
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Integer first = optIndex(L, 3, 1);
    const lua_Integer last = optIndex(L, 4, static_cast<lua_Integer>(lua_objlen(L, 1)));
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (lua_Integer i = first; i <= last; i++) {
        if ((i - first + 1) % kStepsPerCheck == 0) LuaBudget::checkDeadline(L);
        lua_rawgeti(L, 1, static_cast<int>(i));
        if (!lua_isstring(L, -1))
            return luaL_error(L, "invalid value (at index %d) in table for 'concat'", static_cast<int>(i));  // door: table.concat, as Lua's own says
        luaL_addvalue(&b);
        if (i != last) luaL_addlstring(&b, sep, lsep);
    }
    luaL_pushresult(&b);
    return 1;
}

int boundedUnpack(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Integer first = optIndex(L, 2, 1);
    const lua_Integer last = optIndex(L, 3, static_cast<lua_Integer>(lua_objlen(L, 1)));
    if (first > last) return 0;
    // In 64 bits the count cannot wrap round to a small number.
    const long long n = static_cast<long long>(last) - static_cast<long long>(first) + 1;
    if (n >= INT_MAX || !lua_checkstack(L, static_cast<int>(n))) return luaL_error(L, "too many results to unpack");  // door: unpack, as Lua's own says
    for (lua_Integer i = first; i <= last; i++) lua_rawgeti(L, 1, static_cast<int>(i));
    return static_cast<int>(n);
}

// table.sort as Lua 5.1 sorts (the same quicksort, the same order of
// comparisons and the same error for an inconsistent order function),
// with a look at the deadline every few thousand comparisons: sorting a
// large table of numbers compares inside C without a Lua instruction for
// the hook to see, for seconds at a time.
struct SortState {
    lua_State* L;
    unsigned steps;
};

void sortSwap(lua_State* L, int i, int j)
{
    lua_rawseti(L, 1, i);
    lua_rawseti(L, 1, j);
}

// Whether the value at index a sorts before the one at index b (both
// negative, counted before anything is pushed).
bool sortLess(SortState* st, int a, int b)
{
    lua_State* L = st->L;
    if (++st->steps % kStepsPerCheck == 0) LuaBudget::checkDeadline(L);
    if (!lua_isnil(L, 2)) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, a - 1);
        lua_pushvalue(L, b - 2);
        lua_call(L, 2, 1);  // door: table.sort's order function, the script's own, inside its call
        const bool less = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return less;
    }
    return lua_lessthan(L, a, b) != 0;  // door: table.sort's comparison, as Lua's own, inside the script's call
}

void sortRange(SortState* st, int l, int u)
{
    lua_State* L = st->L;
    while (l < u) {
        // The first, middle and last elements in order.
        lua_rawgeti(L, 1, l);
        lua_rawgeti(L, 1, u);
        if (sortLess(st, -1, -2))
            sortSwap(L, l, u);
        else
            lua_pop(L, 2);
        if (u - l == 1) break;
        int i = (l + u) / 2;
        lua_rawgeti(L, 1, i);
        lua_rawgeti(L, 1, l);
        if (sortLess(st, -2, -1)) {
            sortSwap(L, i, l);
        } else {
            lua_pop(L, 1);
            lua_rawgeti(L, 1, u);
            if (sortLess(st, -1, -2))
                sortSwap(L, i, u);
            else
                lua_pop(L, 2);
        }
        if (u - l == 2) break;
        // The middle one is the pivot, kept at u - 1.
        lua_rawgeti(L, 1, i);
        lua_pushvalue(L, -1);
        lua_rawgeti(L, 1, u - 1);
        sortSwap(L, i, u - 1);
        i = l;
        int j = u - 1;
        for (;;) {
            while (lua_rawgeti(L, 1, ++i), sortLess(st, -1, -2)) {
                if (i > u) luaL_error(L, "invalid order function for sorting");  // door: table.sort, as Lua's own says
                lua_pop(L, 1);
            }
            while (lua_rawgeti(L, 1, --j), sortLess(st, -3, -1)) {
                if (j < l) luaL_error(L, "invalid order function for sorting");  // door: table.sort, as Lua's own says
                lua_pop(L, 1);
            }
            if (j < i) {
                lua_pop(L, 3);
                break;
            }
            sortSwap(L, i, j);
        }
        lua_rawgeti(L, 1, u - 1);
        lua_rawgeti(L, 1, i);
        sortSwap(L, u - 1, i);
        // The smaller part by recursion, the larger by the loop.
        if (i - l < u - i) {
            j = l;
            i = i - 1;
            l = i + 2;
        } else {
            j = i + 1;
            i = u;
            u = j - 2;
        }
        sortRange(st, j, i);
    }
}

int boundedSort(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const int n = static_cast<int>(lua_objlen(L, 1));
    luaL_checkstack(L, 40, "");
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    SortState st{L, 0};
    sortRange(&st, 1, n);
    return 0;
}

void replace(lua_State* L, const char* table, const char* field, lua_CFunction fn)
{
    lua_getfield(L, LUA_GLOBALSINDEX, table);  // door: the interpreter's set-up, before any script runs
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, fn);
        lua_setfield(L, -2, field);  // door: the interpreter's set-up, before any script runs
    }
    lua_pop(L, 1);
}

}  // namespace

void openBoundedLibraries(lua_State* L)
{
    replace(L, "string", "find", boundedFind);
    replace(L, "string", "match", boundedMatch);
    replace(L, "string", "gmatch", boundedGmatch);
    replace(L, "string", "gsub", boundedGsub);
    replace(L, "string", "rep", boundedRep);
    replace(L, "table", "insert", boundedInsert);
    replace(L, "table", "concat", boundedConcat);
    replace(L, "table", "sort", boundedSort);
    lua_register(L, "unpack", boundedUnpack);
}

}  // namespace talvo_lua
