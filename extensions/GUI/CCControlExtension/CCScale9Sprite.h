/*
 * Declares a node that shows one image region at any size, with the region, the cut and the wanted
 * size all kept as fields. The create functions are mirrored by init functions taking the same
 * kinds of source: a texture file, a sprite frame or a sprite frame's name, with cap insets or
 * without. The inline getters hand back stored fields and work nothing out, so what they return is
 * as fresh as the last setter or build left it. Slice pointers are null until the first build, so
 * callers must check them.
 */
#ifndef EXTENSIONS_GUI_CCCONTROLEXTENSION_CCSCALE9SPRITE_H
#define EXTENSIONS_GUI_CCCONTROLEXTENSION_CCSCALE9SPRITE_H

#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCGeometry.h"

namespace talvo2d {
// Only pointers to these three types appear below, so their names are enough here; code that calls
// through getCentre() or getImage() needs the full headers.
class CCSprite;
class CCSpriteBatchNode;
class CCSpriteFrame;
namespace extension {

// One image region stretched to any size without distorting its borders:
// cut into a 3 x 3 grid by four cap insets, the corners keep their size,
// the edges stretch along themselves and the centre both ways. The nine
// slices share one batch node and draw in one batch.
class CCScale9Sprite : public CCNodeRGBA
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCScale9Sprite();
    virtual ~CCScale9Sprite();

    static CCScale9Sprite* create();
    static CCScale9Sprite* create(const char* file, CCRect rect, CCRect capInsets);
    static CCScale9Sprite* create(const char* file, CCRect rect);
    // Argument order picks the meaning of the rect: after the file name it is the region of the
    // image, before it the cap insets. Swapping the two still compiles, so check the order at each
    // call.
    static CCScale9Sprite* create(CCRect capInsets, const char* file);
    static CCScale9Sprite* create(const char* file);
    static CCScale9Sprite* createWithSpriteFrame(CCSpriteFrame* spriteFrame, CCRect capInsets);
    static CCScale9Sprite* createWithSpriteFrame(CCSpriteFrame* spriteFrame);
    static CCScale9Sprite* createWithSpriteFrameName(const char* spriteFrameName, CCRect capInsets);
    static CCScale9Sprite* createWithSpriteFrameName(const char* spriteFrameName);

    virtual bool init() override;
    virtual bool initWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, bool rotated, CCRect capInsets);
    virtual bool initWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, CCRect capInsets);
    virtual bool initWithFile(const char* file, CCRect rect, CCRect capInsets);
    virtual bool initWithFile(const char* file, CCRect rect);
    virtual bool initWithFile(CCRect capInsets, const char* file);
    virtual bool initWithFile(const char* file);
    virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, CCRect capInsets);
    virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const char* spriteFrameName, CCRect capInsets);
    virtual bool initWithSpriteFrameName(const char* spriteFrameName);
    virtual bool updateWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, bool rotated, CCRect capInsets);
    virtual void setSpriteFrame(CCSpriteFrame* spriteFrame);

    CCScale9Sprite* resizableSpriteWithCapInsets(CCRect capInsets);

    virtual void setContentSize(const CCSize& size) override;
    virtual void visit() override;

    virtual GLubyte getOpacity() override;
    virtual void setOpacity(GLubyte opacity) override;
    virtual const ccColor3B& getColor() override;
    virtual void setColor(const ccColor3B& color) override;
    virtual void setOpacityModifyRGB(bool bValue) override;
    virtual bool isOpacityModifyRGB() override;

    // Returned by value, as are the preferred size and cap insets below: changing the result
    // leaves the node as it was, so changes must go through the setters.
    virtual CCSize getOriginalSize() { return m_originalSize; }
    virtual CCSize getPreferredSize() { return m_preferredSize; }
    virtual void setPreferredSize(CCSize size);
    // The rect and the four single insets are stored apart: this reads m_capInsets, while
    // getInsetLeft() and its siblings read their own floats.
    virtual CCRect getCapInsets() { return m_capInsets; }
    virtual void setCapInsets(CCRect capInsets);
    virtual float getInsetLeft() { return m_insetLeft; }
    virtual void setInsetLeft(float value);
    virtual float getInsetTop() { return m_insetTop; }
    virtual void setInsetTop(float value);
    virtual float getInsetRight() { return m_insetRight; }
    virtual void setInsetRight(float value);
    virtual float getInsetBottom() { return m_insetBottom; }
    virtual void setInsetBottom(float value);

    void updateCapInset();
    void updatePositions();

    // The slices by place, for those who look at the cut (null before the
    // first build).
    CCSprite* getCentre() const { return m_pCentre; }
    // Only the centre and the four corners have accessors; the edge slices can be reached from
    // subclasses alone.
    CCSprite* getTopLeft() const { return m_pTopLeft; }
    CCSprite* getTopRight() const { return m_pTopRight; }
    CCSprite* getBottomLeft() const { return m_pBottomLeft; }
    CCSprite* getBottomRight() const { return m_pBottomRight; }
    CCSpriteBatchNode* getImage() const { return m_pScale9Image; }

protected:
    void releaseSlices();

    CCSize m_originalSize;
    CCSize m_preferredSize;
    CCRect m_capInsets;
    // A region 30 wide with left and right insets of 10, stretched to 100, keeps two corners of 10
    // and gives the middle column the other 80.
    float m_insetLeft;
    float m_insetTop;
    float m_insetRight;
    float m_insetBottom;
    bool m_bSpritesGenerated;
    CCRect m_spriteRect;
    bool m_bSpriteFrameRotated;
    CCRect m_capInsetsInternal;
    bool m_positionsAreDirty;
    // Plain pointers: assigning one neither retains nor releases, so code that swaps a slice or
    // the batch node must do its own counting.
    CCSpriteBatchNode* m_pScale9Image;
    CCSprite* m_pTopLeft;
    CCSprite* m_pTop;
    CCSprite* m_pTopRight;
    CCSprite* m_pLeft;
    CCSprite* m_pCentre;
    CCSprite* m_pRight;
    CCSprite* m_pBottomLeft;
    CCSprite* m_pBottom;
    CCSprite* m_pBottomRight;
    bool m_bOpacityModifyRGB;
    GLubyte m_cOpacity;
    ccColor3B m_tColor;
};

}  // namespace extension
}  // namespace talvo2d

#endif
