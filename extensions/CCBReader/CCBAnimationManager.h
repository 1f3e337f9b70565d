#ifndef EXTENSIONS_CCBREADER_CCBANIMATIONMANAGER_H
#define EXTENSIONS_CCBREADER_CCBANIMATIONMANAGER_H

#include "CCBReader/CCBKeyframe.h"
#include "CCBReader/CCBSequence.h"
#include "CCBReader/CCBSequenceProperty.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCDictionary.h"
#include "sprite_nodes/CCSpriteFrame.h"

#include <string>

namespace talvo2d {
namespace extension {

// Tags of the sequence machinery's actions on the root node.
enum
{
    kCCBSequenceCompletedTag = 10001,
    kCCBCallbackChannelTag = 10002,
    kCCBSoundChannelTag = 10003
};

class CCBAnimationManagerDelegate
{
public:
    virtual void animationSequenceCompleted(const char* name) = 0;
    virtual ~CCBAnimationManagerDelegate() {}
};

// The timeline player of one scene file: its sequences, the timelines of
// its nodes and their base values; runs a sequence as engine actions.
//
// Values come from files: before applying one the player checks its class
// against the property and the node's kind, and skips it with a log line
// when they do not fit. A sequence id that names no sequence (an auto-play
// or chained id among them) is refused, never run.
class CCBAnimationManager : public CCObject
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCBAnimationManager();
    virtual ~CCBAnimationManager();
    virtual bool init();

    bool jsControlled = false;

    CCArray* getSequences() { return sequences; }
    void setSequences(CCArray* seqs);
    int getAutoPlaySequenceId() const { return autoPlaySequenceId; }
    void setAutoPlaySequenceId(int autoPlaySequenceId) { this->autoPlaySequenceId = autoPlaySequenceId; }
    CCNode* getRootNode() { return rootNode; }
    void setRootNode(CCNode* pRootNode) { rootNode = pRootNode; }
    CCObject* getOwner() { return owner; }
    void setOwner(CCObject* pOwner) { owner = pOwner; }

    void addDocumentCallbackNode(CCNode* node);
    void addDocumentCallbackName(std::string name);
    void addDocumentOutletNode(CCNode* node);
    void addDocumentOutletName(std::string name);
    void setDocumentControllerName(const std::string& name) { documentControllerName = name; }
    std::string getDocumentControllerName() { return documentControllerName; }
    CCArray* getDocumentCallbackNames() { return documentCallbackNames; }
    CCArray* getDocumentCallbackNodes() { return documentCallbackNodes; }
    CCArray* getDocumentOutletNames() { return documentOutletNames; }
    CCArray* getDocumentOutletNodes() { return documentOutletNodes; }
    std::string getLastCompletedSequenceName() { return lastCompletedSequenceName; }
    CCArray* getKeyframeCallbacks() { return keyframeCallbacks; }

    const CCSize& getRootContainerSize() { return rootContainerSize; }
    void setRootContainerSize(const CCSize& rootContainerSize) { this->rootContainerSize = rootContainerSize; }

    CCBAnimationManagerDelegate* getDelegate() { return delegate; }
    void setDelegate(CCBAnimationManagerDelegate* pDelegate);

    const char* getRunningSequenceName();
    const CCSize& getContainerSize(CCNode* pNode);

    void addNode(CCNode* pNode, CCDictionary* pSeq);
    void setBaseValue(CCObject* pValue, CCNode* pNode, const char* pPropName);
    // Null when the node has no base value under the name.
    CCObject* getBaseValue(CCNode* pNode, const char* pPropName);
    void moveAnimationsFromNode(CCNode* fromNode, CCNode* toNode);
    // Forgets every node's timelines and base values and the root node:
    // what a failed read registered.
    void forgetNodes();
    // Holds a node that a script registered, for the player's lifetime:
    // the player keeps nodes by address.
    void keepNode(CCNode* pNode);

    void setCallFunc(CCCallFunc* callFunc, const std::string& callbackNamed);

    int getSequenceId(const char* pSequenceName);
    CCBSequence* getSequence(int nSequenceId);

    void runAnimationsForSequenceIdTweenDuration(int nSeqId, float fTweenDuration);
    void runAnimationsForSequenceNamedTweenDuration(const char* pName, float fTweenDuration);
    void runAnimationsForSequenceNamed(const char* pName);
    void runAnimations(const char* pName, float fTweenDuration) { runAnimationsForSequenceNamedTweenDuration(pName, fTweenDuration); }
    void runAnimations(const char* pName) { runAnimationsForSequenceNamed(pName); }
    void runAnimations(int nSeqId, float fTweenDuraiton) { runAnimationsForSequenceIdTweenDuration(nSeqId, fTweenDuraiton); }

    void setAnimationCompletedCallback(CCObject* target, SEL_CallFunc callbackFunc);
    void sequenceCompleted();
    void debug() {}

    CCActionInterval* getAction(CCBKeyframe* pKeyframe0, CCBKeyframe* pKeyframe1, const char* pPropName, CCNode* pNode);
    CCActionInterval* getEaseAction(CCActionInterval* pAction, int nEasingType, float fEasingOpt);
    void setAnimatedProperty(const char* pPropName, CCNode* pNode, CCObject* pValue, float fTweenDuraion);
    void setFirstFrame(CCNode* pNode, CCBSequenceProperty* pSeqProp, float fTweenDuration);
    void runAction(CCNode* pNode, CCBSequenceProperty* pSeqProp, float fTweenDuration);
    CCObject* actionForCallbackChannel(CCBSequenceProperty* channel);
    CCObject* actionForSoundChannel(CCBSequenceProperty* channel);

private:
    void setRunningSequence(CCBSequence* seq);

    CCArray* sequences = nullptr;
    CCDictionary* nodeSequences = nullptr;
    CCDictionary* baseValues = nullptr;
    int autoPlaySequenceId = 0;
    CCNode* rootNode = nullptr;
    CCSize rootContainerSize;
    CCBAnimationManagerDelegate* delegate = nullptr;
    CCBSequence* runningSequence = nullptr;
    CCArray* documentOutletNames = nullptr;
    CCArray* documentOutletNodes = nullptr;
    CCArray* documentCallbackNames = nullptr;
    CCArray* documentCallbackNodes = nullptr;
    CCArray* keyframeCallbacks = nullptr;
    CCDictionary* keyframeCallFuncs = nullptr;
    std::string documentControllerName;
    std::string lastCompletedSequenceName;
    SEL_CallFunc completedCallbackSelector = nullptr;
    CCObject* completedCallbackTarget = nullptr;
    CCObject* owner = nullptr;
    CCArray* mKeptNodes = nullptr;
};

class CCBSetSpriteFrame : public CCActionInstant
{
public:
    void heldObjects(CCHeldObjects& held) override;
    virtual ~CCBSetSpriteFrame();
    static CCBSetSpriteFrame* create(CCSpriteFrame* pSpriteFrame);
    bool initWithSpriteFrame(CCSpriteFrame* pSpriteFrame);
    virtual void update(float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

private:
    CCSpriteFrame* mSpriteFrame = nullptr;
};

// Plays a sound file once through the audio facade; pitch, pan and gain
// are kept and copied but the facade's one-argument call takes none.
class CCBSoundEffect : public CCActionInstant
{
public:
    static CCBSoundEffect* actionWithSoundFile(const std::string& file, float pitch, float pan, float gain);
    bool initWithSoundFile(const std::string& file, float pitch, float pan, float gain);
    virtual void update(float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

private:
    std::string mSoundFile;
    float mPitch = 0, mPan = 0, mGain = 0;
};

// Rotation to an angle without folding the way into -180..180: a turn
// from 350 to 10 degrees goes back through 340 degrees.
class CCBRotateTo : public CCActionInterval
{
public:
    static CCBRotateTo* create(float fDuration, float fAngle);
    bool initWithDuration(float fDuration, float fAngle);
    virtual void update(float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pNode) override;

protected:
    // The node's angle this action drives (Z, X or Y rotation).
    virtual float angleOf(CCNode* pNode);
    virtual void setAngleOf(CCNode* pNode, float angle);
    virtual CCBRotateTo* newSameKind();

    float mStartAngle = 0;
    float mDstAngle = 0;
    float mDiffAngle = 0;
};

class CCBRotateXTo : public CCBRotateTo
{
public:
    static CCBRotateXTo* create(float fDuration, float fAngle);

protected:
    float angleOf(CCNode* pNode) override { return pNode->getRotationX(); }
    void setAngleOf(CCNode* pNode, float angle) override { pNode->setRotationX(angle); }
    CCBRotateTo* newSameKind() override { return new CCBRotateXTo(); }
};

class CCBRotateYTo : public CCBRotateTo
{
public:
    static CCBRotateYTo* create(float fDuration, float fAngle);

protected:
    float angleOf(CCNode* pNode) override { return pNode->getRotationY(); }
    void setAngleOf(CCNode* pNode, float angle) override { pNode->setRotationY(angle); }
    CCBRotateTo* newSameKind() override { return new CCBRotateYTo(); }
};

// Jumps to the end value on the first step of a segment and holds it.
class CCBEaseInstant : public CCActionEase
{
public:
    static CCBEaseInstant* create(CCActionInterval* pAction);
    virtual void update(float dt) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;
};

}  // namespace extension
}  // namespace talvo2d

#endif
