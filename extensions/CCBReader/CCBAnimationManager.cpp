/*
 * Plays keyframed timelines on a tree of nodes by turning them into engine actions. The tables of
 * sequences, node timelines and base values, the last two keyed by node address, and the root node
 * must be set before a run. A run puts each live node at its first frame, starts its keyframe
 * actions and returns properties without a timeline to their base values. A timed callback on the
 * root then ends the run, tells the listeners and starts the chained sequence. The action classes
 * further down cover steps such as frame changes, sounds, absolute rotation and instant easing.
 */
#include "CCBReader/CCBAnimationManager.h"

#include "CCBReader/CCBReader.h"
#include "CCBReader/CCBRelativePositioning.h"
#include "CCBReader/CCBSelectorResolver.h"
#include "CCBReader/CCBValue.h"
#include "SimpleAudioEngine.h"
#include "actions/ActionCopy.h"
#include "base_nodes/CCRGBAProtocol.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "sprite_nodes/CCSprite.h"
#include "support/InputCheck.h"

#include <cstdlib>
#include <set>
#include <unordered_set>

namespace talvo2d {
namespace extension {

namespace {

// The value classes a keyframe or base value may hold for a property;
// null (after a log line) when the value does not fit.
CCBValue* scalarOf(CCObject* value, int type, const char* prop)
{
    CCBValue* v = dynamic_cast<CCBValue*>(value);
    // The type has to match exactly. Rotation asks for kFloatValue, so an integer value is refused
    // rather than converted.
    if (v && v->getType() == type) return v;
    CCLog("CCBAnimationManager: the value of %s does not fit the property; skipped", prop);
    return nullptr;
}

// A pair of floats (a keyframe) or a pair with its type (a base value).
bool pairOf(CCObject* value, const char* prop, float* x, float* y)
{
    CCArray* a = dynamic_cast<CCArray*>(value);
    // More than two entries are allowed, so a base value that carries its type third passes too. x
    // and y are written only on success, and callers must not read them after a false return.
    if (a && a->count() >= 2) {
        CCBValue* vx = dynamic_cast<CCBValue*>(a->objectAtIndex(0));
        CCBValue* vy = dynamic_cast<CCBValue*>(a->objectAtIndex(1));
        if (vx && vy && vx->getType() == kFloatValue && vy->getType() == kFloatValue) {
            *x = vx->getFloatValue();
            *y = vy->getFloatValue();
            return true;
        }
    }
    CCLog("CCBAnimationManager: the value of %s does not fit the property; skipped", prop);
    return false;
}

// The position or scale type kept third in a node's base value; 0 without one.
int typeOfBase(CCObject* base)
{
    // A null base takes the same way out as a wrong class, because dynamic_cast of null gives
    // null. Callers can therefore pass the result of getBaseValue unchecked.
    CCArray* a = dynamic_cast<CCArray*>(base);
    if (!a || a->count() < 3) return 0;
    CCBValue* t = dynamic_cast<CCBValue*>(a->objectAtIndex(2));
    return t && t->getType() == kIntValue ? t->getIntValue() : 0;
}

CCRGBAProtocol* colouredNode(CCNode* node, const char* prop)
{
    // The colour interface is reached by a cast across from CCNode, which works only if the node's
    // own class implements it.
    CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(node);
    if (!rgba) CCLog("CCBAnimationManager: %s on a node without colour; skipped", prop);
    return rgba;
}

CCSprite* spriteNode(CCNode* node, const char* prop)
{
    CCSprite* sprite = dynamic_cast<CCSprite*>(node);
    if (!sprite) CCLog("CCBAnimationManager: %s on a node that is not a sprite; skipped", prop);
    return sprite;
}

// The texts of a channel keyframe's value, or null when it holds none.
// The delay from the last keyframe of a channel to this one, appended
// when there is one; the keyframe's time becomes the last time.
void appendDelay(CCArray* actions, CCBKeyframe* keyframe, float* lastKeyframeTime)
{
    // Channel times count from the start of the sequence, while a delay counts from the step
    // before it. Keyframes at 0.5, 0.5 and 2 give a delay of 0.5, none, and 1.5.
    const float timeSinceLastKeyframe = keyframe->getTime() - *lastKeyframeTime;
    *lastKeyframeTime = keyframe->getTime();
    if (timeSinceLastKeyframe > 0) actions->addObject(CCDelayTime::create(timeSinceLastKeyframe));
}

void collectTree(CCNode* node, std::unordered_set<CCNode*>* out)
{
    // A failed insert means the node was already visited, so a subtree reached both from the root
    // and from the kept nodes is walked only once.
    if (!node || !out->insert(node).second) return;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(node->ownChildren(), child) { collectTree(static_cast<CCNode*>(child), out); }
}

// Null stands for a value that is no array, an array too short, or an entry that is not a text.
// The channel builders skip the keyframe in each case.
CCString* textAt(CCObject* value, unsigned int i)
{
    CCArray* a = dynamic_cast<CCArray*>(value);
    if (!a || a->count() <= i) return nullptr;
    return dynamic_cast<CCString*>(a->objectAtIndex(i));
}

}  // namespace

CCBAnimationManager::CCBAnimationManager() { init(); }

bool CCBAnimationManager::init()
{
    // Old tables are released first, so init can be called again to start afresh. This needs every
    // pointer here to be null or a held reference on entry. The root node, the delegate and the
    // kept nodes are left as they are.
    CC_SAFE_RELEASE(sequences);
    CC_SAFE_RELEASE(nodeSequences);
    CC_SAFE_RELEASE(baseValues);
    CC_SAFE_RELEASE(documentOutletNames);
    CC_SAFE_RELEASE(documentOutletNodes);
    CC_SAFE_RELEASE(documentCallbackNames);
    CC_SAFE_RELEASE(documentCallbackNodes);
    CC_SAFE_RELEASE(keyframeCallbacks);
    CC_SAFE_RELEASE(keyframeCallFuncs);
    sequences = newRetainedArray();
    nodeSequences = new CCDictionary();
    baseValues = new CCDictionary();
    documentOutletNames = newRetainedArray();
    documentOutletNodes = newRetainedArray();
    documentCallbackNames = newRetainedArray();
    documentCallbackNodes = newRetainedArray();
    keyframeCallbacks = newRetainedArray();
    keyframeCallFuncs = new CCDictionary();
    CC_SAFE_RELEASE(completedCallbackTarget);
    completedCallbackTarget = nullptr;
    completedCallbackSelector = nullptr;
    setRunningSequence(nullptr);
    return true;
}

CCBAnimationManager::~CCBAnimationManager()
{
    CC_SAFE_RELEASE(sequences);
    CC_SAFE_RELEASE(nodeSequences);
    CC_SAFE_RELEASE(baseValues);
    CC_SAFE_RELEASE(documentOutletNames);
    CC_SAFE_RELEASE(documentOutletNodes);
    CC_SAFE_RELEASE(documentCallbackNames);
    CC_SAFE_RELEASE(documentCallbackNodes);
    CC_SAFE_RELEASE(keyframeCallbacks);
    CC_SAFE_RELEASE(keyframeCallFuncs);
    CC_SAFE_RELEASE(completedCallbackTarget);
    CC_SAFE_RELEASE(mKeptNodes);
    CC_SAFE_RELEASE(runningSequence);
    // The root is only cleared and not released, as the player holds no reference to it.
    rootNode = nullptr;
    setDelegate(nullptr);
}

// The player keeps what it is given: a script may drop its own reference.
void CCBAnimationManager::setSequences(CCArray* seqs)
{
    // Retaining before releasing matters when the same array is set again: the other order could
    // free it in between.
    CC_SAFE_RETAIN(seqs);
    CC_SAFE_RELEASE(sequences);
    sequences = seqs;
}

void CCBAnimationManager::setDelegate(CCBAnimationManagerDelegate* pDelegate)
{
    // The delegate type is an interface, so its reference count is reached through a cast. A
    // delegate that is not a CCObject is not counted, and its owner has to keep it alive or clear
    // it here.
    CC_SAFE_RELEASE(dynamic_cast<CCObject*>(delegate));
    delegate = pDelegate;
    CC_SAFE_RETAIN(dynamic_cast<CCObject*>(delegate));
}

void CCBAnimationManager::addDocumentCallbackNode(CCNode* node)
{
    if (node) documentCallbackNodes->addObject(node);
}

void CCBAnimationManager::addDocumentCallbackName(std::string name)
{
    documentCallbackNames->addObject(CCString::create(name));
}

void CCBAnimationManager::addDocumentOutletNode(CCNode* node)
{
    if (node) documentOutletNodes->addObject(node);
}

void CCBAnimationManager::addDocumentOutletName(std::string name)
{
    documentOutletNames->addObject(CCString::create(name));
}

const char* CCBAnimationManager::getRunningSequenceName()
{
    // Null when nothing runs. This is also the case when sequenceCompleted begins to call its
    // listeners; they can read lastCompletedSequenceName instead.
    return runningSequence ? runningSequence->getName() : nullptr;
}

const CCSize& CCBAnimationManager::getContainerSize(CCNode* pNode)
{
    // A null node stands for the parent of a node that has none, so such a node is placed relative
    // to the root container's size.
    return pNode ? pNode->getContentSize() : rootContainerSize;
}

void CCBAnimationManager::addNode(CCNode* pNode, CCDictionary* pSeq)
{
    if (!pNode || !pSeq) return;
    // The key is the node's address and the node itself is not retained. An entry can therefore
    // outlive its node, which is why a run checks addresses against the live tree.
    nodeSequences->setObject(pSeq, reinterpret_cast<intptr_t>(pNode));
}

void CCBAnimationManager::setBaseValue(CCObject* pValue, CCNode* pNode, const char* pPropName)
{
    if (!pValue || !pNode || !pPropName) return;
    const intptr_t key = reinterpret_cast<intptr_t>(pNode);
    // Base values sit in two levels, first by node address and then by property name. The inner
    // dictionary is created with a node's first value.
    CCDictionary* props = static_cast<CCDictionary*>(baseValues->objectForKey(key));
    if (!props) {
        props = CCDictionary::create();
        baseValues->setObject(props, key);
    }
    props->setObject(pValue, pPropName);
}

CCObject* CCBAnimationManager::getBaseValue(CCNode* pNode, const char* pPropName)
{
    CCDictionary* props = static_cast<CCDictionary*>(baseValues->objectForKey(reinterpret_cast<intptr_t>(pNode)));
    return props && pPropName ? props->objectForKey(pPropName) : nullptr;
}

void CCBAnimationManager::moveAnimationsFromNode(CCNode* fromNode, CCNode* toNode)
{
    if (!fromNode || !toNode) return;
    const intptr_t from = reinterpret_cast<intptr_t>(fromNode), to = reinterpret_cast<intptr_t>(toNode);
    if (CCObject* base = baseValues->objectForKey(from)) {
        // The entry is held while it changes keys, so that it does not depend on the dictionary's
        // reference alone during the move.
        CCObjectKeptAlive keep(base);
        baseValues->setObject(base, to);
        baseValues->removeObjectForKey(from);
    }
    if (CCObject* seqs = nodeSequences->objectForKey(from)) {
        CCObjectKeptAlive keep(seqs);
        nodeSequences->setObject(seqs, to);
        nodeSequences->removeObjectForKey(from);
    }
}

void CCBAnimationManager::forgetNodes()
{
    // Everything that refers to nodes is emptied, apart from the nodes held by keepNode. Sequences
    // and names stay, but a run is refused until a root is set again.
    nodeSequences->removeAllObjects();
    baseValues->removeAllObjects();
    documentOutletNodes->removeAllObjects();
    documentCallbackNodes->removeAllObjects();
    rootNode = nullptr;
    setRunningSequence(nullptr);
}

// The running sequence is held: a script may empty the sequence array
// while it runs.
void CCBAnimationManager::setRunningSequence(CCBSequence* seq)
{
    CC_SAFE_RETAIN(seq);
    CC_SAFE_RELEASE(runningSequence);
    runningSequence = seq;
}

void CCBAnimationManager::keepNode(CCNode* pNode)
{
    if (!pNode) return;
    // The array is made on first use, and the check for duplicates means one reference for each
    // node. Kept nodes and their children count as live in a run even outside the root's tree.
    if (!mKeptNodes) mKeptNodes = newRetainedArray();
    if (!mKeptNodes->containsObject(pNode)) mKeptNodes->addObject(pNode);
}

void CCBAnimationManager::setCallFunc(CCCallFunc* callFunc, const std::string& callbackNamed)
{
    // The name must have the form that actionForCallbackChannel looks up: the target type, a colon
    // and the selector, such as "1:onHit".
    if (callFunc) keyframeCallFuncs->setObject(callFunc, callbackNamed);
}

int CCBAnimationManager::getSequenceId(const char* pSequenceName)
{
    // -1 means not found, and the run method refuses it. If two sequences share a name, the first
    // in the array wins.
    if (!pSequenceName) return -1;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(sequences, obj)
    {
        CCBSequence* seq = dynamic_cast<CCBSequence*>(obj);
        if (seq && std::string(pSequenceName) == seq->getName()) return seq->getSequenceId();
    }
    return -1;
}

CCBSequence* CCBAnimationManager::getSequence(int nSequenceId)
{
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(sequences, obj)
    {
        CCBSequence* seq = dynamic_cast<CCBSequence*>(obj);
        if (seq && seq->getSequenceId() == nSequenceId) return seq;
    }
    return nullptr;
}

CCActionInterval* CCBAnimationManager::getAction(CCBKeyframe* pKeyframe0, CCBKeyframe* pKeyframe1,
                                                 const char* pPropName, CCNode* pNode)
{
    // Only the end keyframe is required. Without a start keyframe the time counts from 0, which
    // setAnimatedProperty uses for its tween. Keyframes at 1 and 1.5 give a duration of 0.5.
    if (!pKeyframe1 || !pPropName || !pNode) return nullptr;
    float duration = pKeyframe1->getTime() - (pKeyframe0 ? pKeyframe0->getTime() : 0);
    if (duration < 0) duration = 0;
    // Only the value at the end is used. The action starts from whatever the node shows at that
    // moment, so the first frame has to be set before a chain of these runs.
    CCObject* value = pKeyframe1->getValue();
    const std::string name = pPropName;

    if (name == "rotation" || name == "rotationX" || name == "rotationY") {
        CCBValue* v = scalarOf(value, kFloatValue, pPropName);
        if (!v) return nullptr;
        if (name == "rotation") return CCBRotateTo::create(duration, v->getFloatValue());
        if (name == "rotationX") return CCBRotateXTo::create(duration, v->getFloatValue());
        return CCBRotateYTo::create(duration, v->getFloatValue());
    }
    if (name == "opacity") {
        CCBValue* v = scalarOf(value, kUnsignedCharValue, pPropName);
        if (!v || !colouredNode(pNode, pPropName)) return nullptr;
        return CCFadeTo::create(duration, v->getByteValue());
    }
    if (name == "color") {
        ccColor3BWapper* c = dynamic_cast<ccColor3BWapper*>(value);
        if (!c) {
            CCLog("CCBAnimationManager: the value of %s does not fit the property; skipped", pPropName);
            return nullptr;
        }
        if (!colouredNode(pNode, pPropName)) return nullptr;
        const ccColor3B& col = c->getColor();
        return CCTintTo::create(duration, col.r, col.g, col.b);
    }
    if (name == "visible") {
        CCBValue* v = scalarOf(value, kBoolValue, pPropName);
        if (!v) return nullptr;
        // Show and hide are separate classes, so both are cast to a common base to let the
        // conditional pick one.
        CCFiniteTimeAction* change = v->getBoolValue() ? static_cast<CCFiniteTimeAction*>(CCShow::create())
                                                       : static_cast<CCFiniteTimeAction*>(CCHide::create());
        // Visibility cannot be blended, so it waits out the whole segment and switches at the time
        // of the second keyframe. Frames of a sprite are handled the same way below.
        return CCSequence::createWithTwoActions(CCDelayTime::create(duration), change);
    }
    if (name == "displayFrame") {
        CCSpriteFrame* frame = dynamic_cast<CCSpriteFrame*>(value);
        if (!frame) {
            CCLog("CCBAnimationManager: the value of %s does not fit the property; skipped", pPropName);
            return nullptr;
        }
        if (!spriteNode(pNode, pPropName)) return nullptr;
        return CCSequence::createWithTwoActions(CCDelayTime::create(duration), CCBSetSpriteFrame::create(frame));
    }
    if (name == "position") {
        float x, y;
        if (!pairOf(value, pPropName, &x, &y)) return nullptr;
        // A keyframe holds only the pair. How the numbers are to be read, for example relative to
        // the parent's size, comes from the type in the node's base value.
        const int type = typeOfBase(getBaseValue(pNode, pPropName));
        return CCMoveTo::create(duration, getAbsolutePosition(CCPoint(x, y), type, getContainerSize(pNode->ownParent()), pPropName));
    }
    if (name == "scale") {
        float x, y;
        if (!pairOf(value, pPropName, &x, &y)) return nullptr;
        // With this type the stored scale is relative to the resolution: 0.5 at a resolution scale
        // of 2 becomes 1. The other types are used as stored.
        if (typeOfBase(getBaseValue(pNode, pPropName)) == kCCBScaleTypeMultiplyResolution) {
            x *= __ccbResolutionScale;
            y *= __ccbResolutionScale;
        }
        return CCScaleTo::create(duration, x, y);
    }
    if (name == "skew") {
        float x, y;
        if (!pairOf(value, pPropName, &x, &y)) return nullptr;
        return CCSkewTo::create(duration, x, y);
    }
    CCLog("CCBReader: Failed to create animation for property: %s", pPropName);
    return nullptr;
}

CCActionInterval* CCBAnimationManager::getEaseAction(CCActionInterval* pAction, int nEasingType, float fEasingOpt)
{
    // The sequences made for visibility and sprite frames are a delay followed by a switch. Easing
    // would distort the delay and so move the moment of the switch, so they are returned
    // unchanged.
    if (!pAction || dynamic_cast<CCSequence*>(pAction)) return pAction;
    // Type 1 is linear and needs no wrapper. The option is used by types 2 to 7 only; the bounce
    // and back kinds take none, and an unknown type runs linearly after a log line.
    switch (nEasingType) {
    case 1: return pAction;
    case 0: return CCBEaseInstant::create(pAction);
    case 2: return CCEaseIn::create(pAction, fEasingOpt);
    case 3: return CCEaseOut::create(pAction, fEasingOpt);
    case 4: return CCEaseInOut::create(pAction, fEasingOpt);
    case 5: return CCEaseElasticIn::create(pAction, fEasingOpt);
    case 6: return CCEaseElasticOut::create(pAction, fEasingOpt);
    case 7: return CCEaseElasticInOut::create(pAction, fEasingOpt);
    case 8: return CCEaseBounceIn::create(pAction);
    case 9: return CCEaseBounceOut::create(pAction);
    case 10: return CCEaseBounceInOut::create(pAction);
    case 11: return CCEaseBackIn::create(pAction);
    case 12: return CCEaseBackOut::create(pAction);
    case 13: return CCEaseBackInOut::create(pAction);
    default:
        CCLog("CCBReader: Unkown easing type %d", nEasingType);
        return pAction;
    }
}

void CCBAnimationManager::setAnimatedProperty(const char* pPropName, CCNode* pNode, CCObject* pValue, float fTweenDuration)
{
    if (!pPropName || !pNode) return;
    // With a tween time the change becomes an action towards the value, built from a temporary
    // keyframe at that time. 0.3 gives an action of 0.3 seconds from the current state. Without
    // one the value is set at once.
    if (fTweenDuration > 0) {
        CCBKeyframe* kf = new CCBKeyframe();
        kf->autorelease();
        kf->setValue(pValue);
        kf->setTime(fTweenDuration);
        kf->setEasingType(1);
        if (CCActionInterval* action = getAction(nullptr, kf, pPropName, pNode)) pNode->runAction(action);
        return;
    }
    const std::string name = pPropName;
    if (name == "position") {
        float x, y;
        if (!pairOf(pValue, pPropName, &x, &y)) return;
        const int type = typeOfBase(getBaseValue(pNode, pPropName));
        pNode->setPosition(getAbsolutePosition(CCPoint(x, y), type, getContainerSize(pNode->ownParent()), pPropName));
    } else if (name == "scale") {
        float x, y;
        if (!pairOf(pValue, pPropName, &x, &y)) return;
        setRelativeScale(pNode, x, y, typeOfBase(getBaseValue(pNode, pPropName)), pPropName);
    } else if (name == "skew") {
        float x, y;
        if (!pairOf(pValue, pPropName, &x, &y)) return;
        pNode->setSkewX(x);
        pNode->setSkewY(y);
    } else if (name == "rotation" || name == "rotationX" || name == "rotationY") {
        CCBValue* v = scalarOf(pValue, kFloatValue, pPropName);
        if (!v) return;
        if (name == "rotation") pNode->setRotation(v->getFloatValue());
        else if (name == "rotationX") pNode->setRotationX(v->getFloatValue());
        else pNode->setRotationY(v->getFloatValue());
    } else if (name == "opacity") {
        CCBValue* v = scalarOf(pValue, kUnsignedCharValue, pPropName);
        // The node is checked only when the value fits, so one mismatch gives one log line, and v
        // is known to be set wherever rgba is.
        CCRGBAProtocol* rgba = v ? colouredNode(pNode, pPropName) : nullptr;
        if (rgba) rgba->setOpacity(v->getByteValue());
    } else if (name == "color") {
        ccColor3BWapper* c = dynamic_cast<ccColor3BWapper*>(pValue);
        if (!c) {
            CCLog("CCBAnimationManager: the value of %s does not fit the property; skipped", pPropName);
            return;
        }
        if (CCRGBAProtocol* rgba = colouredNode(pNode, pPropName)) rgba->setColor(c->getColor());
    } else if (name == "displayFrame") {
        CCSpriteFrame* frame = dynamic_cast<CCSpriteFrame*>(pValue);
        if (!frame) {
            CCLog("CCBAnimationManager: the value of %s does not fit the property; skipped", pPropName);
            return;
        }
        if (CCSprite* sprite = spriteNode(pNode, pPropName)) sprite->setDisplayFrame(frame);
    } else if (name == "visible") {
        CCBValue* v = scalarOf(pValue, kBoolValue, pPropName);
        if (v) pNode->setVisible(v->getBoolValue());
    } else {
        CCLog("unsupported property name is %s", pPropName);
    }
}

void CCBAnimationManager::setFirstFrame(CCNode* pNode, CCBSequenceProperty* pSeqProp, float fTweenDuration)
{
    CCArray* keyframes = pSeqProp->getKeyframes();
    // A timeline without keyframes still names its property. The node then shows the base value,
    // and only a missing base is reported.
    if (keyframes->count() == 0) {
        CCObject* base = getBaseValue(pNode, pSeqProp->getName());
        if (!base) {
            CCLog("No baseValue found for property");
            return;
        }
        setAnimatedProperty(pSeqProp->getName(), pNode, base, fTweenDuration);
    } else {
        CCBKeyframe* kf = static_cast<CCBKeyframe*>(keyframes->objectAtIndex(0));
        setAnimatedProperty(pSeqProp->getName(), pNode, kf->getValue(), fTweenDuration);
    }
}

void CCBAnimationManager::runAction(CCNode* pNode, CCBSequenceProperty* pSeqProp, float fTweenDuration)
{
    CCArray* keyframes = pSeqProp->getKeyframes();
    const unsigned int n = keyframes->count();
    // A single keyframe has no segment to play; setFirstFrame has already shown its value.
    if (n < 2) return;
    CCArray* actions = CCArray::create();
    CCBKeyframe* first = static_cast<CCBKeyframe*>(keyframes->objectAtIndex(0));
    // The tween comes before the timeline, so the first segment waits for both. Keyframes at 1,
    // 1.5 and 3 with a tween of 0.2 give a delay of 1.2, then actions of 0.5 and 1.5 seconds.
    const float delay = first->getTime() + fTweenDuration;
    if (delay > 0) actions->addObject(CCDelayTime::create(delay));
    for (unsigned int i = 0; i + 1 < n; ++i) {
        CCBKeyframe* k0 = static_cast<CCBKeyframe*>(keyframes->objectAtIndex(i));
        CCBKeyframe* k1 = static_cast<CCBKeyframe*>(keyframes->objectAtIndex(i + 1));
        CCActionInterval* action = getAction(k0, k1, pSeqProp->getName(), pNode);
        // Easing belongs to the keyframe a segment starts from, so the last keyframe's easing is
        // not used.
        if (action) actions->addObject(getEaseAction(action, k0->getEasingType(), k0->getEasingOpt()));
    }
    if (actions->count() == 0) return;
    if (CCSequence* seq = CCSequence::create(actions)) pNode->runAction(seq);
}

void CCBAnimationManager::runAnimationsForSequenceIdTweenDuration(int nSeqId, float fTweenDuration)
{
    CCBSequence* seq = nSeqId == -1 ? nullptr : getSequence(nSeqId);
    if (!seq) {
        refuseInput("Sequence id couldn't be found");
        return;
    }
    if (!rootNode) {
        refuseInput("CCBAnimationManager: no root node to run a sequence on");
        return;
    }
    // Stopping actions releases them, and the completion action refers to this player. The guard
    // keeps the player alive until the method returns, even if that was the last reference.
    CCObjectKeptAlive keep(this);
    // What is left of an earlier run must go first. Otherwise its completion would fire in the
    // middle of the new sequence and end it early.
    rootNode->stopActionByTag(kCCBSequenceCompletedTag);
    rootNode->stopActionByTag(kCCBCallbackChannelTag);
    rootNode->stopActionByTag(kCCBSoundChannelTag);

    // Nodes are kept by address: one a script took out of the tree may be
    // gone. Only nodes still in the root's tree, or kept by the player, run.
    std::unordered_set<CCNode*> live;
    collectTree(rootNode, &live);
    CCObject* kept = nullptr;
    if (mKeptNodes) CCARRAY_FOREACH(mKeptNodes, kept) { collectTree(static_cast<CCNode*>(kept), &live); }

    CCDictElement* element = nullptr;
    CCDICT_FOREACH(nodeSequences, element)
    {
        CCNode* node = reinterpret_cast<CCNode*>(element->getIntKey());
        // Until this test succeeds the address is only compared and not followed, because the node
        // behind it may no longer exist.
        if (!live.count(node)) {
            CCLog("CCBAnimationManager: a node left the tree; its timelines are skipped");
            continue;
        }
        node->stopAllActions();
        CCDictionary* seqs = static_cast<CCDictionary*>(element->getObject());
        // Null when the node has no timeline in this sequence. The set of names then stays empty,
        // and all its base values are applied below.
        CCDictionary* seqNodeProps = static_cast<CCDictionary*>(seqs->objectForKey(nSeqId));
        std::set<std::string> seqNodePropNames;
        if (seqNodeProps) {
            CCDictElement* prop = nullptr;
            CCDICT_FOREACH(seqNodeProps, prop)
            {
                CCBSequenceProperty* seqProp = static_cast<CCBSequenceProperty*>(prop->getObject());
                seqNodePropNames.insert(prop->getStrKey());
                // The order matters: the segment actions start from the node's current value, so
                // the first frame has to be in place before them.
                setFirstFrame(node, seqProp, fTweenDuration);
                runAction(node, seqProp, fTweenDuration);
            }
        }
        CCDictionary* bases = static_cast<CCDictionary*>(baseValues->objectForKey(element->getIntKey()));
        if (bases) {
            CCDictElement* base = nullptr;
            CCDICT_FOREACH(bases, base)
            {
                // Properties this sequence does not animate go back to their base values. A node
                // that an earlier sequence faded out becomes opaque again if that is its base
                // opacity.
                if (seqNodePropNames.count(base->getStrKey()) == 0 && base->getObject())
                    setAnimatedProperty(base->getStrKey(), node, base->getObject(), fTweenDuration);
            }
        }
    }

    // Added after the loop, because the root may have timelines of its own and stopAllActions
    // would remove the callback again. A sequence of 2 seconds with a tween of 0.25 completes
    // after 2.25 seconds.
    CCAction* completed = CCSequence::createWithTwoActions(
        CCDelayTime::create(seq->getDuration() + fTweenDuration),
        CCCallFunc::create(this, callfunc_selector(CCBAnimationManager::sequenceCompleted)));
    completed->setTag(kCCBSequenceCompletedTag);
    rootNode->runAction(completed);

    if (seq->getCallbackChannel()) {
        if (CCAction* action = static_cast<CCAction*>(actionForCallbackChannel(seq->getCallbackChannel()))) {
            action->setTag(kCCBCallbackChannelTag);
            rootNode->runAction(action);
        }
    }
    if (seq->getSoundChannel()) {
        if (CCAction* action = static_cast<CCAction*>(actionForSoundChannel(seq->getSoundChannel()))) {
            action->setTag(kCCBSoundChannelTag);
            rootNode->runAction(action);
        }
    }
    // sequenceCompleted reads the name and the chained id from here and does nothing when it is
    // null.
    setRunningSequence(seq);
}

void CCBAnimationManager::runAnimationsForSequenceNamedTweenDuration(const char* pName, float fTweenDuration)
{
    // An unknown name becomes -1, which the run refuses without touching what is playing.
    runAnimationsForSequenceIdTweenDuration(getSequenceId(pName), fTweenDuration);
}

void CCBAnimationManager::runAnimationsForSequenceNamed(const char* pName)
{
    runAnimationsForSequenceNamedTweenDuration(pName, 0);
}

void CCBAnimationManager::setAnimationCompletedCallback(CCObject* target, SEL_CallFunc callbackFunc)
{
    // The new target is retained before the old one is released, so the same target can be set
    // again. A null target switches the callback off.
    CC_SAFE_RETAIN(target);
    CC_SAFE_RELEASE(completedCallbackTarget);
    completedCallbackTarget = target;
    completedCallbackSelector = callbackFunc;
}

void CCBAnimationManager::sequenceCompleted()
{
    if (!runningSequence) return;
    // A listener may drop the last reference to the player, and members are still used after the
    // listeners return.
    CCObjectKeptAlive keep(this);
    // Name and chained id are copied out first, since clearing the running sequence may free it.
    const std::string runningName = runningSequence->getName();
    const int nextSeqId = runningSequence->getChainedSequenceId();
    // Cleared before the listeners are called, so that a sequence started by one of them is not
    // wiped out afterwards.
    setRunningSequence(nullptr);
    lastCompletedSequenceName = runningName;
    if (delegate) delegate->animationSequenceCompleted(runningName.c_str());
    if (completedCallbackTarget && completedCallbackSelector) (completedCallbackTarget->*completedCallbackSelector)();
    // The chain starts after both listeners, so it takes over from a sequence they may have
    // started. -1 marks a sequence without a successor.
    if (nextSeqId != -1) runAnimationsForSequenceIdTweenDuration(nextSeqId, 0);
}

CCObject* CCBAnimationManager::actionForCallbackChannel(CCBSequenceProperty* channel)
{
    if (!channel) return nullptr;
    float lastKeyframeTime = 0;
    CCArray* actions = CCArray::create();
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(channel->getKeyframes(), obj)
    {
        CCBKeyframe* keyframe = static_cast<CCBKeyframe*>(obj);
        // The delay is added before the keyframe's content is looked at. A keyframe skipped
        // further down still takes its time, and later ones stay on schedule.
        appendDelay(actions, keyframe, &lastKeyframeTime);

        CCString* nameText = textAt(keyframe->getValue(), 0);
        CCString* typeText = textAt(keyframe->getValue(), 1);
        if (!nameText || !typeText) continue;
        const std::string selectorName = nameText->getCString();
        const int selectorTarget = std::atoi(typeText->getCString());

        if (jsControlled) {
            // The key joins target type and selector, so the same name on the root and on the
            // owner stays apart: type 1 with "onHit" gives "1:onHit".
            CCString* key = CCString::createWithFormat("%d:%s", selectorTarget, selectorName.c_str());
            CCCallFunc* callback = dynamic_cast<CCCallFunc*>(keyframeCallFuncs->objectForKey(key->getCString()));
            if (callback) {
                // An action carries state while it runs, so each run gets its own copy and the
                // registered one stays reusable. The copy comes with a reference, which
                // autorelease hands to the pool once the array holds its own.
                CCObject* copy = callback->copy();
                copy->autorelease();
                actions->addObject(copy);
            }
            continue;
        }
        CCObject* target = nullptr;
        if (selectorTarget == kCCBTargetTypeDocumentRoot) target = rootNode;
        else if (selectorTarget == kCCBTargetTypeOwner) target = owner;
        if (!target) continue;
        if (selectorName.empty()) {
            CCLog("Unexpected empty selector.");
            continue;
        }
        SEL_CallFuncN selCallFunc = nullptr;
        // The target resolves its own selector names. One that does not implement the resolver, or
        // does not know the name, is logged and its keyframe left out.
        if (CCBSelectorResolver* resolver = dynamic_cast<CCBSelectorResolver*>(target))
            selCallFunc = resolver->resolveCallFuncSelector(target, selectorName.c_str());
        if (!selCallFunc) {
            CCLog("Skipping selector '%s' since no CCBSelectorResolver is present.", selectorName.c_str());
            continue;
        }
        actions->addObject(CCCallFuncN::create(target, selCallFunc));
    }
    // Delays count as actions, so a channel whose callbacks were all skipped can still give a
    // sequence that only waits. Null means there was nothing to add at all.
    if (actions->count() < 1) return nullptr;
    return CCSequence::create(actions);
}

CCObject* CCBAnimationManager::actionForSoundChannel(CCBSequenceProperty* channel)
{
    if (!channel) return nullptr;
    float lastKeyframeTime = 0;
    CCArray* actions = CCArray::create();
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(channel->getKeyframes(), obj)
    {
        CCBKeyframe* keyframe = static_cast<CCBKeyframe*>(obj);
        appendDelay(actions, keyframe, &lastKeyframeTime);
        CCString* file = textAt(keyframe->getValue(), 0);
        CCString* pitch = textAt(keyframe->getValue(), 1);
        CCString* pan = textAt(keyframe->getValue(), 2);
        CCString* gain = textAt(keyframe->getValue(), 3);
        // All four texts are needed: file, pitch, pan and gain, in this order. As in the callback
        // channel, the delay already added stays when the sound is left out.
        if (!file || !pitch || !pan || !gain) continue;
        actions->addObject(CCBSoundEffect::actionWithSoundFile(file->getCString(), std::atof(pitch->getCString()),
                                                               std::atof(pan->getCString()),
                                                               std::atof(gain->getCString())));
    }
    if (actions->count() < 1) return nullptr;
    return CCSequence::create(actions);
}

// ------------------------------------------------------------ actions

CCBSetSpriteFrame::~CCBSetSpriteFrame() { CC_SAFE_RELEASE(mSpriteFrame); }

CCBSetSpriteFrame* CCBSetSpriteFrame::create(CCSpriteFrame* pSpriteFrame)
{
    return createChecked<CCBSetSpriteFrame>(
        [&](CCBSetSpriteFrame* ret) { return ret->initWithSpriteFrame(pSpriteFrame); });
}

bool CCBSetSpriteFrame::initWithSpriteFrame(CCSpriteFrame* pSpriteFrame)
{
    // Also used by copyWithZone to fill the copy. Retaining first allows the frame already held to
    // be passed in again.
    CC_SAFE_RETAIN(pSpriteFrame);
    CC_SAFE_RELEASE(mSpriteFrame);
    mSpriteFrame = pSpriteFrame;
    return true;
}

void CCBSetSpriteFrame::update(float time)
{
    (void)time;
    // The target is checked again here, since the action can be run on any node; on one that is
    // not a sprite it does nothing.
    CCSprite* sprite = dynamic_cast<CCSprite*>(m_pTarget);
    if (sprite && mSpriteFrame) sprite->setDisplayFrame(mSpriteFrame);
}

CCObject* CCBSetSpriteFrame::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCBSetSpriteFrame* copy = copyTargetOf<CCBSetSpriteFrame>(pZone, pNewZone);
    CCActionInstant::copyWithZone(pZone);
    // The base class knows nothing of the frame, so it is handed over here, and the copy takes its
    // own reference.
    copy->initWithSpriteFrame(mSpriteFrame);
    CC_SAFE_DELETE(pNewZone);
    return copy;
}

CCBSoundEffect* CCBSoundEffect::actionWithSoundFile(const std::string& file, float pitch, float pan, float gain)
{
    return createChecked<CCBSoundEffect>(
        [&](CCBSoundEffect* ret) { return ret->initWithSoundFile(file, pitch, pan, gain); });
}

bool CCBSoundEffect::initWithSoundFile(const std::string& file, float pitch, float pan, float gain)
{
    mSoundFile = file;
    mPitch = pitch;
    mPan = pan;
    mGain = gain;
    return true;
}

void CCBSoundEffect::update(float time)
{
    (void)time;
    // Played when the channel's sequence reaches this step; the waiting before it is done by the
    // delays in that sequence.
    TalvoAudio::SimpleAudioEngine::sharedEngine()->playEffect(mSoundFile.c_str());
}

CCObject* CCBSoundEffect::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCBSoundEffect* copy = copyTargetOf<CCBSoundEffect>(pZone, pNewZone);
    CCActionInstant::copyWithZone(pZone);
    copy->initWithSoundFile(mSoundFile, mPitch, mPan, mGain);
    CC_SAFE_DELETE(pNewZone);
    return copy;
}

CCBRotateTo* CCBRotateTo::create(float fDuration, float fAngle)
{
    return createChecked<CCBRotateTo>([&](CCBRotateTo* ret) { return ret->initWithDuration(fDuration, fAngle); });
}

CCBRotateXTo* CCBRotateXTo::create(float fDuration, float fAngle)
{
    return createChecked<CCBRotateXTo>([&](CCBRotateXTo* ret) { return ret->initWithDuration(fDuration, fAngle); });
}

CCBRotateYTo* CCBRotateYTo::create(float fDuration, float fAngle)
{
    return createChecked<CCBRotateYTo>([&](CCBRotateYTo* ret) { return ret->initWithDuration(fDuration, fAngle); });
}

bool CCBRotateTo::initWithDuration(float fDuration, float fAngle)
{
    if (!CCActionInterval::initWithDuration(fDuration)) return false;
    mDstAngle = fAngle;
    return true;
}

// The methods below reach the node's angle and create copies only through these three functions. A
// kind that turns another angle needs to replace just them.
float CCBRotateTo::angleOf(CCNode* pNode) { return pNode->getRotation(); }
void CCBRotateTo::setAngleOf(CCNode* pNode, float angle) { pNode->setRotation(angle); }
CCBRotateTo* CCBRotateTo::newSameKind() { return new CCBRotateTo(); }

void CCBRotateTo::startWithTarget(CCNode* pNode)
{
    CCActionInterval::startWithTarget(pNode);
    // The start angle is read when the action begins, not when it is created, so each segment goes
    // on from where the one before it ended.
    mStartAngle = angleOf(pNode);
    // A plain difference, not the shortest way round: from 350 to 10 the node turns back through
    // 340 degrees.
    mDiffAngle = mDstAngle - mStartAngle;
}

void CCBRotateTo::update(float time)
{
    // time runs from 0 to 1 over the duration. From 30 to 90 the difference is 60, so at 0.5 the
    // angle is 60.
    if (m_pTarget) setAngleOf(m_pTarget, mStartAngle + mDiffAngle * time);
}

CCObject* CCBRotateTo::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone = nullptr;
    CCBRotateTo* copy = nullptr;
    // A zone that already carries an object comes from a derived class copying itself, and that
    // object is filled in. Otherwise a new one is made, and a zone is wrapped around it for the
    // base class. Only a zone made here is deleted at the end.
    if (pZone && pZone->m_pCopyObject) {
        copy = static_cast<CCBRotateTo*>(pZone->m_pCopyObject);
    } else {
        copy = newSameKind();
        pZone = pNewZone = new CCZone(copy);
    }
    CCActionInterval::copyWithZone(pZone);
    // Start and difference are not copied, because startWithTarget works them out anew for the
    // copy's own target.
    copy->initWithDuration(m_fDuration, mDstAngle);
    CC_SAFE_DELETE(pNewZone);
    return copy;
}

CCBEaseInstant* CCBEaseInstant::create(CCActionInterval* pAction)
{
    return createChecked<CCBEaseInstant>([&](CCBEaseInstant* ret) { return ret->initWithAction(pAction); });
}

void CCBEaseInstant::update(float dt)
{
    // The inner action is put at its end from the first update on, while the segment still lasts
    // its full time. The value thus jumps at the start of the segment and then holds. Only a time
    // below zero shows the start.
    if (inner()) updateInner(dt < 0 ? 0 : 1);
}

CCObject* CCBEaseInstant::copyWithZone(CCZone* pZone)
{
    CCZone* pNewZone;
    CCBEaseInstant* copy = copyTargetOf<CCBEaseInstant>(pZone, pNewZone);
    CCActionEase::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return copy;
}

void CCBAnimationManager::heldObjects(CCHeldObjects& held)
{
    // These entries match the references the destructor releases, so a new retained member has to
    // be added in both places. The root node is absent because it is not retained.
    CCObject::heldObjects(held);
    held.member(sequences);
    held.member(nodeSequences);
    held.member(baseValues);
    held.member(documentOutletNames);
    held.member(documentOutletNodes);
    held.member(documentCallbackNames);
    held.member(documentCallbackNodes);
    held.member(keyframeCallbacks);
    held.member(keyframeCallFuncs);
    held.member(completedCallbackTarget);
    held.member(mKeptNodes);
    held.member(runningSequence);
    // The delegate is an interface pointer and needs the cast to be listed as an object. Letting
    // go passes through setDelegate, which releases and clears it in one step.
    if (held.listing()) held.held(dynamic_cast<CCObject*>(delegate));
    else if (held.lettingGo()) setDelegate(nullptr);
}

void CCBSetSpriteFrame::heldObjects(CCHeldObjects& held)
{
    CCActionInstant::heldObjects(held);
    held.kept(mSpriteFrame);
}

}  // namespace extension
}  // namespace talvo2d
