/*
 * Lets a script load a scene file and work with the nodes in it. createCCBreader() makes a reader
 * over the shared loader library, and readCCBFromFile() runs that reader, with this layer as the
 * owner if asked. Nodes can then be named by kind or given a script handler id. The proxy and its
 * readers are autoreleased, so a caller that keeps one must retain it.
 */
#include "CCBProxy.h"

#include "CCBReader/CCNodeLoaderLibrary.h"
#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCControlExtension/CCScale9Sprite.h"
#include "label_nodes/CCLabelBMFont.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "sprite_nodes/CCSprite.h"
#include "support/PackageMemory.h"

USING_NS_CC;
using namespace talvo2d::extension;

CCBProxy* CCBProxy::create()
{
    CCBProxy* ret = new CCBProxy();
    if (ret->init()) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

CCBReader* CCBProxy::createCCBreader()
{
    CCNodeLoaderLibrary* library = CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary();
    // The loader of a scene file's unnamed class is the shared library's,
    // made once as the library is: a package that reads a scene file does
    // not leave one of its own in the host's library when it stops.
    if (!library->getCCNodeLoader("")) {
        // Declared before the loader is made, so that both its making and its registration happen
        // while this object lives. It ends with the block, before the reader is made.
        talvo2d::PackageMemory::HostWork host;
        library->registerCCNodeLoader("", CCBLayerLoader::loader());
    }
    CCBReader* reader = new CCBReader(library);
    reader->autorelease();
    return reader;
}

CCNode* CCBProxy::readCCBFromFile(const char* pszFileName, CCBReader* pCCBReader, bool bSetOwner)
{
    // A missing reader and a null or empty file name give a null node, without the reader being
    // called.
    if (!pCCBReader || !pszFileName || !*pszFileName) return nullptr;
    if (bSetOwner) return pCCBReader->readNodeGraphFromFile(pszFileName, this);
    return pCCBReader->readNodeGraphFromFile(pszFileName);
}

// Most specific class first: every class stands before its bases.
const char* CCBProxy::getNodeTypeName(CCNode* pNode)
{
    if (!pNode) return nullptr;
    if (dynamic_cast<CCLabelTTF*>(pNode)) return "CCLabelTTF";
    if (dynamic_cast<CCLabelBMFont*>(pNode)) return "CCLabelBMFont";
    if (dynamic_cast<CCSprite*>(pNode)) return "CCSprite";
    if (dynamic_cast<CCControlButton*>(pNode)) return "CCControlButton";
    if (dynamic_cast<CCLayerGradient*>(pNode)) return "CCLayerGradient";
    if (dynamic_cast<CCLayerColor*>(pNode)) return "CCLayerColor";
    if (dynamic_cast<CCScale9Sprite*>(pNode)) return "CCScale9Sprite";
    if (dynamic_cast<CCMenu*>(pNode)) return "CCMenu";
    if (dynamic_cast<CCMenuItemAtlasFont*>(pNode)) return "CCMenuItemAtlasFont";
    if (dynamic_cast<CCMenuItemFont*>(pNode)) return "CCMenuItemFont";
    if (dynamic_cast<CCMenuItemLabel*>(pNode)) return "CCMenuItemLabel";
    if (dynamic_cast<CCMenuItemImage*>(pNode)) return "CCMenuItemImage";
    if (dynamic_cast<CCMenuItemToggle*>(pNode)) return "CCMenuItemToggle";
    if (dynamic_cast<CCMenuItemSprite*>(pNode)) return "CCMenuItemSprite";
    if (dynamic_cast<CCMenuItem*>(pNode)) return "CCMenuItem";
    // A subclass without a line of its own gets the name of the first listed class it derives
    // from: a CCBProxy answers "CCLayer" here.
    if (dynamic_cast<CCLayer*>(pNode)) return "CCLayer";
    if (dynamic_cast<CCParticleSystemQuad*>(pNode)) return "CCParticleSystemQuad";
    // A plain CCNode ends here, so null is returned only for a null node. The names are string
    // literals, which the caller must not free.
    return "No Support";
}

void CCBProxy::setCallback(CCNode* node, int handle)
{
    if (!node) return;
    // A node that is neither a menu item nor a button is left alone, without an error.
    if (CCMenuItem* item = dynamic_cast<CCMenuItem*>(node)) item->registerScriptTapHandler(handle);
    else if (CCControlButton* button = dynamic_cast<CCControlButton*>(node))
        button->addHandleOfControlEvent(handle, CCControlEventTouchUpInside);
}
