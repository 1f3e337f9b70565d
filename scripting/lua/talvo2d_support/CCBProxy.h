#ifndef SCRIPTING_LUA_CCBPROXY_H
#define SCRIPTING_LUA_CCBPROXY_H

// What scripts load scene files through: a layer that hands out readers
// over the shared loader library (with the script side's layer loader
// under the empty class name), reads a file with itself as the owner when
// asked, names the kind of a node, and attaches script handler ids to
// menu items and to buttons (on a touch that ends inside).

#include "CCBReader/CCBReader.h"
#include "CCBReader/CCLayerLoader.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"

class CCBProxy : public talvo2d::CCLayer
{
public:
    CCBProxy() {}
    virtual ~CCBProxy() {}
    static CCBProxy* create();

    talvo2d::extension::CCBReader* createCCBreader();
    talvo2d::CCNode* readCCBFromFile(const char* pszFileName, talvo2d::extension::CCBReader* pCCBReader,
                                     bool bSetOwner = false);
    const char* getNodeTypeName(talvo2d::CCNode* pNode);
    void setCallback(talvo2d::CCNode* node, int handle);
};

class CCBLayerLoader : public talvo2d::extension::CCLayerLoader
{
public:
    virtual ~CCBLayerLoader() {}
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCBLayerLoader, loader);
};

#endif
