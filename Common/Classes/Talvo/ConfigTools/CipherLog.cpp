/*
 * Passes the cipher's log lines to the engine, Trace ones through TALVO_TRACE and the rest through
 * CCLog, each as an argument, never as the format.
 */
#include "CipherLog.h"

#include "AESCipherLog.h"
#include "platform/CCCommon.h"
#include "platform/DebugTrace.h"

namespace {

void engineLog(AESCipherLogLevel level, const char* line) {
    if (level == AESCipherLogLevel::Trace) {
        TALVO_TRACE("%s", line);
    } else {
        talvo2d::CCLog("%s", line);
    }
}

}  // namespace

void routeCipherLogToEngine() { AESCipherSetLogFunction(&engineLog); }
