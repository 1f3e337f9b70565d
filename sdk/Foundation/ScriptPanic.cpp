#include "Foundation/ScriptPanic.h"

#include <exception>

namespace sdk {

namespace {

thread_local int t_landings = 0;
thread_local bool t_onItsWay = false;

}  // namespace

bool scriptPanicLands() { return t_landings > 0; }

ScriptPanicLanding::ScriptPanicLanding()
{
    ++t_landings;
    // A panic still remembered where no exception is on its way was lost
    // to a catch that passed nothing on: it is over, and no later
    // protected call may throw it into work of its own.
    if (t_onItsWay && std::uncaught_exceptions() == 0) t_onItsWay = false;
}

ScriptPanicLanding::~ScriptPanicLanding() { --t_landings; }

void throwScriptPanic()
{
    t_onItsWay = true;
    throw UnprotectedScriptError{};
}

bool scriptPanicOnItsWay() { return t_onItsWay; }

void scriptPanicTaken() { t_onItsWay = false; }

}  // namespace sdk
