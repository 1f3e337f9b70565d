#ifndef TALVO2D_SCRIPT_SUPPORT_CCSCRIPTSUPPORT_H
#define TALVO2D_SCRIPT_SUPPORT_CCSCRIPTSUPPORT_H

// Everything native code needs to reach the script side: the engine
// interface, the slot that holds the installed engine, and the records
// that keep handler ids.
#include "script_support/CCScriptEngineManager.h"
#include "script_support/CCScriptEngineProtocol.h"
#include "script_support/CCScriptHandlerEntry.h"
#include "script_support/CCSchedulerScriptHandlerEntry.h"
#include "script_support/CCTouchScriptHandlerEntry.h"

#endif
