#ifndef TALVO2D_PLATFORM_CCCOMMON_H
#define TALVO2D_PLATFORM_CCCOMMON_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

// Longest text of one CCLog or CCLogError line, in bytes, without the
// prefix; longer text is cut at the last whole UTF-8 character before it.
constexpr int kMaxLogLen = 16 * 1024 - 1;

// The engine's log: one line "Talvo2d: <text>" through the platform log.
void CCLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A trace line of the engine, "Talvo2d: <text>" as CCLog writes it, in
// either flavour: it says what the engine does step by step, not that
// anything went wrong, so standard error shows it only in a verbose log
// (a host's --verbose); a log sink (a test's capture) gets it always.
void CCLogTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same line on standard output.
void CCLogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Script print output: the text and a line end on standard output.
void CCLuaLog(const char* text);

// While one lives on a thread, the log lines that thread writes to stderr
// leave together when the outermost one ends (a frame holds one), rather
// than one write each. CCFlushLogLines writes them at once, before the
// program stops on purpose.
class CCLogLineBatch
{
public:
    CCLogLineBatch();
    ~CCLogLineBatch();
    CCLogLineBatch(const CCLogLineBatch&) = delete;
    CCLogLineBatch& operator=(const CCLogLineBatch&) = delete;
};
void CCFlushLogLines();

// An alert with a single "OK" button; returns at once.
void CCMessageBox(const char* message, const char* title);

// Process-wide switches, both false at start. The show-status flag
// decides whether the director makes its statistics labels.
void CCSetIsDebug(bool debug);
bool CCIsDebug();
void CCEnableShowStatus(bool show);
bool CCIsShowStatus();

NS_CC_END

#endif
