/*
 * Builds CCMenu nodes and adds no property handling, so a menu takes its flags through
 * CCLayerLoader just as a plain layer does.
 */
#ifndef EXTENSIONS_CCBREADER_CCMENULOADER_H
#define EXTENSIONS_CCBREADER_CCMENULOADER_H

#include "CCBReader/CCLayerLoader.h"
#include "menu_nodes/CCMenu.h"

namespace talvo2d {
namespace extension {

class CCMenuLoader : public CCLayerLoader
{
public:
    virtual ~CCMenuLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCMenuLoader, loader);

protected:
    CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(CCMenu);

};

}  // namespace extension
}  // namespace talvo2d

#endif
