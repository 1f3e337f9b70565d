#ifndef TALVO2D_BASE_NODES_CCBLENDPROTOCOL_H
#define TALVO2D_BASE_NODES_CCBLENDPROTOCOL_H

#include "ccTypes.h"

NS_CC_BEGIN

// How the engine sets the blend function of a node that draws.
class CC_DLL CCBlendProtocol {
public:
    virtual void setBlendFunc(ccBlendFunc blendFunc) = 0;
    virtual ccBlendFunc getBlendFunc(void) = 0;

protected:
    ~CCBlendProtocol() {}
};

NS_CC_END

#endif
