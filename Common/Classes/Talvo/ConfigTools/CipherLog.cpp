#include "CipherLog.h"

#include "AESCipherLog.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

namespace {

void engineLog(AESCipherLogLevel level, const char* line) {
    if (level == AESCipherLogLevel::Trace && !talvo2d::CCIsPluginFlavour()) return;
    talvo2d::CCLog("%s", line);
}

}  // namespace

void routeCipherLogToEngine() { AESCipherSetLogFunction(&engineLog); }
