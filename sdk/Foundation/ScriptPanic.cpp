#include "Foundation/ScriptPanic.h"

namespace sdk {

namespace {

thread_local int t_landings = 0;
thread_local bool t_onItsWay = false;

}  // namespace

bool scriptPanicLands() { return t_landings > 0; }

ScriptPanicLanding::ScriptPanicLanding() { ++t_landings; }

ScriptPanicLanding::~ScriptPanicLanding() { --t_landings; }

void throwScriptPanic()
{
    t_onItsWay = true;
    throw UnprotectedScriptError{};
}

bool scriptPanicOnItsWay() { return t_onItsWay; }

void scriptPanicTaken() { t_onItsWay = false; }

}  // namespace sdk
