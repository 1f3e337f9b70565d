#ifndef TALVO2D_ACTIONS_CCACTIONTILEDGRID_H
#define TALVO2D_ACTIONS_CCACTIONTILEDGRID_H

#include "actions/CCActionGrid.h"

NS_CC_BEGIN

// The effects that move, shrink, hide or lift the separate tiles of a
// CCTiledGrid3D. Their randomness comes from the process-wide C
// generator; the shuffling effects seed it at every start (unless their
// seed is 0xFFFFFFFF), as the transitions built on them expect.

// Every tile shaken by random offsets each frame. A range of 0 or less
// is refused.
class CC_DLL CCShakyTiles3D : public CCTiledGrid3DAction
{
public:
    CCShakyTiles3D() : m_nRandrange(0), m_bShakeZ(false) {}

    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, const CCSize& gridSize, int nRange, bool bShakeZ);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;

    static CCShakyTiles3D* create(float duration, const CCSize& gridSize, int nRange, bool bShakeZ);

protected:
    int m_nRandrange;
    bool m_bShakeZ;
};

// The tiles thrown apart once, by the first update, and left there.
class CC_DLL CCShatteredTiles3D : public CCTiledGrid3DAction
{
public:
    CCShatteredTiles3D() : m_nRandrange(0), m_bOnce(false), m_bShatterZ(false) {}

    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, const CCSize& gridSize, int nRange, bool bShatterZ);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;

    static CCShatteredTiles3D* create(float duration, const CCSize& gridSize, int nRange, bool bShatterZ);

protected:
    int m_nRandrange;
    bool m_bOnce;
    bool m_bShatterZ;
};

// One tile of a shuffle: where it is, where it started, where it goes.
struct Tile {
    CCPoint position;
    CCPoint startPosition;
    CCSize delta;
};

// Each tile slides onto the place of another, in a seeded random order.
class CC_DLL CCShuffleTiles : public CCTiledGrid3DAction
{
public:
    CCShuffleTiles() : m_nSeed(0), m_nTilesCount(0), m_pTilesOrder(nullptr), m_pTiles(nullptr) {}
    virtual ~CCShuffleTiles(void);

    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned int seed);
    void shuffle(unsigned int* pArray, unsigned int nLen);
    // The two below need a started effect (its order and tiles); before
    // that they are refused.
    CCSize getDelta(const CCSize& pos);
    void placeTile(const CCPoint& pos, Tile* t);

    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCShuffleTiles* create(float duration, const CCSize& gridSize, unsigned int seed);

protected:
    void freeArrays();

    unsigned int m_nSeed;
    unsigned int m_nTilesCount;
    unsigned int* m_pTilesOrder;
    Tile* m_pTiles;
};

// Tiles shrink away towards the top-right corner as time runs.
class CC_DLL CCFadeOutTRTiles : public CCTiledGrid3DAction
{
public:
    virtual float testFunc(const CCSize& pos, float time);
    // Need a started effect; refused before.
    void turnOnTile(const CCPoint& pos);
    void turnOffTile(const CCPoint& pos);
    virtual void transformTile(const CCPoint& pos, float distance);
    virtual void update(float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCFadeOutTRTiles* create(float duration, const CCSize& gridSize);
};

// Tiles shrink away towards the bottom-left corner.
class CC_DLL CCFadeOutBLTiles : public CCFadeOutTRTiles
{
public:
    virtual float testFunc(const CCSize& pos, float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCFadeOutBLTiles* create(float duration, const CCSize& gridSize);
};

// Rows flatten away upwards.
class CC_DLL CCFadeOutUpTiles : public CCFadeOutTRTiles
{
public:
    virtual float testFunc(const CCSize& pos, float time) override;
    virtual void transformTile(const CCPoint& pos, float distance) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCFadeOutUpTiles* create(float duration, const CCSize& gridSize);
};

// Rows flatten away downwards.
class CC_DLL CCFadeOutDownTiles : public CCFadeOutUpTiles
{
public:
    virtual float testFunc(const CCSize& pos, float time) override;
    virtual CCObject* copyWithZone(CCZone* pZone) override;

    static CCFadeOutDownTiles* create(float duration, const CCSize& gridSize);
};

// Tiles vanish one by one in a seeded random order.
class CC_DLL CCTurnOffTiles : public CCTiledGrid3DAction
{
public:
    CCTurnOffTiles() : m_nSeed(0), m_nTilesCount(0), m_pTilesOrder(nullptr) {}
    ~CCTurnOffTiles(void);

    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned int seed);
    void shuffle(unsigned int* pArray, unsigned int nLen);
    void turnOnTile(const CCPoint& pos);
    void turnOffTile(const CCPoint& pos);

    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void startWithTarget(CCNode* pTarget) override;
    virtual void update(float time) override;

    static CCTurnOffTiles* create(float duration, const CCSize& gridSize);
    static CCTurnOffTiles* create(float duration, const CCSize& gridSize, unsigned int seed);

protected:
    unsigned int m_nSeed;
    unsigned int m_nTilesCount;
    unsigned int* m_pTilesOrder;
};

// Tiles rise and sink in a wave, each tile flat.
class CC_DLL CCWavesTiles3D : public CCTiledGrid3DAction
{
public:
    CCWavesTiles3D() : m_nWaves(0), m_fAmplitude(0), m_fAmplitudeRate(1) {}

    inline float getAmplitude(void) { return m_fAmplitude; }
    inline void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    virtual float getAmplitudeRate(void) override { return m_fAmplitudeRate; }
    virtual void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;

    static CCWavesTiles3D* create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);

protected:
    unsigned int m_nWaves;
    float m_fAmplitude;
    float m_fAmplitudeRate;
};

// Neighbouring tiles jump in opposite phase.
class CC_DLL CCJumpTiles3D : public CCTiledGrid3DAction
{
public:
    CCJumpTiles3D() : m_nJumps(0), m_fAmplitude(0), m_fAmplitudeRate(1) {}

    inline float getAmplitude(void) { return m_fAmplitude; }
    inline void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    virtual float getAmplitudeRate(void) override { return m_fAmplitudeRate; }
    virtual void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    using CCGridAction::initWithDuration;
    bool initWithDuration(float duration, const CCSize& gridSize, unsigned int numberOfJumps, float amplitude);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;

    static CCJumpTiles3D* create(float duration, const CCSize& gridSize, unsigned int numberOfJumps,
                                 float amplitude);

protected:
    unsigned int m_nJumps;
    float m_fAmplitude;
    float m_fAmplitudeRate;
};

// Rows slide out sideways, alternately left and right.
class CC_DLL CCSplitRows : public CCTiledGrid3DAction
{
public:
    CCSplitRows() : m_nRows(0) {}

    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, unsigned int nRows);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;
    virtual void startWithTarget(CCNode* pTarget) override;

    static CCSplitRows* create(float duration, unsigned int nRows);

protected:
    unsigned int m_nRows;
    CCSize m_winSize;
};

// Columns slide out up and down alternately.
class CC_DLL CCSplitCols : public CCTiledGrid3DAction
{
public:
    CCSplitCols() : m_nCols(0) {}

    using CCGridAction::initWithDuration;
    virtual bool initWithDuration(float duration, unsigned int nCols);
    virtual CCObject* copyWithZone(CCZone* pZone) override;
    virtual void update(float time) override;
    virtual void startWithTarget(CCNode* pTarget) override;

    static CCSplitCols* create(float duration, unsigned int nCols);

protected:
    unsigned int m_nCols;
    CCSize m_winSize;
};

NS_CC_END

#endif
