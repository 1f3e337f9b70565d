#ifndef TALVO2D_CCPROTOCOLS_H
#define TALVO2D_CCPROTOCOLS_H

// The small interfaces through which the engine sets the colour, the
// blend function and the texture of a node.
#include "base_nodes/CCRGBAProtocol.h"
#include "base_nodes/CCBlendProtocol.h"
#include "base_nodes/CCTextureProtocol.h"

#endif
