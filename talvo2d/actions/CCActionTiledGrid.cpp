#include "actions/CCActionTiledGrid.h"

#include "CCDirector.h"
#include "actions/ActionCopy.h"
#include "actions/ActionMath.h"
#include "effects/CCGrid.h"
#include "support/CCPointExtension.h"
#include "support/InputCheck.h"
#include "support/Saturate.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

NS_CC_BEGIN

namespace {

// A seed that leaves the process-wide generator as it is.
const unsigned int kKeepSeed = 0xFFFFFFFFu;

bool rangeAllowed(int range, const char* who) {
    // Offsets are drawn modulo twice the range: it must be positive.
    if (range <= 0 || range > INT_MAX / 2) {
        refuseInputFormat("%s: the range %d leaves no offsets to draw; refused", who, range);
        return false;
    }
    return true;
}


// Adds a random offset to x of each corner, then y, then (when asked) z.
void shakeQuad(ccQuad3& q, int range, bool shakeZ) {
    ccVertex3F* corners[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (ccVertex3F* c : corners) c->x += randomGridOffset(range);
    for (ccVertex3F* c : corners) c->y += randomGridOffset(range);
    if (shakeZ) {
        for (ccVertex3F* c : corners) c->z += randomGridOffset(range);
    }
}

void shakeAllTiles(CCTiledGrid3D* grid, const CCSize& gridSize, int range, bool shakeZ) {
    const unsigned int W = static_cast<unsigned int>(gridSize.width);
    const unsigned int H = static_cast<unsigned int>(gridSize.height);
    for (unsigned int i = 0; i < W; ++i) {
        for (unsigned int j = 0; j < H; ++j) {
            ccQuad3 q = grid->originalTileAt(i, j);
            shakeQuad(q, range, shakeZ);
            *grid->tileAt(i, j) = q;
        }
    }
}

// The order 0 .. count - 1 shuffled by the process-wide generator: for
// i from the last down to 0, swap with a random earlier (or same) slot.
void shuffleOrder(unsigned int* array, unsigned int len) {
    for (int i = static_cast<int>(len) - 1; i >= 0; --i) {
        unsigned int j = static_cast<unsigned int>(std::rand()) % static_cast<unsigned int>(i + 1);
        unsigned int v = array[i];
        array[i] = array[j];
        array[j] = v;
    }
}

// A fresh shuffled order of count tiles, or null when it cannot be had.
unsigned int* newShuffledOrder(unsigned int count, unsigned int seed) {
    if (seed != kKeepSeed) std::srand(seed);
    unsigned int* order = new (std::nothrow) unsigned int[count];
    if (!order) return nullptr;
    for (unsigned int k = 0; k < count; ++k) order[k] = k;
    shuffleOrder(order, count);
    return order;
}

void setTileOff(CCTiledGrid3D* grid, unsigned int i, unsigned int j) { *grid->tileAt(i, j) = ccQuad3{}; }

void setTileOn(CCTiledGrid3D* grid, unsigned int i, unsigned int j) {
    *grid->tileAt(i, j) = grid->originalTileAt(i, j);
}

// Whether pos is a whole tile position inside the grid (refused if not).
bool tilePosition(CCTiledGrid3D* grid, const CCPoint& pos, unsigned int* i, unsigned int* j, const char* who) {
    const CCSize& size = grid->getGridSize();
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || pos.x < 0 || pos.y < 0 || pos.x >= size.width ||
        pos.y >= size.height || std::floor(pos.x) != pos.x || std::floor(pos.y) != pos.y) {
        refuseInputFormat("%s: (%g, %g) is not a tile of the grid; refused", who, static_cast<double>(pos.x),
                          static_cast<double>(pos.y));
        return false;
    }
    *i = static_cast<unsigned int>(pos.x);
    *j = static_cast<unsigned int>(pos.y);
    return true;
}

}  // namespace

// --------------------------------------------------------- CCShakyTiles3D

CCShakyTiles3D* CCShakyTiles3D::create(float duration, const CCSize& gridSize, int nRange, bool bShakeZ) {
    return createChecked<CCShakyTiles3D>(
        [&](CCShakyTiles3D* action) { return action->initWithDuration(duration, gridSize, nRange, bShakeZ); });
}

bool CCShakyTiles3D::initWithDuration(float duration, const CCSize& gridSize, int nRange, bool bShakeZ) {
    if (!rangeAllowed(nRange, "CCShakyTiles3D")) return false;
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nRandrange = nRange;
    m_bShakeZ = bShakeZ;
    return true;
}

CCObject* CCShakyTiles3D::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCShakyTiles3D* pCopy = copyTargetOf<CCShakyTiles3D>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShakeZ);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCShakyTiles3D::update(float time) {
    CC_UNUSED_PARAM(time);
    CCTiledGrid3D* grid = tiledGrid();
    if (!grid || m_nRandrange <= 0) return;
    shakeAllTiles(grid, m_sGridSize, m_nRandrange, m_bShakeZ);
}

// ----------------------------------------------------- CCShatteredTiles3D

CCShatteredTiles3D* CCShatteredTiles3D::create(float duration, const CCSize& gridSize, int nRange, bool bShatterZ) {
    return createChecked<CCShatteredTiles3D>(
        [&](CCShatteredTiles3D* action) { return action->initWithDuration(duration, gridSize, nRange, bShatterZ); });
}

bool CCShatteredTiles3D::initWithDuration(float duration, const CCSize& gridSize, int nRange, bool bShatterZ) {
    if (!rangeAllowed(nRange, "CCShatteredTiles3D")) return false;
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_bOnce = false;
    m_nRandrange = nRange;
    m_bShatterZ = bShatterZ;
    return true;
}

CCObject* CCShatteredTiles3D::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCShatteredTiles3D* pCopy = copyTargetOf<CCShatteredTiles3D>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShatterZ);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCShatteredTiles3D::update(float time) {
    CC_UNUSED_PARAM(time);
    if (m_bOnce) return;
    CCTiledGrid3D* grid = tiledGrid();
    if (!grid || m_nRandrange <= 0) return;
    shakeAllTiles(grid, m_sGridSize, m_nRandrange, m_bShatterZ);
    m_bOnce = true;
}

// --------------------------------------------------------- CCShuffleTiles

CCShuffleTiles* CCShuffleTiles::create(float duration, const CCSize& gridSize, unsigned int seed) {
    return createChecked<CCShuffleTiles>(
        [&](CCShuffleTiles* action) { return action->initWithDuration(duration, gridSize, seed); });
}

bool CCShuffleTiles::initWithDuration(float duration, const CCSize& gridSize, unsigned int seed) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nSeed = seed;
    freeArrays();
    return true;
}

CCObject* CCShuffleTiles::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCShuffleTiles* pCopy = copyTargetOf<CCShuffleTiles>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nSeed);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

CCShuffleTiles::~CCShuffleTiles(void) { freeArrays(); }

void CCShuffleTiles::freeArrays() {
    delete[] m_pTilesOrder;
    delete[] m_pTiles;
    m_pTilesOrder = nullptr;
    m_pTiles = nullptr;
    m_nTilesCount = 0;
}

void CCShuffleTiles::shuffle(unsigned int* pArray, unsigned int nLen) {
    if (!pArray) return;
    shuffleOrder(pArray, nLen);
}

CCSize CCShuffleTiles::getDelta(const CCSize& pos) {
    if (!m_pTilesOrder) {
        refuseInput("CCShuffleTiles: getDelta before the effect started; refused");
        return CCSizeZero;
    }
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    if (!(pos.width >= 0 && pos.height >= 0 && pos.width < m_sGridSize.width && pos.height < m_sGridSize.height)) {
        refuseInput("CCShuffleTiles: getDelta outside the grid; refused");
        return CCSizeZero;
    }
    const unsigned int idx = static_cast<unsigned int>(pos.width * m_sGridSize.height + pos.height);
    if (idx >= m_nTilesCount) return CCSizeZero;
    const unsigned int k = m_pTilesOrder[idx];
    const CCPoint target(static_cast<float>(static_cast<int>(k) / static_cast<int>(H)),
                         static_cast<float>(static_cast<int>(k) % static_cast<int>(H)));
    return CCSize(static_cast<float>(saturateToInt32(target.x - pos.width)),
                  static_cast<float>(saturateToInt32(target.y - pos.height)));
}

void CCShuffleTiles::placeTile(const CCPoint& pos, Tile* t) {
    CCTiledGrid3D* grid = tiledGrid();
    unsigned int i, j;
    if (!grid || !t) {
        refuseInput("CCShuffleTiles: placeTile before the effect started; refused");
        return;
    }
    if (!tilePosition(grid, pos, &i, &j, "CCShuffleTiles::placeTile")) return;
    ccQuad3 coords = grid->originalTileAt(i, j);
    const CCPoint step = grid->getStep();
    const float dx = static_cast<float>(saturateToInt32(t->position.x * step.x));
    const float dy = static_cast<float>(saturateToInt32(t->position.y * step.y));
    for (ccVertex3F* c : {&coords.bl, &coords.br, &coords.tl, &coords.tr}) {
        c->x += dx;
        c->y += dy;
    }
    *grid->tileAt(i, j) = coords;
}

void CCShuffleTiles::startWithTarget(CCNode* pTarget) {
    CCTiledGrid3DAction::startWithTarget(pTarget);
    freeArrays();
    const unsigned int count = static_cast<unsigned int>(m_sGridSize.width * m_sGridSize.height);
    m_pTilesOrder = newShuffledOrder(count, m_nSeed);
    m_pTiles = new (std::nothrow) Tile[count];
    if (!m_pTilesOrder || !m_pTiles) {
        refuseInput("CCShuffleTiles: not enough memory for the tiles");
        freeArrays();
        return;
    }
    m_nTilesCount = count;
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    Tile* tile = m_pTiles;
    for (unsigned int i = 0; i < W; ++i) {
        for (unsigned int j = 0; j < H; ++j, ++tile) {
            tile->position = ccp(static_cast<float>(i), static_cast<float>(j));
            tile->startPosition = tile->position;
            tile->delta = getDelta(CCSize(static_cast<float>(i), static_cast<float>(j)));
        }
    }
}

void CCShuffleTiles::update(float time) {
    if (!m_pTiles || !tiledGrid()) return;
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    Tile* tile = m_pTiles;
    for (unsigned int i = 0; i < W; ++i) {
        for (unsigned int j = 0; j < H; ++j, ++tile) {
            tile->position = ccpMult(ccp(tile->delta.width, tile->delta.height), time);
            placeTile(ccp(static_cast<float>(i), static_cast<float>(j)), tile);
        }
    }
}

// ------------------------------------------------------- CCFadeOutTRTiles

CCFadeOutTRTiles* CCFadeOutTRTiles::create(float duration, const CCSize& gridSize) {
    return createChecked<CCFadeOutTRTiles>(
        [&](CCFadeOutTRTiles* action) { return action->initWithDuration(duration, gridSize); });
}

CCObject* CCFadeOutTRTiles::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCFadeOutTRTiles* pCopy = copyTargetOf<CCFadeOutTRTiles>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

float CCFadeOutTRTiles::testFunc(const CCSize& pos, float time) {
    CCPoint n = ccpMult(ccp(m_sGridSize.width, m_sGridSize.height), time);
    if ((n.x + n.y) == 0.0f) return 1.0f;
    return powf((pos.width + pos.height) / (n.x + n.y), 6);
}

void CCFadeOutTRTiles::turnOnTile(const CCPoint& pos) {
    CCTiledGrid3D* grid = tiledGrid();
    unsigned int i, j;
    if (!grid) {
        refuseInput("CCFadeOutTRTiles: turnOnTile before the effect started; refused");
        return;
    }
    if (tilePosition(grid, pos, &i, &j, "turnOnTile")) setTileOn(grid, i, j);
}

void CCFadeOutTRTiles::turnOffTile(const CCPoint& pos) {
    CCTiledGrid3D* grid = tiledGrid();
    unsigned int i, j;
    if (!grid) {
        refuseInput("CCFadeOutTRTiles: turnOffTile before the effect started; refused");
        return;
    }
    if (tilePosition(grid, pos, &i, &j, "turnOffTile")) setTileOff(grid, i, j);
}

void CCFadeOutTRTiles::transformTile(const CCPoint& pos, float distance) {
    CCTiledGrid3D* grid = tiledGrid();
    unsigned int i, j;
    if (!grid) {
        refuseInput("CCFadeOutTRTiles: transformTile before the effect started; refused");
        return;
    }
    if (!tilePosition(grid, pos, &i, &j, "transformTile")) return;
    ccQuad3 coords = grid->originalTileAt(i, j);
    CCPoint step = grid->getStep();
    coords.bl.x += (step.x / 2) * (1.0f - distance);
    coords.bl.y += (step.y / 2) * (1.0f - distance);
    coords.br.x -= (step.x / 2) * (1.0f - distance);
    coords.br.y += (step.y / 2) * (1.0f - distance);
    coords.tl.x += (step.x / 2) * (1.0f - distance);
    coords.tl.y -= (step.y / 2) * (1.0f - distance);
    coords.tr.x -= (step.x / 2) * (1.0f - distance);
    coords.tr.y -= (step.y / 2) * (1.0f - distance);
    *grid->tileAt(i, j) = coords;
}

void CCFadeOutTRTiles::update(float time) {
    CCTiledGrid3D* grid = tiledGrid();
    if (!grid) return;
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    for (unsigned int i = 0; i < W; ++i) {
        for (unsigned int j = 0; j < H; ++j) {
            float distance = testFunc(CCSize(static_cast<float>(i), static_cast<float>(j)), time);
            if (distance == 0) {
                setTileOff(grid, i, j);
            } else if (distance < 1) {
                transformTile(ccp(static_cast<float>(i), static_cast<float>(j)), distance);
            } else {
                setTileOn(grid, i, j);
            }
        }
    }
}

// ------------------------------------------------------- CCFadeOutBLTiles

CCFadeOutBLTiles* CCFadeOutBLTiles::create(float duration, const CCSize& gridSize) {
    return createChecked<CCFadeOutBLTiles>(
        [&](CCFadeOutBLTiles* action) { return action->initWithDuration(duration, gridSize); });
}

CCObject* CCFadeOutBLTiles::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCFadeOutBLTiles* pCopy = copyTargetOf<CCFadeOutBLTiles>(pZone, pNewZone);
    CCFadeOutTRTiles::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

float CCFadeOutBLTiles::testFunc(const CCSize& pos, float time) {
    CCPoint n = ccpMult(ccp(m_sGridSize.width, m_sGridSize.height), (1.0f - time));
    if ((pos.width + pos.height) == 0) return 1.0f;
    return powf((n.x + n.y) / (pos.width + pos.height), 6);
}

// ------------------------------------------------------- CCFadeOutUpTiles

CCFadeOutUpTiles* CCFadeOutUpTiles::create(float duration, const CCSize& gridSize) {
    return createChecked<CCFadeOutUpTiles>(
        [&](CCFadeOutUpTiles* action) { return action->initWithDuration(duration, gridSize); });
}

CCObject* CCFadeOutUpTiles::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCFadeOutUpTiles* pCopy = copyTargetOf<CCFadeOutUpTiles>(pZone, pNewZone);
    CCFadeOutTRTiles::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

float CCFadeOutUpTiles::testFunc(const CCSize& pos, float time) {
    CCPoint n = ccpMult(ccp(m_sGridSize.width, m_sGridSize.height), time);
    if (n.y == 0.0f) return 1.0f;
    return powf(pos.height / n.y, 6);
}

void CCFadeOutUpTiles::transformTile(const CCPoint& pos, float distance) {
    CCTiledGrid3D* grid = tiledGrid();
    unsigned int i, j;
    if (!grid) {
        refuseInput("CCFadeOutUpTiles: transformTile before the effect started; refused");
        return;
    }
    if (!tilePosition(grid, pos, &i, &j, "transformTile")) return;
    ccQuad3 coords = grid->originalTileAt(i, j);
    CCPoint step = grid->getStep();
    coords.bl.y += (step.y / 2) * (1.0f - distance);
    coords.br.y += (step.y / 2) * (1.0f - distance);
    coords.tl.y -= (step.y / 2) * (1.0f - distance);
    coords.tr.y -= (step.y / 2) * (1.0f - distance);
    *grid->tileAt(i, j) = coords;
}

// ----------------------------------------------------- CCFadeOutDownTiles

CCFadeOutDownTiles* CCFadeOutDownTiles::create(float duration, const CCSize& gridSize) {
    return createChecked<CCFadeOutDownTiles>(
        [&](CCFadeOutDownTiles* action) { return action->initWithDuration(duration, gridSize); });
}

CCObject* CCFadeOutDownTiles::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCFadeOutDownTiles* pCopy = copyTargetOf<CCFadeOutDownTiles>(pZone, pNewZone);
    CCFadeOutUpTiles::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

float CCFadeOutDownTiles::testFunc(const CCSize& pos, float time) {
    CCPoint n = ccpMult(ccp(m_sGridSize.width, m_sGridSize.height), (1.0f - time));
    if (pos.height == 0) return 1.0f;
    return powf(n.y / pos.height, 6);
}

// --------------------------------------------------------- CCTurnOffTiles

CCTurnOffTiles* CCTurnOffTiles::create(float duration, const CCSize& gridSize) {
    return createChecked<CCTurnOffTiles>(
        [&](CCTurnOffTiles* action) { return action->initWithDuration(duration, gridSize, 0); });
}

CCTurnOffTiles* CCTurnOffTiles::create(float duration, const CCSize& gridSize, unsigned int seed) {
    return createChecked<CCTurnOffTiles>(
        [&](CCTurnOffTiles* action) { return action->initWithDuration(duration, gridSize, seed); });
}

bool CCTurnOffTiles::initWithDuration(float duration, const CCSize& gridSize, unsigned int seed) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nSeed = seed;
    delete[] m_pTilesOrder;
    m_pTilesOrder = nullptr;
    m_nTilesCount = 0;
    return true;
}

CCObject* CCTurnOffTiles::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCTurnOffTiles* pCopy = copyTargetOf<CCTurnOffTiles>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nSeed);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

CCTurnOffTiles::~CCTurnOffTiles(void) { delete[] m_pTilesOrder; }

void CCTurnOffTiles::shuffle(unsigned int* pArray, unsigned int nLen) {
    if (!pArray) return;
    shuffleOrder(pArray, nLen);
}

void CCTurnOffTiles::turnOnTile(const CCPoint& pos) {
    CCTiledGrid3D* grid = tiledGrid();
    unsigned int i, j;
    if (!grid) {
        refuseInput("CCTurnOffTiles: turnOnTile before the effect started; refused");
        return;
    }
    if (tilePosition(grid, pos, &i, &j, "turnOnTile")) setTileOn(grid, i, j);
}

void CCTurnOffTiles::turnOffTile(const CCPoint& pos) {
    CCTiledGrid3D* grid = tiledGrid();
    unsigned int i, j;
    if (!grid) {
        refuseInput("CCTurnOffTiles: turnOffTile before the effect started; refused");
        return;
    }
    if (tilePosition(grid, pos, &i, &j, "turnOffTile")) setTileOff(grid, i, j);
}

void CCTurnOffTiles::startWithTarget(CCNode* pTarget) {
    CCTiledGrid3DAction::startWithTarget(pTarget);
    delete[] m_pTilesOrder;
    m_nTilesCount = static_cast<unsigned int>(m_sGridSize.width * m_sGridSize.height);
    m_pTilesOrder = newShuffledOrder(m_nTilesCount, m_nSeed);
    if (!m_pTilesOrder) {
        refuseInput("CCTurnOffTiles: not enough memory for the tile order");
        m_nTilesCount = 0;
    }
}

void CCTurnOffTiles::update(float time) {
    CCTiledGrid3D* grid = tiledGrid();
    if (!grid || !m_pTilesOrder) return;
    const unsigned int l = saturateToUInt32(time * static_cast<float>(m_nTilesCount));
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    for (unsigned int i = 0; i < m_nTilesCount; ++i) {
        const unsigned int t = m_pTilesOrder[i];
        const unsigned int x = static_cast<unsigned int>(t / m_sGridSize.height);
        const unsigned int y = t % H;
        if (i < l) {
            setTileOff(grid, x, y);
        } else {
            setTileOn(grid, x, y);
        }
    }
}

// --------------------------------------------------------- CCWavesTiles3D

CCWavesTiles3D* CCWavesTiles3D::create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude) {
    return createChecked<CCWavesTiles3D>(
        [&](CCWavesTiles3D* action) { return action->initWithDuration(duration, gridSize, waves, amplitude); });
}

bool CCWavesTiles3D::initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCWavesTiles3D::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCWavesTiles3D* pCopy = copyTargetOf<CCWavesTiles3D>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCWavesTiles3D::update(float time) {
    CCTiledGrid3D* grid = tiledGrid();
    if (!grid) return;
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    for (unsigned int i = 0; i < W; ++i) {
        for (unsigned int j = 0; j < H; ++j) {
            ccQuad3 coords = grid->originalTileAt(i, j);
            const float z = (sinf(time * kActionPi * m_nWaves * 2 + (coords.bl.y + coords.bl.x) * .01f) * m_fAmplitude *
                             m_fAmplitudeRate);
            coords.bl.z = coords.br.z = coords.tl.z = coords.tr.z = z;
            *grid->tileAt(i, j) = coords;
        }
    }
}

// ---------------------------------------------------------- CCJumpTiles3D

CCJumpTiles3D* CCJumpTiles3D::create(float duration, const CCSize& gridSize, unsigned int numberOfJumps,
                                     float amplitude) {
    return createChecked<CCJumpTiles3D>(
        [&](CCJumpTiles3D* action) { return action->initWithDuration(duration, gridSize, numberOfJumps, amplitude); });
}

bool CCJumpTiles3D::initWithDuration(float duration, const CCSize& gridSize, unsigned int numberOfJumps,
                                     float amplitude) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nJumps = numberOfJumps;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCJumpTiles3D::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCJumpTiles3D* pCopy = copyTargetOf<CCJumpTiles3D>(pZone, pNewZone);
    CCGridAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nJumps, m_fAmplitude);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCJumpTiles3D::update(float time) {
    CCTiledGrid3D* grid = tiledGrid();
    if (!grid) return;
    const float sinz = (sinf(kActionPi * time * m_nJumps * 2) * m_fAmplitude * m_fAmplitudeRate);
    const float sinz2 = (sinf(kActionPi * (time * m_nJumps * 2 + 1)) * m_fAmplitude * m_fAmplitudeRate);
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    for (unsigned int i = 0; i < W; ++i) {
        for (unsigned int j = 0; j < H; ++j) {
            ccQuad3 coords = grid->originalTileAt(i, j);
            const float dz = ((i + j) % 2 == 0) ? sinz : sinz2;
            coords.bl.z += dz;
            coords.br.z += dz;
            coords.tl.z += dz;
            coords.tr.z += dz;
            *grid->tileAt(i, j) = coords;
        }
    }
}

// ------------------------------------------------------------ CCSplitRows

CCSplitRows* CCSplitRows::create(float duration, unsigned int nRows) {
    return createChecked<CCSplitRows>([&](CCSplitRows* action) { return action->initWithDuration(duration, nRows); });
}

bool CCSplitRows::initWithDuration(float duration, unsigned int nRows) {
    m_nRows = nRows;
    return CCTiledGrid3DAction::initWithDuration(duration, CCSize(1, static_cast<float>(nRows)));
}

CCObject* CCSplitRows::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCSplitRows* pCopy = copyTargetOf<CCSplitRows>(pZone, pNewZone);
    CCTiledGrid3DAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_nRows);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCSplitRows::startWithTarget(CCNode* pTarget) {
    CCTiledGrid3DAction::startWithTarget(pTarget);
    m_winSize = CCDirector::sharedDirector()->getWinSizeInPixels();
}

void CCSplitRows::update(float time) {
    CCTiledGrid3D* grid = tiledGrid();
    if (!grid) return;
    const unsigned int H = static_cast<unsigned int>(m_sGridSize.height);
    for (unsigned int j = 0; j < H; ++j) {
        ccQuad3 coords = grid->originalTileAt(0, j);
        const float direction = (j % 2 == 0) ? -1.0f : 1.0f;
        const float dx = direction * m_winSize.width * time;
        coords.bl.x += dx;
        coords.br.x += dx;
        coords.tl.x += dx;
        coords.tr.x += dx;
        *grid->tileAt(0, j) = coords;
    }
}

// ------------------------------------------------------------ CCSplitCols

CCSplitCols* CCSplitCols::create(float duration, unsigned int nCols) {
    return createChecked<CCSplitCols>([&](CCSplitCols* action) { return action->initWithDuration(duration, nCols); });
}

bool CCSplitCols::initWithDuration(float duration, unsigned int nCols) {
    m_nCols = nCols;
    return CCTiledGrid3DAction::initWithDuration(duration, CCSize(static_cast<float>(nCols), 1));
}

CCObject* CCSplitCols::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCSplitCols* pCopy = copyTargetOf<CCSplitCols>(pZone, pNewZone);
    CCTiledGrid3DAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_nCols);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

void CCSplitCols::startWithTarget(CCNode* pTarget) {
    CCTiledGrid3DAction::startWithTarget(pTarget);
    m_winSize = CCDirector::sharedDirector()->getWinSizeInPixels();
}

void CCSplitCols::update(float time) {
    CCTiledGrid3D* grid = tiledGrid();
    if (!grid) return;
    const unsigned int W = static_cast<unsigned int>(m_sGridSize.width);
    for (unsigned int i = 0; i < W; ++i) {
        ccQuad3 coords = grid->originalTileAt(i, 0);
        const float direction = (i % 2 == 0) ? -1.0f : 1.0f;
        const float dy = direction * m_winSize.height * time;
        coords.bl.y += dy;
        coords.br.y += dy;
        coords.tl.y += dy;
        coords.tr.y += dy;
        *grid->tileAt(i, 0) = coords;
    }
}

NS_CC_END
