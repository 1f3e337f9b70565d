#include "platform/CCCommon.h"

#include "Foundation/NSLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

NS_CC_BEGIN

namespace {
// Each call formats into its own buffer of 16 KiB plus the terminator.
constexpr size_t kMaxLogLength = 16 * 1024;

std::string formatLine(const char* format, va_list ap) {
    std::string buf(kMaxLogLength + 1, '\0');
    std::vsnprintf(&buf[0], kMaxLogLength, format, ap);
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}
}  // namespace

void CCLog(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = formatLine(format, ap);
    va_end(ap);
    sdk::logLine("Talvo2d: " + text);
}

void CCLogError(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = formatLine(format, ap);
    va_end(ap);
    std::fputs("Talvo2d: ", stdout);
    std::fprintf(stdout, "%s", text.c_str());
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

void CCLuaLog(const char* text) {
    std::fprintf(stdout, "%s\n", text ? text : "");
    std::fflush(stdout);
}

NS_CC_END
