/*
 * Offers a refusal message to cc_assert_script_compatible and logs it only when that returns
 * false; formatted messages are cut to 1023 characters.
 */
#include "support/CCInputCheck.h"

#include "platform/CCCommon.h"

#include <cstdarg>
#include <cstdio>

NS_CC_BEGIN

void CCRefuseInput(const char* message) {
    if (!message) message = "";
    if (cc_assert_script_compatible(message)) return;
    CCLog("%s", message);
}

void CCRefuseInputFormat(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    CCRefuseInput(buf);
}

NS_CC_END
