#ifndef EXTENSIONS_CCBREADER_CCNODELOADERLISTENER_H
#define EXTENSIONS_CCBREADER_CCNODELOADERLISTENER_H

#include "base_nodes/CCNode.h"

namespace talvo2d {
namespace extension {

class CCNodeLoader;

// Told when a node and all its children have been read.
class CCNodeLoaderListener
{
public:
    virtual ~CCNodeLoaderListener() {}
    virtual void nodeFinishedLoading(CCNode* pNode, CCNodeLoader* pNodeLoader) = 0;
};

}  // namespace extension
}  // namespace talvo2d

#endif
