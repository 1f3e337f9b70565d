#ifndef TALVO2D_BASE_NODES_CCNODE_H
#define TALVO2D_BASE_NODES_CCNODE_H

#include "ccMacros.h"
#include "ccTypes.h"
#include "cocoa/CCAffineTransform.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "script_support/CCScriptEngineProtocol.h"
#include "shaders/ccGLStateCache.h"

NS_CC_BEGIN

class CCCamera;
class CCGridBase;
class CCTouch;
class CCSet;
class CCAction;
class CCActionManager;
class CCScheduler;
class CCGLProgram;
class CCComponent;
class CCComponentContainer;

enum {
    kCCNodeTagInvalid = -1,
};

// The script constants of the show and destroy events.
enum {
    KCCNodeOnShow = kCCNodeOnShow,
    KCCNodeOnDestroy = kCCNodeOnDestroy,
};

// Steps of the status machine that tells scripts when a node has really
// been shown.
enum {
    kCCNodeStatusCreated = 0,
    kCCNodeStatusDrawnOnce = 2,
    kCCNodeStatusSteady = 3,
    kCCNodeStatusDrawnTwice = 5,
    kCCNodeStatusDestroy = 6,
};

// The scene-graph node: a tree element ordered by z and arrival, placed by
// its transform, with its own schedules, actions, frame rate and events.
class CCNode : public CCObject
{
public:
    CCNode();
    virtual ~CCNode();

    virtual bool init();
    static CCNode* create();
    void heldObjects(CCHeldObjects& held) override;

    const char* description();

    // Frame rate this node asks the director for.
    virtual double getFPS();
    virtual void setFPS(float fps);

    virtual void setZOrder(int zOrder);
    virtual void _setZOrder(int z);
    virtual int getZOrder();

    virtual void setVertexZ(float vertexZ);
    virtual float getVertexZ();
    virtual void setScaleX(float fScaleX);
    virtual float getScaleX();
    virtual void setScaleY(float fScaleY);
    virtual float getScaleY();
    virtual void setScale(float scale);
    virtual float getScale();
    virtual void setPosition(const CCPoint& position);
    virtual const CCPoint& getPosition();
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y);
    virtual void setPositionX(float x);
    virtual float getPositionX(void);
    virtual void setPositionY(float y);
    virtual float getPositionY(void);
    virtual void setSkewX(float fSkewX);
    virtual float getSkewX();
    virtual void setSkewY(float fSkewY);
    virtual float getSkewY();
    virtual void setAnchorPoint(const CCPoint& anchorPoint);
    virtual const CCPoint& getAnchorPoint();
    virtual const CCPoint& getAnchorPointInPoints();
    virtual void setContentSize(const CCSize& contentSize);
    virtual const CCSize& getContentSize() const;
    virtual CCRect getTouchableRect();

    virtual void setVisible(bool visible);
    virtual bool isVisible();
    virtual void setRotation(float fRotation);
    virtual float getRotation();
    virtual void setRotationX(float fRotaionX);
    virtual float getRotationX();
    virtual void setRotationY(float fRotationY);
    virtual float getRotationY();
    virtual void setOrderOfArrival(unsigned int uOrderOfArrival);
    virtual unsigned int getOrderOfArrival();
    virtual void setGLServerState(ccGLServerState glServerState);
    virtual ccGLServerState getGLServerState();
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition();

    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    CCNode* getChildByTag(int tag);
    virtual CCArray* getChildren();
    unsigned int getChildrenCount(void) const;
    virtual void setParent(CCNode* parent);
    virtual CCNode* getParent();
    // The engine's own links, never an override's answer: what the engine
    // relies on (its walks, its batches, its checks) it reads here; the
    // forwarded getters above stay what a script asks and may override.
    CCArray* ownChildren() const { return m_pChildren; }
    CCNode* ownParent() const { return m_pParent; }
    // Whether this node's own list holds child (searched from the end,
    // where an add puts it).
    bool listsChild(const CCNode* child) const;
    // Sets the link to the parent whose list now holds this node, then
    // tells setParent (a script's override, maybe); whatever that does,
    // the link stays as the lists say: the parent's while its list holds
    // the node, else where the engine's own removal or add (which the
    // override may have asked for) left it. False when the parent's list
    // no longer holds the node: it is not that parent's child to enter.
    bool linkParent(CCNode* parent)
    {
        m_pParent = parent;
        setParent(parent);
        if (parent && !parent->listsChild(this)) return false;
        m_pParent = parent;
        return true;
    }
    // Whether this node takes new work (a child added, a system or a sprite
    // joining it as its batch): one whose count reached zero is being
    // freed, or waits to be at the end of the walk that holds it, and takes
    // none; refused, with a line that names who asked.
    bool acceptsNewWork(const char* who);
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(CCNode* child);
    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void removeChildByTag(int tag);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(CCNode* child, int zOrder);
    virtual void sortAllChildren();

    virtual CCGridBase* getGrid();
    virtual void setGrid(CCGridBase* pGrid);
    virtual int getTag() const;
    virtual void setTag(int nTag);
    virtual void* getUserData();
    virtual void setUserData(void* pUserData);
    virtual CCObject* getUserObject();
    virtual void setUserObject(CCObject* pUserObject);
    virtual CCGLProgram* getShaderProgram();
    virtual void setShaderProgram(CCGLProgram* pShaderProgram);
    virtual CCCamera* getCamera();
    virtual bool isRunning();
    virtual void registerScriptHandler(int handler);
    virtual void unregisterScriptHandler(void);
    int getScriptHandler() { return m_nScriptHandler; }

    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void cleanup(void);
    virtual void draw(void);
    virtual void visit(void);
    // One step of the show / destroy status machine.
    virtual void checkStatus();

    int getStatus() const { return m_nStatus; }
    void setStatus(int status) { m_nStatus = status; }

    virtual void setActionManager(CCActionManager* actionManager);
    virtual CCActionManager* getActionManager();
    CCAction* runAction(CCAction* action);
    void stopAllActions(void);
    void stopAction(CCAction* action);
    void stopActionByTag(int tag);
    CCAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions(void);

    virtual void setScheduler(CCScheduler* scheduler);
    virtual CCScheduler* getScheduler();
    void scheduleUpdate(void);
    void scheduleUpdateWithPriority(int priority);
    void scheduleUpdateWithPriorityLua(int nHandler, int priority);
    void unscheduleUpdate(void);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void schedule(SEL_SCHEDULE selector, float interval);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void schedule(SEL_SCHEDULE selector);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors(void);
    void resumeSchedulerAndActions(void);
    void pauseSchedulerAndActions(void);
    virtual void update(float delta);

    // Transforms.
    void transform(void);
    void transformAncestors(void);
    virtual void updateTransform(void);
    virtual CCAffineTransform nodeToParentTransform(void);
    virtual CCAffineTransform parentToNodeTransform(void);
    virtual CCAffineTransform nodeToWorldTransform(void);
    virtual CCAffineTransform worldToNodeTransform(void);
    CCRect boundingBox(void);
    void setAdditionalTransform(const CCAffineTransform& additionalTransform);

    CCPoint convertToNodeSpace(const CCPoint& worldPoint);
    CCPoint convertToWorldSpace(const CCPoint& nodePoint);
    CCPoint convertToNodeSpaceAR(const CCPoint& worldPoint);
    CCPoint convertToWorldSpaceAR(const CCPoint& nodePoint);
    CCPoint convertTouchToNodeSpace(CCTouch* touch);
    CCPoint convertTouchToNodeSpaceAR(CCTouch* touch);
    CCPoint convertToWindowSpace(const CCPoint& nodePoint);

    // Components.
    CCComponent* getComponent(const char* pName) const;
    virtual bool addComponent(CCComponent* pComponent);
    virtual bool removeComponent(const char* pName);
    virtual void removeAllComponents();

    // Touches that a layer offers to its touchable children.
    virtual bool nodeTouchBegan(CCTouch* pTouch);
    virtual bool nodeTouchMoved(CCTouch* pTouch);
    virtual bool nodeTouchEnded(CCTouch* pTouch);
    virtual bool nodeTouchesBegan(CCSet* pTouches);
    virtual bool nodeTouchesMoved(CCSet* pTouches);
    virtual bool nodeTouchesEnded(CCSet* pTouches);
    virtual bool isClicked(CCPoint p);
    void setNodeTouchEnabled(bool enabled) { m_bNodeTouchEnabled = enabled; }
    bool getNodeTouchEnabled() const { return m_bNodeTouchEnabled; }
    void setNodeTouchPassEnabled(bool enabled) { m_bNodeTouchPassEnabled = enabled; }
    bool getNodeTouchPassEnabled() const { return m_bNodeTouchPassEnabled; }

    // Process-wide arrival counter (tests reset it to see fresh numbers).
    static unsigned int s_globalOrderOfArrival;

    // A node this one draws, enters and leaves without its being a child
    // (a transition's scenes, a render texture's sprite) is a level below
    // it for the nesting limit, as a child is: holdLevel refuses (false,
    // with the refusal's line naming who) a node that would then hold
    // itself or nest past the limit (what names the node in the line).
    // The holder calls dropLevel when it lets go of the node.
    bool holdLevel(CCNode* below, const char* who, const char* what);
    void dropLevel(CCNode* below);

protected:
    // The nesting check of a new level below this node, and the cached
    // heights above raised, in one walk; false (refused, with a line
    // naming who and what) for a level that would hold itself or nest
    // too deep.
    bool acceptNesting(CCNode* below, const char* who, const char* what) {
        // Mostly this node's height already covers the new level: no walk.
        if (below != this && m_uNestingHeight > below->m_uNestingHeight) return true;
        return acceptNestingWalk(below, who, what);
    }
    // Whether entering or leaving this node may run a script: its own
    // handler, its children's, or those of the levels it holds (a
    // transition's scenes). One whose events run none cannot lose its last
    // reference in them, and is not held while they run.
    bool eventsMayRunScripts() const {
        return m_nScriptHandler != 0 || (m_pChildren && m_pChildren->count() > 0) || (m_pNestingLinks && holdsLevels());
    }
    // Called before this node's children list changes, so that the walks
    // over it in progress go on over the children as they were.
    void childrenWillChange() {
        if (m_pChildWalks) saveChildWalks();
    }
    // Room in the children list for extra more (the list made if there is
    // none), made before an add changes anything, so that a child is never
    // given a parent that does not hold it: false when the allocator
    // refuses it, with the add refused by the name of call (the script's
    // error at its line inside a script call, a log line otherwise) and
    // this node as it was.
    bool roomForChildren(unsigned int extra, const char* call);

private:
    friend class NodeEventHold;
    class ChildWalk;
    struct NestingLinks;
    enum class Nesting { kFits, kCycle, kCycleThroughLevel, kTooDeep };

    void childrenAlloc(void);
    bool holdsLevels() const;
    static unsigned int nestingHeightOf(CCNode* node);
    bool acceptNestingWalk(CCNode* below, const char* who, const char* what);
    Nesting raiseHeightsAbove(CCNode* below);
    static unsigned int heightFromLevels(CCNode* node);
    NestingLinks& nestingLinks();
    void saveChildWalks();
    // One of the node events, sent to each child (see ChildWalk).
    void childrenEvent(void (CCNode::*event)());
    // visit's own walk: the matrix, the grid, the children and draw.
    void visitWalk();
    void insertChild(CCNode* child, int z);
    void detachChild(CCNode* child, bool doCleanup);
    void sendNodeEvent(int event);


protected:
    float m_fRotationX;
    float m_fRotationY;
    float m_fScaleX;
    float m_fScaleY;
    float m_fVertexZ;
    CCPoint m_obPosition;
    float m_fSkewX;
    float m_fSkewY;
    CCPoint m_obAnchorPointInPoints;
    CCPoint m_obAnchorPoint;
    CCSize m_obContentSize;
    CCAffineTransform m_sAdditionalTransform;
    CCAffineTransform m_sTransform;
    CCAffineTransform m_sInverse;
    CCCamera* m_pCamera;
    CCGridBase* m_pGrid;
    int m_nZOrder;
    CCArray* m_pChildren;
    CCNode* m_pParent;
    int m_nTag;
    void* m_pUserData;
    CCObject* m_pUserObject;
    // Levels below this node (children and held levels) as last counted:
    // a bound from above once levels go, never below a level's own plus
    // one, for the nesting limit.
    unsigned int m_uNestingHeight = 0;

private:
    // Beside the parent and the height, which the same walks read.
    // Links to the levels this node holds and the nodes that hold it
    // that are not children and parents; most nodes have none.
    NestingLinks* m_pNestingLinks = nullptr;
    // The walks over this node's children in progress, innermost first.
    ChildWalk* m_pChildWalks = nullptr;

protected:
    CCGLProgram* m_pShaderProgram;
    ccGLServerState m_eGLServerState;
    unsigned int m_uOrderOfArrival;
    CCScheduler* m_pScheduler;
    CCActionManager* m_pActionManager;
    bool m_bRunning;
    bool m_bTransformDirty;
    bool m_bInverseDirty;
    bool m_bAdditionalTransformDirty;
    bool m_bVisible;
    bool m_bIgnoreAnchorPointForPosition;
    bool m_bReorderChildDirty;
    int m_nScriptHandler;
    int m_nUpdateScriptHandler;
    int m_eScriptType;
    CCComponentContainer* m_pComponentContainer;
    bool m_bNodeTouchEnabled;
    bool m_bNodeTouchPassEnabled;
    double m_dFPS;
    int m_nStatus;
};

NS_CC_END

#endif
