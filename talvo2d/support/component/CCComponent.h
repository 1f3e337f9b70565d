#ifndef TALVO2D_SUPPORT_COMPONENT_CCCOMPONENT_H
#define TALVO2D_SUPPORT_COMPONENT_CCCOMPONENT_H

#include "cocoa/CCObject.h"

#include <string>

NS_CC_BEGIN

class CCNode;

// A named object attached to one node that receives the node's per-frame
// update. The hooks do nothing here; derived components give them
// behaviour and set the name, under which the node stores them.
class CC_DLL CCComponent : public CCObject {
protected:
    CCComponent();

public:
    ~CCComponent() override;

    virtual bool init();
    virtual void onEnter();
    virtual void onExit();
    void update(float delta) override;
    virtual bool serialize(void* r);
    virtual bool isEnabled() const;
    virtual void setEnabled(bool b);

    static CCComponent* create();

    const char* getName() const;
    void setOwner(CCNode* pOwner);
    CCNode* getOwner() const;

protected:
    CCNode* m_pOwner;  // not retained
    std::string m_strName;
    bool m_bEnabled;
};

NS_CC_END

#endif
