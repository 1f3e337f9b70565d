#ifndef TALVO2D_PLATFORM_DEBUGTRACE_H
#define TALVO2D_PLATFORM_DEBUGTRACE_H

#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

// The one way to write a debug trace line: only the plug-in's (debug)
// flavour of the engine writes them; the application's flavour leaves
// them out. Like every trace line (CCLogTrace), standard error shows them
// only in a verbose log.
#define TALVO_TRACE(...)                                                  \
    do {                                                                  \
        if (talvo2d::isPluginFlavour()) talvo2d::CCLogTrace(__VA_ARGS__); \
    } while (0)

#endif
