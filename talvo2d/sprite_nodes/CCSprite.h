#ifndef TALVO2D_SPRITE_NODES_CCSPRITE_H
#define TALVO2D_SPRITE_NODES_CCSPRITE_H

#include "base_nodes/CCNodeRGBA.h"
#include "CCProtocols.h"
#include "ccTypes.h"
#include "cocoa/CCAffineTransform.h"

NS_CC_BEGIN

class CCSpriteBatchNode;
class CCSpriteFrame;
class CCTexture2D;
class CCTextureAtlas;
class CCTouch;
class CCSet;

// Index of a sprite that is in no texture atlas.
#define CCSpriteIndexNotInitialized 0xffffffff

// A node that shows a rectangle of a texture as one quad. It draws itself,
// or, inside a CCSpriteBatchNode, hands its quad to the batch's atlas and
// lets the batch draw every sprite in one call.
//
// The texture rect is in points; it may be stored turned by 90 degrees in
// the texture (sheets), trimmed, and flipped in either direction.
class CC_DLL CCSprite : public CCNodeRGBA, public CCTextureProtocol {
public:
    void heldObjects(CCHeldObjects& held) override;
    CCSprite();
    virtual ~CCSprite();

    static CCSprite* create();
    static CCSprite* create(const char* pszFileName);
    static CCSprite* create(const char* pszFileName, const CCRect& rect);
    static CCSprite* createWithTexture(CCTexture2D* pTexture);
    static CCSprite* createWithTexture(CCTexture2D* pTexture, const CCRect& rect);
    static CCSprite* createWithSpriteFrame(CCSpriteFrame* pSpriteFrame);
    static CCSprite* createWithSpriteFrameName(const char* pszSpriteFrameName);
    // A sprite that fills the window height with the texture stretched to a
    // width of that height times bgScaleWide (landscape or square textures)
    // or bgScaleNarrow (portrait ones).
    static CCSprite* createForBg(CCTexture2D* pTexture, double bgScaleWide, double bgScaleNarrow);

    virtual bool init();
    virtual bool initWithTexture(CCTexture2D* pTexture);
    virtual bool initWithTexture(CCTexture2D* pTexture, const CCRect& rect);
    virtual bool initWithTexture(CCTexture2D* pTexture, const CCRect& rect, bool rotated);
    virtual bool initWithSpriteFrame(CCSpriteFrame* pSpriteFrame);
    virtual bool initWithSpriteFrameName(const char* pszSpriteFrameName);
    virtual bool initWithFile(const char* pszFilename);
    virtual bool initWithFile(const char* pszFilename, const CCRect& rect);

    // CCTextureProtocol
    virtual void setTexture(CCTexture2D* texture);
    virtual CCTexture2D* getTexture();
    virtual void setBlendFunc(ccBlendFunc blendFunc) { m_sBlendFunc = blendFunc; }
    virtual ccBlendFunc getBlendFunc() { return m_sBlendFunc; }

    virtual CCSpriteBatchNode* getBatchNode();
    // The batch the engine draws this sprite in, never an override's answer.
    CCSpriteBatchNode* ownBatchNode() const { return m_pobBatchNode; }
    virtual void setBatchNode(CCSpriteBatchNode* pobSpriteBatchNode);
    // The batch that draws this sprite is being freed: the sprite draws
    // itself again, as setBatchNode(nullptr) makes it, by the engine's own
    // work alone (a dying batch runs no script).
    void batchFreed();

    virtual void setTextureRect(const CCRect& rect);
    virtual void setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize);
    virtual void setVertexRect(const CCRect& rect);

    virtual void setDisplayFrame(CCSpriteFrame* pNewFrame);
    virtual bool isFrameDisplayed(CCSpriteFrame* pFrame);
    virtual CCSpriteFrame* displayFrame();
    virtual void setDisplayFrameWithAnimationName(const char* animationName, int frameIndex);

    virtual bool isDirty() { return m_bDirty; }
    virtual void setDirty(bool bDirty) { m_bDirty = bDirty; }

    virtual void setTextureCoords(CCRect rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool bValue);

    // CCNode overrides
    virtual void setVertexZ(float fVertexZ);
    virtual void setScaleX(float fScaleX);
    virtual void setScaleY(float fScaleY);
    virtual void setScale(float fScale);
    virtual void setPosition(const CCPoint& pos);
    virtual void setSkewX(float sx);
    virtual void setSkewY(float sy);
    virtual void setAnchorPoint(const CCPoint& anchor);
    virtual void setVisible(bool bVisible);
    virtual void setRotation(float fRotation);
    virtual void setRotationX(float fRotationX);
    virtual void setRotationY(float fRotationY);
    virtual void ignoreAnchorPointForPosition(bool value);
    virtual void addChild(CCNode* pChild);
    virtual void addChild(CCNode* pChild, int zOrder);
    virtual void addChild(CCNode* pChild, int zOrder, int tag);
    virtual void removeChild(CCNode* pChild, bool bCleanup);
    virtual void removeAllChildrenWithCleanup(bool bCleanup);
    virtual void reorderChild(CCNode* pChild, int zOrder);
    virtual void sortAllChildren();
    virtual void updateTransform();
    virtual void draw();

    virtual bool nodeTouchBegan(CCTouch* pTouch);
    virtual bool nodeTouchMoved(CCTouch* pTouch);
    virtual bool nodeTouchEnded(CCTouch* pTouch);
    virtual bool nodeTouchesBegan(CCSet* pTouches);
    virtual bool nodeTouchesMoved(CCSet* pTouches);
    virtual bool nodeTouchesEnded(CCSet* pTouches);

    // CCNodeRGBA overrides
    virtual void setOpacity(GLubyte opacity);
    virtual void updateDisplayedOpacity(GLubyte parentOpacity);
    virtual void setColor(const ccColor3B& color3);
    virtual void updateDisplayedColor(const ccColor3B& parentColor);
    virtual void setOpacityModifyRGB(bool modify);
    virtual bool isOpacityModifyRGB();

    // Refits the sprite to the window height, centred in the window.
    void resetPositionForBg();

    CCTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas; }
    // The sprite does not hold the atlas: only its batch node's atlas (or
    // none, outside a batch) may be named.
    void setTextureAtlas(CCTextureAtlas* pobTextureAtlas);
    unsigned int getAtlasIndex() { return m_uAtlasIndex; }
    void setAtlasIndex(unsigned int uAtlasIndex) { m_uAtlasIndex = uAtlasIndex; }
    const CCRect& getTextureRect() { return m_obRect; }
    bool isTextureRectRotated() { return m_bRectRotated; }
    const CCPoint& getOffsetPosition() { return m_obOffsetPosition; }
    ccV3F_C4B_T2F_Quad getQuad() { return m_sQuad; }
    bool isFlipX() { return m_bFlipX; }
    void setFlipX(bool bFlipX);
    bool isFlipY() { return m_bFlipY; }
    void setFlipY(bool bFlipY);

protected:
    void updateColor();
    // The quad's corners of a sprite that draws itself.
    void quadOfItsOwn();
    // Marks a batched sprite (and its subtree) dirty after a change of its
    // transform or visibility, once per recomputation.
    void SET_DIRTY_RECURSIVELY();

    CCTextureAtlas* m_pobTextureAtlas;
    unsigned int m_uAtlasIndex;
    CCSpriteBatchNode* m_pobBatchNode;
    bool m_bDirty;
    bool m_bRecursiveDirty;
    bool m_bHasChildren;
    bool m_bShouldBeHidden;
    CCAffineTransform m_transformToBatch;
    ccBlendFunc m_sBlendFunc;
    CCTexture2D* m_pobTexture;
    CCRect m_obRect;
    bool m_bRectRotated;
    CCPoint m_obOffsetPosition;
    CCPoint m_obUnflippedOffsetPositionFromCenter;
    ccV3F_C4B_T2F_Quad m_sQuad;
    bool m_bOpacityModifyRGB;
    bool m_bFlipX;
    bool m_bFlipY;
};

// Insertion sort of a children array by z order, ties by order of arrival
// (compared unsigned); equal keys keep their order. Sprites and batch nodes
// sort their children with it. False, with the list as it was, when asking
// the children their keys changed the list.
bool ccSortNodesByZOrder(CCArray* children);

NS_CC_END

#endif
