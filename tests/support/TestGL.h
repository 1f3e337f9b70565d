#ifndef TESTS_SUPPORT_TESTGL_H
#define TESTS_SUPPORT_TESTGL_H

// The offscreen GL target, its pictures and the engine's GL set-up (the
// gl-target library the benchmarks link too), named through the tests'
// own namespace; and the one target a test program shares.

#include "EngineGL.h"
#include "Image.h"
#include "OffscreenTarget.h"

namespace talvotest {

using namespace talvogl;

// The test program's one target, made on first use and never closed:
// the engine's caches and the SWF handler keep programs and textures
// made in its context for as long as the program runs.
OffscreenTarget& sharedTarget();

}  // namespace talvotest

#endif
