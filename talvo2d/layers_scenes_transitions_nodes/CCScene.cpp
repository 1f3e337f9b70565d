/*
 * Sets a scene up to fill the director's window, and fails to initialise when there is no
 * director.
 */
#include "layers_scenes_transitions_nodes/CCScene.h"

#include "CCDirector.h"
#include "support/CCPointExtension.h"

NS_CC_BEGIN

CCScene::CCScene()
{
    // With the anchor ignored for placing, position (0, 0) still puts the lower left corner at the
    // origin.
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(ccp(0.5f, 0.5f));
}

CCScene::~CCScene()
{
}

bool CCScene::init()
{
    CCDirector* pDirector = CCDirector::sharedDirector();
    if (!pDirector) {
        return false;
    }
    this->setContentSize(pDirector->getWinSize());
    return true;
}

CCScene* CCScene::create()
{
    CCScene* pRet = new CCScene();
    if (pRet && pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    CC_SAFE_DELETE(pRet);
    return nullptr;
}

NS_CC_END
