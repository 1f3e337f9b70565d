#ifndef TALVO2D_SUPPORT_COMPONENT_CCCOMPONENTCONTAINER_H
#define TALVO2D_SUPPORT_COMPONENT_CCCOMPONENTCONTAINER_H

#include "platform/CCPlatformMacros.h"

NS_CC_BEGIN

class CCComponent;
class CCDictionary;
class CCNode;

// The components of one node, by name. Owned by the node; not
// reference-counted.
class CC_DLL CCComponentContainer {
protected:
    CCComponentContainer(CCNode* pNode);

public:
    virtual ~CCComponentContainer();

    virtual CCComponent* get(const char* pName) const;
    virtual bool add(CCComponent* pCom);
    virtual bool remove(const char* pName);
    virtual void removeAll();
    virtual void visit(float fDelta);

    bool isEmpty() const;

private:
    void alloc();

    CCDictionary* m_pComponents;  // created with the first component
    CCNode* m_pOwner;             // not retained

    friend class CCNode;
};

NS_CC_END

#endif
