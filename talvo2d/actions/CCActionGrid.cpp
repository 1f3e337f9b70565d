/*
 * Runs effects that deform a node through a grid. At its start a grid action either takes over the
 * node's grid, if a reuse count is pending on it, or builds and installs one; afterwards each mesh
 * access goes through readyGrid, which checks that the node still carries a fitting grid. The
 * amplitude wrappers run another interval action and set its amplitude rate from a curve before
 * each update, sharing their code through the templates and helpers in the unnamed namespace.
 * CCReuseGrid and CCStopGrid act on the grid the node already has, so they belong between or after
 * grid actions in a sequence.
 */
#include "actions/CCActionGrid.h"

#include "actions/ActionCopy.h"
#include "actions/ActionSteps.h"
#include "CCDirector.h"
#include "base_nodes/CCNode.h"
#include "effects/CCGrid.h"
#include "textures/CCTexture2D.h"
#include "support/InputCheck.h"

#include <climits>
#include <cmath>

NS_CC_BEGIN

// ------------------------------------------------------------ CCGridAction

CCGridAction* CCGridAction::create(float duration, const CCSize& gridSize) {
    return createChecked<CCGridAction>(
        [&](CCGridAction* action) { return action->initWithDuration(duration, gridSize); });
}

// The size is judged before anything is stored, so a refused call leaves m_sGridSize as it was. A
// size of 4 x 2.5 fails because floor(2.5) is 2, and NaN has to be caught by isfinite since it
// would pass the < 1 comparisons.
bool CCGridAction::initWithDuration(float duration, const CCSize& gridSize) {
    // Only the kind-independent part here (whole numbers from 1 up); the
    // mesh limits are checked when the grid is made.
    if (!std::isfinite(gridSize.width) || !std::isfinite(gridSize.height) || gridSize.width < 1 ||
        gridSize.height < 1 || std::floor(gridSize.width) != gridSize.width ||
        std::floor(gridSize.height) != gridSize.height || gridSize.width > CCGridBase::kMaxGridVertices ||
        gridSize.height > CCGridBase::kMaxGridVertices) {
        refuseInputFormat("CCGridAction: the grid size %g x %g is not made of whole numbers from 1 up; refused",
                          static_cast<double>(gridSize.width), static_cast<double>(gridSize.height));
        return false;
    }
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_sGridSize = gridSize;
    return true;
}

// Gives back the reference that keepGridTexture took.
CCGridAction::~CCGridAction() { CC_SAFE_RELEASE(m_pGridTexture); }

// Compares in pixels and exactly. If the window goes from 960 x 640 to 1136 x 640, the kept
// texture is released and the caller gets null, which makes getGrid build a grid with a new
// texture and keep that one. The pointer returned is still owned by this action.
CCTexture2D* CCGridAction::reusableGridTexture() {
    if (!m_pGridTexture) return nullptr;
    const CCSize window = CCDirector::sharedDirector()->getWinSizeInPixels();
    const CCSize& made = m_pGridTexture->getContentSizeInPixels();
    if (made.width == window.width && made.height == window.height) return m_pGridTexture;
    CC_SAFE_RELEASE_NULL(m_pGridTexture);
    return nullptr;
}

// Hands the grid back unchanged, null included, so getGrid can wrap its create call in it. A
// flipped texture is not kept, because the getGrid overrides pass false when they build on the
// kept one.
CCGridBase* CCGridAction::keepGridTexture(CCGridBase* grid) {
    if (grid && grid->getTexture() && !grid->isTextureFlipped()) {
        // Retained before the old one is released, so the texture survives even if both are the
        // same object.
        grid->getTexture()->retain();
        CC_SAFE_RELEASE(m_pGridTexture);
        m_pGridTexture = grid->getTexture();
    }
    return grid;
}

CCObject* CCGridAction::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCGridAction* pCopy = copyTargetOf<CCGridAction>(pZone, pNewZone);
    CCActionInterval::copyWithZone(pZone);
    // Repeats the checks on values that have already passed them. The kept texture is not handed
    // over; the copy gets one of its own when it first makes a grid.
    pCopy->initWithDuration(m_fDuration, m_sGridSize);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

// The null makes startWithTarget stop with m_bGridReady still false, so a plain grid action runs
// its time without touching a mesh.
CCGridBase* CCGridAction::getGrid(void) {
    refuseInput("CCGridAction: a plain grid action has no grid of its own; refused");
    return nullptr;
}

// Refusing every grid means that a subclass has to override this together with getGrid, or
// readyGrid stays null for it.
bool CCGridAction::acceptsGrid(CCGridBase* grid) {
    CC_UNUSED_PARAM(grid);
    return false;
}

// May run more than once on the same action. The ready flag is cleared first, so that a start
// which fails cannot leave the flag of an earlier run standing.
void CCGridAction::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_bGridReady = false;
    if (!pTarget) return;

    CCGridBase* targetGrid = pTarget->getGrid();  // override: asked once; one of another size is not reused
    // A positive count is what CCReuseGrid leaves behind. This branch always returns: when the
    // grid does not fit, the node keeps it and no fresh one is made.
    if (targetGrid && targetGrid->getReuseGrid() > 0) {
        const CCSize& size = targetGrid->getGridSize();
        // The effect's accessors index the mesh by this action's size and
        // kind: another grid would be read outside its arrays.
        if (targetGrid->isActive() && size.width == m_sGridSize.width && size.height == m_sGridSize.height &&
            acceptsGrid(targetGrid) && targetGrid->meshColumns() == static_cast<unsigned int>(size.width) &&
            targetGrid->meshRows() == static_cast<unsigned int>(size.height)) {
            targetGrid->reuse();
            m_bGridReady = true;
        } else {
            refuseInput("CCGridAction: the grid to reuse is inactive or of another size or kind; refused");
        }
        return;
    }
    // The old grid is switched off before its replacement is made and installed. If getGrid then
    // yields null, the node keeps the old grid, inactive.
    if (targetGrid && targetGrid->isActive()) targetGrid->setActive(false);
    CCGridBase* newGrid = getGrid();
    if (!newGrid) return;
    pTarget->setGrid(newGrid);
    newGrid->setActive(true);
    // Set last, once the grid is installed and active; readyGrid trusts this flag before it looks
    // at the node.
    m_bGridReady = true;
}

// Wraps this very action, not a copy, so the reversed action and this one share their state and
// should not run side by side.
CCActionInterval* CCGridAction::reverse(void) { return CCReverseTime::create(this); }

// Asks the node afresh on each call, because the grid may have been replaced or removed since the
// start. Null tells the caller to leave the mesh alone.
CCGridBase* CCGridAction::readyGrid() {
    if (!m_bGridReady || !m_pTarget) return nullptr;
    CCGridBase* grid = m_pTarget->getGrid();  // override: asked once, checked by acceptsGrid and its mesh
    if (!grid || !acceptsGrid(grid) || !grid->hasMesh()) return nullptr;
    // The effects walk the mesh by this action's size: the arrays must
    // have been built for it.
    if (grid->meshColumns() != static_cast<unsigned int>(m_sGridSize.width) ||
        grid->meshRows() != static_cast<unsigned int>(m_sGridSize.height)) {
        return nullptr;
    }
    return grid;
}

// ---------------------------------------------------------- CCGrid3DAction

CCGrid3DAction* CCGrid3DAction::create(float duration, const CCSize& gridSize) {
    return createChecked<CCGrid3DAction>(
        [&](CCGrid3DAction* action) { return action->initWithDuration(duration, gridSize); });
}

// The first call lets the grid make its own texture and keeps it; later calls build on that
// texture for as long as reusableGridTexture finds it still fits the window.
CCGridBase* CCGrid3DAction::getGrid(void) {
    if (CCTexture2D* texture = reusableGridTexture()) return CCGrid3D::create(m_sGridSize, texture, false);
    return keepGridTexture(CCGrid3D::create(m_sGridSize));
}

// Both tests matter: isTiled rules out the tiled layout, and the dynamic_cast proves the type that
// grid3D relies on.
bool CCGrid3DAction::acceptsGrid(CCGridBase* grid) {
    return grid && !grid->isTiled() && dynamic_cast<CCGrid3D*>(grid) != nullptr;
}

// The static_cast holds because readyGrid lets through only what acceptsGrid has matched with a
// dynamic_cast; loosening acceptsGrid would break it.
CCGrid3D* CCGrid3DAction::grid3D() { return static_cast<CCGrid3D*>(readyGrid()); }

// Repeats the whole readyGrid check for a single vertex. A loop over the mesh does better to fetch
// grid3D() once and use the result.
ccVertex3F CCGrid3DAction::vertex(const CCPoint& position) {
    if (CCGrid3D* grid = grid3D()) return grid->vertex(position);
    refuseInput("CCGrid3DAction: the target has no 3D grid of this action; refused");
    return ccVertex3F{0, 0, 0};
}

ccVertex3F CCGrid3DAction::originalVertex(const CCPoint& position) {
    if (CCGrid3D* grid = grid3D()) return grid->originalVertex(position);
    refuseInput("CCGrid3DAction: the target has no 3D grid of this action; refused");
    return ccVertex3F{0, 0, 0};
}

void CCGrid3DAction::setVertex(const CCPoint& position, const ccVertex3F& vertex) {
    if (CCGrid3D* grid = grid3D()) {
        grid->setVertex(position, vertex);
        return;
    }
    refuseInput("CCGrid3DAction: the target has no 3D grid of this action; refused");
}

// ----------------------------------------------------- CCTiledGrid3DAction

CCTiledGrid3DAction* CCTiledGrid3DAction::create(float duration, const CCSize& gridSize) {
    return createChecked<CCTiledGrid3DAction>(
        [&](CCTiledGrid3DAction* action) { return action->initWithDuration(duration, gridSize); });
}

// Same scheme as CCGrid3DAction::getGrid, with a tiled grid built on the kept texture.
CCGridBase* CCTiledGrid3DAction::getGrid(void) {
    if (CCTexture2D* texture = reusableGridTexture()) return CCTiledGrid3D::create(m_sGridSize, texture, false);
    return keepGridTexture(CCTiledGrid3D::create(m_sGridSize));
}

// The mirror image of CCGrid3DAction::acceptsGrid, so neither kind of action takes over the grid
// of the other when reuse is asked for.
bool CCTiledGrid3DAction::acceptsGrid(CCGridBase* grid) {
    return grid && grid->isTiled() && dynamic_cast<CCTiledGrid3D*>(grid) != nullptr;
}

CCTiledGrid3D* CCTiledGrid3DAction::tiledGrid() { return static_cast<CCTiledGrid3D*>(readyGrid()); }

ccQuad3 CCTiledGrid3DAction::tile(const CCPoint& position) {
    if (CCTiledGrid3D* grid = tiledGrid()) return grid->tile(position);
    refuseInput("CCTiledGrid3DAction: the target has no tiled grid of this action; refused");
    // Value initialisation sets the coordinates of all four corners to zero.
    return ccQuad3{};
}

ccQuad3 CCTiledGrid3DAction::originalTile(const CCPoint& position) {
    if (CCTiledGrid3D* grid = tiledGrid()) return grid->originalTile(position);
    refuseInput("CCTiledGrid3DAction: the target has no tiled grid of this action; refused");
    return ccQuad3{};
}

void CCTiledGrid3DAction::setTile(const CCPoint& position, const ccQuad3& coords) {
    if (CCTiledGrid3D* grid = tiledGrid()) {
        grid->setTile(position, coords);
        return;
    }
    refuseInput("CCTiledGrid3DAction: the target has no tiled grid of this action; refused");
}

// ------------------------------------------------------ amplitude wrappers

namespace {

// The three wrappers differ only in their curve; what they share lives here.
bool initWrapper(CCActionInterval* self, float& rate, CCAction* action, float duration, const char* who) {
    if (self->refusesNewParts("initWithAction")) return false;
    if (!action) {
        refuseInputFormat("%s: the wrapped action is null; refused", who);
        return false;
    }
    CCActionInterval* interval = dynamic_cast<CCActionInterval*>(action);
    if (!interval) {
        refuseInputFormat("%s: the wrapped action is not an interval action; refused", who);
        return false;
    }
    // A wrapper inside itself would have driveWrapped call its own update without end.
    if (interval == self) {
        refuseInputFormat("%s: an action cannot wrap itself; refused", who);
        return false;
    }
    if (!self->takeParts(interval, nullptr, who)) return false;
    if (!self->CCActionInterval::initWithDuration(duration)) return false;
    // Each initialisation puts the rate back to 1, so a setRate made earlier is lost; copyWrapper
    // sets it afterwards for that reason.
    rate = 1;
    return true;
}

template <class W>
W* createWrapper(CCAction* action, float duration) {
    return createChecked<W>([&](W* wrapper) { return wrapper->initWithAction(action, duration); });
}

// A copy wraps a copy of the wrapped action, at the same rate.
template <class W>
CCObject* copyWrapper(W* self, CCZone* pZone, CCActionInterval* other, float rate) {
    CCZone* pNewZone;
    W* pCopy = copyTargetOf<W>(pZone, pNewZone);
    self->CCActionInterval::copyWithZone(pZone);
    if (other && pCopy->initWithAction(autoreleasedCopyOf<CCAction>(other), self->getDuration())) {
        pCopy->setRate(rate);
    }
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

// Passes the start on to the wrapped action, which needs the target as much as the wrapper does. A
// missing action is reported here, once per start.
void startWrapped(CCActionInterval* other, CCNode* target, const char* who) {
    if (other) {
        other->startWithTarget(target);
    } else {
        refuseInputFormat("%s: used before its initialiser", who);
    }
}

// Stays silent when there is no wrapped action, since startWrapped has reported it and this runs
// on every update.
void driveWrapped(CCActionInterval* self, CCActionInterval* other, float amplitude, float time) {
    if (!other) return;
    // Lives to the end of the function, so it covers both calls on the wrapped action.
    ActionStepMark stepping(self);
    // Comes before update so that the effect is drawn with the strength of this step and not of
    // the previous one.
    other->setAmplitudeRate(amplitude);
    other->update(time);
}

template <class W>
CCActionInterval* reverseWrapper(CCActionInterval* other, float duration, const char* who) {
    if (!other) {
        refuseInputFormat("%s: used before its initialiser", who);
        return nullptr;
    }
    return createWrapper<W>(other->reverse(), duration);
}

}  // namespace

CCAccelDeccelAmplitude* CCAccelDeccelAmplitude::create(CCAction* pAction, float duration) {
    return createWrapper<CCAccelDeccelAmplitude>(pAction, duration);
}

bool CCAccelDeccelAmplitude::initWithAction(CCAction* pAction, float duration) {
    return initWrapper(this, m_fRate, pAction, duration, "CCAccelDeccelAmplitude");
}

CCAccelDeccelAmplitude::~CCAccelDeccelAmplitude() {}

CCObject* CCAccelDeccelAmplitude::copyWithZone(CCZone* pZone) { return copyWrapper(this, pZone, getInnerAction(), m_fRate); }

void CCAccelDeccelAmplitude::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    startWrapped(getInnerAction(), pTarget, "CCAccelDeccelAmplitude");
}

void CCAccelDeccelAmplitude::update(float time) {
    float f = time * 2;
    if (f > 1) {
        f -= 1;
        f = 1 - f;
    }
    driveWrapped(this, getInnerAction(), powf(f, m_fRate), time);
}

CCActionInterval* CCAccelDeccelAmplitude::reverse(void) {
    return reverseWrapper<CCAccelDeccelAmplitude>(getInnerAction(), m_fDuration, "CCAccelDeccelAmplitude");
}

CCAccelAmplitude* CCAccelAmplitude::create(CCAction* pAction, float duration) {
    return createWrapper<CCAccelAmplitude>(pAction, duration);
}

bool CCAccelAmplitude::initWithAction(CCAction* pAction, float duration) {
    return initWrapper(this, m_fRate, pAction, duration, "CCAccelAmplitude");
}

CCAccelAmplitude::~CCAccelAmplitude() {}

CCObject* CCAccelAmplitude::copyWithZone(CCZone* pZone) { return copyWrapper(this, pZone, getInnerAction(), m_fRate); }

void CCAccelAmplitude::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    startWrapped(getInnerAction(), pTarget, "CCAccelAmplitude");
}

// Strength grows from 0 to full: at a rate of 2, time 0.5 gives 0.25, so a higher rate holds the
// effect back for longer.
void CCAccelAmplitude::update(float time) { driveWrapped(this, getInnerAction(), powf(time, m_fRate), time); }

CCActionInterval* CCAccelAmplitude::reverse(void) {
    return reverseWrapper<CCAccelAmplitude>(getInnerAction(), m_fDuration, "CCAccelAmplitude");
}

CCDeccelAmplitude* CCDeccelAmplitude::create(CCAction* pAction, float duration) {
    return createWrapper<CCDeccelAmplitude>(pAction, duration);
}

bool CCDeccelAmplitude::initWithAction(CCAction* pAction, float duration) {
    return initWrapper(this, m_fRate, pAction, duration, "CCDeccelAmplitude");
}

CCDeccelAmplitude::~CCDeccelAmplitude() {}

CCObject* CCDeccelAmplitude::copyWithZone(CCZone* pZone) { return copyWrapper(this, pZone, getInnerAction(), m_fRate); }

void CCDeccelAmplitude::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    startWrapped(getInnerAction(), pTarget, "CCDeccelAmplitude");
}

// Strength falls from full to 0: at a rate of 2, time 0.25 gives 0.75 squared, or 0.5625.
void CCDeccelAmplitude::update(float time) { driveWrapped(this, getInnerAction(), powf(1 - time, m_fRate), time); }

CCActionInterval* CCDeccelAmplitude::reverse(void) {
    return reverseWrapper<CCDeccelAmplitude>(getInnerAction(), m_fDuration, "CCDeccelAmplitude");
}

// ------------------------------------------------------- grid instants

CCStopGrid* CCStopGrid::create(void) {
    CCStopGrid* action = new CCStopGrid();
    action->autorelease();
    return action;
}

// Only switches the grid off. It stays on the node with its reuse count, and a later grid action
// finds it there.
void CCStopGrid::startWithTarget(CCNode* pTarget) {
    CCActionInstant::startWithTarget(pTarget);
    CCGridBase* grid = pTarget ? pTarget->getGrid() : nullptr;  // override: asked once, null-checked
    if (grid && grid->isActive()) grid->setActive(false);
}

CCObject* CCStopGrid::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCStopGrid* pCopy = copyTargetOf<CCStopGrid>(pZone, pNewZone);
    CCActionInstant::copyWithZone(pZone);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

CCReuseGrid* CCReuseGrid::create(int times) {
    return createChecked<CCReuseGrid>([&](CCReuseGrid* action) { return action->initWithTimes(times); });
}

// Accepts any count; a negative one lowers the grid's count when the action starts.
bool CCReuseGrid::initWithTimes(int times) {
    m_nTimes = times;
    return true;
}

// Adds to the count instead of replacing it, so a grid at 1 that meets a CCReuseGrid of 2 ends at
// 3. An inactive or missing grid is left alone, and the request is then lost.
void CCReuseGrid::startWithTarget(CCNode* pTarget) {
    CCActionInstant::startWithTarget(pTarget);
    CCGridBase* grid = pTarget ? pTarget->getGrid() : nullptr;  // override: asked once, null-checked
    if (grid && grid->isActive()) {
        // Scripts choose the count: the sum saturates instead of overflowing.
        long long sum = static_cast<long long>(grid->getReuseGrid()) + m_nTimes;
        // The addition was done in long long, so INT_MAX plus 1 reaches this test intact and is
        // cut back to INT_MAX.
        if (sum > INT_MAX) sum = INT_MAX;
        if (sum < INT_MIN) sum = INT_MIN;
        grid->setReuseGrid(static_cast<int>(sum));
    }
}

CCObject* CCReuseGrid::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone;
    CCReuseGrid* pCopy = copyTargetOf<CCReuseGrid>(pZone, pNewZone);
    CCActionInstant::copyWithZone(pZone);
    pCopy->initWithTimes(m_nTimes);
    CC_SAFE_DELETE(pNewZone);
    return pCopy;
}

// Adds the kept texture to what the base class reports; another retained member in this class
// would need its own entry here.
void CCGridAction::heldObjects(CCHeldObjects& held)
{
    CCActionInterval::heldObjects(held);
    held.member(m_pGridTexture);
}

NS_CC_END
