#ifndef EXTENSIONS_GUI_CCSCROLLVIEW_CCSCROLLVIEW_H
#define EXTENSIONS_GUI_CCSCROLLVIEW_CCSCROLLVIEW_H

#include "actions/CCActionTween.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"

namespace talvo2d {
class CCArray;
namespace extension {

typedef enum : int {
    kCCScrollViewDirectionNone = -1,
    kCCScrollViewDirectionHorizontal = 0,
    kCCScrollViewDirectionVertical,
    kCCScrollViewDirectionBoth,
} CCScrollViewDirection;

class CCScrollView;

class CCScrollViewListener
{
public:
    virtual ~CCScrollViewListener() {}
    virtual void scrollViewScrolled(CCScrollView* view) = 0;
    virtual void scrollViewZoomed(CCScrollView* view) = 0;
};

// A window, the view size, onto a larger container: one finger drags the
// container, which glides on with a decaying speed when the finger lifts
// and springs back past the content's edges; two fingers zoom. Every
// movement runs on the engine's scheduler and actions, so under a stepped
// clock it is the same each run. The view clips its contents to its
// window with the scissor test.
class CCScrollView : public CCLayer, public CCActionTweenDelegate
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCScrollView();
    virtual ~CCScrollView();

    static CCScrollView* create(CCSize size, CCNode* container = nullptr);
    static CCScrollView* create();
    virtual bool init() override;
    bool initWithViewSize(CCSize size, CCNode* container = nullptr);

    void setContentOffset(CCPoint offset, bool animated = false);
    CCPoint getContentOffset();
    void setContentOffsetInDuration(CCPoint offset, float dt);
    void setZoomScale(float s);
    void setZoomScale(float s, bool animated);
    float getZoomScale();
    void setZoomScaleInDuration(float s, float dt);
    CCPoint minContainerOffset();
    CCPoint maxContainerOffset();
    bool isNodeVisible(CCNode* node);
    void pause(CCObject* sender);
    void resume(CCObject* sender);

    bool isDragging() { return m_bDragging; }
    bool isTouchMoved() { return m_bTouchMoved; }
    bool isBounceable() { return m_bBounceable; }
    void setBounceable(bool bBounceable) { m_bBounceable = bBounceable; }
    CCSize getViewSize() { return m_tViewSize; }
    void setViewSize(CCSize size);
    CCNode* getContainer();
    void setContainer(CCNode* pContainer);
    CCScrollViewDirection getDirection() { return m_eDirection; }
    virtual void setDirection(CCScrollViewDirection eDirection) { m_eDirection = eDirection; }
    CCScrollViewListener* getDelegate() { return m_pDelegate; }
    void setDelegate(CCScrollViewListener* pDelegate) { m_pDelegate = pDelegate; }
    bool isClippingToBounds() { return m_bClippingToBounds; }
    void setClippingToBounds(bool bClippingToBounds) { m_bClippingToBounds = bClippingToBounds; }

    virtual bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) override;
    virtual void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) override;
    virtual void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) override;
    virtual void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) override;
    virtual void registerWithTouchDispatcher() override;
    virtual void setTouchEnabled(bool e) override;

    virtual void setContentSize(const CCSize& size) override;
    virtual const CCSize& getContentSize() const override;
    void updateInset();

    virtual void addChild(CCNode* child, int zOrder, int tag) override;
    virtual void addChild(CCNode* child, int zOrder) override;
    virtual void addChild(CCNode* child) override;
    virtual void visit() override;

    // The animated zoom's values arrive here under the key "zoomScale".
    virtual void applyTweenValue(float value, const char* key) override;

    void relocateContainer(bool animated);
    CCRect getViewRect();

protected:
    // A distance on the screen in inches, for the move threshold.
    static float convertDistanceFromPointToInch(float points);
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(CCNode* node);
    void beforeDraw();
    void afterDraw();

    CCScrollViewListener* m_pDelegate;
    CCScrollViewDirection m_eDirection;
    bool m_bDragging;
    CCNode* m_pContainer;
    bool m_bTouchMoved;
    CCPoint m_fMaxInset;
    CCPoint m_fMinInset;
    bool m_bBounceable;
    bool m_bClippingToBounds;
    CCPoint m_tScrollDistance;
    CCPoint m_tTouchPoint;
    float m_fTouchLength;
    CCArray* m_pTouches;
    CCSize m_tViewSize;
    float m_fMinScale;
    float m_fMaxScale;
    CCRect m_tParentScissorRect;
    bool m_bScissorRestored;
};

}  // namespace extension
}  // namespace talvo2d

#endif
