#ifndef TALVO2D_MISC_NODES_CCMOTIONSTREAK_H
#define TALVO2D_MISC_NODES_CCMOTIONSTREAK_H

#include "base_nodes/CCNodeRGBA.h"
#include "base_nodes/CCTextureProtocol.h"
#include "ccTypes.h"

NS_CC_BEGIN

class CCTexture2D;

// A fading textured ribbon behind a moving point. The owner keeps calling
// setPosition with the point's position (in the parent's space); every
// frame the streak samples it, ages the samples over the fade time and
// draws them as a strip whose alpha is each sample's remaining life. The
// node itself stays at (0, 0).
class CC_DLL CCMotionStreak : public CCNodeRGBA, public CCTextureProtocol
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCMotionStreak();
    virtual ~CCMotionStreak();

    // The most samples a streak keeps: bounds what a long fade time costs.
    static const unsigned int kMaxPoints = 65536;

    static CCMotionStreak* create(float fade, float minSeg, float stroke, const ccColor3B& color, const char* path);
    static CCMotionStreak* create(float fade, float minSeg, float stroke, const ccColor3B& color,
                                  CCTexture2D* texture);

    // The fade time must be a positive number; the sample capacity (60
    // per second of fade, plus 2) is bounded by kMaxPoints. False when
    // refused or when the sample arrays cannot be had.
    bool initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, const char* path);
    bool initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, CCTexture2D* texture);

    void tintWithColor(ccColor3B colors);
    void reset();

    virtual void setPosition(const CCPoint& position) override;
    virtual void draw() override;
    virtual void update(float delta) override;

    virtual CCTexture2D* getTexture(void) override;
    virtual void setTexture(CCTexture2D* texture) override;
    virtual void setBlendFunc(ccBlendFunc blendFunc) override;
    virtual ccBlendFunc getBlendFunc(void) override;
    virtual GLubyte getOpacity(void) override;
    virtual void setOpacity(GLubyte opacity) override;
    virtual void setOpacityModifyRGB(bool bValue) override;
    virtual bool isOpacityModifyRGB(void) override;

    inline bool isFastMode() { return m_bFastMode; }
    inline void setFastMode(bool bFastMode) { m_bFastMode = bFastMode; }
    inline bool isStartingPositionInitialized() { return m_bStartingPositionInitialized; }
    inline void setStartingPositionInitialized(bool bStartingPositionInitialized)
    {
        m_bStartingPositionInitialized = bStartingPositionInitialized;
    }

    // For tests and tools: the live samples.
    unsigned int getPointCount() const { return m_uNuPoints; }
    unsigned int getMaxPoints() const { return m_uMaxPoints; }
    const CCPoint* getPoints() const { return m_pPointVertexes; }
    const GLubyte* getColorPointer() const { return m_pColorPointer; }
    const ccTex2F* getTexCoords() const { return m_pTexCoords; }
    float getMinSegmentSquared() const { return m_fMinSeg; }

protected:
    void freeArrays();

    bool m_bFastMode;
    bool m_bStartingPositionInitialized;
    CCTexture2D* m_pTexture;
    ccBlendFunc m_tBlendFunc;
    CCPoint m_tPositionR;
    float m_fStroke;
    float m_fFadeDelta;
    float m_fMinSeg;
    unsigned int m_uMaxPoints;
    unsigned int m_uNuPoints;
    unsigned int m_uPreviousNuPoints;
    CCPoint* m_pPointVertexes;
    float* m_pPointState;
    ccVertex2F* m_pVertices;
    GLubyte* m_pColorPointer;
    ccTex2F* m_pTexCoords;
};

NS_CC_END

#endif
