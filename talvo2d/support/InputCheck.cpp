#include "support/InputCheck.h"

#include "platform/CCCommon.h"

#include <cstdarg>
#include <cstdio>

NS_CC_BEGIN

void refuseInput(const char* message) {
    if (!message) message = "";
    if (cc_assert_script_compatible(message)) return;
    CCLog("%s", message);
}

void refuseInputFormat(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    refuseInput(buf);
}

void refuseInputOnce(bool& said, const char* message) {
    if (said) return;
    said = true;
    refuseInput(message);
}

bool hasProgramToDraw(const void* program) {
    if (program) return true;
    static bool said = false;
    refuseInputOnce(said, "No shader program set for this node; it is not drawn");
    return false;
}

NS_CC_END
