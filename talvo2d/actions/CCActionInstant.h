/*
 * Declares actions that act once: showing, hiding, toggling, removing, flipping or placing the
 * target, and calling back into C++ or a script. The classes down to CCPlace put their effect in
 * update. The callback classes after CCCallFunc override execute instead and inherit its update,
 * each with a callback signature of its own. The common base CCActionInstant also serves as a
 * mark: CCRepeat tests for it by dynamic_cast and counts such an action differently, so a new
 * instant action must derive from it.
 */
#ifndef TALVO2D_ACTIONS_CCACTIONINSTANT_H
#define TALVO2D_ACTIONS_CCACTIONINSTANT_H

#include "TypeInfo.h"
#include "actions/CCAction.h"

NS_CC_BEGIN

// Actions of zero length that do their whole effect in one update, so
// that one-off changes can stand inside timed compositions.
class CC_DLL CCActionInstant : public CCFiniteTimeAction
{
public:
    CCActionInstant() {}
    virtual ~CCActionInstant() {}

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual bool isDone(void) override;
    virtual void step(float dt) override;
    virtual void update(float time) override;
    virtual CCFiniteTimeAction* reverse(void) override;
};

class CC_DLL CCShow : public CCActionInstant
{
public:
    virtual void update(float time) override;
    virtual CCFiniteTimeAction* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    static CCShow* create();
};

class CC_DLL CCHide : public CCActionInstant
{
public:
    virtual void update(float time) override;
    virtual CCFiniteTimeAction* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    static CCHide* create();
};

// Declares no reverse of its own, unlike CCShow and CCHide, so the one from CCActionInstant
// answers for it.
class CC_DLL CCToggleVisibility : public CCActionInstant
{
public:
    virtual void update(float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    static CCToggleVisibility* create();
};

class CC_DLL CCRemoveSelf : public CCActionInstant
{
public:
    // This default and the default argument of create agree on true; change one and the other must
    // follow, or the two ways of making the action will differ.
    CCRemoveSelf() : m_bIsNeedCleanUp(true) {}
    virtual void update(float time) override;
    virtual CCFiniteTimeAction* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    static CCRemoveSelf* create(bool isNeedCleanUp = true);
    bool init(bool isNeedCleanUp);

protected:
    bool m_bIsNeedCleanUp;
};

// Flips a sprite; any other target is refused.
class CC_DLL CCFlipX : public CCActionInstant
{
public:
    // Gives the flag a definite value, so an action made without initWithFlipX does not read an
    // uninitialised bool.
    CCFlipX() : m_bFlipX(false) {}
    static CCFlipX* create(bool x);
    bool initWithFlipX(bool x);
    virtual void update(float time) override;
    virtual CCFiniteTimeAction* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

protected:
    bool m_bFlipX;
};

class CC_DLL CCFlipY : public CCActionInstant
{
public:
    CCFlipY() : m_bFlipY(false) {}
    static CCFlipY* create(bool y);
    bool initWithFlipY(bool y);
    virtual void update(float time) override;
    virtual CCFiniteTimeAction* reverse(void) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

protected:
    bool m_bFlipY;
};

class CC_DLL CCPlace : public CCActionInstant
{
public:
    static CCPlace* create(const CCPoint& pos);
    bool initWithPosition(const CCPoint& pos);
    virtual void update(float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

protected:
    // Held by value, so the point handed to create may be a temporary.
    CCPoint m_tPosition;
};

// Calls a member function of a target object, a script function (by
// handler id), or both. The action owns one reference to the script
// function and gives it back when it is destroyed.
class CC_DLL CCCallFunc : public CCActionInstant
{
public:
    // Overridden because this class holds a counted reference of its own, the selector target.
    void heldObjects(CCHeldObjects& held) override;
    CCCallFunc();
    virtual ~CCCallFunc();

    static CCCallFunc* create(CCObject* pSelectorTarget, SEL_CallFunc selector);
    static CCCallFunc* create(int nHandler);

    virtual bool initWithTarget(CCObject* pSelectorTarget);
    // The derived callback classes change this method and leave update alone, so work common to
    // the family belongs in update and the call itself here.
    virtual void execute();
    virtual void update(float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    inline CCObject* getTargetCallback() { return m_pSelectorTarget; }
    // The new target is retained before the old one is released: if the old target held the last
    // reference to the new one, the other order would destroy it in between. Null clears the
    // target.
    inline void setTargetCallback(CCObject* pSel)
    {
        if (pSel != m_pSelectorTarget) {
            CC_SAFE_RETAIN(pSel);
            CC_SAFE_RELEASE(m_pSelectorTarget);
            m_pSelectorTarget = pSel;
        }
    }
    inline int getScriptHandler() { return m_nScriptHandler; }

protected:
    CCObject* m_pSelectorTarget;
    int m_nScriptHandler;
    // The member callback, one kind for each class of the family.
    SEL_CallFunc m_pCallFunc;
    SEL_CallFuncN m_pCallFuncN;
    SEL_CallFuncND m_pCallFuncND;
    SEL_CallFuncO m_pCallFuncO;
};

class CC_DLL CCCallFuncN : public CCCallFunc, public TypeInfo
{
public:
    virtual long getClassTypeInfo() override;
    static CCCallFuncN* create(CCObject* pSelectorTarget, SEL_CallFuncN selector);
    static CCCallFuncN* create(int nHandler);
    using CCCallFunc::initWithTarget;
    // An overload, not an override, of the one-argument form. The using line above keeps that form
    // visible, which this declaration would otherwise hide.
    virtual bool initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncN selector);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void execute() override;
};

// Derives from CCCallFuncN, so a cast to that class matches this one too; code telling the two
// apart must test for this class first.
class CC_DLL CCCallFuncND : public CCCallFuncN
{
public:
    CCCallFuncND() : m_pData(nullptr) {}
    virtual long getClassTypeInfo() override;
    static CCCallFuncND* create(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d);
    using CCCallFuncN::initWithTarget;
    virtual bool initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void execute() override;

protected:
    // A bare pointer with no count. The class declares neither a destructor nor heldObjects for
    // it, so the data stays the caller's and has to outlive the action.
    void* m_pData;
};

// A sibling of CCCallFuncN, not a child of it: a cast to CCCallFuncN gives null here.
class CC_DLL CCCallFuncO : public CCCallFunc, public TypeInfo
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCCallFuncO();
    virtual ~CCCallFuncO();
    virtual long getClassTypeInfo() override;
    static CCCallFuncO* create(CCObject* pSelectorTarget, SEL_CallFuncO selector, CCObject* pObject);
    using CCCallFunc::initWithTarget;
    virtual bool initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncO selector, CCObject* pObject);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void execute() override;

    // Adds no reference; a caller that keeps the object past the action's life must retain it.
    inline CCObject* getObject() { return m_pObject; }

protected:
    CCObject* m_pObject;
};

NS_CC_END

#endif
