#ifndef TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCTRANSITION_H
#define TALVO2D_LAYERS_SCENES_TRANSITIONS_NODES_CCTRANSITION_H

#include "ccTypes.h"
#include "cocoa/CCGeometry.h"
#include "layers_scenes_transitions_nodes/CCScene.h"

NS_CC_BEGIN

class CCActionInterval;
class CCCallFunc;

// Left and up share 0, right and down share 1: a horizontal flip reads
// the value as left/right, a vertical one as up/down.
typedef enum : int {
    kCCTransitionOrientationLeftOver = 0,
    kCCTransitionOrientationRightOver = 1,
    kCCTransitionOrientationUpOver = 0,
    kCCTransitionOrientationDownOver = 1,
} tOrientation;

// The tag of the colour layer that the fade transitions add to themselves.
const int kSceneFadeTag = static_cast<int>(0xFADEFADEu);

// Transitions that ease their main action hand it through this.
class CCTransitionEaseScene
{
public:
    virtual ~CCTransitionEaseScene() {}
    virtual CCActionInterval* easeActionWithAction(CCActionInterval* action) = 0;
};

// A scene that the director runs in place of the running scene for a
// while: it draws the outgoing and the incoming scene, animates them with
// ordinary actions and, when its last action calls finish, hands the
// director the incoming scene on a later tick. Touch delivery is off
// while it runs.
class CCTransitionScene : public CCScene
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCTransitionScene();
    virtual ~CCTransitionScene();

    virtual void draw();
    virtual void onEnter();
    virtual void onExit();
    virtual void cleanup();

    static CCTransitionScene* create(float t, CCScene* scene);
    virtual bool initWithDuration(float t, CCScene* scene);

    void finish(void);
    void hideOutShowIn(void);

    // Unused elapsed time: a scheduler selector.
    void setNewScene(float dt);

    CCScene* getInScene() const { return m_pInScene; }
    CCScene* getOutScene() const { return m_pOutScene; }
    float getDuration() const { return m_fDuration; }
    bool isInSceneOnTop() const { return m_bInSceneOnTop; }

protected:
    virtual void sceneOrder();
    // The scene switch when the transition cannot play: the scenes are
    // put in place at once and the director is handed the incoming one
    // on the next tick, so touch delivery does not stay off.
    void finishAtOnce(const char* why);
    // Draws one of the two scenes.
    void visitScene(CCScene* scene);
    // The scenes' part of cleanup.
    void cleanScenes();
    // The last step of every transition's actions.
    CCCallFunc* finishAction();

    CCScene* m_pInScene;
    CCScene* m_pOutScene;
    float m_fDuration;
    bool m_bInSceneOnTop;
    bool m_bSendCleanupToScene;
    bool m_bCleanupInScene;
    bool m_bCleanupPending;
    // finish has scheduled the hand-over and it has not run yet: a second
    // finish (a script's, or a second action's) must not schedule another.
    bool m_bSwitchScheduled;
};

// A transition that also carries an orientation.
class CCTransitionSceneOriented : public CCTransitionScene
{
public:
    CCTransitionSceneOriented();
    virtual ~CCTransitionSceneOriented();

    static CCTransitionSceneOriented* create(float t, CCScene* scene, tOrientation orientation);
    virtual bool initWithDuration(float t, CCScene* scene, tOrientation orientation);
    using CCTransitionScene::initWithDuration;

    tOrientation getOrientation() const { return m_eOrientation; }

protected:
    // What tells the six flips apart: the orientation that selects the
    // first pair of angles, the tilt of each scene's axis, whether the
    // scenes zoom, and the zoom-flip-angular's second show step.
    struct FlipShape {
        tOrientation firstCase;
        float angleXIn;
        float angleXOut;
        bool zoom;
        bool showAgain;
    };
    // The flips' onEnter.
    void runFlip(const FlipShape& shape);

    tOrientation m_eOrientation;
};

// Rotates and zooms the outgoing scene away, then the incoming one in.
class CCTransitionRotoZoom : public CCTransitionScene
{
public:
    static CCTransitionRotoZoom* create(float t, CCScene* scene);
    virtual void onEnter();
};

// The outgoing scene shrinks and jumps away, the incoming jumps in.
class CCTransitionJumpZoom : public CCTransitionScene
{
public:
    static CCTransitionJumpZoom* create(float t, CCScene* scene);
    virtual void onEnter();
};

// The incoming scene moves in from the left over the outgoing one.
class CCTransitionMoveInL : public CCTransitionScene, public CCTransitionEaseScene
{
public:
    CCTransitionMoveInL();
    static CCTransitionMoveInL* create(float t, CCScene* scene);
    virtual void initScenes(void);
    virtual CCActionInterval* action(void);
    virtual CCActionInterval* easeActionWithAction(CCActionInterval* action);
    virtual void onEnter();
};

class CCTransitionMoveInR : public CCTransitionMoveInL
{
public:
    static CCTransitionMoveInR* create(float t, CCScene* scene);
    virtual void initScenes();
};

class CCTransitionMoveInT : public CCTransitionMoveInL
{
public:
    static CCTransitionMoveInT* create(float t, CCScene* scene);
    virtual void initScenes();
};

class CCTransitionMoveInB : public CCTransitionMoveInL
{
public:
    static CCTransitionMoveInB* create(float t, CCScene* scene);
    virtual void initScenes();
};

// Both scenes slide by one window width (height) less half a point.
class CCTransitionSlideInL : public CCTransitionScene, public CCTransitionEaseScene
{
public:
    static CCTransitionSlideInL* create(float t, CCScene* scene);
    virtual void initScenes(void);
    virtual CCActionInterval* action(void);
    virtual CCActionInterval* easeActionWithAction(CCActionInterval* action);
    virtual void onEnter();

protected:
    virtual void sceneOrder();
};

class CCTransitionSlideInR : public CCTransitionSlideInL
{
public:
    static CCTransitionSlideInR* create(float t, CCScene* scene);
    virtual void initScenes(void);
    virtual CCActionInterval* action(void);

protected:
    virtual void sceneOrder();
};

class CCTransitionSlideInB : public CCTransitionSlideInL
{
public:
    static CCTransitionSlideInB* create(float t, CCScene* scene);
    virtual void initScenes(void);
    virtual CCActionInterval* action(void);

protected:
    virtual void sceneOrder();
};

class CCTransitionSlideInT : public CCTransitionSlideInL
{
public:
    static CCTransitionSlideInT* create(float t, CCScene* scene);
    virtual void initScenes(void);
    virtual CCActionInterval* action(void);

protected:
    virtual void sceneOrder();
};

// The outgoing scene shrinks toward its left third, the incoming grows.
class CCTransitionShrinkGrow : public CCTransitionScene, public CCTransitionEaseScene
{
public:
    static CCTransitionShrinkGrow* create(float t, CCScene* scene);
    virtual void onEnter();
    virtual CCActionInterval* easeActionWithAction(CCActionInterval* action);
};

// The six flips turn the outgoing scene away in the first half and the
// incoming one in during the second, with the camera's orbit.
class CCTransitionFlipX : public CCTransitionSceneOriented
{
public:
    static CCTransitionFlipX* create(float t, CCScene* s, tOrientation o);
    static CCTransitionFlipX* create(float t, CCScene* s);
    virtual void onEnter();
};

class CCTransitionFlipY : public CCTransitionSceneOriented
{
public:
    static CCTransitionFlipY* create(float t, CCScene* s, tOrientation o);
    static CCTransitionFlipY* create(float t, CCScene* s);
    virtual void onEnter();
};

class CCTransitionFlipAngular : public CCTransitionSceneOriented
{
public:
    static CCTransitionFlipAngular* create(float t, CCScene* s, tOrientation o);
    static CCTransitionFlipAngular* create(float t, CCScene* s);
    virtual void onEnter();
};

class CCTransitionZoomFlipX : public CCTransitionSceneOriented
{
public:
    static CCTransitionZoomFlipX* create(float t, CCScene* s, tOrientation o);
    static CCTransitionZoomFlipX* create(float t, CCScene* s);
    virtual void onEnter();
};

class CCTransitionZoomFlipY : public CCTransitionSceneOriented
{
public:
    static CCTransitionZoomFlipY* create(float t, CCScene* s, tOrientation o);
    static CCTransitionZoomFlipY* create(float t, CCScene* s);
    virtual void onEnter();
};

class CCTransitionZoomFlipAngular : public CCTransitionSceneOriented
{
public:
    static CCTransitionZoomFlipAngular* create(float t, CCScene* s, tOrientation o);
    static CCTransitionZoomFlipAngular* create(float t, CCScene* s);
    virtual void onEnter();
};

// Fades to a colour, swaps the scenes under it and fades back.
class CCTransitionFade : public CCTransitionScene
{
public:
    CCTransitionFade();
    virtual ~CCTransitionFade();

    static CCTransitionFade* create(float duration, CCScene* scene, const ccColor3B& color);
    static CCTransitionFade* create(float duration, CCScene* scene);

    virtual bool initWithDuration(float t, CCScene* scene, const ccColor3B& color);
    virtual bool initWithDuration(float t, CCScene* scene);
    virtual void onEnter();
    virtual void onExit();

    const ccColor4B& getFadeColor() const { return m_tFadeColor; }

protected:
    ccColor4B m_tFadeColor;
};

// Blends a snapshot of the outgoing scene away over one of the incoming.
class CCTransitionCrossFade : public CCTransitionScene
{
public:
    static CCTransitionCrossFade* create(float t, CCScene* scene);
    virtual void draw();
    virtual void onEnter();
    virtual void onExit();
};

// The outgoing scene's tiles switch off in random order.
class CCTransitionTurnOffTiles : public CCTransitionScene, public CCTransitionEaseScene
{
public:
    static CCTransitionTurnOffTiles* create(float t, CCScene* scene);
    virtual void onEnter();
    virtual CCActionInterval* easeActionWithAction(CCActionInterval* action);

protected:
    virtual void sceneOrder();
};

// Three columns (rows) of the picture slide out, the scenes swap, and
// they slide back together.
class CCTransitionSplitCols : public CCTransitionScene, public CCTransitionEaseScene
{
public:
    static CCTransitionSplitCols* create(float t, CCScene* scene);
    virtual CCActionInterval* action(void);
    virtual void onEnter();
    virtual CCActionInterval* easeActionWithAction(CCActionInterval* action);
};

class CCTransitionSplitRows : public CCTransitionSplitCols
{
public:
    static CCTransitionSplitRows* create(float t, CCScene* scene);
    virtual CCActionInterval* action(void);
};

// The outgoing scene's tiles shrink away in a sweep across the window.
class CCTransitionFadeTR : public CCTransitionScene, public CCTransitionEaseScene
{
public:
    static CCTransitionFadeTR* create(float t, CCScene* scene);
    virtual CCActionInterval* actionWithSize(const CCSize& size);
    virtual void onEnter();
    virtual CCActionInterval* easeActionWithAction(CCActionInterval* action);

protected:
    virtual void sceneOrder();
};

class CCTransitionFadeBL : public CCTransitionFadeTR
{
public:
    static CCTransitionFadeBL* create(float t, CCScene* scene);
    virtual CCActionInterval* actionWithSize(const CCSize& size);
};

class CCTransitionFadeUp : public CCTransitionFadeTR
{
public:
    static CCTransitionFadeUp* create(float t, CCScene* scene);
    virtual CCActionInterval* actionWithSize(const CCSize& size);
};

class CCTransitionFadeDown : public CCTransitionFadeTR
{
public:
    static CCTransitionFadeDown* create(float t, CCScene* scene);
    virtual CCActionInterval* actionWithSize(const CCSize& size);
};

NS_CC_END

#endif
