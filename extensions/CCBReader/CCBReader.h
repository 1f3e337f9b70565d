#ifndef EXTENSIONS_CCBREADER_CCBREADER_H
#define EXTENSIONS_CCBREADER_CCBREADER_H

#include "CCBReader/CCBMemberVariableAssigner.h"
#include "CCBReader/CCBSelectorResolver.h"
#include "CCBReader/CCData.h"
#include "CCBReader/CCNodeLoaderListener.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "layers_scenes_transitions_nodes/CCScene.h"

#include <set>
#include <string>
#include <vector>

#define kCCBVersion 5

namespace talvo2d {
namespace extension {

enum
{
    kCCBPropTypePosition = 0,
    kCCBPropTypeSize,
    kCCBPropTypePoint,
    kCCBPropTypePointLock,
    kCCBPropTypeScaleLock,
    kCCBPropTypeDegrees,
    kCCBPropTypeInteger,
    kCCBPropTypeFloat,
    kCCBPropTypeFloatVar,
    kCCBPropTypeCheck,
    kCCBPropTypeSpriteFrame,
    kCCBPropTypeTexture,
    kCCBPropTypeByte,
    kCCBPropTypeColor3,
    kCCBPropTypeColor4FVar,
    kCCBPropTypeFlip,
    kCCBPropTypeBlendmode,
    kCCBPropTypeFntFile,
    kCCBPropTypeText,
    kCCBPropTypeFontTTF,
    kCCBPropTypeIntegerLabeled,
    kCCBPropTypeBlock,
    kCCBPropTypeAnimation,
    kCCBPropTypeCCBFile,
    kCCBPropTypeString,
    kCCBPropTypeBlockCCControl,
    kCCBPropTypeFloatScale,
    kCCBPropTypeFloatXY
};

enum
{
    kCCBFloat0 = 0,
    kCCBFloat1,
    kCCBFloatMinus1,
    kCCBFloat05,
    kCCBFloatInteger,
    kCCBFloatFull
};

enum
{
    kCCBPlatformAll = 0,
    kCCBPlatformIOS,
    kCCBPlatformMac
};

enum
{
    kCCBTargetTypeNone = 0,
    kCCBTargetTypeDocumentRoot = 1,
    kCCBTargetTypeOwner = 2,
};

enum
{
    kCCBKeyframeEasingInstant,
    kCCBKeyframeEasingLinear,
    kCCBKeyframeEasingCubicIn,
    kCCBKeyframeEasingCubicOut,
    kCCBKeyframeEasingCubicInOut,
    kCCBKeyframeEasingElasticIn,
    kCCBKeyframeEasingElasticOut,
    kCCBKeyframeEasingElasticInOut,
    kCCBKeyframeEasingBounceIn,
    kCCBKeyframeEasingBounceOut,
    kCCBKeyframeEasingBounceInOut,
    kCCBKeyframeEasingBackIn,
    kCCBKeyframeEasingBackOut,
    kCCBKeyframeEasingBackInOut,
};

class CCBAnimationManager;
class CCBKeyframe;
class CCBSequence;
class CCNodeLoader;
class CCNodeLoaderLibrary;

// Reads one binary scene file and builds the node tree it describes.
//
// Files are input: every read checks the end of the data, string cache
// indexes and integer codes are checked, nested files are bounded in
// depth and may not nest themselves, and nodes are bounded in depth. The
// first such fault fails the whole file: it is logged once and the read
// returns null, with nothing of it attached anywhere.
class CCBReader : public CCObject
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCBReader(CCNodeLoaderLibrary* pCCNodeLoaderLibrary, CCBMemberVariableAssigner* pCCBMemberVariableAssigner = nullptr,
              CCBSelectorResolver* pCCBSelectorResolver = nullptr, CCNodeLoaderListener* pCCNodeLoaderListener = nullptr);
    explicit CCBReader(CCBReader* pCCBReader);
    CCBReader();
    virtual ~CCBReader();

    bool init();

    CCNode* readNodeGraphFromFile(const char* pCCBFileName);
    CCNode* readNodeGraphFromFile(const char* pCCBFileName, CCObject* pOwner);
    CCNode* readNodeGraphFromFile(const char* pCCBFileName, CCObject* pOwner, const CCSize& parentSize);
    CCNode* readNodeGraphFromData(CCData* pData, CCObject* pOwner, const CCSize& parentSize);
    CCScene* createSceneWithNodeGraphFromFile(const char* pCCBFileName);
    CCScene* createSceneWithNodeGraphFromFile(const char* pCCBFileName, CCObject* pOwner);
    CCScene* createSceneWithNodeGraphFromFile(const char* pCCBFileName, CCObject* pOwner, const CCSize& parentSize);
    CCNode* readFileWithCleanUp(bool cleanUp, CCDictionary* am);

    void setCCBRootPath(const char* pCCBRootPath);
    const std::string& getCCBRootPath() const { return ccbRootPath; }

    CCBMemberVariableAssigner* getCCBMemberVariableAssigner() { return memberVariableAssigner; }
    CCBSelectorResolver* getCCBSelectorResolver() { return selectorResolver; }
    CCBAnimationManager* getAnimationManager() { return animationManager; }
    void setAnimationManager(CCBAnimationManager* pAnimationManager);
    CCDictionary* getAnimationManagers() { return animationManagers; }
    void setAnimationManagers(CCDictionary* x);
    std::set<std::string>* getAnimatedProperties() { return animatedProperties; }
    std::set<std::string>& getLoadedSpriteSheet() { return loadedSpriteSheet; }
    CCObject* getOwner() { return owner; }
    CCNodeLoaderLibrary* getNodeLoaderLibrary() { return nodeLoaderLibrary; }

    static std::string lastPathComponent(const char* pString);
    static std::string deletePathExtension(const char* pString);
    static std::string toLowerCase(const char* pString);
    static bool endsWith(const char* pString, const char* pEnding);

    int readInt(bool pSigned);
    unsigned char readByte();
    bool readBool();
    std::string readUTF8();
    float readFloat();
    std::string readCachedString();
    bool getBit();
    void alignBits();

    bool isJSControlled() { return jsControlled; }

    bool readCallbackKeyframesForSeq(CCBSequence* seq);
    bool readSoundKeyframesForSeq(CCBSequence* seq);

    CCArray* getOwnerCallbackNames();
    CCArray* getOwnerCallbackNodes() { return ownerCallbackNodes; }
    CCArray* getOwnerOutletNames();
    CCArray* getOwnerOutletNodes() { return ownerOutletNodes; }
    CCArray* getNodesWithAnimationManagers() { return nodesWithAnimationManagers; }
    CCArray* getAnimationManagersForNodes() { return animationManagersForNodes; }

    void addOwnerCallbackName(std::string name) { ownerCallbackNames.push_back(name); }
    void addOwnerCallbackNode(CCNode* node);
    void addOwnerOutletName(std::string name) { ownerOutletNames.push_back(name); }
    void addOwnerOutletNode(CCNode* node);
    void addDocumentCallbackName(std::string name);
    void addDocumentCallbackNode(CCNode* node);

    static float getResolutionScale();
    static void setResolutionScale(float scale);

    bool readHeader();
    bool readStringCache();
    bool readSequences();
    CCBKeyframe* readKeyframe(int type);
    CCNode* readNodeGraph();
    CCNode* readNodeGraph(CCNode* pParent);

    // The bounds of reading. fail() marks the read as failed (logging the
    // reason once); every later read yields 0 or empty and the file null.
    void fail(const std::string& why);
    bool hasFailed() const { return mFailed; }

    // Installs the bytes a read works on and the owner (retained), with
    // the cursors at the start: the first steps of a top-level read, and
    // what the nested-file property does for its child reader.
    void setReadData(CCData* pData, CCObject* pOwner);
    // A child reader about to read the nested file at this full path:
    // false (and the file fails) when the chain of nested files is too
    // deep or already holds the path.
    bool enterNestedFile(const std::string& fullPath);
    // Owner callback and outlet names a nested script-controlled file
    // recorded beyond those its reader started with.
    void takeNestedOwnerNames(CCBReader* pChild);

    static const int kMaxNestedFiles = 16;
    static const int kMaxNodeDepth = 256;

    bool jsControlled = false;

private:
    void cleanUpNodeGraph(CCNode* pNode);
    void forgetFailedRead();
    bool ensureBytes(long n);

    CCData* data = nullptr;
    unsigned char* bytes = nullptr;
    long mSize = 0;
    int currentByte = -1;
    int currentBit = -1;

    std::vector<std::string> stringCache;
    std::set<std::string> loadedSpriteSheet;

    CCObject* owner = nullptr;
    CCBAnimationManager* animationManager = nullptr;
    CCDictionary* animationManagers = nullptr;
    std::set<std::string>* animatedProperties = nullptr;

    CCNodeLoaderLibrary* nodeLoaderLibrary = nullptr;
    CCNodeLoaderListener* nodeLoaderListener = nullptr;
    CCBMemberVariableAssigner* memberVariableAssigner = nullptr;
    CCBSelectorResolver* selectorResolver = nullptr;

    std::vector<std::string> ownerOutletNames;
    CCArray* ownerOutletNodes = nullptr;
    CCArray* nodesWithAnimationManagers = nullptr;
    CCArray* animationManagersForNodes = nullptr;
    std::vector<std::string> ownerCallbackNames;
    CCArray* ownerCallbackNodes = nullptr;
    std::string ccbRootPath;

    bool mFailed = false;
    // The full paths of the files being read, outermost first.
    std::vector<std::string> mFileChain;
    int mNodeDepth = 0;
    // Names this reader took from its parent: what a nested file adds
    // comes after them.
    size_t mInheritedCallbackNames = 0;
    size_t mInheritedOutletNames = 0;
};

// An empty array that the caller owns (retained once, in no autorelease
// pool): the reader's and the animation manager's lists.
CCArray* newRetainedArray();

}  // namespace extension
}  // namespace talvo2d

#endif
