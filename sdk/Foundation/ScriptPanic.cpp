#include "Foundation/ScriptPanic.h"

namespace sdk {

namespace {

thread_local int t_landings = 0;

}  // namespace

bool scriptPanicLands() { return t_landings > 0; }

ScriptPanicLanding::ScriptPanicLanding() { ++t_landings; }

ScriptPanicLanding::~ScriptPanicLanding() { --t_landings; }

}  // namespace sdk
