/*
 * Reads a node's property block from a scene file and applies it. parseProperties walks the block:
 * for each entry a parse function consumes the value from the reader, and a handler then applies
 * it by property name. Loaders for other node types override handlers and pass unknown names down
 * to the ones here, which log them or keep them in customProperties. Parsing also records base
 * values for animated properties with the animation manager, and opens nested files with a reader
 * of their own. A failure is remembered by the reader and ends the loop.
 */
#include "CCBReader/CCNodeLoader.h"

#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCBFile.h"
#include "CCBReader/CCBRelativePositioning.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "textures/CCTextureCache.h"

#include <memory>

namespace talvo2d {
namespace extension {

CCNodeLoader::CCNodeLoader()
{
    // The loader owns this reference: new gives a count of one, there is no autorelease, and the
    // destructor drops it.
    customProperties = new CCDictionary();
}

CCNodeLoader::~CCNodeLoader() { CC_SAFE_RELEASE(customProperties); }

CCDictionary* CCNodeLoader::getCustomProperties() { return customProperties; }

CCNode* CCNodeLoader::loadCCNode(CCNode* pParent, CCBReader* pCCBReader)
{
    return createCCNode(pParent, pCCBReader);
}

CCNode* CCNodeLoader::createCCNode(CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pParent;
    (void)pCCBReader;
    return CCNode::create();
}

// Reports a name that no handler took. It does not fail the read: the value's bytes were consumed
// before the handler ran, so the next property still starts at the right place.
void CCNodeLoader::unexpected(const char* pPropertyName)
{
    CCLog("Unexpected property: '%s'!\n", pPropertyName);
}

namespace {

// Decides whether a parse function records a base value. A null set or a null name counts as not
// animated, so callers need no check of their own.
bool isAnimated(CCBReader* reader, const char* name)
{
    std::set<std::string>* animated = reader->getAnimatedProperties();
    return animated && name && animated->count(name) > 0;
}

// Whether the nested file declared the name as overridable: its root
// keeps the names as an array of strings in its user object.
bool declaredOverridable(CCNode* nestedRoot, const std::string& name)
{
    CCArray* names = dynamic_cast<CCArray*>(nestedRoot->getUserObject());  // override: an array, checked
    if (!names) return false;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(names, obj)
    {
        CCString* s = dynamic_cast<CCString*>(obj);
        if (s && s->compare(name.c_str()) == 0) return true;
    }
    return false;
}

// Adds a name to the list that declaredOverridable searches when this file is nested in another.
// The list is created on the first name, and a user object of another type gives way to it.
// Repeated names are stored again, which does not change the search result.
void noteOverridable(CCNode* root, const std::string& name)
{
    CCArray* names = dynamic_cast<CCArray*>(root->getUserObject());  // override: an array, checked
    if (!names) {
        names = CCArray::create();
        root->setUserObject(names);
    }
    names->addObject(CCString::create(name));
}

}  // namespace

// Reads two counts and then the entries, regular ones first: with 3 regular and 2 extra, entries 0
// to 2 are regular and 3 and 4 are extra. An entry is type, name, platform byte and value. The
// value carries no length, so its parse function must run and consume exactly its bytes even when
// setProp is false; skipping it would misread the rest of the file.
void CCNodeLoader::parseProperties(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    // The wide type keeps the sum from overflowing: 2147483647 regular plus 1 extra is 2147483648,
    // beyond a 32-bit int. With a sum of zero or less the loop does not run.
    const long long numRegularProps = pCCBReader->readInt(false);
    const long long numExtraProps = pCCBReader->readInt(false);
    const long long propertyCount = numRegularProps + numExtraProps;

    for (long long i = 0; i < propertyCount && !pCCBReader->hasFailed(); i++) {
        const bool isExtraProp = i >= numRegularProps;
        const int type = pCCBReader->readInt(false);
        const std::string propertyName = pCCBReader->readCachedString();
        const int platform = pCCBReader->readByte();
        // The entry's head is checked before use, so a type from a failed read selects no parse
        // function.
        if (pCCBReader->hasFailed()) return;
        bool setProp = platform == kCCBPlatformAll || platform == kCCBPlatformIOS;

        CCNode* target = pNode;
        CCBFile* fileNode = dynamic_cast<CCBFile*>(pNode);
        // An extra property on a file node is meant for the root of the nested file, and passes
        // only if that file listed the name itself. The nested root is asked for anew on each
        // entry, so a file set by an earlier entry already redirects the extras behind it.
        if (fileNode && fileNode->getCCBFileNode() && isExtraProp) {
            target = fileNode->getCCBFileNode();
            setProp = setProp && declaredOverridable(target, propertyName);
        } else if (isExtraProp && pNode == pCCBReader->getAnimationManager()->getRootNode()) {
            // The other side of that check: an extra property on this file's own root marks the
            // name as one that an outer file may override. With an extra named title here, a file
            // that nests this one can set title.
            noteOverridable(pNode, propertyName);
        }
        const char* name = propertyName.c_str();

        switch (type) {
        case kCCBPropTypePosition: {
            CCPoint v = parsePropTypePosition(target, pParent, pCCBReader, name);
            if (setProp) onHandlePropTypePosition(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypePoint: {
            CCPoint v = parsePropTypePoint(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypePoint(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypePointLock: {
            CCPoint v = parsePropTypePointLock(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypePointLock(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeSize: {
            CCSize v = parsePropTypeSize(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypeSize(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeScaleLock: {
            // The parse function returns an array made with new[]. The array form of unique_ptr
            // frees it with delete[] when the case ends, also if setProp is false, so the handler
            // only borrows the pointer.
            std::unique_ptr<float[]> v(parsePropTypeScaleLock(target, pParent, pCCBReader, name));
            if (setProp) onHandlePropTypeScaleLock(target, pParent, name, v.get(), pCCBReader);
            break;
        }
        case kCCBPropTypeFloatXY: {
            std::unique_ptr<float[]> v(parsePropTypeFloatXY(target, pParent, pCCBReader));
            if (setProp) onHandlePropTypeFloatXY(target, pParent, name, v.get(), pCCBReader);
            break;
        }
        case kCCBPropTypeFloat: {
            float v = parsePropTypeFloat(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypeFloat(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeDegrees: {
            float v = parsePropTypeDegrees(target, pParent, pCCBReader, name);
            if (setProp) onHandlePropTypeDegrees(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeFloatScale: {
            float v = parsePropTypeFloatScale(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypeFloatScale(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeInteger: {
            int v = parsePropTypeInteger(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypeInteger(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeIntegerLabeled: {
            int v = parsePropTypeIntegerLabeled(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypeIntegerLabeled(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeFloatVar: {
            std::unique_ptr<float[]> v(parsePropTypeFloatVar(target, pParent, pCCBReader));
            if (setProp) onHandlePropTypeFloatVar(target, pParent, name, v.get(), pCCBReader);
            break;
        }
        case kCCBPropTypeCheck: {
            bool v = parsePropTypeCheck(target, pParent, pCCBReader, name);
            if (setProp) onHandlePropTypeCheck(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeSpriteFrame: {
            // May be null, for an empty name or a frame that was not found, and is still handed
            // on; handlers have to expect that.
            CCSpriteFrame* v = parsePropTypeSpriteFrame(target, pParent, pCCBReader, name);
            if (setProp) onHandlePropTypeSpriteFrame(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeAnimation: {
            CCAnimation* v = parsePropTypeAnimation(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypeAnimation(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeTexture: {
            CCTexture2D* v = parsePropTypeTexture(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypeTexture(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeByte: {
            unsigned char v = parsePropTypeByte(target, pParent, pCCBReader, name);
            if (setProp) onHandlePropTypeByte(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeColor3: {
            ccColor3B v = parsePropTypeColor3(target, pParent, pCCBReader, name);
            if (setProp) onHandlePropTypeColor3(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeColor4FVar: {
            std::unique_ptr<ccColor4F[]> v(parsePropTypeColor4FVar(target, pParent, pCCBReader));
            if (setProp) onHandlePropTypeColor4FVar(target, pParent, name, v.get(), pCCBReader);
            break;
        }
        case kCCBPropTypeFlip: {
            std::unique_ptr<bool[]> v(parsePropTypeFlip(target, pParent, pCCBReader));
            if (setProp) onHandlePropTypeFlip(target, pParent, name, v.get(), pCCBReader);
            break;
        }
        case kCCBPropTypeBlendmode: {
            ccBlendFunc v = parsePropTypeBlendFunc(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypeBlendFunc(target, pParent, name, v, pCCBReader);
            break;
        }
        case kCCBPropTypeFntFile: {
            // A named string keeps the buffer behind c_str() alive through the handler call; the
            // pointer is dead once the case ends.
            std::string v = parsePropTypeFntFile(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypeFntFile(target, pParent, name, v.c_str(), pCCBReader);
            break;
        }
        case kCCBPropTypeFontTTF: {
            std::string v = parsePropTypeFontTTF(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypeFontTTF(target, pParent, name, v.c_str(), pCCBReader);
            break;
        }
        case kCCBPropTypeString: {
            std::string v = parsePropTypeString(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypeString(target, pParent, name, v.c_str(), pCCBReader);
            break;
        }
        case kCCBPropTypeText: {
            std::string v = parsePropTypeText(target, pParent, pCCBReader);
            if (setProp) onHandlePropTypeText(target, pParent, name, v.c_str(), pCCBReader);
            break;
        }
        case kCCBPropTypeBlock: {
            std::unique_ptr<BlockData> v(parsePropTypeBlock(target, pParent, pCCBReader));
            // Null when no callback was resolved, and the handler is called all the same. The
            // control case below tests for null first, so its handler is not called without data.
            if (setProp) onHandlePropTypeBlock(target, pParent, name, v.get(), pCCBReader);
            break;
        }
        case kCCBPropTypeBlockCCControl: {
            std::unique_ptr<BlockCCControlData> v(parsePropTypeBlockCCControl(target, pParent, pCCBReader));
            if (setProp && v) onHandlePropTypeBlockCCControl(target, pParent, name, v.get(), pCCBReader);
            break;
        }
        case kCCBPropTypeCCBFile: {
            CCNode* v = parsePropTypeCCBFile(target, pParent, pCCBReader);
            // The reader is asked again because reading the nested file can fail this one too. A
            // file that is merely missing gives a null node without a failure, and the handler
            // then gets null.
            if (setProp && !pCCBReader->hasFailed()) onHandlePropTypeCCBFile(target, pParent, name, v, pCCBReader);
            break;
        }
        default:
            // The length of a value of an unknown type is not known: the
            // rest of the block, and so the file, cannot be read in step.
            CCLog("Unexpected property type: '%d'!\n", type);
            pCCBReader->fail("a property of an unknown type");
            return;
        }
    }
}

// Reads x, y and a type code that tells how to resolve them against the container size. The
// resolved point is set on the node and returned, while the base value of an animated property
// keeps x, y and type as they were read.
CCPoint CCNodeLoader::parsePropTypePosition(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName)
{
    const float x = pCCBReader->readFloat();
    const float y = pCCBReader->readFloat();
    const int type = pCCBReader->readInt(false);
    const CCSize containerSize = pCCBReader->getAnimationManager()->getContainerSize(pParent);
    const CCPoint pt = getAbsolutePosition(CCPoint(x, y), type, containerSize, pPropertyName);
    pNode->setPosition(pt);
    if (isAnimated(pCCBReader, pPropertyName)) {
        CCArray* base = CCArray::create(CCBValue::create(x), CCBValue::create(y), CCBValue::create(type), nullptr);
        pCCBReader->getAnimationManager()->setBaseValue(base, pNode, pPropertyName);
    }
    return pt;
}

CCPoint CCNodeLoader::parsePropTypePoint(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    // Two statements fix the order. With both reads as arguments of CCPoint the compiler could
    // evaluate either first, and x and y might come out swapped.
    const float x = pCCBReader->readFloat();
    const float y = pCCBReader->readFloat();
    return CCPoint(x, y);
}

CCPoint CCNodeLoader::parsePropTypePointLock(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    return parsePropTypePoint(pNode, pParent, pCCBReader);
}

// Turns the stored pair into a size by its type. In a container of 480 by 320, the pair 20, 10
// gives 460 by 310 as relative, which is the container less the pair. The pair 50, 50 gives 240 by
// 160 as percent, and 50, 40 gives 240 by 40 as horizontal percent, where the height stays
// absolute.
CCSize CCNodeLoader::parsePropTypeSize(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    float width = pCCBReader->readFloat();
    float height = pCCBReader->readFloat();
    const int type = pCCBReader->readInt(false);
    const CCSize containerSize = pCCBReader->getAnimationManager()->getContainerSize(pParent);
    switch (type) {
    case kCCBSizeTypeAbsolute: break;
    case kCCBSizeTypeRelativeContainer:
        width = containerSize.width - width;
        height = containerSize.height - height;
        break;
    case kCCBSizeTypePercent:
        width = ccbTruncate(containerSize.width * width / 100.0f);
        height = ccbTruncate(containerSize.height * height / 100.0f);
        break;
    case kCCBSizeTypeHorizontalPercent: width = ccbTruncate(containerSize.width * width / 100.0f); break;
    case kCCBSizeTypeVerticalPercent: height = ccbTruncate(containerSize.height * height / 100.0f); break;
    case kCCBSizeTypeMultiplyResolution:
        width *= __ccbResolutionScale;
        height *= __ccbResolutionScale;
        break;
    // An unknown type keeps the two floats as read and does not fail the file: the value has the
    // same length whatever its type, so the reader is still in step.
    default: CCLog("Unknown CCB type."); break;
    }
    return CCSize(width, height);
}

float* CCNodeLoader::parsePropTypeScaleLock(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName)
{
    (void)pParent;
    float x = pCCBReader->readFloat();
    float y = pCCBReader->readFloat();
    const int type = pCCBReader->readInt(false);
    setRelativeScale(pNode, x, y, type, pPropertyName);
    if (isAnimated(pCCBReader, pPropertyName)) {
        CCArray* base = CCArray::create(CCBValue::create(x), CCBValue::create(y), CCBValue::create(type), nullptr);
        pCCBReader->getAnimationManager()->setBaseValue(base, pNode, pPropertyName);
    }
    // Comes after setRelativeScale and the base value, which both get the raw numbers together
    // with the type. With a resolution scale of 2, a stored 1.5 goes to them as 1.5 and is
    // returned as 3. Multiplying earlier would give them a scaled number under a type that still
    // asks for scaling.
    if (type == kCCBScaleTypeMultiplyResolution) {
        x *= __ccbResolutionScale;
        y *= __ccbResolutionScale;
    }
    float* scaleLock = new float[2];
    scaleLock[0] = x;
    scaleLock[1] = y;
    return scaleLock;
}

float CCNodeLoader::parsePropTypeFloat(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    return pCCBReader->readFloat();
}

float CCNodeLoader::parsePropTypeDegrees(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName)
{
    (void)pParent;
    const float ret = pCCBReader->readFloat();
    if (isAnimated(pCCBReader, pPropertyName))
        pCCBReader->getAnimationManager()->setBaseValue(CCBValue::create(ret), pNode, pPropertyName);
    return ret;
}

// Scales one float by the resolution when its type asks for it; with a scale of 2, 12 becomes 24.
// Other types leave the number alone, but the type code must still be read.
float CCNodeLoader::parsePropTypeFloatScale(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    float f = pCCBReader->readFloat();
    const int type = pCCBReader->readInt(false);
    if (type == kCCBScaleTypeMultiplyResolution) f *= __ccbResolutionScale;
    return f;
}

int CCNodeLoader::parsePropTypeInteger(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    return pCCBReader->readInt(true);
}

int CCNodeLoader::parsePropTypeIntegerLabeled(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    return pCCBReader->readInt(true);
}

float* CCNodeLoader::parsePropTypeFloatVar(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    float* arr = new float[2];
    arr[0] = pCCBReader->readFloat();
    arr[1] = pCCBReader->readFloat();
    return arr;
}

bool CCNodeLoader::parsePropTypeCheck(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName)
{
    (void)pParent;
    const bool ret = pCCBReader->readBool();
    if (isAnimated(pCCBReader, pPropertyName))
        pCCBReader->getAnimationManager()->setBaseValue(CCBValue::create(ret), pNode, pPropertyName);
    return ret;
}

// Makes a frame from an image or finds one in a sheet. Both names are read before the first
// return, so the reader stays in step when there is no frame. The empty test also has to come
// before the root path is put in front, since a prefixed name may no longer be empty.
CCSpriteFrame* CCNodeLoader::parsePropTypeSpriteFrame(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName)
{
    (void)pParent;
    std::string spriteSheet = pCCBReader->readCachedString();
    std::string spriteFile = pCCBReader->readCachedString();
    if (spriteFile.empty() || pCCBReader->hasFailed()) return nullptr;
    CCSpriteFrame* spriteFrame = nullptr;
    // Without a sheet the whole image becomes the frame: a texture of 64 by 32 gives the rectangle
    // 0, 0, 64, 32. If the image cannot be loaded the result stays null.
    if (spriteSheet.empty()) {
        spriteFile = pCCBReader->getCCBRootPath() + spriteFile;
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(spriteFile.c_str());
        if (texture) {
            const CCSize s = texture->getContentSize();
            spriteFrame = CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, s.width, s.height));
        }
    } else {
        CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
        spriteSheet = pCCBReader->getCCBRootPath() + spriteSheet;
        // A sheet already in the set is not added to the shared cache again, so further frames
        // from it skip the file. The set holds the path with the root in front, while the frame is
        // looked up by its name as read.
        if (pCCBReader->getLoadedSpriteSheet().count(spriteSheet) == 0) {
            frameCache->addSpriteFramesWithFile(spriteSheet.c_str());
            pCCBReader->getLoadedSpriteSheet().insert(spriteSheet);
        }
        spriteFrame = frameCache->spriteFrameByName(spriteFile.c_str());
    }
    // The base values hold no nulls: a frame that was not found records none.
    if (spriteFrame && isAnimated(pCCBReader, pPropertyName))
        pCCBReader->getAnimationManager()->setBaseValue(spriteFrame, pNode, pPropertyName);
    return spriteFrame;
}

CCAnimation* CCNodeLoader::parsePropTypeAnimation(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    std::string animationFile = pCCBReader->getCCBRootPath() + pCCBReader->readCachedString();
    std::string animation = pCCBReader->readCachedString();
    // Tested after both strings are read, so a property without an animation still uses up its
    // file name.
    if (animation.empty() || pCCBReader->hasFailed()) return nullptr;
    // The file and the name are cut to their last components: the root
    // path and any folders are dropped.
    animation = CCBReader::lastPathComponent(animation.c_str());
    animationFile = CCBReader::lastPathComponent(animationFile.c_str());
    CCAnimationCache* cache = CCAnimationCache::sharedAnimationCache();
    cache->addAnimationsWithFile(animationFile.c_str());
    return cache->animationByName(animation.c_str());
}

CCTexture2D* CCNodeLoader::parsePropTypeTexture(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    const std::string spriteFile = pCCBReader->getCCBRootPath() + pCCBReader->readCachedString();
    if (spriteFile.empty() || pCCBReader->hasFailed()) return nullptr;
    return CCTextureCache::sharedTextureCache()->addImage(spriteFile.c_str());
}

unsigned char CCNodeLoader::parsePropTypeByte(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName)
{
    (void)pParent;
    const unsigned char ret = pCCBReader->readByte();
    if (isAnimated(pCCBReader, pPropertyName))
        pCCBReader->getAnimationManager()->setBaseValue(CCBValue::create(ret), pNode, pPropertyName);
    return ret;
}

ccColor3B CCNodeLoader::parsePropTypeColor3(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName)
{
    (void)pParent;
    // The file holds red, green and blue in this order, one byte each. A base value has to be an
    // object, so the colour is wrapped for it, while the caller gets the plain struct.
    const unsigned char r = pCCBReader->readByte();
    const unsigned char g = pCCBReader->readByte();
    const unsigned char b = pCCBReader->readByte();
    const ccColor3B color = {r, g, b};
    if (isAnimated(pCCBReader, pPropertyName))
        pCCBReader->getAnimationManager()->setBaseValue(ccColor3BWapper::create(color), pNode, pPropertyName);
    return color;
}

ccColor4F* CCNodeLoader::parsePropTypeColor4FVar(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    // Two colours of four floats make 8 reads. The caller owns the array and frees it with
    // delete[].
    ccColor4F* colors = new ccColor4F[2];
    for (int i = 0; i < 2; ++i) {
        colors[i].r = pCCBReader->readFloat();
        colors[i].g = pCCBReader->readFloat();
        colors[i].b = pCCBReader->readFloat();
        colors[i].a = pCCBReader->readFloat();
    }
    return colors;
}

bool* CCNodeLoader::parsePropTypeFlip(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    bool* arr = new bool[2];
    arr[0] = pCCBReader->readBool();
    arr[1] = pCCBReader->readBool();
    return arr;
}

ccBlendFunc CCNodeLoader::parsePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    ccBlendFunc blendFunc;
    // Source factor first, then destination. The numbers are taken as OpenGL constants without
    // conversion, so the file has to store the GL values themselves.
    blendFunc.src = static_cast<GLenum>(pCCBReader->readInt(false));
    blendFunc.dst = static_cast<GLenum>(pCCBReader->readInt(false));
    return blendFunc;
}

std::string CCNodeLoader::parsePropTypeFntFile(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    // The root path is put in front here, so handlers must not add it again. An empty name comes
    // out as the bare root path.
    return pCCBReader->getCCBRootPath() + pCCBReader->readCachedString();
}

std::string CCNodeLoader::parsePropTypeString(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    return pCCBReader->readCachedString();
}

std::string CCNodeLoader::parsePropTypeText(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    // Read just like a string property, but the type leads to another handler: text is logged as
    // unexpected unless a loader overrides that handler, while a string is kept in
    // customProperties.
    return pCCBReader->readCachedString();
}

std::string CCNodeLoader::parsePropTypeFontTTF(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    return pCCBReader->readCachedString();
}

namespace {

// The target of a callback property by its target type, null for none.
CCObject* callbackTarget(CCBReader* reader, int selectorTarget)
{
    if (selectorTarget == kCCBTargetTypeDocumentRoot) return reader->getAnimationManager()->getRootNode();
    if (selectorTarget == kCCBTargetTypeOwner) return reader->getOwner();
    return nullptr;
}

// A script-controlled file records the callback for scripts instead.
void recordCallback(CCBReader* reader, CCNode* node, int selectorTarget, const std::string& selectorName)
{
    // checkedTarget has already turned away the type for no target, so what is not the document
    // root goes to the owner's lists. Node and name are added as a pair; adding one without the
    // other would put the lists out of step.
    if (selectorTarget == kCCBTargetTypeDocumentRoot) {
        // As for outlets: the root among its own player's callback nodes
        // would keep both alive for ever.
        if (node == reader->getAnimationManager()->getRootNode()) {
            CCLog("CCBReader: the root node is no callback node of its own document; %s is ignored",
                  selectorName.c_str());
            return;
        }
        reader->addDocumentCallbackNode(node);
        reader->addDocumentCallbackName(selectorName);
    } else {
        reader->addOwnerCallbackNode(node);
        reader->addOwnerCallbackName(selectorName);
    }
}

// The target of a callback property once the checks that menu-item and
// control callbacks share have passed; null (after its log line) when
// there is none to resolve against.
CCObject* checkedTarget(CCBReader* reader, CCNode* node, int selectorTarget, const std::string& selectorName)
{
    // Having no target is a normal case and stays silent. After a failed read the name and target
    // type mean nothing, so they are not used either.
    if (selectorTarget == kCCBTargetTypeNone || reader->hasFailed()) return nullptr;
    // Comes before the lookups below because a script-controlled file needs no native target or
    // handler. The null result makes the caller return no block data, as the callback has been
    // dealt with here.
    if (reader->isJSControlled()) {
        recordCallback(reader, node, selectorTarget, selectorName);
        return nullptr;
    }
    CCObject* target = callbackTarget(reader, selectorTarget);
    if (!target) {
        CCLog("Unexpected NULL target for selector.");
        return nullptr;
    }
    if (selectorName.empty()) {
        CCLog("Unexpected empty selector.");
        return nullptr;
    }
    return target;
}

// The target's own resolver first, then the reader's.
template <class Handler>
Handler resolvedHandler(CCBReader* reader, CCObject* target, const std::string& selectorName,
                        Handler (CCBSelectorResolver::*resolve)(CCObject*, const char*))
{
    // Both resolvers are called through the same member pointer, so menu and control callbacks
    // share this code. The reader's resolver is asked only if the target is no resolver or does
    // not know the name, and it still gets the target as its argument.
    Handler handler = nullptr;
    if (CCBSelectorResolver* resolver = dynamic_cast<CCBSelectorResolver*>(target))
        handler = (resolver->*resolve)(target, selectorName.c_str());
    if (!handler && reader->getCCBSelectorResolver())
        handler = (reader->getCCBSelectorResolver()->*resolve)(target, selectorName.c_str());
    if (!handler) CCLog("Skipping selector '%s' since no CCBSelectorResolver is present.", selectorName.c_str());
    return handler;
}

}  // namespace

BlockData* CCNodeLoader::parsePropTypeBlock(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pParent;
    // Name and target type are both read before a check can return. Returning between them would
    // leave the integer to be taken for the start of the next property.
    const std::string selectorName = pCCBReader->readCachedString();
    const int selectorTarget = pCCBReader->readInt(false);
    CCObject* target = checkedTarget(pCCBReader, pNode, selectorTarget, selectorName);
    if (!target) return nullptr;
    SEL_MenuHandler handler =
        resolvedHandler(pCCBReader, target, selectorName, &CCBSelectorResolver::resolveMenuItemSelector);
    if (!handler) return nullptr;
    BlockData* data = new BlockData();
    data->menuHandler = handler;
    data->target = target;
    return data;
}

BlockCCControlData* CCNodeLoader::parsePropTypeBlockCCControl(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pParent;
    const std::string selectorName = pCCBReader->readCachedString();
    const int selectorTarget = pCCBReader->readInt(false);
    // This third read also has to come before the checks: a property without a target still has
    // its events in the file.
    const int controlEvents = pCCBReader->readInt(false);
    CCObject* target = checkedTarget(pCCBReader, pNode, selectorTarget, selectorName);
    if (!target) return nullptr;
    SEL_CCControlHandler handler =
        resolvedHandler(pCCBReader, target, selectorName, &CCBSelectorResolver::resolveControlSelector);
    if (!handler) return nullptr;
    BlockCCControlData* data = new BlockCCControlData();
    data->controlHandler = handler;
    data->target = target;
    data->controlEvents = controlEvents;
    return data;
}

// Loads another scene file with a reader of its own and returns its root. Two outcomes differ: a
// file whose data cannot be had gives null and the outer file goes on, while a file that is
// refused or broken fails the outer reader too, which stops parseProperties.
CCNode* CCNodeLoader::parsePropTypeCCBFile(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    std::string ccbFileName = pCCBReader->getCCBRootPath() + pCCBReader->readCachedString();
    if (pCCBReader->hasFailed()) return nullptr;
    // Whatever extension the name has is replaced: menu.ccb is opened as menu.ccbi.
    ccbFileName = CCBReader::deletePathExtension(ccbFileName.c_str()) + ".ccbi";

    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(ccbFileName.c_str());
    unsigned long size = 0;
    unsigned char* bytes = files->getFileData(path.c_str(), "rb", &size);
    if (!bytes) return nullptr;
    // CCData makes its own copy, so the file buffer, which belongs to this method, can be freed at
    // once.
    CCData* data = new CCData(bytes, size);
    delete[] bytes;

    CCBReader* reader = new CCBReader(pCCBReader);
    reader->autorelease();
    // Nothing is read unless this succeeds. On this path data is released by hand, since it has
    // not been given to the reader yet.
    if (!reader->enterNestedFile(path)) {
        data->release();
        pCCBReader->fail("a nested scene file could not be read");
        return nullptr;
    }
    // The nested root is measured against the parent's content size, or against the outer root
    // container when it has no parent. This is set before the read because property parsing asks
    // the animation manager for container sizes.
    const CCSize containerSize =
        pParent ? pParent->getContentSize() : pCCBReader->getAnimationManager()->getRootContainerSize();
    reader->getAnimationManager()->setRootContainerSize(containerSize);
    reader->setReadData(data, pCCBReader->getOwner());
    data->release();
    if (pCCBReader->getOwner()) CCLog("DDD");

    CCNode* ccbFileNode = reader->readFileWithCleanUp(false, pCCBReader->getAnimationManagers());
    // A failure in a nested file is passed outward level by level, so a broken file deep down
    // fails the whole load.
    if (reader->hasFailed()) {
        pCCBReader->fail("a nested scene file could not be read");
        return nullptr;
    }
    CCBAnimationManager* manager = reader->getAnimationManager();
    // An id of -1 means that no sequence starts by itself. The id is looked up before it is run
    // because the file may name a sequence that it does not contain; that is logged and the node
    // is still returned.
    if (ccbFileNode && manager->getAutoPlaySequenceId() != -1) {
        if (manager->getSequence(manager->getAutoPlaySequenceId()))
            manager->runAnimationsForSequenceIdTweenDuration(manager->getAutoPlaySequenceId(), 0);
        else
            CCLog("CCBReader: the auto-play sequence %d names no sequence; nothing plays", manager->getAutoPlaySequenceId());
    }
    // The nested reader is autoreleased and does not outlive its pool unless something else
    // retains it. The owner callbacks that it recorded are therefore taken over by the outer
    // reader when both files are script-controlled and there is an owner.
    if (reader->isJSControlled() && pCCBReader->isJSControlled() && reader->getOwner())
        pCCBReader->takeNestedOwnerNames(reader);
    return ccbFileNode;
}

float* CCNodeLoader::parsePropTypeFloatXY(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    float* arr = new float[2];
    arr[0] = pCCBReader->readFloat();
    arr[1] = pCCBReader->readFloat();
    return arr;
}

// ------------------------------------------------------------ handlers

void CCNodeLoader::onHandlePropTypePosition(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCPoint pPosition, CCBReader* pCCBReader)
{
    (void)pParent;
    (void)pCCBReader;
    if (std::string(pPropertyName) == "position") pNode->setPosition(pPosition);
    else unexpected(pPropertyName);
}

void CCNodeLoader::onHandlePropTypePoint(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCPoint pPoint, CCBReader* pCCBReader)
{
    (void)pParent;
    (void)pCCBReader;
    if (std::string(pPropertyName) == "anchorPoint") pNode->setAnchorPoint(pPoint);
    else unexpected(pPropertyName);
}

void CCNodeLoader::onHandlePropTypePointLock(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCPoint pPointLock, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    (void)pPointLock;
    (void)pCCBReader;
    unexpected(pPropertyName);
}

void CCNodeLoader::onHandlePropTypeSize(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSize pSize, CCBReader* pCCBReader)
{
    (void)pParent;
    (void)pCCBReader;
    if (std::string(pPropertyName) == "contentSize") pNode->setContentSize(pSize);
    else unexpected(pPropertyName);
}

void CCNodeLoader::onHandlePropTypeScaleLock(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float* pScaleLock, CCBReader* pCCBReader)
{
    (void)pParent;
    (void)pCCBReader;
    if (std::string(pPropertyName) == "scale") {
        // Element 0 is x and element 1 is y, as filled by parsePropTypeScaleLock, with resolution
        // scaling already applied.
        pNode->setScaleX(pScaleLock[0]);
        pNode->setScaleY(pScaleLock[1]);
    } else {
        unexpected(pPropertyName);
    }
}

void CCNodeLoader::onHandlePropTypeFloat(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloat, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    (void)pCCBReader;
    // No float name is matched here, so the value is kept under its name for getCustomProperties.
    // The dictionary belongs to the loader, not to the node, and a second value of the same name
    // replaces the first.
    customProperties->setObject(CCBValue::create(pFloat), pPropertyName);
}

void CCNodeLoader::onHandlePropTypeDegrees(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pDegrees, CCBReader* pCCBReader)
{
    (void)pParent;
    (void)pCCBReader;
    const std::string name = pPropertyName;
    if (name == "rotation") pNode->setRotation(pDegrees);
    else if (name == "rotationX") pNode->setRotationX(pDegrees);
    else if (name == "rotationY") pNode->setRotationY(pDegrees);
    else unexpected(pPropertyName);
}

void CCNodeLoader::onHandlePropTypeFloatScale(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloatScale, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    (void)pFloatScale;
    (void)pCCBReader;
    unexpected(pPropertyName);
}

void CCNodeLoader::onHandlePropTypeInteger(CCNode* pNode, CCNode* pParent, const char* pPropertyName, int pInteger, CCBReader* pCCBReader)
{
    (void)pParent;
    (void)pCCBReader;
    if (std::string(pPropertyName) == "tag") pNode->setTag(pInteger);
    else customProperties->setObject(CCBValue::create(pInteger), pPropertyName);
}

void CCNodeLoader::onHandlePropTypeIntegerLabeled(CCNode* pNode, CCNode* pParent, const char* pPropertyName, int pIntegerLabeled, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    (void)pIntegerLabeled;
    (void)pCCBReader;
    unexpected(pPropertyName);
}

void CCNodeLoader::onHandlePropTypeFloatVar(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float* pFloatVar, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    (void)pFloatVar;
    (void)pCCBReader;
    unexpected(pPropertyName);
}

void CCNodeLoader::onHandlePropTypeFloatXY(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float* pFloatXY, CCBReader* pCCBReader)
{
    (void)pParent;
    (void)pCCBReader;
    if (std::string(pPropertyName) == "skew") {
        pNode->setSkewX(pFloatXY[0]);
        pNode->setSkewY(pFloatXY[1]);
    } else {
        unexpected(pPropertyName);
    }
}

void CCNodeLoader::onHandlePropTypeCheck(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool pCheck, CCBReader* pCCBReader)
{
    (void)pParent;
    (void)pCCBReader;
    const std::string name = pPropertyName;
    // Unmatched flags become custom properties, so a misspelt name is stored without a log line.
    if (name == "visible") pNode->setVisible(pCheck);
    else if (name == "ignoreAnchorPointForPosition") pNode->ignoreAnchorPointForPosition(pCheck);
    else customProperties->setObject(CCBValue::create(pCheck), pPropertyName);
}

// Stamps out the default for value types that get no setter here: log the name and drop the value.
// TYPE stands without a parameter name, which avoids an unused-parameter warning for it.
#define CCB_UNEXPECTED_HANDLER(NAME, TYPE)                                                                   \
    void CCNodeLoader::NAME(CCNode* pNode, CCNode* pParent, const char* pPropertyName, TYPE, CCBReader* pCCBReader) \
    {                                                                                                        \
        (void)pNode;                                                                                         \
        (void)pParent;                                                                                       \
        (void)pCCBReader;                                                                                    \
        unexpected(pPropertyName);                                                                           \
    }

// Loaders override the ones that their node supports, such as the blend function for colour layers
// or the sprite frame for image menu items. Arrays and block data dropped here do not leak,
// because parseProperties owns them.
CCB_UNEXPECTED_HANDLER(onHandlePropTypeSpriteFrame, CCSpriteFrame*)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeAnimation, CCAnimation*)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeTexture, CCTexture2D*)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeByte, unsigned char)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeColor3, ccColor3B)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeColor4FVar, ccColor4F*)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeFlip, bool*)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeBlendFunc, ccBlendFunc)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeFntFile, const char*)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeText, const char*)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeFontTTF, const char*)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeBlock, BlockData*)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeBlockCCControl, BlockCCControlData*)
CCB_UNEXPECTED_HANDLER(onHandlePropTypeCCBFile, CCNode*)

void CCNodeLoader::onHandlePropTypeString(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pString, CCBReader* pCCBReader)
{
    (void)pNode;
    (void)pParent;
    (void)pCCBReader;
    customProperties->setObject(CCBValue::create(pString), pPropertyName);
}

// Reports the objects that this loader holds, the base class's first. It has to agree with the
// destructor: another retained member would need a line in both.
void CCNodeLoader::heldObjects(CCHeldObjects& held)
{
    CCObject::heldObjects(held);
    held.kept(customProperties);
}

}  // namespace extension
}  // namespace talvo2d
