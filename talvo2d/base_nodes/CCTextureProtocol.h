#ifndef TALVO2D_BASE_NODES_CCTEXTUREPROTOCOL_H
#define TALVO2D_BASE_NODES_CCTEXTUREPROTOCOL_H

#include "base_nodes/CCBlendProtocol.h"

NS_CC_BEGIN

class CCTexture2D;

// How the engine sets the texture of a node that draws one.
class CC_DLL CCTextureProtocol : public CCBlendProtocol {
public:
    virtual CCTexture2D* getTexture(void) = 0;
    virtual void setTexture(CCTexture2D* texture) = 0;

protected:
    ~CCTextureProtocol() {}
};

NS_CC_END

#endif
