#ifndef TALVO2D_PLATFORM_PLATFORMSERVICES_H
#define TALVO2D_PLATFORM_PLATFORMSERVICES_H

// The platform services that engine code outside this folder uses: the
// platform log, the host's settings file, the path policy's reads and atomic
// writes. Only the platform layer is written over the platform stand-ins;
// the rest of the engine reaches them through here.

#include "EAGL/GLDriverThreads.h"
#include "EAGL/GLFrameFence.h"
#include "FileIO/AtomicWrite.h"
#include "Foundation/CallDeadline.h"
#include "Foundation/DataQuota.h"
#include "Foundation/NSLog.h"
#include "Foundation/PackageContract.h"
#include "Foundation/PackageProblems.h"
#include "Foundation/PathPolicy.h"
#include "Foundation/PolicyReads.h"
#include "Foundation/SDKPaths.h"
#include "Foundation/SDKSettings.h"
#include "ProcessAllocator/HeapCount.h"

#include <string>
#include <vector>

namespace talvo2d {
namespace platform {

// A line to the platform log as it is, without the engine's prefix.
using sdk::logLine;
// Whether trace lines are shown at all (a verbose log, a sink).
using sdk::traceLinesShown;
// Who may keep a line out of the log (a package's repeats, counted).
using sdk::LineGate;
using sdk::setLineGate;
using sdk::writeFileAtomically;
// The writable folder's quota on disk.
using sdk::writableFolderBytes;
using sdk::writableQuota;
using sdk::writableRoomFor;
using sdk::writableStreamGrows;
using sdk::writableStreamOpen;
// A file a package may read, opened as the path policy checked it.
using sdk::openReadable;
using sdk::ReadableFile;
// The same open as a whole-file read or a read-only stream; whether a C
// library mode only reads.
using sdk::isReadOnlyMode;
using sdk::openReadableStream;
using sdk::readReadableFile;
// A fixed file of the engine's own outside the read roots, opened as
// openReadable opens one (the old shared user defaults).
using sdk::openEngineFile;
// The running call's deadline (Foundation/CallDeadline.h): a long loop
// (an image read back or coded) asks between pieces of kPixelsPerLook
// pixels and gives up.
using sdk::callDeadlinePassed;
using sdk::CallDeadlineScope;
// Whether a call's engine work runs, and its charge for the driver's
// drawing done for it outside a frame.
using sdk::callScopeRunning;
using sdk::chargeCallWork;
using sdk::kPixelsPerLook;
// Which budget cut the work short, in words ("ran out of its call's time",
// "ran out of its memory (engine memory over N bytes)"), for every line
// that says the engine gave up its work: ask it once the work gave up.
using sdk::budgetCutWords;
using sdk::setWatchedMemoryLimit;
// The CPU time of the GL driver's threads (EAGL/GLDriverThreads.h): the
// drawing the frames queued.
using sdk::glDriverCPUSeconds;
// A frame's end: waits for the frame before it to be drawn and fences this
// one (EAGL/GLFrameFence.h), so that one frame at most is left queued.
using sdk::glFrameEnds;

// The heap's bytes counted at the allocator (ProcessAllocator/HeapCount.h):
// the live blocks made by threads that work for the package that plays;
// the Lua interpreter's own blocks, under a budget of their own, are left
// out.
using sdk::countHeapOnThisThread;
using sdk::countHeapOnWorkerThreads;
using sdk::countMappedBlock;
using sdk::endHeapCount;
using sdk::heapCountedBytes;
using sdk::heapCountedOnThisThread;
using sdk::heapPeakBytes;
using sdk::heapWatchPassed;
using sdk::OwnBudgetBlocks;
using sdk::setHeapWatchHandler;
using sdk::startHeapCount;
using sdk::uncountMappedBlock;
using sdk::watchHeap;

// The value of a key of the host's settings file; "" when it has none.
inline std::string setting(const std::string& key) { return sdk::Settings::shared().stringForKey(key); }
// A whole-number key of the settings file within the range the settings
// table gives it; the table's default when it has none or a bad one.
inline uint64_t wholeNumberSetting(const std::string& key) { return sdk::Settings::shared().wholeNumberForKey(key); }

// What keeps the package that plays now from playing as meant (a script
// error, a picture refused), for the host's summary; nothing while no
// package plays.
using sdk::package::reportPlayingProblem;
// A mistake it may do without (a file its script asks for is missing),
// said beside a problem it has.
using sdk::package::reportPlayingMishap;
using sdk::package::playingPackage;
// Where the packages lie: a script file below it is named by its path
// from there in the interpreter's messages.
using sdk::package::packagesRoot;

// The user's caches folder; "" when the platform names none.
inline std::string cachesDirectory() {
    std::vector<std::string> caches = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true);
    return caches.empty() ? std::string() : caches[0];
}

}  // namespace platform
}  // namespace talvo2d

#endif
