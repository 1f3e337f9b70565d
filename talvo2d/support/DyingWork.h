#ifndef TALVO2D_SUPPORT_DYINGWORK_H
#define TALVO2D_SUPPORT_DYINGWORK_H

// The work a destructor does for what its object held (children told that
// their batch goes, links cut). The object's count reached zero: it runs
// no script (it tells what it held through the engine's own links, never
// through an operation a script can override) and takes no new work (an
// add to it is refused, CCNode::acceptsNewWork). Nothing leaves it by an
// exception, since a destructor that throws ends the process: a refusal
// met inside is only logged (inside a script's call it would be that
// script's error, thrown through the destructor), and an engine assertion
// met inside, which stops the package, lands at the work's end.

#include "platform/CCPlatformMacros.h"
#include "platform/ScriptPanic.h"

NS_CC_BEGIN

// Whether a destructor's work runs on this thread.
bool dyingWorkRuns();

class DyingWorkScope {
public:
    DyingWorkScope();
    ~DyingWorkScope();
    DyingWorkScope(const DyingWorkScope&) = delete;
    DyingWorkScope& operator=(const DyingWorkScope&) = delete;
};

// Runs a destructor's work as said above.
template <class Work>
void dyingWork(Work&& work) noexcept
{
    DyingWorkScope scope;
    platform::landScriptPanic(work);
}

NS_CC_END

#endif
