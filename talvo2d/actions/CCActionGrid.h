#ifndef TALVO2D_ACTIONS_CCACTIONGRID_H
#define TALVO2D_ACTIONS_CCACTIONGRID_H

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ccTypes.h"

NS_CC_BEGIN

class CCGridBase;
class CCGrid3D;
class CCTiledGrid3D;
class CCTexture2D;

// An interval action whose target is drawn through a grid. Starting one
// installs a fresh active grid of the action's size on the target, or
// reuses the target's grid when a CCReuseGrid asked for it; the effects
// rewrite the grid's mesh in update. The grid stays on the node when the
// action ends.
class CC_DLL CCGridAction : public CCActionInterval
{
public:
    void heldObjects(CCHeldObjects& held) override;
    CCGridAction() : m_bGridReady(false), m_pGridTexture(nullptr) {}
    ~CCGridAction();

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual CCActionInterval* reverse(void) override;

    using CCActionInterval::initWithDuration;
    // Grid sizes are whole numbers of cells from 1 up; anything else is
    // refused.
    virtual bool initWithDuration(float duration, const CCSize& gridSize);
    // A new grid for this action; the base has none to give (refused).
    virtual CCGridBase* getGrid(void);

    const CCSize& getGridSize() const { return m_sGridSize; }

    static CCGridAction* create(float duration, const CCSize& gridSize);

protected:
    // Whether the grid is of the kind this action's mesh accessors need.
    virtual bool acceptsGrid(CCGridBase* grid);
    // The target's grid when this action started on it successfully and
    // the grid is still the right kind and size with a mesh; else null.
    CCGridBase* readyGrid();
    // The texture of this action's first grid while the window keeps its
    // size, else null: every later grid draws into it instead of making a
    // window-sized texture of its own at each call.
    CCTexture2D* reusableGridTexture();
    // Keeps the texture of a grid just made for the next ones.
    CCGridBase* keepGridTexture(CCGridBase* grid);

    CCSize m_sGridSize;
    // Set when the start installed or reused a grid this action can drive.
    bool m_bGridReady;
    CCTexture2D* m_pGridTexture;
};

// A grid action over a CCGrid3D: one shared vertex per crossing.
class CC_DLL CCGrid3DAction : public CCGridAction
{
public:
    virtual CCGridBase* getGrid(void) override;

    // Forward to the target's grid; refused (zero vertex, no change) when
    // the target carries no CCGrid3D of this action's size.
    ccVertex3F vertex(const CCPoint& position);
    ccVertex3F originalVertex(const CCPoint& position);
    void setVertex(const CCPoint& position, const ccVertex3F& vertex);

    static CCGrid3DAction* create(float duration, const CCSize& gridSize);

protected:
    virtual bool acceptsGrid(CCGridBase* grid) override;
    // The grid the effects deform, or null (the update then does nothing).
    CCGrid3D* grid3D();
};

// A grid action over a CCTiledGrid3D: four vertices of its own per tile.
class CC_DLL CCTiledGrid3DAction : public CCGridAction
{
public:
    virtual CCGridBase* getGrid(void) override;

    ccQuad3 tile(const CCPoint& position);
    ccQuad3 originalTile(const CCPoint& position);
    void setTile(const CCPoint& position, const ccQuad3& coords);

    static CCTiledGrid3DAction* create(float duration, const CCSize& gridSize);

protected:
    virtual bool acceptsGrid(CCGridBase* grid) override;
    CCTiledGrid3D* tiledGrid();
};

// The amplitude wrappers drive the strength of a wrapped effect over
// their own time: they set its amplitude rate from a curve and then run
// its update with the same normalised time.
class CC_DLL CCAccelDeccelAmplitude : public CCActionWithParts<CCActionInterval>
{
public:
    CCAccelDeccelAmplitude() : m_fRate(1) {}
    virtual ~CCAccelDeccelAmplitude();

    // A null action, one that is not an interval action, and one that
    // already wraps this wrapper (its updates would never end) are refused.
    bool initWithAction(CCAction* pAction, float duration);

    inline float getRate(void) { return m_fRate; }
    inline void setRate(float fRate) { m_fRate = fRate; }
    inline CCActionInterval* getInnerAction() { return static_cast<CCActionInterval*>(this->heldPart(0)); }

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;

    static CCAccelDeccelAmplitude* create(CCAction* pAction, float duration);

protected:
    float m_fRate;
};

class CC_DLL CCAccelAmplitude : public CCActionWithParts<CCActionInterval>
{
public:
    CCAccelAmplitude() : m_fRate(1) {}
    virtual ~CCAccelAmplitude();

    bool initWithAction(CCAction* pAction, float duration);

    inline float getRate(void) { return m_fRate; }
    inline void setRate(float fRate) { m_fRate = fRate; }
    inline CCActionInterval* getInnerAction() { return static_cast<CCActionInterval*>(this->heldPart(0)); }

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;

    static CCAccelAmplitude* create(CCAction* pAction, float duration);

protected:
    float m_fRate;
};

class CC_DLL CCDeccelAmplitude : public CCActionWithParts<CCActionInterval>
{
public:
    CCDeccelAmplitude() : m_fRate(1) {}
    virtual ~CCDeccelAmplitude();

    bool initWithAction(CCAction* pAction, float duration);

    inline float getRate(void) { return m_fRate; }
    inline void setRate(float fRate) { m_fRate = fRate; }
    inline CCActionInterval* getInnerAction() { return static_cast<CCActionInterval*>(this->heldPart(0)); }

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;
    virtual CCActionInterval* reverse(void) override;

    static CCDeccelAmplitude* create(CCAction* pAction, float duration);

protected:
    float m_fRate;
};

// Turns the target's active grid off (the director's projection comes
// back); nothing when it has none.
class CC_DLL CCStopGrid : public CCActionInstant
{
public:
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCStopGrid* create(void);
};

// Lets the next grid actions keep the target's active grid and deform it
// further instead of starting from a fresh one.
class CC_DLL CCReuseGrid : public CCActionInstant
{
public:
    CCReuseGrid() : m_nTimes(0) {}

    bool initWithTimes(int times);
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCReuseGrid* create(int times);

protected:
    int m_nTimes;
};

NS_CC_END

#endif
