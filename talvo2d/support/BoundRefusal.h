#ifndef TALVO2D_SUPPORT_BOUNDREFUSAL_H
#define TALVO2D_SUPPORT_BOUNDREFUSAL_H

#include "platform/CCCommon.h"

#include <cstddef>

NS_CC_BEGIN

// What a list or a count with a bound does with one more: it takes it
// while under the bound; at the bound it refuses it and says so on one
// line, once, and not again until it has had room since. A package that
// asks without end (every frame, from a loop) would otherwise fill the
// log with the same line. A log line, not a script error: these are also
// asked for from inside the engine's own walks (a layer entering the
// scene, a node resuming its actions).
//
// The line reads "<who>: <holds> <limit> <things>, its limit; further
// <things> are refused until one goes", holds saying who holds them and
// how ("the dispatcher holds", "the node runs").
//
// Zero-initialised is "not said" (it lives in records made with calloc).
struct BoundRefusal {
    bool m_bSaid;

    // Whether one more fits when count are held already.
    bool admits(size_t count, size_t limit, const char* who, const char* holds, const char* things)
    {
        if (count < limit) {
            m_bSaid = false;
            return true;
        }
        if (!m_bSaid) {
            CCLog("%s: %s %zu %s, its limit; further %s are refused until one goes", who, holds, limit,
                  things, things);
            m_bSaid = true;
        }
        return false;
    }
};

NS_CC_END

#endif
