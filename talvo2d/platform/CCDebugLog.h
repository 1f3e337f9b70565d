#ifndef TALVO2D_PLATFORM_CCDEBUGLOG_H
#define TALVO2D_PLATFORM_CCDEBUGLOG_H

#include "platform/CCCommon.h"

// Trace lines: written only by the plug-in's (debug) flavour of the
// engine; the application's flavour leaves them out.
#define CC_TRACE(...)                                                  \
    do {                                                               \
        if (talvo2d::CCIsPluginFlavour()) talvo2d::CCLog(__VA_ARGS__); \
    } while (0)

#endif
