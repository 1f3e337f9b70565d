/*
 * Turns the bytes of a binary scene file into a node tree and a timeline player that animates it.
 * A read goes through the header, the string cache, the sequences and then the node records, which
 * recurse into their children. All of them pull from one cursor (currentByte and currentBit), so
 * the order of the read calls is the file format, and one read too many or too few garbles
 * whatever follows. The first error sets mFailed; from then on the primitives return zero, false
 * or empty values, the loops stop and the read ends in null. Outlets go to the owner, the document
 * root or, for js-controlled files, into lists for a script.
 */
#include "CCBReader/CCBReader.h"

#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCBFile.h"
#include "CCBReader/CCBRelativePositioning.h"
#include "CCBReader/CCBValue.h"
#include "CCBReader/CCNodeLoader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "CCDirector.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "support/InputCheck.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTextureCache.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace talvo2d {
namespace extension {

// The array comes back with the reference that new gave it and no autorelease, so callers store it
// in a member without a further retain and release it later.
CCArray* newRetainedArray()
{
    CCArray* a = new CCArray();
    a->init();
    return a;
}

namespace {

// A batch node (a label of a bitmap font, say) draws its children from
// its own texture atlas: it holds sprites of that texture only, and the
// engine stops on anything else, so a file asking for more is refused.
bool batchTakes(CCNode* parent, CCNode* child)
{
    CCSpriteBatchNode* batch = dynamic_cast<CCSpriteBatchNode*>(parent);
    if (!batch) return true;
    CCSprite* sprite = dynamic_cast<CCSprite*>(child);
    if (!sprite) return false;
    CCTexture2D* mine = sprite->getTexture();    // override: null-checked, compared by name
    CCTexture2D* theirs = batch->getTexture();  // override: null-checked, compared by name
    // A sprite or a batch without a texture passes, as there is nothing to compare yet.
    return !mine || !theirs || mine->getName() == theirs->getName();
}

}  // namespace

// Only the loader library is retained. The assigner, the resolver and the listener are kept as
// plain pointers, so they have to outlive their use by this reader.
CCBReader::CCBReader(CCNodeLoaderLibrary* pCCNodeLoaderLibrary, CCBMemberVariableAssigner* pCCBMemberVariableAssigner,
                     CCBSelectorResolver* pCCBSelectorResolver, CCNodeLoaderListener* pCCNodeLoaderListener)
{
    nodeLoaderLibrary = pCCNodeLoaderLibrary;
    CC_SAFE_RETAIN(nodeLoaderLibrary);
    memberVariableAssigner = pCCBMemberVariableAssigner;
    selectorResolver = pCCBSelectorResolver;
    nodeLoaderListener = pCCNodeLoaderListener;
    init();
}

// Makes a reader that carries on from another one, as a nested file needs. The node arrays are
// shared, so a node added here shows up in the other reader at once, while the name lists are
// copies. The inherited counts mark where the copies end, which lets takeNestedOwnerNames hand
// back just the names added since. The player is not shared: init makes a new one.
CCBReader::CCBReader(CCBReader* pCCBReader)
{
    if (pCCBReader) {
        loadedSpriteSheet = pCCBReader->loadedSpriteSheet;
        nodeLoaderLibrary = pCCBReader->nodeLoaderLibrary;
        CC_SAFE_RETAIN(nodeLoaderLibrary);
        memberVariableAssigner = pCCBReader->memberVariableAssigner;
        selectorResolver = pCCBReader->selectorResolver;
        nodeLoaderListener = pCCBReader->nodeLoaderListener;
        ownerCallbackNames = pCCBReader->ownerCallbackNames;
        ownerCallbackNodes = pCCBReader->ownerCallbackNodes;
        CC_SAFE_RETAIN(ownerCallbackNodes);
        ownerOutletNames = pCCBReader->ownerOutletNames;
        ownerOutletNodes = pCCBReader->ownerOutletNodes;
        CC_SAFE_RETAIN(ownerOutletNodes);
        mFileChain = pCCBReader->mFileChain;
        mInheritedCallbackNames = ownerCallbackNames.size();
        mInheritedOutletNames = ownerOutletNames.size();
    }
    init();
}

CCBReader::CCBReader() { init(); }

// Releases the references this reader holds. The set of animated properties is still there when a
// read failed in the middle of a node record, so it is deleted here too.
CCBReader::~CCBReader()
{
    CC_SAFE_RELEASE(owner);
    CC_SAFE_RELEASE(data);
    CC_SAFE_RELEASE(nodeLoaderLibrary);
    CC_SAFE_RELEASE(ownerOutletNodes);
    CC_SAFE_RELEASE(ownerCallbackNodes);
    CC_SAFE_RELEASE(nodesWithAnimationManagers);
    CC_SAFE_RELEASE(animationManagersForNodes);
    CC_SAFE_RELEASE(animationManagers);
    CC_SAFE_RELEASE(animationManager);
    delete animatedProperties;
}

bool CCBReader::init()
{
    // The reference from new becomes the reader's own, so no retain follows. The root container
    // starts at the window size until a read sets the parent's size.
    CCBAnimationManager* manager = new CCBAnimationManager();
    CC_SAFE_RELEASE(animationManager);
    animationManager = manager;
    animationManager->setRootContainerSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

void CCBReader::setCCBRootPath(const char* pCCBRootPath)
{
    CCAssert(pCCBRootPath != nullptr, "");
    if (!pCCBRootPath) return;
    // The path is later put in front of file names with no separator added, so a directory needs
    // its closing slash: "ui/" and "a.png" give "ui/a.png".
    ccbRootPath = pCCBRootPath;
}

// A reader always has a player: reading, and the document callbacks it
// forwards, go to it. A null one is refused.
void CCBReader::setAnimationManager(CCBAnimationManager* pAnimationManager)
{
    if (!pAnimationManager) {
        CCLog("CCBReader: a reader keeps its timeline player; null refused");
        return;
    }
    // Retain comes before release, so that passing the player already held does not drop its last
    // reference.
    CC_SAFE_RETAIN(pAnimationManager);
    CC_SAFE_RELEASE(animationManager);
    animationManager = pAnimationManager;
}

// The reader keeps what it is given: a script may drop its own reference.
void CCBReader::setAnimationManagers(CCDictionary* x)
{
    CC_SAFE_RETAIN(x);
    CC_SAFE_RELEASE(animationManagers);
    animationManagers = x;
}

float CCBReader::getResolutionScale() { return __ccbResolutionScale; }
void CCBReader::setResolutionScale(float scale) { __ccbResolutionScale = scale; }

// ------------------------------------------------------------ bounds

void CCBReader::fail(const std::string& why)
{
    // Just the first reason is logged, since errors after it are usually consequences of the
    // cursor having stopped.
    if (mFailed) return;
    mFailed = true;
    CCLog("CCBReader: the scene file is refused: %s", why.c_str());
}

// Checks that n bytes remain at the cursor without moving it. With a size of 10 and the cursor at
// 8, asking for 2 succeeds and asking for 3 fails the whole read. The sum is done in long, and a
// negative n is refused before it can pass as a small one.
bool CCBReader::ensureBytes(long n)
{
    if (mFailed) return false;
    if (!bytes || currentByte < 0 || n < 0 || static_cast<long>(currentByte) + n > mSize) {
        fail("it ends before its data does");
        return false;
    }
    return true;
}

// Points the reader at new data and resets the cursor, the failure flag and the string cache, so
// one reader can serve several reads. The bytes pointer leads into the data object and is valid
// only while that object is held. The player stores the owner as a plain pointer, and the reader's
// retain backs it.
void CCBReader::setReadData(CCData* pData, CCObject* pOwner)
{
    CC_SAFE_RETAIN(pData);
    CC_SAFE_RELEASE(data);
    data = pData;
    bytes = pData ? pData->getBytes() : nullptr;
    mSize = pData ? static_cast<long>(pData->getSize()) : 0;
    currentByte = 0;
    currentBit = 0;
    mFailed = false;
    stringCache.clear();

    CC_SAFE_RETAIN(pOwner);
    CC_SAFE_RELEASE(owner);
    owner = pOwner;
    animationManager->setOwner(owner);
}

// Guards against endless nesting. The chain holds the full paths from the outermost file inward,
// and a path already in it is refused: A nesting B nesting A stops at the second A. The outermost
// file counts towards the limit. Nothing here takes the path off again, so it stays in this
// reader's chain.
bool CCBReader::enterNestedFile(const std::string& fullPath)
{
    if (std::find(mFileChain.begin(), mFileChain.end(), fullPath) != mFileChain.end()) {
        fail("the file " + fullPath + " nests itself");
        return false;
    }
    if (static_cast<int>(mFileChain.size()) >= kMaxNestedFiles) {
        fail("nested files go deeper than " + std::to_string(kMaxNestedFiles) + " levels");
        return false;
    }
    mFileChain.push_back(fullPath);
    return true;
}

// Appends the names that the child added after it was copied from a reader. If it inherited 3
// outlet names and now has 5, those at indexes 3 and 4 are taken. The nodes need no such step
// because the node arrays are shared, and without this call names and nodes would no longer match
// by index. A second call for the same child would append the names twice.
void CCBReader::takeNestedOwnerNames(CCBReader* pChild)
{
    for (size_t i = pChild->mInheritedCallbackNames; i < pChild->ownerCallbackNames.size(); ++i)
        ownerCallbackNames.push_back(pChild->ownerCallbackNames[i]);
    for (size_t i = pChild->mInheritedOutletNames; i < pChild->ownerOutletNames.size(); ++i)
        ownerOutletNames.push_back(pChild->ownerOutletNames[i]);
}

// ------------------------------------------------------------ reading files

CCNode* CCBReader::readNodeGraphFromFile(const char* pCCBFileName)
{
    return readNodeGraphFromFile(pCCBFileName, nullptr);
}

CCNode* CCBReader::readNodeGraphFromFile(const char* pCCBFileName, CCObject* pOwner)
{
    return readNodeGraphFromFile(pCCBFileName, pOwner, CCDirector::sharedDirector()->getWinSize());
}

CCNode* CCBReader::readNodeGraphFromFile(const char* pCCBFileName, CCObject* pOwner, const CCSize& parentSize)
{
    // A null or empty name gives null quietly, as does a file that cannot be read; the author's
    // message below is for files that exist but are refused.
    if (!pCCBFileName || !*pCCBFileName) return nullptr;
    std::string strCCBFileName = pCCBFileName;
    // A package's scene file lies under its disguised name (scene.qjo, as
    // the disguise table of the authors' page has it), read as named; a
    // bare name gets the kind's own extension.
    if (!endsWith(pCCBFileName, ".ccbi") && !endsWith(pCCBFileName, ".qjo")) strCCBFileName += ".ccbi";

    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(strCCBFileName.c_str());
    unsigned long fileSize = 0;
    unsigned char* fileBytes = files->getFileData(path.c_str(), "rb", &fileSize);
    if (!fileBytes) return nullptr;
    CCData* fileData = new CCData(fileBytes, fileSize);
    delete[] fileBytes;

    // The file is the first of its chain of nested files.
    mFileChain.assign(1, path);
    CCNode* ret = readNodeGraphFromData(fileData, pOwner, parentSize);
    // A file that is there but is no scene file (a text saved under its
    // name): said with the file and the script's line that read it, not
    // left to the nil the script then adds.
    if (!ret) {
        // The bytes are taken from the data object because the raw buffer is already freed. The
        // size test comes first so that memcmp stays inside a file shorter than four bytes.
        const bool scene = fileSize >= 4 && std::memcmp(fileData->getBytes(), "ibcc", 4) == 0;
        reportAuthorProblem("the scene file " + path + " is refused: " +
                            (scene ? "it is damaged, or of a version this engine does not read"
                                   : "it is not a scene file (one begins with the bytes ibcc)") +
                            "; readCCBFromFile answers nil");
    }
    // This drops only the local reference. The reader retained the data in setReadData and keeps
    // it until the next read or its own end.
    fileData->release();
    return ret;
}

// Runs one whole read from memory and attaches the players to their nodes. The cursor must be
// reset before anything is read, and the outlet arrays are replaced rather than emptied, so an
// array that someone retained from an earlier read keeps its contents. Null is returned for null
// data and for a refused file, in the latter case after the partial results have been dropped.
CCNode* CCBReader::readNodeGraphFromData(CCData* pData, CCObject* pOwner, const CCSize& parentSize)
{
    if (!pData) return nullptr;
    setReadData(pData, pOwner);
    animationManager->setRootContainerSize(parentSize);
    animationManager->setOwner(owner);

    CC_SAFE_RELEASE(ownerOutletNodes);
    ownerOutletNodes = newRetainedArray();
    CC_SAFE_RELEASE(ownerCallbackNodes);
    ownerCallbackNodes = newRetainedArray();
    ownerOutletNames.clear();
    ownerCallbackNames.clear();

    // This local hides the member of the same name. readFileWithCleanUp stores the same dictionary
    // in the member and enters the player under the address of its root node.
    CCDictionary* animationManagers = CCDictionary::create();
    CCNode* pNodeGraph = readFileWithCleanUp(true, animationManagers);
    // Both tests are needed: a wrong signature or version gives null without setting mFailed.
    if (mFailed || !pNodeGraph) {
        forgetFailedRead();
        return nullptr;
    }

    // An id of -1 asks for no auto-play. A js-controlled document is not started here either,
    // whatever its id.
    const int autoPlay = animationManager->getAutoPlaySequenceId();
    if (autoPlay != -1 && !jsControlled) {
        if (animationManager->getSequence(autoPlay))
            animationManager->runAnimationsForSequenceIdTweenDuration(autoPlay, 0);
        else
            CCLog("CCBReader: the auto-play sequence %d names no sequence; nothing plays", autoPlay);
    }

    // The two arrays are filled side by side in the loop below, so the player at index i belongs
    // to the node at index i.
    if (jsControlled) {
        CC_SAFE_RELEASE(nodesWithAnimationManagers);
        nodesWithAnimationManagers = newRetainedArray();
        CC_SAFE_RELEASE(animationManagersForNodes);
        animationManagersForNodes = newRetainedArray();
    }

    CCDictElement* element = nullptr;
    CCDICT_FOREACH(animationManagers, element)
    {
        // The integer key is the node's address, as readFileWithCleanUp wrote it, and is turned
        // back into a pointer here.
        CCNode* node = reinterpret_cast<CCNode*>(element->getIntKey());
        CCBAnimationManager* manager = static_cast<CCBAnimationManager*>(element->getObject());
        // This has to come after cleanUpNodeGraph, which sets the user object of every node in the
        // tree to null and would wipe the player again.
        node->setUserObject(manager);
        if (jsControlled) {
            nodesWithAnimationManagers->addObject(node);
            animationManagersForNodes->addObject(manager);
        }
    }
    return pNodeGraph;
}

// Nothing of a refused file stays reachable: the player forgets the nodes
// it registered and the outlets recorded so far are dropped.
void CCBReader::forgetFailedRead()
{
    animationManager->forgetNodes();
    if (ownerOutletNodes) ownerOutletNodes->removeAllObjects();
    if (ownerCallbackNodes) ownerCallbackNodes->removeAllObjects();
    ownerOutletNames.clear();
    ownerCallbackNames.clear();
    setAnimationManagers(nullptr);
}

CCScene* CCBReader::createSceneWithNodeGraphFromFile(const char* pCCBFileName)
{
    return createSceneWithNodeGraphFromFile(pCCBFileName, nullptr);
}

CCScene* CCBReader::createSceneWithNodeGraphFromFile(const char* pCCBFileName, CCObject* pOwner)
{
    return createSceneWithNodeGraphFromFile(pCCBFileName, pOwner, CCDirector::sharedDirector()->getWinSize());
}

CCScene* CCBReader::createSceneWithNodeGraphFromFile(const char* pCCBFileName, CCObject* pOwner, const CCSize& parentSize)
{
    CCNode* pNode = readNodeGraphFromFile(pCCBFileName, pOwner, parentSize);
    CCScene* pScene = CCScene::create();
    pScene->addChild(pNode);
    return pScene;
}

// Clears the user object of the node and, by recursion, of its descendants. The node must not be
// null.
void CCBReader::cleanUpNodeGraph(CCNode* pNode)
{
    pNode->setUserObject(nullptr);
    CCObject* pChild = nullptr;
    CCARRAY_FOREACH(pNode->ownChildren(), pChild)
    {
        cleanUpNodeGraph(static_cast<CCNode*>(pChild));
    }
}

// Reads the parts in file order. The string cache has to precede the sequences and nodes, because
// both name their strings by index into it. The player is entered in the dictionary only after the
// whole tree has been read, so a failed file leaves no entry.
CCNode* CCBReader::readFileWithCleanUp(bool cleanUp, CCDictionary* am)
{
    if (!readHeader()) return nullptr;
    if (!readStringCache()) return nullptr;
    if (!readSequences()) return nullptr;
    setAnimationManagers(am);

    CCNode* pNode = readNodeGraph(nullptr);
    if (mFailed || !pNode) return nullptr;
    // The key is the address of the node that is returned, which is the nested root when the
    // file's top record was a placeholder that got replaced.
    if (animationManagers) animationManagers->setObject(animationManager, reinterpret_cast<intptr_t>(pNode));
    if (cleanUp) cleanUpNodeGraph(pNode);
    return pNode;
}

// Accepts only the four signature bytes followed by exactly the version this reader knows. A
// mismatch returns false but leaves mFailed clear, so callers have to look at the result and not
// just at the flag.
bool CCBReader::readHeader()
{
    if (!data || !bytes) return false;
    if (!ensureBytes(4)) return false;
    if (std::memcmp(bytes + currentByte, "ibcc", 4) != 0) {
        // Not a scene file: refused without a message.
        return false;
    }
    currentByte += 4;
    const int version = readInt(false);
    if (mFailed) return false;
    if (version != kCCBVersion) {
        CCLog("WARNING! Incompatible ccbi file version (file: %d reader: %d)", version, kCCBVersion);
        return false;
    }
    // The flag changes the layout of what follows: with it set, each node record carries one more
    // string index after its class name.
    jsControlled = readBool();
    if (mFailed) return false;
    CCLogTrace("[CCB TEST] jsControlled : %d", jsControlled ? 1 : 0);
    animationManager->jsControlled = jsControlled;
    return true;
}

// Fills the table that readCachedString indexes. A count far beyond the real data does no harm to
// the loop's length, since each string takes at least its two length bytes and the loop stops once
// they run out.
bool CCBReader::readStringCache()
{
    const int numStrings = readInt(false);
    for (int i = 0; i < numStrings && !mFailed; i++) stringCache.push_back(readUTF8());
    return !mFailed;
}

// Reads each sequence as duration, name, id, chained id, callback keyframes and sound keyframes,
// then the auto-play id that follows the last one. The chained and auto-play ids use the signed
// code because they can be negative. A sequence joins the player's list only when all its parts
// were read.
bool CCBReader::readSequences()
{
    CCArray* sequences = animationManager->getSequences();
    const int numSeqs = readInt(false);
    for (int i = 0; i < numSeqs && !mFailed; i++) {
        CCBSequence* seq = new CCBSequence();
        seq->autorelease();
        seq->setDuration(readFloat());
        seq->setName(readCachedString().c_str());
        seq->setSequenceId(readInt(false));
        seq->setChainedSequenceId(readInt(true));
        if (!readCallbackKeyframesForSeq(seq)) return false;
        if (!readSoundKeyframesForSeq(seq)) return false;
        if (mFailed) return false;
        sequences->addObject(seq);
    }
    animationManager->setAutoPlaySequenceId(readInt(true));
    return !mFailed;
}

// Builds the timeline of callbacks for one sequence. Each keyframe's value is an array of the
// callback's name and its type as text, in that order. Without keyframes the sequence gets no
// channel, and that counts as success.
bool CCBReader::readCallbackKeyframesForSeq(CCBSequence* seq)
{
    const int numKeyframes = readInt(false);
    if (numKeyframes <= 0 || mFailed || !seq) return !mFailed;
    CCBSequenceProperty* channel = new CCBSequenceProperty();
    channel->autorelease();
    for (int i = 0; i < numKeyframes && !mFailed; ++i) {
        const float time = readFloat();
        const std::string callbackName = readCachedString();
        const int callbackType = readInt(false);
        // Stops before a keyframe is built from the zeros and empty strings that failed reads
        // return.
        if (mFailed) break;
        CCArray* value = CCArray::create();
        value->addObject(CCString::create(callbackName));
        value->addObject(CCString::createWithFormat("%d", callbackType));
        CCBKeyframe* keyframe = new CCBKeyframe();
        keyframe->autorelease();
        keyframe->setTime(time);
        keyframe->setValue(value);
        // A script gets a flat list as well, with type and name joined by a colon: type 1 and
        // "onHit" become "1:onHit".
        if (jsControlled)
            animationManager->getKeyframeCallbacks()->addObject(
                CCString::createWithFormat("%d:%s", callbackType, callbackName.c_str()));
        channel->getKeyframes()->addObject(keyframe);
    }
    if (mFailed) return false;
    seq->setCallbackChannel(channel);
    return true;
}

// Same pattern as the callbacks, with four entries per keyframe: file, pitch, pan and gain. The
// numbers are stored as text with six decimals, so 0.5 becomes "0.500000".
bool CCBReader::readSoundKeyframesForSeq(CCBSequence* seq)
{
    const int numKeyframes = readInt(false);
    if (numKeyframes <= 0 || mFailed || !seq) return !mFailed;
    CCBSequenceProperty* channel = new CCBSequenceProperty();
    channel->autorelease();
    for (int i = 0; i < numKeyframes && !mFailed; ++i) {
        const float time = readFloat();
        const std::string soundFile = readCachedString();
        const float pitch = readFloat();
        const float pan = readFloat();
        const float gain = readFloat();
        if (mFailed) break;
        CCArray* value = CCArray::create();
        value->addObject(CCString::create(soundFile));
        value->addObject(CCString::createWithFormat("%f", pitch));
        value->addObject(CCString::createWithFormat("%f", pan));
        value->addObject(CCString::createWithFormat("%f", gain));
        CCBKeyframe* keyframe = new CCBKeyframe();
        keyframe->autorelease();
        keyframe->setTime(time);
        keyframe->setValue(value);
        channel->getKeyframes()->addObject(keyframe);
    }
    if (mFailed) return false;
    seq->setSoundChannel(channel);
    return true;
}

// ------------------------------------------------------------ primitives

unsigned char CCBReader::readByte()
{
    // Zero is also a valid byte, so a caller that has to tell it from a failed read checks
    // mFailed.
    if (!ensureBytes(1)) return 0;
    return bytes[currentByte++];
}

bool CCBReader::readBool() { return readByte() != 0; }

std::string CCBReader::readUTF8()
{
    // The length takes two bytes, high byte first: 1 and 4 make 260. They are read in separate
    // statements because C++ does not fix the order of two calls within one expression.
    const int b0 = readByte();
    const int b1 = readByte();
    const int numBytes = b0 << 8 | b1;
    if (!ensureBytes(numBytes)) return std::string();
    const char* start = reinterpret_cast<const char*>(bytes + currentByte);
    // The text ends at its first zero byte if it holds one.
    const size_t len = strnlen(start, static_cast<size_t>(numBytes));
    std::string ret(start, len);
    // The cursor moves past the full stored length even when the text was cut at a zero byte, so
    // the next read starts in the right place.
    currentByte += numBytes;
    return ret;
}

// Takes the bits of a byte from the least significant up: the byte 0x02 gives false, then true,
// then six times false. After the eighth bit the cursor steps to the next byte.
bool CCBReader::getBit()
{
    if (!ensureBytes(1)) return false;
    const bool bit = (bytes[currentByte] & (1 << currentBit)) != 0;
    currentBit++;
    if (currentBit >= 8) {
        currentBit = 0;
        currentByte++;
    }
    return bit;
}

void CCBReader::alignBits()
{
    // Skips the unused rest of a partly read byte, as the next value starts on a whole byte. At
    // bit 0 nothing is skipped, because getBit has already moved on.
    if (currentBit) {
        currentBit = 0;
        currentByte++;
    }
}

// The byte 0x14 yields the bits 0, 0, 1, 0, 1: two zeros announce two more bits after the one, so
// current becomes binary 101, which is 5. Read unsigned that is 5 - 1 = 4; read signed it is 2.
int CCBReader::readInt(bool pSigned)
{
    // Elias gamma: N zero bits, a one bit, then N bits, most significant
    // first. Codes of more than 32 bits of value are refused.
    int numBits = 0;
    // getBit also answers false on a failed read, so mFailed is tested before a zero is counted.
    while (!getBit()) {
        if (mFailed) return 0;
        if (++numBits > 31) {
            fail("an integer code has no one bit in 32 bits");
            return 0;
        }
    }
    unsigned long long current = 0;
    for (int a = numBits - 1; a >= 0; a--) {
        if (getBit()) current |= 1ULL << a;
        if (mFailed) return 0;
    }
    current |= 1ULL << numBits;

    long long num;
    if (pSigned) {
        // The lowest bit holds the sign, odd for positive and even for negative: 3 gives 1, 2
        // gives -1, 5 gives 2, 4 gives -2, and 1 gives 0.
        const long long s = static_cast<long long>(current % 2);
        num = s ? static_cast<long long>(current / 2) : -static_cast<long long>(current / 2);
    } else {
        num = static_cast<long long>(current) - 1;
    }
    alignBits();
    // The largest unsigned codes do not fit an int and come out negative, for example 4294967294
    // as -2. Counts then run no loop, and readCachedString refuses such an index.
    return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(num)));
}

// One type byte says how the number is stored: common values need nothing more, and whole numbers
// follow as a signed integer code. Any other type byte means that four raw bytes follow.
float CCBReader::readFloat()
{
    const unsigned char type = readByte();
    if (mFailed) return 0;
    switch (type) {
    case kCCBFloat0: return 0;
    case kCCBFloat1: return 1;
    case kCCBFloatMinus1: return -1;
    case kCCBFloat05: return 0.5f;
    case kCCBFloatInteger: return static_cast<float>(readInt(true));
    default: {
        // Four bytes of a single-precision float, least significant first.
        if (!ensureBytes(4)) return 0;
        const unsigned char* p = bytes + currentByte;
        // Shifting the bytes together gives the same result on any byte order: 00 00 C0 3F becomes
        // 0x3FC00000, which is 1.5. The memcpy then reinterprets the bits without an unaligned or
        // wrongly typed access.
        const uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        currentByte += 4;
        return f;
    }
    }
}

// Strings in records are indexes into the cache, so with 3 strings the indexes 0 to 2 are valid
// and 3 fails the read. An empty result may be a real empty string, so callers check mFailed.
std::string CCBReader::readCachedString()
{
    const int n = readInt(false);
    if (mFailed) return std::string();
    if (n < 0 || static_cast<size_t>(n) >= stringCache.size()) {
        fail("the string cache index " + std::to_string(n) + " is beyond its " + std::to_string(stringCache.size()) +
             " strings");
        return std::string();
    }
    return stringCache[static_cast<size_t>(n)];
}

// ------------------------------------------------------------ node records

CCBKeyframe* CCBReader::readKeyframe(int type)
{
    // The keyframe is returned even when reading fails, then without a value, so the caller relies
    // on mFailed to discard it.
    CCBKeyframe* keyframe = new CCBKeyframe();
    keyframe->autorelease();
    keyframe->setTime(readFloat());
    const int easingType = readInt(false);
    float easingOpt = 0;
    // Only the easing types from cubic-in to elastic-in-out, in the order of their constants, are
    // followed by a parameter. Reading one for another type would shift everything after it.
    if (easingType >= kCCBKeyframeEasingCubicIn && easingType <= kCCBKeyframeEasingElasticInOut) easingOpt = readFloat();
    keyframe->setEasingType(easingType);
    keyframe->setEasingOpt(easingOpt);

    CCObject* value = nullptr;
    // The property type decides how many bytes the value takes. A type without a case reads
    // nothing and leaves the value null.
    switch (type) {
    case kCCBPropTypeCheck: value = CCBValue::create(readBool()); break;
    case kCCBPropTypeByte: value = CCBValue::create(readByte()); break;
    case kCCBPropTypeColor3: {
        const unsigned char r = readByte();
        const unsigned char g = readByte();
        const unsigned char b = readByte();
        value = ccColor3BWapper::create(ccc3(r, g, b));
        break;
    }
    case kCCBPropTypeDegrees: value = CCBValue::create(readFloat()); break;
    case kCCBPropTypeScaleLock:
    case kCCBPropTypePosition:
    case kCCBPropTypeFloatXY: {
        // Both floats are read into locals first, since the order in which function arguments are
        // evaluated is not fixed and could swap them.
        const float a = readFloat();
        const float b = readFloat();
        value = CCArray::create(CCBValue::create(a), CCBValue::create(b), nullptr);
        break;
    }
    case kCCBPropTypeSpriteFrame: {
        std::string spriteSheet = readCachedString();
        std::string spriteFile = readCachedString();
        if (mFailed) break;
        // Without a sheet the file is a picture of its own, and the frame covers its whole
        // texture. With a sheet the file is a frame name inside it, so the root path is put before
        // the sheet but not before the frame.
        if (spriteSheet.empty()) {
            spriteFile = ccbRootPath + spriteFile;
            CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(spriteFile.c_str());
            if (texture) {
                const CCSize s = texture->getContentSize();
                value = CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, s.width, s.height));
            }
        } else {
            spriteSheet = ccbRootPath + spriteSheet;
            CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
            // A sheet is loaded once per reader, and a reader copied from this one starts with the
            // same set.
            if (loadedSpriteSheet.count(spriteSheet) == 0) {
                frameCache->addSpriteFramesWithFile(spriteSheet.c_str());
                loadedSpriteSheet.insert(spriteSheet);
            }
            value = frameCache->spriteFrameByName(spriteFile.c_str());
        }
        break;
    }
    default: break;
    }
    if (value && !mFailed) keyframe->setValue(value);
    return keyframe;
}

CCNode* CCBReader::readNodeGraph() { return readNodeGraph(nullptr); }

CCNode* CCBReader::readNodeGraph(CCNode* pParent)
{
    // Reads one node record and, through recursion, its children. The record holds the class name,
    // the script name if js-controlled, the outlet type and name, the timelines, the properties,
    // and last the child count with the child records. Null means that the read has failed.
    if (mFailed) return nullptr;
    if (!nodeLoaderLibrary) {
        fail("the reader has no node loader library");
        return nullptr;
    }
    // The depth counter goes up only around the loop over the children, so it equals the number of
    // ancestors in this file. The limit keeps a deeply nested file from exhausting the stack.
    if (mNodeDepth >= kMaxNodeDepth) {
        fail("nodes are nested deeper than " + std::to_string(kMaxNodeDepth) + " levels");
        return nullptr;
    }

    const std::string className = readCachedString();
    std::string jsControlledName;
    if (jsControlled) jsControlledName = readCachedString();
    // The outlet's name is in the file only when there is an outlet type, so the test below also
    // keeps the cursor in step.
    const int memberVarAssignmentType = readInt(false);
    std::string memberVarAssignmentName;
    if (memberVarAssignmentType != kCCBTargetTypeNone) memberVarAssignmentName = readCachedString();
    if (mFailed) return nullptr;

    CCNodeLoader* ccNodeLoader = nodeLoaderLibrary->getCCNodeLoader(className.c_str());
    if (!ccNodeLoader) {
        CCLog("no corresponding node loader for %s", className.c_str());
        // The rest of the record cannot be read in step without its loader.
        fail("a node class has no loader");
        return nullptr;
    }

    CCNode* node = ccNodeLoader->loadCCNode(pParent, this);
    if (!node) {
        fail("a node loader made no node");
        return nullptr;
    }
    // The first node read becomes the player's root. It is set before any child is read, so no
    // descendant can take its place.
    if (!animationManager->getRootNode()) animationManager->setRootNode(node);
    if (jsControlled && node == animationManager->getRootNode())
        animationManager->setDocumentControllerName(jsControlledName);

    // Timelines, registered before the properties so that the loader can
    // give every animated property its base value.
    CCDictionary* seqs = CCDictionary::create();
    // The set belongs to the record being read and is visible to the loader through the reader.
    // Deleting first also drops a set left behind by a record that failed.
    delete animatedProperties;
    animatedProperties = new std::set<std::string>();
    const int numSequence = readInt(false);
    for (int i = 0; i < numSequence && !mFailed; ++i) {
        const int seqId = readInt(false);
        // Timelines are stored in two levels, first by sequence id and then by property name. A
        // node animated in two sequences thus has two entries in seqs, each with its own
        // properties.
        CCDictionary* seqNodeProps = CCDictionary::create();
        const int numProps = readInt(false);
        for (int j = 0; j < numProps && !mFailed; ++j) {
            CCBSequenceProperty* seqProp = new CCBSequenceProperty();
            seqProp->autorelease();
            seqProp->setName(readCachedString().c_str());
            seqProp->setType(readInt(false));
            animatedProperties->insert(seqProp->getName());
            const int numKeyframes = readInt(false);
            for (int k = 0; k < numKeyframes && !mFailed; ++k)
                seqProp->getKeyframes()->addObject(readKeyframe(seqProp->getType()));
            seqNodeProps->setObject(seqProp, seqProp->getName());
        }
        seqs->setObject(seqNodeProps, seqId);
    }
    if (mFailed) return nullptr;
    if (seqs->count() > 0) animationManager->addNode(node, seqs);

    ccNodeLoader->parseProperties(node, pParent, this);
    if (mFailed) return nullptr;

    bool isCCBFileNode = false;
    // The placeholder gives its transform and tag to the nested file's root, and node is then
    // switched to that root. The outlet, the children below and the returned pointer therefore all
    // concern the nested root. A placeholder with no nested file stays in the tree as it is.
    if (CCBFile* ccbFileNode = dynamic_cast<CCBFile*>(node)) {
        if (CCNode* embeddedNode = ccbFileNode->getCCBFileNode()) {
            embeddedNode->setPosition(ccbFileNode->getPosition());
            embeddedNode->setRotation(ccbFileNode->getRotation());
            embeddedNode->setScaleX(ccbFileNode->getScaleX());
            embeddedNode->setScaleY(ccbFileNode->getScaleY());
            embeddedNode->setTag(ccbFileNode->getTag());
            embeddedNode->setVisible(true);
            // The timelines were registered above under the placeholder's address. They have to
            // follow the swap, or the outer file's animation would drive a node that is not in the
            // tree.
            animationManager->moveAnimationsFromNode(ccbFileNode, embeddedNode);
            // The nested root outlives the placeholder, which lets it go.
            embeddedNode->retain();
            embeddedNode->autorelease();
            ccbFileNode->setCCBFileNode(nullptr);
            node = embeddedNode;
            isCCBFileNode = true;
        }
    }

    if (memberVarAssignmentType != kCCBTargetTypeNone) {
        // A document without a script assigns its outlets at once: the target gets the first try
        // if it is an assigner itself, and the reader's own assigner is asked when it declines. A
        // js-controlled document only records name and node for the script to pick up later.
        if (!jsControlled) {
            CCObject* target = nullptr;
            if (memberVarAssignmentType == kCCBTargetTypeDocumentRoot) target = animationManager->getRootNode();
            else if (memberVarAssignmentType == kCCBTargetTypeOwner) target = owner;
            if (target) {
                bool assigned = false;
                if (CCBMemberVariableAssigner* assigner = dynamic_cast<CCBMemberVariableAssigner*>(target))
                    assigned = assigner->assignMemberVariable(target, memberVarAssignmentName.c_str(), node);
                if (!assigned && memberVariableAssigner)
                    memberVariableAssigner->assignMemberVariable(target, memberVarAssignmentName.c_str(), node);
            }
        } else if (memberVarAssignmentType == kCCBTargetTypeDocumentRoot) {
            // The document's player becomes its root's user object: the root
            // among the player's own outlets would keep both alive for ever.
            if (node == animationManager->getRootNode()) {
                CCLog("CCBReader: the root node is no outlet of its own document; %s is ignored",
                      memberVarAssignmentName.c_str());
            } else {
                // Name and node are appended together, so the two lists match by index.
                animationManager->addDocumentOutletName(memberVarAssignmentName);
                animationManager->addDocumentOutletNode(node);
            }
        } else {
            addOwnerOutletName(memberVarAssignmentName);
            addOwnerOutletNode(node);
        }
    }

    CCDictionary* customProperties = ccNodeLoader->getCustomProperties();
    if (customProperties->count() > 0 && !jsControlled) {
        // The node itself is offered each custom property first, and the reader's assigner is the
        // fallback. The value passed is null when the entry is not a CCBValue.
        if (CCBMemberVariableAssigner* assigner = dynamic_cast<CCBMemberVariableAssigner*>(node)) {
            CCDictElement* element = nullptr;
            CCDICT_FOREACH(customProperties, element)
            {
                CCBValue* value = dynamic_cast<CCBValue*>(element->getObject());
                bool assigned = assigner->assignCustomProperty(node, element->getStrKey(), value);
                if (!assigned && memberVariableAssigner)
                    memberVariableAssigner->assignCustomProperty(node, element->getStrKey(), value);
            }
        }
    }

    // The set has to go before the children are read, because each child record makes its own in
    // the same member.
    delete animatedProperties;
    animatedProperties = nullptr;

    const int numChildren = readInt(false);
    ++mNodeDepth;
    for (int i = 0; i < numChildren && !mFailed; i++) {
        CCNode* child = readNodeGraph(node);
        if (child && !batchTakes(node, child)) {
            fail("a " + className + " draws only sprites of its own texture");
            break;
        }
        // Children are attached in file order, each one after its own subtree is complete.
        if (child) node->addChild(child);
    }
    --mNodeDepth;
    if (mFailed) return nullptr;

    // For a swapped-in nested root this step is left out: ccNodeLoader is the loader of the
    // placeholder and not the one that made node. Otherwise children are announced before their
    // parent, and a node that listens itself is told instead of the reader's listener.
    if (!isCCBFileNode) {
        if (CCNodeLoaderListener* listener = dynamic_cast<CCNodeLoaderListener*>(node))
            listener->nodeFinishedLoading(node, ccNodeLoader);
        else if (nodeLoaderListener)
            nodeLoaderListener->nodeFinishedLoading(node, ccNodeLoader);
    }
    return node;
}

// ------------------------------------------------------------ outlets

CCArray* CCBReader::getOwnerCallbackNames()
{
    // Builds a new autoreleased array on each call, so changing it does not touch the reader's
    // list. The order is that of the recorded names.
    CCArray* ret = CCArray::createWithCapacity(static_cast<unsigned int>(ownerCallbackNames.size()));
    for (const std::string& name : ownerCallbackNames) ret->addObject(CCString::create(name));
    return ret;
}

CCArray* CCBReader::getOwnerOutletNames()
{
    CCArray* ret = CCArray::createWithCapacity(static_cast<unsigned int>(ownerOutletNames.size()));
    for (const std::string& name : ownerOutletNames) ret->addObject(CCString::create(name));
    return ret;
}

void CCBReader::addOwnerCallbackNode(CCNode* node)
{
    if (!node) return;
    // The array may not exist yet, since only readNodeGraphFromData creates it up front. The name
    // is added by a separate call, and callers pair the two to keep the indexes equal.
    if (!ownerCallbackNodes) ownerCallbackNodes = newRetainedArray();
    ownerCallbackNodes->addObject(node);
}

void CCBReader::addOwnerOutletNode(CCNode* node)
{
    if (!node) return;
    if (!ownerOutletNodes) ownerOutletNodes = newRetainedArray();
    ownerOutletNodes->addObject(node);
}

void CCBReader::addDocumentCallbackName(std::string name) { animationManager->addDocumentCallbackName(name); }

void CCBReader::addDocumentCallbackNode(CCNode* node) { animationManager->addDocumentCallbackNode(node); }

// ------------------------------------------------------------ helpers

std::string CCBReader::lastPathComponent(const char* pPath)
{
    const std::string path = pPath ? pPath : "";
    // Only the forward slash separates: "ui/a.png" gives "a.png", a path ending in a slash gives
    // an empty string, and one without a slash comes back whole.
    const size_t slashPos = path.find_last_of('/');
    return slashPos != std::string::npos ? path.substr(slashPos + 1) : path;
}

std::string CCBReader::deletePathExtension(const char* pPath)
{
    const std::string path = pPath ? pPath : "";
    // Cuts at the last dot, so "menu.ccbi" gives "menu"; text without a dot comes back whole.
    const size_t dotPos = path.find_last_of('.');
    return dotPos != std::string::npos ? path.substr(0, dotPos) : path;
}

std::string CCBReader::toLowerCase(const char* pString)
{
    std::string copy = pString ? pString : "";
    // std::tolower is undefined for negative values other than EOF, and char may be signed, hence
    // the cast to unsigned char first.
    for (char& c : copy) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return copy;
}

bool CCBReader::endsWith(const char* pString, const char* pEnding)
{
    if (!pString || !pEnding) return false;
    const size_t n = std::strlen(pString), m = std::strlen(pEnding);
    // The length test runs first so that the comparison never starts before the string. Case
    // matters, and an empty ending matches any string.
    return n >= m && std::memcmp(pString + n - m, pEnding, m) == 0;
}

// Reports the same members that the destructor releases. The assigner, the resolver and the
// listener are missing because the reader does not retain them. A new retained member has to be
// added in both places.
void CCBReader::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.member(owner);
    held.member(data);
    held.member(nodeLoaderLibrary);
    held.member(ownerOutletNodes);
    held.member(ownerCallbackNodes);
    held.member(nodesWithAnimationManagers);
    held.member(animationManagersForNodes);
    held.member(animationManagers);
    held.member(animationManager);
}

}  // namespace extension
}  // namespace talvo2d
