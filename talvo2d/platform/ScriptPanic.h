#ifndef TALVO2D_PLATFORM_SCRIPTPANIC_H
#define TALVO2D_PLATFORM_SCRIPTPANIC_H

// The landings of a package's unprotected script error, under the
// engine's names: the one mechanism is the platform's (Foundation/
// ScriptPanic.h), whose run loops land each thing they run.

#include "Foundation/ScriptPanic.h"

namespace talvo2d {
namespace platform {

using sdk::UnprotectedScriptError;
using sdk::scriptPanicLands;
using sdk::ScriptPanicLanding;
using sdk::endsAtLanding;
using sdk::landScriptPanic;
using sdk::throwScriptPanic;
using sdk::passScriptPanicOn;
using sdk::scriptPanicOnItsWay;
using sdk::scriptPanicTaken;

}  // namespace platform
}  // namespace talvo2d

#endif
