#include "CCLuaValueCrossing.h"

#include "lua.hpp"

#include "LuaBudget.h"
#include "LuaErrorLog.h"
#include "LuaRefusal.h"
#include "platform/CCCommon.h"
#include "platform/PlatformServices.h"

namespace talvo_lua {

std::string ValueCrossing::name() const
{
    return m_key ? std::string(m_what) + "(\"" + m_key + "\")" : std::string(m_what);
}

namespace {

// "FILE:LINE" where the Lua function at index of L was defined, "" for a
// C function.
std::string functionPlace(lua_State* L, int index)
{
    lua_Debug ar;
    lua_pushvalue(L, index);
    if (!lua_getinfo(L, ">S", &ar) || ar.linedefined <= 0) return "";
    return std::string(ar.short_src) + ":" + std::to_string(ar.linedefined);
}

}  // namespace

void ValueCrossing::tooMany()
{
    raise(name() + ": the value makes more than " + std::to_string(kMaxValues) +
          " values (a table reached by two paths crosses twice); not handed over");
}

void ValueCrossing::tooMuchText()
{
    raise(name() + ": the value copies more than " + std::to_string(kMaxTextBytes) +
          " bytes of text (a text reached by two paths crosses twice); not handed over");
}

void ValueCrossing::cannotCross(const char* kind, const char* where)
{
    if (m_saidCannotCross) return;
    m_saidCannotCross = true;
    const std::string place = m_function ? functionPlace(m_state, m_function) : scriptPosition(m_state);
    talvo2d::CCLog("%s%s: a %s cannot cross to %s; it arrives undefined", place.empty() ? "" : (place + ": ").c_str(),
                   name().c_str(), kind ? kind : "value", where);
}

bool ValueCrossing::traces() { return LuaErrorLog::traceLineKept(kTracedTextBytes); }

void ValueCrossing::lookAtBudgets()
{
    m_nextLook = m_work + kWorkPerLook;
    if (!talvo2d::platform::callDeadlinePassed()) return;
    // The call's time: the budget's own error, which stops the package as
    // its door closes, as the hook's would.
    LuaBudget::checkDeadline(m_state);
    raise(name() + ": the value was not handed over: the package " + talvo2d::platform::budgetCutWords());
}

void ValueCrossing::raise(const std::string& message)
{
    {
        // Lua's errors are C++ exceptions here: the block ends the
        // strings' lives before the throw.
        const std::string place = m_function ? functionPlace(m_state, m_function) : scriptPosition(m_state);
        if (place.empty())
            lua_pushstring(m_state, message.c_str());
        else
            lua_pushfstring(m_state, "%s: %s", place.c_str(), message.c_str());
    }
    lua_error(m_state);  // door: a crossing's refusal, raised on the thread whose protected call runs the crossing
    __builtin_unreachable();
}

}  // namespace talvo_lua
