#include "AESCipherLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<AESCipherLogFunction> s_logFunction{nullptr};
}  // namespace

void AESCipherSetLogFunction(AESCipherLogFunction function) { s_logFunction.store(function); }

void AESCipherLog(AESCipherLogLevel level, const char* format, ...) {
    AESCipherLogFunction function = s_logFunction.load();
    if (!function) return;
    // The cipher's lines are short; a longer one is cut, never overrun.
    char line[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    function(level, line);
}
