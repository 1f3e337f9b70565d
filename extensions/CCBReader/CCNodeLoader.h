/*
 * Turns node records of a scene file into nodes in separate overridable stages: creating the node,
 * parsing a typed value out of the reader, and handing that value with its property name to the
 * handler for its type. Node, parent and reader are passed as arguments, and the one data member
 * declared here is the dictionary of custom properties. Two macros give subclasses their factory
 * function and their createCCNode. Two small structs carry callbacks, which need a target object
 * beside the function pointer.
 */
#ifndef EXTENSIONS_CCBREADER_CCNODELOADER_H
#define EXTENSIONS_CCBREADER_CCNODELOADER_H

#include "CCBReader/CCBReader.h"
#include "CCBReader/CCBSelectorResolver.h"
#include "CCBReader/CCBValue.h"
#include "ccTypes.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "textures/CCTexture2D.h"

namespace talvo2d {
namespace extension {

// The decoded value of a menu-item callback property.
struct BlockData
{
    // A pointer to a member function, so it can be called only on an object; target is that object
    // and the two belong together.
    SEL_MenuHandler menuHandler;
    // A plain pointer: the struct has no destructor and takes no reference, so it does not keep
    // the target alive.
    CCObject* target;
};

// The decoded value of a control callback property.
struct BlockCCControlData
{
    SEL_CCControlHandler controlHandler;
    CCObject* target;
    // Ties the handler to control events, which a menu callback does not have; hence a second
    // struct with its own parser and handler.
    int controlEvents;
};

// T needs a default constructor. The new object's first reference goes to the autorelease pool, so
// a caller that wants to keep the result past the pool's next drain must retain it, as
// registerCCNodeLoader does.
#define CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(T, METHOD) \
    static T* METHOD()                                      \
    {                                                       \
        T* ptr = new T();                                   \
        ptr->autorelease();                                 \
        return ptr;                                         \
    }

// T must be a complete type derived from CCNode, because the override narrows the return type from
// CCNode* to T*, and it needs a static create() callable without arguments. The talvo2d names are
// written in full so that the macro also works in classes outside the namespace. It sets no access
// level: the method gets the one in force where the macro stands.
#define CCB_VIRTUAL_NEW_AUTORELEASE_CREATECCNODE_METHOD(T)              \
    virtual T* createCCNode(talvo2d::CCNode* pParent,                   \
                            talvo2d::extension::CCBReader* pCCBReader) override \
    {                                                                   \
        (void)pParent;                                                  \
        (void)pCCBReader;                                               \
        return T::create();                                             \
    }

// The base of every node loader: creates a plain node, reads a node
// record's properties block and sets what every node has; keeps integer,
// float, check and string properties of other names as custom
// properties. Class loaders override createCCNode and the handlers of
// their class's properties, passing names they do not know down here.
class CCNodeLoader : public CCObject
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCNodeLoader();
    virtual ~CCNodeLoader();
    // Static functions are not overridden, so each subclass has to repeat this line with its own
    // name. Without it, SubLoader::loader() would find this one and return a plain CCNodeLoader,
    // which then builds plain nodes.
    CCB_STATIC_NEW_AUTORELEASE_OBJECT_METHOD(CCNodeLoader, loader);

    // The public way to get a node, since createCCNode is protected here.
    virtual CCNode* loadCCNode(CCNode* pParent, CCBReader* pCCBReader);
    virtual void parseProperties(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual CCDictionary* getCustomProperties();

protected:
    // The class made here must match what the handlers of the same loader expect:
    // CCParticleSystemQuadLoader, for one, casts pNode with static_cast and no check at run time.
    // Change the created class and the casts together.
    virtual CCNode* createCCNode(CCNode* pParent, CCBReader* pCCBReader);

    // The parsers decode by property type, and the decoded value then goes to the onHandlePropType
    // method of the same suffix. Because decoding does not depend on what the handler does, a
    // handler may ignore a value.
    virtual CCPoint parsePropTypePosition(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName);
    virtual CCPoint parsePropTypePoint(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual CCPoint parsePropTypePointLock(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual CCSize parsePropTypeSize(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    // A pointer result carries no element count, so this parser and its handler have to agree on
    // the length; the same holds for the other parsers that return float* or bool*.
    virtual float* parsePropTypeScaleLock(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName);
    virtual float parsePropTypeFloat(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual float parsePropTypeDegrees(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName);
    virtual float parsePropTypeFloatScale(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    // Plain and labeled integers are separate property types with separate handlers. In the
    // particle loader "totalParticles" arrives as a plain integer and "emitterMode" as a labeled
    // one, so overriding one handler does not catch the other.
    virtual int parsePropTypeInteger(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual int parsePropTypeIntegerLabeled(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    // Element 0 is the value and element 1 its variance, as the particle loader uses them: {2.0,
    // 0.5} for "life" becomes setLife(2.0) and setLifeVar(0.5).
    virtual float* parsePropTypeFloatVar(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual bool parsePropTypeCheck(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName);
    virtual CCSpriteFrame* parsePropTypeSpriteFrame(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName);
    virtual CCAnimation* parsePropTypeAnimation(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual CCTexture2D* parsePropTypeTexture(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual unsigned char parsePropTypeByte(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName);
    virtual ccColor3B parsePropTypeColor3(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader, const char* pPropertyName);
    // Laid out like the float variant, with the color first and its variance second.
    virtual ccColor4F* parsePropTypeColor4FVar(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual bool* parsePropTypeFlip(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual ccBlendFunc parsePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual std::string parsePropTypeFntFile(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual std::string parsePropTypeString(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual std::string parsePropTypeText(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual std::string parsePropTypeFontTTF(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual BlockData* parsePropTypeBlock(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual BlockCCControlData* parsePropTypeBlockCCControl(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual CCNode* parsePropTypeCCBFile(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);
    virtual float* parsePropTypeFloatXY(CCNode* pNode, CCNode* pParent, CCBReader* pCCBReader);

    // The handler is chosen by property type alone; the name is compared inside it. pPropertyName
    // must not be null, since overrides build a std::string from it or pass it to strcmp.
    virtual void onHandlePropTypePosition(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCPoint pPosition, CCBReader* pCCBReader);
    virtual void onHandlePropTypePoint(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCPoint pPoint, CCBReader* pCCBReader);
    virtual void onHandlePropTypePointLock(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCPoint pPointLock, CCBReader* pCCBReader);
    virtual void onHandlePropTypeSize(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSize pSize, CCBReader* pCCBReader);
    virtual void onHandlePropTypeScaleLock(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float* pScaleLock, CCBReader* pCCBReader);
    virtual void onHandlePropTypeFloat(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloat, CCBReader* pCCBReader);
    virtual void onHandlePropTypeDegrees(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pDegrees, CCBReader* pCCBReader);
    virtual void onHandlePropTypeFloatScale(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float pFloatScale, CCBReader* pCCBReader);
    virtual void onHandlePropTypeInteger(CCNode* pNode, CCNode* pParent, const char* pPropertyName, int pInteger, CCBReader* pCCBReader);
    virtual void onHandlePropTypeIntegerLabeled(CCNode* pNode, CCNode* pParent, const char* pPropertyName, int pIntegerLabeled, CCBReader* pCCBReader);
    virtual void onHandlePropTypeFloatVar(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float* pFoatVar, CCBReader* pCCBReader);
    virtual void onHandlePropTypeFloatXY(CCNode* pNode, CCNode* pParent, const char* pPropertyName, float* pFoatVar, CCBReader* pCCBReader);
    virtual void onHandlePropTypeCheck(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool pCheck, CCBReader* pCCBReader);
    virtual void onHandlePropTypeSpriteFrame(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCSpriteFrame* pCCSpriteFrame, CCBReader* pCCBReader);
    virtual void onHandlePropTypeAnimation(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCAnimation* pCCAnimation, CCBReader* pCCBReader);
    // Overrides should allow for a null texture; the particle loader tests for it and then keeps
    // the texture the system has.
    virtual void onHandlePropTypeTexture(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCTexture2D* pCCTexture2D, CCBReader* pCCBReader);
    virtual void onHandlePropTypeByte(CCNode* pNode, CCNode* pParent, const char* pPropertyName, unsigned char pByte, CCBReader* pCCBReader);
    virtual void onHandlePropTypeColor3(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor3B pCCColor3B, CCBReader* pCCBReader);
    virtual void onHandlePropTypeColor4FVar(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccColor4F* pCCColor4FVar, CCBReader* pCCBReader);
    virtual void onHandlePropTypeFlip(CCNode* pNode, CCNode* pParent, const char* pPropertyName, bool* pFlip, CCBReader* pCCBReader);
    virtual void onHandlePropTypeBlendFunc(CCNode* pNode, CCNode* pParent, const char* pPropertyName, ccBlendFunc pCCBlendFunc, CCBReader* pCCBReader);
    // The parser returns a std::string but the handler gets a bare pointer, so a handler that
    // needs the text after it returns should copy it.
    virtual void onHandlePropTypeFntFile(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pFntFile, CCBReader* pCCBReader);
    virtual void onHandlePropTypeString(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pString, CCBReader* pCCBReader);
    virtual void onHandlePropTypeText(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pText, CCBReader* pCCBReader);
    virtual void onHandlePropTypeFontTTF(CCNode* pNode, CCNode* pParent, const char* pPropertyName, const char* pFontTTF, CCBReader* pCCBReader);
    virtual void onHandlePropTypeBlock(CCNode* pNode, CCNode* pParent, const char* pPropertyName, BlockData* pBlockData, CCBReader* pCCBReader);
    virtual void onHandlePropTypeBlockCCControl(CCNode* pNode, CCNode* pParent, const char* pPropertyName, BlockCCControlData* pBlockCCControlData, CCBReader* pCCBReader);
    virtual void onHandlePropTypeCCBFile(CCNode* pNode, CCNode* pParent, const char* pPropertyName, CCNode* pCCBFileNode, CCBReader* pCCBReader);

    // "Unexpected property: '%s'!": the value is dropped.
    static void unexpected(const char* pPropertyName);

    // Belongs to the loader, not to a node. The library returns the same loader instance for each
    // lookup of a name, so nodes built through it share this one member.
    CCDictionary* customProperties;
};

}  // namespace extension
}  // namespace talvo2d

#endif
