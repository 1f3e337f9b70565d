/*
 * Checks a hook request, then leaves the replacement to the runtime's objcHookMethod.
 */
#include "Substrate/Substrate.h"

#include "Foundation/NSLog.h"

extern "C" void MSHookMessageEx(Class _class, SEL message, IMP hook, IMP* old) {
    // Cleared first, so a caller finds null after either early return, not a stale pointer.
    if (old) *old = nullptr;
    if (!_class) {
        NSLog("Substrate: no class to hook %s in", message ? message : "(null)");
        return;
    }
    if (!message || !hook) {
        NSLog("Substrate: no method or replacement for a hook in %s", class_getName(_class));
        return;
    }
    if (!sdk::objcHookMethod(_class, message, hook, old))
        NSLog("Substrate: %s has no method %s to hook", class_getName(_class), message);
}
