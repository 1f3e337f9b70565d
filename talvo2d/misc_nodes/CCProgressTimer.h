#ifndef TALVO2D_MISC_NODES_CCPROGRESSTIMER_H
#define TALVO2D_MISC_NODES_CCPROGRESSTIMER_H

#include "base_nodes/CCNodeRGBA.h"
#include "ccTypes.h"

NS_CC_BEGIN

class CCSprite;

typedef enum : int {
    kCCProgressTimerTypeRadial,
    kCCProgressTimerTypeBar,
} CCProgressTimerType;

// A sprite partly revealed by a percentage: a pie growing clockwise from
// 12 o'clock about the midpoint (radial), or a box growing from the
// midpoint along the axes the change rate names (bar). It borrows the
// sprite's texture, quad, colour and blend function and draws its own
// vertex list; the sprite itself is never drawn. Geometry is in the
// sprite's unit square ("alpha space").
class CC_DLL CCProgressTimer : public CCNodeRGBA
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCProgressTimer();
    ~CCProgressTimer(void);

    static CCProgressTimer* create(CCSprite* sp);
    // A null sprite gives a timer that draws nothing until setSprite.
    bool initWithSprite(CCSprite* sp);

    inline CCProgressTimerType getType(void) { return m_eType; }
    inline float getPercentage(void) { return m_fPercentage; }
    inline CCSprite* getSprite(void) { return m_pSprite; }

    void setPercentage(float fPercentage);
    // A null sprite is refused (the timer keeps the one it has).
    void setSprite(CCSprite* pSprite);
    // Only the two kinds exist; another value is refused.
    void setType(CCProgressTimerType type);
    void setReverseProgress(bool reverse);
    void setReverseDirection(bool bReverseDirection);
    inline bool isReverseDirection() { return m_bReverseDirection; }

    virtual void draw(void) override;
    void setAnchorPoint(const CCPoint& anchorPoint) override;

    virtual void setOpacityModifyRGB(bool bValue) override { CC_UNUSED_PARAM(bValue); }
    virtual bool isOpacityModifyRGB(void) override { return false; }

    virtual CCPoint getMidpoint(void);
    virtual void setMidpoint(CCPoint point);
    virtual CCPoint getBarChangeRate(void) { return m_tBarChangeRate; }
    virtual void setBarChangeRate(CCPoint rate) { m_tBarChangeRate = rate; }

    // The vertex list as last computed (for tests and tools).
    int getVertexDataCount() const { return m_nVertexDataCount; }
    const ccV2F_C4B_T2F* getVertexData() const { return m_pVertexData; }

protected:
    ccTex2F textureCoordFromAlphaPoint(CCPoint alpha);
    ccVertex2F vertexFromAlphaPoint(CCPoint alpha);
    void updateProgress(void);
    void updateBar(void);
    void updateRadial(void);
    void updateColor(void);
    CCPoint boundaryTexCoord(char index);
    void freeVertexData();

    CCProgressTimerType m_eType;
    float m_fPercentage;
    CCSprite* m_pSprite;
    int m_nVertexDataCount;
    ccV2F_C4B_T2F* m_pVertexData;
    CCPoint m_tMidpoint;
    CCPoint m_tBarChangeRate;
    bool m_bReverseDirection;
};

NS_CC_END

#endif
