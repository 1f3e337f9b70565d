#ifndef TALVO2D_SUPPORT_COMPONENT_CCCOMPONENTCONTAINER_H
#define TALVO2D_SUPPORT_COMPONENT_CCCOMPONENTCONTAINER_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCComponent;
class CCDictionary;
class CCHeldObjects;
class CCNode;

// The components of one node, by name. Owned by the node; not
// reference-counted.
//
// The container starts and stops its node's per-frame update. The node
// class lives a layer above this one, so the constructor is a template
// over the node type: it is compiled in the node's own code, where the
// node is complete, and leaves the two calls behind as plain functions.
class CC_DLL CCComponentContainer {
protected:
    template <class TNode>
    CCComponentContainer(TNode* pNode)
        : m_pComponents(nullptr),
          m_pOwner(pNode),
          m_pfnScheduleUpdate([](CCNode* node) { static_cast<TNode*>(node)->scheduleUpdate(); }),
          m_pfnUnscheduleUpdate([](CCNode* node) { static_cast<TNode*>(node)->unscheduleUpdate(); }) {}

public:
    virtual ~CCComponentContainer();

    virtual CCComponent* get(const char* pName) const;
    virtual bool add(CCComponent* pCom);
    virtual bool remove(const char* pName);
    virtual void removeAll();
    virtual void visit(float fDelta);

    bool isEmpty() const;
    // The components, as their owner declares them (see CCObject).
    void heldObjects(CCHeldObjects& held);

private:
    void alloc();

    CCDictionary* m_pComponents;  // created with the first component
    CCNode* m_pOwner;             // not retained
    void (*m_pfnScheduleUpdate)(CCNode*);
    void (*m_pfnUnscheduleUpdate)(CCNode*);

    friend class CCNode;
};

NS_CC_END

#endif
