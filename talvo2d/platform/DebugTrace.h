#ifndef TALVO2D_PLATFORM_DEBUGTRACE_H
#define TALVO2D_PLATFORM_DEBUGTRACE_H

#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

// The one way to write a trace line: only the plug-in's (debug) flavour
// of the engine writes them; the application's flavour leaves them out.
#define TALVO_TRACE(...)                                                \
    do {                                                                \
        if (talvo2d::isPluginFlavour()) talvo2d::CCLog(__VA_ARGS__);    \
    } while (0)

#endif
