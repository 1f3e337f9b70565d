#ifndef TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCTRANSITIONPROGRESS_H
#define TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCTRANSITIONPROGRESS_H

#include "layers_scenes_transitions_nodes/CCTransition.h"

NS_CC_BEGIN

class CCProgressTimer;
class CCRenderTexture;

// The tag of the progress node that the progress transitions add.
const int kSceneProgressTag = 0xC001;

// Wipes between the scenes with a progress timer over a snapshot of one
// of them, taken once when the transition enters. The plain class has no
// timer of its own and is refused; the six subclasses pick the timer.
class CCTransitionProgress : public CCTransitionScene
{
public:
    CCTransitionProgress();
    static CCTransitionProgress* create(float t, CCScene* scene);

    virtual void onEnter();
    virtual void onExit();

    float getFromPercentage() const { return m_fFromPercentage; }
    float getToPercentage() const { return m_fToPercentage; }
    CCScene* getCapturedScene() const { return m_pCapturedScene; }

protected:
    virtual void sceneOrder();
    virtual CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture);
    virtual void setupTransition();

    float m_fToPercentage;
    float m_fFromPercentage;
    // Not retained: the transition holds both scenes already.
    CCScene* m_pCapturedScene;
};

class CCTransitionProgressRadialCCW : public CCTransitionProgress
{
public:
    static CCTransitionProgressRadialCCW* create(float t, CCScene* scene);

protected:
    virtual CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture);
};

class CCTransitionProgressRadialCW : public CCTransitionProgress
{
public:
    static CCTransitionProgressRadialCW* create(float t, CCScene* scene);

protected:
    virtual CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture);
};

class CCTransitionProgressHorizontal : public CCTransitionProgress
{
public:
    static CCTransitionProgressHorizontal* create(float t, CCScene* scene);

protected:
    virtual CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture);
};

class CCTransitionProgressVertical : public CCTransitionProgress
{
public:
    static CCTransitionProgressVertical* create(float t, CCScene* scene);

protected:
    virtual CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture);
};

// The snapshot of the incoming scene grows from the centre over the live
// outgoing scene.
class CCTransitionProgressInOut : public CCTransitionProgress
{
public:
    static CCTransitionProgressInOut* create(float t, CCScene* scene);

protected:
    virtual CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture);
    virtual void sceneOrder();
    virtual void setupTransition();
};

class CCTransitionProgressOutIn : public CCTransitionProgress
{
public:
    static CCTransitionProgressOutIn* create(float t, CCScene* scene);

protected:
    virtual CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture);
};

NS_CC_END

#endif
