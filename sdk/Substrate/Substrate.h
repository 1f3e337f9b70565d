#ifndef SDK_SUBSTRATE_SUBSTRATE_H
#define SDK_SUBSTRATE_SUBSTRATE_H

// The substrate as a hook library sees it: replacing a method of a class
// of the host process. The replacement is installed under the runtime's
// lock and the class's previous implementation handed back for the
// replacement to call. A missing class or method is logged and nothing
// changes (the previous implementation answered is null), so a library's
// other set-up steps still run.

#include "ObjCRuntime/ObjCRuntime.h"

extern "C" void MSHookMessageEx(Class _class, SEL message, IMP hook, IMP* old);

#endif
