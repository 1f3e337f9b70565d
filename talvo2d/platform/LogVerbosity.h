#ifndef TALVO2D_PLATFORM_LOGVERBOSITY_H
#define TALVO2D_PLATFORM_LOGVERBOSITY_H

// Whether the hosts asked for the long log (--verbose): the engine and
// its script host keep whole configuration dumps and script sources out
// of the log unless it did.
#include "Foundation/SDKLogVerbosity.h"

namespace talvo2d {
using sdk::logExcerpt;
using sdk::verboseLog;
}  // namespace talvo2d

#endif
