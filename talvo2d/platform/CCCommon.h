#ifndef TALVO2D_PLATFORM_CCCOMMON_H
#define TALVO2D_PLATFORM_CCCOMMON_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// The engine's log: one line "Talvo2d: <text>" through the platform log.
void CCLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same line on standard output.
void CCLogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Script print output: the text and a line end on standard output.
void CCLuaLog(const char* text);

NS_CC_END

#endif
